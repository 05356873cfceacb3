#!/usr/bin/env bash
# Fuzzes every target of fuzz/ (or the targets named) for SECONDS each
# (default 60), all at once.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]
#
# Builds build-fuzz with clang, libFuzzer and the address and undefined-
# behaviour sanitizers, makes fresh seeds with our own code, and runs each
# target over its growing corpus in build-fuzz/fuzz-corpus/<target>/ (kept
# between runs), starting from the seeds, the committed corpus and the
# regressions. Prints the executions of every target. A finding lands in
# build-fuzz/fuzz-findings/<target>/; copy it into fuzz/regressions/<target>/
# once the fault is fixed, so the replay test keeps it. Exit status 1 when a
# target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets="battle_files draw_string font picture combat_show what_if"
seconds=${1:-60}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS [TARGET...]] (targets: $all_targets)" >&2; exit 2 ;;
esac
shift || true
targets=${*:-$all_targets}
for t in $targets; do
  case " $all_targets " in
    *" $t "*) ;;
    *) echo "$0: no fuzz target $t (targets: $all_targets)" >&2; exit 2 ;;
  esac
done
build=build-fuzz
jobs=${JOBS:-4}

# The longest input of each target: room for the files it is about (a picture
# record is 5537 bytes, a font 3072, weapon tables 360 and 380).
max_len() {
  case "$1" in
    battle_files) echo 8192 ;;
    draw_string) echo 512 ;;
    font) echo 4096 ;;
    picture) echo 12000 ;;
    combat_show) echo 1024 ;;
    what_if) echo 512 ;;
  esac
}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DKOR_FUZZ=ON -DKOR_WITH_TESTS=OFF -DKOR_WITH_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build_targets="fuzz_make_seeds"
for t in $targets; do build_targets="$build_targets fuzz_$t replay_$t"; done
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $build_targets >/dev/null

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
"$build/bin/fuzz_make_seeds" "$seeds"

# The targets' scratch directories go here, not into the system's /tmp.
scratch="$build/fuzz-tmp"
rm -rf "$scratch"
mkdir -p "$scratch" "$build/fuzz-logs"
export TMPDIR="$PWD/$scratch"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

echo "fuzzing $targets for ${seconds}s each"
pids=""
for t in $targets; do
  corpus="$build/fuzz-corpus/$t"
  findings="$build/fuzz-findings/$t"
  mkdir -p "$corpus" "$findings"
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=("-dict=fuzz/$t.dict")
  inputs=("$corpus")
  for d in "$seeds/$t" "fuzz/corpus/$t" "fuzz/regressions/$t"; do
    [ -d "$d" ] && inputs+=("$d")
  done
  "$build/bin/fuzz_$t" "${inputs[@]}" "${dict[@]}" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len="$(max_len "$t")" \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$build/fuzz-logs/$t.log" 2>&1 &
  pids="$pids $!"
done
status=0
for p in $pids; do wait "$p" || status=1; done

printf '\n%-14s %12s %10s %8s %8s  %s\n' target executions per-second corpus coverage findings
for t in $targets; do
  log="$build/fuzz-logs/$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2 || true)
  units=$(find "$build/fuzz-corpus/$t" -type f | wc -l)
  found=$(find "$build/fuzz-findings/$t" -type f | wc -l)
  printf '%-14s %12s %10s %8s %8s  %s\n' "$t" "${execs:-?}" "${rate:-?}" "$units" "${cov:-?}" "$found"
  if [ "$found" -gt 0 ]; then
    status=1
    find "$build/fuzz-findings/$t" -type f -printf '    %p\n'
  fi
done
rm -rf "$scratch"
if [ "$status" -ne 0 ]; then
  echo "a target found a fault or stopped early: see $build/fuzz-logs/ and $build/fuzz-findings/" >&2
fi
exit "$status"
