// The drawing primitives of the classic look on a memory DC: DrawEdge,
// DrawFrameControl, DrawState and DrawText's mnemonic underlines.
#include <array>
#include <string>

#include "gdi/gdi.h"
#include "win/error.h"
#include "fixture.h"

namespace {

// Every Canvas starts filled with this colour, so a pixel that still reads kMarker after a call
// shows that the call left that pixel untouched.
constexpr COLORREF kMarker = RGB(0, 255, 0);  // what the picture was before drawing

// A memory DC over a bitmap filled with kMarker.
class Canvas {
 public:
  // The bitmap is selected into the DC before the fill, so the fill and every later draw and
  // GetPixel act on this bitmap.
  Canvas(int width, int height) : dc_(CreateCompatibleDC(nullptr)), bitmap_(CreateCompatibleBitmap(nullptr, width, height)) {
    // The object that was selected before is kept so the destructor can put it back.
    old_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, width, height};
    HBRUSH marker = CreateSolidBrush(kMarker);
    FillRect(dc_, &all, marker);
    DeleteObject(marker);
  }
  // Putting the old object back first means the bitmap is no longer selected when it is deleted;
  // the DC goes last.
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // Copying is disabled so that two Canvases never release the same DC and bitmap.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }
  // Reads back through the same DC the drawing went to.
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

}  // namespace

TEST(DrawEdgeTest, BevelsTakeTheClassicColoursAndAdjustOnlyWhenAsked) {
  // Each case gives the colours expected on the outer and inner rings. With BF_SOFT the raised
  // edge swaps its two top-left colours compared with the plain raised case. With BF_FLAT and
  // BF_MONO each ring takes one colour on all sides.
  struct Case {
    UINT edge, flags;
    COLORREF outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
  } cases[] = {
      {EDGE_RAISED, BF_RECT, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW)},
      {EDGE_SUNKEN, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT)},
      {EDGE_ETCHED, BF_RECT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW)},
      {EDGE_BUMP, BF_RECT, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT)},
      {EDGE_RAISED, BF_RECT | BF_SOFT, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT),
       Sys(COLOR_BTNSHADOW)},
      {EDGE_SUNKEN, BF_RECT | BF_FLAT, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE),
       Sys(COLOR_BTNFACE)},
      {EDGE_SUNKEN, BF_RECT | BF_MONO, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOW),
       Sys(COLOR_WINDOW)},
  };
  for (const Case& c : cases) {
    // Failures are tagged with the edge and flags in hex, so it is clear which case broke.
    SCOPED_TRACE(testing::Message() << std::hex << c.edge << " " << c.flags);
    Canvas canvas(10, 10);
    // Rectangle {1,1,9,9} on a 10 x 10 canvas puts the outer ring on rows and columns 1 and 8 and
    // the inner ring on 2 and 7. A one-pixel band of marker stays around it, checked at (0,0) and
    // (9,9).
    RECT r{1, 1, 9, 9};
    ASSERT_TRUE(DrawEdge(canvas.dc(), &r, c.edge, c.flags));
    EXPECT_EQ(r.left, 1);  // no BF_ADJUST: the rectangle stays
    EXPECT_EQ(r.bottom, 9);
    EXPECT_EQ(canvas.At(1, 1), c.outerTopLeft);
    // (4,1) is the middle of the top line, away from any corner.
    EXPECT_EQ(canvas.At(4, 1), c.outerTopLeft);
    EXPECT_EQ(canvas.At(8, 8), c.outerBottomRight);
    EXPECT_EQ(canvas.At(8, 1), c.outerBottomRight);  // the corners go to the bottom-right lines
    EXPECT_EQ(canvas.At(1, 8), c.outerBottomRight);
    EXPECT_EQ(canvas.At(2, 2), c.innerTopLeft);
    EXPECT_EQ(canvas.At(7, 7), c.innerBottomRight);
    EXPECT_EQ(canvas.At(4, 4), kMarker);  // no BF_MIDDLE: the inside stays
    EXPECT_EQ(canvas.At(0, 0), kMarker);
    EXPECT_EQ(canvas.At(9, 9), kMarker);
  }
}

