#!/usr/bin/env python3
"""Draws the pictures of the CD setup launcher.

Run once after changing a drawing or a button's size in launcher/layout.cpp;
the BMP files it writes next to this script are committed, so the build
never needs Python.

    python3 resources/cdmenu/art/make_art.py

Pictures (8-bit, a 256-colour table of the picture's own colours with no
colour count in the header):
  bg_<screen>.bmp          full-size 604 x 400 backgrounds, shared by both
                           languages
  zh/b<id>.bmp, _lit.bmp   the program's own button pictures (warm colours,
                           Chinese labels drawn with ImageMagick's `convert` and
                           the WenQuanYi font when both are there, else the
                           English labels)
  en/b<id>.bmp, _lit.bmp   the English library's button pictures (cool colours)
  cdmenu.ico.bmp           the program's icon, 32 x 32
  hand.ico.bmp             the cursor shown over the buttons, 32 x 32
Button sizes come from the layout tables of launcher/layout.cpp.
"""
import os
import re
import shutil
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
W, H = 604, 400

# A 5 x 7 pixel font of our own for the labels (capitals, digits, a few signs).
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    " ": ["00000"] * 7,
    "/": ["00001", "00001", "00010", "00100", "01000", "10000", "10000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    ",": ["00000", "00000", "00000", "00000", "01100", "00100", "01000"],
}


def palette():
    """216 colours of a 6-level cube, then 40 grays."""
    colours = []
    for r in range(6):
        for g in range(6):
            for b in range(6):
                colours.append((r * 51, g * 51, b * 51))
    for i in range(40):
        v = 4 + i * 6
        colours.append((v, v, v))
    return colours


PALETTE = palette()


def index_of(c):
    r, g, b = c
    if abs(r - g) < 8 and abs(g - b) < 8 and abs(r - b) < 8:
        best = min(range(216, 256), key=lambda i: abs(PALETTE[i][0] - r))
        if abs(PALETTE[best][0] - r) <= 6:
            return best
    q = lambda v: min(5, (v + 25) // 51)
    return q(r) * 36 + q(g) * 6 + q(b)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = c

    def frame(self, x0, y0, x1, y1, c, width=1):
        self.rect(x0, y0, x1, y0 + width, c)
        self.rect(x0, y1 - width, x1, y1, c)
        self.rect(x0, y0, x0 + width, y1, c)
        self.rect(x1 - width, y0, x1, y1, c)

    def gradient(self, x0, y0, x1, y1, top, bottom):
        for y in range(y0, y1):
            t = round((y - y0) / max(1, y1 - y0 - 1) * 96) / 96
            c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
            self.rect(x0, y, x1, y + 1, c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def text(self, x, y, s, c, scale=2):
        for ch in s:
            glyph = FONT.get(ch, FONT[" "])
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, c)
            x += 6 * scale

    def save(self, path):
        """An 8-bit bottom-up BMP with a full colour table and biClrUsed 0."""
        stride = (self.w + 3) & ~3
        colours = sorted({c for row in self.px for c in row})
        if len(colours) <= 256:
            lookup = {c: i for i, c in enumerate(colours)}
            table_colours = colours + [(0, 0, 0)] * (256 - len(colours))
        else:
            lookup = {c: index_of(c) for c in colours}
            table_colours = PALETTE
        bits = bytearray()
        for y in range(self.h - 1, -1, -1):
            row = bytes(lookup[c] for c in self.px[y])
            bits += row + b"\0" * (stride - self.w)
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in table_colours)
        offset = 14 + 40 + len(table)
        header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 8, 0, len(bits), 2835, 2835, 0, 0)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(header + info + table + bits)


def text_width(s, scale):
    return len(s) * 6 * scale - scale


# ---- Layout sizes, read from the launcher's tables --------------------------------

def read_ids():
    ids = {}
    with open(os.path.join(ROOT, "resources", "cdmenu", "cdmenu_ids.h")) as f:
        for m in re.finditer(r"#define\s+(\w+)\s+(\d+)", f.read()):
            ids[m.group(1)] = int(m.group(2))
    return ids


