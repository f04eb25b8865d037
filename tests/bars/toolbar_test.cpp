// The toolbar: seven bitmap buttons with separators, clicks and check
// buttons, disabled buttons drawn from a disabled image list or embossed,
// hot tracking, tooltips whose texts come from the parent, and refused
// bitmaps and sizes. The tooltip control on its own.
#include <array>

#include "fixture.h"

namespace {

// Background of the tooltip window. The test checks it in the middle of the tip's second pixel
// row, next to a black corner pixel.
constexpr COLORREF kInfoBack = RGB(255, 255, 225);
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Expected at the centre of the disabled Save button while the disabled image list is set. Once
// the list is removed, it must appear nowhere in that button.
constexpr COLORREF kOff = RGB(96, 96, 96);  // the disabled pictures' shape
// The button pictures' colours, by image index.
constexpr std::array<COLORREF, 7> kImage{RGB(255, 0, 0),   RGB(0, 160, 0),   RGB(0, 0, 255),  RGB(255, 255, 0),
                                         RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 128, 0)};

// An enabled push button showing picture `image` and sending `command`, with no string and no
// data.
TBBUTTON Button(int image, int command) { return TBBUTTON{image, command, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}; }
// A separator has picture and command zero. The layout test expects it to take 8 pixels of width.
TBBUTTON Separator() { return TBBUTTON{0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0}; }

// Eleven entries: seven buttons and four separators, with the last entry a trailing separator at
// index 10. Picture indices do not follow button order. Index 3 shows picture 6 (CMD_SEND) and
// index 7 shows picture 3 (CMD_SAVE). The tests rely on both.
const std::array<TBBUTTON, 11> kButtons{Button(0, CMD_CONNECT), Button(1, CMD_DISCONNECT), Separator(),
                                        Button(6, CMD_SEND),    Button(5, CMD_FETCH),      Separator(),
                                        Button(2, CMD_OPEN),    Button(3, CMD_SAVE),       Separator(),
                                        Button(4, CMD_OPTIONS), Separator()};

