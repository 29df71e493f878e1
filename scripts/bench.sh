#!/usr/bin/env bash
# Builds the Release configuration and runs every benchmark binary (or those named).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh libbenchmark-dev rapidjson-dev nlohmann-json3-dev

cmake --preset release
cmake --build build/release -j "$(nproc)"
if (($#)); then
  benches=("$@")
else
  mapfile -t benches < <(find build/release/bench -maxdepth 1 -type f -executable -name '*_bench' | sort)
fi
for b in "${benches[@]}"; do
  [[ "$b" == */* ]] || b="build/release/bench/$b"
  echo "== $b"
  "$b"
done
