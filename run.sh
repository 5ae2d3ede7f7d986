#!/usr/bin/env bash
# Build the program and start the wizard on the bundled sample network.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ROOT/tools/environment.sh"
SKETRA_TARGETS="sketra zervo-netdb sketra-page zervo-reg sketra-director" "$ROOT/tools/setup.sh"
export ZERVO_DATABASE="${ZERVO_DATABASE:-$ROOT/build/sample-network.db}"
SAMPLE="$ROOT/data/sample-network.json"
if [[ "$ZERVO_DATABASE" == "$ROOT/build/sample-network.db" && "$SAMPLE" -nt "$ZERVO_DATABASE" ]]; then
  rm -f "$ZERVO_DATABASE"
  "$ROOT/build/bin/zervo-netdb" --database "$ZERVO_DATABASE" import "$SAMPLE"
fi
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display found: starting the wizard under Xvfb." >&2
  exec xvfb-run -a "$ROOT/build/bin/sketra" "$@"
fi
exec "$ROOT/build/bin/sketra" "$@"
