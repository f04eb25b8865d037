// Raster device contexts: shapes, lines, raster operations, stretching,
// flood fills, clipping, saved states, objects, palettes, bitmaps from a
// resource module and text.
#include <functional>

#include "fixture.h"
#include "gdi/gdi.h"

namespace {

// The only colours Row names; any other pixel value, CLR_INVALID included, reads '?'.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC with its own white bitmap, released at the end.
struct Canvas {
  // The bitmap is made compatible with the memory DC and selected in, and the whole surface is
  // painted white so every row starts as all 'W'.
  Canvas(int width, int height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, width, height);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    // The original bitmap goes back in first, because a bitmap still selected into a DC cannot be
    // deleted, as the objects test checks.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The pixels of row y from x0 to x1 (exclusive), as 'W', 'B', 'R', 'b' or '?'.
  std::string Row(int y, int x0, int x1) const {
    std::string out;
    // Reads one GetPixel per column, so Row(1, 0, 7) gives a 7-letter string for x = 0 to 6.
    for (int x = x0; x < x1; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      out += c == kWhite ? 'W' : c == kBlack ? 'B' : c == kRed ? 'R' : c == kBlue ? 'b' : '?';
    }
    return out;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

}  // namespace

class GdiTest : public UserTest {};

TEST_F(GdiTest, RectanglesAndLinesLeaveOutTheirLastPixel) {
  Canvas c(16, 16);
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ oldBrush = SelectObject(c.dc, red);
  // The box covers x 1 to 5 and y 1 to 4: the default black pen draws the edge, and the red brush
  // fills the inside.
  Rectangle(c.dc, 1, 1, 6, 5);
  EXPECT_EQ(c.Row(1, 0, 7), "WBBBBBW");
  EXPECT_EQ(c.Row(2, 0, 7), "WBRRRBW");
  EXPECT_EQ(c.Row(4, 0, 7), "WBBBBBW");
  EXPECT_EQ(c.Row(5, 0, 7), "WWWWWWW");
  // With the null pen the filled area is one pixel smaller.
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Rectangle(c.dc, 8, 1, 12, 5);
  // Without a pen only x 8 to 10 and y 1 to 3 are filled, which is one pixel short of the right
  // and bottom edges.
  EXPECT_EQ(c.Row(1, 7, 13), "WRRRWW");
  EXPECT_EQ(c.Row(4, 7, 13), "WWWWWW");
  SelectObject(c.dc, GetStockObject(BLACK_PEN));

  POINT previous{-1, -1};
  MoveToEx(c.dc, 1, 8, nullptr);
  LineTo(c.dc, 6, 8);
  // The line from x 1 to 6 sets x 1 to 5, so x 6 stays white.
  EXPECT_EQ(c.Row(8, 0, 8), "WBBBBBWW");
  MoveToEx(c.dc, 1, 10, &previous);
  // LineTo leaves the current position at its end point (6, 8), and MoveToEx reports that
  // position.
  EXPECT_EQ(previous.x, 6);
  LineTo(c.dc, 4, 13);  // a diagonal, without (4, 13)
  EXPECT_EQ(c.Row(11, 0, 5), "WWBWW");
  EXPECT_EQ(c.Row(12, 0, 5), "WWWBW");
  EXPECT_EQ(c.Row(13, 0, 5), "WWWWW");

  RECT frame{10, 8, 14, 12};
  // FrameRect draws a one-pixel border with the given brush over x 10 to 13 and y 8 to 11, and
  // leaves the inside alone.
  FrameRect(c.dc, &frame, red);
  EXPECT_EQ(c.Row(8, 9, 15), "WRRRRW");
  EXPECT_EQ(c.Row(9, 9, 15), "WRWWRW");
  // The red brush is deselected before it is deleted.
  SelectObject(c.dc, oldBrush);
  DeleteObject(red);
}

TEST_F(GdiTest, BlitsCombineSourcePatternAndDestinationByTheOperation) {
  struct Case {
    const char* name;
    DWORD rop;
    // Works on whole COLORREFs bit by bit, which applies the same operation to each of the red,
    // green and blue bytes.
    std::function<std::uint32_t(std::uint32_t p, std::uint32_t s, std::uint32_t d)> expected;
  };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, [](auto, auto s, auto) { return s; }},
      {"SRCAND", SRCAND, [](auto, auto s, auto d) { return s & d; }},
      {"SRCPAINT", SRCPAINT, [](auto, auto s, auto d) { return s | d; }},
      {"SRCINVERT", SRCINVERT, [](auto, auto s, auto d) { return s ^ d; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](auto, auto s, auto) { return ~s; }},
      {"MERGEPAINT", MERGEPAINT, [](auto, auto s, auto d) { return ~s | d; }},
      {"PATCOPY", PATCOPY, [](auto p, auto, auto) { return p; }},
      {"PATINVERT", PATINVERT, [](auto p, auto, auto d) { return p ^ d; }},
      {"DSTINVERT", DSTINVERT, [](auto, auto, auto d) { return ~d; }},
      {"BLACKNESS", BLACKNESS, [](auto, auto, auto) { return 0u; }},
      {"WHITENESS", WHITENESS, [](auto, auto, auto) { return 0xFFFFFFu; }},
  };
  // A worked SRCAND: C3&99, 5A&66 and 0F&F0 give RGB(0x81, 0x42, 0x00).
  const COLORREF source = RGB(0xC3, 0x5A, 0x0F), dest = RGB(0x99, 0x66, 0xF0), pattern = RGB(0x12, 0xFE, 0x80);
  Canvas src(2, 2), dst(2, 2);
  SetPixel(src.dc, 1, 1, source);
  HBRUSH brush = CreateSolidBrush(pattern);
  // The pattern is the brush selected into the destination DC.
  SelectObject(dst.dc, brush);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The previous operation overwrote the destination pixel, so it is reset on every pass.
    SetPixel(dst.dc, 0, 0, dest);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 1, 1, k.rop));
    // The mask drops the top byte, which ~ sets, so the values compare as COLORREFs.
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), k.expected(pattern, source, dest) & 0xFFFFFF);
    EXPECT_EQ(GetPixel(dst.dc, 1, 0), kWhite);  // outside the block
  }
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST_F(GdiTest, StretchBltScalesMirrorsAndAveragesInHalftoneMode) {
  Canvas src(2, 1), dst(4, 2);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 0, kBlue);
  // Each source pixel covers two destination columns and both destination rows.
  StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(dst.Row(0, 0, 4), "RRbb");
  EXPECT_EQ(dst.Row(1, 0, 4), "RRbb");
  // A negative destination width at x 3 runs leftwards, so the red and blue pixels swap places.
  StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);  // mirrored
  EXPECT_EQ(dst.Row(0, 0, 4), "bbRR");

  SetPixel(src.dc, 0, 0, kBlack);
  SetPixel(src.dc, 1, 0, kWhite);
  SetStretchBltMode(dst.dc, HALFTONE);
  StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
  // Halftone averages black and white into one pixel: (0 + 255) / 2 truncates to 127 in each
  // channel.
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(127, 127, 127));
  // Source pixels outside the source bitmap leave the destination alone.
  BitBlt(dst.dc, 0, 1, 4, 1, src.dc, 1, 0, SRCCOPY);
  // Only source x 1 exists, and it is white now, so only destination x 0 changes; x 1 to 3 keep
  // the red and blue from the first stretch.
  EXPECT_EQ(dst.Row(1, 0, 4), "WRbb");
}

