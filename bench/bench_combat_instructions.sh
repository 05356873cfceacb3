#!/usr/bin/env bash
# The instructions of the heavy combat show (bench_combat --one-show: ten
# beams, ten launchers and ten bays a side, to the tick limit, headless with
# all its drawing), counted by callgrind over RunCombatShow alone.
# Target: at most 200 million.
# Usage: bench/bench_combat_instructions.sh [BUILD_DIR]   (default build)
# Exits 1 when the target is missed, 2 when the program is missing; without
# valgrind it says so and counts nothing.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_need bench_combat
if ! command -v valgrind >/dev/null; then
  echo "$bench: skipped, valgrind is not installed (apt-get install valgrind)"
  exit 0
fi
bench_scratch
valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect='kor::RunCombatShow*' \
  "$build/bin/bench_combat" --one-show > "$work/show" 2> "$work/log"
count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log")
[ -n "$count" ] || { cat "$work/log" >&2; exit 2; }
limit=200000000
echo "heavy show: $(cat "$work/show")"
echo "instructions in RunCombatShow: $count (target: at most $limit)"
[ "$count" -le "$limit" ]
