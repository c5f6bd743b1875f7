#!/usr/bin/env python3
"""Writes the text seeds of the fuzz corpora and a tiny TrueType font, built here table by table
(four glyphs: a box with a hole, a space, a quadratic triangle with a hinting instruction, and a
composite of the two), and a variant whose triangle is 32 ems wide, as broken fonts have them
(also a test fixture), and the seeds that cost a reader memory out of all proportion to their
size: a document that uses one flat entity thousands of times and a PNG with many compressed text
chunks. The other binary media seeds come from tools/make-fuzz-media.cpp.
Run from the repository root: python3 tools/make-fuzz-seeds.py"""

import os
import struct
import zlib

CORPUS = "fuzz/corpus"


def write(folder, name, data):
    os.makedirs(os.path.join(CORPUS, folder), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(CORPUS, folder, name), "wb") as f:
        f.write(data)


# --- TrueType -----------------------------------------------------------------------------------

def simple_glyph(contours, instructions=b""):
    """contours: lists of (x, y, on_curve); coordinates absolute, written as 16-bit deltas."""
    points = [p for c in contours for p in c]
    xs = [p[0] for p in points] or [0]
    ys = [p[1] for p in points] or [0]
    data = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        data += struct.pack(">H", end)
    data += struct.pack(">H", len(instructions)) + instructions
    data += bytes(1 if on else 0 for _, _, on in points)
    x = y = 0
    dx = b""
    dy = b""
    for px, py, _ in points:
        dx += struct.pack(">h", px - x)
        dy += struct.pack(">h", py - y)
        x, y = px, py
    return data + dx + dy


def composite_glyph(parts):
    """parts: (glyph, dx, dy, scale or None)."""
    data = struct.pack(">hhhhh", -1, 0, -200, 1000, 1400)
    for i, (glyph, dx, dy, scale) in enumerate(parts):
        flags = 0x0001 | 0x0002  # 16-bit arguments, taken as x/y offsets
        if i + 1 < len(parts):
            flags |= 0x0020  # more components follow
        if scale is not None:
            flags |= 0x0008
        data += struct.pack(">HHhh", flags, glyph, dx, dy)
        if scale is not None:
            data += struct.pack(">h", int(scale * 16384))
    return data