TEST_F(GdiTest, FloodFillsStopAtTheBorderOrTheSurfaceColour) {
  Canvas c(10, 6);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  // With the null brush only the black outline is drawn, over x 0 to 5 and y 0 to 5.
  Rectangle(c.dc, 0, 0, 6, 6);
  SelectObject(c.dc, red);
  // The fill spreads out from (2, 2) until it meets black, which paints x 1 to 4 red.
  ASSERT_TRUE(FloodFill(c.dc, 2, 2, kBlack));
  EXPECT_EQ(c.Row(2, 0, 8), "BRRRRBWW");
  EXPECT_EQ(c.Row(0, 0, 8), "BBBBBBWW");
  // FLOODFILLSURFACE replaces the connected white area outside the box.
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(ExtFloodFill(c.dc, 8, 1, kWhite, FLOODFILLSURFACE));
  // Only the white area that touches (8, 1) turns black, so x 6 to 9 become black and the red
  // inside is left as it is.
  EXPECT_EQ(c.Row(2, 0, 10), "BRRRRBBBBB");
  // Starting on the border colour itself fills nothing.
  EXPECT_FALSE(FloodFill(c.dc, 0, 0, kBlack));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST_F(GdiTest, ClippingRegionsAndSavedStates) {
  Canvas c(12, 4);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 12, 4};
  // SaveDC returns the new depth of the saved-state stack, which is positive on success.
  const int saved = SaveDC(c.dc);
  ASSERT_GT(saved, 0);
  EXPECT_EQ(IntersectClipRect(c.dc, 2, 0, 6, 4), SIMPLEREGION);
  FillRect(c.dc, &all, red);
  // The pixel is white, but reading it outside the clip region gives CLR_INVALID.
  EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID);  // outside the clipping region
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 6);
  // Passing -1 restores the most recent saved state; that removes the clip but keeps the pixels
  // already painted.
  ASSERT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_FALSE(RestoreDC(c.dc, 1));  // nothing saved any more
  EXPECT_EQ(c.Row(0, 0, 12), "WWRRRRWWWWWW");

  // Two rectangles combined, then a hole cut out.
  HRGN a = CreateRectRgn(0, 0, 3, 4), b = CreateRectRgn(8, 0, 12, 4), both = CreateRectRgn(0, 0, 0, 0);
  // The two rectangles do not touch, so their union is not one rectangle and comes out
  // COMPLEXREGION.
  EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(both, 9, 1));
  EXPECT_FALSE(PtInRegion(both, 5, 1));
  SelectClipRgn(c.dc, both);
  ExcludeClipRect(c.dc, 9, 0, 10, 4);
  HBRUSH blue = CreateSolidBrush(kBlue);
  FillRect(c.dc, &all, blue);
  SelectClipRgn(c.dc, nullptr);
  // Blue lands on x 0 to 2 and on x 8, 10 and 11, with x 9 cut out; the earlier red at x 2 is
  // painted over.
  EXPECT_EQ(c.Row(1, 0, 12), "bbbRRRWWbWbb");
  // The two rectangles do not overlap, so their intersection is empty.
  EXPECT_EQ(CombineRgn(both, a, b, RGN_AND), NULLREGION);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(a), static_cast<HGDIOBJ>(b), static_cast<HGDIOBJ>(both),
                    static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(blue)})
    EXPECT_TRUE(DeleteObject(o));
}

