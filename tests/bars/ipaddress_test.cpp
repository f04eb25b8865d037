// The IP address control in a dialog: typing as a person does, blank
// fields, ranges and the parent's say in IPN_FIELDCHANGED, the address in
// network order, focus notifications and the disabled look.
#include <algorithm>
#include <string>

#include "fixture.h"

namespace {

// Tests the IP address control inside a dialog loaded from the sample resource module, driving it
// by typing and by IPM_ messages. NetworkProc, the dialog procedure, writes each WM_COMMAND from
// controls IDC_ADDRESS to IDC_GATEWAY and each IPN_FIELDCHANGED into the Heard log g_heard points
// at. It can also rewrite a notified value through replaceFrom and replaceTo. IpAddressTest points
// g_heard at its log before creating the dialog and clears it in TearDown before the base
// teardown. It puts the focus on the mask control, then empties the log so each test starts from
// no events.
struct Heard {
  std::vector<std::string> events;  // "change 1212", "field 1212:0=192" ...
  int replaceFrom = -2, replaceTo = 0;  // the parent's answer to one value
};
Heard* g_heard = nullptr;

// Returns FALSE for everything while no log is set, leaving the message to the dialog manager.
INT_PTR NetworkProc(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  if (!g_heard) return FALSE;
  if (msg == WM_COMMAND && LOWORD(wp) >= IDC_ADDRESS && LOWORD(wp) <= IDC_GATEWAY) {
    // Maps the edit notification code to a word, so EN_CHANGE from control 1212 is logged as
    // "change 1212".
    const char* what = HIWORD(wp) == EN_CHANGE ? "change" : HIWORD(wp) == EN_SETFOCUS ? "setfocus"
                       : HIWORD(wp) == EN_KILLFOCUS ? "killfocus" : "other";
    g_heard->events.push_back(std::string(what) + " " + std::to_string(LOWORD(wp)));
    return TRUE;
  }
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == IPN_FIELDCHANGED) {
    auto* nm = reinterpret_cast<NMIPADDRESS*>(lp);
    g_heard->events.push_back("field " + std::to_string(nm->hdr.idFrom) + ":" + std::to_string(nm->iField) + "=" +
                              std::to_string(nm->iValue));
    // The default replaceFrom of -2 leaves values alone in tests that do not set it. With 6 and 7,
    // a typed 6 is shown as 7.
    if (nm->iValue == g_heard->replaceFrom) nm->iValue = g_heard->replaceTo;
    return TRUE;
  }
  return FALSE;
}

class IpAddressTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    g_heard = &heard;
    dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_NETWORK), nullptr, NetworkProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    ui::PumpMessages();
    address = GetDlgItem(dialog, IDC_ADDRESS);
    mask = GetDlgItem(dialog, IDC_MASK);
    ASSERT_NE(address, nullptr);
    // With the focus on mask first, typing into address later gives a fresh "setfocus 1212".
    // Clearing afterwards drops the events from the dialog's own setup.
    SetFocus(mask);
    heard.events.clear();
  }
  void TearDown() override {
    g_heard = nullptr;
    BarsTest::TearDown();
  }
  DWORD Address(HWND control, LRESULT* filled = nullptr) {
    // Filled in beforehand with a value no test expects, so a test can see whether IPM_GETADDRESS
    // wrote the DWORD.
    DWORD a = 0xDEADBEEF;
    const LRESULT n = SendMessageA(control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a));
    if (filled) *filled = n;
    return a;
  }
  std::vector<std::string> FieldEvents() {
    std::vector<std::string> out;
    for (const std::string& e : heard.events)
      if (e.rfind("field 1212", 0) == 0) out.push_back(e);
    return out;
  }
  Heard heard;
  HWND dialog = nullptr, address = nullptr, mask = nullptr;
};

TEST_F(IpAddressTest, TypingFillsTheFieldsInNetworkOrder) {
  ASSERT_TRUE(ui::Type(address, "192.168.1.20"));
  LRESULT filled = 0;
  EXPECT_EQ(Address(address, &filled), static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 20)));
  EXPECT_EQ(filled, 4);
  EXPECT_EQ(ui::Text(address), "192.168.1.20");
  // Three digits move on by themselves; the dot typed after them is not a
  // second move. The last field is left when the focus goes.
  EXPECT_EQ(FieldEvents(), (std::vector<std::string>{"field 1212:0=192", "field 1212:1=168", "field 1212:2=1"}));
  const auto focused = std::find(heard.events.begin(), heard.events.end(), "setfocus 1212");
  EXPECT_LT(focused, std::find(heard.events.begin(), heard.events.end(), "change 1212"));
  EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "change 1212"), 9);
  SetFocus(mask);
  EXPECT_EQ(FieldEvents().back(), "field 1212:3=20");
  // The address control's killfocus comes just before mask's setfocus.
  EXPECT_EQ(heard.events[heard.events.size() - 2], "killfocus 1212");
  EXPECT_EQ(heard.events.back(), "setfocus 1213");

  const DWORD a = Address(address);
  EXPECT_EQ(FIRST_IPADDRESS(a), 192u);
  EXPECT_EQ(SECOND_IPADDRESS(a), 168u);
  EXPECT_EQ(THIRD_IPADDRESS(a), 1u);
  EXPECT_EQ(FOURTH_IPADDRESS(a), 20u);
}

