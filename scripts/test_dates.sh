#!/usr/bin/env bash
# Runs the tests that read the date or the clock of the day (CTest label
# "dates") under libfaketime at each of a list of moments: a weekend, a
# Monday before the call auction, a trading day through its sessions, a
# month's and a year's end, a holiday and a leap day. Each test starts at
# the moment given: its clock is the real one shifted by a fixed offset,
# worked out as it starts, so that the test and the peers it starts share
# one clock that runs. The monotonic clock stays real: libfaketime does not
# see the waits of std::condition_variable (pthread_cond_clockwait), which
# would wait for the offset; without its "monotonic fix" it leaves timed waits
# on monotonic condition variables alone. Xvfb keeps the real clock, and files
# keep their real times (a test that sets a file's time reads it back).
# Usage: scripts/test_dates.sh [--all] ["YYYY-MM-DD HH:MM:SS"...]
#   --all     every test of the build, not only the label's (to find the
#             tests that read the date)
#   moments   these in place of the list below
# The tests run in the Debug build without sanitizers (build/clang, configured
# and built first): libfaketime's clock calls deadlock AddressSanitizer's
# allocator as it starts. QIM_DATES_BUILD names a built folder to use as it
# is. Exit status 1 when a test failed at a moment.
set -euo pipefail
cd "$(dirname "$0")/.."

label=(-L dates)
if [[ ${1:-} == --all ]]; then
  label=()
  shift
fi
moments=("$@")
if ((${#moments[@]} == 0)); then
  moments=(
    "2027-01-02 10:30:00" # a Saturday
    "2027-01-04 08:50:00" # a Monday before 09:15
    "2027-01-06 09:25:00" # a trading day: the call auction's end
    "2027-01-06 10:30:00" # the morning session
    "2027-01-06 11:45:00" # the midday break
    "2027-01-06 13:00:00" # the afternoon's first minute
    "2027-01-06 14:59:00" # the last minute
    "2027-01-06 15:30:00" # after the close
    "2027-03-31 10:30:00" # the last day of a month
    "2026-12-31 23:59:30" # the year's last seconds
    "2027-01-01 10:30:00" # New Year's Day
    "2028-02-29 10:30:00" # a leap day
  )
fi

scripts/deps.sh faketime >/dev/null
lib=$(dpkg -L libfaketime | grep '/libfaketimeMT\.so\.1$' | head -n1)
[[ -n $lib ]] || {
  echo "test_dates.sh: libfaketimeMT.so.1 not found" >&2
  exit 2
}

build=${QIM_DATES_BUILD:-}
if [[ -z $build ]]; then
  build=build/clang
  cmake --preset clang -DQIM_BENCH=OFF >/dev/null
  cmake --build build/clang -j "${QIM_JOBS:-$(nproc)}"
fi
jobs=${QIM_JOBS:-$(nproc)}
test_jobs=${QIM_TEST_JOBS:-$((jobs + jobs / 2 + 1))}

mapfile -t tests < <(ctest --test-dir "$build" -N "${label[@]}" |
  sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p')
if ((${#tests[@]} == 0)); then
  echo "test_dates.sh: no test in $build ${label[*]}" >&2
  exit 2
fi

# Each run's output stays in the build folder for a look after a failure.
logs=$build/test-dates
rm -rf "$logs"
mkdir -p "$logs"

# Each test gets a /dev/shm of its own: libfaketime keeps a semaphore and a
# shared block there per process, named by its id, and a process that ends
# by _exit (the peers) leaves them behind, where a later process given the
# same id trips over them; libfaketime is loaded only inside it, so the
# host's /dev/shm gets none. A user who is not root maps to root in a user
# namespace for that; where no namespace can be made the host's is used.
private_shm=(unshare -m --propagation private)
[[ $(id -u) -eq 0 ]] || private_shm=(unshare -r -m --propagation private)
if ! "${private_shm[@]}" true 2>/dev/null; then private_shm=(); fi
export private_shm_words="${private_shm[*]}"

# run_one MOMENT TEST — the test at the moment; prints "pass" or "FAIL".
run_one() {
  local moment=$1 test=$2 offset log
  offset=$(($(date -d "$moment" +%s) - $(date +%s)))
  log="$logs/${test//\//_}.$(date -d "$moment" +%Y%m%d%H%M%S).log"
  # libfaketime is loaded only inside the private /dev/shm.
  if $private_shm_words sh -c '[ -z "$1" ] || mount -t tmpfs -o mode=1777 tmpfs /dev/shm
      exec env LD_PRELOAD="$lib" FAKETIME="$2" NO_FAKE_STAT=1 \
        FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_FORCE_MONOTONIC_FIX=0 \
        FAKETIME_SKIP_CMDS=Xvfb,xvfb-run,xauth \
        ctest --test-dir "$build" --output-on-failure -R "^$3\$"' \
    _ "$private_shm_words" "$(printf '%+ds' "$offset")" "$test" >"$log" 2>&1; then
    echo "pass $test"
  else
    echo "FAIL $test"
  fi
}
export -f run_one
export lib build logs

status=0
summary=()
for moment in "${moments[@]}"; do
  results=$(printf '%s\n' "${tests[@]}" |
    xargs -P "$test_jobs" -I{} bash -c 'run_one "$1" "$2"' _ "$moment" {})
  passed=$(grep -c '^pass ' <<<"$results" || true)
  failed=$(grep -c '^FAIL ' <<<"$results" || true)
  summary+=("$(printf '%s  %s  %3d run  %3d passed  %3d failed' "$moment" \
    "$(date -d "$moment" +%a)" $((passed + failed)) "$passed" "$failed")")
  if ((failed)); then
    status=1
    while read -r _ test; do
      log="$logs/${test//\//_}.$(date -d "$moment" +%Y%m%d%H%M%S).log"
      echo "=== $moment: $test ($log)"
      grep -E -A6 ': Failure$|^\[  FAILED  \]|Timeout|Exception|libfaketime' "$log" | head -n 40 || true
    done < <(grep '^FAIL ' <<<"$results")
  fi
  echo "${summary[-1]}"
done

echo
echo "Moment                    Day  Tests"
printf '%s\n' "${summary[@]}"
exit "$status"