def read_sizes():
    """{"zh": {id: (cx, cy)}, "en": {...}} from launcher/layout.cpp."""
    ids = read_ids()
    with open(os.path.join(ROOT, "launcher", "layout.cpp")) as f:
        source = f.read()
    row = re.compile(r"\{(IDC_\w+),\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\}")
    shared = [row.findall(line) for line in source.splitlines() if line.startswith("#define CDMENU_BACK_EXIT")]
    shared = [r for rows in shared for r in rows]
    sizes = {"zh": {}, "en": {}}
    for m in re.finditer(r"kLayout(\d+)(Zh|En)?\[\] = \{(.*?)\n\};", source, re.S):
        body = m.group(3)
        rows = row.findall(body) + (shared if "CDMENU_BACK_EXIT" in body else [])
        langs = {"Zh": ["zh"], "En": ["en"], None: ["zh", "en"]}[m.group(2)]
        for name, _x, _y, cx, cy in rows:
            for lang in langs:
                sizes[lang][ids[name]] = (int(cx), int(cy))
    return sizes


# ---- Pictures -----------------------------------------------------------------------

LABELS = {
    1007: "CHINESE", 1008: "ENGLISH", 1017: "EXIT", 1010: "OPTION KITS", 1011: "H/W SPEC",
    1012: "INSTALL GDI", 1013: "ACROBAT READER", 1014: "VIEW Z4200", 1015: "VIEW Z4200F",
    1016: "BACK", 1059: "EXIT", 1018: "FAX KIT", 1019: "PCL KIT", 1020: "PRINT NIC KIT",
    1021: "I-FAX KIT", 1024: "TWAIN", 1025: "SETUP UTILITY", 1028: "PCL DRIVER",
    1029: "PCL MANUAL", 1034: "NIC MANUAL", 1035: "I-FAX MANUAL", 1036: "KIT MANUAL",
    1037: "FAX KIT", 1039: "Z4200", 1040: "Z4200F", 1042: "PRINT KIT", 1043: "PNIC KIT",
    1044: "IFAX KIT", 1045: "8MB FAX MEM", 1046: "16MB COPY MEM",
}

