#!/usr/bin/env python3
"""Builds the "Kavel Text" fonts from Debian's xfonts-terminus (SIL Open Font Licence 1.1).

Usage: python3 scripts/make_fonts.py

Needs the Debian packages xfonts-terminus and pcf2bdf. Writes, relative to the repository:
  data/system.2bf                    UI font, 2 bits a pixel, lightly smoothed
  data/cp437.2bf                     the same glyphs unsmoothed
  data/cp437.cs                      character set: description, regular and softened glyphs
  data/FONT-LICENSE.txt              the source font's copyright notice and licence
  platform/builtin_font_glyphs.inc   bold 1-bit font compiled into the program
"""
import gzip
import os
import subprocess
import sys

SOURCE_DIR = "/usr/share/fonts/X11/misc"
REGULAR_SOURCE = "ter-u16n_unicode.pcf.gz"
BOLD_SOURCE = "ter-u16b_unicode.pcf.gz"
COPYRIGHT_FILE = "/usr/share/doc/xfonts-terminus/copyright"

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DESCRIPTION = "Code page 437 (Kavel Text)"

WIDTH, HEIGHT = 8, 16
FG = 3

# Unicode character shown at each code page 437 position; 0 for a blank cell.
# 0x01-0x1F and 0x7F are the graphic characters, not control codes.
CP437 = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
] + list(range(0x20, 0x7F)) + [0x2302] + [
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0000,
]

BLANK = {0x00, 0x20, 0xFF}

# Shades, box lines and blocks tile across cells, so smoothing would blur their joins.
HARD_EDGED = set(range(0xB0, 0xE0))

# Which cell edges each box-drawing glyph must touch (top, right, bottom, left), so lines join
# across cells; checked before anything is written.
BOX_EDGES = {
    0xB3: "TB", 0xB4: "TBL", 0xB5: "TBL", 0xB6: "TBL", 0xB7: "BL", 0xB8: "BL", 0xB9: "TBL",
    0xBA: "TB", 0xBB: "BL", 0xBC: "TL", 0xBD: "TL", 0xBE: "TL", 0xBF: "BL",
    0xC0: "TR", 0xC1: "TRL", 0xC2: "RBL", 0xC3: "TRB", 0xC4: "RL", 0xC5: "TRBL",
    0xC6: "TRB", 0xC7: "TRB", 0xC8: "TR", 0xC9: "RB", 0xCA: "TRL", 0xCB: "RBL",
    0xCC: "TRB", 0xCD: "RL", 0xCE: "TRBL", 0xCF: "TRL", 0xD0: "TRL", 0xD1: "RBL",
    0xD2: "RBL", 0xD3: "TR", 0xD4: "TR", 0xD5: "RB", 0xD6: "RB", 0xD7: "TRBL",
    0xD8: "TRBL", 0xD9: "TL", 0xDA: "RB",
}


def read_bdf_font(pcf_gz_path):
    """Returns ({code point: 16 rows of 8 bits, bit 7 the leftmost pixel}, copyright notice)."""
    with gzip.open(pcf_gz_path, "rb") as f:
        pcf = f.read()
    bdf = subprocess.run(["pcf2bdf"], input=pcf, stdout=subprocess.PIPE, check=True).stdout
    lines = bdf.decode("latin-1").splitlines()
    ascent = next(int(l.split()[1]) for l in lines if l.startswith("FONT_ASCENT "))
    notice = next((l.split(" ", 1)[1].strip('"') for l in lines if l.startswith("COPYRIGHT ")), "")
    glyphs = {}
    code, bbx, rows = None, None, None
    for line in lines:
        word = line.split(" ", 1)[0]
        if word == "ENCODING":
            code = int(line.split()[1])
        elif word == "BBX":
            bbx = [int(v) for v in line.split()[1:]]
        elif word == "BITMAP":
            rows = []
        elif word == "ENDCHAR":
            _, h, xoff, yoff = bbx
            cell = [0] * HEIGHT
            top = ascent - (yoff + h)
            for i, hexrow in enumerate(rows):
                y = top + i
                if 0 <= y < HEIGHT:
                    cell[y] = (int(hexrow[:2], 16) >> xoff) & 0xFF  # the cell's 8 pixels
            glyphs[code] = cell
            code, bbx, rows = None, None, None
        elif rows is not None:
            rows.append(line.strip())
    return glyphs, notice


def cp437_bitmaps(source):
    missing = [f"0x{c:02X} U+{u:04X}" for c, u in enumerate(CP437) if c not in BLANK and u not in source]
    if missing:
        sys.exit("source font lacks: " + ", ".join(missing))
    return [[0] * HEIGHT if c in BLANK else list(source[u]) for c, u in enumerate(CP437)]