// Each test starts with a 600 by 400 frame and a toolbar built from kButtons with tooltips on. The
// helpers address buttons by index, measure them in the toolbar's client coordinates, and map them
// into the frame when a picture is checked.
class ToolbarTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    frame = CreateFrame(600, 400);
    ASSERT_NE(frame, nullptr);
    toolbar = Create(IDB_BUTTONS, WS_VISIBLE | TBSTYLE_TOOLTIPS);
    ASSERT_NE(toolbar, nullptr);
  }
  // Passes seven pictures. The button height and both picture dimensions are fixed at 55. Only the
  // button width and the record size vary, so the refusal test can push each out of range on its
  // own.
  HWND Create(UINT bitmap, DWORD style, int dxButton = 55, UINT structSize = sizeof(TBBUTTON)) {
    return CreateToolbarEx(frame, WS_CHILD | style, ID_TOOLBAR, 7, module, bitmap, kButtons.data(),
                           static_cast<int>(kButtons.size()), dxButton, 55, 55, 55, structSize);
  }
  RECT ItemRect(int index) {
    RECT r{};
    EXPECT_TRUE(SendMessageA(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    return r;
  }
  POINT Center(int index) {
    const RECT r = ItemRect(index);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Sends the press and release straight to the toolbar at the same centre point, without moving
  // the mouse. Press and release on one button make a click. Releasing over another button sends
  // no command.
  void Click(int index) {
    const POINT p = Center(index);
    SendMessageA(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(toolbar, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  // Moves the pointer itself to the button's centre in screen coordinates. Hot tracking and
  // tooltips respond to this, unlike Click.
  void Hover(int index) {
    POINT p = Center(index);
    ClientToScreen(toolbar, &p);
    ui::MoveMouseTo(p);
  }
  // The button's rectangle in a picture of the frame.
  RECT InFrame(int index) {
    RECT r = ItemRect(index);
    MapWindowPoints(toolbar, frame, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Scans r half-open on its right and bottom edges and stops at the first match. An empty
  // rectangle always gives false.
  static bool Shows(const Png& png, RECT r, COLORREF color) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (png.At(x, y) == color) return true;
    return false;
  }

  HWND frame = nullptr;
  HWND toolbar = nullptr;
};

TEST_F(ToolbarTest, LaysOutButtonsAndSeparatorsAlongTheTop) {
  EXPECT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), 11);
  const RECT first = ItemRect(0);
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.right - first.left, 55);
  EXPECT_EQ(first.bottom - first.top, 55);
  EXPECT_EQ(ItemRect(2).right - ItemRect(2).left, 8);  // a separator
  // Two 55-wide buttons and one 8-wide separator come first: 55 + 55 + 8 = 118.
  EXPECT_EQ(ItemRect(3).left, 55 + 55 + 8);
  EXPECT_EQ(SendMessageA(toolbar, TB_COMMANDTOINDEX, CMD_OPEN, 0), 6);
  EXPECT_EQ(SendMessageA(toolbar, TB_COMMANDTOINDEX, 4242, 0), -1);
  TBBUTTON b{};
  ASSERT_TRUE(SendMessageA(toolbar, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&b)));
  EXPECT_EQ(b.iBitmap, 6);
  EXPECT_EQ(b.idCommand, CMD_SEND);
  // Index 11 lies one past the eleven entries, so the call is refused.
  EXPECT_FALSE(SendMessageA(toolbar, TB_GETBUTTON, 11, reinterpret_cast<LPARAM>(&b)));

  RECT bar{}, client{};
  GetWindowRect(toolbar, &bar);
  // Maps from screen coordinates into the frame's client area, so a top of 0 means the bar sits at
  // the top of the client area.
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&bar), 2);
  GetClientRect(frame, &client);
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(bar.right - bar.left, client.right);
  EXPECT_GE(bar.bottom, first.bottom);

  // A hidden button takes no room.
  EXPECT_TRUE(SendMessageA(toolbar, TB_HIDEBUTTON, CMD_DISCONNECT, TRUE));
  EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONHIDDEN, CMD_DISCONNECT, 0));
  RECT r{};
  EXPECT_FALSE(SendMessageA(toolbar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  // Index 1 is hidden and takes no room, so index 3 now starts at 55 + 8 = 63.
  EXPECT_EQ(ItemRect(3).left, 55 + 8);

  // The parent growing makes the bar grow with it.
  MoveWindow(frame, 0, 0, 800, 400, TRUE);
  GetWindowRect(toolbar, &bar);
  // Compared with the width given to MoveWindow, not with the client width.
  EXPECT_EQ(bar.right - bar.left, 800);
}

TEST_F(ToolbarTest, ClicksSendTheCommandAndCheckButtonsToggle) {
  Click(0);
  // Clicks by command id. It fails for an id no button has, and then nothing is logged.
  EXPECT_TRUE(ui::ClickToolbarButton(toolbar, CMD_OPTIONS));
  EXPECT_FALSE(ui::ClickToolbarButton(toolbar, 4242));
  // log.commands collects the command ids the parent received, in order. Click(0) gave
  // CMD_CONNECT.
  EXPECT_EQ(log.commands, (std::vector<int>{CMD_CONNECT, CMD_OPTIONS}));

  // Disabled: no command. Pressed on one button, released on another: none.
  EXPECT_TRUE(SendMessageA(toolbar, TB_ENABLEBUTTON, CMD_CONNECT, FALSE));
  EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONENABLED, CMD_CONNECT, 0));
  Click(0);
  EXPECT_FALSE(ui::ClickToolbarButton(toolbar, CMD_CONNECT));
  const POINT a = Center(3), b = Center(4);
  SendMessageA(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONPRESSED, CMD_SEND, 0));
  SendMessageA(toolbar, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
  EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONPRESSED, CMD_SEND, 0));
  // Neither the disabled button nor the press-here, release-there gesture added a command.
  EXPECT_EQ(log.commands.size(), 2u);

  // A check button toggles; a check group keeps one checked.
  const std::array<TBBUTTON, 3> more{TBBUTTON{0, 900, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0},
                                     TBBUTTON{1, 901, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
                                     TBBUTTON{2, 902, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0}};
  // Each insert goes to index 0, so inserting 902, then 901, then 900 leaves them in order at
  // indices 0 to 2. This pushes CMD_CONNECT from index 0 to 3.
  for (int i = 2; i >= 0; --i)
    ASSERT_TRUE(SendMessageA(toolbar, TB_INSERTBUTTONA, 0, reinterpret_cast<LPARAM>(&more[static_cast<std::size_t>(i)])));
  EXPECT_EQ(SendMessageA(toolbar, TB_COMMANDTOINDEX, CMD_CONNECT, 0), 3);
  Click(0);
  EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, 900, 0));
  Click(0);
  EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, 900, 0));
  Click(1);
  Click(2);
  EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, 901, 0));
  EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, 902, 0));
  Click(2);
  // Clicking the checked member of a group keeps it checked. It still sends its command, which is
  // why 902 appears twice in the log below.
  EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, 902, 0));
  EXPECT_EQ(log.commands, (std::vector<int>{CMD_CONNECT, CMD_OPTIONS, 900, 900, 901, 902, 902}));

  // States by command id; unknown ids answer -1 / FALSE.
  EXPECT_EQ(SendMessageA(toolbar, TB_GETSTATE, 902, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
  EXPECT_TRUE(SendMessageA(toolbar, TB_SETSTATE, 902, TBSTATE_ENABLED));
  EXPECT_EQ(SendMessageA(toolbar, TB_GETSTATE, 4242, 0), -1);
  EXPECT_FALSE(SendMessageA(toolbar, TB_ENABLEBUTTON, 4242, TRUE));
  EXPECT_TRUE(SendMessageA(toolbar, TB_DELETEBUTTON, 0, 0));
  EXPECT_FALSE(SendMessageA(toolbar, TB_DELETEBUTTON, 99, 0));
  // 11 original buttons + 3 inserted − 1 deleted = 13. Deleting index 99 changed nothing.
  EXPECT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), 13);
}

