#!/usr/bin/env bash
# The bash completions complete what the programs take: commands, options, their values, and the
# network names of the database the command line names.
# Usage: completion.sh BIN_FOLDER COMPLETION_FOLDER SAMPLE.json
set -uo pipefail
BIN=$1
COMPLETIONS=$2
SAMPLE=$3
export PATH="$BIN:$PATH"
shopt -s extglob
for file in "$COMPLETIONS"/*; do source "$file"; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zervo-netdb --database "$work/site.db" import "$SAMPLE" || exit 1

status=0
# expect "WORDS ..." "EXPECTED REPLIES": the last word is the one being completed.
expect() {
    local line=$1 wanted=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    local function
    function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    "$function" 2>/dev/null
    local got="${COMPREPLY[*]}"
    if [[ $got != "$wanted" ]]; then
        echo "'$line': got '$got', wanted '$wanted'"
        status=1
    fi
}

expect 'sketra /reg' '/regplugin /regserver'
expect 'sketra-page c' 'check'
expect 'sketra-page --kind ' 'raw formatted'
expect 'sketra-page --location t' 'tavik'
expect "sketra-page --database $work/site.db --network " 'Harbour\ Office Riverside\ Warehouse'
expect "sketra-page check --database $work/site.db --network R" 'Riverside\ Warehouse'
expect 'sketra-page serve --o' '--once'
expect 'sketra-page check --s' '--server'
expect 'sketra-page rollback --d' '--dry-run --device --devices'
expect 'sketra-page deploy --f' '--force'
expect 'zervo-netdb ' 'import export list generate --database --help'
expect "zervo-netdb --database $work/site.db export H" 'Harbour\ Office'
expect 'zervo-netdb generate Big --t' '--tavik-every'
expect 'zervo-reg s' 'set'
expect 'zervo-reg set --type ' 'sz expand_sz binary dword'
expect 'sketra-director create get V' 'Visible Version'
expect 'sketra-director create set Visible ' 'true false'
expect 'sketra-director create get Visible ' 'create get set command release wait quit'
expect 'sketra-director create command ' '23 50'
exit $status
