#!/usr/bin/env bash
# Builds and runs every test. Tests need no display: they run on Qt's offscreen platform,
# each in a fresh temporary data directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)"
