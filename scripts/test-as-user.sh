#!/usr/bin/env bash
# Run as root after the test command: shows that the test command also runs
# as an ordinary user, by running a few fast tests (each engine and the
# directory) as a throwaway user. The work tree is lent to that user for
# the run and given back to its owner afterwards; the servers the run
# starts are the user's own. Arguments replace the default set of tests
# (ctest's -R). Exit code: the test command's.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
USER_NAME=${QV_TEST_USER:-qvtestuser}
TESTS=${1:-'WrapperLive.SelectOpensADataSetAndStatementsDoNot|QVTestServerCopy.WhatTheCopyWouldMissIsNamed|TQVLDAPLive.PersonsGroupsThroughTheGroupMemberQuery|QVCreateDatabase.AFolder|Scripts\.'}

if [ "$(id -u)" -ne 0 ]; then
  echo "test-as-user.sh makes a throwaway user and needs root; as an ordinary user run scripts/test.sh itself."
  exit 2
fi
if ! id "$USER_NAME" >/dev/null 2>&1; then
  useradd --create-home --user-group --shell /bin/bash "$USER_NAME" || exit 1
fi
# The user must reach the tree through every folder above it.
# A tree below a closed folder (root's home) cannot be lent without opening
# that folder: the run is left out then, and says so.
if ! runuser -u "$USER_NAME" -- test -x "$ROOT" -a -r "$ROOT/CMakeLists.txt"; then
  echo "The ordinary-user run was left out: $USER_NAME cannot reach $ROOT (a folder above it is closed to other users)."
  exit 0
fi
OWNER=$(stat -c %u:%g "$ROOT")
give_back() { chown -R "$OWNER" "$ROOT"; }
trap give_back EXIT
chown -R "$USER_NAME:$USER_NAME" "$ROOT"
USER_HOME=$(getent passwd "$USER_NAME" | cut -d: -f6)
echo "Running scripts/test.sh -R '$TESTS' as $USER_NAME:"
# A login's environment: nothing of root's (its HOME, its ccache) is used.
timeout 900 runuser -u "$USER_NAME" -- env -i HOME="$USER_HOME" USER="$USER_NAME" LOGNAME="$USER_NAME" \
  PATH=/usr/local/bin:/usr/bin:/bin QV_BUILD_JOBS="${QV_BUILD_JOBS:-}" QV_TEST_JOBS="${QV_TEST_JOBS:-4}" \
  bash "$ROOT/scripts/test.sh" -R "$TESTS"
rc=$?
[ -f "$ROOT/build/test-run.txt" ] && cat "$ROOT/build/test-run.txt"
exit $rc