TEST_F(ToolbarTest, DisabledButtonsDrawGreyedFromTheDisabledList) {
  HIMAGELIST off = ImageList_Create(55, 55, ILC_COLOR8, 7, 0);
  HBITMAP offBitmap = LoadBitmapA(module, MAKEINTRESOURCEA(IDB_BUTTONS_OFF));
  ASSERT_NE(offBitmap, nullptr);
  // The list starts empty, so the first picture added gets index 0.
  ASSERT_EQ(ImageList_Add(off, offBitmap, nullptr), 0);
  DeleteObject(offBitmap);
  SendMessageA(toolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(off));
  // CMD_SAVE is index 7, which shows picture 3.
  SendMessageA(toolbar, TB_ENABLEBUTTON, CMD_SAVE, FALSE);
  {
    Png png(frame, "bars_toolbar.png");
    ASSERT_TRUE(png.ok());
    // Only enabled buttons are checked. Each one's picture index is read back and its centre pixel
    // must be that picture's colour.
    for (int index : {0, 1, 3, 4, 6, 9}) {
      TBBUTTON b{};
      SendMessageA(toolbar, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
      const RECT r = InFrame(index);
      EXPECT_EQ(png.At((r.left + r.right) / 2, (r.top + r.bottom) / 2), kImage[static_cast<std::size_t>(b.iBitmap)])
          << index;
    }
    const RECT save = InFrame(7);
    EXPECT_EQ(png.At((save.left + save.right) / 2, (save.top + save.bottom) / 2), kOff);
    EXPECT_FALSE(Shows(png, save, kImage[3]));
  }
  // Without a disabled list the picture is embossed: none of its colour.
  SendMessageA(toolbar, TB_SETDISABLEDIMAGELIST, 0, 0);
  {
    Png png(frame, "bars_toolbar_embossed.png");
    ASSERT_TRUE(png.ok());
    const RECT save = InFrame(7);
    EXPECT_FALSE(Shows(png, save, kImage[3]));
    EXPECT_FALSE(Shows(png, save, kOff));
    // Without the list, the disabled picture is drawn in mid grey instead of its own colour.
    EXPECT_TRUE(Shows(png, save, RGB(128, 128, 128)));
  }
  ImageList_Destroy(off);
}

TEST_F(ToolbarTest, FlatButtonsRaiseWhileTheMouseIsOverThem) {
  DestroyWindow(toolbar);
  // Rebuilt with the flat style so buttons change only under the pointer.
  toolbar = Create(IDB_BUTTONS, WS_VISIBLE | TBSTYLE_FLAT);
  ASSERT_NE(toolbar, nullptr);
  Hover(6);
  EXPECT_EQ(SendMessageA(toolbar, TB_GETHOTITEM, 0, 0), 6);
  {
    Png png(frame, "bars_flat_hot.png");
    ASSERT_TRUE(png.ok());
    const RECT hot = InFrame(6), cold = InFrame(7);
    // The hot button's top edge shows a white raised line. The next button keeps the plain face
    // colour.
    EXPECT_EQ(png.At(hot.left + 5, hot.top), kWhite);
    EXPECT_EQ(png.At(cold.left + 5, cold.top), kFace);
  }
  RECT c{};
  GetClientRect(frame, &c);
  POINT away{c.right / 2, c.bottom / 2};
  ClientToScreen(frame, &away);
  ui::MoveMouseTo(away);
  // Once the pointer is away from every button, no item is hot.
  EXPECT_EQ(SendMessageA(toolbar, TB_GETHOTITEM, 0, 0), -1);
}

TEST_F(ToolbarTest, RefusesBitmapsTooSmallAndSizesOutOfRange) {
  // Destroying the fixture's toolbar means the ID_TOOLBAR lookup below sees only what the failed
  // calls left behind.
  DestroyWindow(toolbar);
  struct Case {
    UINT bitmap;
    int dxButton;
    UINT structSize;
    DWORD error;
  };
  // The cases are: a picture too small for seven 55-wide images, a missing resource, a negative
  // width, a width of 1 << 20, and a record size below sizeof(TBBUTTON). Each one must return null
  // with its own error and create no child.
  for (const Case c : {Case{IDB_SMALL, 55, sizeof(TBBUTTON), ERROR_INVALID_DATA},
                       Case{999, 55, sizeof(TBBUTTON), ERROR_RESOURCE_DATA_NOT_FOUND},
                       Case{IDB_BUTTONS, -55, sizeof(TBBUTTON), ERROR_INVALID_PARAMETER},
                       Case{IDB_BUTTONS, 1 << 20, sizeof(TBBUTTON), ERROR_INVALID_PARAMETER},
                       Case{IDB_BUTTONS, 55, 20, ERROR_INVALID_PARAMETER}}) {
    SetLastError(0);
    EXPECT_EQ(Create(c.bitmap, WS_VISIBLE, c.dxButton, c.structSize), nullptr) << c.bitmap << " " << c.dxButton;
    EXPECT_EQ(GetLastError(), c.error) << c.bitmap << " " << c.dxButton;
    EXPECT_EQ(GetDlgItem(frame, ID_TOOLBAR), nullptr);
  }
  toolbar = Create(IDB_BUTTONS, WS_VISIBLE);
  ASSERT_NE(toolbar, nullptr);
  // A zero or negative button width is refused.
  EXPECT_FALSE(SendMessageA(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(0, 10)));
  EXPECT_FALSE(SendMessageA(toolbar, TB_SETBUTTONSIZE, 0, MAKELPARAM(-3, 10)));
  EXPECT_FALSE(SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 15)));  // pictures already in
  const TBADDBITMAP small{module, IDB_SMALL};
  // Asking for two pictures from the small bitmap is refused with -1.
  EXPECT_EQ(SendMessageA(toolbar, TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&small)), -1);
  const TBADDBITMAP fits{module, IDB_BUTTONS};
  // Returns the index of the first new picture. Seven are already loaded, so the result is 7.
  EXPECT_EQ(SendMessageA(toolbar, TB_ADDBITMAP, 7, reinterpret_cast<LPARAM>(&fits)), 7);
  SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, 20, 0);
  // After the record size is set to 20, adding buttons is refused and the count stays at 11.
  EXPECT_FALSE(SendMessageA(toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(kButtons.data())));
  EXPECT_EQ(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0), 11);
}

