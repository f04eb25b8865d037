// Accelerators and the keyboard state: tables from resources and from
// callers, translation with Ctrl, Shift and Alt, items greyed in the menu,
// stale tables, and the lock keys.
#include "fixture.h"

namespace {

using Accelerators = MenuTest;

// One row of the key table: the virtual key, the ui modifier flags held with it, and the value
// Commands() should list; the trailing 1 is the HIWORD source that Recorder::Commands gives an
// accelerator.
struct KeyCase {
  const char* name;
  int vk;
  UINT mods;
  int command;  // id * 10 + 1 expected, 0 for none
};

TEST_F(Accelerators, KeysWithModifiersSendTheirCommands) {
  HWND main = MakeMain(true);
  HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDA_MAIN));
  ASSERT_NE(table, nullptr);
  ui::UseAccelerators(main, table);
  // The keys go to a focused child, so the table given for main must still apply to keys aimed at
  // a window under it.
  HWND child = MakeChild(main, RECT{0, 0, 50, 50}, 3);
  SetFocus(child);
  const KeyCase cases[] = {
      {"Ctrl+O", 'O', ui::kControl, IDM_OPEN * 10 + 1},
      {"O alone", 'O', 0, 0},
      {"Shift+Ctrl+O", 'O', ui::kControl | ui::kShift, 0},
      {"Ctrl+Shift+X", 'X', ui::kControl | ui::kShift, IDM_CUT * 10 + 1},
      {"Ctrl+X without Shift", 'X', ui::kControl, 0},
      {"Alt+F5", VK_F5, ui::kAlt, IDM_REFRESH * 10 + 1},
      {"F5 without Alt", VK_F5, 0, 0},
      {"Delete", VK_DELETE, 0, IDM_DELETE * 10 + 1},
      {"Ctrl+Delete", VK_DELETE, ui::kControl, 0},
      {"F1", VK_F1, 0, IDM_HELP * 10 + 1},
      {"Ctrl+P as the character ^P", 'P', ui::kControl, IDM_PRINT * 10 + 1},
      {"Caps Lock", VK_CAPITAL, 0, IDM_CAPS * 10 + 1},
  };
  for (const KeyCase& c : cases) {
    // Cleared for each row so Commands() holds only that row's command; the rows without their
    // modifiers, beside their twins, show that an entry matches only its exact modifiers.
    g_recorder.seen.clear();
    ASSERT_TRUE(ui::PressKeys(child, c.vk, c.mods)) << c.name;
    EXPECT_EQ(g_recorder.Commands(), c.command ? std::vector<int>{c.command} : std::vector<int>{}) << c.name;
  }
}

TEST_F(Accelerators, AGreyedMenuItemSwallowsItsKeyAfterTheMenuIsInitialised) {
  HWND main = MakeMain(true);
  HACCEL table = LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDA_MAIN));
  ui::UseAccelerators(main, table);
  // Save starts greyed in the IDM_MAIN template.
  ASSERT_TRUE(ui::PressKeys(main, 'S', ui::kControl));  // Save is greyed
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{});
  // The menu is initialised once even though no command follows, so the program gets its chance
  // before the greyed state is read.
  EXPECT_EQ(g_recorder.Only({WM_INITMENU}).size(), 1u);
  // The program enables it when the menu is initialised: the key works.
  g_recorder.hook = [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    // Returning false lets DefWindowProcW still handle the message.
    if (msg == WM_INITMENU) EnableMenuItem(GetMenu(hwnd), IDM_SAVE, MF_BYCOMMAND | MF_ENABLED);
    return false;
  };
  ASSERT_TRUE(ui::PressKeys(main, 'S', ui::kControl));
  // The list is not cleared, so a single entry here also shows that the first press sent nothing.
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{IDM_SAVE * 10 + 1});
}

TEST_F(Accelerators, TheProgramsOwnLoopTranslates) {
  HWND main = MakeMain(false);
  // The first entry matches the virtual key K with Ctrl held; the second, lacking FVIRTKEY,
  // matches the character k arriving as WM_CHAR.
  const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'K', 77}, {0, 'k', 78}};
  HACCEL table = CreateAcceleratorTableA(entries, 2);
  ASSERT_NE(table, nullptr);
  // With no buffer the call answers the entry count.
  EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 2);
  ACCEL copy[2]{};
  // Room for one copies only the first entry and answers 1.
  EXPECT_EQ(CopyAcceleratorTableW(table, copy, 1), 1);
  EXPECT_EQ(copy[0].cmd, 77);

  MSG msg{main, WM_KEYDOWN, 'K', 1, 0, POINT{0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(main, table, &msg), 0);  // Ctrl is up
  msg = MSG{main, WM_CHAR, 'k', 1, 0, POINT{0, 0}};
  // The character entry matches and sends command 78 with source 1, listed as 781.
  EXPECT_EQ(TranslateAcceleratorA(main, table, &msg), 1);
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{78 * 10 + 1});
  // Keys pressed later go through the table the loop used.
  g_recorder.seen.clear();
  ASSERT_TRUE(ui::PressKeys(main, 'K', ui::kControl));
  EXPECT_EQ(g_recorder.Commands(), std::vector<int>{77 * 10 + 1});

  ASSERT_TRUE(DestroyAcceleratorTable(table));
  // Cleared first, so the code checked below must come from translating through the destroyed
  // table.
  SetLastError(0);
  EXPECT_EQ(TranslateAcceleratorA(main, table, &msg), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
  EXPECT_FALSE(DestroyAcceleratorTable(table));
  // Every call on the stale handle fails, and creation refuses a zero count or a null array.
  EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 0);
  EXPECT_EQ(CreateAcceleratorTableW(entries, 0), nullptr);
  EXPECT_EQ(CreateAcceleratorTableW(nullptr, 2), nullptr);
  EXPECT_EQ(LoadAcceleratorsW(module, MAKEINTRESOURCEW(IDM_MAIN)), nullptr);  // a menu, not a table
}

TEST_F(Accelerators, KeyStateShowsHeldModifiersAndLockLights) {
  HWND main = MakeMain(false);
  SHORT control = 0, shift = 0;
  // The hook captures by reference and samples the state while WM_KEYDOWN is handled, when Ctrl is
  // still down.
  g_recorder.hook = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_KEYDOWN) {
      control = GetKeyState(VK_CONTROL);
      shift = GetKeyState(VK_SHIFT);
    }
    return false;
  };
  ASSERT_TRUE(ui::PressKeys(main, 'A', ui::kControl));
  // The high bit 0x8000 means held; the low bit 1 is a lock key's toggle.
  EXPECT_TRUE(control & 0x8000);
  EXPECT_FALSE(shift & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) & 0x8000);  // released afterwards

  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  // Turns the light on without a key press.
  ui::SetLockKey(VK_CAPITAL, true);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  // Pressing a lock key turns its light over.
  ASSERT_TRUE(ui::PressKeys(main, VK_NUMLOCK));
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1);
  ASSERT_TRUE(ui::PressKeys(main, VK_NUMLOCK));
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  // Exactly 1: the toggle bit set without the held bit.
  EXPECT_EQ(keys[VK_CAPITAL], 1);
  EXPECT_EQ(keys[VK_SCROLL], 0);
}

}  // namespace
