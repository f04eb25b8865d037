// Menus: templates, building and changing menus, the bar above the client
// area, choosing through the bar, tracked popups, context menus and the
// keyboard's way into the bar.
#include <cstring>
#include <iostream>
#include <sstream>

#include "fixture.h"

namespace {

using Menus = MenuTest;

// Flattens one level of records into their texts, a separator as "-", so a whole level compares in
// one expectation; popups are not entered, so callers pass items[i].items for a submenu.
std::vector<std::string> Texts(const std::vector<ui::MenuItemRecord>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.separator ? "-" : i.text);
  return out;
}

TEST_F(Menus, TemplateGivesPopupsSeparatorsAndStates) {
  HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(IDM_MAIN));
  ASSERT_NE(bar, nullptr);
  const auto items = ui::MenuItems(bar);
  EXPECT_EQ(Texts(items), (std::vector<std::string>{"&File", "&Edit", "&View"}));
  // Asserted before items[0].items is read, so a bar item that is not a popup stops the test
  // there.
  ASSERT_TRUE(items[0].popup);
  EXPECT_EQ(Texts(items[0].items), (std::vector<std::string>{"&Open\tCtrl+O", "&Save\tCtrl+S", "-", "E&xit"}));
  EXPECT_TRUE(items[0].items[1].grayed);
  EXPECT_FALSE(items[0].items[0].grayed);
  // The View popup's first item starts checked, and its second item is itself a popup of the two
  // sort items.
  EXPECT_TRUE(items[2].items[0].checked);
  EXPECT_EQ(Texts(items[2].items[1].items), (std::vector<std::string>{"By &Name", "By N&umber"}));

  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), static_cast<UINT>(IDM_OPEN));
  EXPECT_EQ(GetMenuItemID(file, 2), 0u);                       // separator
  // A popup has no command id, so it answers -1, the same as a position past the end such as 9 in
  // the four-item File popup.
  EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));     // popup
  EXPECT_EQ(GetMenuItemID(file, 9), static_cast<UINT>(-1));
  // A popup's state carries its item count in the high byte.
  EXPECT_EQ(GetMenuState(bar, 2, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (3 << 8)));
  // Exactly MF_GRAYED: a plain string item with no other state bit.
  EXPECT_EQ(GetMenuState(bar, IDM_SAVE, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  char text[32];
  // The answer is the length without the terminator: "By N&umber" is 10 characters, the ampersand
  // counted.
  EXPECT_EQ(GetMenuStringA(bar, IDM_BYNUMBER, text, sizeof text, MF_BYCOMMAND), 10);
  EXPECT_STREQ(text, "By N&umber");
  // A buffer of 4 holds 3 characters and the terminator, so 3 comes back.
  EXPECT_EQ(GetMenuStringA(bar, IDM_BYNUMBER, text, 4, MF_BYCOMMAND), 3);  // cut to the buffer
  EXPECT_STREQ(text, "By ");
  // A menu loaded but never given to a window must be destroyed by the test.
  DestroyMenu(bar);
}

TEST_F(Menus, ChoosingThroughTheBarInitialisesEachPopupThenSendsTheCommand) {
  HWND main = MakeMain(true);
  HMENU bar = GetMenu(main);
  // By Name lies in the bar's third popup (View, position 2) inside its second item (position 1),
  // so reaching it goes through the bar and two popups.
  ASSERT_TRUE(ui::ChooseMenuItem(main, IDM_BYNAME));
  const auto seen = g_recorder.Only({WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND});
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_INITMENU));
  EXPECT_EQ(reinterpret_cast<HMENU>(seen[0].wp), bar);
  EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_INITMENUPOPUP));
  EXPECT_EQ(reinterpret_cast<HMENU>(seen[1].wp), GetSubMenu(bar, 2));
  // The low word of lParam is the popup's position in its parent: 2 for View in the bar, 1 for the
  // sort popup in View.
  EXPECT_EQ(LOWORD(seen[1].lp), 2);
  EXPECT_EQ(reinterpret_cast<HMENU>(seen[2].wp), GetSubMenu(GetSubMenu(bar, 2), 1));
  EXPECT_EQ(LOWORD(seen[2].lp), 1);
  EXPECT_EQ(seen[3].msg, static_cast<UINT>(WM_COMMAND));
  // Source 0 marks a menu choice, so By Name is listed as IDM_BYNAME * 10.
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{IDM_BYNAME * 10});
  // An id in no popup of the bar is not chosen.
  EXPECT_FALSE(ui::ChooseMenuItem(main, 9999));
}

