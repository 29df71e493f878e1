#!/usr/bin/env bash
# Runs the program.
#
#   scripts/run.sh          the local market: qim against quote_peer's
#                           generated market on 127.0.0.1, in a folder of
#                           its own kept between runs,
#                           ${XDG_DATA_HOME:-~/.local/share}/qim-local
#   scripts/run.sh --hosts  qim on the user's own folders with the host list
#                           shipped in its home folder; no market is started
#
# First it installs what is missing (scripts/deps.sh) and builds qim and
# quote_peer (Release, build/app). The local market: "qim --prepare-home"
# makes the folder's home current, quote_peer starts (ports the system
# picks, keys in qim-local/peer-keys/), the home's engine host file
# (syscfg/verav.xml) and client certificates are written for its ports and
# root key, and qim runs on that folder. When qim ends, or on Ctrl-C or
# SIGTERM (passed on to qim), the market's standard input is closed and it
# is waited for (ended by its process id after 5 s); the exit status is
# qim's.
#
# For the tests:
#   QIM_RUN_BUILD=DIR    use DIR's ui/shell/qim and tests/peers/quote_peer;
#                        nothing is installed or built
#   QIM_RUN_JOURNAL=DIR  quote_peer journals its requests and answers in
#                        DIR/requests.txt and DIR/answers.txt (off by
#                        default: the files grow as long as the market runs)
#   QIM_RUN_MARKET_CLOCK=HH:MM:SS
#                        the market's day starts at that time instead of the
#                        local clock, so that what it shows does not depend
#                        on the hour the tests run at
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  echo "usage: scripts/run.sh [--hosts]"
}

mode=local
case $# in
  0) ;;
  1)
    case $1 in
      --hosts) mode=hosts ;;
      -h | --help)
        usage
        exit 0
        ;;
      *)
        usage >&2
        exit 2
        ;;
    esac
    ;;
  *)
    usage >&2
    exit 2
    ;;
esac

if [[ -n ${QIM_RUN_BUILD:-} ]]; then
  build=$QIM_RUN_BUILD
else
  "$root/scripts/deps.sh"
  targets=(qim)
  [[ $mode == local ]] && targets+=(quote_peer)
  (cd "$root" && cmake --preset app >/dev/null)
  cmake --build "$root/build/app" -j "${QIM_JOBS:-$(nproc)}" --target "${targets[@]}"
  build=$root/build/app
fi
qim=$build/ui/shell/qim
peer=$build/tests/peers/quote_peer
if [[ ! -x $qim ]]; then
  echo "run.sh: no program at $qim" >&2
  exit 1
fi

if [[ $mode == hosts ]]; then
  exec "$qim"
fi

# --- the local market ---------------------------------------------------------

if [[ ! -x $peer ]]; then
  echo "run.sh: no quote_peer at $peer" >&2
  exit 1