def cmap_format4(mapping):
    codes = sorted(mapping)
    segments = [(c, c, mapping[c] - c) for c in codes] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    search = 2 * (1 << (n.bit_length() - 1))
    body = struct.pack(">HHHH", 2 * n, search, (search // 2).bit_length() - 1, 2 * n - search)
    body += b"".join(struct.pack(">H", e) for _, e, _ in segments) + b"\0\0"
    body += b"".join(struct.pack(">H", s) for s, _, _ in segments)
    body += b"".join(struct.pack(">H", d & 0xFFFF) for _, _, d in segments)
    body += b"".join(struct.pack(">H", 0) for _ in segments)
    table = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + table


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def font(scale=1):
    glyphs = [
        simple_glyph([[(100, 0, 1), (100, 1400, 1), (900, 1400, 1), (900, 0, 1)],
                      [(300, 200, 1), (700, 200, 1), (700, 1200, 1), (300, 1200, 1)]]),
        b"",
        # PUSHB[0] 0, MDAP[1]: round point 0 to the grid.
        simple_glyph([[(0, 0, 1), (500 * scale, 1000 * scale, 0), (1000 * scale, 0, 1),
                       (500 * scale, 300, 0)]],
                     bytes([0xB0, 0x00, 0x2F])),
        composite_glyph([(2, 0, 0, None), (0, 200, -200, 0.5)]),
    ]
    glyf = b""
    loca = []
    for g in glyphs:
        loca.append(len(glyf))
        glyf += g + b"\0" * (-len(g) % 2)
    loca.append(len(glyf))
    advances = [1000, 500, 1100, 1100]
    tables = {
        b"OS/2": struct.pack(">HhHHHhhhhhhhhhh10sIIII4sHHHhhhHH", 0, 900, 400, 5, 0, 650, 600, 0,
                             75, 650, 600, 0, 350, 50, 300, bytes(10), 0, 0, 0, 0, b"VRNX", 0x40,
                             32, 103, 1500, -300, 200, 1500, 300),
        b"cmap": cmap_format4({0x20: 1, 0x41: 2, 0x67: 3}),
        b"glyf": glyf,
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B,
                             1000, 0, 0, 0, -200, 1000, 1500, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 1500, -300, 200, 1100, 0, 0, 1000,
                             1, 0, 0, 0, 0, 0, 0, 0, len(glyphs)),
        b"hmtx": b"".join(struct.pack(">Hh", a, 0) for a in advances),
        b"loca": b"".join(struct.pack(">H", o // 2) for o in loca),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), 8, 2, 8, 2, 2, 0, 0, 0, 4,
                             0, 16, 2, 1),
        b"name": name_table(),
        b"post": struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0),
    }
    tags = sorted(tables)
    n = len(tags)
    search = 16 * (1 << (n.bit_length() - 1))
    out = struct.pack(">IHHHH", 0x00010000, n, search, (search // 16).bit_length() - 1,
                      n * 16 - search)
    offset = 12 + 16 * n
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return out + directory + body


def name_table():
    names = [(1, "Seed"), (2, "Regular"), (4, "Seed Regular"), (6, "Seed-Regular")]
    strings = b""
    records = b""
    for name_id, text in names:
        encoded = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    return struct.pack(">HHH", 0, len(names), 6 + 12 * len(names)) + records + strings


# --- text seeds ---------------------------------------------------------------------------------

XML = {
    "settings.xml": '<?xml version="1.0"?>\n<data saved="01.02.2027 10:00">\n'
                    '\t<fullscreen value="0"/>\n\t<a>\n\t\t<b value="1"/>\n\t</a>\n</data>\n',
    "entities.xml": "<?xml version='1.0' encoding='ISO-8859-1'?><!DOCTYPE r [<!ENTITY e 'text'>]>"
                    "<r a='&e;'><font name='a' type='data'><size>12</size><data k='v'/>"
                    "<style b='1'>&amp;&#228;</style><!-- c --><![CDATA[<x>]]></font></r>",
    "nested.xml": "<resources><data name='N' merge='0'><value name='A' value='2'/><B>1000</B>"
                  "</data><children><child x='1.5' flag='true'><data value='x'/></child>"
                  "</children></resources>",
}

DATASTORAGE = {
    "settings.xml": '<?xml version="1.0" encoding="UTF-8"?>\n<data saved="14.12.2026 18:00">\n'
                    '\t<fullscreen value="0"/>\n\t<screenW value="1920"/>\n'
                    '\t<renderer value="OpenGL"/>\n\t<volume value="0.75"/>\n'
                    '\t<DEV_debug value="1"/>\n\t<keys>\n\t\t<up value="82"/>\n'
                    '\t\t<more>\n\t\t\t<text value="a &amp; b &#10; c"/>\n\t\t</more>\n'
                    '\t</keys>\n</data>\n',
    "other-root.xml": "<settings><data><x value='\u00e4\u20ac'/><y/><Z value=''/></data></settings>",
}

DEFINITIONS = {
    # The main file, then after each NUL the next include: 1.xml, 2.xml, ...
    "includes.xml": "<resources><file url='1.xml'/><data name='Top'><k>v</k></data></resources>"
                    "\0<resources directload='1'><data name='Top' merge='1'><value name='A' "
                    "value='2'/></data><file url='2.xml'/></resources>"
                    "\0<resources><file url='0.xml'/><data name='Loop'/></resources>",
    "graphics.xml": "<resources>"
                    "<image name='img' url='sheet.png' frames='2' cellwidth='3' cellheight='4'/>"
                    "<pixmap name='pix' url='sheet.png' flags='masked,filtered'><scripts>"
                    "<s do='COLORIZECOPY' dest='red' r='200' g='10' b='10'/>"
                    "<s do='COPYSPRITE' src='a' dest='c' x='1' y='1' w='2' h='2'/>"
                    "</scripts></pixmap>"
                    "<sprite name='spr' url='sheet.png' x='1' y='1' w='4' h='2' ninepatch='1'/>"
                    "<spritepack name='pack' url='sheet.png'><children>"
                    "<sprite name='a' x='0' y='0' w='3' h='3'/>"
                    "<sprite name='b' x='3' y='0' w='3' h='4' frames='2' offsetLeft='1'/>"
                    "</children></spritepack>"
                    "<bitmapfont name='Default' url='font.ttf' size='12' default='1'/>"
                    "<bitmapfont name='b' url='font.ttf' size='9' flags='BOLDFONT,ITALICFONT'/>"
                    "</resources>",
}

LANGUAGE = {
    "utf8.txt": "// comment\nhello = Hello\n[menu]\nstart = Start \\n new \\t game\\\\\n"
                "quit = Quit %1 of %2\n[]\nname1 = A\nname2 = B\nname3 = \u00c4\u20ac\n",
    "latin1.txt": "x = caf\xe9\r\n[g]\ny=z\n".encode("latin-1"),
    "utf16le.txt": "\ufeffkey = value\n[grp]\nkey = other\n".encode("utf-16-le"),
    "utf16be.txt": "\ufeffa = b\nc1 = d\nc2 = e\n".encode("utf-16-be"),
}


# --- seeds that cost memory ------------------------------------------------------------------
# Each would take more than the replay's heap limit in a reader that expanded or kept it.

def entity_expansion():
    """One entity of 30,000 characters used 8,000 times, in an attribute and as text: 240 MB."""
    uses = "&e;" * 4000
    return ("<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e '%s'>]><r a='%s'><t>%s</t></r>"
            % ("x" * 30000, uses, uses))


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def text_chunks_png():
    """A 1 x 1 picture with 28 zTXt chunks of 7.9 MB each, inflated: 221 MB."""
    packed = zlib.compress(b"a" * 7900000, 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0))
            + b"".join(png_chunk(b"zTXt", b"Comment\0\0" + packed) for _ in range(28))
            + png_chunk(b"IDAT", zlib.compress(b"\0\0\0\0")) + png_chunk(b"IEND", b""))


def main():
    write("xml", "entity-expansion.xml", entity_expansion())
    write("png", "text-chunks.png", text_chunks_png())
    write("truetype", "plain.ttf", font())
    write("truetype", "giant-glyph.ttf", font(scale=32))
    os.makedirs("tests/data/fonts", exist_ok=True)
    with open("tests/data/fonts/giant-glyph.ttf", "wb") as f:
        f.write(font(scale=32))
    for folder, seeds in (("xml", XML), ("datastorage", DATASTORAGE),
                          ("definitions", DEFINITIONS), ("language", LANGUAGE)):
        for name, data in seeds.items():
            write(folder, name, data)


if __name__ == "__main__":
    main()