TEST_F(Menus, GreyedItemsCannotBeChosenUntilTheProgramEnablesThemOnOpening) {
  HWND main = MakeMain(true);
  // Save is greyed in the template, so the choice fails and nothing is sent.
  EXPECT_FALSE(ui::ChooseMenuItem(main, IDM_SAVE));
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{});
  EXPECT_EQ(g_recorder.Only({WM_INITMENUPOPUP}).size(), 1u);  // the popup did open

  // As programs do: enable items on WM_INITMENUPOPUP, just before they show.
  g_recorder.hook = [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    // Returning false keeps the default handling; the item is enabled after the popup is
    // initialised and before the choice is checked.
    if (msg == WM_INITMENUPOPUP) EnableMenuItem(GetMenu(hwnd), IDM_SAVE, MF_BYCOMMAND | MF_ENABLED);
    return false;
  };
  EXPECT_TRUE(ui::ChooseMenuItem(main, IDM_SAVE));
  // One entry only, since the failed attempt above added none.
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{IDM_SAVE * 10});

  // A greyed popup does not open at all.
  g_recorder.hook = nullptr;
  // Greys View, the bar's third item, by position, so nothing under it can be reached.
  EnableMenuItem(GetMenu(main), 2, MF_BYPOSITION | MF_GRAYED);
  EXPECT_FALSE(ui::ChooseMenuItem(main, IDM_BYNAME));
}

