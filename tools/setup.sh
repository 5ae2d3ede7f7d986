#!/usr/bin/env bash
# Shared by run.sh and test.sh: install what is missing, then configure and build into build/.
set -euo pipefail

PACKAGES=(g++ cmake make qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libgl1-mesa-dev
          dbus libbenchmark-dev xvfb xauth fonts-dejavu-core nlohmann-json3-dev openbox)

# The page preview server, and the browser its end-to-end test drives (Debian's HTTP server
# package does not pull in the WebSockets one its CMake files need); curl stands in for a browser
# that takes the page in the preview tests.
PACKAGES+=(qt6-httpserver-dev qt6-websockets-dev chromium curl)

# The site database on a server: the client library, and the server the tests start for their run.
PACKAGES+=(postgresql libpq-dev pkg-config)
# Sending pages to devices: the transfer library, and the servers the deploy tests start for their
# run: FTP (with a certificate made by openssl for its TLS case), SSH for SFTP, WebDAV.
PACKAGES+=(libkainjow-mustache-dev libcurl4-openssl-dev vsftpd openssl openssh-server nginx libnginx-mod-http-dav-ext)
# Two workstations' wizards on a virtual display: their message boxes are answered with key presses.
PACKAGES+=(xdotool)
# The completions' test loads them as bash does, through bash-completion.
PACKAGES+=(bash-completion)
# The wizard driven as a screen reader drives it: the accessibility bus and its Python client.
PACKAGES+=(at-spi2-core python3-pyatspi)
# The texts in other languages: lupdate and lrelease with their CMake files, and Qt's own
# translations of its standard dialogs.
PACKAGES+=(qt6-l10n-tools qt6-tools-dev qt6-translations-l10n)
# CI's layout check of the changed lines.
PACKAGES+=(clang-format)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Run this script as root (or install them with apt-get) and try again." >&2
    exit 1
  fi
  echo "Installing ${missing[*]} ..."
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"
# One configuration for both commands, so that switching between them never rebuilds everything.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKETRA_WERROR=ON -DSKETRA_BUILD_BENCH=ON >/dev/null
targets=()
for t in ${SKETRA_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$BUILD" -j"$(nproc)" "${targets[@]}"