def to_pixels(bitmap):
    return [[FG if row & (0x80 >> k) else 0 for k in range(WIDTH)] for row in bitmap]


def diagonal_steps(px):
    """Background pixels in the notch of a diagonal step: two foreground neighbours at a right
    angle whose shared diagonal neighbour is background. A square corner (an L) has that
    diagonal set and stays sharp."""
    def fg(x, y):
        return 0 <= x < WIDTH and 0 <= y < HEIGHT and px[y][x] == FG

    steps = set()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if px[y][x]:
                continue
            for dx, dy in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
                if fg(x + dx, y) and fg(x, y + dy) and not fg(x + dx, y + dy):
                    steps.add((x, y))
                    break
    return steps


def smooth_light(px):
    """The UI font: a faint pixel (index 1) in each diagonal notch; strokes stay untouched."""
    out = [row[:] for row in px]
    for x, y in diagonal_steps(px):
        out[y][x] = 1
    return out


def smooth_soft(px):
    """The softened character set: diagonal notches filled to two thirds (index 2), which rounds
    curves and slants visibly at the cost of some crispness."""
    out = [row[:] for row in px]
    for x, y in diagonal_steps(px):
        out[y][x] = 2
    return out


def font_with(bitmaps, smooth):
    fonts = []
    for code, bitmap in enumerate(bitmaps):
        px = to_pixels(bitmap)
        fonts.append(px if smooth is None or code in HARD_EDGED else smooth(px))
    return fonts


def encode_2bf(glyphs):
    out = bytearray()
    for px in glyphs:
        for row in px:
            word = 0
            for k, index in enumerate(row):
                word |= index << (2 * k)
            out += word.to_bytes(2, "little")
    assert len(out) == 256 * 32
    return bytes(out)


def check(bitmaps, ui):
    for code, bitmap in enumerate(bitmaps):
        if (code in BLANK) == any(bitmap):
            sys.exit(f"glyph 0x{code:02X} is {'not ' if code in BLANK else ''}blank")
    for code, edges in BOX_EDGES.items():
        b = bitmaps[code]
        touched = ("T" if b[0] else "") + ("R" if any(r & 0x01 for r in b) else "") + \
                  ("B" if b[HEIGHT - 1] else "") + ("L" if any(r & 0x80 for r in b) else "")
        if touched != edges:
            sys.exit(f"box glyph 0x{code:02X} touches edges {touched}, not {edges}")
    seen = {}
    for code in range(0x21, 0x7F):
        key = tuple(map(tuple, ui[code]))
        if key in seen:
            sys.exit(f"glyphs 0x{seen[key]:02X} and 0x{code:02X} look alike")
        seen[key] = code


def builtin_inc(bitmaps):
    lines = ["// Generated by scripts/make_fonts.py from the bold Kavel Text glyphs; do not edit."]
    for bitmap in bitmaps:
        lines.append(" ".join(f"0x{row:02x}," for row in bitmap))
    return "\n".join(lines) + "\n"


def licence_text(notice):
    with open(COPYRIGHT_FILE, encoding="utf-8") as f:
        text = f.read()
    start = text.index("Terminus Font is licensed")
    end = text.index("=====", start)
    head = 'The "Kavel Text" glyphs are derived from Terminus Font (Debian package xfonts-terminus).\n'
    if notice:
        head += f"The source font files carry the notice: {notice}\n"
    return head + "\n" + text[start:end].rstrip() + "\n"


def write(path, data):
    full = os.path.join(ROOT, path)
    mode = "w" if isinstance(data, str) else "wb"
    with open(full, mode, **({"encoding": "utf-8", "newline": "\n"} if mode == "w" else {})) as f:
        f.write(data)
    print(f"wrote {path} ({os.path.getsize(full)} bytes)")


def main():
    regular_source, notice = read_bdf_font(os.path.join(SOURCE_DIR, REGULAR_SOURCE))
    regular = cp437_bitmaps(regular_source)
    bold = cp437_bitmaps(read_bdf_font(os.path.join(SOURCE_DIR, BOLD_SOURCE))[0])
    ui = font_with(regular, smooth_light)
    check(regular, ui)
    check(bold, font_with(bold, None))

    plain = encode_2bf(font_with(regular, None))
    soft = encode_2bf(font_with(regular, smooth_soft))
    header = b"KCS1" + DESCRIPTION.ljust(28).encode("ascii")
    assert len(header) == 32

    write("data/system.2bf", encode_2bf(ui))
    write("data/cp437.2bf", plain)
    write("data/cp437.cs", header + plain + soft)
    write("data/FONT-LICENSE.txt", licence_text(notice))
    write("platform/builtin_font_glyphs.inc", builtin_inc(bold))


if __name__ == "__main__":
    main()
