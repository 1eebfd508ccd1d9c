#!/usr/bin/env bash
# Configures and builds into ./build: everything, or only the targets named
# on the command line (with what they need), e.g. "build.sh qv qvsetup".
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache keeps rebuilds of several work trees (and CI on the same machine) short;
# the base folder makes its hits independent of where the tree lies.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
BUILD_DIR="${QV_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${QV_BUILD_TYPE:-RelWithDebInfo}" "${LAUNCHER[@]}" >/dev/null
TARGETS=()
if [ "$#" -gt 0 ]; then TARGETS=(--target "$@"); fi
# Several work trees building at once share the machine: QV_BUILD_JOBS caps each.
cmake --build "$BUILD_DIR" --parallel "${QV_BUILD_JOBS:-$(nproc)}" "${TARGETS[@]}"