ZH_LABELS = {
    1007: "中文", 1008: "English", 1017: "退出", 1010: "选件", 1011: "硬件规格",
    1012: "安装GDI驱动", 1013: "安装Acrobat", 1014: "查看Z4200手册", 1015: "查看Z4200F手册",
    1016: "返回", 1059: "退出", 1018: "传真套件", 1019: "PCL打印套件", 1020: "网卡套件",
    1021: "网络传真套件", 1024: "扫描驱动", 1025: "设置工具", 1028: "PCL驱动",
    1029: "PCL手册", 1034: "网卡手册", 1035: "网络传真手册", 1036: "套件手册",
    1037: "传真套件", 1039: "Z4200", 1040: "Z4200F", 1042: "打印套件", 1043: "网卡套件",
    1044: "网络传真套件", 1045: "8MB传真内存", 1046: "16MB复印内存",
}
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def rendered_label(text, points=15):
    """The label as an alpha mask [(w, h, rows)] drawn by ImageMagick, or None."""
    if not shutil.which("convert") or not os.path.exists(CJK_FONT):
        return None
    pgm = subprocess.run(["convert", "-font", CJK_FONT, "-pointsize", str(points), "-background", "black",
                          "-fill", "white", "label:" + text, "-depth", "8", "pgm:-"],
                         check=True, capture_output=True).stdout
    fields = pgm.split(maxsplit=4)
    w, h = int(fields[1]), int(fields[2])
    data = fields[4]
    # Four levels of coverage keep the picture within one 256-colour table.
    rows = [[(data[y * w + x] + 32) // 64 for x in range(w)] for y in range(h)]
    return w, h, rows


THEMES = {
    # face, lit face, border, lit border, text, lit text
    "zh": ((153, 0, 0), (204, 51, 0), (255, 204, 102), (255, 255, 0), (255, 255, 204), (255, 255, 255)),
    "en": ((0, 51, 102), (0, 102, 204), (153, 204, 255), (255, 255, 0), (204, 255, 255), (255, 255, 255)),
}


def button(label, cx, cy, theme, lit, mask=None):
    face, lit_face, border, lit_border, ink, lit_ink = theme
    c = Canvas(cx, cy, (0, 0, 0))
    c.gradient(0, 0, cx, cy, lit_face if lit else face, tuple(v // 2 for v in (lit_face if lit else face)))
    c.frame(0, 0, cx, cy, lit_border if lit else border, 2 if lit else 1)
    colour = lit_ink if lit else ink
    if mask:
        w, h, rows = mask
        x, y = (cx - w) // 2, (cy - h) // 2
        for my, row in enumerate(rows):
            for mx, level in enumerate(row):
                if level and 0 <= x + mx < cx and 0 <= y + my < cy:
                    under = c.px[y + my][x + mx]
                    c.put(x + mx, y + my, tuple(under[i] + (colour[i] - under[i]) * level // 4 for i in range(3)))
    else:
        scale = 2 if text_width(label, 2) + 12 <= cx else 1
        x = (cx - text_width(label, scale)) // 2
        y = (cy - 7 * scale) // 2
        c.text(x + 1, y + 1, label, (0, 0, 0), scale)
        c.text(x, y, label, colour, scale)
    if lit and x >= 14:  # a lamp beside the label where there is room for it
        c.disc(7, cy // 2, 3, lit_border)
    return c


SCREENS = {
    500: ("bg_language", "WELCOME", "CHOOSE YOUR LANGUAGE"),
    558: ("bg_menu", "SETUP MENU", "DRIVERS, SOFTWARE AND MANUALS"),
    564: ("bg_options", "OPTION KITS", "CHOOSE A KIT"),
    608: ("bg_faxkit", "FAX KIT", "SCANNER SOURCE AND SETUP UTILITY"),
    618: ("bg_pclkit", "PRINTER KIT", "PCL XL DRIVER AND MANUAL"),
    624: ("bg_nickit", "NETWORK KIT", "PRINT SERVER MANUAL"),
    634: ("bg_ifaxkit", "INTERNET FAX KIT", "MANUALS"),
    598: ("bg_hwspec", "SPECIFICATIONS", "INSTALLATION GUIDES"),
}


def machine(c, x, y):
    """The copier seen from the front: body, scanner lid, panel, trays."""
    c.rect(x, y + 40, x + 150, y + 170, (204, 204, 204))
    c.frame(x, y + 40, x + 150, y + 170, (102, 102, 102))
    c.rect(x - 6, y + 20, x + 156, y + 40, (153, 153, 153))
    c.rect(x + 96, y + 46, x + 144, y + 66, (51, 51, 51))
    c.disc(x + 104, y + 56, 3, (0, 255, 0))
    for i in range(3):
        c.rect(x + 10, y + 80 + i * 28, x + 140, y + 102 + i * 28, (238, 238, 238))
        c.frame(x + 10, y + 80 + i * 28, x + 140, y + 102 + i * 28, (119, 119, 119))
        c.rect(x + 60, y + 89 + i * 28, x + 90, y + 93 + i * 28, (102, 102, 102))
    c.rect(x + 156, y + 60, x + 190, y + 66, (238, 238, 238))


def background(title, subtitle):
    c = Canvas(W, H)
    c.gradient(0, 0, W, H, (0, 51, 102), (0, 153, 153))
    c.rect(0, 0, W, 56, (0, 34, 68))
    c.rect(0, 56, W, 59, (255, 204, 0))
    c.text(20, 14, "Z4100 / Z4200", (255, 255, 255), 4)
    c.text(W - 20 - text_width(title, 2), 22, title, (255, 204, 0), 2)
    c.text(20, 72, subtitle, (204, 255, 255), 1)
    machine(c, 40, 130)
    c.rect(0, 352, W, 353, (255, 204, 0))
    return c


def icon():
    c = Canvas(32, 32, (0, 51, 102))
    c.disc(16, 16, 13, (204, 204, 204))
    c.disc(16, 16, 4, (0, 51, 102))
    c.frame(0, 0, 32, 32, (255, 204, 0))
    return c


def hand():
    """A pointing hand in white with a black outline on a white ground."""
    c = Canvas(32, 32, (255, 255, 255))
    c.rect(5, 0, 9, 14, (0, 0, 0))
    c.rect(6, 1, 8, 14, (255, 255, 255))
    c.rect(3, 13, 19, 26, (0, 0, 0))
    c.rect(4, 14, 18, 25, (255, 255, 255))
    for x in (9, 12, 15):
        c.rect(x, 13, x + 1, 18, (0, 0, 0))
    return c


def main():
    sizes = read_sizes()
    icon().save(os.path.join(HERE, "cdmenu.ico.bmp"))
    hand().save(os.path.join(HERE, "hand.ico.bmp"))
    for bitmap, (name, title, subtitle) in SCREENS.items():
        background(title, subtitle).save(os.path.join(HERE, name + ".bmp"))
    for lang, table in sizes.items():
        for bid, (cx, cy) in sorted(table.items()):
            mask = rendered_label(ZH_LABELS[bid]) if lang == "zh" else None
            for lit in (False, True):
                suffix = "_lit" if lit else ""
                button(LABELS[bid], cx, cy, THEMES[lang], lit, mask).save(
                    os.path.join(HERE, lang, "b%d%s.bmp" % (bid, suffix)))
    print("pictures written to", HERE)


if __name__ == "__main__":
    main()
