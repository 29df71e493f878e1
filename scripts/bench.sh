#!/usr/bin/env bash
# Builds the Release configuration and runs every benchmark binary (or builds and
# runs those named); arguments starting with "--" go to every binary
# (--benchmark_repetitions=5, --benchmark_filter=...).
# Each binary prints the ratio of every case to its anchor (bench/support/
# RatioMain.cpp has the naming rule); the tables of all binaries are printed
# again together at the end, cases without an anchor listed as such.
# Fails, naming the cases, when any case reported an error (a case that
# could not run measures nothing, so the figures beside it cannot stand).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh libbenchmark-dev rapidjson-dev nlohmann-json3-dev minizip libglib2.0-dev \
  libcurl4-openssl-dev libblas-dev libconcurrentqueue-dev libspdlog-dev

flags=()
names=()
for a in "$@"; do
  if [[ $a == --* ]]; then flags+=("$a"); else names+=("$a"); fi
done

cmake --preset release
if ((${#names[@]})); then
  # Only the named binaries are built.
  benches=("${names[@]}")
  targets=()
  for b in "${benches[@]}"; do targets+=("$(basename "$b")"); done
  cmake --build build/release -j "$(nproc)" --target "${targets[@]}"
else
  cmake --build build/release -j "$(nproc)"
  mapfile -t benches < <(find build/release/bench -maxdepth 1 -type f -executable -name '*_bench' | sort)
fi
# The toolkit's cases draw on a screen: without one, each binary runs on a
# virtual screen of its own, drawn by cairo as in the screen tests.
runner=()
if [[ -z ${DISPLAY:-} ]]; then
  runner=(env GDK_BACKEND=x11 GSK_RENDERER=cairo GTK_A11Y=none NO_AT_BRIDGE=1
    tests/support/xvfb-run.sh -a -s "-screen 0 1440x900x24 -nolisten tcp")
fi
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
failed=()
for b in "${benches[@]}"; do
  [[ "$b" == */* ]] || b=$(find build/release/bench -type f -name "$b" | head -1)
  echo "== $b"
  out="$results/$(basename "$b").json"
  "${runner[@]}" "$b" --benchmark_out="$out" --benchmark_out_format=json "${flags[@]}" |
    tee "$results/$(basename "$b").txt"
  # The cases that reported an error, one "  binary: case: message" line
  # each (a report that cannot be read fails the run here).
  report=$(python3 - "$out" "$(basename "$b")" <<'EOF'
import json, sys
with open(sys.argv[1]) as f:
    runs = json.load(f).get("benchmarks", [])
seen = set()  # each repetition of a case reports its error again
for run in runs:
    line = "  %s: %s: %s" % (sys.argv[2], run.get("name", "?"), run.get("error_message", ""))
    if run.get("error_occurred") and line not in seen:
        seen.add(line)
        print(line)
EOF
  )
  [[ -z "$report" ]] || failed+=("$report")
done
echo
echo "== Ratios of every binary"
for b in "${benches[@]}"; do
  name=$(basename "$b")
  echo "-- $name"
  # The table RatioMain prints after the runs, from its heading on.
  sed -n '/^case (time per iteration/,$p' "$results/$name.txt"
done
if ((${#failed[@]})); then
  echo "Benchmark cases that reported an error:" >&2
  printf '%s\n' "${failed[@]}" >&2
  exit 1
fi
