#!/usr/bin/env bash
# Renders the README's pictures (docs/images/*.png) with the run command's
# screen tests: the quote list after the quotes-only way in, and the trading
# tab after the demo login. Builds the sanitizer configuration's test binary
# and the programs it runs first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset asan >/dev/null
cmake --build build/asan -j "${QIM_JOBS:-$(nproc)}" --target trade_login_run_gtk_tests
mkdir -p docs/images
QIM_DOCS_IMAGES=$PWD/docs/images ctest --test-dir build/asan -R '^trade_login_run_gtk_tests$' \
  --output-on-failure
ls -l docs/images
