#!/usr/bin/env bash
# Runs the program.
#
#   scripts/run.sh          the local market: qim against quote_peer's
#                           generated market and trading_peer's demo
#                           trading centre on 127.0.0.1, in a folder of its
#                           own kept between runs,
#                           ${XDG_DATA_HOME:-~/.local/share}/qim-local
#   scripts/run.sh --hosts  qim on the user's own folders with the host list
#                           shipped in its home folder; no market is started
#
# First it installs what is missing (scripts/deps.sh), configures build/app
# when the presets changed or it never was, and builds qim, quote_peer and
# trading_peer (Release, build/app). The local market: "qim
# --prepare-home" makes the folder's home current, quote_peer starts (ports
# the system picks, keys in qim-local/peer-keys/), then trading_peer's demo
# trading centre with the same keys and the demo account (made once per
# folder from kernel random bytes, kept in qim-local/trading-demo, mode
# 0600, which trading_peer reads: the password is on no command line). The
# demo account trades on the market's walk: orders fill as a centre fills
# them, and its funds, positions, orders and fills of the day are kept in
# qim-local/trading-state between runs (the same day goes on as it was
# left, a new day starts from the last one's positions; removing the file
# starts the account afresh, a broken one is put aside as
# trading-state.broken). The
# home's engine host file (syscfg/verav.xml) is written for their ports,
# with the trading clusters "700" and "701" of the demo broker 999 and "702"
# of the second demo broker 998 (all on the one centre) and the trading
# stack's folders, and the client certificates for the root key (cert/,
# and tc/Certificate/999.pfx and 998.pfx for the brokers); the demo account
# is printed; qim runs on that folder. When qim ends, or on Ctrl-C
# or SIGTERM (passed on to qim), each peer's standard input is closed and
# it is waited for (ended by its process id after 5 s); the exit status is
# qim's.
#
# For the tests:
#   QIM_RUN_BUILD=DIR    use DIR's ui/shell/qim, tests/peers/quote_peer and
#                        tests/peers/trading_peer; nothing is installed or
#                        built
#   QIM_RUN_JOURNAL=DIR  quote_peer journals its requests and answers in
#                        DIR/requests.txt and DIR/answers.txt, trading_peer
#                        its requests in DIR/trading-requests.txt (off by
#                        default: the files grow as long as the market runs)
#   QIM_RUN_MARKET_CLOCK=HH:MM:SS
#                        the market's day starts at that time instead of the
#                        local clock, so that what it shows does not depend
#                        on the hour the tests run at; the demo account's
#                        orders fill on a clock starting there too
#   QIM_RUN_MARKET_DATE=YYYYMMDD
#                        the demo account's day instead of the local date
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
  # A sanitizer build runs with the tests' silencing of a false report
  # inside JavaScriptCore (a web page's script context released).
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-suppressions=$root/tests/platform/ui/gtk/ubsan.supp}
else
  "$root/scripts/deps.sh"
  targets=(qim)
  [[ $mode == local ]] && targets+=(quote_peer trading_peer)
  # Configured again only when the presets changed or the folder was never
  # configured: a configure takes one to two seconds, and ninja reconfigures
  # by itself when a CMakeLists.txt changes.
  record=$root/build/app/.run-configured
  presets_digest=$(sha256sum "$root/CMakePresets.json" | cut -d' ' -f1)
  if [[ ! -f $root/build/app/build.ninja || $(cat "$record" 2>/dev/null) != "$presets_digest" ]]; then
    (cd "$root" && cmake --preset app >/dev/null)
    echo "$presets_digest" >"$record"
  fi
  cmake --build "$root/build/app" -j "${QIM_JOBS:-$(nproc)}" --target "${targets[@]}"
  build=$root/build/app
fi
qim=$build/ui/shell/qim
peer=$build/tests/peers/quote_peer
trading=$build/tests/peers/trading_peer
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
if [[ ! -x $trading ]]; then
  echo "run.sh: no trading_peer at $trading" >&2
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
trading_pid=
trading_in=
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qim-run.XXXXXX")