TEST_F(GdiTest, ObjectsDescribeThemselvesAndSelectedBitmapsStay) {
  HPEN pen = CreatePen(PS_DASH, 1, kRed);
  LOGPEN lp{};
  // GetObjectW returns the number of bytes it wrote; with no buffer, it returns the size it needs.
  EXPECT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(lp.lopnColor, kRed);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlue);
  LOGBRUSH lb{};
  GetObjectW(hatch, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
  EXPECT_EQ(GetObjectType(hatch), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(GetObjectW(pen, 0, nullptr), static_cast<int>(sizeof(LOGPEN)));

  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 7, 3);
  BITMAP info{};
  GetObjectW(bm, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 7);
  EXPECT_EQ(info.bmHeight, 3);
  // A bitmap made compatible with a memory DC is expected to have 32 bits per pixel here.
  EXPECT_EQ(info.bmBitsPixel, 32);
  HGDIOBJ old = SelectObject(dc, bm);
  ASSERT_NE(old, nullptr);
  EXPECT_FALSE(DeleteObject(bm));  // still selected
  HDC other = CreateCompatibleDC(nullptr);
  // A bitmap can be selected into only one DC at a time, so the second select fails and returns
  // nullptr.
  EXPECT_EQ(SelectObject(other, bm), nullptr);  // one DC at a time
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(bm));
  // The handle is gone after the first delete, so deleting it again fails.
  EXPECT_FALSE(DeleteObject(bm));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
  EXPECT_NE(GetObjectType(GetStockObject(BLACK_PEN)), 0u);
  DeleteDC(other);
  DeleteDC(dc);
  DeleteObject(pen);
  DeleteObject(hatch);

  EXPECT_EQ(GetDeviceCaps(CreateCompatibleDC(nullptr), LOGPIXELSY), 96);
}