TEST_F(Menus, EnableCheckAndRadioAnswerThePreviousState) {
  HMENU bar = LoadMenuW(module, MAKEINTRESOURCEW(IDM_MAIN));
  // Each answer is the state before the call: Save starts greyed, is then enabled, then disabled.
  EXPECT_EQ(EnableMenuItem(bar, IDM_SAVE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(bar, IDM_SAVE, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(bar, IDM_SAVE, MF_BYCOMMAND | MF_GRAYED), MF_DISABLED);
  // An unknown id, or position 7 in the three-item bar, answers -1 and changes nothing.
  EXPECT_EQ(EnableMenuItem(bar, 4242, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(EnableMenuItem(bar, 7, MF_BYPOSITION | MF_GRAYED), -1);
  EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));

  // The answer is the previous check state: the toolbar item starts checked.
  EXPECT_EQ(CheckMenuItem(bar, IDM_TOOLBAR, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(bar, IDM_TOOLBAR, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(bar, 4242, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));

  // Checking By Number in the range By Name to By Number clears the other item of the range.
  ASSERT_TRUE(CheckMenuRadioItem(bar, IDM_BYNAME, IDM_BYNUMBER, IDM_BYNUMBER, MF_BYCOMMAND));
  EXPECT_FALSE(GetMenuState(bar, IDM_BYNAME, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(bar, IDM_BYNUMBER, MF_BYCOMMAND) & MF_CHECKED);
  ASSERT_TRUE(CheckMenuRadioItem(bar, IDM_BYNAME, IDM_BYNUMBER, IDM_BYNAME, MF_BYCOMMAND));
  EXPECT_TRUE(GetMenuState(bar, IDM_BYNAME, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(bar, IDM_BYNUMBER, MF_BYCOMMAND) & MF_CHECKED);
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoW(bar, IDM_BYNAME, FALSE, &info));
  // The checked item also takes the radio-mark type.
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  // The items must lie in one menu, and the checked one between the others.
  EXPECT_FALSE(CheckMenuRadioItem(bar, IDM_OPEN, IDM_BYNAME, IDM_OPEN, MF_BYCOMMAND));
  // Position 3 is outside the range 0 to 1.
  EXPECT_FALSE(CheckMenuRadioItem(GetSubMenu(bar, 0), 0, 1, 3, MF_BYPOSITION));
  DestroyMenu(bar);
}

TEST_F(Menus, BuildingAndChangingMenus) {
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, u"Ten"));
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING | MF_CHECKED, 30, "Thirty"));
  // Placed before item 30, giving Ten, Twenty, Thirty; the separator at position 0 then shifts all
  // three down one.
  ASSERT_TRUE(InsertMenuW(menu, 30, MF_BYCOMMAND | MF_STRING, 20, u"Twenty"));  // before 30
  ASSERT_TRUE(InsertMenuA(menu, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  EXPECT_FALSE(InsertMenuW(menu, 99, MF_BYCOMMAND | MF_STRING, 40, u"Nowhere"));
  // The failed insertion names its cause through the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));
  EXPECT_EQ(Texts(ui::MenuItems(menu)), (std::vector<std::string>{"-", "Ten", "Twenty", "Thirty"}));

  // Replaces the item wholly: id 20 becomes 21 with the new text and greyed state, at the same
  // position 2.
  ASSERT_TRUE(ModifyMenuW(menu, 20, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 21, u"Twenty-one"));
  EXPECT_EQ(GetMenuItemID(menu, 2), 21u);
  EXPECT_TRUE(ui::MenuItems(menu)[2].grayed);

  MENUITEMINFOW set{};
  set.cbSize = sizeof set;
  set.fMask = MIIM_STRING | MIIM_DATA | MIIM_STATE;
  set.dwTypeData = const_cast<LPWSTR>(u"Ten!");
  set.dwItemData = 0xABCD;
  set.fState = MFS_CHECKED;
  // FALSE looks the item up by command id 10.
  ASSERT_TRUE(SetMenuItemInfoW(menu, 10, FALSE, &set));
  char16_t buffer[16];
  MENUITEMINFOW get{};
  get.cbSize = sizeof get;
  get.fMask = MIIM_STRING | MIIM_DATA | MIIM_STATE | MIIM_ID;
  get.dwTypeData = buffer;
  get.cch = 16;
  // TRUE looks it up by position: 1, after the separator, is the Ten item changed above.
  ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &get));
  EXPECT_EQ(std::u16string(buffer), u"Ten!");
  // On return cch holds the text length, 4, not the buffer size.
  EXPECT_EQ(get.cch, 4u);
  EXPECT_EQ(get.dwItemData, 0xABCDu);
  EXPECT_EQ(get.wID, 10u);
  EXPECT_EQ(get.fState, static_cast<UINT>(MFS_CHECKED));

  // InsertMenuItem places a popup; DeleteMenu destroys it, RemoveMenu keeps it.
  HMENU kept = CreatePopupMenu();
  HMENU dropped = CreatePopupMenu();
  MENUITEMINFOW popup{};
  popup.cbSize = sizeof popup;
  popup.fMask = MIIM_SUBMENU | MIIM_STRING;
  popup.hSubMenu = kept;
  popup.dwTypeData = const_cast<LPWSTR>(u"Kept");
  ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &popup));
  popup.hSubMenu = dropped;
  popup.dwTypeData = const_cast<LPWSTR>(u"Dropped");
  // Both go in at position 0, so Dropped comes first and Kept second, ahead of the four items.
  ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &popup));
  EXPECT_EQ(GetSubMenu(menu, 1), kept);
  // Deleting destroys the popup the item held.
  ASSERT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(dropped));
  // Removing only detaches Kept, which stays a menu; four items remain.
  ASSERT_TRUE(RemoveMenu(menu, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(kept));
  EXPECT_EQ(GetMenuItemCount(menu), 4);
  // Destroying a menu destroys the popups it holds.
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(kept), u"Again"));
  ASSERT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(kept));
}

