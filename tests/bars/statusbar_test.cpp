// The status bar: parts whose right edges follow the window's width, texts
// and drawing types, owner-drawn parts, refused part lists, and a transfer's
// progress drawn into a part from outside a paint. The progress bar control.
#include <array>

#include "fixture.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(0, 0, 128);

// Six parts measured from the right edge, the last running to the end.
void LayOutParts(HWND frame, HWND bar) {
  RECT c{};
  GetClientRect(frame, &c);
  const int w = c.right;
  const std::array<INT, 6> edges{w - 450, w - 340, w - 180, w - 120, w - 60, w};
  ASSERT_TRUE(SendMessageA(bar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data())));
}

RECT PartRect(HWND bar, int part) {
  RECT r{};
  EXPECT_TRUE(SendMessageA(bar, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&r)));
  return r;
}

// A rectangle of the bar in the frame's picture.
RECT InFrame(HWND bar, HWND frame, RECT r) {
  MapWindowPoints(bar, frame, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class StatusBarTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    frame = CreateFrame(600, 400);
    ASSERT_NE(frame, nullptr);
    bar = CreateStatusWindowA(WS_VISIBLE | SBARS_SIZEGRIP, "", frame, ID_STATUS);
    ASSERT_NE(bar, nullptr);
    LayOutParts(frame, bar);
  }
  HWND frame = nullptr;
  HWND bar = nullptr;
};

TEST_F(StatusBarTest, SitsAtTheBottomAndItsPartsFollowTheWidth) {
  for (const SIZE size : {SIZE{600, 400}, SIZE{800, 500}, SIZE{520, 300}}) {
    MoveWindow(frame, 0, 0, size.cx, size.cy, TRUE);
    LayOutParts(frame, bar);
    RECT c{}, r{};
    GetClientRect(frame, &c);
    GetWindowRect(bar, &r);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.bottom, c.bottom);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, c.right);
    EXPECT_GT(r.bottom - r.top, 10);

    std::array<INT, 8> edges{};
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data())), 6);
    EXPECT_EQ(edges[2], c.right - 180);
    const RECT third = PartRect(bar, 2);
    EXPECT_GT(third.left, c.right - 340);
    EXPECT_LT(third.left, c.right - 334);
    EXPECT_EQ(third.right, c.right - 180);
    EXPECT_EQ(PartRect(bar, 5).right, c.right);
  }
  RECT r{};
  EXPECT_FALSE(SendMessageA(bar, SB_GETRECT, 6, reinterpret_cast<LPARAM>(&r)));
}

TEST_F(StatusBarTest, KeepsTextsAndDrawingTypesPerPart) {
  EXPECT_TRUE(SendMessageA(bar, SB_SETTEXTA, 0 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("For help, F1")));
  EXPECT_TRUE(SendMessageA(bar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("Idle")));
  EXPECT_TRUE(SendMessageW(bar, SB_SETTEXTW, 3 | SBT_POPOUT, reinterpret_cast<LPARAM>(u"CAPS")));
  EXPECT_FALSE(SendMessageA(bar, SB_SETTEXTA, 6, reinterpret_cast<LPARAM>("no such part")));

  char text[64] = {};
  LRESULT got = SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "For help, F1");
  EXPECT_EQ(LOWORD(got), 12);
  EXPECT_EQ(HIWORD(got), SBT_NOBORDERS);
  got = SendMessageA(bar, SB_GETTEXTA, 3, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "CAPS");
  EXPECT_EQ(HIWORD(got), SBT_POPOUT);
  WCHAR wide[16] = {};
  EXPECT_EQ(LOWORD(SendMessageW(bar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(wide))), 4);
  EXPECT_EQ(std::u16string(wide), u"Idle");
  EXPECT_EQ(LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, 1, 0)), 4);
  EXPECT_EQ(ui::Text(bar), "For help, F1");  // the window text is part 0's

  // Simple mode shows one part with its own text, and gives the parts back after.
  SendMessageA(bar, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>("Working"));
  SendMessageA(bar, SB_SIMPLE, TRUE, 0);
  EXPECT_TRUE(SendMessageA(bar, SB_ISSIMPLE, 0, 0));
  RECT all = PartRect(bar, 0), c{};
  GetClientRect(bar, &c);
  EXPECT_EQ(all.right, c.right);
  SendMessageA(bar, SB_SIMPLE, FALSE, 0);
  EXPECT_EQ(PartRect(bar, 0).right, 150);
}

