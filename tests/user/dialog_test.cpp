// Dialogs from templates: modal and modeless, WM_INITDIALOG and its
// parameter, dialog data slots, the item helpers, Enter and Escape, the
// close box, nested modal loops and dialogs nobody answers.
#include "fixture.h"

namespace {

HMODULE g_module = nullptr;

struct Context {
  int initialized = 0;
  std::vector<std::string> commands;
  INT_PTR detailsResult = 0;
  INT_PTR moreResult = 0;
  std::string note;
};

Context* ContextOf(HWND dialog) { return reinterpret_cast<Context*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

INT_PTR More(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    BOOL ok = FALSE;
    const UINT level = GetDlgItemInt(dialog, IDC_LEVEL, &ok, FALSE);
    EndDialog(dialog, ok ? static_cast<INT_PTR>(level) : -2);
    return TRUE;
  }
  return FALSE;
}

INT_PTR Details(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      return TRUE;
    case WM_COMMAND: {
      Context* c = ContextOf(dialog);
      if (LOWORD(wp) == IDC_MORE) c->moreResult = DialogBoxParamA(g_module, MAKEINTRESOURCEA(IDD_MORE), dialog, More, 0);
      if (LOWORD(wp) == IDOK) {
        char text[64];
        GetDlgItemTextA(dialog, IDC_NOTE, text, sizeof text);
        c->note = text;
      }
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dialog, LOWORD(wp));
      return TRUE;
    }
    default: return FALSE;
  }
}

// Records button commands; OK and Cancel end the dialog; Details opens the
// nested dialog.
INT_PTR Controls(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      auto* c = reinterpret_cast<Context*>(lp);
      SetWindowLongPtrA(dialog, DWLP_USER, lp);
      ++c->initialized;
      SetDlgItemTextA(dialog, IDC_NAME, "Alice");
      CheckRadioButton(dialog, IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_B);
      return TRUE;
    }
    case WM_COMMAND: {
      Context* c = ContextOf(dialog);
      const int id = LOWORD(wp);
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      c->commands.push_back(std::to_string(id));
      if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
      if (id == IDC_DETAILS)
        c->detailsResult = DialogBoxParamA(g_module, MAKEINTRESOURCEA(IDD_DETAILS), dialog, Details, reinterpret_cast<LPARAM>(c));
      return TRUE;
    }
    default: return FALSE;
  }
}

INT_PTR RunControls(HMODULE module, Context* c) {
  return DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_CONTROLS), nullptr, Controls, reinterpret_cast<LPARAM>(c));
}

}  // namespace

class DialogTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    g_module = module;
  }
};

TEST_F(DialogTest, ModalDialogRunsItsScriptAndAnswersTheEndDialogResult) {
  Context c;
  ui::OnDialog("Controls", [&](HWND dialog) {
    EXPECT_EQ(c.initialized, 1);
    EXPECT_EQ(ContextOf(dialog), &c);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_NAME)), "Alice");
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO_B), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO_A), BST_UNCHECKED);
    // WM_INITDIALOG answered TRUE: the first tab stop has the focus.
    EXPECT_TRUE(ui::HasFocus(GetDlgItem(dialog, IDC_NAME)));
    EXPECT_TRUE(ui::Click(GetDlgItem(dialog, IDOK)));
  });
  EXPECT_EQ(RunControls(module, &c), IDOK);
  EXPECT_EQ(c.commands, std::vector<std::string>{"1"});
  EXPECT_EQ(ui::FindWindowByTitle("Controls"), nullptr);
}

TEST_F(DialogTest, EnterEscapeAndTheCloseBoxMapToOkAndCancel) {
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    INT_PTR expected;
  };
  const Case cases[] = {
      {"Enter in an edit presses the default button", [](HWND d) { ui::PressEnter(GetDlgItem(d, IDC_NAME)); }, IDOK},
      {"Escape is Cancel", [](HWND d) { ui::PressEscape(d); }, IDCANCEL},
      {"the close box is Cancel", [](HWND d) { ui::Close(d); }, IDCANCEL},
      {"Enter on a focused push button presses it",
       [](HWND d) {
         SetFocus(GetDlgItem(d, IDCANCEL));
         ui::PressEnter(d);
       },
       IDCANCEL},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Context c;
    ui::OnDialog("Controls", k.act);
    EXPECT_EQ(RunControls(module, &c), k.expected);
  }
}