TEST(DrawEdgeTest, SidesMiddleAndAdjust) {
  Canvas canvas(10, 10);
  RECT r{0, 0, 10, 10};
  // BDR_RAISEDINNER is a single one-pixel border, and only the left and top are drawn. BF_ADJUST
  // therefore moves just those sides in by one: {0,0,10,10} becomes {1,1,10,10}.
  ASSERT_TRUE(DrawEdge(canvas.dc(), &r, BDR_RAISEDINNER, BF_TOP | BF_LEFT | BF_MIDDLE | BF_ADJUST));
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 10);  // right and bottom sides were not drawn
  EXPECT_EQ(r.bottom, 10);
  // Column 0 is the drawn left line.
  EXPECT_EQ(canvas.At(0, 5), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(canvas.At(9, 9), Sys(COLOR_BTNFACE));  // the middle reaches the undrawn sides
  EXPECT_EQ(canvas.At(5, 5), Sys(COLOR_BTNFACE));

  // EDGE_SUNKEN has two one-pixel borders, so BF_ADJUST with all four sides shrinks each side by
  // two: left 0→2 and right 10→8.
  RECT both{0, 0, 10, 10};
  ASSERT_TRUE(DrawEdge(canvas.dc(), &both, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
  EXPECT_EQ(both.left, 2);
  EXPECT_EQ(both.right, 8);
  // A null rectangle makes DrawEdge fail.
  EXPECT_FALSE(DrawEdge(canvas.dc(), nullptr, EDGE_SUNKEN, BF_RECT));
}

TEST(DrawFrameControlTest, RadioIsARingWithADotAndCheckBoxHasTheMark) {
  Canvas canvas(40, 20);
  RECT radio{0, 0, 12, 12};
  ASSERT_TRUE(DrawFrameControl(canvas.dc(), &radio, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
  // The four corners of the 12 x 12 box, and (1,1) just inside one of them, keep the marker
  // because the ring is round.
  for (const POINT corner : {POINT{0, 0}, POINT{11, 0}, POINT{0, 11}, POINT{11, 11}, POINT{1, 1}})
    EXPECT_EQ(canvas.At(corner.x, corner.y), kMarker);
  // The top of the ring is shadow and the bottom is highlight, which gives the sunken look.
  EXPECT_EQ(canvas.At(5, 0), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(canvas.At(6, 11), Sys(COLOR_BTNHIGHLIGHT));
  // The checked dot is black at the centre. Window colour fills the gap between the dot and the
  // ring, at (4,4) and (2,5).
  EXPECT_EQ(canvas.At(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(4, 4), Sys(COLOR_WINDOW));
  EXPECT_EQ(canvas.At(2, 5), Sys(COLOR_WINDOW));

  // The mask form is the whole disc in black.
  RECT mask{20, 0, 32, 12};
  // The mask form is drawn in the right half of the same canvas, at x 20..31.
  ASSERT_TRUE(DrawFrameControl(canvas.dc(), &mask, DFC_BUTTON, DFCS_BUTTONRADIOMASK));
  // Its corner keeps the marker, so the disc is round.
  EXPECT_EQ(canvas.At(20, 0), kMarker);
  EXPECT_EQ(canvas.At(20, 5), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(25, 5), RGB(0, 0, 0));

  Canvas box(13, 13);
  RECT r{0, 0, 13, 13};
  ASSERT_TRUE(DrawFrameControl(box.dc(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
  EXPECT_EQ(box.At(9, 3), RGB(0, 0, 0));   // the mark's top right
  EXPECT_EQ(box.At(3, 5), RGB(0, 0, 0));   // its left arm
  EXPECT_EQ(box.At(5, 9), RGB(0, 0, 0));   // its bottom
  EXPECT_EQ(box.At(3, 3), Sys(COLOR_WINDOW));
  EXPECT_EQ(box.At(4, 5), Sys(COLOR_WINDOW));  // the notch between the arms
}

TEST(DrawFrameControlTest, ArrowsPointTheWayAskedAndGreyWhenInactive) {
  struct Case {
    UINT part;
    POINT tip, base;  // offsets from the centre of a 16 x 16 button
  } cases[] = {
      {DFCS_SCROLLUP, {0, -2}, {-3, 1}},
      {DFCS_SCROLLDOWN, {0, 1}, {-3, -2}},
      {DFCS_SCROLLLEFT, {-2, 0}, {1, -3}},
      {DFCS_SCROLLRIGHT, {1, 0}, {-2, -3}},
      {DFCS_SCROLLCOMBOBOX, {0, 1}, {-3, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    Canvas canvas(16, 16);
    RECT r{0, 0, 16, 16};
    ASSERT_TRUE(DrawFrameControl(canvas.dc(), &r, DFC_SCROLL, c.part));
    // (7,7) is taken as the centre of the 16 x 16 button, and the case offsets are added to it.
    const int cx = 7, cy = 7;
    EXPECT_EQ(canvas.At(cx + c.tip.x, cy + c.tip.y), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(cx + c.base.x, cy + c.base.y), RGB(0, 0, 0));
    // Beside the tip there is face: a triangle, not a block.
    const int sx = c.tip.x == 0 ? 1 : 0, sy = c.tip.y == 0 ? 1 : 0;
    EXPECT_EQ(canvas.At(cx + c.tip.x + sx, cy + c.tip.y + sy), Sys(COLOR_BTNFACE));
    // The button's border is raised: highlight at the top-left corner and dark shadow at the
    // bottom-right.
    EXPECT_EQ(canvas.At(0, 0), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas.At(15, 15), Sys(COLOR_3DDKSHADOW));

    RECT again{0, 0, 16, 16};
    // The inactive form is drawn over the active one on the same canvas, so its colours replace
    // the black arrow.
    ASSERT_TRUE(DrawFrameControl(canvas.dc(), &again, DFC_SCROLL, c.part | DFCS_INACTIVE));
    EXPECT_EQ(canvas.At(cx + c.tip.x, cy + c.tip.y), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(canvas.At(cx + c.base.x, cy + c.base.y), Sys(COLOR_BTNSHADOW));
    // The white copy one pixel down and right shows where the grey one is not.
    int white = 0, black = 0;
    // Scans the inner 10 x 10 square. Zero black pixels shows the inactive drawing fully covered
    // the earlier black arrow, and at least four highlight pixels show the offset white copy.
    for (int y = 3; y < 13; ++y)
      for (int x = 3; x < 13; ++x) {
        white += canvas.At(x, y) == Sys(COLOR_BTNHIGHLIGHT);
        black += canvas.At(x, y) == RGB(0, 0, 0);
      }
    EXPECT_GE(white, 4);
    EXPECT_EQ(black, 0);
  }
}

TEST(DrawFrameControlTest, PushButtonAdjustsAndUnknownKindsFail) {
  Canvas canvas(20, 20);
  RECT r{0, 0, 20, 20};
  // DFCS_PUSHED gives a sunken border: dark shadow at (0,0) and highlight at (19,19).
  // DFCS_ADJUSTRECT shrinks the rectangle by two on each side: 0→2 and 20→18.
  ASSERT_TRUE(DrawFrameControl(canvas.dc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_ADJUSTRECT));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 18);
  EXPECT_EQ(canvas.At(0, 0), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(canvas.At(19, 19), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(canvas.At(10, 10), Sys(COLOR_BTNFACE));

  // The size grip: ridges of white over shadow toward the corner.
  RECT grip{0, 0, 20, 20};
  // The grip is drawn over the pushed button. Face at (0,0), where the button had left dark
  // shadow, shows the grip repaints its whole rectangle.
  ASSERT_TRUE(DrawFrameControl(canvas.dc(), &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP));
  EXPECT_EQ(canvas.At(19, 18), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(canvas.At(19, 16), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(canvas.At(0, 0), Sys(COLOR_BTNFACE));

  // Clearing the error first ensures the check below sees the code set by this call and not one
  // left over from earlier.
  SetLastError(0);
  RECT any{0, 0, 10, 10};
  // 99 is not a frame-control kind, so the call fails with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(DrawFrameControl(canvas.dc(), &any, 99, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null rectangle or a null DC also fails.
  EXPECT_FALSE(DrawFrameControl(canvas.dc(), nullptr, DFC_BUTTON, 0));
  EXPECT_FALSE(DrawFrameControl(nullptr, &any, DFC_BUTTON, 0));
}

namespace {

// Records how often the callback ran and the size it was handed, so the tests can check what
// DrawState passed.
struct Drawn {
  int calls = 0;
  int cx = 0, cy = 0;
};

// DST_COMPLEX callback. The LPARAM is a Drawn*. It fills a 4 x 4 square at the DC's origin, so
// where the square lands on the canvas depends on where DrawState places the drawing.
BOOL DrawBlackSquare(HDC hdc, LPARAM data, WPARAM, int cx, int cy) {
  auto* drawn = reinterpret_cast<Drawn*>(data);
  ++drawn->calls;
  drawn->cx = cx;
  drawn->cy = cy;
  const RECT r{0, 0, 4, 4};
  FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  return TRUE;
}

}  // namespace

TEST(DrawStateTest, DisabledEmbossesAndMonoPaintsWithTheBrush) {
  // A caller-drawn 4 x 4 square at (5, 5).
  Canvas canvas(20, 20);
  Drawn drawn;
  // Drawn at (5,5) with size 8 x 8. The callback must run exactly once and receive cx 8.
  ASSERT_TRUE(DrawStateW(canvas.dc(), nullptr, DrawBlackSquare, reinterpret_cast<LPARAM>(&drawn), 0, 5, 5, 8, 8,
                         DST_COMPLEX | DSS_DISABLED));
  EXPECT_EQ(drawn.calls, 1);
  EXPECT_EQ(drawn.cx, 8);
  // The disabled shape is shadow over its own pixels, 5..8.
  EXPECT_EQ(canvas.At(5, 5), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(canvas.At(8, 8), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(canvas.At(9, 9), Sys(COLOR_BTNHIGHLIGHT));  // the highlight shows one pixel down and right
  EXPECT_EQ(canvas.At(9, 5), kMarker);                  // outside the shape nothing is drawn
  EXPECT_EQ(canvas.At(10, 10), kMarker);

  // drawn is reused here, so its call count keeps growing; it is not checked again.
  Canvas mono(20, 20);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  ASSERT_TRUE(DrawStateW(mono.dc(), red, DrawBlackSquare, reinterpret_cast<LPARAM>(&drawn), 0, 2, 2, 8, 8,
                         DST_COMPLEX | DSS_MONO));
  DeleteObject(red);
  // DSS_MONO paints the shape's pixels with the given brush. (7,7) lies outside the square at
  // 2..5.
  EXPECT_EQ(mono.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(mono.At(7, 7), kMarker);

  // Plain: the picture as drawn, at its place.
  Canvas plain(20, 20);
  ASSERT_TRUE(DrawStateW(plain.dc(), nullptr, DrawBlackSquare, reinterpret_cast<LPARAM>(&drawn), 0, 10, 10, 8, 8,
                         DST_COMPLEX));
  EXPECT_EQ(plain.At(10, 10), RGB(0, 0, 0));
  // (9,9) is just outside a square placed at (10,10).
  EXPECT_EQ(plain.At(9, 9), kMarker);

  // DST_COMPLEX with no callback fails, and so does the type value 9.
  EXPECT_FALSE(DrawStateW(plain.dc(), nullptr, nullptr, 0, 0, 0, 0, 8, 8, DST_COMPLEX));
  EXPECT_FALSE(DrawStateW(plain.dc(), nullptr, nullptr, 0, 0, 0, 0, 8, 8, 9));
}

TEST(DrawStateTest, DisabledTextIsGreyOverWhiteAndNeverBlack) {
  Canvas canvas(80, 30);
  const std::u16string text = u"&Disabled";
  // For DST_PREFIXTEXT the LPARAM carries the string pointer.
  ASSERT_TRUE(DrawStateW(canvas.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(text.c_str()), 0, 2, 2, 0, 0,
                         DST_PREFIXTEXT | DSS_DISABLED));
  int grey = 0, white = 0, black = 0, embossed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      const COLORREF p = canvas.At(x, y);
      grey += p == Sys(COLOR_BTNSHADOW);
      white += p == Sys(COLOR_BTNHIGHLIGHT);
      black += p == RGB(0, 0, 0);
      // Counts grey pixels that have highlight diagonally below and to the right, which is the
      // embossed pattern.
      embossed += p == Sys(COLOR_BTNSHADOW) && canvas.At(x + 1, y + 1) == Sys(COLOR_BTNHIGHLIGHT);
    }
  EXPECT_GT(grey, 10);
  EXPECT_GT(white, 5);
  EXPECT_GT(embossed, 5);
  // A disabled label must contain no black at all, not even under the mnemonic.
  EXPECT_EQ(black, 0);
}

namespace {

// Draws `text` black on white with `format`; answers the rows that hold ink.
std::vector<int> InkRows(const char16_t* text, UINT format, int* ascent) {
  Canvas canvas(100, 30);
  const RECT all{0, 0, 100, 30};
  // White replaces the marker, so any non-white pixel counts as ink.
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // A transparent background keeps DrawText from painting a background box, so only glyphs and
  // underlines change pixels.
  SetBkMode(canvas.dc(), TRANSPARENT);
  RECT r = all;
  // A count of -1 means the string is read up to its terminator. DT_SINGLELINE is added to every
  // format passed in.
  DrawTextW(canvas.dc(), reinterpret_cast<LPCWSTR>(text), -1, &r, format | DT_SINGLELINE);
  TEXTMETRICW tm{};
  // The ascent comes from the font in this DC, and each call overwrites *ascent; the caller uses
  // it to find the underline row.
  GetTextMetricsW(canvas.dc(), &tm);
  *ascent = tm.tmAscent;
  std::vector<int> rows;
  for (int y = 0; y < 30; ++y) {
    int ink = 0;
    for (int x = 0; x < 100; ++x) ink += canvas.At(x, y) != RGB(255, 255, 255);
    rows.push_back(ink);
  }
  return rows;
}

}  // namespace

TEST(DrawTextTest, MnemonicIsUnderlinedUnlessHidden) {
  int ascent = 0;
  const std::vector<int> shown = InkRows(u"&Wide", 0, &ascent);
  const std::vector<int> hidden = InkRows(u"&Wide", DT_HIDEPREFIX, &ascent);
  const std::vector<int> plain = InkRows(u"Wide", 0, &ascent);
  const std::vector<int> only = InkRows(u"&Wide", DT_PREFIXONLY, &ascent);
  // Hiding the prefix draws exactly the text without it.
  EXPECT_EQ(hidden, plain);
  // The underline adds ink one row under the baseline, and nowhere else.
  const int line = ascent + 1;
  for (int y = 0; y < 30; ++y) {
    // The underline row must gain more than three ink pixels over the plain text; every other row
    // must match it exactly.
    if (y == line) EXPECT_GT(shown[y], plain[y] + 3);
    else EXPECT_EQ(shown[y], plain[y]) << y;
  }
  // DT_PREFIXONLY draws the underline alone.
  for (int y = 0; y < 30; ++y) EXPECT_EQ(only[y] > 0, y == line) << y;
  // "&&" is one ampersand, not underlined.
  const std::vector<int> amp = InkRows(u"A&&B", 0, &ascent);
  const std::vector<int> ampPlain = InkRows(u"A&B", DT_NOPREFIX, &ascent);
  EXPECT_EQ(amp, ampPlain);
}

TEST(DrawStateTest, BitmapsKeepTheirColoursOrEmbossTheirDarkPixels) {
  // Top row: black, white, button face, dark blue; bottom row white.
  const DWORD bits[8] = {0xFF000000u, 0xFFFFFFFFu, 0xFFC0C0C0u, 0xFF000080u,
                         0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // A 4 x 2 bitmap with one plane at 32 bits per pixel, built from the array above.
  HBITMAP bitmap = CreateBitmap(4, 2, 1, 32, bits);
  ASSERT_NE(bitmap, nullptr);
  Canvas plain(10, 10);
  // Passing a size of 0 x 0 with DST_BITMAP draws at the bitmap's own size, as the check at (6,2)
  // confirms.
  ASSERT_TRUE(DrawStateW(plain.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, 2, 2, 0, 0, DST_BITMAP));
  EXPECT_EQ(plain.At(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(plain.At(3, 2), RGB(255, 255, 255));
  EXPECT_EQ(plain.At(5, 2), RGB(0, 0, 128));
  EXPECT_EQ(plain.At(6, 2), kMarker);  // the bitmap's own size: 4 x 2

  Canvas disabled(10, 10);
  ASSERT_TRUE(
      DrawStateW(disabled.dc(), nullptr, nullptr, reinterpret_cast<LPARAM>(bitmap), 0, 2, 2, 0, 0, DST_BITMAP | DSS_DISABLED));
  // Under DSS_DISABLED the dark pixels at (2,2) and (5,2) become shadow.
  EXPECT_EQ(disabled.At(2, 2), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(disabled.At(5, 2), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(disabled.At(3, 3), Sys(COLOR_BTNHIGHLIGHT));  // under the black pixel
  EXPECT_EQ(disabled.At(4, 2), kMarker);  // light pixels drop out
  EXPECT_EQ(disabled.At(3, 2), kMarker);
  DeleteObject(bitmap);
}

TEST(DrawFrameControlTest, MenuMarksAreBlackOnWhiteAndCaptionButtonsRaised) {
  Canvas menu(16, 16);
  RECT r{0, 0, 16, 16};
  // DFC_MENU marks are drawn black on a white background that fills the rectangle.
  ASSERT_TRUE(DrawFrameControl(menu.dc(), &r, DFC_MENU, DFCS_MENUCHECK));
  EXPECT_EQ(menu.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(menu.At(4 + 6, 4), RGB(0, 0, 0));  // the check mark's top right, centred
  EXPECT_EQ(menu.At(4, 6), RGB(0, 0, 0));
  EXPECT_EQ(menu.At(4, 4), RGB(255, 255, 255));

  Canvas caption(16, 14);
  RECT c{0, 0, 16, 14};
  // The close button gets a raised border: highlight at top-left, dark shadow at bottom-right.
  ASSERT_TRUE(DrawFrameControl(caption.dc(), &c, DFC_CAPTION, DFCS_CAPTIONCLOSE));
  EXPECT_EQ(caption.At(0, 0), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(caption.At(15, 13), Sys(COLOR_3DDKSHADOW));
  int black = 0;
  // Counts black pixels inside the border to show that the close glyph was drawn.
  for (int y = 2; y < 12; ++y)
    for (int x = 2; x < 14; ++x) black += caption.At(x, y) == RGB(0, 0, 0);
  EXPECT_GT(black, 10);
}

TEST(DrawTextTest, ExpandedTabsMoveToTheNextStop) {
  // The rightmost inked column of "A<tab>B" drawn with `format`.
  auto lastInk = [](UINT format, int* stop) {
    Canvas canvas(200, 30);
    const RECT all{0, 0, 200, 30};
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT r = all;
    // DT_NOCLIP lets the text draw without being clipped to the rectangle.
    DrawTextW(canvas.dc(), reinterpret_cast<LPCWSTR>(u"A\tB"), -1, &r, format | DT_SINGLELINE | DT_NOCLIP);
    TEXTMETRICW tm{};
    GetTextMetricsW(canvas.dc(), &tm);
    *stop = 8 * tm.tmAveCharWidth;
    int last = -1;
    for (int x = 0; x < 200; ++x)
      for (int y = 0; y < 30; ++y)
        if (canvas.At(x, y) != RGB(255, 255, 255)) last = x;
    return last;
  };
  int stop = 0;
  // With an average width of 7, stop is 56 and B's right edge must land between 56 and 56 + 21 =
  // 77.
  const int expanded = lastInk(DT_EXPANDTABS, &stop);
  // The second call writes the same stop again, because it uses a fresh canvas with the same font.
  const int plain = lastInk(0, &stop);
  EXPECT_GT(expanded, stop);  // B starts at the first stop
  EXPECT_LT(expanded, stop + 3 * stop / 8);
  EXPECT_LT(plain, stop);     // without expansion the tab is a space
  // Measuring agrees with drawing.
  Canvas canvas(10, 10);
  RECT calc{0, 0, 0, 0};
  // DT_CALCRECT only measures, widening calc; its right edge must also pass the first stop.
  DrawTextW(canvas.dc(), reinterpret_cast<LPCWSTR>(u"A\tB"), -1, &calc, DT_EXPANDTABS | DT_SINGLELINE | DT_CALCRECT);
  EXPECT_GT(calc.right, stop);
}

TEST(SysColorTest, OneClassicTableFeedsColoursBrushesAndClassBrushes) {
  // The classic scheme's grey faces and navy selection.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  EXPECT_EQ(GetSysColor(COLOR_HOTLIGHT), RGB(0, 0, 255));
  Canvas canvas(4, 4);
  const RECT pixel{0, 0, 1, 1};
  // Runs through every index from COLOR_SCROLLBAR to COLOR_MENUBAR.
  for (int i = COLOR_SCROLLBAR; i <= COLOR_MENUBAR; ++i) {
    SCOPED_TRACE(i);
    HBRUSH brush = GetSysColorBrush(i);
    ASSERT_NE(brush, nullptr);
    FillRect(canvas.dc(), &pixel, brush);
    EXPECT_EQ(canvas.At(0, 0), GetSysColor(i));
    // A class brush COLOR_x + 1 paints the same colour.
    FillRect(canvas.dc(), &pixel, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A brush value of index + 1 is the class-brush convention for system colours and must paint
    // GetSysColor(i).
    FillRect(canvas.dc(), &pixel, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(i + 1)));
    EXPECT_EQ(canvas.At(0, 0), GetSysColor(i));
    // System colour brushes are not deleted.
    DeleteObject(brush);
    EXPECT_EQ(GetSysColorBrush(i), brush);
    FillRect(canvas.dc(), &pixel, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FillRect(canvas.dc(), &pixel, brush);
    EXPECT_EQ(canvas.At(0, 0), GetSysColor(i));
  }
  // Past COLOR_MENUBAR the colour reads 0 and no brush is returned. The same holds for index -1.
  EXPECT_EQ(GetSysColor(COLOR_MENUBAR + 1), 0u);
  EXPECT_EQ(GetSysColorBrush(-1), nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_MENUBAR + 1), nullptr);
}
