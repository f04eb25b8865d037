// Dialogs from templates: modal and modeless, WM_INITDIALOG, dialog data,
// the item helpers, keyboard handling and nested modal loops.
#include "fixture.h"

namespace {

struct Context {
  int initialized = 0;
  LPARAM param = 0;
  std::vector<std::string> commands;
};

// A dialog procedure that records commands and ends on OK and Cancel with
// the button id; Details opens the nested dialog.
INT_PTR Controls(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR Nested(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

INT_PTR Controls(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* c = reinterpret_cast<Context*>(lp);
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      ++c->initialized;
      c->param = lp;
      SetDlgItemTextA(dialog, IDC_NAME, "Alice");
      CheckRadioButton(dialog, IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_B);
      return TRUE;
    }
    case WM_COMMAND: {
      auto* c = reinterpret_cast<Context*>(GetWindowLongPtrA(dialog, DWLP_USER));
      const int id = LOWORD(wp);
      if (c && HIWORD(wp) == BN_CLICKED) c->commands.push_back(std::to_string(id));
      if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
      if (id == IDC_DETAILS && HIWORD(wp) == BN_CLICKED) {
        const INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr) ? nullptr : nullptr, MAKEINTRESOURCEA(IDD_DETAILS),
                                          dialog, Nested, 0);
        (void)r;
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

INT_PTR Nested(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

class DialogTest : public UserTest {};

TEST_F(DialogTest, ModalDialogRunsItsScriptAndAnswersTheEndDialogResult) {
  Context c;
  ui::OnDialog("Controls", [&](HWND dialog) {
    EXPECT_EQ(c.initialized, 1);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_NAME)), "Alice");
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO_B), BST_CHECKED);
    EXPECT_TRUE(ui::HasFocus(GetDlgItem(dialog, IDC_NAME)));
    EXPECT_TRUE(ui::Click(GetDlgItem(dialog, IDOK)));
  });
  const INT_PTR r = DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_CONTROLS), nullptr, Controls,
                                    reinterpret_cast<LPARAM>(&c));
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(c.param, reinterpret_cast<LPARAM>(&c));
  EXPECT_EQ(c.commands, std::vector<std::string>{"1"});
  EXPECT_EQ(ui::FindWindowByTitle("Controls"), nullptr);
}