TEST_F(GdiTest, HatchesPalettesAndMonochromeBitmaps) {
  Canvas c(8, 8);
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kBlue);
  RECT all{0, 0, 8, 8};
  FillRect(c.dc, &all, hatch);
  // Row 4 lies on a hatch line; the rows between lines show the DC's background colour, white
  // here.
  EXPECT_EQ(c.Row(4, 0, 8), "bbbbbbbb");
  EXPECT_EQ(c.Row(3, 0, 8), "WWWWWWWW");
  DeleteObject(hatch);

  struct {
    LOGPALETTE head;
    PALETTEENTRY more[1];
  } pal{{0x300, 2, {{10, 20, 30, 0}}}, {{200, 100, 50, 0}}};
  HPALETTE palette = CreatePalette(&pal.head);
  ASSERT_NE(palette, nullptr);
  HPALETTE oldPalette = SelectPalette(c.dc, palette, FALSE);
  // RealizePalette returns how many entries it mapped: both of them.
  EXPECT_EQ(RealizePalette(c.dc), 2u);
  SetPixel(c.dc, 0, 0, PALETTEINDEX(1));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(200, 100, 50));
  // (12, 18, 33) is closest to entry 0, which is (10, 20, 30).
  EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(12, 18, 33)), 0u);
  PALETTEENTRY entries[4];
  // The copy starts at index 1, so only one entry exists to copy even though four are asked for.
  EXPECT_EQ(GetPaletteEntries(palette, 1, 4, entries), 1u);
  EXPECT_EQ(entries[0].peRed, 200);
  SelectPalette(c.dc, oldPalette, FALSE);
  DeleteObject(palette);

  // Monochrome rows are 16-bit aligned: 0 is black, 1 white.
  const BYTE bits[] = {0xF0, 0x00, 0x0F, 0x00};
  HBITMAP mono = CreateBitmap(8, 2, 1, 1, bits);
  HDC m = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(m, mono);
  BitBlt(c.dc, 0, 6, 8, 2, m, 0, 0, SRCCOPY);
  // Row 0 is 0xF0, which is 11110000 in binary: four white pixels, then four black.
  EXPECT_EQ(c.Row(6, 0, 8), "WWWWBBBB");
  EXPECT_EQ(c.Row(7, 0, 8), "BBBBWWWW");
  SelectObject(m, old);
  DeleteDC(m);
  DeleteObject(mono);
}

TEST_F(GdiTest, BitmapsFromTheResourceModule) {
  HBITMAP stripes = LoadBitmapA(module, MAKEINTRESOURCEA(IDB_STRIPES));
  ASSERT_NE(stripes, nullptr);
  BITMAP info{};
  GetObjectW(stripes, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 2);
  HDC m = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(m, stripes);
  // Rows are top-down whatever the file's order.
  EXPECT_EQ(GetPixel(m, 0, 0), kRed);
  EXPECT_EQ(GetPixel(m, 2, 0), kBlue);
  EXPECT_EQ(GetPixel(m, 3, 1), RGB(255, 0, 255));
  Canvas c(4, 2);
  BitBlt(c.dc, 0, 0, 4, 2, m, 0, 0, SRCCOPY);
  // The copy keeps every pixel, so the unnamed colours read '?' and (3, 0) is white.
  EXPECT_EQ(c.Row(0, 0, 4), "R?bW");
  EXPECT_EQ(c.Row(1, 0, 2), "B?");
  SelectObject(m, old);
  DeleteDC(m);
  DeleteObject(stripes);
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(999)), nullptr);
}