# Whether the background job PID still runs. The shell reaps its children
# as they end, so a number kill -0 would ask about may by then be another
# process's; the shell's own job table cannot be wrong about its children.
running() { # PID
  local p
  for p in $(jobs -rp); do
    [[ $p == "$1" ]] && return 0
  done
  return 1
}

# Waits for a peer whose input is closed; after 5 s it is ended by its
# process id.
wait_peer() { # PID NAME
  local pid=$1 i
  for ((i = 0; i < 50; i++)); do
    running "$pid" || break
    sleep 0.1
  done
  if running "$pid"; then
    echo "run.sh: $2 did not end; ending it" >&2
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 20; i++)); do
      running "$pid" || break
      sleep 0.1
    done
    if running "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  wait "$pid" 2>/dev/null || true
}

# Closes both peers' input, then waits for each.
stop_peer() {
  [[ -n $trading_in ]] && exec {trading_in}>&-
  trading_in=
  [[ -n $peer_in ]] && exec {peer_in}>&-
  peer_in=
  if [[ -n $trading_pid ]]; then
    wait_peer "$trading_pid" trading_peer
    trading_pid=
  fi
  if [[ -n $peer_pid ]]; then
    wait_peer "$peer_pid" quote_peer
    peer_pid=
  fi
}

# Whatever ends the script leaves no process of its own behind.
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  if [[ -n $qim_pid ]]; then
    if running "$qim_pid"; then kill -TERM "$qim_pid" 2>/dev/null || true; fi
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
  if [[ -n $qim_pid ]] && running "$qim_pid"; then
    kill -TERM "$qim_pid" 2>/dev/null || true
  fi
}
trap on_signal INT TERM
stop_if_asked() {
  [[ -z $stop_requested ]] || exit 130
}

# The market reads its input from one fifo (held open here, so that closing
# it is what ends the market) and writes its ports to another; the trading
# centre the same.
mkfifo "$scratch/in" "$scratch/out" "$scratch/trading-in" "$scratch/trading-out"
# Both peers walk the market at the pace of one start, so that the demo
# centre's prices are the quote list's.
market_start=$(date +%s)
peer_args=(--market "--client-version=$version" "--keydir=$keys" "--packet-key=$packet_key"
  "--market-start=$market_start")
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

