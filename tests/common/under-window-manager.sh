#!/usr/bin/env bash
# Runs a test program on a virtual X display with a real window manager (openbox), for what the
# offscreen platform cannot show: window frames that arrive after the first show, close boxes.
# Usage: under-window-manager.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [[ "${1:-}" != --inside ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$@"
fi
shift
ready=$(mktemp -u)
openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  [[ -e "$ready" ]] && break
  sleep 0.1
done
rm -f "$ready"
status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
kill "$wm" 2>/dev/null || true
wait "$wm" 2>/dev/null || true
exit "$status"
