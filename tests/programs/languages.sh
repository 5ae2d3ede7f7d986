#!/bin/bash
# The tools speak the user's language: German or French when the locale says so, and byte for byte
# the English texts with no locale, C or English, which scripts and the other suites rely on.
#
# languages.sh SKETRA_PAGE ZERVO_NETDB ZERVO_REG SKETRA_DIRECTOR SOURCE_DIR
set -u
page=$1 netdb=$2 reg=$3 director=$4 source=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Every run starts without the caller's locale settings; only what a case names is set.
run() { # ENV-ASSIGNMENTS PROGRAM ARGUMENTS...; sets out, err, status
    local assignments=$1
    shift
    # shellcheck disable=SC2086 # the assignments are words on purpose
    env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE $assignments "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

# CASE ENV-ASSIGNMENTS STATUS EXPECTED-STDERR PROGRAM ARGUMENTS...
expect_error() {
    local name=$1 assignments=$2 wanted_status=$3 wanted=$4
    shift 4
    run "$assignments" "$@"
    [ "$status" = "$wanted_status" ] || fail "$name: status $status, not $wanted_status"
    [ "$err" = "$wanted" ] || fail "$name: standard error was
$err
instead of
$wanted"
}

# The sample network, so that a network that is not there is the only fault.
database=$work/sample.db
ZERVO_DATABASE=$database "$netdb" --database "$database" import "$source/data/sample-network.json" ||
    { echo "FAIL: the sample network cannot be imported"; exit 1; }
missing=(--database "$database" --network Nowhere --nv 'A\B\C')
german="LANG=de_DE.UTF-8 LANGUAGE=de"
french="LANG=fr_FR.UTF-8"

# --help: Qt's own part of it (usage line, standard options) follows the locale as ours does.
# argv[0] is the bare name, so that the usage line does not carry the build folder.
help() { run "$1" bash -c 'exec -a sketra-page "$0" --help' "$page"; }
for english in "" "LANG=C" "LANG=C.UTF-8 LANGUAGE=de" "LANG=POSIX" "LANG=en_US.UTF-8" \
    "LANG=de_DE.UTF-8 LC_ALL=C"; do
    help "$english"
    [ "$status" = 0 ] && cmp -s "$work/out" "$source/tests/programs/sketra-page/help.txt" ||
        fail "--help with '$english' is not the English text"
done
help "$german"
grep -qxF 'Erzeugt die Orvane-Webseite für NVs eines Zervo-Netzwerks wie der Assistent, ohne Fenster.' \
    <<<"$out" || fail "--help in German lacks the description"
grep -qF 'Die Netzwerkdatenbank (Standard: die globale).' <<<"$out" || fail "--help in German lacks --database"
! grep -q '^Options:' <<<"$out" || fail "--help in German keeps Qt's English"
help "$french"
grep -qxF "Génère la page web Orvane de NV d'un réseau Zervo, comme l'assistant, sans fenêtre." <<<"$out" ||
    fail "--help in French lacks the description"
! grep -q '^Options:' <<<"$out" || fail "--help in French keeps Qt's English"

# Errors: a failure, and a wrong command line with the hint every tool gives.
for english in "" "LANG=C" "LANG=en_GB.UTF-8"; do
    expect_error "unknown network ($english)" "$english" 1 \
        "sketra-page: no network named \"Nowhere\" in \"$database\"" "$page" "${missing[@]}"
    expect_error "wrong location ($english)" "$english" 2 \
        "sketra-page: --location must be tavik or elsewhere
Try 'sketra-page --help' for more information." "$page" --network N --location moon --nv X
done
expect_error "unknown network, German" "$german" 1 \
    "sketra-page: kein Netzwerk namens „Nowhere“ in „$database“" "$page" "${missing[@]}"
expect_error "unknown network, French" "$french" 1 \
    "sketra-page: aucun réseau nommé « Nowhere » dans « $database »" "$page" "${missing[@]}"
expect_error "wrong location, German" "$german" 2 \
    "sketra-page: --location muss tavik oder elsewhere sein
„sketra-page --help“ liefert weitere Informationen." "$page" --network N --location moon --nv X
expect_error "wrong location, French" "$french" 2 \
    "sketra-page: --location doit valoir tavik ou elsewhere
Essayez « sketra-page --help » pour plus d'informations." "$page" --network N --location moon --nv X

# Which variable wins: LC_ALL over LC_MESSAGES over LANG, and LANGUAGE's list first.
expect_error "LC_MESSAGES over LANG" "LANG=de_DE.UTF-8 LC_MESSAGES=fr_FR.UTF-8" 1 \
    "sketra-page: aucun réseau nommé « Nowhere » dans « $database »" "$page" "${missing[@]}"
expect_error "LANGUAGE first" "LANG=de_DE.UTF-8 LANGUAGE=fr:de" 1 \
    "sketra-page: aucun réseau nommé « Nowhere » dans « $database »" "$page" "${missing[@]}"
expect_error "a language without a catalog" "LANG=it_IT.UTF-8 LANGUAGE=it:de" 1 \
    "sketra-page: kein Netzwerk namens „Nowhere“ in „$database“" "$page" "${missing[@]}"

# The other tools load the same catalog.
expect_error "zervo-netdb, German" "$german" 2 \
    "zervo-netdb: unbekannter Befehl 'frobnicate'
„zervo-netdb --help“ liefert weitere Informationen." "$netdb" frobnicate
expect_error "zervo-reg, French" "$french" 2 \
    "zervo-reg: --registry demande un nom de fichier
Essayez « zervo-reg --help » pour plus d'informations." "$reg" --registry "" list
expect_error "sketra-director, German" "$german" 2 \
    "sketra-director: Unbekannte Option 'bogus'.
„sketra-director --help“ liefert weitere Informationen." "$director" --bogus
expect_error "sketra-director, English" "LANG=C" 2 \
    "sketra-director: Unknown option 'bogus'.
Try 'sketra-director --help' for more information." "$director" --bogus

[ "$failures" = 0 ] && echo "every language case passed"
[ "$failures" = 0 ]
