"""What the player sees: the window's picture (Pillow), the designed 1920 x 1080 picture that
the window shows letterboxed at any size, texts read off it with Tesseract (Debian's tesseract-ocr
with its English data), the sprites of the repository's pictures to compare it with, and the
waits on pictures.
"""

import contextlib
import os
import re
import shutil
import subprocess
import tempfile

from PIL import Image, ImageOps
from Xlib import X, error

from harness import HANG, REPO, Failure, Game, Skip, check, wait_until

DESIGNED_W, DESIGNED_H = 1920, 1080


def window_point(size, point):
    """Where a point of the designed picture lies in a window of `size`, which the designed
    picture fills letterboxed."""
    width, height = size
    scale = min(width / DESIGNED_W, height / DESIGNED_H)
    return (int((width - DESIGNED_W * scale) / 2 + point[0] * scale),
            int((height - DESIGNED_H * scale) / 2 + point[1] * scale))


def window_box(picture, box):
    """A designed box (x0, y0, x1, y1) in the window's pixels, and the window's scale."""
    scale = min(picture.width / DESIGNED_W, picture.height / DESIGNED_H)
    ox, oy = (picture.width - DESIGNED_W * scale) / 2, (picture.height - DESIGNED_H * scale) / 2
    return (int(ox + box[0] * scale), int(oy + box[1] * scale),
            min(picture.width, int(ox + box[2] * scale + 0.999)),
            min(picture.height, int(oy + box[3] * scale + 0.999))), scale


class Picture:
    """A picture of the window: its pixels as (r, g, b), by window pixel or by designed point."""

    def __init__(self, image):
        self.image = image.convert("RGB")
        self.width, self.height = self.image.size
        self.pixels = self.image.load()

    def pixel(self, x, y):
        return self.pixels[x, y]

    def designed(self, point):
        """The pixel at a point of the designed picture."""
        return self.pixels[window_point((self.width, self.height), point)]

    def samples(self, step=8):
        for y in range(0, self.height, step):
            for x in range(0, self.width, step):
                yield self.pixels[x, y]

    def brightness(self):
        values = [sum(p) / 3 for p in self.samples()]
        return sum(values) / len(values)

    def colours(self):
        return len(set(self.samples()))

    def save(self, path):
        self.image.save(path)

    def differs_from(self, other):
        """Share of sampled pixels that changed clearly (pictures of the same size)."""
        pairs = list(zip(self.samples(), other.samples()))
        changed = sum(1 for a, b in pairs if max(abs(x - y) for x, y in zip(a, b)) > 24)
        return changed / len(pairs)


def region_changed(before, after, box):
    """Share of pixels (every 4th) inside a designed box (x0, y0, x1, y1) that changed clearly."""
    x0, y0, x1, y1 = box
    points = [(x, y) for y in range(y0, y1, 4) for x in range(x0, x1, 4)]
    changed = sum(1 for point in points
                  if max(abs(a - b) for a, b in zip(before.designed(point), after.designed(point))) > 24)
    return changed / len(points)


class WindowedGame(Game):
    """A Game whose window is read and clicked as a player sees it.

    A case never sleeps for a fixed time: after each step it waits for what shows that the
    program took it, a line (see Game) or a picture:

        game.wait_for_picture("the office", predicate)   # the window's picture once predicate holds
        with game.expect_change("the list", box):        # a designed box of the picture changes
            game.click(button)
    """

    def grab(self):
        """The window's picture as the X server shows it. Fails (an X error) while the window is
        not wholly on the screen or is being made again."""
        with self.x_connection() as d:
            window = d.create_resource_object("window", int(self.window))
            geometry = window.get_geometry()
            image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xffffffff)
            info = d.display.info
            bits = [f.bits_per_pixel for f in info.pixmap_formats if f.depth == image.depth]
            masks = [(v.red_mask, v.green_mask, v.blue_mask) for depth in d.screen().allowed_depths
                     for v in depth.visuals if v.visual_id == image.visual]
            check(bits == [32] and masks == [(0xFF0000, 0xFF00, 0xFF)],
                  "unexpected pixel format: %r bits, masks %r" % (bits, masks))
            layout = "BGRX" if info.image_byte_order == X.LSBFirst else "XRGB"
        return Picture(Image.frombytes("RGB", (geometry.width, geometry.height), image.data,
                                       "raw", layout))

    def click(self, designed, button=1):
        """A click (left unless told) at a point of the designed 1920 x 1080 picture, mapped into
        the window."""
        x, y = window_point(self.window_size(), designed)
        # One client for both, so the press lands where the pointer went: the program reads the
        # position of a click from the press itself.
        self.x("mousemove", "--window", self.window, str(x), str(y), "click", str(button))

    def wait_for_picture(self, what, predicate, timeout=HANG):
        """The window's picture once predicate(picture) holds. A picture that merely stopped
        changing says nothing (a busy machine draws slowly): the program's log says when what a
        case reads is on the screen."""
        def grabbed():
            try:
                picture = self.grab()
            except error.XError:  # the window is being made again
                return None
            return picture if predicate(picture) else None
        return wait_until(what, grabbed, timeout=timeout, step=0.3)

    def wait_for_change(self, what, before, box, share=0.3, timeout=HANG):
        """The picture once a designed box (x0, y0, x1, y1) differs from `before`'s in at least
        `share` of its pixels."""
        return self.wait_for_picture(what, lambda p: region_changed(before, p, box) >= share,
                                     timeout=timeout)

    @contextlib.contextmanager
    def expect_change(self, what, box, share=0.3, timeout=HANG):
        """Around a step: waits after it until the designed box changed from its picture before
        the step (see wait_for_change)."""
        before = self.grab()
        yield
        self.wait_for_change(what, before, box, share, timeout)


