#!/usr/bin/env bash
# Configures and builds everything into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
# ccache keeps rebuilds of several work trees (and CI on the same machine) short;
# the base folder makes its hits independent of where the tree lies.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${QV_BUILD_TYPE:-RelWithDebInfo}" "${LAUNCHER[@]}" >/dev/null
# Several work trees building at once share the machine: QV_BUILD_JOBS caps each.
cmake --build build --parallel "${QV_BUILD_JOBS:-$(nproc)}"