# The demo account: a customer number and a six-digit password from kernel
# random bytes, made once per folder and kept for the owner alone.
demo=$market/trading-demo
if [[ ! -s $demo ]]; then
  digits() { # COUNT: that many decimal digits from /dev/urandom
    local out='' b
    while ((${#out} < $1)); do
      for b in $(od -An -N16 -tu1 /dev/urandom); do
        # 250..255 would favour the low digits.
        if ((b < 250)); then out+=$((b % 10)); fi
      done
    done
    printf '%s' "${out:0:$1}"
  }
  (
    umask 077
    printf '%s %s\n' "8$(digits 9)" "$(digits 6)" >"$demo.tmp"
  )
  mv -f "$demo.tmp" "$demo"
fi
chmod 600 "$demo"
read -r demo_account demo_password <"$demo" || true
if [[ ! $demo_account =~ ^[0-9]+$ || ! $demo_password =~ ^[0-9]{6}$ ]]; then
  echo "run.sh: $demo holds no demo account; remove it to make a new one" >&2
  exit 1
fi

# The demo trading centre, with the market's keys (made by quote_peer). It
# reads the account from the owner's file: a command line is every local
# user's to read.
trading_args=(--market "--keydir=$keys" "--packet-key=$packet_key" "--site=*,mode=1,sw=100"
  "--account-file=$demo" "--idle=2147483647" "--demo-state=$market/trading-state"
  "--market-start=$market_start")
if [[ -n ${QIM_RUN_MARKET_CLOCK:-} ]]; then
  trading_args+=("--fills=$QIM_RUN_MARKET_CLOCK")
fi
if [[ -n ${QIM_RUN_MARKET_DATE:-} ]]; then
  trading_args+=("--date=$QIM_RUN_MARKET_DATE")
fi
if [[ -n ${QIM_RUN_JOURNAL:-} ]]; then
  trading_args+=("--journal=$QIM_RUN_JOURNAL/trading-requests.txt")
fi
"$trading" "${trading_args[@]}" <"$scratch/trading-in" >"$scratch/trading-out" {peer_in}>&- &
trading_pid=$!
exec {trading_in}>"$scratch/trading-in"
exec {trading_out}<"$scratch/trading-out"
trading_ports=
read -r -t 120 trading_ports <&"$trading_out" || true
exec {trading_out}<&-
stop_if_asked
# The trading listener, then the address-query listener.
read -r -a tport <<<"$trading_ports"
if ((${#tport[@]} < 1)) || [[ ! ${tport[0]} =~ ^[0-9]+$ ]]; then
  echo "run.sh: trading_peer did not start (ports: '$trading_ports')" >&2
  exit 1
fi

# XML attribute text of a path.
xml_attr() {
  local t=$1
  t=${t//&/&amp;}
  t=${t//\"/&quot;}
  t=${t//</&lt;}
  t=${t//>/&gt;}
  printf '%s' "$t"
}

# The engine's host file and the client certificates of the market's root
# key, each written whole before it replaces the old one.
host() { # ID NAME PORT
  printf '      <Host ID="%s" Name="%s" Addr="127.0.0.1" Port="%s"/>\n' "$1" "$2" "$3"
}
cluster() { # ID NAME BALANCE
  printf '    <Cluster ID="%s" Name="%s" DefHost="1" Balance="%s">\n' "$1" "$2" "$3"
}
mkdir -p "$home/syscfg" "$home/cert" "$home/tc/Certificate" "$home/tcwork"
chmod 700 "$home/tc" "$home/tcwork"
{
  echo '<?xml version="1.0" encoding="gb2312"?>'
  echo '<TAEngine>'
  echo '  <CertRoot>'
  echo '    <Root Path="cert/"/>'
  echo '  </CertRoot>'
  printf '  <TCAPI Enable="1" HomePath="%s" WorkPath="%s"/>\n' \
    "$(xml_attr "$home/tc")" "$(xml_attr "$home/tcwork")"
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
  cluster 700 "demo trading" NO
  host 1 trading-local "${tport[0]}"
  echo '    </Cluster>'
  cluster 701 "demo credit trading" NO
  host 1 credit-trading-local "${tport[0]}"
  echo '    </Cluster>'
  cluster 702 "second demo trading" NO
  host 1 second-trading-local "${tport[0]}"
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
# The demo brokers' trading sessions check the centre against the root too,
# named by the broker's id: one copy for each.
for broker in 999 998; do
  cp "${keys}qim.pfx" "$home/tc/Certificate/$broker.pfx.tmp"
  mv -f "$home/tc/Certificate/$broker.pfx.tmp" "$home/tc/Certificate/$broker.pfx"
done

echo "Local market on 127.0.0.1 (quote hosts at ports ${port[0]} and ${port[1]}); folder $market"
echo "演示证券 演示交易账号 $demo_account  交易密码 $demo_password"

stop_if_asked
env "${qim_env[@]}" "$qim" {peer_in}>&- {trading_in}>&- &
qim_pid=$!
# A signal that came before qim_pid was set.
[[ -z $stop_requested ]] || kill -TERM "$qim_pid" 2>/dev/null || true
while :; do
  status=0
  wait "$qim_pid" || status=$?
  # A signal ends the wait, not qim: wait again until qim is gone.
  running "$qim_pid" || break
done
qim_pid=
stop_peer
exit "$status"
