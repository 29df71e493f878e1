#!/usr/bin/env bash
# Checks the tree (formatting, generated tables, the documents' links, library
# layers and the build graph), builds the Debug configuration with
# AddressSanitizer and UndefinedBehaviorSanitizer under clang (where the lock
# rules of the annotated libraries are errors, base/sys/ThreadSafety.h) and
# runs every test (fuzz corpora replayed as tests): the longest tests first,
# while the other binaries are built beside them, then the others, while the
# concurrency tests are built under ThreadSanitizer (clang) beside them, then
# those. Ends with a table of each phase's wall time.
# Exit status: the tests' status, or 1 when they pass but a check failed.
set -euo pipefail
cd "$(dirname "$0")/.."

# The clock in microseconds (EPOCHREALTIME without its decimal separator).
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }
run_start=$(now_us)
phase_names=()
phase_us=()
# The phase under way and its start, for the table of a run cut short.
running_name=""
running_start=0
# phase NAME COMMAND... — runs the command and notes its wall time for the
# table printed at the end, which is printed too when a phase ends the run.
phase() {
  local name=$1 start status=0
  shift
  start=$(now_us)
  running_name=$name
  running_start=$start
  "$@" || status=$?
  running_name=""
  if ((status)); then name+=" (failed)"; fi
  phase_names+=("$name")
  phase_us+=($(($(now_us) - start)))
  return "$status"
}
print_phase() {
  local s=$(($2 / 100000))
  printf '%-38s %7d.%d s  %3d:%02d\n' "$1" $((s / 10)) $((s % 10)) $((s / 600)) $((s / 10 % 60))
}
print_phases() {
  local i
  echo
  echo "Phase                                     Wall time"
  for i in "${!phase_names[@]}"; do print_phase "${phase_names[$i]}" "${phase_us[$i]}"; done
  if [[ -n "$running_name" ]]; then
    print_phase "$running_name (cut short)" $(($(now_us) - running_start))
  fi
  print_phase "whole run" $(($(now_us) - run_start))
}
# The build folders whose tests this run started: the digest reads only
# their logs, not one an earlier run left in a folder this run never tested.
tested=()
# On failure, each failed test's sanitizer reports and failed assertions in
# a few lines, last: a CI log cut in the middle keeps its end.
bg_pid=""
on_exit() {
  local status=$?
  if [[ -n "$bg_pid" ]]; then kill -- "-$bg_pid" 2>/dev/null || true; fi
  if ((status && ${#tested[@]})); then scripts/failure_digest.py "${tested[@]}" || true; fi
  if declare -F note_bg_phases >/dev/null; then note_bg_phases; fi
  print_phases
}
trap on_exit EXIT

phase "deps" scripts/deps.sh

jobs=${QIM_JOBS:-$(nproc)}
export QIM_JOBS=$jobs
# Half again as many tests at once as build jobs, and one more: most of a
# test's time is spent waiting on its peers and time-outs, not computing; at
# twice as many, on 15 cores, a few time-outs of the threaded and screen tests
# ran out (a different test each run), at one and a half none did and the run
# took 15 s more. The one more counts on few cores: on two, the sanitizer
# tests took 470 s at four at once against 546 s at three. The ThreadSanitizer
# tests compute more than they wait and keep one and a half (QIM_TEST_JOBS
# sets another number for both).
test_jobs=${QIM_TEST_JOBS:-$((jobs + jobs / 2 + 1))}
tsan_test_jobs=${QIM_TEST_JOBS:-$((jobs + (jobs + 1) / 2))}

# The checks take seconds; a failed one is reported and the tests still run.
checks=0
phase "check: format" scripts/check_format.sh || checks=1
phase "check: generated" scripts/check_generated.sh || checks=1
phase "check: documents" python3 scripts/check_doc_links.py || checks=1

# Both trees are configured at once: each configure mostly runs on one core.
# The ThreadSanitizer tree starts the sanitizer tree's test peers (built
# first, with the long tests) instead of building its own.
configure_trees() {
  local tsan_pid status=0
  mkdir -p build
  cmake --preset tsan -DQIM_PEERS_FROM="$PWD/build/asan/tests/peers" >build/tsan-configure.log 2>&1 &
  tsan_pid=$!
  cmake --preset asan --graphviz=build/asan/graph/targets.dot || status=1
  if ! wait "$tsan_pid"; then
    cat build/tsan-configure.log
    status=1
  fi
  return "$status"
}
phase "configure (asan, tsan)" configure_trees
phase "check: layers" python3 scripts/check_layers.py build/asan/graph/targets.dot || checks=1

# The binaries of the tests that take longest (label long: the sharded
# binaries and the screen tests that start qim) and every peer first; those
# tests mostly wait on their peers and screens, and the other binaries are
# built beside them.
phase "build (asan, long tests)" cmake --build build/asan -j "$jobs" --target qim_long_tests
tested+=(build/asan)

# The rest of the sanitizer build, then the ThreadSanitizer set's, beside the
# tests at the lowest priority: the builds take the cores the tests leave (on
# two cores, 3:38 of the rest's 8:56 and the ThreadSanitizer build's first
# 3:28 went beside the tests). Their own process group, so that a run cut
# short stops them; their output is shown when one fails.
bg_log=build/background-build.log
bg_phases=build/background-phases.txt
rm -f "$bg_phases"
set -m
(
  set +m
  bg_phase() {
    local name=$1 start status=0
    shift
    start=$(now_us)
    nice -n 19 "$@" || status=$?
    if ((status)); then name+=" (failed)"; fi
    echo "$name;$(($(now_us) - start))" >>"$bg_phases"
    return "$status"
  }
  bg_phase "build (asan, the rest)" cmake --build build/asan -j "$jobs"
  # The list is read whole before it is searched: grep -q leaving early
  # would end ctest with SIGPIPE, and under pipefail the build would be
  # skipped.
  tsan_list=$(ctest --test-dir build/tsan -N -L tsan 2>&1 || true)
  if grep -q '^ *Test *#' <<<"$tsan_list"; then
    # Only the binaries of label tsan (target qim_tsan_tests) and what they use.
    bg_phase "build (tsan)" cmake --build build/tsan -j "$jobs" --target qim_tsan_tests
  fi
) >"$bg_log" 2>&1 &
bg_pid=$!
set +m

asan_tests() {
  env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure -j "$test_jobs" "$@"
}
phase "tests (asan, long)" asan_tests -L '^long$'

# The background's phases, each noted once, when the table is printed or
# the run goes on.
bg_noted=0
note_bg_phases() {
  local name us i=0
  [[ -e "$bg_phases" ]] || return 0
  while IFS=';' read -r name us; do
    if ((i++ >= bg_noted)); then
      phase_names+=("$name (beside the tests)")
      phase_us+=("$us")
    fi
  done <"$bg_phases"
  bg_noted=$i
}
# Until the rest of the sanitizer build has ended, or the background has.
wait_asan_build() {
  until grep -q '^build (asan, the rest)' "$bg_phases" 2>/dev/null || ! kill -0 "$bg_pid" 2>/dev/null; do
    sleep 1
  done
  grep -q '^build (asan, the rest);' "$bg_phases" 2>/dev/null
}
bg_status=0
phase "wait for the asan build" wait_asan_build || bg_status=1
if ((bg_status)); then
  wait "$bg_pid" || true
  bg_pid=""
  note_bg_phases
  cat "$bg_log"
  exit 1
fi
phase "tests (asan, the rest)" asan_tests -LE '^long$'

phase "wait for the tsan build" wait "$bg_pid" || bg_status=$?
bg_pid=""
note_bg_phases
if ((bg_status)); then
  cat "$bg_log"
  exit "$bg_status"
fi
# The set was built when there is one (its build's line in the phase file).
if grep -q '^build (tsan);' "$bg_phases" 2>/dev/null; then
  tested+=(build/tsan)
  phase "tests (tsan)" env TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir build/tsan --output-on-failure -L tsan -j "$tsan_test_jobs"
fi

if ((checks)); then
  echo "The tests passed, but a check of the tree failed (see above)."
  exit 1
fi
