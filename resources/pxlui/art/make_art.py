#!/usr/bin/env python3
"""Draws the pictures of the printer driver's data file.

Run once after changing a drawing; the BMP files it writes next to this
script are committed, so the build never needs Python.

    python3 resources/pxlui/art/make_art.py

Pictures:
  printer_1.bmp .. printer_5.bmp  the machine with 1..5 paper trays, 92 x 124
  bypass_on.bmp, bypass_off.bmp   bypass tray mark, highlighted and normal, 21 x 10
  tray_on.bmp, tray_off.bmp       tray mark, highlighted and normal, 20 x 10
  sample.bmp                      photo-like 8-bit palette picture for the
                                  image adjustment dialog, 160 x 120
  *.ico.bmp                       32 x 32 icons with alpha
"""
import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The printer picture's ground: the preview code floods this colour with the
# dialog's face colour, so it must stay exactly light gray.
GROUND = (192, 192, 192)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3:
                c = (c[0], c[1], c[2], 255)
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Fills x0..x1, y0..y1 inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if ya == yb:
                    continue
                if min(ya, yb) <= y + 0.5 < max(ya, yb):
                    xs.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.put(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def blit(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y][x]
                if p[3]:
                    self.put(x0 + x, y0 + y, p)


# ---- BMP writers ----

def write_bmp8(path, canvas, palette=None, indices=None):
    """8-bit palette BMP. Without a palette, the canvas' colours (at most 256)
    become the palette in order of first appearance."""
    w, h = canvas.w, canvas.h
    if palette is None:
        palette, lookup, indices = [], {}, []
        for y in range(h):
            row = []
            for x in range(w):
                c = canvas.px[y][x][:3]
                if c not in lookup:
                    lookup[c] = len(palette)
                    palette.append(c)
                row.append(lookup[c])
            indices.append(row)
        assert len(palette) <= 256, path
    stride = (w + 3) & ~3
    bits = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        row = bytes(indices[y]) + bytes(stride - w)
        bits += row
    table = b"".join(struct.pack("<BBBB", c[2], c[1], c[0], 0) for c in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(bits), 3780, 3780, len(palette), 0)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + table + bits)


def write_bmp32(path, canvas):
    """32-bit BMP with alpha, for icons."""
    w, h = canvas.w, canvas.h
    bits = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = canvas.px[y][x]
            bits += bytes((b, g, r, a))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(bits), 3780, 3780, 0, 0)
    offset = 14 + len(info)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + bits)


# ---- The printer picture ----

OUTLINE = (48, 48, 48)
BODY = (236, 232, 220)
BODY_SHADE = (204, 200, 188)
DARK = (90, 90, 96)
TRAY = (214, 214, 210)
TRAY_SHADE = (170, 170, 166)
PANEL = (60, 64, 72)
DISPLAY = (120, 200, 190)
LED = (40, 200, 60)
PAPER = (255, 255, 255)


def printer(trays):
    c = Canvas(92, 124, GROUND + (255,))
    base = 112 - 10 * trays  # Tray 1's top edge; the marks use the same places
    left, right = 20, 70
    # Document feeder on top: input tray, lid and the fed sheet.
    c.polygon([(26, 12), (60, 6), (62, 9), (28, 15)], PAPER)
    c.line(26, 12, 60, 6, OUTLINE)
    c.rect(left + 3, 14, right - 3, 19, DARK)
    c.frame(left + 3, 14, right - 3, 19, OUTLINE)
    # Scanner with the operation panel.
    c.rect(left, 20, right, 31, BODY)
    c.frame(left, 20, right, 31, OUTLINE)
    c.rect(left + 4, 23, left + 30, 28, PANEL)
    c.rect(left + 6, 24, left + 18, 27, DISPLAY)
    c.put(left + 22, 25, LED)
    c.put(left + 23, 25, LED)
    c.rect(left + 26, 24, left + 28, 26, (220, 120, 40))
    # Printer body with the output slot and a printed sheet.
    c.rect(left, 32, right, base - 1, BODY)
    c.rect(right - 4, 33, right - 1, base - 1, BODY_SHADE)
    c.frame(left, 32, right, base - 1, OUTLINE)
    c.rect(left + 6, 36, right - 8, 38, DARK)
    c.rect(left + 10, 34, right - 12, 36, PAPER)
    c.frame(left + 10, 34, right - 12, 36, TRAY_SHADE)
    # Front door seam and logo strip.
    c.line(left + 3, base - 5, right - 5, base - 5, BODY_SHADE)
    c.rect(left + 4, 42, left + 14, 43, (70, 110, 170))
    # Paper trays, Tray 1 at the top.
    for k in range(trays):
        y = base + 10 * k
        c.rect(left, y, right, y + 9, TRAY)
        c.frame(left, y, right, y + 9, OUTLINE)
        c.line(left + 1, y + 8, right - 1, y + 8, TRAY_SHADE)
        c.rect(left + 20, y + 3, left + 30, y + 5, DARK)  # handle
        c.rect(right - 10, y + 2, right - 4, y + 3, PAPER)  # paper level window
        c.frame(right - 11, y + 1, right - 3, y + 4, TRAY_SHADE)
    # Plinth and feet.
    c.rect(left + 1, 112, right - 1, 117, DARK)
    c.frame(left + 1, 112, right - 1, 117, OUTLINE)
    c.rect(left + 3, 118, left + 7, 120, OUTLINE)
    c.rect(right - 7, 118, right - 3, 120, OUTLINE)
    return c


