#!/usr/bin/env bash
# Builds and starts the desktop program. Its data (DB.db, config.ini, ...) lives beside
# the executable in build/bin unless --data-dir DIR or CORVANE_DATA_DIR says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting on a virtual display (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x900x24" build/bin/corvane "$@"
fi
exec build/bin/corvane "$@"
