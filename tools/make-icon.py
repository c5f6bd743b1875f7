#!/usr/bin/python3
"""Draws the program's icon: the logo's green isometric slab under a gold "V".

Run from the repository root with Debian's Python, python3-pil and fonts-dejavu-core:

    /usr/bin/python3 tools/make-icon.py

Writes source/vornix.ico (every size Explorer, the taskbar and a title bar ask for; compiled into
the Windows program by source/vornix.rc) and assets/gfx/icon.png (the window's icon, set by the
program itself on every system). Both are committed, so the build never needs this tool.
"""

import os

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# The logo's colours (tools/make-game-assets.py: the start screen's title picture).
BASE = (60, 110, 60)
ACCENT = (250, 200, 70)
SIZES = (16, 24, 32, 48, 64, 128, 256)


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3]) + (255,)


def icon(size):
    """The icon at one size, drawn four times larger and scaled down; the smallest sizes drop the
    slab's side faces and thicken the letter so that it stays legible."""
    s = 4
    w = size * s
    img = Image.new("RGBA", (w, w), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    small = size <= 24
    # A rounded tile of the start screen's dark green.
    d.rounded_rectangle([0, 0, w - 1, w - 1], radius=w * 0.18, fill=shade(BASE, 0.45),
                        outline=shade(BASE, 0.25), width=max(s, w // 40))
    # The isometric slab, as under the logo's letters.
    cx, cy = w / 2, w * 0.66
    hw, hh, depth = w * 0.42, w * 0.21, w * 0.07
    d.polygon([(cx - hw, cy), (cx, cy - hh), (cx + hw, cy), (cx, cy + hh)], fill=shade(BASE, 1.1))
    if not small:
        d.polygon([(cx - hw, cy), (cx, cy + hh), (cx, cy + hh + depth), (cx - hw, cy + depth)],
                  fill=shade(BASE, 0.75))
        d.polygon([(cx + hw, cy), (cx, cy + hh), (cx, cy + hh + depth), (cx + hw, cy + depth)],
                  fill=shade(BASE, 0.6))
    # The gold letter with the logo's dark shadow and rim.
    font = ImageFont.truetype(DEJAVU_BOLD, int(w * (0.8 if small else 0.72)))
    left, top, right, bottom = d.textbbox((0, 0), "V", font=font)
    tx = (w - (right - left)) / 2 - left
    ty = w * (0.04 if small else 0.08) - top
    for k in range(max(1, w // 40), 0, -1):
        d.text((tx + k, ty + k), "V", font=font, fill=shade(ACCENT, 0.35))
    d.text((tx, ty), "V", font=font, fill=ACCENT + (255,), stroke_width=max(s, w // 50),
           stroke_fill=shade(ACCENT, 0.45))
    return img.resize((size, size), Image.LANCZOS)


def main():
    pictures = [icon(size) for size in SIZES]
    largest = pictures[-1]
    largest.save(os.path.join(ROOT, "source", "vornix.ico"), format="ICO",
                 sizes=[(p.width, p.height) for p in pictures], append_images=pictures[:-1])
    pictures[SIZES.index(64)].save(os.path.join(ROOT, "assets", "gfx", "icon.png"), optimize=True)


if __name__ == "__main__":
    main()