TEST_F(DialogTest, NestedModalDialogsEachRunTheirOwnLoop) {
  Context c;
  ui::OnDialog("Controls", [&](HWND dialog) {
    ui::Click(GetDlgItem(dialog, IDC_DETAILS));
    // Back in the outer loop: the nested dialogs are gone and it is usable.
    EXPECT_EQ(ui::FindWindowByTitle("Details"), nullptr);
    EXPECT_TRUE(ui::IsEnabled(dialog));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ui::OnDialog("Details", [&](HWND details) {
    HWND owner = ui::FindWindowByTitle("Controls");
    // A modal dialog disables its owner: the owner's controls cannot be used.
    EXPECT_FALSE(ui::IsEnabled(owner));
    EXPECT_FALSE(ui::Click(GetDlgItem(owner, IDOK)));
    ui::Type(GetDlgItem(details, IDC_NOTE), "Grüße");
    ui::Click(GetDlgItem(details, IDC_MORE));
    ui::PressEnter(details);
  });
  ui::OnDialog("More", [](HWND more) {
    ui::Type(GetDlgItem(more, IDC_LEVEL), "42");
    ui::PressEnter(more);
  });
  EXPECT_EQ(RunControls(module, &c), IDOK);
  EXPECT_EQ(c.moreResult, 42);
  EXPECT_EQ(c.detailsResult, IDOK);
  EXPECT_EQ(c.note, "Gr\xfc\xdf" "e");  // read back through the ANSI calls
  EXPECT_EQ(c.commands, (std::vector<std::string>{"1060", "1"}));
}

TEST_F(DialogTest, AnUnansweredModalDialogFailsWithItsTitleAndAnswersCancel) {
  Context c;
  EXPECT_EQ(RunControls(module, &c), IDCANCEL);
  const auto failures = Failures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("\"Controls\""), std::string::npos);
  EXPECT_NE(failures[0].find("&Name:"), std::string::npos);  // and what it says
  EXPECT_EQ(ui::TopLevelWindows().size(), 0u);

  // A script that leaves the dialog open is a failure too.
  ui::OnDialog("Controls", [](HWND) {});
  EXPECT_EQ(RunControls(module, &c), IDCANCEL);
  EXPECT_EQ(Failures().size(), 1u);

  // A dialog that opens while the next script waits for another one.
  ui::OnDialog("Details", [](HWND d) { EndDialog(d, IDOK); });
  EXPECT_EQ(RunControls(module, &c), IDCANCEL);
  EXPECT_EQ(Failures().size(), 3u);  // wrong dialog, unanswered, unused script
}

TEST_F(DialogTest, MissingOrDamagedTemplatesFailTheCall) {
  EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(999), nullptr, Controls, 0), -1);
  EXPECT_EQ(CreateDialogParamA(module, MAKEINTRESOURCEA(999), nullptr, Controls, 0), nullptr);
  EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDB_STRIPES), nullptr, Controls, 0), -1);
}

namespace {

struct FindContext {
  std::vector<std::string> searches;
  bool closed = false;
};

INT_PTR Find(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: SetWindowLongPtrW(dialog, DWLP_USER, lp); return TRUE;
    case WM_COMMAND: {
      auto* c = reinterpret_cast<FindContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
      if (LOWORD(wp) == IDC_FIND) {
        char what[32];
        GetDlgItemTextA(dialog, IDC_WHAT, what, sizeof what);
        c->searches.push_back(what);
        // A handled command can answer through DWLP_MSGRESULT.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 77);
        return TRUE;
      }
      if (LOWORD(wp) == IDC_CLOSE || LOWORD(wp) == IDCANCEL) {
        c->closed = true;
        DestroyWindow(dialog);  // from inside the button's own notification
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

// The application's own message loop, as a program with a modeless dialog
// writes it.
void RunLoop(HWND dialog) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

TEST_F(DialogTest, ModelessDialogKeysGoThroughIsDialogMessage) {
  FindContext c;
  HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_FIND), nullptr, Find, reinterpret_cast<LPARAM>(&c));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(ui::IsVisible(dialog));
  HWND what = GetDlgItem(dialog, IDC_WHAT), find = GetDlgItem(dialog, IDC_FIND), close = GetDlgItem(dialog, IDC_CLOSE);
  EXPECT_EQ(GetFocus(), what);

  // Characters typed into the edit, through the application's loop.
  for (char ch : std::string("toner")) PostMessageW(what, WM_CHAR, static_cast<WPARAM>(ch), 1);
  // Tab moves on, Shift is not held: the Find button, then Close.
  PostMessageW(what, WM_KEYDOWN, VK_TAB, 1);
  RunLoop(dialog);
  EXPECT_EQ(ui::Text(what), "toner");
  EXPECT_EQ(GetFocus(), find);
  PostMessageW(find, WM_KEYDOWN, VK_TAB, 1);
  RunLoop(dialog);
  EXPECT_EQ(GetFocus(), close);
  PostMessageW(close, WM_KEYDOWN, VK_TAB, 1);
  RunLoop(dialog);
  EXPECT_EQ(GetFocus(), what);  // wraps around

  // Enter in the edit presses the default button; the answer comes back.
  PostMessageW(what, WM_KEYDOWN, VK_RETURN, 1);
  RunLoop(dialog);
  EXPECT_EQ(c.searches, std::vector<std::string>{"toner"});
  EXPECT_EQ(SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_FIND, BN_CLICKED), 0), 77);
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDC_FIND, DC_HASDEFID));

  // A message for another window is not the dialog's.
  HWND other = CreateWindowExA(0, "Static", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  MSG foreign{other, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageW(dialog, &foreign));
  DestroyWindow(other);

  // Escape ends it through the dialog procedure, which destroys it while
  // the keystroke is still being handled.
  PostMessageW(what, WM_KEYDOWN, VK_ESCAPE, 1);
  RunLoop(dialog);
  EXPECT_TRUE(c.closed);
  EXPECT_FALSE(IsWindow(dialog));

  // A click whose notification destroys the dialog, button and all.
  FindContext again;
  dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_FIND), nullptr, Find, reinterpret_cast<LPARAM>(&again));
  HWND closeButton = GetDlgItem(dialog, IDC_CLOSE);
  EXPECT_TRUE(ui::Click(closeButton));
  EXPECT_TRUE(again.closed);
  EXPECT_FALSE(IsWindow(closeButton));
  EXPECT_FALSE(ui::Click(closeButton));
}

