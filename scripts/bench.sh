#!/usr/bin/env bash
# Runs every benchmark of the tool set against the build in $1 (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
for s in bench/bench_*.sh; do
  # bench_setup.sh is the set-up the others source, no bench of its own.
  [ -x "$s" ] && [ "$s" != bench/bench_setup.sh ] || continue
  echo "== $(basename "$s")"
  "$s" "$build"
done
