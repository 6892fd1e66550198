#!/usr/bin/env python3
"""Draws the program's own artwork: data/icons.tga (the 16 icons of 18x18) and data/kicon.tga.

Usage: scripts/make_icons.py [output-folder]   (default: data/ beside this script)

Everything is drawn here from the interface's own colours; nothing is copied in.
"""
import math
import os
import struct
import sys

FACE = 0xFF404040
LIGHT = 0xFF808080
DARK = 0xFF202020
DEEP = 0xFF181818
PALE = 0xFFC8C8C8
CYAN = 0xFF00C8C8
BLUE = 0xFF000064
OFF_FACE = 0xFF303030
ORANGE = 0xFFFF6400
AMBER = 0xFFFFA028
RED = 0xFFC80000
WHITE = 0xFFFFFFFF
YELLOW = 0xFFC8C800
MAROON = 0xFF640000
MENU = 0xFFA0A0A0

ICON = 18
ICONS = 16


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.px = [fill] * (width * height)

    def plot(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y * self.width + x] = c

    def get(self, x, y):
        return self.px[y * self.width + x]

    def fill(self, x1, y1, x2, y2, c):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.plot(x, y, c)

    def bevel(self, x1, y1, x2, y2, top_right, bottom_left, width=1):
        # The interface lights the top and right edges and shades the left and bottom ones.
        for i in range(width):
            for x in range(x1 + i + 1, x2 - i + 1):
                self.plot(x, y1 + i, top_right)
            for y in range(y1 + i, y2 - i):
                self.plot(x2 - i, y, top_right)
            for y in range(y1 + i + 1, y2 - i + 1):
                self.plot(x1 + i, y, bottom_left)
            for x in range(x1 + i, x2 - i):
                self.plot(x, y2 - i, bottom_left)

    def pattern(self, x, y, rows, colours):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in colours:
                    self.plot(x + i, y + j, colours[ch])


