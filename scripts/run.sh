#!/usr/bin/env bash
# Installs what is needed, builds, lays down the demo database for a user
# who has no databases yet, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Every program the guides name, and what they need; the tests are built by
# test.sh.
PROGRAMS=(qv qvwarden qvloader qvsetup qvpostoffice qvbridge qvrecode qvhivecopy vzlrdr)
bash scripts/build.sh "${PROGRAMS[@]}"
echo "Built into $(pwd)/build/bin: ${PROGRAMS[*]} (each answers --help;"
echo "README.md has one line on each, docs/ the guides)."
QV="$(pwd)/build/bin/qv"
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