ON = (0, 160, 60)
ON_LIGHT = (120, 230, 140)
OFF = (128, 128, 128)
OFF_LIGHT = (168, 168, 168)


def tray_mark(on):
    """An arrow pointing at the tray from the left."""
    c = Canvas(20, 10, GROUND + (255,))
    fill, edge = (ON_LIGHT, ON) if on else (OFF_LIGHT, OFF)
    pts = [(2, 3), (11, 3), (11, 0), (18, 4), (18, 5), (11, 9), (11, 6), (2, 6)]
    c.polygon(pts, fill)
    for i in range(len(pts)):
        c.line(*pts[i], *pts[(i + 1) % len(pts)], edge)
    return c


def bypass_mark(on):
    """The bypass shelf folded out of the machine's side, with paper on it."""
    c = Canvas(21, 10, GROUND + (255,))
    edge = ON if on else OFF
    c.polygon([(0, 5), (18, 1), (19, 3), (0, 8)], (236, 232, 220) if not on else (200, 240, 205))
    c.line(0, 5, 18, 1, edge)
    c.line(18, 1, 19, 3, edge)
    c.line(19, 3, 0, 8, edge)
    c.line(2, 4, 14, 1, PAPER)
    if on:
        c.polygon([(6, 7), (10, 9), (14, 7)], ON)
        c.line(10, 4, 10, 8, ON)
    return c


# ---- The sample photograph ----

def sample():
    w, h = 160, 120
    rnd = random.Random(7)
    noise = [[rnd.random() for _ in range(w + 1)] for _ in range(h + 1)]

    def smooth(x, y, scale):
        fx, fy = x / scale, y / scale
        x0, y0 = int(fx) % w, int(fy) % h
        tx, ty = fx - int(fx), fy - int(fy)
        a = noise[y0][x0] * (1 - tx) + noise[y0][x0 + 1] * tx
        b = noise[y0 + 1][x0] * (1 - tx) + noise[y0 + 1][x0 + 1] * tx
        return a * (1 - ty) + b * ty

    def ridge(x, offset, height, base):
        return base - height * (0.5 + 0.5 * math.sin(x / 23.0 + offset)) - 6 * math.sin(x / 7.0 + offset * 3)

    rgb = []
    for y in range(h):
        row = []
        for x in range(w):
            t = y / h
            # Sky: deep blue at the top to warm haze at the horizon, clouds.
            r, g, b = 40 + 170 * t, 90 + 130 * t, 190 + 50 * t
            cloud = max(0.0, smooth(x, y, 14) + 0.5 * smooth(x * 2, y * 2, 14) - 0.95) * 1.6
            r, g, b = r + (255 - r) * cloud, g + (255 - g) * cloud, b + (255 - b) * cloud
            # Sun with its glow.
            d = math.hypot(x - 118, y - 30)
            glow = max(0.0, 1 - d / 40) ** 2
            r, g, b = r + (255 - r) * glow, g + (240 - g) * glow, b + (180 - b) * glow * 0.6
            if d < 9:
                r, g, b = 255, 248, 200
            # Far mountains, bluish; near hills, green; meadow and lake.
            far = ridge(x, 1.3, 22, 78)
            near = ridge(x * 1.4, 4.0, 14, 92)
            if y > far:
                shade = 0.75 + 0.25 * smooth(x, y, 6)
                r, g, b = 90 * shade, 110 * shade, 150 * shade
            if y > near:
                shade = 0.6 + 0.4 * smooth(x, y, 5)
                r, g, b = 50 * shade, 120 * shade, 50 * shade
            if y > 100:
                if 20 < x < 95 and y < 112:
                    # Lake reflecting the sky.
                    m = (y - 100) / 12
                    r, g, b = 70 + 60 * m, 120 + 50 * m, 200 - 30 * m
                    r += 30 * smooth(x, y * 4, 3)
                else:
                    shade = 0.7 + 0.3 * smooth(x * 3, y * 3, 4)
                    r, g, b = 120 * shade, 160 * shade, 60 * shade
            row.append((min(255.0, r), min(255.0, g), min(255.0, b)))
        rgb.append(row)

    palette = median_cut([p for row in rgb for p in row], 256)
    indices = dither(rgb, palette)
    c = Canvas(w, h)
    return c, palette, indices