TEST_F(Menus, StaleRecursiveAndTooDeepMenusAreRefused) {
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(DestroyMenu(menu));
  SetLastError(0);
  // Every call on a destroyed handle fails: the last error names the bad handle, the count is -1
  // and EnableMenuItem answers -1.
  EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(EnableMenuItem(menu, 1, MF_BYCOMMAND), -1);
  HWND main = MakeMain(false);
  // Neither a window nor a tracked popup takes the destroyed menu.
  EXPECT_FALSE(SetMenu(main, menu));
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, main, nullptr), FALSE);

  // A popup holding itself, directly or through another.
  HMENU a = CreatePopupMenu(), b = CreatePopupMenu();
  // A menu cannot hold itself; the last error is ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(AppendMenuW(a, MF_POPUP, reinterpret_cast<UINT_PTR>(a), u"self"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(AppendMenuW(a, MF_POPUP, reinterpret_cast<UINT_PTR>(b), u"b"));
  // a already holds b, so b holding a would close a loop.
  EXPECT_FALSE(AppendMenuW(b, MF_POPUP, reinterpret_cast<UINT_PTR>(a), u"a"));
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_SUBMENU;
  info.hSubMenu = a;
  ASSERT_TRUE(AppendMenuW(b, MF_STRING, 5, u"five"));
  // The same loop through SetMenuItemInfoW, turning b's item 5 into a popup of a, is refused as
  // well.
  EXPECT_FALSE(SetMenuItemInfoW(b, 5, FALSE, &info));

  // Sixteen levels nest; the seventeenth does not.
  std::vector<HMENU> chain{CreatePopupMenu()};
  // The first menu plus fifteen appended makes a chain sixteen levels deep.
  for (int i = 1; i < 16; ++i) {
    HMENU next = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(chain.back(), MF_POPUP, reinterpret_cast<UINT_PTR>(next), u"deeper")) << i;
    chain.push_back(next);
  }
  HMENU last = CreatePopupMenu();
  EXPECT_FALSE(AppendMenuW(chain.back(), MF_POPUP, reinterpret_cast<UINT_PTR>(last), u"too deep"));
  // Nor may a deep menu hang under a shallower one when the sum is too deep.
  HMENU top = CreatePopupMenu();
  // top above the sixteen-level chain would make seventeen levels.
  EXPECT_FALSE(AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(chain.front()), u"too deep"));
  // Destroying the first destroys the whole chain, each level holding the next; last and top were
  // never attached, and a holds b.
  DestroyMenu(chain.front());
  DestroyMenu(last);
  DestroyMenu(top);
  DestroyMenu(a);
}

// Builds a classic menu template: items of (flags, id, text), popups
// carrying no id.
std::vector<BYTE> Template(const std::vector<std::tuple<WORD, WORD, std::u16string>>& items) {
  // Starts with the four-byte header of two zero words; each word is written low byte first, and
  // the text as UTF-16 code units ending in a zero word.
  std::vector<BYTE> out(4, 0);
  auto put = [&](WORD w) {
    out.push_back(static_cast<BYTE>(w & 0xFF));
    out.push_back(static_cast<BYTE>(w >> 8));
  };
  for (const auto& [flags, id, text] : items) {
    put(flags);
    // A popup entry has no id word; its items follow it, up to the one flagged MF_END.
    if (!(flags & MF_POPUP)) put(id);
    for (char16_t c : text) put(c);
    put(0);
  }
  return out;
}

TEST_F(Menus, TemplatesInMemoryAreCheckedBeforeUse) {
  // File is the bar's last item and Open the last item of File, so each level ends where it
  // should.
  const auto good = Template({{MF_POPUP | MF_END, 0, u"&File"}, {MF_END, 7, u"&Open"}});
  HMENU menu = LoadMenuIndirectW(good.data());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 0), 0), 7u);
  DestroyMenu(menu);

  // Padded with zeros to the most a template is read, so that a walk that
  // finds no end stays inside the buffer.
  auto padded = [](std::vector<BYTE> t) {
    t.resize(64 * 1024, 0);
    return t;
  };
  // No item carries MF_END, so the walk never finds an end and the load fails with
  // ERROR_INVALID_DATA.
  const auto noEnd = padded(Template({{MF_POPUP, 0, u"File"}, {0, 7, u"Open"}}));
  SetLastError(0);
  EXPECT_EQ(LoadMenuIndirectW(noEnd.data()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));

  std::vector<std::tuple<WORD, WORD, std::u16string>> deep;
  // Twenty nested popups and one leaf, deeper than the sixteen levels allowed to built menus.
  for (int i = 0; i < 20; ++i) deep.emplace_back(MF_POPUP | MF_END, 0, u"p");
  deep.emplace_back(MF_END, 1, u"x");
  const auto tooDeep = padded(Template(deep));
  EXPECT_EQ(LoadMenuIndirectW(tooDeep.data()), nullptr);

  auto badVersion = padded(good);
  // The first byte is the low byte of the version word, which must be 0.
  badVersion[0] = 1;
  EXPECT_EQ(LoadMenuIndirectW(badVersion.data()), nullptr);
  EXPECT_EQ(LoadMenuIndirectW(nullptr), nullptr);
  // No menu resource has id 999 in the module.
  EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(999)), nullptr);
}