TEST_F(IpAddressTest, BlankFieldsAndBackspace) {
  EXPECT_TRUE(SendMessageA(address, IPM_ISBLANK, 0, 0));
  LRESULT filled = -1;
  EXPECT_EQ(Address(address, &filled), 0u);
  EXPECT_EQ(filled, 0);

  ASSERT_TRUE(ui::Type(address, "10."));
  EXPECT_EQ(Address(address, &filled), static_cast<DWORD>(MAKEIPADDRESS(10, 0, 0, 0)));
  EXPECT_EQ(filled, 1);
  EXPECT_FALSE(SendMessageA(address, IPM_ISBLANK, 0, 0));
  EXPECT_EQ(ui::Text(address), "10...");

  // A dot in an empty field stays there; Backspace erases, then goes back.
  ASSERT_TRUE(ui::Type(address, ".2"));
  EXPECT_EQ(ui::Text(address), "10.2..");
  ASSERT_TRUE(ui::PressKey(address, VK_BACK));
  EXPECT_EQ(ui::Text(address), "10...");
  ASSERT_TRUE(ui::PressKey(address, VK_BACK));
  ASSERT_TRUE(ui::Type(address, "4"));
  EXPECT_EQ(ui::Text(address), "104...");

  SendMessageA(address, IPM_CLEARADDRESS, 0, 0);
  EXPECT_TRUE(SendMessageA(address, IPM_ISBLANK, 0, 0));
  EXPECT_EQ(ui::Text(address), "...");
}

TEST_F(IpAddressTest, ValuesAreKeptInTheFieldsRangesAndTheParentMayChangeThem) {
  EXPECT_TRUE(SendMessageA(address, IPM_SETRANGE, 0, MAKEIPRANGE(1, 223)));
  // Index 4 is past the last field (0 to 3), and a low end of 200 above a high end of 100 is
  // refused.
  EXPECT_FALSE(SendMessageA(address, IPM_SETRANGE, 4, MAKEIPRANGE(1, 223)));
  EXPECT_FALSE(SendMessageA(address, IPM_SETRANGE, 1, MAKEIPRANGE(200, 100)));
  heard.replaceFrom = 6;
  heard.replaceTo = 7;
  struct Case {
    const char* typed;
    const char* shown;
  };
  // Field 0 has range 1 to 223. In the first case 250 goes over 223, and 999 in field 1 is cut to
  // 255. In the second case 000 rises to 1, 999 becomes 255, the parent turns 6 into 7, and 0
  // stays.
  for (const Case c : {Case{"250999", "223.255.."}, Case{"000.999.6.0", "1.255.7.0"}}) {
    SendMessageA(address, IPM_CLEARADDRESS, 0, 0);
    SetFocus(mask);
    ASSERT_TRUE(ui::Type(address, c.typed));
    SetFocus(mask);
    EXPECT_EQ(ui::Text(address), c.shown) << c.typed;
  }
  // The notification carries the value as typed, before the range applies.
  const auto events = FieldEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), "field 1212:0=250"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "field 1212:1=999"), events.end());
}

TEST_F(IpAddressTest, SetAddressAndFocusAField) {
  SendMessageA(address, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 0, 1));
  EXPECT_EQ(ui::Text(address), "10.0.0.1");
  EXPECT_EQ(Address(address), 0x0A000001u);
  EXPECT_TRUE(heard.events.empty());  // set by the program: nothing to hear

  SendMessageA(address, IPM_CLEARADDRESS, 0, 0);
  SendMessageA(address, IPM_SETFOCUS, 2, 0);
  EXPECT_TRUE(ui::HasFocus(address));
  ASSERT_TRUE(ui::Type(address, "9"));
  EXPECT_EQ(ui::Text(address), "..9.");
  // Past the last field: the first blank one.
  SendMessageA(address, IPM_CLEARADDRESS, 0, 0);
  SetFocus(mask);
  ASSERT_TRUE(ui::Type(address, "1.2."));
  SetFocus(mask);
  // After "1.2." fields 0 and 1 hold values, so index 99 lands on field 2, the first blank one.
  SendMessageA(address, IPM_SETFOCUS, 99, 0);
  ASSERT_TRUE(ui::Type(address, "3"));
  EXPECT_EQ(ui::Text(address), "1.2.3.");
}

TEST_F(IpAddressTest, DisabledControlIsGreyAndTakesNoTyping) {
  SendMessageA(address, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 1, 2, 3));
  {
    Png png(address, "bars_ip_enabled.png");
    ASSERT_TRUE(png.ok());
    // A pixel just inside the left edge at mid-height falls on the background, not on a digit.
    EXPECT_EQ(png.At(4, png.height() / 2), RGB(255, 255, 255));
  }
  EnableWindow(address, FALSE);
  EXPECT_FALSE(ui::Type(address, "4"));
  Png png(address, "bars_ip_disabled.png");
  ASSERT_TRUE(png.ok());
  int white = 0, black = 0;
  // Starts two pixels in from each side to skip the border.
  for (int y = 2; y < png.height() - 2; ++y)
    for (int x = 2; x < png.width() - 2; ++x) {
      if (png.At(x, y) == RGB(255, 255, 255)) ++white;
      if (png.At(x, y) == RGB(0, 0, 0)) ++black;
    }
  EXPECT_EQ(white, 0);
  EXPECT_EQ(black, 0);  // digits and dots are grey too
  EXPECT_EQ(png.At(4, png.height() / 2), RGB(192, 192, 192));
  EXPECT_EQ(ui::Text(address), "10.1.2.3");
}

}  // namespace
