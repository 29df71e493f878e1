#!/usr/bin/env bash
# Builds the Release configuration and runs every benchmark binary (or those named).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh libbenchmark-dev rapidjson-dev nlohmann-json3-dev minizip libglib2.0-dev \
  libcurl4-openssl-dev libblas-dev libconcurrentqueue-dev libspdlog-dev

cmake --preset release
cmake --build build/release -j "$(nproc)"
if (($#)); then
  benches=("$@")
else
  mapfile -t benches < <(find build/release/bench -maxdepth 1 -type f -executable -name '*_bench' | sort)
fi
for b in "${benches[@]}"; do
  [[ "$b" == */* ]] || b=$(find build/release/bench -type f -name "$b" | head -1)
  echo "== $b"
  "$b"
done
