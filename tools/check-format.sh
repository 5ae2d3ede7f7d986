#!/usr/bin/env bash
# The C++ lines changed on this branch (against its merge base with main) must be as clang-format
# leaves them. Only the changed lines are checked: older code that a newer clang-format would lay
# out differently does not fail a change that merely touches its file. Usage: tools/check-format.sh [BASE]; BASE defaults to $SKETRA_FORMAT_BASE, then to
# the merge base with origin/main or main. Without a base (a shallow clone, a checkout of main
# itself) there is nothing to compare, and the check is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run -Werror)
if [[ ${1:-} == --fix ]]; then
  mode=(-i)
  shift
fi
base=${1:-${SKETRA_FORMAT_BASE:-}}
if [[ -z "$base" ]]; then
  for ref in origin/main main; do
    if git rev-parse --verify --quiet "$ref^{commit}" >/dev/null &&
       base=$(git merge-base HEAD "$ref" 2>/dev/null); then
      break
    fi
    base=
  done
fi
if [[ -z "$base" ]]; then
  echo "check-format: no merge base with main; skipped"
  exit 0
fi
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (Debian package clang-format)" >&2
  exit 1
fi

# One diff with renames followed, so that a moved file counts only for the lines changed in it:
# "file first:last" for the new side of each hunk ("@@ -a,b +first,count @@"; count 0 only removed).
mapfile -t hunks < <(git diff -M -U0 --diff-filter=ACMR "$base" -- '*.cpp' '*.h' | awk '
  /^\+\+\+ / { file = substr($0, 7); next }
  /^@@ / {
    split($3, side, ",")
    first = substr(side[1], 2)
    count = (2 in side) ? side[2] : 1
    if (count > 0) print file " " first ":" (first + count - 1)
  }')
declare -A ranges=()
for hunk in "${hunks[@]}"; do
  ranges[${hunk% *}]+=" --lines=${hunk##* }"
done
failed=0
for file in "${!ranges[@]}"; do
  # shellcheck disable=SC2086 # the --lines words are split on purpose
  clang-format "${mode[@]}" ${ranges[$file]} "$file" || failed=1
done
if ((failed)); then
  echo "check-format: changed lines differ from clang-format's layout (clang-format -i --lines=... FILE)" >&2
  exit 1
fi
echo "check-format: the changed lines of ${#ranges[@]} files as clang-format leaves them"
