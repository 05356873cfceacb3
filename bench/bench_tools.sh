#!/usr/bin/env bash
# Speed and size of the headless tools against the build in $1 (default build):
#   korsim over 1000 varied battles (target: 3 s on one core), and its peak
#     memory for 100 and for 1000 battles (target: the same);
#   korgif for a typical demo battle (target: 2 s) and for a heavy battle of
#     the full 2000 ticks (target: 10 s and a file of 15 MB at most).
# The battles are the demo kit's, repeated with other seeds.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_need kordemo korsim korgif
# The demo kit's files and the benchmarks' battle files: the demo battles
# varied 100 and 1000 times, and one heavy battle of the full 2000 ticks.
bench_demo

# Runs a command and prints "<seconds> <peak KB>".
measure() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %M' -o "$work/.time" "$@" >/dev/null 2>"$work/.err" || true
    cat "$work/.time"
  else
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>"$work/.err" || true
    end=$(date +%s.%N)
    echo "$(echo "$end - $start" | bc) ?"
  fi
}

one_core=""
command -v taskset >/dev/null && one_core="taskset -c 0"

read -r t100 m100 <<<"$(measure $one_core "$build/bin/korsim" --json varied100.dat)"
read -r t1000 m1000 <<<"$(measure $one_core "$build/bin/korsim" --json varied1000.dat)"
ticks=$("$build/bin/korsim" --json varied1000.dat | python3 -c 'import sys, json; print(sum(json.loads(l).get("ticks", 0) for l in sys.stdin))')
echo "korsim   100 battles: ${t100} s, peak ${m100} KB"
echo "korsim  1000 battles: ${t1000} s, peak ${m1000} KB (${ticks} ticks; target 3 s, memory flat)"

read -r tdemo mdemo <<<"$(measure $one_core "$build/bin/korgif" --quiet KOR.HST 1 demo.gif)"
echo "korgif  demo battle 1: ${tdemo} s, peak ${mdemo} KB, $(stat -c %s demo.gif) bytes (target 2 s)"
read -r theavy mheavy <<<"$(measure $one_core "$build/bin/korgif" --quiet heavy.dat 1 heavy.gif)"
heavy_ticks=$("$build/bin/korsim" --json heavy.dat | python3 -c 'import sys, json; print(json.loads(sys.stdin.readline())["ticks"])')
echo "korgif  heavy battle (${heavy_ticks} ticks): ${theavy} s, peak ${mheavy} KB, $(stat -c %s heavy.gif) bytes (target 10 s, 15 MB)"