TEST_F(ToolbarTest, TooltipShowsTheParentsTextAfterTheDelay) {
  HWND tip = reinterpret_cast<HWND>(SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  // One tool per button: 11 entries minus 4 separators.
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 7);

  Hover(0);
  // The wait before the first tip is 500 ms. At 499 ms nothing shows and the parent has not been
  // asked.
  ui::AdvanceClock(499);
  EXPECT_EQ(ui::TooltipText(), "");
  EXPECT_TRUE(log.tipAsks.empty());
  ui::AdvanceClock(1);
  EXPECT_EQ(ui::TooltipText(), "Link up");  // a string id with the parent's module
  // The parent was asked exactly once, with the button's command id as the tool id.
  EXPECT_EQ(log.tipAsks, (std::vector<UINT_PTR>{CMD_CONNECT}));
  EXPECT_TRUE(ui::IsVisible(tip));
  {
    Png png(tip, "bars_tooltip.png");
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.At(png.width() / 2, 1), kInfoBack);
    // The corner pixel is the tip's black border.
    EXPECT_EQ(png.At(0, 0), RGB(0, 0, 0));
  }

  // Moving to another button: the tip goes at once, the next comes soon.
  struct Case {
    int index;
    const char* text;
  };
  // Each case moves to a different button from the last, so each one waits the full 500 ms again.
  for (const Case c : {Case{6, "Open a document"}, Case{7, "Save it"}, Case{1, "Hang up"}}) {
    Hover(c.index);
    EXPECT_EQ(ui::TooltipText(), "") << c.index;
    ui::AdvanceClock(500);
    EXPECT_EQ(ui::TooltipText(), c.text) << c.index;
  }
  // A button whose parent has no text shows no tip; a separator is no tool.
  Hover(9);
  ui::AdvanceClock(600);
  EXPECT_EQ(ui::TooltipText(), "");
  Hover(8);
  ui::AdvanceClock(600);
  EXPECT_EQ(ui::TooltipText(), "");

  // A click hides the tip; leaving the toolbar too.
  Hover(0);
  ui::AdvanceClock(600);
  EXPECT_EQ(ui::TooltipText(), "Link up");
  Click(0);
  // The click hides the tip even though the pointer stays on the same button.
  EXPECT_EQ(ui::TooltipText(), "");
  Hover(3);
  ui::AdvanceClock(600);
  ASSERT_EQ(ui::TooltipText(), "");  // the parent has no text for it either
  Hover(6);
  ui::AdvanceClock(600);
  ASSERT_EQ(ui::TooltipText(), "Open a document");
  RECT c{};
  GetClientRect(frame, &c);
  POINT away{c.right / 2, c.bottom / 2};
  ClientToScreen(frame, &away);
  ui::MoveMouseTo(away);
  // Leaving the toolbar hides the tip at once, and it does not come back after a further second.
  EXPECT_EQ(ui::TooltipText(), "");
  ui::AdvanceClock(1000);
  EXPECT_EQ(ui::TooltipText(), "");
}