TEST_F(DialogTest, ItemHelpersReadAndWriteNumbersTextsAndChecks) {
  FindContext c;
  HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_CONTROLS), nullptr, Find, reinterpret_cast<LPARAM>(&c));
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(ui::IsVisible(dialog));  // the template has no WS_VISIBLE

  struct IntCase {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  };
  const IntCase cases[] = {
      {"42", FALSE, TRUE, 42},          {"  7  ", FALSE, TRUE, 7},         {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
      {"-5", FALSE, FALSE, 0},          {"12a", FALSE, FALSE, 0},          {"", FALSE, FALSE, 0},
      {"4294967295", FALSE, TRUE, 4294967295u}, {"4294967296", FALSE, FALSE, 0}, {"2147483648", TRUE, FALSE, 0},
  };
  for (const IntCase& k : cases) {
    SCOPED_TRACE(k.text);
    SetDlgItemTextA(dialog, IDC_NAME, k.text);
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_NAME, &ok, k.isSigned), k.value);
    EXPECT_EQ(ok, k.ok);
  }
  SetDlgItemInt(dialog, IDC_NAME, static_cast<UINT>(-12), TRUE);
  EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_NAME)), "-12");
  SetDlgItemInt(dialog, IDC_NAME, 4000000000u, FALSE);
  EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_NAME)), "4000000000");

  // A buffer shorter than the text gets what fits and a terminator.
  SetDlgItemTextW(dialog, IDC_NAME, u"abcdef");
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(GetDlgItemTextA(dialog, IDC_NAME, small, sizeof small), 3u);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(GetDlgItemTextA(dialog, 9999, small, sizeof small), 0u);
  EXPECT_STREQ(small, "");

  CheckDlgButton(dialog, IDC_CHECK, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHECK), BST_CHECKED);
  CheckRadioButton(dialog, IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_C);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO_A) + IsDlgButtonChecked(dialog, IDC_RADIO_B), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_RADIO_C), BST_CHECKED);
  EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_CHECK, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, IDC_SPIN)), IDC_SPIN);

  // Dialog units follow the template font; MapDialogRect converts them.
  RECT r{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &r));
  EXPECT_GT(r.right, 3);
  EXPECT_GT(r.bottom, 8);
  RECT edit;
  GetWindowRect(GetDlgItem(dialog, IDC_NAME), &edit);
  EXPECT_EQ(edit.right - edit.left, MulDiv(80, r.right, 4));
  DestroyWindow(dialog);
}

namespace {

// A waiting dialog that ends itself after three ticks of its timer.
INT_PTR Waiting(HWND dialog, UINT msg, WPARAM, LPARAM) {
  static int ticks = 0;
  if (msg == WM_INITDIALOG) {
    ticks = 0;
    SetTimer(dialog, 1, 200, nullptr);
    return TRUE;
  }
  if (msg == WM_TIMER && ++ticks == 3) {
    KillTimer(dialog, 1);
    EndDialog(dialog, 99);
  }
  return msg == WM_TIMER;
}

}  // namespace

TEST_F(DialogTest, AModalDialogRunByItsTimerNeedsNoScript) {
  const ULONGLONG start = ui::Clock();
  EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_MORE), nullptr, Waiting, 0), 99);
  EXPECT_EQ(ui::Clock() - start, 600u);
}
