#!/usr/bin/env bash
# Build everything and run every test on the offscreen platform.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
SKETRA_CMAKE_ARGS="-DSKETRA_WERROR=ON -DSKETRA_BUILD_BENCH=ON ${SKETRA_CMAKE_ARGS:-}" "$ROOT/tools/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$ROOT/build"
ctest --output-on-failure -j"$(nproc)" "$@"
