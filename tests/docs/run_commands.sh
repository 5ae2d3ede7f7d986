#!/usr/bin/env bash
# Runs the commands that the README and docs/ show, so that none of them goes stale. Every fenced
# block must say what it is: `sh` blocks run from a checkout in seconds and are run here, each
# document's blocks in order in a folder of their own that looks like a checkout after a build
# (build/bin, build/sample-network.db as ./run.sh makes it, data/), under a temporary HOME;
# `console` blocks (root, a display, a server, minutes) and data (`json`, `ini`, `text`) are only
# shown. ./run.sh and ./test.sh themselves are not run here: they must exist and be executable.
# Usage: run_commands.sh SOURCE_FOLDER BIN_FOLDER
set -uo pipefail
SRC=$(cd "$1" && pwd)
BIN=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# blocks FILE OUT: writes FILE's sh blocks to OUT/<n>.sh (with their first line number on the first
# line as a comment); complains about a fence that names no language.
blocks() {
    awk -v out="$2" -v file="$1" '
        /^```/ {
            if (!open) {
                open = 1; lang = substr($0, 4)
                if (lang == "") { printf "%s:%d: a fenced block without a language\n", file, NR; bad = 1 }
                if (lang == "sh") { n++; path = sprintf("%s/%02d.sh", out, n); printf "# %s:%d\n", file, NR > path }
                next
            }
            open = 0; if (lang == "sh") close(path); lang = ""; next
        }
        open && lang == "sh" { print > path }
        END { if (open) { printf "%s: a block is not closed\n", file; bad = 1 } exit bad }
    ' "$1"
}

for doc in "$SRC"/README.md "$SRC"/docs/*.md "$SRC"/HACKING.md; do
    name=$(basename "$doc" .md)
    dir="$work/$name"
    mkdir -p "$dir/blocks" "$dir/home" "$dir/checkout/build"
    blocks "$doc" "$dir/blocks" || status=1
    ln -s "$BIN" "$dir/checkout/build/bin"
    ln -s "$SRC/data" "$dir/checkout/data"
    for block in "$dir"/blocks/*.sh; do
        [[ -e "$block" ]] || continue
        where=$(head -n1 "$block")
        # The two commands of the README: present and executable, not run.
        for script in $(grep -oE '^\./(run|test)\.sh' "$block"); do
            if [[ ! -x "$SRC/$script" ]]; then
                echo "${where#\# }: $script is not an executable file of the checkout"
                status=1
            fi
        done
        sed -i -E '/^\.\/(run|test)\.sh/d' "$block"
        if [[ ! -e "$dir/checkout/build/sample-network.db" ]]; then
            "$BIN/zervo-netdb" --database "$dir/checkout/build/sample-network.db" import "$SRC/data/sample-network.json" \
                || { echo "the sample database could not be made"; exit 1; }
        fi
        # A clean environment: the user's own database and hive are the temporary HOME's; no
        # session bus, no site server.
        if ! output=$(cd "$dir/checkout" && env -i PATH="$PATH" HOME="$dir/home" LANG=C.UTF-8 \
                          QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$dir/home" \
                          ZERVO_REGISTRY="$dir/home/registry.db" \
                          timeout 60 bash -e -o pipefail "$block" 2>&1); then
            echo "${where#\# }: the block failed:"
            sed 's/^/    /' "$block" | tail -n +2
            echo "  its output:"
            sed 's/^/    /' <<<"$output"
            status=1
        fi
    done
done
exit $status
