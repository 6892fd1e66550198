#!/usr/bin/env python3
"""Compiles the help text data/kavel.hlp.src into the program's help file data/kavel.hlp.

Usage: scripts/make_help.py [source] [output]   (defaults: data/kavel.hlp.src, data/kavel.hlp)

Source format, one directive or text line a line:
  # ...                 a comment (only at the start of a line)
  @section NAME         starts a section found by NAME (the first is section 1)
  @title TEXT           its title, shown in the viewer's header
  any other line        a text line of the current section; blank lines count
Markup inside text lines:
  [[NAME|text]]         a link to the section NAME
  {u} {/u}              underline on and off
  {box} {/box}          boxed text on and off
  {fg=RRGGBB} {bg=RRGGBB} {reset}   colours; reset gives light grey on dark grey
  {col=N}               blanks up to column N (0 = the first), to line up tables
  {{ and }}             literal braces

Output (little-endian): "KHLP", the section count (i16), a table of 1-based section
positions (u32 each), then per section its name, title and lines, each a length byte and
its bytes; the last line of a section ends with the end mark 31, 26.
"""
import os
import re
import struct
import sys

MARK = 31
MAX_LINES = 200
MAX_CELLS = 75
MAX_LINKS_ON_PAGE = 100
PAGE_LINES = 13


class HelpError(Exception):
    pass


def parse(text):
    sections = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.rstrip()
        if line.startswith("#"):
            continue
        if line.startswith("@section "):
            sections.append({"name": line[9:].strip(), "title": "", "lines": [], "at": number})
        elif line.startswith("@title "):
            if not sections:
                raise HelpError(f"line {number}: @title before any @section")
            sections[-1]["title"] = line[7:].strip()
        elif line.startswith("@"):
            raise HelpError(f"line {number}: unknown directive {line.split()[0]}")
        elif sections:
            sections[-1]["lines"].append((number, line))
        elif line:
            raise HelpError(f"line {number}: text before the first @section")
    for s in sections:
        while s["lines"] and not s["lines"][-1][1]:
            s["lines"].pop()
    return sections


TOKEN = re.compile(r"\[\[([^|\]]+)\|([^\]]*)\]\]|\{\{|\}\}|\{([^{}]*)\}")


def colour(value, number):
    if not re.fullmatch(r"[0-9A-Fa-f]{6}", value):
        raise HelpError(f"line {number}: colour {value!r} is not RRGGBB")
    return struct.pack("<I", int(value, 16) | 0xFF000000)


def text_bytes(text, number):
    try:
        return text.encode("cp437")
    except UnicodeEncodeError as e:
        raise HelpError(f"line {number}: {text[e.start]!r} has no code page 437 glyph")


def compile_line(text, number, numbers):
    out = bytearray()
    cells = 0
    links = 0
    at = 0
    for m in TOKEN.finditer(text):
        plain = text_bytes(text[at:m.start()], number)
        out += plain
        cells += len(plain)
        at = m.end()
        token = m.group(0)
        if m.group(1) is not None:
            target = m.group(1).strip()
            if target not in numbers:
                raise HelpError(f"line {number}: link to unknown section {target!r}")
            label = text_bytes(m.group(2), number)
            out += bytes([MARK, 27]) + struct.pack("<h", numbers[target]) + label + bytes([MARK, 28])
            cells += len(label)
            links += 1
        elif token in ("{{", "}}"):
            out += token[0].encode()
            cells += 1
        else:
            tag = m.group(3)
            simple = {"u": 4, "/u": 5, "box": 6, "/box": 7, "reset": 3}
            if tag in simple:
                out += bytes([MARK, simple[tag]])
            elif tag.startswith("fg="):
                out += bytes([MARK, 1]) + colour(tag[3:], number)
            elif tag.startswith("bg="):
                out += bytes([MARK, 2]) + colour(tag[3:], number)
            elif re.fullmatch(r"col=\d+", tag):
                column = int(tag[4:])
                if cells > column:
                    raise HelpError(f"line {number}: text already reaches column {cells}, past {{{tag}}}")
                out += b" " * (column - cells)
                cells = column
            else:
                raise HelpError(f"line {number}: unknown markup {{{tag}}}")
    plain = text_bytes(text[at:], number)
    if b"{" in plain or b"}" in plain:
        raise HelpError(f"line {number}: stray brace (write {{{{ or }}}})")
    out += plain
    cells += len(plain)
    if cells > MAX_CELLS:
        raise HelpError(f"line {number}: {cells} characters, at most {MAX_CELLS} fit")
    # A byte 26 anywhere, a colour's included, would end the section early.
    if 26 in out:
        raise HelpError(f"line {number}: holds the byte 26 (change the colour slightly)")
    return bytes(out), links


def short_text(value, what):
    data = value.encode("cp437")
    if not data or len(data) > 255 or 26 in data:
        raise HelpError(f"{what} {value!r} must be 1 to 255 characters without the byte 26")
    return bytes([len(data)]) + data


def build(sections):
    if not sections:
        raise HelpError("no sections")
    numbers = {}
    for i, s in enumerate(sections, 1):
        name = s["name"]
        if not name or name[0].isdigit() or name in numbers:
            raise HelpError(f"line {s['at']}: section name {name!r} is empty, begins with a digit or is taken")
        numbers[name] = i
    if "home" not in numbers:
        raise HelpError("the viewer opens the section named home, and there is none")
    bodies = []
    for s in sections:
        body = short_text(s["name"], "name") + short_text(s["title"] or s["name"], "title")
        lines = s["lines"] or [(s["at"], "")]
        if len(lines) > MAX_LINES:
            raise HelpError(f"section {s['name']!r}: {len(lines)} lines, at most {MAX_LINES}")
        compiled = [compile_line(t, n, numbers) for n, t in lines]
        counts = [c for _, c in compiled]
        for top in range(len(counts)):
            if sum(counts[top:top + PAGE_LINES]) > MAX_LINKS_ON_PAGE:
                raise HelpError(f"section {s['name']!r}: more than {MAX_LINKS_ON_PAGE} links on one page")
        for k, (data, _) in enumerate(compiled):
            if k == len(compiled) - 1:
                data += bytes([MARK, 26])
            if len(data) > 255:
                raise HelpError(f"line {lines[k][0]}: {len(data)} bytes with markup, at most 255")
            body += bytes([len(data)]) + data
        bodies.append(body)
    head = b"KHLP" + struct.pack("<h", len(sections))
    pos = len(head) + 4 * len(sections) + 1
    table = b""
    for body in bodies:
        table += struct.pack("<I", pos)
        pos += len(body)
    return head + table + b"".join(bodies)


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "kavel.hlp.src")
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "kavel.hlp")
    with open(source, encoding="utf-8") as f:
        text = f.read()
    try:
        data = build(parse(text))
    except HelpError as e:
        sys.exit(f"{source}: {e}")
    with open(output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