// ---- The tooltip control on its own ----------------------------------------------------

// A Unicode window that answers TTN_GETDISPINFOW in szText and keeps the
// answer (TTF_DI_SETITEM), counting the questions.
int g_wideAsks = 0;
// Answers only TTN_GETDISPINFOW. It appends one character, '0' + idFrom, so tool id 5 gives "Wide
// tip 5". Every other message goes to the default procedure.
LRESULT WideOwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == TTN_GETDISPINFOW) {
    auto* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
    ++g_wideAsks;
    // Gives a digit only for ids 0 to 9.
    const std::u16string text = u"Wide tip " + std::u16string(1, static_cast<char16_t>(u'0' + di->hdr.idFrom));
    text.copy(di->szText, text.size());
    di->szText[text.size()] = 0;
    // Asks the tooltip to keep this text, so later shows of the same tool do not ask again.
    di->uFlags |= TTF_DI_SETITEM;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Each test starts with a 400 by 300 frame and a static child of 80 by 40 at (100, 100) as the
// target. The tooltip is a topmost popup owned by the frame.
class TooltipTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    frame = CreateFrame(400, 300);
    target = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 100, 100, 80, 40, frame, nullptr, nullptr,
                             nullptr);
    tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, frame, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(tip, nullptr);
  }
  TOOLINFOW Info(const char16_t* text) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // The tool is identified by the target's handle. Subclassing lets the tooltip see the target's
    // mouse messages without relaying.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = frame;
    ti.uId = reinterpret_cast<UINT_PTR>(target);
    ti.lpszText = const_cast<LPWSTR>(text);
    return ti;
  }
  // (10, 250) lies outside the target's rectangle, so the next MoveMouse onto the target starts a
  // fresh wait.
  void Away() {
    POINT p{10, 250};
    ClientToScreen(frame, &p);
    ui::MoveMouseTo(p);
  }
  HWND frame = nullptr, target = nullptr, tip = nullptr;
};

