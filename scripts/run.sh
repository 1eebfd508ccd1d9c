#!/usr/bin/env bash
# Installs what is needed, builds, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
QV=build/apps/qv/qv
if [ ! -x "$QV" ]; then
  echo "Build finished. The main program qv is not part of this build yet, so nothing was started."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available: starting qv on a virtual screen (xvfb-run)."
  exec xvfb-run -a "$QV" "$@"
fi
exec "$QV" "$@"
