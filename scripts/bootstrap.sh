#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the front ends
# need, when any is missing. Safe to run again: it does nothing when all are
# present. Runs apt-get non-interactively; needs root or sudo.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libfreetype-dev libfontconfig-dev libpng-dev
  libjbig-dev jbigkit-bin libtiff-dev libtiff-tools mscompress
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation fonts-wqy-microhei
  libgtk-4-dev xvfb xdotool x11-utils imagemagick xclip xdg-utils
  cups cups-client cups-filters libcups2-dev libcupsimage2-dev ghostscript poppler-utils
  sane-utils libsane-dev libsane1
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
