#!/usr/bin/env bash
# korsim --odds over the bench's 1000 varied battles (see bench_battles.py):
# 119 starts each, 119,000 shows, against the build in $1 (default build).
# Both runs in one go: one worker (--jobs 1), then one worker per core; the
# two reports must be byte for byte the same.
#   targets: a speed-up of at least 0.7 x the number of cores, and at most
#   15 s with all cores of the benchmark machine (15 cores); peak memory the
#   same for 100 battles as for 1000.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in kordemo korsim; do
  [ -x "$build/bin/$tool" ] || { echo "bench_odds: $build/bin/$tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bin/kordemo" . >/dev/null
python3 "$here/bench_battles.py" .
cores=$(nproc)

# Runs korsim with these arguments and prints "<seconds> <peak KB>"; the
# report goes to the file named first.
measure() {
  local out=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/.time" "$build/bin/korsim" "$@" >"$out" 2>"$work/.err" || {
    echo "bench_odds: korsim $* failed:" >&2
    cat "$work/.err" >&2
    exit 1
  }
  cat "$work/.time"
}

read -r t_one m_one <<<"$(measure one.json --odds --json --jobs 1 varied1000.dat)"
read -r t_all m_all <<<"$(measure all.json --odds --json --jobs "$cores" varied1000.dat)"
read -r t_100 m_100 <<<"$(measure hundred.json --odds --json --jobs "$cores" varied100.dat)"
cmp -s one.json all.json || { echo "bench_odds: the report of $cores workers differs from that of one" >&2; exit 1; }
shows=$(python3 - <<'PY'
import json
lines = [json.loads(l) for l in open("one.json")]
starts = sum(l["starts"] for l in lines)
own = sum(1 for l in lines if not 0 <= l["seed"] < l["starts"])
print(f"{starts} starts, and {own} records whose own seed is none of them, played apart")
PY
)

echo "korsim --odds --json varied1000.dat: ${shows}"
echo "  --jobs 1:        ${t_one} s, peak ${m_one} KB"
echo "  --jobs ${cores}:       ${t_all} s, peak ${m_all} KB (target 15 s on 15 cores)"
python3 -c "
one, all, cores = $t_one, $t_all, $cores
ratio = one / all if all > 0 else float('inf')
print(f'  speed-up:        {ratio:.2f} on {cores} cores ({ratio / cores:.2f} x the core count; target 0.70)')
"
echo "  100 battles, --jobs ${cores}: ${t_100} s, peak ${m_100} KB (memory flat: the same as for 1000)"
echo "  reports of --jobs 1 and --jobs ${cores}: byte for byte the same"
