#!/usr/bin/env python3
"""make_site.py SITE SOURCE_SITE SINGLE_FILE: what the page needs beside the
engine and its own files, made after the demo bundle is in SITE/demo:

  - the icons of the installable app, drawn here in the screen's 16 colours
    (icon-192.png, icon-512.png);
  - the service worker sw.js, with the list of every file of the site and a
    version made from their contents, so a changed site replaces the kept one;
  - SINGLE_FILE, the whole page in one HTML file (the WebAssembly, the
    scripts, the style and the demo inside) that works opened from disk.
"""
import base64
import hashlib
import json
import os
import re
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# The icons: a ship firing on a planet, drawn on a grid of ICON_GRID cells
# and scaled up whole cells to each size, so the pixels stay crisp.
ICON_GRID = 32
ICON_SIZES = (192, 512)
COLOURS = {  # of the screen's 16: black, dark blue, grey, white, green, dark green, red, yellow, cyan
    'k': (0, 0, 0), 'b': (0, 0, 170), 'n': (24, 24, 60), 'g': (170, 170, 170), 'w': (255, 255, 255),
    'G': (85, 255, 85), 'd': (0, 170, 0), 'r': (255, 85, 85), 'y': (255, 255, 85), 'c': (85, 255, 255),
}


def icon_cells():
    n = ICON_GRID
    cells = [['n'] * n for _ in range(n)]
    # Stars.
    for x, y in ((4, 5), (27, 3), (12, 25), (24, 14), (7, 17), (29, 27), (17, 6)):
        cells[y][x] = 'g'
    # The planet, lower right: a disc lit from the upper left.
    cx, cy, radius = 21.5, 21.5, 7.5
    for y in range(n):
        for x in range(n):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            if dx * dx + dy * dy <= radius * radius:
                cells[y][x] = 'G' if dx + dy < -2 else 'd'
    # The ship, upper left: a wedge pointing right, with a cyan bridge.
    for row in range(7):
        y = 7 + row
        half = min(row, 6 - row)
        for x in range(5, 6 + 2 * half + 3):
            cells[y][x] = 'w'
    cells[10][8] = 'c'
    cells[10][9] = 'c'
    # The beam, from the ship's nose to the planet.
    x0, y0, x1, y1 = 13, 10, 18, 17
    for i in range(8):
        x = round(x0 + (x1 - x0) * i / 7)
        y = round(y0 + (y1 - y0) * i / 7)
        cells[y][x] = 'r'
    cells[17][18] = 'y'
    cells[17][19] = 'y'
    cells[18][18] = 'y'
    return cells


