#!/usr/bin/env python3
"""Turns a PSF console font with a Unicode table into the 256 text-cell glyphs
of the PC character set (code page 437), as a C++ table to #include.

    python3 scripts/psf_to_cp437.py <font.psf[.gz]> <out.inc>

Each code 0..255 is mapped to its Unicode code point (codes 1..31 and 127 to
the PC's graphic symbols, not to control characters), and its glyph is looked
up through the font's Unicode table. Codes the font has no glyph for get a
blank cell (code 0, 32 and 255 are blank on the PC anyway); they are listed on
standard error and in a comment of the output.

The output defines two tables, to be included inside a namespace:
kCp437Cells[256][16], one byte per pixel row from the top, bit 7 the leftmost
pixel, and kCp437Unicode[256], the code point each code stands for (used to
turn typed characters back into codes).
"""
import gzip
import struct
import sys

# Codes 0..31 and 127 of the PC character set are pictures, not controls.
LOW_SYMBOLS = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
HOUSE = 0x2302  # code 127

# Look-alikes that console fonts often carry in place of the PC's own point.
ALTERNATIVES = {
    0x25BA: [0x25B6],          # black right-pointing pointer / triangle
    0x25C4: [0x25C0],
    0x00B5: [0x03BC],          # micro sign / Greek mu
    0x03B2: [0x00DF],          # Greek beta / sharp s (the PC shares one glyph)
    0x2211: [0x03A3],
    0x03A9: [0x2126],
    0x2219: [0x00B7],          # bullet operator / middle dot
}


def cp437_code_point(code):
    if code < 32:
        return LOW_SYMBOLS[code]
    if code == 127:
        return HOUSE
    return ord(bytes([code]).decode("cp437"))


def read_psf(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == b"\x36\x04":  # PSF1
        mode, height = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        width, row_bytes, header = 8, 1, 4
        glyph_bytes = height
        has_table = bool(mode & 0x06)
        glyphs = [data[header + i * glyph_bytes: header + (i + 1) * glyph_bytes] for i in range(count)]
        table = {}
        pos = header + count * glyph_bytes
        if has_table:
            for i in range(count):
                in_sequence = False
                while True:
                    (u,) = struct.unpack_from("<H", data, pos)
                    pos += 2
                    if u == 0xFFFF:
                        break
                    if u == 0xFFFE:
                        in_sequence = True  # combining sequences: not single code points
                    elif not in_sequence:
                        table.setdefault(u, i)
        return width, height, row_bytes, glyphs, table
    if data[:4] == b"\x72\xb5\x4a\x86":  # PSF2
        _, header, flags, count, glyph_bytes, height, width = struct.unpack_from("<7I", data, 4)
        row_bytes = (width + 7) // 8
        glyphs = [data[header + i * glyph_bytes: header + (i + 1) * glyph_bytes] for i in range(count)]
        table = {}
        pos = header + count * glyph_bytes
        if flags & 1:
            for i in range(count):
                in_sequence = False
                while True:
                    b = data[pos]
                    if b == 0xFF:
                        pos += 1
                        break
                    if b == 0xFE:
                        in_sequence = True
                        pos += 1
                        continue
                    n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                    ch = data[pos:pos + n].decode("utf-8")
                    pos += n
                    if not in_sequence:
                        table.setdefault(ord(ch), i)
        return width, height, row_bytes, glyphs, table
    sys.exit(f"{path}: not a PSF font")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: psf_to_cp437.py <font.psf[.gz]> <out.inc>")
    font_path, out_path = sys.argv[1], sys.argv[2]
    width, height, row_bytes, glyphs, table = read_psf(font_path)
    if width != 8 or height != 16 or row_bytes != 1:
        sys.exit(f"{font_path}: glyphs are {width}x{height}, the text cells need 8x16")
    if not table:
        sys.exit(f"{font_path}: the font has no Unicode table")

    cells, missing = [], []
    for code in range(256):
        cp = cp437_code_point(code)
        index = table.get(cp)
        for alt in ALTERNATIVES.get(cp, []):
            if index is None:
                index = table.get(alt)
        if index is None:
            if code != 0:  # code 0 is a blank cell on the PC
                missing.append((code, cp))
            cells.append(bytes(16))
        else:
            cells.append(glyphs[index])

    if missing:
        listed = ", ".join(f"{c} (U+{cp:04X})" for c, cp in missing)
        print(f"psf_to_cp437: {len(missing)} codes have no glyph in {font_path} and stay blank: {listed}",
              file=sys.stderr)

    with open(out_path, "w") as out:
        out.write(f"// Generated by scripts/psf_to_cp437.py from {font_path}; do not edit.\n")
        out.write("// The 8x16 text-cell glyphs of code page 437: 16 rows per code, bit 7 leftmost.\n")
        if missing:
            out.write("// Blank for lack of a glyph in the font: " +
                      ", ".join(str(c) for c, _ in missing) + "\n")
        out.write("constexpr unsigned char kCp437Cells[256][16] = {\n")
        for code, cell in enumerate(cells):
            out.write("    {" + ",".join(f"0x{b:02x}" for b in cell) + f"}},  // {code}\n")
        out.write("};\n")
        out.write("constexpr char32_t kCp437Unicode[256] = {\n")
        for row in range(0, 256, 8):
            out.write("    " + " ".join(f"0x{cp437_code_point(c):04x}," for c in range(row, row + 8)) + "\n")
        out.write("};\n")


if __name__ == "__main__":
    main()
