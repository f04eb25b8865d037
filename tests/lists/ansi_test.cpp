// A dialog whose procedure takes ANSI texts hears the ANSI forms of the
// tree's and list's notifications, and answers callback texts in the ANSI
// code page.
#include <algorithm>
#include <cstring>

#include "fixture.h"

namespace {

// Points at the running test's vector; while it is null, AnsiProc ignores every message, so
// nothing is recorded after the test ends.
std::vector<UINT>* g_codes = nullptr;

INT_PTR AnsiProc(HWND, UINT msg, WPARAM, LPARAM lp) {
  // Records every notification code. Only the ANSI display-info requests get a text, and only they
  // return TRUE.
  if (msg != WM_NOTIFY || !g_codes) return FALSE;
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  g_codes->push_back(hdr->code);
  char* out = nullptr;
  int size = 0;
  if (hdr->code == TVN_GETDISPINFOA) {
    out = reinterpret_cast<NMTVDISPINFOA*>(hdr)->item.pszText;
    size = reinterpret_cast<NMTVDISPINFOA*>(hdr)->item.cchTextMax;
  } else if (hdr->code == LVN_GETDISPINFOA) {
    out = reinterpret_cast<NMLVDISPINFOA*>(hdr)->item.pszText;
    size = reinterpret_cast<NMLVDISPINFOA*>(hdr)->item.cchTextMax;
  }
  // Five bytes are the four characters plus the terminator, so a buffer smaller than that is left
  // untouched.
  if (out && size >= 5) std::memcpy(out, "Caf\xE9", 5);
  return out ? TRUE : FALSE;
}

class AnsiTest : public ListsTest {};

bool Heard(const std::vector<UINT>& codes, UINT code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST_F(AnsiTest, AnsiDialogsHearAnsiNotificationsAndGiveAnsiTexts) {
  std::vector<UINT> codes;
  g_codes = &codes;
  // Creating the dialog with the A function is what makes its procedure receive the ANSI
  // notification forms.
  HWND ansi = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_LISTS), nullptr, AnsiProc, 0);
  ASSERT_NE(ansi, nullptr);
  ShowWindow(ansi, SW_SHOW);
  HWND t = GetDlgItem(ansi, IDC_TREE), l = GetDlgItem(ansi, IDC_REPORT);

  TVINSERTSTRUCTA ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = LPSTR_TEXTCALLBACKA;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(t, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
  ASSERT_NE(item, nullptr);
  // The tree reads the one-byte ANSI character back as its two-byte UTF-8 form.
  EXPECT_EQ(ui::TreeItemText(t, item), "Caf\xC3\xA9");
  ASSERT_TRUE(ui::SelectTreeItem(t, item));
  EXPECT_TRUE(Heard(codes, TVN_SELCHANGINGA));
  EXPECT_TRUE(Heard(codes, TVN_SELCHANGEDA));
  // Only the ANSI code should reach this procedure, never the wide one.
  EXPECT_FALSE(Heard(codes, TVN_SELCHANGEDW));

  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 80;
  col.pszText = const_cast<char*>("Nom");
  ASSERT_EQ(SendMessageA(l, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col)), 0);
  LVITEMA row{};
  row.mask = LVIF_TEXT;
  row.pszText = LPSTR_TEXTCALLBACKA;
  ASSERT_EQ(SendMessageA(l, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)), 0);
  EXPECT_EQ(ui::ListItemText(l, 0, 0), "Caf\xC3\xA9");
  EXPECT_TRUE(Heard(codes, LVN_GETDISPINFOA));
  EXPECT_FALSE(Heard(codes, LVN_GETDISPINFOW));
  // The column title was set through ANSI and is read back into an ANSI buffer of 8 characters.
  char title[8] = {};
  col.mask = LVCF_TEXT;
  col.pszText = title;
  col.cchTextMax = 8;
  ASSERT_TRUE(SendMessageA(l, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&col)));
  EXPECT_STREQ(title, "Nom");
  DestroyWindow(ansi);
  // Cleared only after DestroyWindow, so notifications sent during destruction still land in the
  // vector while it is alive.
  g_codes = nullptr;
}

}  // namespace