TEST_F(TooltipTest, SubclassedWindowToolShowsItsTextOnTheClock) {
  TOOLINFOW ti = Info(u"Child tip");
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  // With the initial delay at 200 ms, the tip is missing at 199 ms and shown at 200 ms.
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(200, 0));
  EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
  ui::MoveMouse(target);
  ui::AdvanceClock(199);
  EXPECT_EQ(ui::TooltipText(), "");
  ui::AdvanceClock(1);
  EXPECT_EQ(ui::TooltipText(), "Child tip");

  WCHAR text[80] = {};
  TOOLINFOW ask = Info(nullptr);
  ask.lpszText = text;
  // The lookup needs the same frame and target as the added tool. It returns 9, the length of
  // "Child tip".
  EXPECT_EQ(SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&ask)), 9);
  EXPECT_EQ(std::u16string(text), u"Child tip");
  TOOLINFOW update = Info(u"New text");
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&update));
  // Updating the text of a shown tip changes it at once.
  EXPECT_EQ(ui::TooltipText(), "New text");

  // The pop delay hides it; so does TTM_POP; leaving the window ends it.
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(3000, 0));
  Away();
  ui::MoveMouse(target);
  ui::AdvanceClock(200);
  EXPECT_EQ(ui::TooltipText(), "New text");
  // The autopop delay counts from the moment the tip appeared.
  ui::AdvanceClock(3000);
  EXPECT_EQ(ui::TooltipText(), "");
  Away();
  ui::MoveMouse(target);
  ui::AdvanceClock(200);
  SendMessageW(tip, TTM_POP, 0, 0);
  EXPECT_EQ(ui::TooltipText(), "");

  // Inactive: no tip at all.
  SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
  Away();
  ui::MoveMouse(target);
  ui::AdvanceClock(1000);
  EXPECT_EQ(ui::TooltipText(), "");
  // Reactivated so the deleted-tool check below stands on deletion alone.
  SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);

  // Deleted: the window is no tool any more, and its procedure is its own again.
  SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  // The tool count drops from 1 to 0.
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
  Away();
  ui::MoveMouse(target);
  ui::AdvanceClock(1000);
  EXPECT_EQ(ui::TooltipText(), "");
}