# --- texts ----------------------------------------------------------------------------------------

def read_text(game, picture, box, digits=False):
    """The text Tesseract reads in a designed box of the picture: the region in grey, scaled up
    (bilinear) to about three times the designed size, dark on light, with a margin."""
    if shutil.which("tesseract") is None:
        raise Skip("tesseract is missing: scripts/setup-deps installs it")
    (x0, y0, x1, y1), scale = window_box(picture, box)
    region = picture.image.crop((x0, y0, x1, y1))
    pixels, w, h = region.load(), region.width, region.height
    grey = [[sum(pixels[x, y]) / 3 for x in range(w)] for y in range(h)]
    if sum(map(sum, grey)) / (w * h) < 128:
        grey = [[255 - v for v in row] for row in grey]
    # Scaled by our own arithmetic, not Pillow's resize: its levels differ from these by one here
    # and there, and one level turns Tesseract's reading of 6 px type from a name into nothing.
    # The readings the cases accept were taken from exactly these levels.
    factor = max(1, round(3 / scale))
    scaled = bytearray()
    for y in range(h * factor):
        fy = min(max((y + 0.5) / factor - 0.5, 0), h - 1)
        y0_, ty = int(fy), fy - int(fy)
        r0, r1 = grey[y0_], grey[min(y0_ + 1, h - 1)]
        for x in range(w * factor):
            fx = min(max((x + 0.5) / factor - 0.5, 0), w - 1)
            x0_, tx = int(fx), fx - int(fx)
            x1_ = min(x0_ + 1, w - 1)
            top = r0[x0_] + (r0[x1_] - r0[x0_]) * tx
            bottom = r1[x0_] + (r1[x1_] - r1[x0_]) * tx
            scaled.append(int(top + (bottom - top) * ty))
    path = game.path("ocr.png")
    ImageOps.expand(Image.frombytes("L", (w * factor, h * factor), bytes(scaled)), border=12,
                    fill=255).save(path)
    command = ["tesseract", path, "stdout", "-l", "eng", "--psm", "7"]
    if digits:
        command += ["-c", "tessedit_char_whitelist=0123456789.:$"]
    # One thread: several cases read at once on a busy machine.
    done = subprocess.run(command, capture_output=True, text=True, timeout=60,
                          env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return " ".join(done.stdout.split())


def wait_for_text(game, what, box, expected, digits=False, timeout=HANG):
    """Waits until the text read in the box matches the regular expression `expected`; returns
    it. The message of a timeout says what was read last."""
    seen = [""]

    def reads(picture):
        seen[0] = read_text(game, picture, box, digits)
        return re.fullmatch(expected, seen[0]) is not None
    try:
        game.wait_for_picture(what, reads, timeout=timeout)
    except Failure:
        raise Failure("%s: read %r, expected %r" % (what, seen[0], expected))
    return seen[0]


def read_whole_text(picture, scale=3):
    """What tesseract reads off a picture, enlarged (a message box's small type)."""
    enlarged = picture.image.resize((picture.width * scale, picture.height * scale),
                                    Image.Resampling.NEAREST)
    with tempfile.NamedTemporaryFile(suffix=".png") as image:
        enlarged.save(image.name)
        # One thread: tesseract's own threads crawl on a loaded machine.
        done = subprocess.run(["tesseract", image.name, "stdout"], capture_output=True, text=True,
                              timeout=120, env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return " ".join(done.stdout.split())


# --- the repository's pictures, and the window's compared with them -------------------------------

def png_size(path):
    """Width and height of a complete 8-bit RGB PNG; fails for anything else."""
    try:
        with Image.open(path) as image:
            # 16 bits per colour open as RGB as well: the file's own layout tells them apart.
            check(image.format == "PNG" and image.mode == "RGB" and image.tile[0][3] == "RGB"
                  and not image.info.get("interlace"), path + " is not 8-bit RGB")
            image.load()
            return image.size
    except OSError as failure:  # no PNG, or cut short
        raise Failure("%s: %s" % (path, failure))


def read_png(png):
    """A picture of the repository as (r, g, b, a) pixels: the picture and its pixel access."""
    with Image.open(os.path.join(REPO, png)) as image:
        rgba = image.convert("RGBA")
    return rgba, rgba.load()


def sprite(png, box=None):
    """The opaque pixels of a picture (or of a box x, y, w, h of a sprite sheet) as
    {(x, y): (r, g, b)}."""
    image, pixels = read_png(png)
    x0, y0, w, h = box or (0, 0) + image.size
    return {(x, y): pixels[x0 + x, y0 + y][:3] for y in range(h) for x in range(w)
            if pixels[x0 + x, y0 + y][3] == 255}


def png_height(png):
    with Image.open(os.path.join(REPO, png)) as image:
        return image.height


def sheet_sprite(xml, name):
    """A sprite of a sprite pack in a resource file, by name."""
    text = open(os.path.join(REPO, xml)).read()
    url = re.search(r'<spritepack [^>]*url="([^"]+)"', text).group(1)
    found = re.search(r'<sprite name="%s" x="(\d+)" y="(\d+)" w="(\d+)" h="(\d+)"' % name, text)
    return sprite(url, tuple(int(v) for v in found.groups()))


def shrunk_sprite(png, side):
    """A picture shrunk whole into a side x side square, centred, each pixel the average of the
    picture's pixels under it: {(x, y): (r, g, b)} of the mostly opaque ones."""
    image, pixels = read_png(png)
    width, height = image.size
    w = side if width >= height else width * side // height
    h = side if height >= width else height * side // width
    ox, oy = (side - w) // 2, (side - h) // 2
    out = {}
    for y in range(h):
        for x in range(w):
            cells = [pixels[sx, sy] for sy in range(y * height // h, (y + 1) * height // h)
                     for sx in range(x * width // w, (x + 1) * width // w)]
            alpha = sum(c[3] for c in cells)
            if alpha >= 0.9 * 255 * len(cells):
                out[(ox + x, oy + y)] = tuple(sum(c[i] * c[3] for c in cells) / alpha for i in range(3))
    return out


def sprite_match(picture, pixels, at, reach=0, step=3):
    """The best share of a sprite's opaque pixels (every `step`th) that the picture (1:1 with the
    designed picture) shows unchanged with the sprite's top left at `at` moved by up to `reach`
    designed pixels; and where."""
    sample = [item for i, item in enumerate(sorted(pixels.items())) if i % step == 0]
    best = (0.0, at)
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            hits = 0
            for (x, y), colour in sample:
                px, py = at[0] + dx + x, at[1] + dy + y
                if 0 <= px < picture.width and 0 <= py < picture.height:
                    shown = picture.pixel(px, py)
                    hits += max(abs(a - b) for a, b in zip(shown, colour)) <= 12
            best = max(best, (hits / len(sample), (at[0] + dx, at[1] + dy)))
    return best


def picture_distance(picture, pixels, at, reach=2):
    """The least mean colour difference between a shrunk picture and the screen (1:1 with the
    designed picture) with the picture's top left at `at` moved by up to `reach` pixels."""
    best = None
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            total = 0
            for (x, y), colour in pixels.items():
                shown = picture.pixel(at[0] + dx + x, at[1] + dy + y)
                total += sum(abs(a - b) for a, b in zip(shown, colour)) / 3
            mean = total / len(pixels)
            best = mean if best is None else min(best, mean)
    return best
