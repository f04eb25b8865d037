// The built-in test page, laid out in bands relative to the printable area
// so that it fits any paper and orientation: lines, caps and joins, fills,
// clipping, gray ramps and text.
#include <array>
#include <cstring>
#include <vector>

#include "drawing.h"
#include "gdi/printdc.h"

namespace pxlprint {

namespace {

// Page geometry: a margin and a band height, in device pixels.
struct Layout {
  // The printable width and height in device pixels, as DrawTestPage reads them from HORZRES and
  // VERTRES.
  int width;
  int height;
  int margin;
  // Height of one band: DrawTestPage sets it to (height - 2 * margin) / 6, so bands 0 to 5 fill
  // the page between the top and bottom margins.
  int band;
  // The parameter shadows the field, hence this->band; with margin 240 and band 1100, Top(2) is
  // 240 + 2 * 1100 = 2440.
  int Top(int band) const { return margin + band * this->band; }
};

// Draws with a pen and brush selected for the call, restoring the old ones.
class Selected {
 public:
  // A null pen or brush is not selected and no old object is kept for it, so that slot of the DC
  // stays as it was and the destructor leaves it alone.
  Selected(HDC hdc, HGDIOBJ pen, HGDIOBJ brush) : hdc_(hdc) {
    oldPen_ = pen ? SelectObject(hdc, pen) : nullptr;
    oldBrush_ = brush ? SelectObject(hdc, brush) : nullptr;
  }
  ~Selected() {
    if (oldPen_) SelectObject(hdc_, oldPen_);
    if (oldBrush_) SelectObject(hdc_, oldBrush_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC hdc_;
  HGDIOBJ oldPen_;
  HGDIOBJ oldBrush_;
};

// Owns a GDI object for the length of a scope.
class Owned {
 public:
  // A null object is allowed and simply not deleted; copying is disabled so each object is deleted
  // once. Each caller declares its Selected after its Owned, so the object is deselected before it
  // is deleted.
  explicit Owned(HGDIOBJ object) : object_(object) {}
  ~Owned() {
    if (object_) DeleteObject(object_);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  HGDIOBJ get() const { return object_; }

 private:
  HGDIOBJ object_;
};

// Always a solid black geometric pen of `width` device pixels; `count` and `lengths` matter only
// with PS_USERSTYLE, where they give alternating dash and gap lengths.
HPEN GeometricPen(DWORD style, DWORD width, DWORD count = 0, const DWORD* lengths = nullptr) {
  const LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
  return ExtCreatePen(PS_GEOMETRIC | style, width, &black, count, lengths);
}

// Horizontal lines of widths 1 to 32, then the cosmetic and geometric dashes.
bool Lines(HDC hdc, const Layout& l) {
  // Each row is a twelfth of a band; widths go in the left half of the page and dash styles in the
  // right half, both starting at the band's top.
  const int top = l.Top(0), step = l.band / 12, right = l.width - l.margin;
  int y = top;
  for (int w : {1, 2, 4, 8, 16, 32}) {
    Owned pen(CreatePen(PS_SOLID, w, RGB(0, 0, 0)));
    Selected s(hdc, pen.get(), nullptr);
    // The left column ends at width / 2 - margin and the right one starts at width / 2 + margin,
    // leaving two margins between them.
    if (!MoveToEx(hdc, l.margin, y, nullptr) || !LineTo(hdc, l.width / 2 - l.margin, y)) return false;
    y += step;
  }
  // Back to the top so the four cosmetic dash styles sit beside the first four widths.
  y = top;
  for (int style : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
    Owned pen(CreatePen(style, 1, RGB(0, 0, 0)));
    Selected s(hdc, pen.get(), nullptr);
    const POINT line[2] = {{l.width / 2 + l.margin, y}, {right, y}};
    if (!Polyline(hdc, line, 2)) return false;
    y += step;
  }
  const DWORD user[4] = {60, 20, 10, 20};
  Owned dashed(GeometricPen(PS_DASH | PS_ENDCAP_FLAT, 8));
  Owned custom(GeometricPen(PS_USERSTYLE | PS_ENDCAP_FLAT, 8, 4, user));
  // y carries on from the cosmetic dashes, so the two geometric pens take the fifth and sixth rows
  // of the right column.
  for (HGDIOBJ pen : {dashed.get(), custom.get()}) {
    Selected s(hdc, pen, nullptr);
    const POINT line[2] = {{l.width / 2 + l.margin, y}, {right, y}};
    // A pen that could not be created is reported as a failure rather than drawn with whatever pen
    // the DC already held.
    if (!pen || !Polyline(hdc, line, 2)) return false;
    y += step;
  }
  return true;
}

// Three thick strokes with flat, square and round caps, three corners with
// miter, bevel and round joins, and two Bezier curves.
bool CapsJoinsCurves(HDC hdc, const Layout& l) {
  // Band 1 starts an eighth of a band down and its width is split into twelve units: caps use
  // units 0.5 to 3, joins columns 4, 6 and 8, the curves column 10.
  const int top = l.Top(1) + l.band / 8, unit = (l.width - 2 * l.margin) / 12;
  const DWORD caps[3] = {PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE, PS_ENDCAP_ROUND};
  for (int i = 0; i < 3; ++i) {
    Owned pen(GeometricPen(PS_SOLID | caps[i] | PS_JOIN_MITER, 40));
    Selected s(hdc, pen.get(), nullptr);
    // Rows a quarter band apart: top, top + band / 4, top + band / 2.
    const int y = top + i * l.band / 4;
    // All three strokes share the same end points, so square and round caps show as 20 pixels,
    // half the pen width, beyond the flat one.
    const POINT line[2] = {{l.margin + unit / 2, y}, {l.margin + 3 * unit, y}};
    if (!pen.get() || !Polyline(hdc, line, 2)) return false;
  }
  const DWORD joins[3] = {PS_JOIN_MITER, PS_JOIN_BEVEL, PS_JOIN_ROUND};
  for (int i = 0; i < 3; ++i) {
    Owned pen(GeometricPen(PS_SOLID | PS_ENDCAP_FLAT | joins[i], 40));
    Selected s(hdc, pen.get(), nullptr);
    const int x = l.margin + (4 + 2 * i) * unit;
    // A 1.5-unit-wide corner with its apex at the top and its ends half a band lower, so the join
    // is sharp enough to show the difference.
    const POINT corner[3] = {{x, top + l.band / 2}, {x + unit / 2, top}, {x + unit + unit / 2, top + l.band / 2}};
    if (!pen.get() || !Polyline(hdc, corner, 3)) return false;
  }
  Owned pen(CreatePen(PS_SOLID, 6, RGB(0, 0, 0)));
  Selected s(hdc, pen.get(), nullptr);
  const int x = l.margin + 10 * unit;
  // PolyBezier takes a start point then three points per cubic segment, so 7 points are two
  // segments; the first segment's second control point and end both lie on x + 2 * unit, as does
  // the next control point, so the curves meet without a kink.
  const POINT curve[7] = {{x, top + l.band / 2}, {x, top - l.band / 4}, {x + 2 * unit, top + l.band},
                          {x + 2 * unit, top},   {x + 2 * unit, top - l.band / 8}, {x + unit, top + l.band / 4},
                          {x + unit, top + l.band / 2}};
  return PolyBezier(hdc, curve, 7) != FALSE;
}

// Rectangles, ellipses and polygons filled with solid and hatch brushes and a
// pattern brush; a star filled in both fill modes.
bool Fills(HDC hdc, const Layout& l) {
  // Eight squares of two fifths of a band with seven equal gaps: printable width 4500 and band
  // 1100 give size 440 and gap (4500 - 3520) / 7 = 140, and x(7) + size ends at the right margin.
  const int top = l.Top(2), size = l.band * 2 / 5, gap = (l.width - 2 * l.margin - 8 * size) / 7;
  auto x = [&](int i) { return l.margin + i * (size + gap); };
  Owned gray(CreateSolidBrush(RGB(160, 160, 160)));
  Owned red(CreateSolidBrush(RGB(255, 0, 0)));
  Owned pen(CreatePen(PS_SOLID, 4, RGB(0, 0, 0)));
  {
    Selected s(hdc, pen.get(), gray.get());
    if (!Rectangle(hdc, x(0), top, x(0) + size, top + size)) return false;
  }
  {
    Selected s(hdc, pen.get(), red.get());
    if (!Ellipse(hdc, x(1), top, x(1) + size, top + size)) return false;
  }
  // The six hatch styles are consecutive values from HS_HORIZONTAL to HS_DIAGCROSS, so they fill
  // slots 2 to 7 after the two solid fills.
  for (int h = HS_HORIZONTAL; h <= HS_DIAGCROSS; ++h) {
    Owned hatch(CreateHatchBrush(h, RGB(0, 0, 0)));
    Selected s(hdc, pen.get(), hatch.get());
    if (!Rectangle(hdc, x(2 + h), top, x(2 + h) + size, top + size)) return false;
  }
  const int row2 = top + size + l.band / 10;
  // An 8 x 8 brick pattern, one bit per pixel.
  static const BYTE kBricks[16] = {0x00, 0, 0x7F, 0, 0x7F, 0, 0x7F, 0, 0x00, 0, 0xF7, 0, 0xF7, 0, 0xF7, 0};
  // A monochrome bitmap pads each scan line to 16 bits, which is why 8 rows take 16 bytes.
  Owned bricks(CreateBitmap(8, 8, 1, 1, kBricks));
  Owned patterned(CreatePatternBrush(static_cast<HBITMAP>(bricks.get())));
  {
    Selected s(hdc, pen.get(), patterned.get());
    // This rectangle covers slots 0 and 1 and the gap between them.
    if (!patterned.get() || !Rectangle(hdc, x(0), row2, x(1) + size, row2 + size)) return false;
  }
  Owned dark(CreateSolidBrush(RGB(64, 64, 64)));
  for (int mode : {ALTERNATE, WINDING}) {
    // The ALTERNATE star is centred in slot 3 and the WINDING star in slot 5.
    const int cx = (mode == ALTERNATE ? x(3) : x(5)) + size / 2, cy = row2 + size / 2, r = size / 2;
    // A five-pointed star: every second point of a pentagon.
    static const int kStar[5][2] = {{0, -100}, {59, 81}, {-95, -31}, {95, -31}, {-59, 81}};
    POINT star[5];
    // The table is scaled by 100; with r = 220 the point {59, 81} lands at cx + 129, cy + 178 in
    // integer arithmetic.
    for (int i = 0; i < 5; ++i) star[i] = POINT{cx + kStar[i][0] * r / 100, cy + kStar[i][1] * r / 100};
    Selected s(hdc, pen.get(), dark.get());
    // Under ALTERNATE the pentagon where the edges cross stays unfilled; WINDING fills it too.
    SetPolyFillMode(hdc, mode);
    if (!Polygon(hdc, star, 5)) return false;
  }
  // The loop leaves WINDING selected; setting ALTERNATE back keeps the later parts on the DC's
  // default fill mode.
  SetPolyFillMode(hdc, ALTERNATE);
  return true;
}

// Concentric rings and crossing lines clipped by a region of two rectangles.
bool Clipped(HDC hdc, const Layout& l) {
  // The clip region is the left third of the band at full height plus the right half from a
  // quarter of the band down.
  const int top = l.Top(3), h = l.band * 4 / 5, w = l.width - 2 * l.margin;
  Owned region(CreateRectRgn(l.margin, top, l.margin + w / 3, top + h));
  Owned second(CreateRectRgn(l.margin + w / 2, top + h / 4, l.margin + w, top + h));
  // CombineRgn may write into one of its sources, so the union lands in `region` in place.
  CombineRgn(static_cast<HRGN>(region.get()), static_cast<HRGN>(region.get()), static_cast<HRGN>(second.get()),
             RGN_OR);
  // RestoreDC below takes the clip region off again, so later drawing is not clipped.
  const int saved = SaveDC(hdc);
  SelectClipRgn(hdc, static_cast<HRGN>(region.get()));
  Owned pen(CreatePen(PS_SOLID, 12, RGB(0, 0, 0)));
  Owned gray(CreateSolidBrush(RGB(200, 200, 200)));
  bool ok = true;
  {
    Selected s(hdc, pen.get(), gray.get());
    const int cx = l.margin + w / 2, cy = top + h / 2;
    // The ring radius steps down by w / 16 while above 20; w = 4500 gives eight rings from 2250 to
    // 283, each filled over the larger one before it.
    for (int r = w / 2; ok && r > 20; r -= w / 16) ok = Ellipse(hdc, cx - r, cy - r, cx + r, cy + r) != FALSE;
    for (int i = 0; ok && i <= 16; ++i) {
      // Seventeen lines from the band's top edge to its bottom edge mirrored left to right, so all
      // of them cross at the centre.
      const POINT line[2] = {{l.margin + i * w / 16, top}, {l.margin + w - i * w / 16, top + h}};
      ok = Polyline(hdc, line, 2) != FALSE;
    }
  }
  // Reached on success and on failure alike, because a failed draw only ends the loops through
  // `ok`.
  RestoreDC(hdc, saved);
  return ok;
}

// Sixteen gray fills from black to white, then a 256-step ramp as an image.
bool GrayRamps(HDC hdc, const Layout& l) {
  const int top = l.Top(4), w = l.width - 2 * l.margin, h = l.band / 3;
  for (int i = 0; i < 16; ++i) {
    // Sixteen steps of 17 run from 0 to 255, so the last box is white.
    const BYTE g = static_cast<BYTE>(i * 17);
    Owned brush(CreateSolidBrush(RGB(g, g, g)));
    // Edges computed as i * w / 16 and (i + 1) * w / 16 make the boxes meet without gaps and end
    // exactly at w despite rounding.
    const RECT r{l.margin + i * w / 16, top, l.margin + (i + 1) * w / 16, top + h};
    if (!FillRect(hdc, &r, static_cast<HBRUSH>(brush.get()))) return false;
  }
  // A BITMAPINFO with its header followed by a full 256-entry colour table, for an 8-bit image.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = 256;
  header.biHeight = 1;
  header.biPlanes = 1;
  header.biBitCount = 8;
  std::memcpy(info.data(), &header, sizeof header);
  // One 256-byte scan line, already a multiple of four bytes as DIB rows require; pixel i indexes
  // palette entry i.
  std::array<BYTE, 256> row{};
  for (int i = 0; i < 256; ++i) {
    row[static_cast<std::size_t>(i)] = static_cast<BYTE>(i);
    // Each RGBQUAD is blue, green, red, reserved; the reserved byte stays zero from the vector's
    // initialisation.
    BYTE* q = info.data() + sizeof header + 4 * i;
    q[0] = q[1] = q[2] = static_cast<BYTE>(i);
  }
  // The 256 x 1 image is stretched to w by h, half an h below the sixteen fills.
  return StretchDIBits(hdc, l.margin, top + h + h / 2, w, h, 0, 0, 256, 1, row.data(),
                       reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, SRCCOPY) > 0;
}

// A font of `points` size on the printer, with the given escapement (tenths
// of a degree), weight and slant.
HFONT PrinterFont(HDC hdc, const char16_t* face, int points, int escapement = 0, int weight = FW_NORMAL,
                  bool italic = false, bool underline = false) {
  // A negative height asks for the character height rather than the cell height; 12 points at 600
  // dpi give -100.
  const int height = -MulDiv(points, GetDeviceCaps(hdc, LOGPIXELSY), 72);
  return CreateFontW(height, 0, escapement, escapement, weight, italic, underline, 0, ANSI_CHARSET, 0, 0, 0, 0,
                     face);
}

// `text` must end in a zero character; Say counts up to it.
bool Say(HDC hdc, int x, int y, const char16_t* text) {
  int n = 0;
  while (text[n]) ++n;
  return TextOutW(hdc, x, y, text, n) != FALSE;
}

// Text in several sizes, weights and slants, at five angles around one
// point, on a gray background box, and one line in a vertical face.
bool Text(HDC hdc, const Layout& l) {
  const int top = l.Top(5), w = l.width - 2 * l.margin;
  SetTextColor(hdc, RGB(0, 0, 0));
  SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  int y = top;
  static const struct {
    int points;
    const char16_t* text;
  } kSizes[] = {{6, u"Arial 6 pt: the quick brown fox"},
                {10, u"Arial 10 pt: the quick brown fox"},
                {14, u"Arial 14 pt: jumps over"},
                {20, u"Arial 20 pt: the lazy dog"}};
  for (const auto& s : kSizes) {
    Owned font(PrinterFont(hdc, u"Arial", s.points));
    Selected f(hdc, font.get(), nullptr);
    if (!Say(hdc, l.margin, y, s.text)) return false;
    // Lines advance 1.2 times the size in pixels: 10 points at 600 dpi is 83 pixels, so y grows by
    // 99.
    y += MulDiv(s.points, GetDeviceCaps(hdc, LOGPIXELSY), 72) * 6 / 5;
  }
  static const struct {
    int weight;
    bool italic;
    bool underline;
    const char16_t* text;
  } kStyles[] = {{FW_NORMAL, false, false, u"Times New Roman regular"},
                 {FW_BOLD, false, false, u"Times New Roman bold"},
                 {FW_NORMAL, true, false, u"Times New Roman italic"},
                 {FW_BOLD, true, true, u"bold italic, underlined"}};
  y = top;
  const int styleX = l.margin + w * 2 / 5;
  for (const auto& s : kStyles) {
    Owned font(PrinterFont(hdc, u"Times New Roman", 12, 0, s.weight, s.italic, s.underline));
    Selected f(hdc, font.get(), nullptr);
    if (!Say(hdc, styleX, y, s.text)) return false;
    y += MulDiv(12, GetDeviceCaps(hdc, LOGPIXELSY), 72) * 6 / 5;
  }
  {
    // White on a dark background box, as opaque text paints it.
    Owned font(PrinterFont(hdc, u"Courier New", 12));
    Selected f(hdc, font.get(), nullptr);
    // Opaque text paints its background box in the background colour; the settings go back to
    // transparent black on white before any failure is returned.
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, RGB(64, 64, 64));
    SetTextColor(hdc, RGB(255, 255, 255));
    const bool ok = Say(hdc, styleX, y, u"Courier New, opaque");
    SetBkMode(hdc, TRANSPARENT);
    SetBkColor(hdc, RGB(255, 255, 255));
    SetTextColor(hdc, RGB(0, 0, 0));
    if (!ok) return false;
  }
  // Five angles from one point on the baseline.
  const int cx = l.margin + w * 3 / 4, cy = top + l.band / 2;
  // Baseline alignment makes all five rotated strings turn about the same point on the baseline.
  SetTextAlign(hdc, TA_LEFT | TA_BASELINE);
  static const struct {
    int escapement;
    const char16_t* text;
  } kAngles[] = {{0, u"  0°"}, {300, u" 30°"}, {900, u" 90°"}, {1800, u"180°"}, {2700, u"270°"}};
  for (const auto& a : kAngles) {
    Owned font(PrinterFont(hdc, u"Arial", 14, a.escapement));
    Selected f(hdc, font.get(), nullptr);
    if (!Say(hdc, cx, cy, a.text)) return false;
  }
  // A vertical face runs down the right edge.
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  // A face name starting with '@' asks for the vertical form of the font; escapement 2700 makes
  // the line run downward.
  Owned vertical(PrinterFont(hdc, u"@WenQuanYi Micro Hei", 12, 2700));
  Selected f(hdc, vertical.get(), nullptr);
  return Say(hdc, l.width - l.margin, top, u"竖排文字 vertical");
}

}  // namespace

bool DrawTestPage(HDC hdc, std::string* error) {
  const int width = GetDeviceCaps(hdc, HORZRES), height = GetDeviceCaps(hdc, VERTRES);
  if (width < 100 || height < 100) {
    *error = "the page is too small for the test page";
    return false;
  }
  // A margin of one twentieth of the width, used on all four sides: width 4800 gives 240.
  const int margin = width / 20;
  const Layout l{width, height, margin, (height - 2 * margin) / 6};
  struct Part {
    const char* name;
    bool (*draw)(HDC, const Layout&);
  };
  static constexpr Part kParts[] = {{"lines", Lines},   {"caps and joins", CapsJoinsCurves}, {"fills", Fills},
                                    {"clipping", Clipped}, {"gray ramps", GrayRamps}, {"text", Text}};
  for (const Part& p : kParts) {
    // Drawing stops at the first part that fails; parts already drawn stay on the page.
    if (!p.draw(hdc, l)) {
      *error = std::string("the test page's ") + p.name + " could not be drawn";
      return false;
    }
  }
  return true;
}

bool DrawPicture(HDC hdc, const Picture& picture, std::string* error) {
  // Held as long long so that the cross products below cannot overflow.
  const long long width = GetDeviceCaps(hdc, HORZRES), height = GetDeviceCaps(hdc, VERTRES);
  if (width <= 0 || height <= 0) {
    *error = "the printer reports no page";
    return false;
  }
  // The largest size with the picture's proportions.
  long long w = width, h = height * 1;
  // Compares the aspect ratios by cross multiplication: a 4800 x 6600 page and an 800 x 600
  // picture give 2880000 against 5280000, so h becomes 4800 * 600 / 800 = 3600 and w stays 4800.
  if (width * picture.height > height * picture.width) {
    w = height * picture.width / picture.height;
  } else {
    h = width * picture.height / picture.width;
  }
  // An extreme aspect ratio can round a side down to 0; it is kept at least one pixel.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  // Centred on the page: in the example above y is (6600 - 3600) / 2 = 1500.
  const int x = static_cast<int>((width - w) / 2), y = static_cast<int>((height - h) / 2);
  if (StretchDIBits(hdc, x, y, static_cast<int>(w), static_cast<int>(h), 0, 0, picture.width, picture.height,
                    picture.bits.data(), picture.Info(), DIB_RGB_COLORS, SRCCOPY) <= 0) {
    *error = "the printer did not take the picture";
    return false;
  }
  return true;
}

}  // namespace pxlprint