def centred(canvas, oy, rows, colours, dx=0, dy=0):
    w = max(len(r) for r in rows)
    h = len(rows)
    canvas.pattern((ICON - w) // 2 + dx, oy + (ICON - h) // 2 + dy, rows, colours)


PADLOCK = [
    "...####...",
    "..#....#..",
    ".#......#.",
    ".#......#.",
    ".#......#.",
    "##########",
    "#wwwwwwww#",
    "#www..www#",
    "#www..www#",
    "#wwww.www#",
    "#wwwwwwww#",
    "##########",
]

PENCIL = [
    "..........oo..",
    ".........oooo.",
    "........#oooo#",
    ".......###oo##",
    "......#####.#.",
    ".....#####.#..",
    "....#####.#...",
    "...#####.#....",
    "..#####.#.....",
    "..ww###.......",
    ".wwww#........",
    ".www..........",
    "dw............",
]

LETTER_A = [
    "....#....",
    "...###...",
    "...#.#...",
    "..##.##..",
    "..#...#..",
    ".##...##.",
    ".#######.",
    "##.....##",
    "##.....##",
    "##.....##",
    ".........",
    "ccccccccc",
]

PAGE = [
    "#######...",
    "#bbbbb##..",
    "#bbbbb#b#.",
    "#bbbbb####",
    "#bbbbbbbb#",
    "#b######b#",
    "#bbbbbbbb#",
    "#b######b#",
    "#bbbbbbbb#",
    "#b####bbb#",
    "#bbbbbbbb#",
    "##########",
]

SLASH = [
    "..........rr",
    ".........rrr",
    "........rrr.",
    ".......rrr..",
    "......rrr...",
    ".....rrr....",
    "....rrr.....",
    "...rrr......",
    "..rrr.......",
    ".rrr........",
    "rrr.........",
    "rr..........",
]

ARROW_TO_WALL = [
    "......#....ww",
    "......##...ww",
    "......###..ww",
    "#########..ww",
    "##########.ww",
    "#########..ww",
    "......###..ww",
    "......##...ww",
    "......#....ww",
]

ARROW_FREE = [
    "ww.......#....",
    "ww.......##...",
    "ww.......###..",
    "ww###########.",
    "ww############",
    "ww###########.",
    "ww.......###..",
    "ww.......##...",
    "ww.......#....",
]

CHECK = [
    ".........##",
    "........###",
    ".......###.",
    "##....###..",
    "###..###...",
    ".######....",
    "..####.....",
    "...##......",
]

HOUSE = [
    ".....##.....",
    "....####....",
    "...##..##...",
    "..##....##..",
    ".##......##.",
    "############",
    ".#........#.",
    ".#.##.....#.",
    ".#.##..##.#.",
    ".#.....##.#.",
    ".#.....##.#.",
    ".##########.",
]

BACK_ARROW = [
    "....#.......",
    "...##.......",
    "..###.......",
    ".###########",
    "############",
    ".###########",
    "..###.......",
    "...##.......",
    "....#.......",
]


def status_tile(c, k, on):
    """A raised tile of the status panel: blue with cyan art when on, dim grey when off."""
    oy = ICON * k
    c.fill(0, oy, ICON - 1, oy + ICON - 1, BLUE if on else OFF_FACE)
    c.bevel(0, oy, ICON - 1, oy + ICON - 1, LIGHT, DARK)
    return CYAN if on else LIGHT


def push_tile(c, k, pressed):
    oy = ICON * k
    c.fill(0, oy, ICON - 1, oy + ICON - 1, FACE)
    if pressed:
        c.bevel(0, oy, ICON - 1, oy + ICON - 1, DEEP, LIGHT)
    else:
        c.bevel(0, oy, ICON - 1, oy + ICON - 1, LIGHT, DARK)


def draw_icons():
    c = Canvas(ICON, ICON * ICONS, FACE)

    # 0: the file can only be read: a page struck through in red.
    ink = status_tile(c, 0, False)
    centred(c, 0, PAGE, {"#": PALE, "b": OFF_FACE})
    centred(c, 0, SLASH, {"r": RED})

    # 1, 2: check box off and on, sunken like an input box.
    for k, on in ((1, False), (2, True)):
        oy = ICON * k
        c.fill(0, oy, ICON - 1, oy + ICON - 1, FACE)
        c.fill(2, oy + 2, 15, oy + 15, DARK)
        c.bevel(1, oy + 1, 16, oy + 16, DEEP, LIGHT)
        if on:
            centred(c, oy, CHECK, {"#": CYAN}, dy=1)

    # 3, 4: writing locked, writing on.
    ink = status_tile(c, 3, False)
    centred(c, ICON * 3, PADLOCK, {"#": ink, "w": ink})
    ink = status_tile(c, 4, True)
    centred(c, ICON * 4, PENCIL, {"#": ink, "o": AMBER, "w": PALE, "d": DARK})

    # 5, 6: character input off, on.
    for k, on in ((5, False), (6, True)):
        ink = status_tile(c, k, on)
        centred(c, ICON * k, LETTER_A, {"#": ink, "c": ORANGE if on else ink})

    # 7, 8: no backup (one page), backup pending (the page and its copy).
    ink = status_tile(c, 7, False)
    centred(c, ICON * 7, PAGE, {"#": ink, "b": OFF_FACE})
    ink = status_tile(c, 8, True)
    c.pattern(2, ICON * 8 + 2, PAGE, {"#": LIGHT, "b": BLUE})
    c.pattern(6, ICON * 8 + 4, PAGE, {"#": ink, "b": BLUE})

    # 9, 10: growth locked (an arrow against a wall), growth allowed (the arrow through it).
    ink = status_tile(c, 9, False)
    centred(c, ICON * 9, ARROW_TO_WALL, {"#": ink, "w": PALE})
    ink = status_tile(c, 10, True)
    centred(c, ICON * 10, ARROW_FREE, {"#": ink, "w": LIGHT})

    # 11 is not used: plain face.

    # 12, 13: help home, normal and current.
    push_tile(c, 12, False)
    centred(c, ICON * 12, HOUSE, {"#": PALE})
    oy = ICON * 13
    c.fill(0, oy, ICON - 1, oy + ICON - 1, BLUE)
    c.bevel(0, oy, ICON - 1, oy + ICON - 1, LIGHT, DARK)
    centred(c, oy, HOUSE, {"#": CYAN})

    # 14, 15: help back, normal and pressed (sunken, the arrow one pixel in).
    push_tile(c, 14, False)
    centred(c, ICON * 14, BACK_ARROW, {"#": PALE})
    push_tile(c, 15, True)
    centred(c, ICON * 15, BACK_ARROW, {"#": ORANGE}, dx=1, dy=1)
    return c


HEX_DIGITS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111",
    "3": "111001111001111", "4": "101101111001001", "5": "111100111001111",
    "6": "111100111101111", "7": "111001001001001", "8": "111101111101111",
    "9": "111101111001111", "A": "111101111101101", "B": "110101110101110",
    "C": "111100100100111", "D": "110101101101110", "E": "111100111100111",
    "F": "111100111100100",
}


