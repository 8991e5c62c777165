#!/usr/bin/env bash
# Installs every Debian 12 package Foliora needs to build, test, print and be looked at.
# Does nothing when all of them are present already.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev llvm-14
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core fonts-wqy-microhei
  xvfb xauth openbox xdotool x11-utils x11-apps imagemagick
  cups cups-client cups-bsd cups-filters libcups2-dev
  poppler-utils enscript psutils ghostscript time bc qpdf
  libfreetype-dev libharfbuzz-dev libharfbuzz-subset0 libfontconfig-dev zlib1g-dev
  qt6-svg-dev appstream desktop-file-utils groff-base dpkg-dev file debootstrap
  libacl1-dev fonts-freefont-ttf libpoppler-qt6-dev qt6-translations-l10n lintian libicu-dev
  x11-xserver-utils libdeflate-dev cups-ipp-utils dbus-daemon
  at-spi2-core python3-pyatspi weston qt6-wayland
  libfribidi-dev unicode-data libicu-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
