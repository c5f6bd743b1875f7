#!/usr/bin/python3
"""Draws every picture of the game and writes the resource definition files.

Run from the repository root with Debian's Python and python3-pil:

    /usr/bin/python3 tools/make-game-assets.py

Everything is drawn here from simple shapes; the output (assets/gfx/...,
config/gui.xml, config/hud.xml and the person sheets) is committed, so the
build never needs this tool. The two fonts are Open Sans Regular and Open Sans Condensed Bold,
copied from fonts-open-sans with its licence: the condensed bold figures let the HUD's clock and
date share their slot (the wide bold runs them into each other). The title pictures use
fonts-dejavu-core.
"""

import math
import os
import shutil
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GFX = os.path.join(ROOT, "assets", "gfx")
CONFIG = os.path.join(ROOT, "config")
DEJAVU = "/usr/share/fonts/truetype/dejavu"
OPEN_SANS = "/usr/share/fonts/truetype/open-sans"

TILE_W = 80
TILE_H = 40
MARGIN = 11  # blank rows above and below a cut sheet; the extractor expects them
SS = 4  # supersampling factor of the smooth pictures


# --------------------------------------------------------------------------
# colour helpers


def shade(c, f):
    r, g, b = c[:3]
    a = c[3] if len(c) > 3 else 255
    return (max(0, min(255, int(r * f))), max(0, min(255, int(g * f))),
            max(0, min(255, int(b * f))), a)


def mix(c1, c2, t):
    return tuple(int(c1[i] + (c2[i] - c1[i]) * t) for i in range(3)) + (255,)


def rgba(c):
    return c if len(c) == 4 else tuple(c) + (255,)


