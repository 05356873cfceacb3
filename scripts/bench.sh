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
  [ -x "$s" ] || continue
  echo "== $(basename "$s")"
  "$s" "$build"
done
