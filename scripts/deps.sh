#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing.
# Usage: scripts/deps.sh [extra packages...]
set -euo pipefail

packages=(
  g++ clang libclang-rt-14-dev cmake ninja-build pkg-config python3 clang-format mold
  libgtest-dev libgmock-dev
  zlib1g-dev libminizip-dev libsqlite3-dev libxml2-dev libxml2-utils libssl-dev
  rapidjson-dev libicu-dev
  libcairo2-dev libpango1.0-dev fonts-noto-cjk
  libgtk-4-dev libwebkitgtk-6.0-dev libx11-dev
  xvfb xauth libxtst-dev librsvg2-bin faketime
  libsecret-1-dev gnome-keyring dbus
  golang-github-mozillazg-go-pinyin-dev
  "$@"
)

# One query for all of them: one query a package took a tenth of the run
# command's start. A package dpkg does not know is missing too.
declare -A installed=()
while IFS=$'\t' read -r name status; do
  [[ $status == "install ok installed" ]] && installed[$name]=1
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [[ -n ${installed[$p]:-} ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