def save(img, *parts):
    path = os.path.join(GFX, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    return path


# --------------------------------------------------------------------------
# isometric canvas


class Iso:
    """A picture with an isometric projection: u runs along the map columns
    (right and down on screen), v along the rows (left and down), z upward,
    u and v in cells, z in pixels. (ox, oy) is where (0, 0, 0) lands."""

    def __init__(self, w, h, ox, oy, scale=SS):
        self.w, self.h, self.s = w, h, scale
        self.ox, self.oy = ox, oy
        self.img = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def p(self, u, v, z=0.0):
        x = self.ox + (u - v) * TILE_W / 2
        y = self.oy + (u + v) * TILE_H / 2 - z
        return (x * self.s, y * self.s)

    def poly(self, pts, fill, outline=None):
        self.d.polygon(pts, fill=rgba(fill))
        if outline is not None:
            self.d.line(pts + [pts[0]], fill=rgba(outline), width=max(1, self.s // 2), joint="curve")

    def quad(self, corners, fill, outline=None):
        self.poly([self.p(*c) for c in corners], fill, outline)

    def box(self, u0, v0, u1, v1, z0, z1, col, edge=True):
        """A box seen from the front: top, front-left (v = v1) and
        front-right (u = u1) faces."""
        line = shade(col, 0.55) if edge else None
        self.quad([(u0, v1, z0), (u1, v1, z0), (u1, v1, z1), (u0, v1, z1)], shade(col, 0.82), line)
        self.quad([(u1, v0, z0), (u1, v1, z0), (u1, v1, z1), (u1, v0, z1)], shade(col, 0.66), line)
        self.quad([(u0, v0, z1), (u1, v0, z1), (u1, v1, z1), (u0, v1, z1)], col, line)

    def cylinder(self, u, v, r, z0, z1, col, steps=24):
        """An upright cylinder around (u, v) with radius r in cells."""
        line = shade(col, 0.55)
        cx, cy = self.p(u, v, 0)
        rx = r * TILE_W * self.s * 0.7071 * 1.41
        ry = rx / 2
        top = cy - z1 * self.s
        bot = cy - z0 * self.s
        self.d.rectangle([cx - rx, top, cx + rx, bot], fill=rgba(shade(col, 0.75)))
        self.d.ellipse([cx - rx, bot - ry, cx + rx, bot + ry], fill=rgba(shade(col, 0.75)))
        self.d.rectangle([cx, top, cx + rx, bot], fill=rgba(shade(col, 0.62)))
        self.d.pieslice([cx - rx, bot - ry, cx + rx, bot + ry], 0, 90, fill=rgba(shade(col, 0.62)))
        self.d.ellipse([cx - rx, top - ry, cx + rx, top + ry], fill=rgba(col), outline=rgba(line),
                       width=max(1, self.s // 2))

    def ellipse_at(self, u, v, z, rx, ry, col, outline=None):
        x, y = self.p(u, v, z)
        self.d.ellipse([x - rx * self.s, y - ry * self.s, x + rx * self.s, y + ry * self.s],
                       fill=rgba(col), outline=rgba(outline) if outline else None,
                       width=max(1, self.s // 2))

    def result(self):
        if self.s == 1:
            return self.img
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def sheet(tx, ty, top, scale=SS):
    """A sheet for a footprint of tx columns and ty rows with `top` pixels of
    room above it, laid out as the tile extractor cuts it: MARGIN rows above
    and below, the footprint's front corner at height - MARGIN."""
    w = (tx + ty) * TILE_W // 2
    h = MARGIN + top + (tx + ty) * TILE_H // 2 + MARGIN
    return Iso(w, h, ty * TILE_W // 2, MARGIN + top, scale)


def single(top, bottom_margin, scale=SS):
    """A one-cell picture that is drawn whole, with the footprint's bottom
    corner `bottom_margin` rows above the picture's lower edge."""
    h = top + TILE_H + bottom_margin
    return Iso(TILE_W, h, TILE_W // 2, top, scale)


# --------------------------------------------------------------------------
# ground: floor, grass, path, door


FLOOR = (196, 180, 150)
GRASS = (92, 150, 70)


def diamond(iso, col, outline=None):
    iso.quad([(0, 0), (1, 0), (1, 1), (0, 1)], col, outline)


def floor_tile():
    iso = sheet(1, 1, 0, scale=1)
    diamond(iso, FLOOR)
    d = iso.d
    # parquet planks along the columns
    for k in range(1, 4):
        a = iso.p(0, k / 4)
        b = iso.p(1, k / 4)
        d.line([a, b], fill=rgba(shade(FLOOR, 0.9)))
    for k, off in ((0, 0.3), (1, 0.7), (2, 0.45), (3, 0.15)):
        a = iso.p(off, k / 4)
        b = iso.p(off, (k + 1) / 4)
        d.line([a, b], fill=rgba(shade(FLOOR, 0.88)))
    edge = shade(FLOOR, 0.8)
    d.line([iso.p(0, 1), iso.p(0, 0), iso.p(1, 0)], fill=rgba(edge))
    return iso.result()


def ground_tile(base, decorate):
    iso = single(0, MARGIN, scale=1)
    diamond(iso, base)
    decorate(iso)
    return iso.result()


def grass_plain(iso):
    for u, v in ((0.3, 0.2), (0.7, 0.5), (0.4, 0.75), (0.8, 0.15), (0.15, 0.55)):
        x, y = iso.p(u, v)
        iso.d.line([(x, y), (x - 1, y - 3)], fill=rgba(shade(GRASS, 0.75)))
        iso.d.line([(x + 2, y), (x + 3, y - 3)], fill=rgba(shade(GRASS, 1.2)))


def grass_flowers(iso):
    grass_plain(iso)
    for u, v, c in ((0.25, 0.4, (240, 220, 80)), (0.6, 0.3, (250, 250, 250)), (0.55, 0.7, (230, 120, 160))):
        x, y = iso.p(u, v)
        iso.d.ellipse([x - 2, y - 2, x + 2, y + 1], fill=rgba(c))


def grass_stones(iso):
    grass_plain(iso)
    for u, v, r in ((0.35, 0.35, 5), (0.7, 0.6, 3)):
        x, y = iso.p(u, v)
        iso.d.ellipse([x - r, y - r * 0.6, x + r, y + r * 0.6], fill=(150, 150, 140, 255),
                      outline=(110, 110, 105, 255))


def grass_bush(iso):
    x, y = iso.p(0.5, 0.5)
    for dx, dy, r in ((-6, -4, 8), (5, -5, 7), (0, -9, 8)):
        iso.d.ellipse([x + dx - r, y + dy - r, x + dx + r, y + dy + r * 0.8],
                      fill=rgba(shade(GRASS, 0.7)), outline=rgba(shade(GRASS, 0.5)))


def grass_dark(iso):
    d = iso.d
    for k in range(1, 4):
        d.line([iso.p(k / 4, 0), iso.p(k / 4, 1)], fill=rgba(shade(GRASS, 0.92)))
    grass_plain(iso)


def path_tile():
    stone = (170, 165, 155)

    def pavers(iso):
        for k in range(1, 3):
            iso.d.line([iso.p(0, k / 3), iso.p(1, k / 3)], fill=rgba(shade(stone, 0.75)))
        for k in range(3):
            for u in ((0.5,) if k % 2 == 0 else (0.25, 0.75)):
                iso.d.line([iso.p(u, k / 3), iso.p(u, (k + 1) / 3)], fill=rgba(shade(stone, 0.75)))

    iso = single(0, MARGIN, scale=1)
    diamond(iso, GRASS)
    iso.quad([(0.18, 0), (0.82, 0), (0.82, 1), (0.18, 1)], stone)
    pavers(iso)
    return iso.result()


WALL = (226, 222, 210)
WALL_TOP = (120, 115, 105)
WALL_H = 140
LOW_H = 22
THICK = 0.08


def wall_sheet(parts):
    """parts: which edges of the cell carry a wall: "tl" (top-left edge, back),
    "tr" (top-right edge, back), "br" and "bl" (front, drawn low)."""
    iso = sheet(1, 1, WALL_H + 6)
    t = THICK
    if "tl" in parts:
        iso.box(0, 0, t, 1, 0, WALL_H, WALL)
        iso.quad([(0, 0, WALL_H), (t, 0, WALL_H), (t, 1, WALL_H), (0, 1, WALL_H)], WALL_TOP)
        # skirting board and a picture rail give the wall some scale
        iso.quad([(t, 0, 0), (t, 1, 0), (t, 1, 8), (t, 0, 8)], shade(WALL, 0.6))
    if "tr" in parts:
        iso.box(0, 0, 1, t, 0, WALL_H, WALL)
        iso.quad([(0, 0, WALL_H), (1, 0, WALL_H), (1, t, WALL_H), (0, t, WALL_H)], WALL_TOP)
        iso.quad([(0, t, 0), (1, t, 0), (1, t, 8), (0, t, 8)], shade(WALL, 0.5))
        if "window" in parts:
            # a window in every back-right wall cell makes a long glass front
            iso.quad([(0.12, t, 48), (0.88, t, 48), (0.88, t, 118), (0.12, t, 118)], (95, 95, 100))
            iso.quad([(0.15, t, 52), (0.85, t, 52), (0.85, t, 114), (0.15, t, 114)], (170, 210, 235))
            iso.quad([(0.15, t, 95), (0.85, t, 95), (0.85, t, 114), (0.15, t, 114)], (200, 230, 245))
            iso.quad([(0.48, t, 52), (0.52, t, 52), (0.52, t, 114), (0.48, t, 114)], (95, 95, 100))
            iso.quad([(0.1, t + 0.04, 46), (0.9, t + 0.04, 46), (0.9, t + 0.04, 49), (0.1, t + 0.04, 49)],
                     shade(WALL, 0.8))
    if "tl" in parts and "tr" in parts:
        iso.box(0, 0, t, t, 0, WALL_H, shade(WALL, 0.95))
    if "br" in parts:
        iso.box(1 - t, 0, 1, 1, 0, LOW_H, WALL)
        iso.quad([(1 - t, 0, LOW_H), (1, 0, LOW_H), (1, 1, LOW_H), (1 - t, 1, LOW_H)], WALL_TOP)
    if "bl" in parts:
        iso.box(0, 1 - t, 1, 1, 0, LOW_H, WALL)
        iso.quad([(0, 1 - t, LOW_H), (1, 1 - t, LOW_H), (1, 1, LOW_H), (0, 1, LOW_H)], WALL_TOP)
    return iso.result()


def door_tile():
    iso = single(LOW_H + 40, MARGIN)
    t = THICK
    # doormat on the floor, two low wall stubs and the frame of an open door
    iso.quad([(0.25, 0.55), (0.75, 0.55), (0.75, 0.95), (0.25, 0.95)], (140, 60, 50))
    iso.quad([(0.3, 0.6), (0.7, 0.6), (0.7, 0.9), (0.3, 0.9)], (165, 80, 65))
    for u0, u1 in ((0, 0.18), (0.82, 1)):
        iso.box(u0, 1 - t, u1, 1, 0, LOW_H, WALL)
    post = (110, 85, 60)
    for u in (0.16, 0.82):
        iso.box(u, 1 - t, u + 0.04, 1, 0, LOW_H + 38, post)
    iso.box(0.16, 1 - t, 0.86, 1, LOW_H + 32, LOW_H + 38, post)
    return iso.result()


# --------------------------------------------------------------------------
# decorations (drawn whole, 2 blank rows under the footprint)


def deco_canvas(top):
    return single(top, 2)


def deco_bin(view):
    iso = deco_canvas(46)
    iso.cylinder(0.5, 0.5, 0.16, 0, 26, (80, 90, 100))
    iso.ellipse_at(0.5, 0.5, 26, 9, 4.5, (40, 45, 50))
    x, y = iso.p(0.5, 0.5, 22)
    # crumpled paper sticking out, on the side the bin is turned to
    dx = {"left": -4, "right": 4, "up": 2, "down": -2}[view]
    iso.d.ellipse([x + (dx - 4) * SS, y - 6 * SS, x + (dx + 4) * SS, y], fill=(240, 240, 235, 255))
    return iso.result()


CARDBOARD = (196, 150, 96)


def carton(iso, u0, v0, u1, v1, z0, z1):
    iso.box(u0, v0, u1, v1, z0, z1, CARDBOARD)
    um = (u0 + u1) / 2
    iso.quad([(um - 0.02, v0, z1), (um + 0.02, v0, z1), (um + 0.02, v1, z1), (um - 0.02, v1, z1)],
             (220, 200, 150))


def deco_boxes1(view):
    iso = deco_canvas(60)
    flip = view in ("left", "up")
    carton(iso, 0.15, 0.2, 0.75, 0.8, 0, 24)
    if flip:
        carton(iso, 0.25, 0.3, 0.65, 0.7, 24, 44)
    else:
        carton(iso, 0.3, 0.2, 0.7, 0.6, 24, 40)
    return iso.result()


def deco_boxes2(view):
    iso = deco_canvas(50)
    order = [(0.1, 0.1, 0.5, 0.5), (0.5, 0.15, 0.9, 0.55), (0.2, 0.5, 0.6, 0.9)]
    if view in ("right", "down"):
        order = [(0.15, 0.1, 0.55, 0.5), (0.1, 0.5, 0.5, 0.9), (0.5, 0.45, 0.9, 0.85)]
    for u0, v0, u1, v1 in order:
        carton(iso, u0, v0, u1, v1, 0, 20)
    carton(iso, order[0][0] + 0.05, order[0][1] + 0.05, order[0][2], order[0][3], 20, 36)
    return iso.result()


LEAF = (70, 140, 70)
POT = (180, 90, 60)


def deco_plant1(view):
    iso = deco_canvas(84)
    iso.cylinder(0.5, 0.5, 0.17, 0, 20, POT)
    x, y = iso.p(0.5, 0.5, 20)
    s = SS
    shift = {"left": -3, "right": 3, "up": 1, "down": -1}[view]
    for dx, dy, r, f in ((-9, -18, 13, 0.85), (9, -20, 13, 0.8), (shift, -34, 15, 1.0), (0, -14, 12, 0.95)):
        iso.d.ellipse([x + (dx - r) * s, y + (dy - r) * s, x + (dx + r) * s, y + (dy + r) * s],
                      fill=rgba(shade(LEAF, f)), outline=rgba(shade(LEAF, 0.6)), width=s)
    return iso.result()


def deco_plant2(view):
    iso = deco_canvas(110)
    iso.cylinder(0.5, 0.5, 0.14, 0, 26, (90, 100, 120))
    x, y = iso.p(0.5, 0.5, 26)
    s = SS
    side = {"left": -1, "right": 1, "up": 1, "down": -1}[view]
    iso.d.line([(x, y), (x + side * 3 * s, y - 60 * s)], fill=(100, 80, 50, 255), width=3 * s)
    for ang in (-150, -115, -80, -45, -10, 200):
        a = math.radians(ang + side * 8)
        bx, by = x + side * 3 * s, y - 60 * s
        ex, ey = bx + math.cos(a) * 34 * s, by + math.sin(a) * 22 * s + 10 * s
        mx, my = (bx + ex) / 2, (by + ey) / 2 - 10 * s
        iso.d.line([(bx, by), (mx, my), (ex, ey)], fill=rgba(shade(LEAF, 0.9)), width=5 * s,
                   joint="curve")
    return iso.result()


# --------------------------------------------------------------------------
# production desks


DESK = (170, 130, 90)
DESK_TOP = (205, 170, 125)
DESK_H = 40


def desk_surface(iso, u0, v0, u1, v1):
    iso.box(u0, v0, u1, v1, 0, DESK_H - 4, shade(DESK, 0.9))
    iso.box(u0 - 0.03, v0 - 0.03, u1 + 0.03, v1 + 0.03, DESK_H - 4, DESK_H, DESK_TOP)


def desk_frame(view):
    """Footprint size, the desk's cell range and which side faces the seat:
    down/up views are 2 columns x 1 row, left/right 1 column x 2 rows."""
    if view in ("down", "up"):
        return 2, 1
    return 1, 2


# Where the worker stands at each view of a two-cell desk: the axis across the desk that points
# at the seat, its sign, and the seat's place along the desk. The game seats the worker of a
# "down" desk in front of its first column, of an "up" desk behind its second column, of a "left"
# desk beside its second row and of a "right" desk behind its first row.
WORK_SIDE = {"down": ("v", 1, 0.5), "up": ("v", -1, 1.5), "left": ("u", 1, 1.5), "right": ("u", -1, 0.5)}

# The things a worker handles; they lie on the seat's side of each device.
KEYBOARD = (215, 215, 210)
FADER_CAP = (220, 220, 225)
PENCIL_LEDGE = (200, 70, 60)


class DeskTop:
    """Desk-top coordinates seen from the worker: a runs along the desk, d across it from the
    desk's middle toward the seat. The seat lies on the viewer's side when it is toward +u or
    +v; then the far parts are drawn first, otherwise the near ones."""

    def __init__(self, iso, view, tx, ty):
        self.iso = iso
        self.axis, self.sign, self.seat = WORK_SIDE[view]
        self.cu, self.cv = tx / 2, ty / 2
        self.mid = (tx if self.axis == "v" else ty) / 2
        self.seat_in_front = self.sign > 0

    def uv(self, a, d):
        if self.axis == "v":
            return a, self.cv + self.sign * d
        return self.cu + self.sign * d, a

    def box(self, a0, a1, d0, d1, z0, z1, col, edge=True):
        u0, v0 = self.uv(a0, d0)
        u1, v1 = self.uv(a1, d1)
        self.iso.box(min(u0, u1), min(v0, v1), max(u0, u1), max(v0, v1), z0, z1, col, edge)

    def quad(self, corners, col, outline=None):
        self.iso.quad([self.uv(a, d) + (z,) for a, d, z in corners], col, outline)

    def face(self, a0, a1, d, z0, z1, col):
        """An upright rectangle across the desk at distance d."""
        self.quad([(a0, d, z0), (a1, d, z0), (a1, d, z1), (a0, d, z1)], col)

    def back_to_front(self, far_parts, near_parts):
        for paint in (far_parts + near_parts if self.seat_in_front else near_parts + far_parts):
            paint()


def device_on_desk(iso, kind, view, on, tx, ty):
    """Draws the device standing on a desk of tx x ty cells, its working side toward the seat
    (+v for "down", -v for "up", +u for "left", -u for "right") and moved along the desk toward
    the seat's end."""
    w = DeskTop(iso, view, tx, ty)
    a = w.mid + (w.seat - w.mid) * 0.35  # the device's middle along the desk
    z = DESK_H
    if kind == "computer":
        # narrow enough to stand right in front of the worker
        a = w.mid + (w.seat - w.mid) * 0.7
        inner = 1 if w.seat < w.mid else -1  # toward the desk's middle
        casing = (150, 152, 160)

        def monitor():
            # a flat screen on a foot; from behind its cover with vent slits shows
            w.box(a - 0.16, a + 0.16, -0.34, -0.06, z, z + 2, shade(casing, 0.8))
            cover = lambda: w.box(a - 0.28, a + 0.28, -0.3, -0.2, z + 20, z + 44, shade(casing, 0.9))
            if w.seat_in_front:
                cover()
            w.box(a - 0.05, a + 0.05, -0.24, -0.16, z + 2, z + 14, shade(casing, 0.8))
            w.box(a - 0.42, a + 0.42, -0.2, -0.1, z + 12, z + 52, casing)
            if w.seat_in_front:
                w.face(a - 0.39, a + 0.39, -0.099, z + 14, z + 50, (25, 25, 30))
                w.face(a - 0.35, a + 0.35, -0.098, z + 17, z + 47, (90, 170, 235) if on else (40, 48, 58))
                if on:
                    for k in range(3):
                        zz = z + 42 - k * 7
                        w.face(a - 0.28, a + 0.1 - k * 0.08, -0.097, zz - 3, zz, (230, 245, 255))
            else:
                cover()
                for k in range(4):
                    zz = z + 38 - k * 5
                    w.face(a - 0.2, a + 0.2, -0.301, zz, zz + 2, shade(casing, 0.55))

        def keyboard():
            w.box(a - 0.3, a + 0.3, 0.14, 0.34, z, z + 3, KEYBOARD)
            m = a + inner * 0.44
            w.box(m - 0.04, m + 0.04, 0.18, 0.3, z, z + 3, KEYBOARD)

        w.back_to_front([monitor], [keyboard])
    elif kind == "soundpult":
        body = (70, 70, 80)
        half = 0.72
        w.box(a - half, a + half, -0.32, 0.3, z, z + 6, body)

        def bridge():
            # the meter bridge on the far side, its lights on top
            w.box(a - half, a + half, -0.32, -0.1, z + 6, z + 14, shade(body, 1.1))
            for k in range(8):
                aa = a - half + 0.1 + k * 0.17
                led = [(80, 220, 90), (240, 200, 60), (230, 70, 60)][k % 3] if on else (50, 55, 50)
                w.quad([(aa, -0.14, z + 14), (aa + 0.08, -0.14, z + 14),
                        (aa + 0.08, -0.28, z + 14), (aa, -0.28, z + 14)], led)

        def faders():
            for k in range(8):
                aa = a - half + 0.1 + k * 0.17
                w.quad([(aa + 0.02, -0.02, z + 6), (aa + 0.06, -0.02, z + 6),
                        (aa + 0.06, 0.26, z + 6), (aa + 0.02, 0.26, z + 6)], (30, 30, 35))
            caps = range(8) if w.seat_in_front else range(7, -1, -1)
            for k in caps:
                aa = a - half + 0.1 + k * 0.17
                fd = 0.02 + 0.08 * ((k * 7) % 3)
                w.box(aa - 0.02, aa + 0.1, fd, fd + 0.09, z + 6, z + 10, FADER_CAP)

        w.back_to_front([bridge], [faders])
    elif kind == "lightbox":
        glow = (255, 250, 215) if on else (150, 150, 145)
        frame = (200, 200, 205)
        line = shade(frame, 0.55)
        half = 0.6
        near, back = 0.3, -0.34
        low, high = z + 6, z + 15
        far_end = a + (half + 0.12) * (1 if w.seat < w.mid else -1)  # just past the plate's far end
        w.box(a - half, a + half, back, near, z, z + 5, frame)

        def lamp():
            lu, lv = w.uv(far_end, back + 0.02)
            iso.box(lu - 0.06, lv - 0.06, lu + 0.06, lv + 0.06, z, z + 34, (60, 60, 70))
            iso.ellipse_at(lu, lv, z + 38, 9, 5, (250, 230, 120) if on else (90, 90, 95), (50, 50, 55))

        def rise():
            w.quad([(a - half, back, z + 5), (a + half, back, z + 5), (a + half, back, high),
                    (a - half, back, high)], shade(frame, 0.7), line)

        def table():
            # the drawing plate, tilted up away from the seat, with two sheets on it
            def at(t, aa):
                return (aa, near + (back - near) * t, low + (high - low) * t)
            w.quad([at(0, a - half), at(0, a + half), at(1, a + half), at(1, a - half)], frame, line)
            w.quad([at(0.08, a - half + 0.07), at(0.08, a + half - 0.07), at(0.92, a + half - 0.07),
                    at(0.92, a - half + 0.07)], glow)
            for k in range(2):
                a0 = a - 0.42 + k * 0.47
                w.quad([at(0.25, a0), at(0.25, a0 + 0.32), at(0.75, a0 + 0.32), at(0.75, a0)],
                       (235, 235, 230) if on else (175, 175, 170))
            w.quad([(a + half, back, z + 5), (a + half, near, z + 5), (a + half, near, low),
                    (a + half, back, high)], shade(frame, 0.8), line)

        def ledge():
            w.box(a - half, a + half, near, near + 0.08, z + 5, z + 9, PENCIL_LEDGE)

        for paint in ([lamp, rise, table, ledge] if w.seat_in_front else [ledge, table, rise, lamp]):
            paint()


def desk_sheet(kind, view, on):
    tx, ty = desk_frame(view)
    iso = sheet(tx, ty, 80)
    desk_surface(iso, 0.08, 0.08, tx - 0.08, ty - 0.08)
    device_on_desk(iso, kind, view, on, tx, ty)
    return iso.result()


MINI_EMPTY = {"down": (0, 1), "right": (0, 0), "left": (1, 1), "up": (1, 0)}
# The worker stands on the bench's empty cell and faces the cell that holds the model.
MINI_FACING = {"down": (0, -1), "right": (1, 0), "left": (-1, 0), "up": (0, 1)}


def miniature_sheet(view, on):
    iso = sheet(2, 2, 90)
    eu, ev = MINI_EMPTY[view]
    cells = [(u, v) for v in range(2) for u in range(2) if (u, v) != (eu, ev)]
    # an L-shaped work bench over the three used cells, back to front
    for u, v in sorted(cells, key=lambda c: c[0] + c[1]):
        iso.box(u + 0.05, v + 0.05, u + 0.95, v + 0.95, 0, DESK_H - 4, shade(DESK, 0.9))
    for u, v in sorted(cells, key=lambda c: c[0] + c[1]):
        iso.quad([(u, v, DESK_H), (u + 1, v, DESK_H), (u + 1, v + 1, DESK_H), (u, v + 1, DESK_H)], DESK_TOP)
    # the model right in front of the worker: a small landscape with houses
    fu, fv = MINI_FACING[view]
    mu, mv = eu + fu, ev + fv
    iso.quad([(mu + 0.1, mv + 0.1, DESK_H + 1), (mu + 0.9, mv + 0.1, DESK_H + 1),
              (mu + 0.9, mv + 0.9, DESK_H + 1), (mu + 0.1, mv + 0.9, DESK_H + 1)], (110, 165, 90))
    iso.box(mu + 0.2, mv + 0.25, mu + 0.45, mv + 0.5, DESK_H + 1, DESK_H + 14, (230, 220, 200))
    iso.box(mu + 0.55, mv + 0.5, mu + 0.8, mv + 0.75, DESK_H + 1, DESK_H + 10, (200, 120, 100))
    iso.ellipse_at(mu + 0.3, mv + 0.75, DESK_H + 10, 6, 6, (60, 120, 60), (40, 80, 40))
    # a clay figure beside the worker, and a lamp on the cell diagonally across, leaning toward
    # the model
    su, sv = [c for c in cells if c not in ((mu, mv), (1 - eu, 1 - ev))][0]
    iso.cylinder(su + 0.5, sv + 0.5, 0.1, DESK_H, DESK_H + 10, (200, 100, 60))
    iso.ellipse_at(su + 0.5, sv + 0.5, DESK_H + 16, 5, 5, (230, 180, 140), (150, 100, 70))
    du, dv = 1 - eu, 1 - ev
    lu, lv = du + 0.5 + (mu - du) * 0.3, dv + 0.5 + (mv - dv) * 0.3
    iso.box(lu - 0.05, lv - 0.05, lu + 0.05, lv + 0.05, DESK_H, DESK_H + 60, (60, 60, 70))
    iso.ellipse_at(lu, lv, DESK_H + 62, 12, 6, (250, 230, 120) if on else (90, 90, 95), (50, 50, 55))
    if on:
        x, y = iso.p(mu + 0.5, mv + 0.5, DESK_H + 1)
        glow = Image.new("RGBA", iso.img.size, (0, 0, 0, 0))
        ImageDraw.Draw(glow).ellipse([x - 30 * SS, y - 15 * SS, x + 30 * SS, y + 15 * SS], fill=(255, 240, 150, 70))
        iso.img.alpha_composite(glow)
    return iso.result()


# --------------------------------------------------------------------------
# persons


FRAME_W, FRAME_H = 80, 240
# The game draws a frame with its top 188 rows above the screen point of the person's cell (12
# below the tile's lower edge, minus the frame's height), so the soles (FEET_Y - 2) stand on the
# centre of the cell's diamond, 20 rows below that point.
FEET_Y = 210

LOOKS = [
    # folder, sprite base, female, skin, hair, hair style, shirt, trousers
    ("man1", "unit_Man_Office", False, (236, 200, 170), (70, 50, 35), "short", (240, 240, 240), (50, 60, 80)),
    ("man2", "unit_grpMan2", False, (200, 150, 110), (30, 25, 20), "short", (70, 110, 170), (60, 60, 60)),
    ("man3", "unit_grpMan3", False, (150, 100, 70), (20, 20, 20), "bald", (200, 80, 70), (90, 80, 60)),
    ("man4", "unit_grpMan4", False, (240, 210, 180), (200, 160, 80), "spiky", (90, 150, 90), (40, 45, 60)),
    ("man5", "unit_grpMan5", False, (225, 190, 150), (40, 30, 25), "short", (230, 200, 90), (70, 70, 90)),
    ("man6", "unit_grpMan6", False, (110, 75, 55), (15, 15, 15), "spiky", (140, 90, 160), (50, 50, 55)),
    ("woman1", "unit_grpWoman", True, (236, 200, 170), (150, 80, 40), "long", (200, 90, 120), (50, 60, 90)),
    ("woman2", "unit_grpWoman2", True, (180, 130, 95), (25, 20, 20), "bun", (80, 160, 170), (60, 60, 70)),
    ("woman3", "unit_grpWoman3", True, (240, 215, 190), (230, 200, 120), "long", (120, 120, 200), (70, 55, 50)),
    ("woman4", "unit_grpWoman4", True, (130, 90, 65), (30, 20, 15), "bob", (240, 160, 60), (40, 40, 50)),
    ("woman5", "unit_grpWoman5", True, (225, 185, 150), (110, 40, 30), "bob", (90, 170, 110), (80, 70, 90)),
]

DIRECTIONS = ["down", "up", "left", "right"]


def draw_person(d, s, look, direction, phase, walking, blink):
    """Draws one figure into a supersampled frame. `phase` runs 0..1 over a
    walk cycle or an idle loop."""
    _, _, female, skin, hair, style, shirt, trousers = look
    front = direction in ("down", "right")
    facing = -1 if direction in ("down", "left") else 1  # screen side the figure turns to
    cx = FRAME_W / 2
    swing = math.sin(phase * 2 * math.pi) if walking else 0.0
    bob = abs(math.sin(phase * 2 * math.pi)) * 2 if walking else (1 if phase > 0.5 else 0)
    hip = FEET_Y - 52
    top_y = FEET_Y - 120 + bob * 0.5

    def P(x, y):
        return (x * s, y * s)

    def rect(x0, y0, x1, y1, col, r=2):
        d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s], radius=r * s, fill=rgba(col),
                            outline=rgba(shade(col, 0.6)), width=s)

    # shadow on the floor
    d.ellipse([P(cx - 16, FEET_Y - 4), P(cx + 16, FEET_Y + 5)], fill=(0, 0, 0, 60))
    # legs and shoes; the back leg is drawn darker
    shoe = (40, 35, 30)
    for side, k in ((-1, 1.0), (1, 0.85)):
        step = swing * 7 * side
        lx = cx + side * 5 + step * facing * 0.5
        col = shade(trousers, k)
        if female and style in ("long", "bob") and not walking and False:
            continue
        rect(lx - 4, hip - 2, lx + 4, FEET_Y - 4 - max(0, step) * 0.3, col, 2)
        rect(lx - 5 + facing * 2, FEET_Y - 8 - max(0, step) * 0.3, lx + 5 + facing * 2,
             FEET_Y - 2 - max(0, step) * 0.3, shoe, 2)
    if female:
        # a skirt over the upper legs
        d.polygon([P(cx - 11, hip - 6), P(cx + 11, hip - 6), P(cx + 14, hip + 16), P(cx - 14, hip + 16)],
                  fill=rgba(shade(trousers, 1.1)), outline=rgba(shade(trousers, 0.6)))
    # body
    body_top = top_y + 30
    rect(cx - 12, body_top, cx + 12, hip + 2, shirt, 5)
    if front:
        # collar or a tie on the front side
        d.polygon([P(cx - 4, body_top), P(cx + 4, body_top), P(cx, body_top + 6)], fill=rgba(shade(shirt, 0.7)))
    # arms swing against the legs
    for side in (-1, 1):
        a = -swing * 6 * side if walking else 0
        ax = cx + side * 14
        col = shade(shirt, 0.9 if side == facing else 0.8)
        d.line([P(ax, body_top + 4), P(ax + a * 0.4 * facing, body_top + 20), P(ax + a * facing, body_top + 34)],
               fill=rgba(col), width=7 * s, joint="curve")
        d.ellipse([P(ax + a * facing - 3.5, body_top + 31), P(ax + a * facing + 3.5, body_top + 38)], fill=rgba(skin))
    # neck and head
    rect(cx - 3, top_y + 24, cx + 3, top_y + 31, skin, 1)
    hx = cx + facing * 1.5
    d.ellipse([P(hx - 11, top_y), P(hx + 11, top_y + 26)], fill=rgba(skin), outline=rgba(shade(skin, 0.7)), width=s)
    # hair
    hc = rgba(hair)
    if style != "bald" or not front:
        if style == "bald":
            d.chord([P(hx - 11, top_y + 2), P(hx + 11, top_y + 26)], 180, 360, fill=rgba(shade(skin, 0.9)))
        elif front:
            d.chord([P(hx - 12, top_y - 2), P(hx + 12, top_y + 18)], 180, 360, fill=hc)
        else:
            d.ellipse([P(hx - 12, top_y - 2), P(hx + 12, top_y + 24)], fill=hc)
    if style == "spiky":
        for k in range(5):
            x = hx - 10 + k * 5
            d.polygon([P(x - 3, top_y + 3), P(x + 1, top_y - 6), P(x + 4, top_y + 3)], fill=hc)
    elif style == "long":
        d.rectangle([P(hx - 12, top_y + 8), P(hx - 7, top_y + 40)], fill=hc)
        d.rectangle([P(hx + 7, top_y + 8), P(hx + 12, top_y + 40)], fill=hc)
        if not front:
            d.rectangle([P(hx - 12, top_y + 10), P(hx + 12, top_y + 40)], fill=hc)
    elif style == "bob":
        d.rectangle([P(hx - 13, top_y + 6), P(hx - 8, top_y + 24)], fill=hc)
        d.rectangle([P(hx + 8, top_y + 6), P(hx + 13, top_y + 24)], fill=hc)
        if not front:
            d.rectangle([P(hx - 13, top_y + 8), P(hx + 13, top_y + 24)], fill=hc)
    elif style == "bun":
        d.ellipse([P(hx - 6 - facing * 3, top_y - 9), P(hx + 6 - facing * 3, top_y + 2)], fill=hc)
    # face on the front side
    if front:
        ex = hx + facing * 2
        if blink:
            d.line([P(ex - 6, top_y + 13), P(ex - 2, top_y + 13)], fill=(30, 30, 30, 255), width=s)
            d.line([P(ex + 2, top_y + 13), P(ex + 6, top_y + 13)], fill=(30, 30, 30, 255), width=s)
        else:
            for ox in (-4, 4):
                d.ellipse([P(ex + ox - 1.6, top_y + 11), P(ex + ox + 1.6, top_y + 15)], fill=(30, 30, 30, 255))
        d.arc([P(ex - 4, top_y + 15), P(ex + 4, top_y + 21)], 20, 160, fill=(120, 60, 50, 255), width=s)


def person_frame(look, direction, k, walking):
    s = SS
    img = Image.new("RGBA", (FRAME_W * s, FRAME_H * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if walking:
        draw_person(d, s, look, direction, k / 8.0, True, False)
    else:
        draw_person(d, s, look, direction, k / 5.0, False, k == 0)
    return img.resize((FRAME_W, FRAME_H), Image.LANCZOS)


def avatar(look, size):
    s = SS
    img = Image.new("RGBA", (size * s, size * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, size * s, size * s], fill=(225, 230, 235, 255))
    # draw the figure's upper body scaled into the square
    fig = Image.new("RGBA", (FRAME_W * s, FRAME_H * s), (0, 0, 0, 0))
    draw_person(ImageDraw.Draw(fig), s, look, "down", 0, False, False)
    top = (FEET_Y - 124) * s
    crop = fig.crop((10 * s, top, 70 * s, top + 60 * s)).resize((size * s, size * s), Image.LANCZOS)
    img.alpha_composite(crop)
    return img.resize((size, size), Image.LANCZOS)


def person_sheet(look):
    rows = [("walk", dname, 8) for dname in DIRECTIONS] + [("idle", dname, 5) for dname in DIRECTIONS]
    av, avs = 64, 30
    sheet_img = Image.new("RGBA", (8 * FRAME_W, len(rows) * FRAME_H + av), (0, 0, 0, 0))
    children = []
    for r, (kind, dname, count) in enumerate(rows):
        for k in range(count):
            frame = person_frame(look, dname, k, kind == "walk")
            x, y = k * FRAME_W, r * FRAME_H
            sheet_img.alpha_composite(frame, (x, y))
            children.append(("%s_%s_%s_%d" % (look[1], kind, dname, k + 1), x, y, FRAME_W, FRAME_H))
    y = len(rows) * FRAME_H
    sheet_img.alpha_composite(avatar(look, av), (0, y))
    children.append((look[1] + "_avatar", 0, y, av, av))
    sheet_img.alpha_composite(avatar(look, avs), (av, y))
    children.append((look[1] + "_avatar_small", av, y, avs, avs))
    return sheet_img, children


# --------------------------------------------------------------------------
# GUI pieces: nine-patch sprites carry a one-pixel marker frame


def ninepatch(body, stretch, content):
    """Adds the marker frame to a picture: stretch = (left, top, right,
    bottom) border widths that stay fixed; content = distances of the content
    area from the picture's edges."""
    w, h = body.size
    img = Image.new("RGBA", (w + 2, h + 2), (0, 0, 0, 0))
    img.paste(body, (1, 1))
    px = img.load()
    black = (0, 0, 0, 255)
    l, t, r, b = stretch
    for x in range(1 + l, 1 + w - r):
        px[x, 0] = black
    for y in range(1 + t, 1 + h - b):
        px[0, y] = black
    l, t, r, b = content
    for x in range(1 + l, 1 + w - r):
        px[x, h + 1] = black
    for y in range(1 + t, 1 + h - b):
        px[w + 1, y] = black
    return img


def rounded(w, h, fill, outline, radius, width=1, gradient=None, shine=False):
    s = SS
    img = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w * s - 1, h * s - 1], radius=radius * s, fill=rgba(fill),
                        outline=rgba(outline) if outline else None, width=width * s)
    if gradient:
        mask = Image.new("L", img.size, 0)
        ImageDraw.Draw(mask).rounded_rectangle([width * s, width * s, w * s - 1 - width * s, h * s - 1 - width * s],
                                               radius=max(0, radius - width) * s, fill=255)
        grad = Image.new("RGBA", img.size)
        gd = ImageDraw.Draw(grad)
        for y in range(h * s):
            gd.line([(0, y), (w * s, y)], fill=rgba(mix(gradient[0], gradient[1], y / (h * s - 1))))
        img.paste(grad, (0, 0), mask)
    if shine:
        d.line([(radius * s, (width + 1) * s), (w * s - radius * s, (width + 1) * s)],
               fill=(255, 255, 255, 140), width=s)
    return img.resize((w, h), Image.LANCZOS)


def button(base, state):
    top, bottom = base
    if state == "hover":
        top, bottom = shade(top, 1.06), shade(bottom, 1.08)
    elif state == "active":
        top, bottom = shade(bottom, 0.95), shade(top, 0.95)
    body = rounded(40, 28, top, shade(bottom, 0.6), 5, 1, (top, bottom), shine=(state != "active"))
    return ninepatch(body, (7, 7, 7, 7), (6, 4, 6, 4))


def arrow_icon(direction, size=12, col=(60, 60, 70)):
    s = SS
    img = Image.new("RGBA", (size * s, size * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    m = 2 * s
    n = size * s
    pts = {"Up": [(m, n - m * 1.5), (n / 2, m * 1.5), (n - m, n - m * 1.5)],
           "Down": [(m, m * 1.5), (n / 2, n - m * 1.5), (n - m, m * 1.5)],
           "Left": [(n - m * 1.5, m), (m * 1.5, n / 2), (n - m * 1.5, n - m)],
           "Right": [(m * 1.5, m), (n - m * 1.5, n / 2), (m * 1.5, n - m)]}[direction]
    d.polygon(pts, fill=rgba(col))
    return img.resize((size, size), Image.LANCZOS)


def tooltip_arrow(direction):
    w, h = (14, 8) if direction in ("up", "down") else (8, 14)
    s = SS
    img = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    W, H = w * s - 1, h * s - 1
    pts = {"up": [(0, H), (W / 2, 0), (W, H)], "down": [(0, 0), (W / 2, H), (W, 0)],
           "left": [(W, 0), (0, H / 2), (W, H)], "right": [(0, 0), (W, H / 2), (0, H)]}[direction]
    d.polygon(pts, fill=(250, 248, 235, 255), outline=(120, 115, 100, 255))
    return img.resize((w, h), Image.LANCZOS)


class Packer:
    """Shelf packing of named pictures into one sheet."""

    def __init__(self, width):
        self.width = width
        self.items = []
        self.x = self.y = self.row_h = 0

    def add(self, name, img, **extra):
        w, h = img.size
        if self.x + w > self.width:
            self.x, self.y, self.row_h = 0, self.y + self.row_h + 1, 0
        self.items.append((name, self.x, self.y, img, extra))
        self.x += w + 1
        self.row_h = max(self.row_h, h)

    def image(self):
        h = self.y + self.row_h
        out = Image.new("RGBA", (self.width, h), (0, 0, 0, 0))
        for _, x, y, img, _ in self.items:
            out.alpha_composite(img, (x, y))
        return out


def pack_xml(pack_name, url, packer, comment):
    lines = ['\t<!-- %s -->' % comment,
             '\t<spritepack name="%s" url="%s">' % (pack_name, url), '\t\t<children>']
    for name, x, y, img, extra in packer.items:
        attrs = 'name="%s" x="%d" y="%d" w="%d" h="%d"' % (name, x, y, img.size[0], img.size[1])
        for k, v in extra.items():
            attrs += ' %s="%s"' % (k, v)
        lines.append('\t\t\t<sprite %s />' % attrs)
    lines += ['\t\t</children>', '\t</spritepack>']
    return lines


def write_xml(path, body_lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<resources>\n')
        f.write("\n".join(body_lines) + "\n")
        f.write("</resources>\n")


def make_gui():
    p = Packer(256)
    styles = {
        "gfx_gui_button.default": ((235, 235, 240), (200, 202, 212)),
        "gfx_gui_button.datasheet": ((245, 240, 225), (215, 205, 180)),
        "gfx_gui_button.datasheet.positive": ((200, 235, 185), (150, 200, 130)),
        "gfx_gui_button.datasheet.negative": ((240, 200, 190), (205, 140, 125)),
    }
    for name, base in styles.items():
        p.add(name, button(base, "normal"), ninepatch=1)
        p.add(name + ".hover", button(base, "hover"), ninepatch=1)
        p.add(name + ".active", button(base, "active"), ninepatch=1)
    for name in ("gfx_gui_button.round", "gfx_gui_button.rounded"):
        for state, suffix in (("normal", ""), ("hover", ".hover"), ("active", ".active")):
            top, bottom = (240, 240, 245), (200, 202, 212)
            if state == "hover":
                top, bottom = (250, 250, 255), (215, 218, 228)
            elif state == "active":
                top, bottom = (195, 198, 208), (230, 230, 238)
            r = 10 if name.endswith("round") else 5
            body = rounded(22, 22, top, (120, 122, 135), r, 1, (top, bottom))
            p.add(name + suffix, ninepatch(body, (9, 9, 9, 9), (3, 3, 3, 3)), ninepatch=1)
    for dname in ("Up", "Down", "Left", "Right"):
        p.add("gfx_gui_icon_arrow" + dname, arrow_icon(dname))
    p.add("gfx_gui_panel", ninepatch(rounded(32, 32, (238, 236, 228), (140, 135, 120), 6, 1), (8, 8, 8, 8),
                                      (6, 6, 6, 6)), ninepatch=1)
    p.add("gfx_gui_tooltip.bg", ninepatch(rounded(24, 24, (250, 248, 235), (120, 115, 100), 4, 1), (6, 6, 6, 6),
                                           (5, 4, 5, 4)), ninepatch=1)
    for dname in ("up", "down", "left", "right"):
        p.add("gfx_gui_tooltip.arrow." + dname, tooltip_arrow(dname))
    p.add("gfx_gui_slider.gauge", ninepatch(rounded(16, 10, (190, 190, 198), (120, 120, 130), 4, 1), (5, 4, 5, 4),
                                             (0, 0, 0, 0)), ninepatch=1)
    p.add("gfx_gui_slider.gauge.filled", ninepatch(rounded(16, 10, (120, 170, 220), (70, 110, 160), 4, 1),
                                                    (5, 4, 5, 4), (0, 0, 0, 0)), ninepatch=1)
    p.add("gfx_gui_slider.handle", ninepatch(rounded(14, 14, (245, 245, 250), (100, 100, 115), 5, 1,
                                                     ((250, 250, 255), (205, 208, 220))), (5, 5, 5, 5), (0, 0, 0, 0)),
          ninepatch=1)
    p.add("gfx_gui_slider.handle.active", ninepatch(rounded(14, 14, (215, 218, 228), (90, 90, 105), 5, 1,
                                                            ((205, 208, 220), (240, 240, 248))), (5, 5, 5, 5),
                                                    (0, 0, 0, 0)), ninepatch=1)
    save(p.image(), "gui", "gui.png")
    write_xml(os.path.join(CONFIG, "gui.xml"),
              pack_xml("gfx_gui_pack", "assets/gfx/gui/gui.png", p, "buttons, panels, tooltips and sliders"))


def bar(col, w=24, h=12):
    body = rounded(w, h, col, shade(col, 0.6), 3, 1, (shade(col, 1.12), shade(col, 0.9)))
    return ninepatch(body, (4, 4, 4, 4), (3, 0, 3, 0))


def make_hud():
    p = Packer(256)
    # top bar: a dark band with a lighter lower edge; 40 px in all, shadow included, because the
    # person lists and their scroll arrows begin right below it at y = 40
    band = Image.new("RGBA", (48, 40), (0, 0, 0, 0))
    bd = ImageDraw.Draw(band)
    for y in range(36):
        bd.line([(0, y), (47, y)], fill=rgba(mix((60, 70, 80), (35, 40, 48), y / 35)))
    bd.line([(0, 36), (47, 36)], fill=(150, 160, 170, 255))
    bd.line([(0, 37), (47, 37)], fill=(20, 22, 26, 255))
    bd.rectangle([0, 38, 47, 39], fill=(0, 0, 0, 70))
    p.add("gfx_hud_top", ninepatch(band, (4, 4, 4, 4), (4, 4, 4, 4)), ninepatch=1)
    # dark, so the light tints of the slots keep the white HUD texts readable
    p.add("gfx_hud_top_main_bg", ninepatch(rounded(24, 31, (92, 104, 118), None, 5, 1, ((104, 116, 130), (78, 88, 100))),
                                            (6, 6, 6, 6), (4, 4, 4, 4)), ninepatch=1)
    frame = Image.new("RGBA", (32, 40), (0, 0, 0, 0))
    fd = ImageDraw.Draw(frame)
    fd.rounded_rectangle([0, 6, 31, 39], radius=6, outline=(30, 34, 40, 255), width=2)
    fd.rounded_rectangle([2, 8, 29, 37], radius=5, outline=(170, 180, 190, 255), width=1)
    p.add("gfx_hud_top_main", ninepatch(frame, (8, 10, 8, 10), (6, 6, 6, 6)), ninepatch=1)
    # datasheet skin
    paper = (246, 243, 234)
    p.add("gfx_datasheet_border",
          ninepatch(rounded(32, 32, (0, 0, 0, 0), (90, 85, 75), 6, 2), (8, 8, 8, 12), (7, 8, 7, 12)),
          ninepatch=1)
    p.add("gfx_datasheet_content_1_top", ninepatch(rounded(20, 20, (215, 205, 180), None, 3), (4, 4, 4, 4),
                                                    (4, 2, 4, 2)), ninepatch=1)
    p.add("gfx_datasheet_content_1", ninepatch(Image.new("RGBA", (12, 12), rgba(paper)), (3, 3, 3, 3), (3, 3, 3, 3)),
          ninepatch=1)
    p.add("gfx_datasheet_content_1_bottom", ninepatch(rounded(20, 20, shade(paper, 0.95), None, 3), (4, 4, 4, 4),
                                                       (4, 2, 4, 2)), ninepatch=1)
    p.add("gfx_datasheet_content_2", ninepatch(Image.new("RGBA", (12, 12), rgba(shade(paper, 0.97))), (3, 3, 3, 3),
                                                (3, 3, 3, 3)), ninepatch=1)
    for box, col in (("neutral", (235, 232, 222)), ("good", (215, 235, 205)), ("bad", (240, 210, 205)),
                     ("warning", (245, 230, 200))):
        p.add("gfx_datasheet_box_" + box, ninepatch(rounded(20, 20, col, shade(col, 0.7), 3, 1), (4, 4, 4, 4),
                                                     (4, 3, 4, 3)), ninepatch=1)
    for name, col in (("bar", (110, 180, 90)), ("bar_project", (90, 150, 210))):
        p.add("gfx_datasheet_%s_unfilled" % name, bar((200, 198, 190)), ninepatch=1)
        p.add("gfx_datasheet_%s_filled" % name, bar(col), ninepatch=1)
    save(p.image(), "hud", "hud.png")
    save(mouse_cursor(4), "hud", "mousecursor.png")
    lines = pack_xml("gfx_hud_pack", "assets/gfx/hud/hud.png", p, "HUD bar and the datasheet skin")
    lines += ['\t<!-- in-game mouse cursor: 4 frames of 32 x 32 -->',
              '\t<sprite name="gfx_mousecursor" url="assets/gfx/hud/mousecursor.png" frames="4" />']
    write_xml(os.path.join(CONFIG, "hud.xml"), lines)


def cursor_frame(kind, hotspot):
    s = SS
    img = Image.new("RGBA", (32 * s, 32 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    hx, hy = hotspot
    white, black = (255, 255, 255, 255), (20, 20, 25, 255)
    if kind == "arrow":
        pts = [(0, 0), (0, 17), (4, 13), (7, 20), (10, 19), (7, 12), (12, 12)]
        d.polygon([((hx + x) * s, (hy + y) * s) for x, y in pts], fill=white, outline=black, width=s)
    elif kind == "hand":
        x0, y0 = hx - 3, hy
        d.rounded_rectangle([x0 * s, y0 * s, (x0 + 6) * s, (y0 + 14) * s], radius=3 * s, fill=white,
                            outline=black, width=s)
        d.rounded_rectangle([(x0 - 2) * s, (y0 + 9) * s, (x0 + 14) * s, (y0 + 22) * s], radius=4 * s,
                            fill=white, outline=black, width=s)
    elif kind == "grab":
        x0, y0 = hx - 8, hy - 8
        d.rounded_rectangle([x0 * s, y0 * s, (x0 + 18) * s, (y0 + 16) * s], radius=5 * s, fill=white,
                            outline=black, width=s)
        for k in range(3):
            d.line([((x0 + 5 + k * 4) * s, (y0 + 2) * s), ((x0 + 5 + k * 4) * s, (y0 + 7) * s)], fill=black,
                   width=s)
    elif kind == "cross":
        for dx, dy in ((1, 0), (0, 1)):
            d.line([((hx - 9 * dx) * s, (hy - 9 * dy) * s), ((hx + 9 * dx) * s, (hy + 9 * dy) * s)], fill=black,
                   width=4 * s)
            d.line([((hx - 8 * dx) * s, (hy - 8 * dy) * s), ((hx + 8 * dx) * s, (hy + 8 * dy) * s)], fill=white,
                   width=2 * s)
    return img.resize((32, 32), Image.LANCZOS)


def mouse_cursor(frames):
    if frames == 4:
        # hot spots as the in-game screen offsets the frames
        specs = [("arrow", (9, 2)), ("hand", (11, 8)), ("grab", (11, 16)), ("hand", (11, 8))]
    else:
        # the start and game-over screens draw frame 1 centred on the mouse
        specs = [("arrow", (9, 2)), ("arrow", (16, 16)), ("cross", (16, 16))]
    out = Image.new("RGBA", (32 * frames, 32), (0, 0, 0, 0))
    for k, (kind, hot) in enumerate(specs):
        out.alpha_composite(cursor_frame(kind, hot), (32 * k, 0))
    return out


# --------------------------------------------------------------------------
# logo and game-over picture


def title_picture(text, sub, w, h, base, accent):
    s = SS
    img = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(os.path.join(DEJAVU, "DejaVuSans-Bold.ttf"), int(h * 0.42) * s)
    small = ImageFont.truetype(os.path.join(DEJAVU, "DejaVuSans-Bold.ttf"), int(h * 0.11) * s)
    # an isometric slab under the letters
    cx, cy = w * s / 2, h * s * 0.62
    hw, hh = w * s * 0.47, h * s * 0.3
    d.polygon([(cx - hw, cy), (cx, cy - hh), (cx + hw, cy), (cx, cy + hh)], fill=rgba(shade(base, 0.55)))
    d.polygon([(cx - hw, cy), (cx, cy + hh), (cx, cy + hh + 10 * s), (cx - hw, cy + 10 * s)],
              fill=rgba(shade(base, 0.4)))
    d.polygon([(cx + hw, cy), (cx, cy + hh), (cx, cy + hh + 10 * s), (cx + hw, cy + 10 * s)],
              fill=rgba(shade(base, 0.3)))
    tw = d.textlength(text, font=font)
    tx, ty = cx - tw / 2, h * s * 0.14
    for k in range(6, 0, -1):
        d.text((tx + k * s, ty + k * s), text, font=font, fill=rgba(shade(accent, 0.35)))
    d.text((tx, ty), text, font=font, fill=rgba(accent), stroke_width=2 * s, stroke_fill=rgba(shade(accent, 0.45)))
    sw = d.textlength(sub, font=small)
    d.text((cx - sw / 2, h * s * 0.7), sub, font=small, fill=(255, 255, 255, 230))
    return img.resize((w, h), Image.LANCZOS)


# --------------------------------------------------------------------------


def person_xml(look, children):
    folder = look[0]
    lines = ['\t<!-- look %s: walk frames 1-8 and idle frames 1-5 per direction, %d x %d each -->'
             % (look[1], FRAME_W, FRAME_H),
             '\t<spritepack name="%s_pack" url="assets/gfx/%s/%s.png">' % (look[1], folder, folder),
             '\t\t<children>']
    for name, x, y, w, h in children:
        lines.append('\t\t\t<sprite name="%s" x="%d" y="%d" w="%d" h="%d" />' % (name, x, y, w, h))
    lines += ['\t\t</children>', '\t</spritepack>']
    write_xml(os.path.join(GFX, folder, folder + ".xml"), lines)


def main():
    os.makedirs(GFX, exist_ok=True)
    save(floor_tile(), "tile_floor_1x1.png")
    grass = [grass_plain, grass_flowers, grass_stones, grass_bush, grass_dark]
    save(ground_tile(GRASS, grass[0]), "tile_grass_1x1.png")
    for k in range(2, 6):
        save(ground_tile(shade(GRASS, 1.0 - 0.03 * (k - 1)), grass[k - 1]), "tile_grass_1x1_%d.png" % k)
    save(path_tile(), "tile_path_up.png")
    save(door_tile(), "tile_door_up.png")
    walls = {"top_left": "tl tr", "top": "tr window", "top_right": "tr br", "left": "tl", "right": "br",
             "bottom_left": "tl bl", "bottom": "bl", "bottom_right": "br bl"}
    for name, parts in walls.items():
        save(wall_sheet(parts.split()), "tile_wall_%s.png" % name)
    decorations = {"bin": deco_bin, "boxes1": deco_boxes1, "boxes2": deco_boxes2, "plant1": deco_plant1,
                   "plant2": deco_plant2}
    for name, fn in decorations.items():
        for view in ("left", "right", "up", "down"):
            save(fn(view), "item_item_%s_%s_1x1.png" % (name, view))
    for kind in ("lightbox", "soundpult", "computer"):
        for state in ("off", "on"):
            for view, size in (("down", "2x1"), ("right", "1x2"), ("left", "1x2"), ("up", "2x1")):
                save(desk_sheet(kind, view, state == "on"), "item_desk_%s_%s_%s_%s.png" % (kind, state, view, size))
    for state in ("off", "on"):
        for view in ("down", "right", "left", "up"):
            save(miniature_sheet(view, state == "on"), "item_desk_miniature_%s_%s_2x2.png" % (state, view))
    for look in LOOKS:
        img, children = person_sheet(look)
        save(img, look[0], look[0] + ".png")
        person_xml(look, children)
    save(mouse_cursor(3), "cursor.png")
    save(title_picture("VORNIX", "an office full of ideas", 640, 260, (60, 110, 60), (250, 200, 70)), "logo.png")
    save(title_picture("GAME OVER", "the office closes its doors", 720, 240, (90, 40, 40), (240, 90, 70)), "gameover.png")
    make_gui()
    make_hud()
    fonts = os.path.join(GFX, "fonts", "selawik")
    os.makedirs(fonts, exist_ok=True)
    shutil.copyfile(os.path.join(OPEN_SANS, "OpenSans-Regular.ttf"), os.path.join(fonts, "selawk.ttf"))
    shutil.copyfile(os.path.join(OPEN_SANS, "OpenSans-CondBold.ttf"), os.path.join(fonts, "selawkb.ttf"))
    shutil.copyfile("/usr/share/doc/fonts-open-sans/copyright", os.path.join(fonts, "LICENSE.open-sans.txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
