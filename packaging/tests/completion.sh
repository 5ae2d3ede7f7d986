#!/usr/bin/env bash
# The bash completions complete what the programs take: commands, options, their values, site
# servers, and the network names of the database or server the command line names. Each line is
# cut into words as bash cuts it (at blanks and at the characters of COMP_WORDBREAKS) and handed
# to the completion with the rest of what bash sets, with bash-completion loaded as it is when
# bash finds the files by the command's name.
# Usage: completion.sh BIN_FOLDER COMPLETION_FOLDER SAMPLE.json   (ZERVO_TEST_PG: the test server)
set -uo pipefail
BIN=$1
COMPLETIONS=$2
SAMPLE=$3
export PATH="$BIN:$PATH"
# Bash's own breaks; bash-completion takes "@" out of them (no host name completion).
BASH_BREAKS=$' \t\n"\'@><=;|&(:'
COMP_WORDBREAKS=$BASH_BREAKS
BASH_COMPLETION=/usr/share/bash-completion/bash_completion
[[ -r $BASH_COMPLETION ]] || { echo "no $BASH_COMPLETION (Debian package bash-completion)"; exit 1; }
source "$BASH_COMPLETION"
for file in "$COMPLETIONS"/*; do source "$file"; done
[[ $COMP_WORDBREAKS == *=*:* && $COMP_WORDBREAKS != *@* ]] ||
    { echo "unexpected breaks with bash-completion: $COMP_WORDBREAKS"; exit 1; }

work=$(mktemp -d)
conninfo=$(cat "$ZERVO_TEST_PG/conninfo") || exit 1
port=$(cat "$ZERVO_TEST_PG/port") || exit 1
psql=$(ls /usr/lib/postgresql/*/bin/psql | sort -V | tail -n 1)
database=completion_$$_$RANDOM
trap '"$psql" "$conninfo" -qc "DROP DATABASE IF EXISTS $database" >/dev/null; rm -rf "$work"' EXIT

# A file with the sample and a network whose name holds a word break; a server with the same.
zervo-netdb --database "$work/site.db" import "$SAMPLE" || exit 1
zervo-netdb --database "$work/site.db" generate 'Hall 2: Pumps' --subsystems 1 --devices 1 \
    --objects 1 --nvs 1 >/dev/null || exit 1
"$psql" "$conninfo" -qc "CREATE DATABASE $database" || exit 1
export PGSYSCONFDIR=$work PGSERVICEFILE=$work/services.conf
printf '[plant]\nhost=127.0.0.1\nport=%s\nuser=zervo\ndbname=%s\n\n[spare]\nhost=nowhere.invalid\n' \
    "$port" "$database" >"$PGSERVICEFILE"
zervo-netdb --server service=plant init >/dev/null || exit 1
zervo-netdb --server service=plant push "$work/site.db" >/dev/null || exit 1
uri="postgresql://zervo@127.0.0.1:$port/$database"