def median_cut(pixels, count):
    boxes = [pixels]
    while len(boxes) < count:
        best, axis, spread = None, 0, -1
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for a in range(3):
                vals = [p[a] for p in box]
                s = max(vals) - min(vals)
                if s > spread:
                    best, axis, spread = i, a, s
        if best is None or spread <= 0:
            break
        box = sorted(boxes.pop(best), key=lambda p: p[axis])
        mid = len(box) // 2
        boxes += [box[:mid], box[mid:]]
    palette = []
    for box in boxes:
        n = len(box)
        palette.append(tuple(int(round(sum(p[a] for p in box) / n)) for a in range(3)))
    while len(palette) < count:
        palette.append((0, 0, 0))
    return palette


def dither(rgb, palette):
    h, w = len(rgb), len(rgb[0])
    work = [[list(p) for p in row] for row in rgb]
    out = []
    cache = {}
    for y in range(h):
        row = []
        for x in range(w):
            r, g, b = (max(0.0, min(255.0, v)) for v in work[y][x])
            key = (int(r) >> 2, int(g) >> 2, int(b) >> 2)
            i = cache.get(key)
            if i is None:
                i = min(range(len(palette)), key=lambda k: (palette[k][0] - r) ** 2 + (palette[k][1] - g) ** 2 + (palette[k][2] - b) ** 2)
                cache[key] = i
            row.append(i)
            err = (r - palette[i][0], g - palette[i][1], b - palette[i][2])
            for dx, dy, f in ((1, 0, 7 / 16), (-1, 1, 3 / 16), (0, 1, 5 / 16), (1, 1, 1 / 16)):
                if 0 <= x + dx < w and y + dy < h:
                    for a in range(3):
                        work[y + dy][x + dx][a] += err[a] * f
        out.append(row)
    return out


# ---- Icons (32 x 32 with alpha) ----

FONT5 = {  # 3 x 5 digits and a few letters
    "1": ["010", "110", "010", "010", "111"],
    "2": ["110", "001", "010", "100", "111"],
    "A": ["010", "101", "111", "101", "101"],
}


def glyph(c, ch, x0, y0, colour, scale=1):
    for row, bits in enumerate(FONT5[ch]):
        for col, bit in enumerate(bits):
            if bit == "1":
                c.rect(x0 + col * scale, y0 + row * scale, x0 + col * scale + scale - 1, y0 + row * scale + scale - 1, colour)


INK = (40, 40, 48)
SHEET_EDGE = (90, 90, 100)
BLUE = (40, 90, 190)


