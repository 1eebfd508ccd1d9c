#!/usr/bin/env bash
# Installs what is needed, builds, lays down the demo database for a user
# who has no databases yet, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only the programs and what they need; the tests are built by test.sh.
bash scripts/build.sh qv qvsetup vzlrdr qvwarden qvrecode qvhivecopy qvloader qvbridge
echo "The mail-side companion is $(pwd)/build/bin/qvbridge (qvbridge --register starts it at login)."
QV="$(pwd)/build/bin/qv"
echo "The migration programs are built too: $(pwd)/build/bin/qvrecode (add -q to run it"
echo "without its window) and $(pwd)/build/bin/qvhivecopy; README.md says what they do."
# The first time (an empty list of databases) this creates the demo
# database in the user's data folder and makes it the one qv opens;
# afterwards it changes nothing.
if ! build/bin/qvsetup; then
  echo "The demo database could not be set up (see the message above); qv starts without it."
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "qv is built and set up, but there is no display here, so it was not started."
  echo "Once a display is available (a desktop session, or ssh -X), start it with:"
  echo "    $QV"
  echo "The database administrator is $(pwd)/build/bin/qvwarden"
  echo "The contact importer is $(pwd)/build/bin/qvloader"
  echo "or run this script again."
  exit 0
fi
exec "$QV" "$@"
