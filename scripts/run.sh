#!/usr/bin/env bash
# Installs what is missing, builds the program (Release, build/app) and
# starts it on the desktop this shell runs in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

cmake --preset app
cmake --build build/app -j "${QIM_JOBS:-$(nproc)}" --target qim
exec build/app/ui/shell/qim