TEST_F(Menus, TheBarTakesTheTopOfTheWindowFromTheClientArea) {
  HWND main = MakeMain(false);
  HWND child = MakeChild(main, RECT{0, 0, 50, 40}, 1);
  RECT client;
  GetClientRect(main, &client);
  // Without a menu the client area is the window's whole 300-pixel height.
  EXPECT_EQ(client.bottom, 300);
  // Cleared so only the WM_SIZE caused by SetMenu is counted.
  g_recorder.seen.clear();
  ASSERT_TRUE(SetMenu(main, LoadMenuW(module, MAKEINTRESOURCEW(IDM_MAIN))));
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 400);
  // The bar takes 20 pixels: 300 - 20 = 280, the height WM_SIZE reports below.
  EXPECT_EQ(client.bottom, 280);
  const auto sizes = g_recorder.Only({WM_SIZE});
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(HIWORD(sizes[0].lp), 280);
  RECT window;
  GetWindowRect(main, &window);
  EXPECT_EQ(window.top, 50);
  EXPECT_EQ(window.bottom, 350);
  POINT origin{0, 0};
  ClientToScreen(main, &origin);
  // The client origin moves down by the bar, 50 + 20 = 70, and the child at client (0, 0) moves
  // with it.
  EXPECT_EQ(origin.y, 70);
  GetWindowRect(child, &window);
  EXPECT_EQ(window.top, 70);
  // The child spans 100 to 150 across and 70 to 110 down on screen, so (110, 75) hits it; (110,
  // 55) lies in the bar between 50 and 70.
  EXPECT_EQ(WindowFromPoint(POINT{110, 75}), child);
  EXPECT_EQ(WindowFromPoint(POINT{110, 55}), main);  // on the bar
  // The bar goes with its menu.
  DestroyMenu(GetMenu(main));
  // Destroying the menu also takes it from the window, and the client area gets its 300 pixels
  // back.
  EXPECT_EQ(GetMenu(main), nullptr);
  GetClientRect(main, &client);
  EXPECT_EQ(client.bottom, 300);
}

TEST_F(Menus, TrackedPopupsAnswerOrPostTheChosenCommand) {
  HWND main = MakeMain(false);
  HMENU context = LoadMenuW(module, MAKEINTRESOURCEW(IDM_CONTEXT));
  HMENU row = GetSubMenu(context, 0);
  HMENU shown = nullptr;
  // The script plays the person: given the popup shown, it answers the item chosen, 0 for none.
  ui::OnPopupMenu([&](HMENU m) {
    shown = m;
    return static_cast<UINT>(IDM_PROPERTY);
  });
  // With TPM_RETURNCMD the chosen id is the result.
  EXPECT_EQ(TrackPopupMenu(row, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, 150, 90, 0, main, nullptr),
            IDM_PROPERTY);
  EXPECT_EQ(shown, row);
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{});  // answered, not sent
  // The loop of a tracked popup (wParam TRUE) around its opening, closed
  // with the closing mark of WM_MENUSELECT.
  const auto loop = g_recorder.Only({WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP});
  ASSERT_EQ(loop.size(), 4u);
  EXPECT_EQ(loop[0].msg, static_cast<UINT>(WM_ENTERMENULOOP));
  EXPECT_EQ(loop[0].wp, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(loop[1].msg, static_cast<UINT>(WM_INITMENUPOPUP));
  EXPECT_EQ(loop[2].msg, static_cast<UINT>(WM_MENUSELECT));
  // A high word of 0xFFFF in wParam marks the menu closing.
  EXPECT_EQ(HIWORD(loop[2].wp), 0xFFFF);
  EXPECT_EQ(loop[3].msg, static_cast<UINT>(WM_EXITMENULOOP));

  ui::OnPopupMenu([](HMENU) { return static_cast<UINT>(IDM_ITEM_DOWN); });
  // Without TPM_RETURNCMD the result is TRUE and the command is posted, so it shows only after
  // PumpMessages dispatches it, with source 0.
  EXPECT_TRUE(TrackPopupMenu(row, TPM_RIGHTBUTTON, 150, 90, 0, main, nullptr));
  ui::PumpMessages();
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{IDM_ITEM_DOWN * 10});

  // Greyed items are not taken; dismissing chooses nothing.
  g_recorder.seen.clear();
  ui::OnPopupMenu([](HMENU) { return static_cast<UINT>(IDM_ITEM_UP); });
  // Item Up is greyed in the context popup, so the choice gives 0.
  EXPECT_EQ(TrackPopupMenu(row, TPM_RETURNCMD, 0, 0, 0, main, nullptr), 0);
  ui::OnPopupMenu([](HMENU) { return 0u; });
  // A script answer of 0 dismisses: TRUE comes back but no command is posted.
  EXPECT_TRUE(TrackPopupMenu(row, 0, 0, 0, 0, main, nullptr));
  ui::PumpMessages();
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{});

  // TPM_NONOTIFY: no opening messages.
  g_recorder.seen.clear();
  ui::OnPopupMenu([](HMENU) { return static_cast<UINT>(IDM_PROPERTY); });
  EXPECT_EQ(TrackPopupMenu(row, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, main, nullptr), IDM_PROPERTY);
  EXPECT_TRUE(g_recorder.Only({WM_INITMENU, WM_INITMENUPOPUP, WM_ENTERMENULOOP, WM_EXITMENULOOP}).empty());

  // Without a script the popup is dismissed and the test told.
  EXPECT_EQ(TrackPopupMenu(row, TPM_RETURNCMD, 0, 0, 0, main, nullptr), 0);
  // Failures() takes the list through ui::TakeFailures, the same call TearDown expects to find
  // empty.
  ASSERT_EQ(Failures().size(), 1u);
  // A script choosing what the menu lacks is a failure too.
  ui::OnPopupMenu([](HMENU) { return static_cast<UINT>(IDM_OPEN); });
  EXPECT_EQ(TrackPopupMenu(row, TPM_RETURNCMD, 0, 0, 0, main, nullptr), 0);
  // One new failure, counted apart from the one taken above.
  EXPECT_EQ(Failures().size(), 1u);
  DestroyMenu(context);
}

