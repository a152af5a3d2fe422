#!/bin/sh
# The search alone, in process, beside `grep -ic` (LC_ALL=C) over the same file, on
# 256 MB of licence text and of generated pages:
#   bench/search_vs_grep.sh BUILD_DIR [MEGABYTES] [WORK_DIR]
set -eu
build=${1:?build directory}
megabytes=${2:-256}
work=${3:-${TMPDIR:-/tmp}}
probe="$build/bench/tessary_search_probe"
licence="$work/search-licence.tsy"
generated="$work/search-generated.tsy"
trap 'rm -f "$licence" "$generated"' EXIT
"$probe" --licence "$megabytes" "$licence"
"$probe" --generated "$megabytes" "$generated"

grep_ms() { # TEXT FILE: median of 7 runs
  for run in 1 2 3 4 5 6 7; do
    start=$(date +%s%N)
    LC_ALL=C grep -ic -- "$1" "$2" >/dev/null || true
    echo $(( ($(date +%s%N) - start) / 1000 ))
  done | sort -n | sed -n 4p | awk '{ printf "%.1f", $1 / 1000 }'
}

for file in "$licence" "$generated"; do
  echo "== $(basename "$file")"
  set -- "the missing words" "zebra quagga" "Part 1 of the licence" "Topic 1 topic" \
    "FINAL NEEDLE" "THE FINAL NEEDLE"
  "$probe" "$file" "$@"
  for text in "$@"; do
    printf '%-28s grep -ic  %8s ms\n' "\"$text\"" "$(grep_ms "$text" "$file")"
  done
done
