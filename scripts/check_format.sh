#!/usr/bin/env bash
# Checks that every C and C++ file of the tree is formatted with the committed
# .clang-format, and names each one that is not. With --fix, formats those
# files in place instead. Exit status 1 when a file differs (without --fix).
# Usage: scripts/check_format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."

patterns=('*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.inc')
list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # Tracked files and new ones not ignored: the build folders stay out.
        git ls-files -z --cached --others --exclude-standard -- "${patterns[@]}"
    else
        local names=()
        for p in "${patterns[@]}"; do names+=(-o -name "$p"); done
        find . \( -path ./build -o -path ./.git \) -prune -o -type f \( "${names[@]:1}" \) -print0
    fi
}

[[ -f .clang-format ]] || { echo "no .clang-format in $(pwd)"; exit 1; }
command -v clang-format >/dev/null || { echo "clang-format is missing (scripts/deps.sh installs it)"; exit 1; }
jobs=${QIM_JOBS:-$(nproc)}
fix=0
if [[ ${1:-} == --fix ]]; then fix=1; fi

# clang-format names each file that differs in its first complaint. Each batch
# writes its names to a file of its own: the complaints of parallel batches
# would interleave on one pipe.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list_files | xargs -0 -r -n 64 -P "$jobs" bash -c '
    clang-format --style=file --dry-run --Werror --ferror-limit=1 "$@" 2>&1 |
        sed -n "s/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p" \
            >"$(mktemp -p "$0")"
    exit 0' "$work"
differing=$(cat "$work"/* 2>/dev/null | sort -u)

if [[ -z $differing ]]; then exit 0; fi
if ((fix)); then
    while IFS= read -r f; do clang-format -i --style=file "$f"; done <<<"$differing"
    echo "formatted:"
    echo "$differing" | sed 's/^/  /'
    exit 0
fi
echo "not formatted with .clang-format (scripts/check_format.sh --fix formats them):"
echo "$differing" | sed 's/^/  /'
exit 1