def sheet(c, x0, y0, x1, y1, label=None):
    c.rect(x0, y0, x1, y1, PAPER)
    c.frame(x0, y0, x1, y1, SHEET_EDGE)
    if label:
        glyph(c, label, (x0 + x1) // 2 - 1, (y0 + y1) // 2 - 2, BLUE)


def icon_portrait():
    c = Canvas(32, 32)
    c.polygon([(7, 2), (20, 2), (25, 7), (25, 29), (7, 29)], PAPER)
    c.line(7, 2, 20, 2, SHEET_EDGE); c.line(20, 2, 25, 7, SHEET_EDGE); c.line(25, 7, 25, 29, SHEET_EDGE)
    c.line(25, 29, 7, 29, SHEET_EDGE); c.line(7, 29, 7, 2, SHEET_EDGE)
    c.polygon([(20, 2), (20, 7), (25, 7)], (210, 210, 220))
    glyph(c, "A", 10, 9, BLUE, 2)
    for y in (21, 24, 27):
        c.line(10, y, 22, y, (150, 150, 160))
    return c


def icon_landscape():
    c = Canvas(32, 32)
    c.polygon([(2, 7), (24, 7), (29, 12), (29, 25), (2, 25)], PAPER)
    c.line(2, 7, 24, 7, SHEET_EDGE); c.line(24, 7, 29, 12, SHEET_EDGE); c.line(29, 12, 29, 25, SHEET_EDGE)
    c.line(29, 25, 2, 25, SHEET_EDGE); c.line(2, 25, 2, 7, SHEET_EDGE)
    c.polygon([(24, 7), (24, 12), (29, 12)], (210, 210, 220))
    glyph(c, "A", 5, 10, BLUE, 2)
    for y in (18, 21):
        c.line(14, y, 26, y, (150, 150, 160))
    return c


def icon_collation(collated):
    c = Canvas(32, 32)
    order = ["1", "2", "1", "2"] if collated else ["1", "1", "2", "2"]
    for i, label in enumerate(order):
        x, y = 2 + i * 6, 2 + i * 5
        sheet(c, x, y, x + 11, y + 14, label)
    return c


def cartridge(c, body):
    c.rect(3, 10, 28, 22, body)
    c.frame(3, 10, 28, 22, INK)
    c.rect(6, 22, 25, 24, (70, 70, 70))
    c.rect(24, 12, 26, 14, (230, 230, 230))


def icon_toner(saving):
    c = Canvas(32, 32)
    cartridge(c, (40, 40, 44))
    if saving:
        c.disc(22, 8, 7, (60, 170, 70))
        c.line(17, 13, 26, 4, (230, 255, 230))
    else:
        for x in range(6, 22, 3):
            c.rect(x, 13, x + 1, 19, (10, 10, 10))
    return c


def icon_quality(alt):
    c = Canvas(32, 32)
    c.rect(3, 3, 28, 28, PAPER)
    c.frame(3, 3, 28, 28, SHEET_EDGE)
    step = 2 if alt else 3
    for y in range(5, 27, step):
        for x in range(5, 27, step):
            if (x - 16) ** 2 + (y - 16) ** 2 < 90:
                c.put(x, y, INK)
    return c


def icon_render(raster):
    c = Canvas(32, 32)
    c.rect(2, 2, 29, 29, PAPER)
    c.frame(2, 2, 29, 29, SHEET_EDGE)
    if raster:
        for y in range(4, 28, 2):
            for x in range(4, 28, 2):
                if (x + y) % 4 == 0 and (x - 16) ** 2 + (y - 16) ** 2 < 120:
                    c.rect(x, y, x + 1, y + 1, INK)
    else:
        c.polygon([(6, 25), (15, 7), (24, 25)], (120, 170, 230))
        c.line(6, 25, 15, 7, BLUE); c.line(15, 7, 24, 25, BLUE); c.line(24, 25, 6, 25, BLUE)
        c.disc(22, 10, 4, (230, 120, 60))
    return c


def icon_text(outline):
    c = Canvas(32, 32)
    c.rect(2, 2, 29, 29, PAPER)
    c.frame(2, 2, 29, 29, SHEET_EDGE)
    if outline:
        pts = [(8, 26), (14, 6), (18, 6), (24, 26), (20, 26), (18, 20), (14, 20), (12, 26)]
        for i in range(len(pts)):
            c.line(*pts[i], *pts[(i + 1) % len(pts)], BLUE)
        c.line(15, 16, 17, 16, BLUE)
        c.line(15, 12, 16, 10, BLUE); c.line(16, 10, 17, 12, BLUE)
    else:
        glyph(c, "A", 7, 6, INK, 4)
    return c


def icon_driver():
    c = Canvas(32, 32)
    c.rect(6, 4, 25, 10, PAPER)
    c.frame(6, 4, 25, 10, SHEET_EDGE)
    c.rect(2, 10, 29, 24, BODY)
    c.frame(2, 10, 29, 24, OUTLINE)
    c.rect(5, 13, 14, 15, PANEL)
    c.put(24, 14, LED)
    c.rect(6, 20, 25, 22, DARK)
    c.rect(8, 24, 23, 29, PAPER)
    c.frame(8, 24, 23, 29, SHEET_EDGE)
    return c


def main():
    for trays in range(1, 6):
        write_bmp8(os.path.join(HERE, "printer_%d.bmp" % trays), printer(trays))
    write_bmp8(os.path.join(HERE, "tray_on.bmp"), tray_mark(True))
    write_bmp8(os.path.join(HERE, "tray_off.bmp"), tray_mark(False))
    write_bmp8(os.path.join(HERE, "bypass_on.bmp"), bypass_mark(True))
    write_bmp8(os.path.join(HERE, "bypass_off.bmp"), bypass_mark(False))
    canvas, palette, indices = sample()
    write_bmp8(os.path.join(HERE, "sample.bmp"), canvas, palette, indices)
    icons = {
        "portrait": icon_portrait(), "landscape": icon_landscape(),
        "uncollated": icon_collation(False), "collated": icon_collation(True),
        "toner_save_on": icon_toner(True), "toner_save_off": icon_toner(False),
        "quality": icon_quality(False), "quality_alt": icon_quality(True),
        "render_vector": icon_render(False), "render_raster": icon_render(True),
        "text_bitmap": icon_text(False), "text_outline": icon_text(True),
        "driver": icon_driver(),
    }
    for name, c in icons.items():
        write_bmp32(os.path.join(HERE, name + ".ico.bmp"), c)


if __name__ == "__main__":
    main()