def png(width, height, rgba_rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b''.join(b'\0' + row for row in rgba_rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def icon(size):
    cells = icon_cells()
    rows = []
    for y in range(size):
        line = cells[y * ICON_GRID // size]
        rows.append(b''.join(bytes(COLOURS[line[x * ICON_GRID // size]]) + b'\xff' for x in range(size)))
    return png(size, size, rows)


# ---------------------------------------------------------------------------
# The service worker's list of files.
def site_files(site):
    files = []
    for base, dirs, names in os.walk(site):
        dirs.sort()
        for name in sorted(names):
            rel = os.path.relpath(os.path.join(base, name), site).replace(os.sep, '/')
            if rel != 'sw.js':
                files.append(rel)
    return files


def write_worker(site, source_site):
    files = site_files(site)
    digest = hashlib.sha256()
    for f in files:
        digest.update(f.encode() + b'\0')
        with open(os.path.join(site, f), 'rb') as fh:
            digest.update(fh.read())
    with open(os.path.join(source_site, 'sw.js'), encoding='utf-8') as fh:
        worker = fh.read()
    listed = json.dumps(['./'] + [f.replace(' ', '%20') for f in files])
    worker = re.sub(r"const VERSION = .*;", "const VERSION = 'korweb-%s';" % digest.hexdigest()[:16], worker, count=1)
    worker = re.sub(r"const FILES = .*;", 'const FILES = %s;' % listed, worker, count=1)
    with open(os.path.join(site, 'sw.js'), 'w', encoding='utf-8') as fh:
        fh.write(worker)


# ---------------------------------------------------------------------------
# The single file. Its scripts and style are inline, allowed by their hashes
# in its policy; the engine and the demo ride in a JSON block.
def inline_text(text, tag):
    # Inside a script or style element the parser would end at "</tag" and
    # treat "<!--" specially: neither may appear.
    if re.search(r'</%s|<!--' % tag, text, re.IGNORECASE):
        raise SystemExit('make_site.py: a file to inline holds </%s or <!--' % tag)
    return text


def sha256_source(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode('utf-8')).digest()).decode()


def write_single_file(site, out):
    def read(name):
        with open(os.path.join(site, name), encoding='utf-8') as fh:
            return fh.read()

    def read_b64(path):
        with open(path, 'rb') as fh:
            return base64.b64encode(fh.read()).decode()
    demo_dir = os.path.join(site, 'demo')
    with open(os.path.join(demo_dir, 'files.json'), encoding='utf-8') as fh:
        demo_names = json.load(fh)
    bundle = {'wasm': read_b64(os.path.join(site, 'korweb.wasm')),
              'demo': {name: read_b64(os.path.join(demo_dir, name)) for name in demo_names},
              'outcomes': inline_text(read('outcomes.js'), 'script')}
    style = inline_text(read('player.css'), 'style')
    engine = inline_text(read('korweb.js'), 'script')
    page = inline_text(read('player.js'), 'script')
    gif = inline_text(read('gif.js'), 'script')
    odds = inline_text(read('odds.js'), 'script')
    # The odds workers are made from the engine's text and their own (a
    # worker cannot be made from a file's address): their script is held
    # as data, not run, and needs no hash.
    odds_worker = inline_text(read('odds-worker.js'), 'script')
    icon_url = 'data:image/png;base64,' + read_b64(os.path.join(site, 'icon-192.png'))
    policy = ("default-src 'none'; script-src %s %s %s %s 'wasm-unsafe-eval'; style-src %s; img-src blob: data:; "
              "worker-src blob:"
              % (sha256_source(engine), sha256_source(gif), sha256_source(page), sha256_source(odds), sha256_source(style)))

    html = read('index.html')
    swaps = [
        (r'<meta http-equiv="Content-Security-Policy"\s+content="[^"]*">',
         '<meta http-equiv="Content-Security-Policy" content="%s">' % policy),
        (r'<link rel="manifest"[^>]*>\n', ''),
        (r'<link rel="icon"[^>]*>', '<link rel="icon" type="image/png" href="%s">' % icon_url),
        (r'<link rel="apple-touch-icon"[^>]*>\n', ''),
        (r'<link rel="stylesheet" href="player.css">', '<style>%s</style>' % style),
        (r'<script src="korweb.js"></script>',
         '<script type="application/json" id="korweb-bundle">%s</script>\n<script id="korweb-engine">%s</script>'
         % (json.dumps(bundle), engine)),
        (r'<script src="gif.js"></script>', '<script>%s</script>' % gif),
        (r'<script src="player.js"></script>', '<script>%s</script>' % page),
        (r'<script src="odds.js"></script>',
         '<script type="text/plain" id="korweb-odds-worker">%s</script>\n<script>%s</script>' % (odds_worker, odds)),
    ]
    for pattern, replacement in swaps:
        html, n = re.subn(pattern, lambda _: replacement, html, count=1)
        if n != 1:
            raise SystemExit('make_site.py: index.html has no %s' % pattern)
    with open(out, 'w', encoding='utf-8') as fh:
        fh.write(html)


def main():
    site, source_site, single = sys.argv[1:4]
    for size in ICON_SIZES:
        with open(os.path.join(site, 'icon-%d.png' % size), 'wb') as fh:
            fh.write(icon(size))
    write_worker(site, source_site)
    write_single_file(site, single)


if __name__ == '__main__':
    main()