TEST_F(TooltipTest, RectangleToolsFromRelayedMessagesAndBadRecords) {
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = frame;
  // A rectangle tool: a frame-relative area with a numeric id and no subclassing, so it sees only
  // relayed messages.
  ti.uId = 7;
  ti.rect = RECT{0, 0, 50, 50};
  ti.lpszText = const_cast<char*>("Corner");
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  TOOLINFOA byId{};
  byId.cbSize = sizeof byId;
  byId.hwnd = frame;
  byId.uId = 8;
  byId.rect = RECT{60, 0, 90, 50};
  byId.hinst = module;
  // The text comes from a string resource in module.
  byId.lpszText = const_cast<LPSTR>(MAKEINTRESOURCEA(IDS_TIP_OPEN));
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&byId)));

  struct Case {
    POINT at;
    const char* text;
  };
  // (200, 10) lies inside neither rectangle, so no tip shows.
  for (const Case c : {Case{{10, 10}, "Corner"}, Case{{70, 10}, "Open a file"}, Case{{200, 10}, ""}}) {
    // A hand-built message with the frame as window and the point in frame client coordinates.
    // Time and screen point are left zero.
    MSG m{frame, WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x, c.at.y), 0, POINT{}};
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    ui::AdvanceClock(600);
    EXPECT_EQ(ui::TooltipText(), c.text) << c.at.x;
  }

  // Records too short are refused and change nothing.
  TOOLINFOA bad = ti;
  // A size of 20 bytes is refused with ERROR_INVALID_PARAMETER.
  bad.cbSize = 20;
  bad.uId = 9;
  SetLastError(0);
  EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&bad)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, 0));
  bad.cbSize = sizeof bad;
  // With the full size but a handle that is not a window, the record is still refused.
  bad.hwnd = reinterpret_cast<HWND>(0x1234);
  EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&bad)));
  // Only the two tools added at the start remain.
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
}

TEST_F(TooltipTest, AsksAUnicodeWindowOnceWhenItKeepsTheTextAndWrapsAtTheMaximumWidth) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WideOwnerProc;
  wc.lpszClassName = u"WideOwner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"WideOwner", u"", WS_CHILD | WS_VISIBLE, 200, 0, 100, 100, frame, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = owner;
  ti.uId = 5;
  ti.rect = RECT{0, 0, 100, 100};
  // The callback text makes the tooltip ask the owner through TTN_GETDISPINFOW.
  ti.lpszText = LPSTR_TEXTCALLBACKW;
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  g_wideAsks = 0;
  // Two rounds of move, wait and leave. The counter stays at 1 because the first answer set
  // TTF_DI_SETITEM.
  for (int round = 0; round < 2; ++round) {
    MSG m{owner, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, POINT{}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    ui::AdvanceClock(600);
    EXPECT_EQ(ui::TooltipText(), "Wide tip 5");
    m.message = WM_MOUSELEAVE;
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  EXPECT_EQ(g_wideAsks, 1);

  // A long text on one line, then wrapped inside the maximum width.
  TOOLINFOW update = ti;
  update.lpszText = const_cast<LPWSTR>(u"a rather long text that wraps onto several lines");
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&update));
  RECT single{}, wrapped{};
  MSG m{owner, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, POINT{}};
  SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  ui::AdvanceClock(600);
  GetWindowRect(tip, &single);
  SendMessageW(tip, TTM_POP, 0, 0);
  // Returns the previous maximum width. -1 means none was set.
  EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 80), -1);
  // A leave followed by a move restarts the wait, so the tip is measured again under the new
  // maximum.
  m.message = WM_MOUSELEAVE;
  SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  m.message = WM_MOUSEMOVE;
  SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  ui::AdvanceClock(600);
  GetWindowRect(tip, &wrapped);
  // Unwrapped, the text is wider than 150. Wrapped, it fits in 80 plus up to 10 for margins and
  // needs about twice the height.
  EXPECT_GT(single.right - single.left, 150);
  EXPECT_LE(wrapped.right - wrapped.left, 80 + 10);
  EXPECT_GE(wrapped.bottom - wrapped.top, 2 * (single.bottom - single.top) - 8);
  Png png(tip, "bars_tooltip_wrapped.png");
  EXPECT_TRUE(png.ok());
}

}  // namespace
