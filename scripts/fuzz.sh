#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and fuzzes one of them.
# Usage: scripts/fuzz.sh <target> [seconds]   (new inputs go to build/fuzz/new/<target>)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

target=${1:?usage: scripts/fuzz.sh <target> [seconds]}
seconds=${2:-60}
cmake --preset fuzz
cmake --build build/fuzz -j "$(nproc)" --target "$target"
mkdir -p "build/fuzz/new/$target"
binary=$(find build/fuzz/fuzz -type f -name "$target" | head -1)
# A target's own flags (an allocation bound) are in a file beside it.
flags=()
if [[ -f "$binary.flags" ]]; then read -r -a flags < "$binary.flags"; fi
"$binary" -max_total_time="$seconds" "${flags[@]}" "build/fuzz/new/$target" "fuzz/corpus/$target"
