#!/usr/bin/env bash
# The program's whole life under a display server: started on an empty
# scratch home, it unpacks its home folder; SIGTERM then ends it through
# its termination steps with status 0, and the version record it left
# names the digests the unpacked files have.
# Usage: QimProgramRun.sh <qim> <xvfb-run>
set -u
qim=$1
xvfb=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache"
unset QIM_RESOURCE_DIR
# shellcheck disable=SC2016 # the inner shell expands them
"$xvfb" -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    sh -c '"$1" & echo $! > "$2/pid"; wait $!; echo $? > "$2/status"' sh "$qim" "$scratch" &
runner=$!
# Asked of the shell's job table: the shell reaps its children as they end,
# and a number kill -0 would ask about may by then be another process's.
running() {
    local p
    for p in $(jobs -rp); do [ "$p" = "$1" ] && return 0; done
    return 1
}
record="$XDG_DATA_HOME/qim/home/syscfg/version.plist"
# Wait (two minutes at most) for the record, which the check writes last.
i=0
while [ ! -s "$record" ] || [ ! -s "$scratch/pid" ]; do
    i=$((i + 1))
    if [ $i -gt 1200 ]; then echo "no version record after two minutes"; kill "$runner"; exit 1; fi
    if ! running "$runner"; then echo "qim ended early"; exit 1; fi
    sleep 0.1
done
# The status file is written once qim has ended, and its number freed.
if [ -e "$scratch/status" ]; then echo "qim ended early"; exit 1; fi
kill -TERM "$(cat "$scratch/pid")"
wait "$runner"
status=$(cat "$scratch/status" 2>/dev/null)
if [ "$status" != 0 ]; then echo "qim exited with status '$status', expected 0"; exit 1; fi
# Each recorded digest equals the unpacked file's.
home="$XDG_DATA_HOME/qim/home"
failed=0
for pair in md5_hqconfig:syscfg/UIConfig.xml md5_domain2:config/domaincol2.xml \
            md5_hqzone2:config/hqzoneinfo2.xml md5_syscfg:syscfg.json; do
    key=${pair%%:*}
    file=${pair#*:}
    recorded=$(awk -v k="<key>$key</key>" 'found { gsub(/.*<string>|<\/string>.*/, ""); print; exit }
                                           index($0, k) { found = 1 }' "$record")
    actual=$(md5sum "$home/$file" | cut -d' ' -f1)
    if [ -z "$recorded" ] || [ "$recorded" != "$actual" ]; then
        echo "$key: recorded '$recorded', file $file has '$actual'"
        failed=1
    fi
done
[ $failed = 0 ] && echo "qim ended with status 0; the record matches the files"
exit $failed
