#!/usr/bin/env bash
# korsim --odds, the drawing show (KORSIM_DRAWING_SHOW=1: every pixel drawn,
# a fresh viewer for every start, the game files opened at every load)
# side by side with the show nobody watches (korsim's own way), in one run,
# on the same data, against the build in $1 (default build):
#   - the bench's 100 varied battles (bench_battles.py; 11,900 shows) at
#     --jobs 1 and at --jobs 6, and the speed-up from 1 to 6 jobs;
#   - its 1000 varied battles (119,000 shows) at --jobs 15.
# Every report of a file must be the same byte for byte, whatever the way
# and the number of jobs (checked; the script fails otherwise).
#   targets: the new way at most 0.3 of the drawing one's wall time at
#   --jobs 1 and at --jobs 6; 119,000 shows within 4 s at --jobs 15; a
#   speed-up from 1 to 6 jobs of at least 5.5. Peak memory is printed beside
#   them.
# Wall times on a machine that others share vary with its load: the load
# average is printed with them.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_need kordemo korsim
bench_demo

# measure WAY OUT ARGS...: runs korsim the way WAY (drawing or new) with the
# arguments, the report into OUT; prints "<wall s> <cpu s> <peak KB>".
measure() {
  local way=$1 out=$2
  shift 2
  local drawing=0
  [ "$way" = drawing ] && drawing=1
  KORSIM_DRAWING_SHOW=$drawing /usr/bin/time -f '%e %U %S %M' -o "$work/.time" \
    "$build/bin/korsim" "$@" >"$out" 2>"$work/.err" || {
    echo "bench_odds: KORSIM_DRAWING_SHOW=$drawing korsim $* failed:" >&2
    cat "$work/.err" >&2
    exit 1
  }
  read -r wall user sys peak <"$work/.time"
  echo "$wall $(python3 -c "print(f'{$user + $sys:.2f}')") $peak"
}

same() {
  local a
  for a in "${@:2}"; do
    cmp -s "$1" "$a" || { echo "bench_odds: the report $a differs from $1" >&2; exit 1; }
  done
}

load() { cut -d' ' -f1 /proc/loadavg; }

shows() {
  python3 - "$1" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
print(sum(l["starts"] for l in lines) + sum(1 for l in lines if not 0 <= l["seed"] < l["starts"]))
PY
}

# run KEY WAY OUT ARGS...: one measured run, its figures noted under KEY.
run() {
  local key=$1 l
  shift
  l=$(load)
  echo "$key $(measure "$@") $l" >>"$work/figures"
}

run drawing_1 drawing d1.json --odds --json --jobs 1 varied100.dat
run new_1 new n1.json --odds --json --jobs 1 varied100.dat
run drawing_6 drawing d6.json --odds --json --jobs 6 varied100.dat
run new_6 new n6.json --odds --json --jobs 6 varied100.dat
run drawing_15 drawing d15.json --odds --json --jobs 15 varied1000.dat
run new_15 new n15.json --odds --json --jobs 15 varied1000.dat
# The table as well as the JSON lines, both ways.
measure drawing dt.txt --odds --jobs 6 varied100.dat >/dev/null
measure new nt.txt --odds --jobs 6 varied100.dat >/dev/null
same d1.json n1.json d6.json n6.json
same d15.json n15.json
same dt.txt nt.txt
head -c "$(stat -c %s n1.json)" n15.json | cmp -s - n1.json ||
  { echo "bench_odds: the first 100 battles of varied1000 report otherwise than varied100" >&2; exit 1; }

python3 - "$work/figures" "$(shows n1.json)" "$(shows n15.json)" <<'PY'
import sys
f = {}
for line in open(sys.argv[1]):
    key, wall, cpu, peak, load = line.split()
    f[key] = dict(wall=float(wall), cpu=float(cpu), peak=int(peak), load=float(load))
hundred, thousand = int(sys.argv[2]), int(sys.argv[3])
def ratio(a, b):
    return a / b if b > 0 else float("inf")
rows = [(1, f"varied100, {hundred} shows, --jobs 1", "<= 0.30"),
        (6, f"varied100, {hundred} shows, --jobs 6", "<= 0.30"),
        (15, f"varied1000, {thousand} shows, --jobs 15", "new <= 4 s")]
print("korsim --odds --json: the drawing show (KORSIM_DRAWING_SHOW=1) and the show nobody watches")
print(f"{'wall time':42}{'drawing':>10}{'new':>10}{'new/drawing':>13}  target")
for jobs, what, target in rows:
    d, n = f[f"drawing_{jobs}"]["wall"], f[f"new_{jobs}"]["wall"]
    print(f"  {what:40}{d:>9.2f}s{n:>9.2f}s{ratio(n, d):>13.2f}  {target}")
print("cpu time (user + system)")
for jobs, what, _ in rows:
    d, n = f[f"drawing_{jobs}"]["cpu"], f[f"new_{jobs}"]["cpu"]
    print(f"  {what:40}{d:>9.2f}s{n:>9.2f}s{ratio(n, d):>13.2f}")
s_d = ratio(f["drawing_1"]["wall"], f["drawing_6"]["wall"])
s_n = ratio(f["new_1"]["wall"], f["new_6"]["wall"])
print(f"{'speed-up from --jobs 1 to 6 (wall)':42}{s_d:>10.2f}{s_n:>10.2f}{'':13}  new >= 5.5")
print("peak memory")
for jobs, what, _ in rows[1:]:
    d, n = f[f"drawing_{jobs}"]["peak"], f[f"new_{jobs}"]["peak"]
    print(f"  {what:40}{d:>8} KB{n:>7} KB")
loads = [v["load"] for v in f.values()]
print(f"load average before the runs: {min(loads):.1f} to {max(loads):.1f} on {__import__('os').cpu_count()} cores")
print("reports (JSON lines and table) of both ways and of every --jobs: byte for byte the same")
PY