def hex_digit(c, x, y, digit, colour, scale=2):
    bits = HEX_DIGITS[digit]
    for j in range(5):
        for i in range(3):
            if bits[3 * j + i] == "1":
                c.fill(x + scale * i, y + scale * j, x + scale * i + scale - 1, y + scale * j + scale - 1, colour)


def blend(a, b, t):
    out = 0xFF000000
    for s in (0, 8, 16):
        ca, cb = (a >> s) & 0xFF, (b >> s) & 0xFF
        out |= int(round(ca + (cb - ca) * t)) << s
    return out


def draw_program_icon(icons):
    c = Canvas(150, 150, FACE)
    c.bevel(0, 0, 149, 149, LIGHT, DARK, width=3)

    # The menu bar.
    c.fill(6, 6, 143, 19, MENU)
    for x1, x2 in ((12, 30), (40, 62), (72, 98), (108, 122)):
        c.fill(x1, 11, x2, 14, DARK)

    # The work area: bytes in the editor's cyan on blue, one run of them selected.
    c.fill(8, 24, 141, 115, BLUE)
    c.bevel(7, 23, 142, 116, DEEP, LIGHT)
    data = bytes("Kavel\x00\x01\x7fFILE\x1a\x0d\x0a\xff\xc8\x64 ANALYSER\x2e\x34\x00\x10\xee\x6b\x28\x00", "latin-1")
    for row in range(5):
        for col in range(6):
            b = data[(row * 6 + col) % len(data)]
            x, y = 13 + 21 * col, 29 + 17 * row
            fg = CYAN
            if row == 2 and 1 <= col <= 3:
                c.fill(x - 2, y - 2, x + 15, y + 11, MAROON)
                fg = YELLOW
            hex_digit(c, x, y, "%X" % (b >> 4), fg)
            hex_digit(c, x + 8, y, "%X" % (b & 15), fg)

    # The status panel with four of the status icons.
    c.fill(8, 121, 141, 142, FACE)
    c.fill(10, 123, 60, 126, LIGHT)
    c.fill(10, 131, 44, 134, LIGHT)
    c.fill(10, 138, 52, 140, DARK)
    for n, k in enumerate((8, 10, 6, 4)):
        for j in range(ICON):
            for i in range(ICON):
                c.plot(62 + 20 * n + i, 123 + j, icons.get(i, ICON * k + j))

    # A magnifying glass over the bytes, drawn with four samples a pixel for smooth edges.
    cx, cy, radius, ring = 92.0, 70.0, 27.0, 5.0
    hx1, hy1, hx2, hy2, hw = 111.0, 89.0, 134.0, 112.0, 5.0
    for y in range(150):
        for x in range(150):
            samples = []
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    px, py = x + sx, y + sy
                    d = math.hypot(px - cx, py - cy)
                    # Distance from the handle's axis, clipped to its length.
                    vx, vy = hx2 - hx1, hy2 - hy1
                    t = max(0.0, min(1.0, ((px - hx1) * vx + (py - hy1) * vy) / (vx * vx + vy * vy)))
                    dh = math.hypot(px - (hx1 + t * vx), py - (hy1 + t * vy))
                    if dh <= hw and d > radius:
                        samples.append(AMBER if dh < hw - 1.5 else blend(AMBER, DARK, 0.5))
                    elif radius - ring <= d <= radius:
                        samples.append(PALE if d < radius - 1.2 and d > radius - ring + 1.2 else LIGHT)
                    elif d < radius - ring:
                        samples.append(blend(c.get(x, y), WHITE, 0.18))
                    else:
                        samples.append(None)
            if all(s is None for s in samples):
                continue
            base = c.get(x, y)
            r = g = b = 0
            for s in samples:
                s = base if s is None else s
                r += (s >> 16) & 0xFF
                g += (s >> 8) & 0xFF
                b += s & 0xFF
            c.plot(x, y, 0xFF000000 | (r // 4) << 16 | (g // 4) << 8 | (b // 4))
    return c


def tga(canvas, bits):
    # Uncompressed true colour, no id, no colour map; the descriptor marks the top row first.
    descriptor = 0x20 | (8 if bits == 32 else 0)
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, canvas.width, canvas.height, bits, descriptor)
    body = bytearray()
    for p in canvas.px:
        body += struct.pack("<BBB", p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF)
        if bits == 32:
            body.append((p >> 24) & 0xFF)
    return head + bytes(body)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    icons = draw_icons()
    with open(os.path.join(out, "icons.tga"), "wb") as f:
        f.write(tga(icons, 32))
    with open(os.path.join(out, "kicon.tga"), "wb") as f:
        f.write(tga(draw_program_icon(icons), 24))


if __name__ == "__main__":
    main()