TEST_F(Menus, InTerminalModeThePersonAtTheTerminalChooses) {
  HWND main = MakeMain(false);
  HMENU context = LoadMenuW(module, MAKEINTRESOURCEW(IDM_CONTEXT));
  ui::SetMode(ui::Mode::kTerminal);
  // The first answer is "2" and the second an empty line.
  std::istringstream in("2\n\n");
  std::ostringstream out;
  // Each rdbuf swap answers the old buffer, put back before any expectation so failures print as
  // usual; the mode goes back to headless as well.
  std::streambuf* oldIn = std::cin.rdbuf(in.rdbuf());
  std::streambuf* oldErr = std::cerr.rdbuf(out.rdbuf());
  const BOOL first = TrackPopupMenu(GetSubMenu(context, 0), TPM_RETURNCMD, 0, 0, 0, main, nullptr);
  const BOOL second = TrackPopupMenu(GetSubMenu(context, 0), TPM_RETURNCMD, 0, 0, 0, main, nullptr);
  std::cin.rdbuf(oldIn);
  std::cerr.rdbuf(oldErr);
  ui::SetMode(ui::Mode::kHeadless);
  EXPECT_EQ(first, IDM_PROPERTY);  // the greyed item is not offered
  EXPECT_EQ(second, 0);            // an empty answer dismisses
  // Offered items are listed on the error stream with their numbers; the greyed Upload item is
  // left out.
  EXPECT_NE(out.str().find("[2] Property"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("Upload"), std::string::npos);
  DestroyMenu(context);
}

TEST_F(Menus, ContextMenuFromRightClickAndKeyboardReachesTheParent) {
  HWND main = MakeMain(false);
  HWND child = MakeChild(main, RECT{10, 20, 110, 120}, 5);
  // The point is in the child's client coordinates.
  ASSERT_TRUE(ui::RightClick(child, POINT{7, 9}));
  // The child leaves it to the default, which hands it up to the parent.
  auto context = g_recorder.Only({WM_CONTEXTMENU});
  ASSERT_EQ(context.size(), 2u);
  EXPECT_EQ(context[0].hwnd, child);
  EXPECT_EQ(context[1].hwnd, main);
  EXPECT_EQ(reinterpret_cast<HWND>(context[1].wp), child);
  // Screen position: main's client at (100, 50), plus the child's place (10, 20), plus (7, 9),
  // gives 117 and 79, where the cursor also ends up.
  EXPECT_EQ(GET_X_LPARAM(context[1].lp), 100 + 10 + 7);
  EXPECT_EQ(GET_Y_LPARAM(context[1].lp), 50 + 20 + 9);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 117);

  g_recorder.seen.clear();
  // Shift+F10 asks for a context menu with no point, given as (-1, -1).
  ASSERT_TRUE(ui::PressKeys(child, VK_F10, ui::kShift));
  context = g_recorder.Only({WM_CONTEXTMENU});
  ASSERT_EQ(context.size(), 2u);
  EXPECT_EQ(GET_X_LPARAM(context[1].lp), -1);
  EXPECT_EQ(GET_Y_LPARAM(context[1].lp), -1);

  // A parent that tracks a popup at the point, as the programs do.
  g_recorder.seen.clear();
  HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(IDM_CONTEXT));
  g_recorder.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM lp, LRESULT* result) {
    if (msg != WM_CONTEXTMENU || hwnd != main) return false;
    TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), 0,
                   main, nullptr);
    *result = 0;
    return true;
  };
  ui::OnPopupMenu([](HMENU) { return static_cast<UINT>(IDM_ITEM_DOWN); });
  ASSERT_TRUE(ui::RightClick(child, POINT{1, 1}));
  // The command chosen in the popup is in Commands by the time RightClick returns.
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{IDM_ITEM_DOWN * 10});
  DestroyMenu(menu);
}

