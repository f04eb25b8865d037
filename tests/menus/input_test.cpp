// The clipboard, mouse capture with drawing outside WM_PAINT, cursors,
// hover tracking, window regions and the DISPLAY context.
#include <cstring>

#include "fixture.h"
#include "gdi/printdc.h"
#include "win/memory.h"

namespace {

using Input = MenuTest;

HGLOBAL Block(const void* bytes, std::size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  return h;
}

std::string ReadAnsi(HANDLE h) {
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string s = p ? std::string(p, strnlen(p, GlobalSize(h))) : std::string();
  GlobalUnlock(h);
  return s;
}

TEST_F(Input, ClipboardCarriesTextBothWaysAndPrivateFormats) {
  HWND a = MakeMain(false), b = MakeMain(false);
  const UINT entry = RegisterClipboardFormatA("MFP Dial Entry");
  EXPECT_GE(entry, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(u"mfp dial entry"), entry);  // names ignore case
  EXPECT_NE(RegisterClipboardFormatA("Other"), entry);
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);

  ASSERT_TRUE(OpenClipboard(a));
  EXPECT_FALSE(OpenClipboard(b));  // another window has it open
  ASSERT_TRUE(EmptyClipboard());
  const char16_t text[] = u"Speed Dial 012";
  HGLOBAL textBlock = Block(text, sizeof text);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, textBlock), textBlock);
  const BYTE record[5] = {1, 2, 3, 4, 5};
  ASSERT_NE(SetClipboardData(entry, Block(record, sizeof record)), nullptr);
  EXPECT_EQ(SetClipboardData(0xC100, Block(record, 1)), nullptr);  // never registered
  ASSERT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardOwner(), a);
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));  // made from the Unicode text
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));

  SetLastError(0);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // not open
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
  ASSERT_TRUE(OpenClipboard(b));
  EXPECT_EQ(ReadAnsi(GetClipboardData(CF_TEXT)), "Speed Dial 012");
  HANDLE mine = GetClipboardData(entry);
  ASSERT_EQ(GlobalSize(mine), sizeof record);
  EXPECT_EQ(std::memcmp(GlobalLock(mine), record, sizeof record), 0);
  GlobalUnlock(mine);
  std::vector<UINT> formats;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) formats.push_back(f);
  EXPECT_EQ(formats, (std::vector<UINT>{CF_TEXT, CF_UNICODETEXT, entry}));

  // Emptying frees the blocks and makes the opener the owner.
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GlobalSize(textBlock), 0u);
  EXPECT_EQ(GetClipboardOwner(), b);
  const char ansi[] = "caf\xE9";
  SetClipboardData(CF_TEXT, Block(ansi, sizeof ansi));
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"caf\u00E9");
  GlobalUnlock(wide);
  ASSERT_TRUE(CloseClipboard());
  DestroyWindow(b);
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));  // the data outlives its owner
}

// What the splitter of the setup utility does: capture the mouse on button
// down, draw an inverted line at each move (erasing the last one by drawing
// it again), and release on button up.
struct Splitter {
  int line = -1;  // x of the line drawn now, -1 none
  std::vector<int> drawnAt;
  void Draw(HWND hwnd, int x) {
    HDC hdc = GetDC(hwnd);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(hdc, pen);
    SetROP2(hdc, R2_NOTXORPEN);
    MoveToEx(hdc, x, 10, nullptr);
    LineTo(hdc, x, 100);
    SelectObject(hdc, old);
    DeleteObject(pen);
    ReleaseDC(hwnd, hdc);
    drawnAt.push_back(x);
  }
};

TEST_F(Input, CapturedDragDrawsAnInvertedLineThatErasesItself) {
  HWND main = MakeMain(false);
  UpdateWindow(main);
  Splitter s;
  std::vector<COLORREF> whileDragging;
  g_recorder.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
    const int x = GET_X_LPARAM(lp);
    if (msg == WM_LBUTTONDOWN) {
      SetCapture(hwnd);
      s.Draw(hwnd, x);
      s.line = x;
    } else if (msg == WM_MOUSEMOVE && GetCapture() == hwnd) {
      s.Draw(hwnd, s.line);
      s.Draw(hwnd, x);
      s.line = x;
      HDC hdc = GetDC(hwnd);
      whileDragging.push_back(GetPixel(hdc, x, 50));
      ReleaseDC(hwnd, hdc);
    } else if (msg == WM_LBUTTONUP && GetCapture() == hwnd) {
      s.Draw(hwnd, s.line);
      s.line = -1;
      ReleaseCapture();
    }
    return false;
  };
  // Dragged past the window's right edge: the capture keeps the messages
  // coming, with client points outside the window.
  ASSERT_TRUE(ui::Drag(main, POINT{100, 50}, POINT{500, 50}));
  // White turned black under the line while it showed; past the window's
  // edge nothing is drawn.
  EXPECT_EQ(whileDragging, (std::vector<COLORREF>{RGB(0, 0, 0), RGB(0, 0, 0), CLR_INVALID, CLR_INVALID}));
  EXPECT_EQ(s.drawnAt.back(), 500);
  const auto ups = g_recorder.Only({WM_LBUTTONUP});
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].hwnd, main);
  EXPECT_EQ(GET_X_LPARAM(ups[0].lp), 500);
  EXPECT_EQ(g_recorder.Only({WM_CAPTURECHANGED}).size(), 1u);
  EXPECT_EQ(GetCapture(), nullptr);
  // Every line was drawn an even number of times: the window is white again.
  HDC hdc = GetDC(main);
  for (int x : {99, 100, 101, 200, 300, 399})
    EXPECT_EQ(GetPixel(hdc, x, 50), RGB(255, 255, 255)) << x;
  ReleaseDC(main, hdc);
}

