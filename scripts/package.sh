#!/usr/bin/env bash
# Builds the Debian package of the program: scripts/package.sh [OUTDIR] (default dist/).
# Installs what is missing, builds build/ like scripts/build.sh when it is not built yet
# (CORVANE_BUILD_DIR names another build tree), and leaves corvane_<version>_<arch>.deb
# in OUTDIR.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-dist}")"
tree="${CORVANE_BUILD_DIR:-build}"
if [ ! -f "$tree/build.ninja" ]; then
  scripts/build.sh
else
  scripts/deps.sh
  cmake --build "$tree" --parallel "$(nproc)"
fi
mkdir -p "$out"
(cd "$tree" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/corvane_*.deb
