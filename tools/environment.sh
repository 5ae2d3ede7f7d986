# Sourced by run.sh and test.sh. Qt warns on every start when the session has no runtime folder
# (root on a bare machine, CI); give it a private one, as a login session would.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 0700 "$XDG_RUNTIME_DIR"
fi