struct RopCase {
  int mode;
  COLORREF pen;
  COLORREF under;
  COLORREF once;
};

TEST_F(Input, BinaryRasterOperationsMixThePenWithThePixels) {
  const RopCase cases[] = {
      {R2_COPYPEN, RGB(10, 20, 30), RGB(255, 255, 255), RGB(10, 20, 30)},
      {R2_NOT, RGB(10, 20, 30), RGB(0, 255, 16), RGB(255, 0, 239)},
      {R2_XORPEN, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x00), RGB(0xCC, 0x33, 0xFF)},
      {R2_NOTXORPEN, RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0)},
      {R2_MASKPEN, RGB(0x0F, 0xFF, 0x00), RGB(0xFF, 0x3C, 0xFF), RGB(0x0F, 0x3C, 0x00)},
      {R2_MERGEPEN, RGB(0x0F, 0x00, 0x00), RGB(0xF0, 0x01, 0x00), RGB(0xFF, 0x01, 0x00)},
      {R2_NOP, RGB(0, 0, 0), RGB(1, 2, 3), RGB(1, 2, 3)},
      {R2_WHITE, RGB(0, 0, 0), RGB(1, 2, 3), RGB(255, 255, 255)},
  };
  HDC hdc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), 20, 20);
  HGDIOBJ oldBitmap = SelectObject(hdc, bitmap);
  for (const RopCase& c : cases) {
    HBRUSH under = CreateSolidBrush(c.under);
    const RECT all{0, 0, 20, 20};
    FillRect(hdc, &all, under);
    DeleteObject(under);
    HPEN pen = CreatePen(PS_SOLID, 1, c.pen);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    SetROP2(hdc, c.mode);
    MoveToEx(hdc, 2, 5, nullptr);
    LineTo(hdc, 12, 5);
    EXPECT_EQ(GetPixel(hdc, 5, 5), c.once) << c.mode;
    EXPECT_EQ(GetPixel(hdc, 5, 6), c.under) << c.mode;  // beside the line: untouched
    if (c.mode == R2_XORPEN || c.mode == R2_NOTXORPEN || c.mode == R2_NOT) {
      MoveToEx(hdc, 2, 5, nullptr);
      LineTo(hdc, 12, 5);
      EXPECT_EQ(GetPixel(hdc, 5, 5), c.under) << c.mode << " twice";
    }
    SetROP2(hdc, R2_COPYPEN);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
  }
  SelectObject(hdc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(hdc);
}

