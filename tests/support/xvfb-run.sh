#!/usr/bin/env bash
# xvfb-run for tests that run side by side. With "-a" first, xvfb-run itself
# takes the first display number without a lock file, so two tests starting
# together can both take it: the second then talks to the first one's server
# with its own cookie and is refused ("Authorization required"). Here each
# run first reserves a number (an atomic mkdir below the temporary folder,
# holding the reserving shell's pid; a reservation whose shell is gone is
# taken over) and hands it to xvfb-run with -n.
#
# The server always gets -noreset: after its last client leaves, Xvfb resets
# and signals its parent (SIGUSR1) again, and when that signal reaches
# xvfb-run while its exit handler waits for a command, the handler takes the
# command as failed and xvfb-run exits with status 5 ("problem while
# cleaning up temporary directory") in place of the test's own status.
# Other arguments pass as they are.
set -u

auto=
if [[ ${1:-} == -a ]]; then
  auto=1
  shift
fi
# The options before the command: -s gets -noreset added, and when there is
# no -s, xvfb-run's default screen is given with it.
args=()
server_args=
while (($# > 0)); do
  case $1 in
    -s)
      args+=(-s "${2:-} -noreset")
      server_args=1
      shift 2 || shift
      ;;
    -e | -f | -n | -p | -w)
      args+=("$1" "${2:-}")
      shift 2 || shift
      ;;
    --)
      shift
      break
      ;;
    -*)
      args+=("$1")
      shift
      ;;
    *) break ;;
  esac
done
[[ -n $server_args ]] || args+=(-s "-screen 0 1280x1024x24 -noreset")

if [[ -z $auto ]]; then
  exec xvfb-run "${args[@]}" -- "$@"
fi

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
xvfb-run -n "$n" "${args[@]}" -- "$@"
