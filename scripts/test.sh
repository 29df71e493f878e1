#!/usr/bin/env bash
# Checks the tree (formatting, generated tables, the documents' links, library
# layers and the build graph), builds the Debug configuration with
# AddressSanitizer and UndefinedBehaviorSanitizer under clang (where the lock
# rules of the annotated libraries are errors, base/sys/ThreadSafety.h), runs
# every test (fuzz corpora replayed as tests) while the concurrency tests are
# built under ThreadSanitizer (clang) beside them, then runs those. Ends with a
# table of each phase's wall time.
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
tsan_pid=""
on_exit() {
  local status=$?
  if [[ -n "$tsan_pid" ]]; then kill -- "-$tsan_pid" 2>/dev/null || true; fi
  if ((status && ${#tested[@]})); then scripts/failure_digest.py "${tested[@]}" || true; fi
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

phase "configure (asan)" cmake --preset asan --graphviz=build/asan/graph/targets.dot
phase "check: layers" python3 scripts/check_layers.py build/asan/graph/targets.dot || checks=1

phase "build (asan)" cmake --build build/asan -j "$jobs"
tested+=(build/asan)

# The ThreadSanitizer set is configured and built beside the tests under
# AddressSanitizer, at the lowest priority: those tests mostly wait on their
# peers and time-outs, and the build takes the cores they leave (on two
# cores about four minutes less). Its own process group, so that a run cut
# short stops it; its output is shown when it fails.
tsan_log=build/tsan-build.log
tsan_phases=build/tsan-phases.txt
rm -f "$tsan_phases"
set -m
(
  set +m
  bg_phase() {
    local name=$1 start status=0
    shift
    start=$(now_us)
    nice -n 19 "$@" || status=$?
    if ((status)); then name+=" (failed)"; fi
    echo "$name;$(($(now_us) - start))" >>"$tsan_phases"
    return "$status"
  }
  bg_phase "configure (tsan)" cmake --preset tsan
  # The list is read whole before it is searched: grep -q leaving early
  # would end ctest with SIGPIPE, and under pipefail the build would be
  # skipped.
  tsan_list=$(ctest --test-dir build/tsan -N -L tsan 2>&1 || true)
  if grep -q '^ *Test *#' <<<"$tsan_list"; then
    # Only the binaries of label tsan (target qim_tsan_tests) and what they use.
    bg_phase "build (tsan)" cmake --build build/tsan -j "$jobs" --target qim_tsan_tests
  fi
) >"$tsan_log" 2>&1 &
tsan_pid=$!
set +m

phase "tests (asan)" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$test_jobs"

tsan_status=0
phase "wait for the tsan build" wait "$tsan_pid" || tsan_status=$?
tsan_pid=""
if [[ -e "$tsan_phases" ]]; then
  while IFS=';' read -r name us; do
    phase_names+=("$name (beside the tests)")
    phase_us+=("$us")
  done <"$tsan_phases"
fi
if ((tsan_status)); then
  cat "$tsan_log"
  exit "$tsan_status"
fi
# The set was built when there is one (its build's line in the phase file).
if grep -q '^build (tsan);' "$tsan_phases" 2>/dev/null; then
  tested+=(build/tsan)
  phase "tests (tsan)" env TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir build/tsan --output-on-failure -L tsan -j "$tsan_test_jobs"
fi

if ((checks)); then
  echo "The tests passed, but a check of the tree failed (see above)."
  exit 1
fi