TEST_F(StatusBarTest, RefusesBadPartListsAndKeepsSizesInBounds) {
  std::vector<INT> many(257, -1);
  SetLastError(0);
  EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, many.size(), reinterpret_cast<LPARAM>(many.data())));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(many.data())));
  EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, 2, 0));
  EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 0, 0), 6);  // unchanged
  EXPECT_TRUE(SendMessageA(bar, SB_SETPARTS, 256, reinterpret_cast<LPARAM>(many.data())));

  // A window narrower than the edges' offsets gives negative edges: empty
  // parts at the left, never rectangles turned inside out or past the bar.
  const std::array<INT, 3> edges{-150, 1 << 30, -1};
  ASSERT_TRUE(SendMessageA(bar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data())));
  RECT c{};
  GetClientRect(bar, &c);
  for (int part = 0; part < 3; ++part) {
    const RECT r = PartRect(bar, part);
    EXPECT_LE(r.left, r.right) << part;
    EXPECT_GE(r.left, 0) << part;
    EXPECT_LE(r.right, c.right) << part;
  }
  EXPECT_EQ(PartRect(bar, 0).right, PartRect(bar, 0).left);

  // A minimum height applies at the next WM_SIZE; a negative one is ignored.
  SendMessageA(bar, SB_SETMINHEIGHT, static_cast<WPARAM>(-1), 0);
  SendMessageA(bar, SB_SETMINHEIGHT, 40, 0);
  SendMessageA(bar, SB_SETMINHEIGHT, static_cast<WPARAM>(-5), 0);
  SendMessageA(bar, WM_SIZE, 0, 0);
  GetClientRect(bar, &c);
  EXPECT_EQ(c.bottom, 40);
}

TEST_F(StatusBarTest, OwnerDrawnPartIsDrawnByTheParentInItsRectangle) {
  constexpr COLORREF kTeal = RGB(0, 128, 128);
  // The data is no text, whichever form of the message carries it.
  EXPECT_TRUE(SendMessageW(bar, SB_SETTEXTW, 2 | SBT_OWNERDRAW, 0x12345));
  EXPECT_EQ(SendMessageW(bar, SB_GETTEXTW, 2, 0), 0x12345);
  EXPECT_TRUE(SendMessageA(bar, SB_SETTEXTA, 2 | SBT_OWNERDRAW, static_cast<LPARAM>(kTeal)));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(bar, SB_GETTEXTA, 2, 0)), kTeal);
  Png png(frame, "bars_ownerdraw.png");
  ASSERT_TRUE(png.ok());
  ASSERT_FALSE(log.drawnParts.empty());
  EXPECT_EQ(log.drawnParts.back(), 2u);
  EXPECT_EQ(log.drawnData.back(), static_cast<ULONG_PTR>(kTeal));
  const RECT part = PartRect(bar, 2);
  EXPECT_EQ(log.drawnRects.back().left, part.left);
  EXPECT_EQ(log.drawnRects.back().right, part.right);
  const RECT inFrame = InFrame(bar, frame, part);
  EXPECT_EQ(png.At((inFrame.left + inFrame.right) / 2, (inFrame.top + inFrame.bottom) / 2), kTeal);
  EXPECT_NE(png.At(inFrame.left - 10, (inFrame.top + inFrame.bottom) / 2), kTeal);
}

// A transfer paints its progress straight into the bar's third part through
// the bar's DC, with no message loop running: the picture shows it, only
// there, and the bar's next paint of that part removes it.
TEST_F(StatusBarTest, ProgressDrawnFromOutsideAPaintShowsOnlyInItsPart) {
  SendMessageA(bar, SB_SETTEXTA, 0 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("For help, F1"));
  SendMessageA(bar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("Fetching"));
  UpdateWindow(frame);

  const RECT part = PartRect(bar, 2);
  const int width = part.right - part.left - 4, height = part.bottom - part.top;
  HDC dc = GetDC(bar);
  ASSERT_NE(dc, nullptr);
  HBRUSH blue = CreateSolidBrush(kBlue);
  const int total = 4050;
  RECT fill{};
  for (int count = 255; count <= total; count += 255) {
    fill = RECT{part.left + 2, part.top + 1, part.left + 2 + count * width / total, height};
    FillRect(dc, &fill, blue);
    InvalidateRect(bar, &part, FALSE);
  }
  const RECT filled = InFrame(bar, frame, fill);
  {
    Png png(frame, "bars_progress.png");
    ASSERT_TRUE(png.ok());
    int blueInside = 0, blueOutside = 0;
    for (int y = 0; y < png.height(); ++y)
      for (int x = 0; x < png.width(); ++x) {
        if (png.At(x, y) != kBlue) continue;
        const POINT p{x, y};
        (PtInRect(&filled, p) ? blueInside : blueOutside)++;
      }
    EXPECT_EQ(blueInside, (filled.right - filled.left) * (filled.bottom - filled.top));
    EXPECT_EQ(blueOutside, 0);
    EXPECT_LE(filled.right, InFrame(bar, frame, part).right);

    // Part 0 has no frame; part 1 has a sunken one.
    const RECT zero = InFrame(bar, frame, PartRect(bar, 0)), one = InFrame(bar, frame, PartRect(bar, 1));
    EXPECT_EQ(png.At(zero.left + 5, zero.top), kFace);
    EXPECT_EQ(png.At(one.left + 5, one.top), kShadow);
  }
  // A second picture still shows it: pictures are not the program's paints.
  {
    Png png(bar, "bars_progress_bar.png");
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.At(fill.left, fill.top), kBlue);
  }
  ReleaseDC(bar, dc);
  DeleteObject(blue);

  // The program's own paint of the part clears it.
  InvalidateRect(bar, &part, TRUE);
  UpdateWindow(bar);
  {
    Png after(frame, "bars_progress_after.png");
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.At(filled.left, filled.top), kFace);
  }

  // Drawing that nothing invalidated stays through the paint of another
  // part, here the next step's text, which shows at once.
  RECT mark = PartRect(bar, 4);
  InflateRect(&mark, -3, -3);
  dc = GetDC(bar);
  blue = CreateSolidBrush(kBlue);
  FillRect(dc, &mark, blue);
  ReleaseDC(bar, dc);
  DeleteObject(blue);
  SendMessageA(bar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("Sending"));
  Png later(frame, "bars_progress_later.png");
  ASSERT_TRUE(later.ok());
  const RECT markInFrame = InFrame(bar, frame, mark);
  EXPECT_EQ(later.At((markInFrame.left + markInFrame.right) / 2, (markInFrame.top + markInFrame.bottom) / 2), kBlue);
  char text[16] = {};
  SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Sending");
}

