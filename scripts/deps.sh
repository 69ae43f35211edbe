#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only when missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev qt6-translations-l10n qt6-image-formats-plugins
  qt6-websockets-dev
  libzint-dev libzip-dev libgsf-1-dev libxlsxwriter-dev libcups2-dev
  fonts-wqy-microhei fonts-liberation2 fonts-arphic-uming
  # tests: PDF text positions and page images, screenshots under a virtual display
  poppler-utils zbar-tools xvfb xauth
  # tests: a private CUPS scheduler prints a calibrated page for real
  cups-daemon cups-client
  # tests: a real browser on the print service's example page
  chromium
  # tests: a throw-away PostgreSQL cluster for the shared database
  postgresql
  # the Debian package (scripts/package.sh) and its checks
  dpkg-dev desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