TEST_F(Menus, AltMnemonicsAndF10OpenTheBarsPopups) {
  HWND main = MakeMain(true);
  HMENU bar = GetMenu(main);
  std::vector<HMENU> opened;
  ui::OnPopupMenu([&](HMENU m) {
    opened.push_back(m);
    return static_cast<UINT>(IDM_COPY);
  });
  // Alt+E opens Edit, the bar's second popup, and the script chooses Copy there.
  ASSERT_TRUE(ui::PressKeys(main, 'E', ui::kAlt));
  ui::OnPopupMenu([&](HMENU m) {
    opened.push_back(m);
    return 0u;
  });
  // F10 alone opens the first popup, File, where the script chooses nothing.
  ASSERT_TRUE(ui::PressKeys(main, VK_F10));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], GetSubMenu(bar, 1));
  EXPECT_EQ(opened[1], GetSubMenu(bar, 0));
  // Only Copy, from the menu: the dismissed File popup sent nothing.
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{IDM_COPY * 10});
  // A letter no item has opens nothing.
  ASSERT_TRUE(ui::PressKeys(main, 'Q', ui::kAlt));
}

TEST_F(Menus, PictureShowsTheBarAndTheOpenPopup) {
  HWND main = MakeMain(true);
  const std::string path = testing::TempDir() + "menus_popup.png";
  COLORREF barPixel = 0, popupPixel = 0, clientPixel = 0, underPopupBefore = 0;
  HDC before = GetWindowDC(main);
  ui::RenderToPng(main, path.c_str());
  // Before any popup, the point where File's popup will show has the window colour.
  underPopupBefore = GetPixel(before, 12, 45);
  ReleaseDC(main, before);
  // Runs while File's popup is open, so the pixels read here show it on screen.
  ui::OnPopupMenu([&](HMENU) {
    EXPECT_TRUE(ui::RenderToPng(main, path.c_str()));
    HDC hdc = GetWindowDC(main);
    // Window coordinates: (395, 5) lies in the 20-pixel bar near its right end.
    barPixel = GetPixel(hdc, 395, 5);
    popupPixel = GetPixel(hdc, 12, 45);  // the popup's check column, under "File"
    clientPixel = GetPixel(hdc, 300, 200);
    ReleaseDC(main, hdc);
    return 0u;
  });
  // Alt+F opens File, the bar's first popup.
  ASSERT_TRUE(ui::PressKeys(main, 'F', ui::kAlt));
  EXPECT_EQ(barPixel, GetSysColor(COLOR_MENU));
  EXPECT_EQ(clientPixel, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(underPopupBefore, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(popupPixel, GetSysColor(COLOR_MENU));
}

}  // namespace