// ---- Progress bar -------------------------------------------------------------------

class ProgressTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    frame = CreateFrame(300, 100);
    meter = CreateWindowExA(0, "msctls_progress32", "", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 10, 10, 124, 20, frame,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(meter, nullptr);
  }
  HWND frame = nullptr;
  HWND meter = nullptr;
};

TEST_F(ProgressTest, KeepsThePositionInsideTheRange) {
  EXPECT_EQ(SendMessageA(meter, PBM_SETRANGE32, 0, 200), MAKELONG(0, 100));
  PBRANGE range{};
  EXPECT_EQ(SendMessageA(meter, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range)), 200);
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 200);
  struct Step {
    UINT msg;
    WPARAM wp;
    int old;
    int now;
  };
  const Step steps[] = {
      {PBM_SETPOS, 100, 0, 100},   {PBM_DELTAPOS, 250, 100, 200},
      {PBM_SETPOS, static_cast<WPARAM>(-5), 200, 0}, {PBM_SETSTEP, 30, 10, 0},
      {PBM_STEPIT, 0, 0, 30},      {PBM_SETPOS, 190, 30, 190},
      {PBM_STEPIT, 0, 190, 20},  // past the end starts again from the beginning
  };
  for (const Step& s : steps) {
    EXPECT_EQ(SendMessageA(meter, s.msg, s.wp, 0), s.old) << s.msg;
    EXPECT_EQ(SendMessageA(meter, PBM_GETPOS, 0, 0), s.now) << s.msg;
  }
  // A narrower range pulls the position in.
  SendMessageA(meter, PBM_SETRANGE, 0, MAKELPARAM(0, 10));
  EXPECT_EQ(SendMessageA(meter, PBM_GETPOS, 0, 0), 10);
}

TEST_F(ProgressTest, FillsInProportionAndNeverPastItsWidth) {
  SendMessageA(meter, PBM_SETRANGE32, 0, 200);
  // Inside the frame (1 pixel) and the gap (1 pixel) 120 pixels remain.
  struct Case {
    int pos;
    int filled;
  };
  for (const Case c : {Case{0, 0}, Case{100, 60}, Case{200, 120}, Case{5000, 120}}) {
    SendMessageA(meter, PBM_SETPOS, static_cast<WPARAM>(c.pos), 0);
    Png png(meter, "bars_meter.png");
    ASSERT_TRUE(png.ok());
    int highlighted = 0;
    for (int x = 0; x < png.width(); ++x)
      if (png.At(x, 10) == kHighlight) ++highlighted;
    EXPECT_EQ(highlighted, c.filled) << c.pos;
    if (c.filled) {
      EXPECT_EQ(png.At(2, 10), kHighlight);
    }
    EXPECT_NE(png.At(png.width() - 1, 10), kHighlight);
    EXPECT_NE(png.At(png.width() - 2, 10), kHighlight);
  }
}

TEST_F(ProgressTest, BlocksLeaveGapsWithoutSmoothStyle) {
  SetWindowLongPtrA(meter, GWL_STYLE, WS_CHILD | WS_VISIBLE);
  SendMessageA(meter, PBM_SETPOS, 100, 0);
  Png png(meter, "bars_blocks.png");
  ASSERT_TRUE(png.ok());
  int highlighted = 0, gaps = 0;
  for (int x = 2; x < png.width() - 2; ++x) {
    if (png.At(x, 10) == kHighlight) ++highlighted;
    else if (x < 2 + 120 && png.At(x, 10) == kFace && highlighted > 0 && highlighted < 120) ++gaps;
  }
  EXPECT_GT(highlighted, 90);
  EXPECT_LE(highlighted, 120);
  EXPECT_GT(gaps, 0);
}

}  // namespace
