#!/usr/bin/env python3
"""Draws the setup utility's own pictures as BMP files beside this script:
the 16 x 18 list and tree images, the toolbar's seven 55 x 55 buttons and
their disabled faces, and the window's icon. Run it again after a change
and commit the BMP files with it."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAGENTA = (255, 0, 255)  # transparent in the list images
FACE = (192, 192, 192)   # the toolbar's button face


class Canvas:
    def __init__(self, width, height, fill):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c, t=1):
        self.rect(x0, y0, x1, y0 + t, c)
        self.rect(x0, y1 - t, x1, y1, c)
        self.rect(x0, y0, x0 + t, y1, c)
        self.rect(x1 - t, y0, x1, y1, c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, t=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i // n
            y = y0 + (y1 - y0) * i // n
            self.rect(x - t // 2, y - t // 2, x - t // 2 + t, y - t // 2 + t, c)

    def triangle(self, pts, c):
        (ax, ay), (bx, by), (cx, cy) = pts
        for y in range(min(ay, by, cy), max(ay, by, cy) + 1):
            for x in range(min(ax, bx, cx), max(ax, bx, cx) + 1):
                d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
                d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
                d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
                neg = d1 < 0 or d2 < 0 or d3 < 0
                pos = d1 > 0 or d2 > 0 or d3 > 0
                if not (neg and pos):
                    self.put(x, y, c)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.put(ox + x, oy + y, other.px[y][x])


def write_bmp(name, canvas):
    row = (canvas.w * 3 + 3) & ~3
    data = bytearray()
    for y in range(canvas.h - 1, -1, -1):
        line = bytearray()
        for (r, g, b) in canvas.px[y]:
            line += bytes((b, g, r))
        line += bytes(row - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, canvas.w, canvas.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(header + info + data)


# ---- List and tree images, 16 x 18 ---------------------------------------------

def machine(c, sel):
    body = (60, 60, 160) if sel else (110, 110, 110)
    c.rect(1, 6, 15, 15, body)
    c.rect(3, 3, 13, 6, (200, 200, 200))
    c.rect(4, 8, 12, 10, (230, 230, 230))
    c.rect(2, 15, 14, 17, (60, 60, 60))


def key(c, colour, sel):
    c.rect(2, 2, 14, 16, (0, 0, 0))
    c.rect(3, 3, 13, 15, (255, 255, 0) if sel else colour)
    c.rect(5, 6, 11, 8, (0, 0, 0))
    c.rect(5, 10, 11, 12, (0, 0, 0))


def book(c, colour, sel):
    c.rect(3, 1, 14, 17, (0, 0, 0))
    c.rect(4, 2, 13, 16, (255, 255, 0) if sel else colour)
    c.rect(2, 4, 5, 5, (0, 0, 0))
    c.rect(2, 8, 5, 9, (0, 0, 0))
    c.rect(2, 12, 5, 13, (0, 0, 0))


def envelope(c, colour):
    c.rect(1, 4, 15, 14, (0, 0, 0))
    c.rect(2, 5, 14, 13, (255, 255, 255))
    c.line(2, 5, 8, 10, colour)
    c.line(13, 5, 8, 10, colour)


def people(c, colour, sel):
    shade = (255, 255, 0) if sel else colour
    for cx in (4, 8, 12):
        c.disc(cx, 6, 2, (0, 0, 0))
        c.rect(cx - 2, 9, cx + 3, 16, shade)
        c.frame(cx - 2, 9, cx + 3, 16, (0, 0, 0))


def list_images():
    blue, green, orange = (80, 140, 240), (60, 180, 90), (240, 150, 40)
    makers = [
        lambda c: machine(c, False), lambda c: machine(c, True),
        lambda c: key(c, blue, False), lambda c: key(c, blue, True),
        lambda c: envelope(c, blue), lambda c: people(c, orange, False),
        lambda c: book(c, green, False), lambda c: book(c, green, True),
        lambda c: envelope(c, green), lambda c: people(c, orange, False),
        lambda c: people(c, orange, True), lambda c: key(c, blue, False),
        lambda c: c.frame(3, 3, 13, 15, (160, 160, 160)),
    ]
    strip = Canvas(16 * len(makers), 18, MAGENTA)
    for i, make in enumerate(makers):
        cell = Canvas(16, 18, MAGENTA)
        make(cell)
        strip.paste(cell, 16 * i, 0)
    return strip


# ---- Toolbar buttons, 55 x 55 ----------------------------------------------------

def plug(c, colour, broken):
    c.rect(8, 24, 22, 32, colour)
    c.rect(2, 26, 8, 28, (40, 40, 40))
    c.rect(2, 29, 8, 31, (40, 40, 40))
    gap = 10 if broken else 0
    c.rect(33 - gap + 10, 24, 47, 32, colour)
    c.rect(22, 27, 33 - gap + 10, 29, (40, 40, 40)) if not broken else None
    c.rect(47, 27, 53, 29, (40, 40, 40))
    if broken:
        c.line(26, 18, 36, 38, (200, 0, 0), 3)


def folder(c):
    c.rect(6, 14, 24, 20, (200, 160, 40))
    c.rect(6, 18, 49, 44, (230, 190, 60))
    c.frame(6, 18, 49, 44, (120, 90, 20), 2)


def disk(c):
    c.rect(8, 8, 47, 47, (40, 60, 140))
    c.rect(15, 8, 40, 22, (230, 230, 230))
    c.rect(33, 10, 38, 20, (40, 60, 140))
    c.rect(13, 30, 42, 47, (250, 250, 250))
    for y in (34, 38, 42):
        c.rect(16, y, 39, y + 1, (150, 150, 150))


def gear(c):
    c.disc(27, 27, 17, (90, 90, 90))
    for dx, dy in ((0, -19), (0, 19), (-19, 0), (19, 0), (-13, -13), (13, 13), (-13, 13), (13, -13)):
        c.disc(27 + dx, 27 + dy, 4, (90, 90, 90))
    c.disc(27, 27, 7, FACE)


def arrow(c, down, colour):
    c.rect(6, 40 if down else 6, 49, 49 if down else 15, (110, 110, 110))
    if down:
        c.rect(22, 6, 33, 24, colour)
        c.triangle(((12, 24), (43, 24), (27, 39)), colour)
    else:
        c.rect(22, 31, 33, 49, colour)
        c.triangle(((12, 31), (43, 31), (27, 16)), colour)


def toolbar(disabled):
    makers = [
        lambda c: plug(c, (40, 160, 60), False), lambda c: plug(c, (160, 60, 40), True),
        folder, disk, gear,
        lambda c: arrow(c, True, (40, 100, 200)), lambda c: arrow(c, False, (200, 100, 40)),
    ]
    strip = Canvas(55 * len(makers), 55, FACE)
    for i, make in enumerate(makers):
        cell = Canvas(55, 55, FACE)
        make(cell)
        if disabled:
            for y in range(55):
                for x in range(55):
                    r, g, b = cell.px[y][x]
                    if (r, g, b) != FACE:
                        v = 128 + ((r + g + b) // 3) // 4
                        cell.px[y][x] = (v, v, v)
        strip.paste(cell, 55 * i, 0)
    return strip


def icon():
    c = Canvas(32, 32, (0, 128, 128))
    c.rect(4, 12, 28, 26, (110, 110, 110))
    c.rect(7, 6, 25, 12, (220, 220, 220))
    c.rect(8, 15, 24, 18, (240, 240, 240))
    c.rect(5, 26, 27, 29, (50, 50, 50))
    return c


if __name__ == '__main__':
    write_bmp('list_images.bmp', list_images())
    write_bmp('toolbar.bmp', toolbar(False))
    write_bmp('toolbar_disabled.bmp', toolbar(True))
    write_bmp('icon.bmp', icon())
