#!/usr/bin/env bash
# Times the splitters on full-size battle files.
#   pairhost on a host file of 32767 records with random owners, against cp of
#   the same file, both in this run; target: pairhost at most 5 times cp.
#   pairplay on eleven player files that hold 32767 records in all.
# Usage: bench/bench_splitters.sh [BUILD_DIR] [RUNS]   (default build; RUNS: at
# least 5, default 9)
# Prints the median wall time of each; exits 1 when pairhost misses its target.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
bin="$build/bin"
runs="${2:-9}"
[ "$runs" -ge 5 ] || { echo "RUNS must be at least 5" >&2; exit 2; }
bench_need pairhost pairplay
bench_scratch
mkdir "$work/host" "$work/play" "$work/copy"

python3 - "$work" <<'PY'
import random, struct, sys
work = sys.argv[1]
rng = random.Random(1)

def record(left, right, tag):
    b = bytearray((tag * 37 + i * 11 + 1) & 0xFF for i in range(100))
    struct.pack_into('<h', b, 38, left)
    struct.pack_into('<h', b, 80, right)
    return bytes(b)

def battle_file(path, records):
    with open(path, 'wb') as f:
        f.write(struct.pack('<h', len(records)) + b''.join(records))

# Host file: owners drawn from 0 to 12, so some records belong to no pair.
battle_file(f'{work}/host/KOR.HST',
            [record(rng.randint(0, 12), rng.randint(0, 12), i) for i in range(32767)])

# Player files: file n holds battles of player n against others; those
# against a higher player are gathered from it, the rest are left to the
# file of the lower player.
total = 32767
for n in range(1, 12):
    size = total // 11 + (1 if n <= total % 11 else 0)
    recs = []
    for i in range(size):
        other = rng.randint(1, 11)
        recs.append(record(n, other, i) if i % 2 else record(other, n, i))
    battle_file(f'{work}/play/KOR{n}.DAT', recs)
PY

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One warm-up each, so every timed run finds the same files in place.
cp "$work/host/KOR.HST" "$work/copy/KOR.HST"
"$bin/pairhost" "$work/host" > "$work/host.out"
"$bin/pairplay" "$work/play" > "$work/play.out"

: > "$work/cp.ns"; : > "$work/pairhost.ns"; : > "$work/pairplay.ns"
for ((i = 0; i < runs; i++)); do
  t0=$(now); cp "$work/host/KOR.HST" "$work/copy/KOR.HST"; t1=$(now)
  echo $((t1 - t0)) >> "$work/cp.ns"
  t0=$(now); "$bin/pairhost" "$work/host" > "$work/host.out"; t1=$(now)
  echo $((t1 - t0)) >> "$work/pairhost.ns"
  t0=$(now); "$bin/pairplay" "$work/play" > "$work/play.out"; t1=$(now)
  echo $((t1 - t0)) >> "$work/pairplay.ns"
done

cp_ns=$(median < "$work/cp.ns")
host_ns=$(median < "$work/pairhost.ns")
play_ns=$(median < "$work/pairplay.ns")
host_lines=$(wc -l < "$work/host.out")
play_lines=$(wc -l < "$work/play.out")
gathered=$(python3 -c 'import struct,sys; print(struct.unpack("<h", open(sys.argv[1],"rb").read(2))[0])' "$work/play/KOR.TMP")

ms() { awk -v ns="$1" 'BEGIN { printf "%.2f ms", ns / 1e6 }'; }
ratio=$(awk -v a="$host_ns" -v b="$cp_ns" 'BEGIN { printf "%.2f", a / b }')
echo "median of $runs runs each"
echo "cp of KOR.HST (32767 records, $(stat -c %s "$work/host/KOR.HST") bytes): $(ms "$cp_ns")"
echo "pairhost on it ($host_lines records saved): $(ms "$host_ns")  = ${ratio} x cp (target <= 5)"
echo "pairplay on KOR1.DAT..KOR11.DAT (32767 records, $gathered gathered, $play_lines saved): $(ms "$play_ns")"
if awk -v r="$ratio" 'BEGIN { exit !(r <= 5) }'; then
  echo "pairhost target met"
else
  echo "pairhost target MISSED"
  exit 1
fi
