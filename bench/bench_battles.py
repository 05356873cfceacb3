#!/usr/bin/env python3
"""Writes the benchmarks' battle files beside the demo kit's host file.

    bench_battles.py DIR

DIR holds kordemo's KOR.HST. Writes there varied100.dat and varied1000.dat
(the demo battles over and over, each copy with another seed, left crew and
right shield, so the copies play differently) and heavy.dat: one heavy
battle, the demo's ten beams and ten launchers a side, both owned by player 2
(they fight on to 151) with masses and crews so large that no side falls
before the tick limit.
"""
import os
import struct
import sys

os.chdir(sys.argv[1])
data = open('KOR.HST', 'rb').read()
count = struct.unpack_from('<h', data, 0)[0]
demo = [data[2 + 100 * i:102 + 100 * i] for i in range(count)]


def varied(n):
    out = []
    for k in range(n):
        r = bytearray(demo[k % count])
        j = k // count
        seed = struct.unpack_from('<i', r, 0)[0]
        struct.pack_into('<i', r, 0, seed + 13 * j)
        crew, = struct.unpack_from('<h', r, 12 + 22)
        struct.pack_into('<h', r, 12 + 22, max(crew - 3 * (j % 7), 1))   # left crew
        shield, = struct.unpack_from('<h', r, 98)
        struct.pack_into('<h', r, 98, max(shield - 4 * (j % 5), 0))      # right shield
        out.append(bytes(r))
    return struct.pack('<h', n) + b''.join(out)


open('varied100.dat', 'wb').write(varied(100))
open('varied1000.dat', 'wb').write(varied(1000))

heavy = bytearray(demo[25])
struct.pack_into('<hh', heavy, 8, 30000, 30000)  # masses
for side in (12, 54):
    struct.pack_into('<h', heavy, side + 22, 30000)  # crew
    struct.pack_into('<h', heavy, side + 26, 2)      # owner
open('heavy.dat', 'wb').write(struct.pack('<h', 1) + bytes(heavy))