fi
# The XDG data home; a relative value counts as unset.
data_home=${XDG_DATA_HOME:-}
if [[ $data_home != /* ]]; then
  if [[ ${HOME:-} != /* ]]; then
    echo "run.sh: neither XDG_DATA_HOME nor HOME names a folder" >&2
    exit 1
  fi
  data_home=$HOME/.local/share
fi
market=${data_home%/}/qim-local
home=$market/qim/home
keys=$market/peer-keys/

# The version the market reports is the build's own (no update prompt); the
# engine's packet key is the one the program is built with.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
packet_key=$(sed -n 's/^const char kTADefaultPacketKey\[\] = "\(.*\)";$/\1/p' \
  "$root/net/engine/base/PacketKey.cpp")
if [[ -z $version || -z $packet_key ]]; then
  echo "run.sh: the build's version or packet key cannot be read" >&2
  exit 1
fi

# qim keeps everything below the market's folder: its data home, its
# settings (XDG_CONFIG_HOME, with a documents folder of its own), caches.
mkdir -p "$market/config" "$market/cache" "$market/documents" "$keys"
chmod 700 "$market" "$keys"
documents=$market/documents
documents=${documents//\\/\\\\}
documents=${documents//\"/\\\"}
dirs=$market/config/user-dirs.dirs
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$documents" >"$dirs.tmp"
mv -f "$dirs.tmp" "$dirs"
qim_env=(XDG_DATA_HOME="$market" XDG_CONFIG_HOME="$market/config"
  XDG_CACHE_HOME="$market/cache")

if ! out=$(env "${qim_env[@]}" "$qim" --prepare-home 2>&1); then
  printf '%s\n' "$out" >&2
  exit 1
fi

peer_pid=
qim_pid=
peer_in=
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qim-run.XXXXXX")

# Closes the market's input and waits for it; after 5 s it is ended by its
# process id.
stop_peer() {
  [[ -n $peer_in ]] && exec {peer_in}>&-
  peer_in=
  [[ -z $peer_pid ]] && return 0
  local i
  for ((i = 0; i < 50; i++)); do
    kill -0 "$peer_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$peer_pid" 2>/dev/null; then
    echo "run.sh: quote_peer did not end; ending it" >&2
    kill -TERM "$peer_pid" 2>/dev/null || true
    for ((i = 0; i < 20; i++)); do
      kill -0 "$peer_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$peer_pid" 2>/dev/null || true
  fi
  wait "$peer_pid" 2>/dev/null || true
  peer_pid=
}

# Whatever ends the script leaves no process of its own behind.
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  if [[ -n $qim_pid ]]; then
    kill -TERM "$qim_pid" 2>/dev/null || true
    wait "$qim_pid" 2>/dev/null || true
  fi
  stop_peer
  rm -rf "$scratch"
}
trap cleanup EXIT

# Ctrl-C and SIGTERM go to qim, which ends through its termination steps;
# the rest follows as when it is closed. Before qim runs they end the
# script at the next step.
stop_requested=
# shellcheck disable=SC2317 # run by the trap
on_signal() {
  stop_requested=1
  if [[ -n $qim_pid ]]; then
    kill -TERM "$qim_pid" 2>/dev/null || true
  fi
}
trap on_signal INT TERM
stop_if_asked() {
  [[ -z $stop_requested ]] || exit 130
}

# The market reads its input from one fifo (held open here, so that closing
# it is what ends the market) and writes its ports to another.
mkfifo "$scratch/in" "$scratch/out"
peer_args=(--market "--client-version=$version" "--keydir=$keys" "--packet-key=$packet_key")
if [[ -n ${QIM_RUN_JOURNAL:-} ]]; then
  peer_args+=("--journal=$QIM_RUN_JOURNAL/requests.txt" "--answers=$QIM_RUN_JOURNAL/answers.txt")
fi
if [[ -n ${QIM_RUN_MARKET_CLOCK:-} ]]; then
  peer_args+=("--market-clock=$QIM_RUN_MARKET_CLOCK")
fi
"$peer" "${peer_args[@]}" <"$scratch/in" >"$scratch/out" &
peer_pid=$!
exec {peer_in}>"$scratch/in"
exec {peer_out}<"$scratch/out"
ports=
read -r -t 120 ports <&"$peer_out" || true
exec {peer_out}<&-
stop_if_asked
# Ports of 100.1 100.2 101.1 200.1 300.1 500.1 501.1, in that order.
read -r -a port <<<"$ports"
if ((${#port[@]} != 7)); then
  echo "run.sh: quote_peer did not start (ports: '$ports')" >&2
  exit 1
fi
for p in "${port[@]}"; do
  if [[ ! $p =~ ^[0-9]+$ ]]; then
    echo "run.sh: quote_peer printed '$ports', not its ports" >&2
    exit 1
  fi
done

# The engine's host file and the client certificates of the market's root
# key, each written whole before it replaces the old one.
host() { # ID NAME PORT
  printf '      <Host ID="%s" Name="%s" Addr="127.0.0.1" Port="%s"/>\n' "$1" "$2" "$3"
}
cluster() { # ID NAME BALANCE
  printf '    <Cluster ID="%s" Name="%s" DefHost="1" Balance="%s">\n' "$1" "$2" "$3"
}
mkdir -p "$home/syscfg" "$home/cert"
{
  echo '<?xml version="1.0" encoding="gb2312"?>'
  echo '<TAEngine>'
  echo '  <CertRoot>'
  echo '    <Root Path="cert/"/>'
  echo '  </CertRoot>'
  echo '  <ClusterGroup>'
  cluster 100 quote YES
  host 1 quote-local-1 "${port[0]}"
  host 2 quote-local-2 "${port[1]}"
  echo '    </Cluster>'
  cluster 101 "extended quote" NO
  host 1 extended-local "${port[2]}"
  echo '    </Cluster>'
  cluster 200 trade NO
  host 1 trade-local "${port[3]}"
  echo '    </Cluster>'
  cluster 300 session NO
  host 1 session-local "${port[4]}"
  echo '    </Cluster>'
  cluster 500 information NO
  host 1 information-local "${port[5]}"
  echo '    </Cluster>'
  cluster 501 text NO
  host 1 text-local "${port[6]}"
  echo '    </Cluster>'
  echo '  </ClusterGroup>'
  echo '</TAEngine>'
} >"$home/syscfg/verav.xml.tmp"
mv -f "$home/syscfg/verav.xml.tmp" "$home/syscfg/verav.xml"
# The market's root signs every host: the program's sessions check it as
# "qim", the quote sessions as "hq".
for cert in qim.pfx hq.pfx; do
  cp "${keys}$cert" "$home/cert/$cert.tmp"
  mv -f "$home/cert/$cert.tmp" "$home/cert/$cert"
done

echo "Local market on 127.0.0.1 (quote hosts at ports ${port[0]} and ${port[1]}); folder $market"

stop_if_asked
env "${qim_env[@]}" "$qim" {peer_in}>&- &
qim_pid=$!
# A signal that came before qim_pid was set.
[[ -z $stop_requested ]] || kill -TERM "$qim_pid" 2>/dev/null || true
while :; do
  status=0
  wait "$qim_pid" || status=$?
  # A signal ends the wait, not qim: wait again until qim is gone.
  kill -0 "$qim_pid" 2>/dev/null || break
done
qim_pid=
stop_peer
exit "$status"
