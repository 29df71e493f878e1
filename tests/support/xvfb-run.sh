#!/usr/bin/env bash
# xvfb-run for tests that run side by side. With "-a" first, xvfb-run itself
# takes the first display number without a lock file, so two tests starting
# together can both take it: the second then talks to the first one's server
# with its own cookie and is refused ("Authorization required"). Here each
# run first reserves a number (an atomic mkdir below the temporary folder,
# holding the reserving shell's pid; a reservation whose shell is gone is
# taken over) and hands it to xvfb-run with -n. Other arguments pass as
# they are.
set -u

if [[ ${1:-} != -a ]]; then
  exec xvfb-run "$@"
fi
shift

base=${TMPDIR:-/tmp}
base=${base%/}
reserved=
for (( n = 100; n < 1100; n++ )); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  dir=$base/qim-xvfb-$n
  if ! mkdir "$dir" 2>/dev/null; then
    owner=$(cat "$dir/pid" 2>/dev/null || true)
    # A reservation still being written, or one whose shell lives, is kept.
    if [[ -z $owner ]] || kill -0 "$owner" 2>/dev/null; then
      continue
    fi
    rm -rf "$dir"
    mkdir "$dir" 2>/dev/null || continue
  fi
  echo $$ >"$dir/pid"
  reserved=$dir
  break
done
if [[ -z $reserved ]]; then
  echo "xvfb-run.sh: no free display number" >&2
  exit 1
fi
trap 'rm -rf "$reserved"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
xvfb-run -n "$n" "$@"
