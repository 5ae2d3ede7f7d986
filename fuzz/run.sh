#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (plus ASan and UBSan) and runs each for a while.
#   fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_FOLDER] [TARGET...]
# Defaults: 60 seconds, build-fuzz, every target. Each target starts from its seed corpus in
# fuzz/corpus/<target>/ and grows a working corpus in the build folder. An input that crashes is
# saved there as crash-*; copy it into fuzz/corpus/<target>/ with the fix, so that the corpus test
# of the normal build keeps it fixed. Prints one line per target: runs, corpus size, crashes.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_PER_TARGET=${1:-60}
BUILD=${2:-$ROOT/build-fuzz}
shift $(( $# > 2 ? 2 : $# ))
TARGETS=("$@")
if ((${#TARGETS[@]} == 0)); then
  TARGETS=(description nvpath pagegenerator tagparser)
fi

for p in clang-14 libfuzzer-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    { echo "fuzz/run.sh needs the Debian package $p (apt-get install $p)" >&2; exit 1; }
done

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
      -DSKETRA_FUZZ=ON -DSKETRA_WERROR=OFF -DSKETRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" $(printf -- '--target fuzz_%s ' "${TARGETS[@]}")

export QT_QPA_PLATFORM=offscreen
# The targets keep one network open for the whole run; what they hold at the end is no leak.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
status=0
for t in "${TARGETS[@]}"; do
  work="$BUILD/fuzz-work/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  log="$work/last-run.log"
  set +e
  "$BUILD/bin/fuzz_$t" -max_total_time="$SECONDS_PER_TARGET" -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" "$ROOT/fuzz/corpus/$t" >"$log" 2>&1
  code=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  crashes=$(find "$work/artifacts" -type f | wc -l)
  corpus=$(find "$work/corpus" -type f | wc -l)
  echo "$t: ${runs:-?} runs, working corpus $corpus inputs, $crashes crash inputs (exit $code; log $log)"
  if ((code != 0 || crashes > 0)); then status=1; fi
done
exit $status