# Sets COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as bash does for LINE with the cursor at
# its end: blanks separate words, a run of other break characters is a word of its own, quotes
# and backslashes keep their text in one word.
split_line() {
    local line=$1 word='' kind='' quote='' c i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ -n $quote ]]; then
            word+=$c
            [[ $c == "$quote" ]] && quote=''
            continue
        fi
        if [[ $c == [[:blank:]] ]]; then
            [[ -n $kind ]] && COMP_WORDS+=("$word")
            word='' kind=''
        elif [[ $c != [\"\'\\] && $COMP_WORDBREAKS == *"$c"* ]]; then
            [[ $kind == word ]] && { COMP_WORDS+=("$word"); word=''; }
            kind=break word+=$c
        else
            [[ $kind == break ]] && { COMP_WORDS+=("$word"); word=''; }
            kind=word
            case $c in
                \\) word+=$c${line:i+1:1}; ((i++)) ;;
                [\"\']) quote=$c; word+=$c ;;
                *) word+=$c ;;
            esac
        fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
}

status=0
# expect LINE EXPECTED: the replies, blank-separated, for LINE with the cursor at its end.
expect() {
    local line=$1 wanted=$2 function
    split_line "$line"
    COMPREPLY=()
    function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    local got="${COMPREPLY[*]}"
    if [[ $got != "$wanted" ]]; then
        echo "'$line': got '$got', wanted '$wanted'"
        status=1
    fi
}

# The cutting itself, against what bash 5 hands a completion.
COMP_WORDBREAKS=$BASH_BREAKS split_line "x --server postgresql://zervo@loc"
[[ "${COMP_WORDS[*]}|$COMP_CWORD" == 'x --server postgresql : //zervo @ loc|6' ]] ||
    { echo "cut wrongly: ${COMP_WORDS[*]}"; status=1; }
split_line "x a\\ b 'c d'=e a==b "
[[ "${COMP_WORDS[*]}|$COMP_CWORD" == "x a\\ b 'c d' = e a == b |8" ]] ||
    { echo "cut wrongly: ${COMP_WORDS[*]}"; status=1; }

# Commands, options and their values.
expect 'sketra /reg' '/regplugin /regserver'
expect 'sketra --' '--help --version --server'
expect 'sketra /regplugin ' ''
expect 'sketra-page c' 'check'
expect 'sketra-page --kind ' 'raw formatted'
expect 'sketra-page --location t' 'tavik'
expect 'sketra-page serve --o' '--once'
expect 'sketra-page check --s' '--server'
expect 'zervo-netdb ' 'import export list generate init push pull --database --server --help --version'
expect 'zervo-netdb p' 'push pull'
expect 'zervo-netdb i' 'import init'
expect 'zervo-netdb --server service=plant p' 'push pull'
expect 'sketra-page rollback --d' '--dry-run --device --devices'
expect 'sketra-page deploy --f' '--force'
expect 'zervo-netdb generate Big --t' '--tavik-every'
expect 'zervo-reg s' 'set'
expect 'zervo-reg set --type ' 'sz expand_sz binary dword'
expect 'sketra-director create get V' 'Visible Version'
expect 'sketra-director create set Visible ' 'true false'
expect 'sketra-director create get Visible ' 'create get set command release wait quit'
expect 'sketra-director create command ' '23 50'

# --server: the services of the service file, or the start of a URI; each reply is the part bash
# replaces, the text after the last break.
expect 'sketra --server ' 'service= postgresql:// service=plant service=spare'
expect 'sketra --server s' 'service= service=plant service=spare'
expect 'sketra --server service=' 'plant spare'
expect 'sketra --server service=p' 'plant'
expect 'sketra --server=service=s' 'spare'
expect 'sketra --server=' 'service= postgresql:// service=plant service=spare'
expect 'zervo-netdb --server po' 'postgresql://'
expect 'zervo-netdb --server postgresql:' '//'
expect 'sketra-page check --server service=pl' 'plant'

# Network names, from the file or the server the line names.
expect "sketra-page --database $work/site.db --network " 'Harbour\ Office Riverside\ Warehouse Hall\ 2:\ Pumps'
expect "sketra-page check --database $work/site.db --network R" 'Riverside\ Warehouse'
expect "zervo-netdb --database $work/site.db export Ha" 'Harbour\ Office Hall\ 2:\ Pumps'
expect "zervo-netdb --database $work/site.db export Hall\\ 2:" '\ Pumps'
expect "zervo-netdb --database '$work/site.db' export Harbour\\ " 'Harbour\ Office'
expect 'zervo-netdb --server service=plant export Hal' 'Hall\ 2:\ Pumps'
expect 'zervo-netdb --server=service=plant export R' 'Riverside\ Warehouse'
expect 'sketra-page --server service=plant --network Har' 'Harbour\ Office'
expect "sketra-page --server $uri --network R" 'Riverside\ Warehouse'
expect "sketra-page check --server '$uri' --network Hall\\ 2:\\ P" '\ Pumps'
expect "zervo-netdb --server $uri export " 'Harbour\ Office Riverside\ Warehouse Hall\ 2:\ Pumps'
# A shell with host name completion on breaks at "@" too.
COMP_WORDBREAKS=$BASH_BREAKS
expect "sketra-page --server $uri --network R" 'Riverside\ Warehouse'
expect "zervo-netdb --server postgresql://zervo@127.0.0.1:$port/$database export H" 'Harbour\ Office Hall\ 2:\ Pumps'
expect 'sketra --server postgresql://zervo@' ''
# A server that cannot be reached gives no names, and no message on the terminal.
expect 'zervo-netdb --server service=spare export ' ''
exit $status