TEST_F(GdiTest, FontMetricsFollowTheLogicalFont) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf{};
  lf.lfHeight = -20;  // character height: the em
  std::u16string face = u"DejaVu Sans";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT em20 = CreateFontIndirectW(&lf);
  // A positive height asks for the cell height, which includes internal leading, so tmHeight comes
  // out at about 30.
  lf.lfHeight = 30;  // cell height
  HFONT cell30 = CreateFontIndirectW(&lf);
  TEXTMETRICW tm{};

  SelectObject(dc, em20);
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_GT(tm.tmAveCharWidth, 5);
  EXPECT_LT(tm.tmAveCharWidth, tm.tmMaxCharWidth);
  SIZE one{}, four{}, none{};
  GetTextExtentPoint32W(dc, u"M", 1, &one);
  GetTextExtentPoint32W(dc, u"MMMM", 4, &four);
  GetTextExtentPoint32A(dc, "", 0, &none);
  // The extent of a run is the sum of its advances, so four M's measure exactly four times one,
  // and an empty string measures 0 wide.
  EXPECT_EQ(four.cx, 4 * one.cx);
  EXPECT_EQ(four.cy, tm.tmHeight);
  EXPECT_EQ(none.cx, 0);

  SelectObject(dc, cell30);
  GetTextMetricsW(dc, &tm);
  EXPECT_NEAR(tm.tmHeight, 30, 1);

  // Bold text is wider; a mnemonic's ampersand takes no room in DrawText.
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirectW(&lf);
  SelectObject(dc, bold);
  SIZE boldOne{};
  GetTextExtentPoint32W(dc, u"M", 1, &boldOne);
  EXPECT_GT(boldOne.cx, one.cx);
  RECT plain{0, 0, 500, 0}, prefixed{0, 0, 500, 0};
  // DT_CALCRECT only measures, and it moves the rectangle's right edge to the width of the text.
  DrawTextW(dc, u"File", -1, &plain, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(dc, u"&File", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(plain.right, prefixed.right);
  // Word wrapping makes lines; the height grows by whole lines.
  RECT narrow{0, 0, 60, 0};
  GetTextMetricsW(dc, &tm);
  // DrawTextW returns the text height, and with DT_CALCRECT that height is also written into the
  // rectangle's bottom.
  EXPECT_EQ(DrawTextW(dc, u"one two three four", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), narrow.bottom);
  EXPECT_GE(narrow.bottom, 3 * tm.tmHeight);
  EXPECT_EQ(narrow.bottom % tm.tmHeight, 0);
  // The stock font is selected back in so that none of the three fonts is selected when it is
  // deleted.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  for (HFONT f : {em20, cell30, bold}) DeleteObject(f);
  DeleteDC(dc);
}

TEST_F(GdiTest, TextIsDrawnWithItsBackgroundAndEscapement) {
  Canvas c(120, 120);
  LOGFONTW lf{};
  lf.lfHeight = -16;
  HFONT font = CreateFontIndirectW(&lf);
  SelectObject(c.dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(c.dc, &tm);
  SIZE size{};
  GetTextExtentPoint32W(c.dc, u"xx", 2, &size);

  // Opaque: the whole cell takes the background colour.
  SetBkColor(c.dc, kRed);
  TextOutW(c.dc, 0, 0, u"xx", 2);
  // In the default opaque mode the whole text cell is filled red, down to its last row; the pixel
  // just right of the text's extent stays white.
  EXPECT_EQ(GetPixel(c.dc, 0, tm.tmHeight - 1), kRed);
  EXPECT_EQ(GetPixel(c.dc, size.cx, 0), kWhite);
  // Transparent: only the glyphs.
  SetBkMode(c.dc, TRANSPARENT);
  TextOutW(c.dc, 0, 30, u"xx", 2);
  // An 'x' has no ink in the lowest row of its cell, so with no background painted that pixel
  // stays white.
  EXPECT_EQ(GetPixel(c.dc, 0, 30 + tm.tmHeight - 1), kWhite);

  // Ink of a vertical text (escapement 90 degrees) runs upwards from the
  // reference point: taller than wide.
  Canvas v(120, 120);
  lf.lfEscapement = 900;
  HFONT up = CreateFontIndirectW(&lf);
  SelectObject(v.dc, up);
  SetBkMode(v.dc, TRANSPARENT);
  TextOutW(v.dc, 40, 110, u"HHHHHH", 6);
  // These bounds track the bounding box of every pixel that is not white, that is, the ink of the
  // rotated text.
  int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x)
      if (GetPixel(v.dc, x, y) != kWhite) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0);
  EXPECT_GT(maxY - minY, 3 * (maxX - minX));
  // Rotated text grows upwards from the reference point, so no ink goes below y 110.
  EXPECT_LE(maxY, 110);
  EXPECT_GE(minX, 40);  // with TA_TOP the cell lies on the right of the reference point
  SelectObject(v.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(up);
  DeleteObject(font);
}

TEST_F(GdiTest, DeviceIndependentBitmapsDrawFromHeaderAndBits) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } info{{40, 2, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 255, 0}, {255, 0, 0, 0}}};
  // Bottom-up rows of 4 bytes: the bottom row is "1 0", the top one "0 1".
  const BYTE bits[] = {1, 0, 0, 0, 0, 1, 0, 0};
  Canvas c(4, 4);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
  // Returns the number of scan lines set; the bottom row in the file (1, 0) becomes screen row 1,
  // "bR".
  EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 2, 2, 0, 0, 0, 2, bits, bmi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(c.Row(0, 0, 3), "RbW");
  EXPECT_EQ(c.Row(1, 0, 3), "bRW");
  // Each source pixel is stretched over two columns and two rows.
  EXPECT_EQ(StretchDIBits(c.dc, 0, 2, 4, 2, 0, 0, 2, 1, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(c.Row(2, 0, 4), "RRbb");  // the top row, doubled
  info.h.biCompression = 1;  // run-length coded: not offered
  EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 0);

  // A bitmap resource is a packed bitmap: header, then the bits.
  HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(IDB_STRIPES), MAKEINTRESOURCEA(2));
  ASSERT_NE(res, nullptr);
  const auto* packed = static_cast<const BITMAPINFO*>(LockResource(LoadResource(module, res)));
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(packed->bmiHeader.biBitCount, 24);
  Canvas d(8, 4);
  // Adding biSize skips the header; at 24 bits per pixel the bits are taken to start right after
  // it, with no colour table.
  StretchDIBits(d.dc, 0, 0, 8, 4, 0, 0, 4, 2, reinterpret_cast<const BYTE*>(packed) + packed->bmiHeader.biSize, packed,
                DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(d.Row(0, 0, 8), "RR??bbWW");
  EXPECT_EQ(d.Row(3, 0, 2), "BB");
}
