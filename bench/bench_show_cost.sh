#!/usr/bin/env bash
# What one korsim show costs, the drawing show (KORSIM_DRAWING_SHOW=1) side
# by side with the show nobody watches, on the same data, against the build
# in $1 (default build):
#   - instructions per show (callgrind, counted inside RunCombatShow, one
#     count per show): on average over the demo battles, each played once
#     from its own seed, and on the heaviest of them (the most instructions
#     when drawn);
#   - instructions per show of `korsim --odds` on that heaviest battle, the
#     whole process over its 119 shows (the viewer's start-up and copies
#     included);
#   - system calls per show (strace -c -f) of `korsim --odds --jobs 1` over
#     the first 5 of the bench's varied battles.
# The reports of the two ways must be the same byte for byte (checked).
#   targets: instructions per show without drawing at most 0.3 of the
#   drawing show's; at most 50 system calls per show.
# Without valgrind or strace it says so and skips that part.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bench_need kordemo korsim
bench_demo

drawing_env() { [ "$1" = drawing ] && echo 1 || echo 0; }
same() { cmp -s "$1" "$2" || { echo "bench_show_cost: the report $2 differs from $1" >&2; exit 1; }; }

if command -v valgrind >/dev/null; then
  # One dump per show: the instructions between its start and its end.
  for way in drawing new; do
    mkdir "cg_$way"
    KORSIM_DRAWING_SHOW=$(drawing_env $way) valgrind --tool=callgrind --callgrind-out-file="cg_$way/show" \
      --toggle-collect='kor::RunCombatShow*' --dump-after='kor::RunCombatShow(*' \
      "$build/bin/korsim" --json --jobs 1 KOR.HST >"plain_$way.json" 2>"cg_$way/log" ||
      { cat "cg_$way/log" >&2; exit 1; }
  done
  same plain_drawing.json plain_new.json
  heaviest=$(python3 - <<'PY'
import glob
def shows(way):
    counts = {}
    for path in glob.glob(f"cg_{way}/show.*"):
        for line in open(path):
            if line.startswith("totals:"):
                counts[int(path.rsplit(".", 1)[1])] = int(line.split()[1])
    return counts
d, n = shows("drawing"), shows("new")
assert d.keys() == n.keys() and d, "one count per show, both ways"
heavy = max(d, key=d.get)
avg_d, avg_n = sum(d.values()) / len(d), sum(n.values()) / len(n)
with open("show_cost", "w") as out:
    out.write(f"{len(d)} {avg_d} {avg_n} {heavy} {d[heavy]} {n[heavy]}\n")
print(heavy)
PY
)
  for way in drawing new; do
    KORSIM_DRAWING_SHOW=$(drawing_env $way) valgrind --tool=callgrind --callgrind-out-file="odds_$way.cg" \
      "$build/bin/korsim" --odds --json --jobs 1 KOR.HST "$heaviest" "$heaviest" >"odds_$way.json" \
      2>"odds_$way.log" || { cat "odds_$way.log" >&2; exit 1; }
  done
  same odds_drawing.json odds_new.json
  python3 - "$heaviest" <<'PY'
import json, sys
battles, avg_d, avg_n, heavy, heavy_d, heavy_n = open("show_cost").read().split()
def collected(path):
    for line in open(path):
        if "Collected :" in line:
            return int(line.split()[-1])
line = json.loads(open("odds_new.json").readline())
shows = line["starts"] + (0 if 0 <= line["seed"] < line["starts"] else 1)
odds_d, odds_n = collected("odds_drawing.log") / shows, collected("odds_new.log") / shows
print("instructions per show (callgrind), the drawing show and the show nobody watches")
print(f"{'':52}{'drawing':>12}{'new':>12}{'new/drawing':>13}  target")
rows = [(f"the demo's {battles} battles, average (RunCombatShow)", float(avg_d), float(avg_n)),
        (f"the heaviest, battle {heavy} (RunCombatShow)", float(heavy_d), float(heavy_n)),
        (f"--odds on battle {heavy}, {shows} shows (whole run)", odds_d, odds_n)]
for what, d, n in rows:
    print(f"  {what:50}{d / 1e6:>11.2f}M{n / 1e6:>11.2f}M{n / d:>13.2f}  <= 0.30")
PY
else
  echo "bench_show_cost: instructions skipped, valgrind is not installed (apt-get install valgrind)"
fi

if command -v strace >/dev/null; then
  for way in drawing new; do
    KORSIM_DRAWING_SHOW=$(drawing_env $way) strace -c -f -o "strace_$way" \
      "$build/bin/korsim" --odds --json --jobs 1 varied100.dat 1 5 >"sys_$way.json" 2>/dev/null
  done
  same sys_drawing.json sys_new.json
  python3 - <<'PY'
import json
lines = [json.loads(l) for l in open("sys_new.json")]
shows = sum(l["starts"] for l in lines) + sum(1 for l in lines if not 0 <= l["seed"] < l["starts"])
def calls(path):
    table = {}
    for line in open(path):
        f = line.split()
        if len(f) >= 5 and f[0][0].isdigit() and f[-1] != "total":
            table[f[-1]] = int(f[3])
        elif f and f[-1] == "total":
            total = int(f[3])
    return total, table
(d, dt), (n, nt) = calls("strace_drawing"), calls("strace_new")
print(f"system calls per show (strace -c -f), korsim --odds --jobs 1 over {len(lines)} varied battles, {shows} shows")
print(f"{'':52}{'drawing':>12}{'new':>12}{'new/drawing':>13}  target")
print(f"  {'all':50}{d / shows:>12.1f}{n / shows:>12.1f}{n / d:>13.3f}  new <= 50")
for name in ("openat", "read", "pread64", "write", "pwrite64", "flock", "close"):
    if name in dt or name in nt:
        print(f"  {name:50}{dt.get(name, 0) / shows:>12.1f}{nt.get(name, 0) / shows:>12.1f}")
PY
else
  echo "bench_show_cost: system calls skipped, strace is not installed (apt-get install strace)"
fi
echo "reports of the two ways: byte for byte the same"
