#!/usr/bin/env bash
# Build everything and run every test on the offscreen platform.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ROOT/tools/environment.sh"
"$ROOT/tools/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$ROOT/build"
ctest --output-on-failure -j"$(nproc)" "$@"
