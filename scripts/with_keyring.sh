#!/usr/bin/env bash
# Runs a command inside a private D-Bus session bus with gnome-keyring's
# Secret Service started unlocked on it, in a scratch home that is removed
# afterwards; the user's own bus and keyring are never touched. Used by the
# keychain tests (CTest label "keyring"). Every step is bounded in time.
#
#   scripts/with_keyring.sh COMMAND [ARGS...]
set -euo pipefail

scratch=$(mktemp -d /tmp/qim-keyring-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export QIM_TEST_SECRET_SERVICE=1

# The daemon reads the login keyring's password from its input, creates the
# keyring unlocked and stays on the bus until the session ends. Not exec'd:
# the scratch home is removed when this shell exits.
# shellcheck disable=SC2016
timeout -k 10 600 dbus-run-session -- bash -c '
  printf qim | timeout 30 gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' with_keyring "$@"
