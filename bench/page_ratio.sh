#!/bin/sh
# sketra-page's formatted page of every NV path of a network, read from standard input, beside a
# plain read of every row of every table of the same database (Python's sqlite3, "select *"), in
# the same run, in pairs: CPU seconds (user + system) and peak memory of each, from /usr/bin/time,
# and the median of the rounds' ratios.
#
#   bench/page_ratio.sh [BUILD_FOLDER]
#
# SKETRA_BENCH_DATABASE and SKETRA_BENCH_NETWORK name a database and its network; without them the
# whole field-bus domain (255 x 127 devices) is generated into a temporary folder first, which
# takes minutes (SKETRA_BENCH_SUBSYSTEMS for a smaller one). SKETRA_BENCH_ROUNDS (default 3) pairs
# are run. SKETRA_BENCH_KEEP_PAGE names a file that keeps the last page, to compare with cmp.
set -eu

build=${1:-build}
bin=$(cd "$build/bin" && pwd)
rounds=${SKETRA_BENCH_ROUNDS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

database=${SKETRA_BENCH_DATABASE:-}
network=${SKETRA_BENCH_NETWORK:-Big}
if [ -z "$database" ]; then
    database=$work/big.db
    "$bin/zervo-netdb" --database "$database" generate "$network" \
        --subsystems "${SKETRA_BENCH_SUBSYSTEMS:-255}" --devices 127 --objects 4 --nvs 32 --tavik-every 10 >/dev/null
fi
"$bin/sketra-page" --database "$database" --network "$network" --list-paths >"$work/paths.txt"
echo "paths: $(wc -l <"$work/paths.txt"), load: $(cut -d' ' -f1-3 /proc/loadavg)"

cat >"$work/plain.py" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
tables = [r[0] for r in db.execute("select name from sqlite_master where type = 'table'")]
rows = 0
for table in tables:
    for row in db.execute('select * from "%s"' % table.replace('"', '""')):
        rows += 1
print(rows)
EOF

# "CPU MAXRSS_KIB" of one command, its output thrown away or kept.
measure() {
    out=$1
    shift
    /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >"$out"
    awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time"
}

ratios=""
i=1
while [ "$i" -le "$rounds" ]; do
    set -- $(measure /dev/null python3 "$work/plain.py" "$database")
    plain=$1
    plainKib=$2
    set -- $(measure "$work/page.html" "$bin/sketra-page" --database "$database" --network "$network" \
        --nv-file - <"$work/paths.txt")
    page=$1
    pageKib=$2
    ratio=$(awk -v a="$page" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')
    echo "round $i: page ${page} s CPU, $((pageKib / 1024)) MiB; plain read ${plain} s CPU, $((plainKib / 1024)) MiB; ${ratio}x"
    ratios="$ratios $ratio"
    i=$((i + 1))
done
echo "median ratio: $(printf '%s\n' $ratios | sort -n | awk '{ r[NR] = $1 } END { print r[int((NR + 1) / 2)] }')x," \
    "page $(wc -c <"$work/page.html") bytes, load: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "${SKETRA_BENCH_KEEP_PAGE:-}" ]; then
    cp "$work/page.html" "$SKETRA_BENCH_KEEP_PAGE"
fi