TEST_F(Input, TheCursorComesFromWmSetCursorOnEveryMove) {
  HWND main = MakeMain(false);
  HWND child = MakeChild(main, RECT{0, 0, 100, 100}, 1);
  HCURSOR sizeWE = LoadCursorW(nullptr, IDC_SIZEWE);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(sizeWE, nullptr);
  ASSERT_NE(sizeWE, arrow);
  EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEWE)), sizeWE);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_SIZEWE), sizeWE);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);

  // The child's class cursor, replaced as the launcher does for its buttons.
  SetClassLongPtrW(child, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(sizeWE));
  ui::MoveMouse(child);
  EXPECT_EQ(ui::CurrentCursor(), sizeWE);
  const auto setCursor = g_recorder.Only({WM_SETCURSOR});
  ASSERT_EQ(setCursor.size(), 2u);  // the child, then asked by it, the parent
  EXPECT_EQ(setCursor[0].hwnd, child);
  EXPECT_EQ(LOWORD(setCursor[0].lp), HTCLIENT);
  EXPECT_EQ(HIWORD(setCursor[0].lp), WM_MOUSEMOVE);
  EXPECT_EQ(setCursor[1].hwnd, main);

  ui::MoveMouseTo(POINT{100 + 300, 50 + 200});  // over the main window itself
  EXPECT_EQ(ui::CurrentCursor(), arrow);

  // A parent that answers TRUE decides for its children.
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  g_recorder.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg != WM_SETCURSOR || hwnd != main) return false;
    SetCursor(wait);
    *result = TRUE;
    return true;
  };
  ui::MoveMouse(child);
  EXPECT_EQ(ui::CurrentCursor(), wait);

  // A module cursor (an icon resource here).
  HCURSOR own = LoadCursorW(module, MAKEINTRESOURCEW(IDI_SPLIT));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(SetCursor(own), wait);
  EXPECT_EQ(GetCursor(), own);
  EXPECT_TRUE(DestroyCursor(own));
  EXPECT_FALSE(DestroyCursor(own));
  EXPECT_EQ(SetCursor(own), nullptr);  // a stale cursor is refused
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST_F(Input, HoverFollowsItsTimeOnTheTestClock) {
  HWND main = MakeMain(false);
  HWND child = MakeChild(main, RECT{0, 0, 100, 100}, 1);
  ui::MoveMouse(child);
  TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, child, 100};
  ASSERT_TRUE(TrackMouseEvent(&track));
  TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
  ASSERT_TRUE(TrackMouseEvent(&query));
  EXPECT_EQ(query.dwFlags, static_cast<DWORD>(TME_HOVER | TME_LEAVE));
  EXPECT_EQ(query.hwndTrack, child);
  EXPECT_EQ(query.dwHoverTime, 100u);

  ui::AdvanceClock(60);
  ui::MoveMouseTo(POINT{100 + 20, 50 + 20});  // a move inside starts the time again
  ui::AdvanceClock(60);
  EXPECT_TRUE(g_recorder.Only({WM_MOUSEHOVER}).empty());
  ui::AdvanceClock(40);
  auto hover = g_recorder.Only({WM_MOUSEHOVER});
  ASSERT_EQ(hover.size(), 1u);
  EXPECT_EQ(hover[0].hwnd, child);
  EXPECT_EQ(GET_X_LPARAM(hover[0].lp), 20);
  ui::AdvanceClock(1000);  // once only
  EXPECT_EQ(g_recorder.Only({WM_MOUSEHOVER}).size(), 1u);

  // The default time; leaving first ends hover tracking and posts the leave.
  track = TRACKMOUSEEVENT{sizeof track, TME_HOVER, child, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&track));
  ui::AdvanceClock(MFP_HOVER_TIME - 1);
  EXPECT_EQ(g_recorder.Only({WM_MOUSEHOVER}).size(), 1u);
  ui::MoveMouseTo(POINT{100 + 300, 50 + 200});
  ui::AdvanceClock(MFP_HOVER_TIME);
  EXPECT_EQ(g_recorder.Only({WM_MOUSEHOVER}).size(), 1u);
  EXPECT_EQ(g_recorder.Only({WM_MOUSELEAVE}).size(), 1u);
  // The private hover timer never reaches the window.
  EXPECT_TRUE(g_recorder.Only({WM_TIMER}).empty());
}

TEST_F(Input, WindowRegionsLimitHitTesting) {
  HWND main = MakeMain(false);
  HWND child = MakeChild(main, RECT{0, 0, 100, 100}, 1);
  EXPECT_EQ(GetWindowRgn(child, CreateRectRgn(0, 0, 1, 1)), ERROR);
  ASSERT_TRUE(SetWindowRgn(child, CreateRectRgn(50, 0, 100, 100), TRUE));
  EXPECT_EQ(WindowFromPoint(POINT{100 + 10, 50 + 10}), main);
  EXPECT_EQ(WindowFromPoint(POINT{100 + 60, 50 + 10}), child);
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(child, copy), SIMPLEREGION);
  RECT box;
  GetRgnBox(copy, &box);
  EXPECT_EQ(box.left, 50);
  DeleteObject(copy);
  ASSERT_TRUE(SetWindowRgn(child, nullptr, FALSE));
  EXPECT_EQ(WindowFromPoint(POINT{100 + 10, 50 + 10}), child);
}

TEST_F(Input, TheDisplayContextAnswersTheScreensSize) {
  for (HDC hdc : {CreateICA("DISPLAY", nullptr, nullptr, nullptr), CreateDCA("DISPLAY", nullptr, nullptr, nullptr),
                  CreateICW(u"display", nullptr, nullptr, nullptr), CreateICA(nullptr, "DISPLAY", nullptr, nullptr),
                  CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)}) {
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GT(GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES));
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(hdc, BITSPIXEL), 32);
    EXPECT_TRUE(DeleteDC(hdc));
  }
  // Any other name is a printer, and there is none by that name.
  EXPECT_EQ(CreateICA(nullptr, "No Such Printer", nullptr, nullptr), nullptr);
}

}  // namespace
