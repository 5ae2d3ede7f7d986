#!/usr/bin/env bash
# Every option a program's --help (and each of its commands' --help) names is described in its
# manual page, so that a new option cannot go out undocumented.
# Usage: manpages_cover_options.sh BIN_FOLDER MAN_FOLDER
set -uo pipefail
BIN=$1
MAN=$2
status=0

# check PROGRAM [COMMAND...]: the options of `PROGRAM COMMAND --help` in man/PROGRAM.1.scd.
check() {
    local program=$1
    shift
    local help
    if ! help=$("$BIN/$program" "$@" --help 2>&1); then
        echo "$program $* --help failed: $help"
        status=1
        return
    fi
    local option
    for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        # The page writes an option in bold: *--name*.
        if ! grep -qF -- "*$option*" "$MAN/$program.1.scd"; then
            echo "man/$program.1.scd does not describe $option (from '$program $* --help')"
            status=1
        fi
    done
}

check zervo-netdb
for command in import export list generate init push pull; do check zervo-netdb "$command"; done
check zervo-reg
for command in list query set delete protect unprotect; do check zervo-reg "$command"; done
check sketra-page
for command in check serve deploy rollback; do check sketra-page "$command"; done
check sketra-director
check sketra
exit $status
