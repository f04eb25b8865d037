// Property sheets over the three sample pages: lazy page creation, the
// notifications each button and tab click sends, a page that refuses to be
// left, Apply's state, modeless sheets, and the input a sheet refuses.
#include <algorithm>
#include <functional>

#include "pages.h"

namespace {

using Log = std::vector<std::string>;

// Only the presence of an exact entry is checked, not its position, so other entries logged around
// it do not matter.
bool Contains(const Log& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// Looks up the sheet's Apply button by its ID; under PSH_NOAPPLYNOW this returns null, as the
// sibling-query test expects.
HWND Apply(HWND sheet) { return GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW); }

// The sheet opens on General, so only General is created at first. Paper is never selected, so it
// never gets a window, and OK applies only the pages that were created: the applied counts end as
// 1, 0, 1.
TEST_F(SheetTest, PagesAreCreatedWhenFirstShownAndOkAppliesEachCreatedPage) {
  Book book;
  auto pages = PageRecords(module, &book);
  auto header = SheetHeader(module, pages);
  ui::OnDialog(kSheetTitle, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    EXPECT_EQ(ui::Tabs(tab), (std::vector<std::string>{"General", "Paper", "Quality"}));
    // Only the first page has been created and activated; no other page has sent anything yet.
    EXPECT_EQ(book.log, (Log{"INIT General", "SETACTIVE General"}));
    // No window exists yet for index 1, because a page is created the first time it is shown.
    EXPECT_EQ(PropSheet_IndexToHwnd(sheet, 1), nullptr);
    // The page gets the sheet's copy of its record.
    HWND general = PropSheet_GetCurrentPageHwnd(sheet);
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(IsChild(sheet, general));
    EXPECT_TRUE(ui::HasFocus(GetDlgItem(general, IDC_NAME)));
    // Help is there for the Quality page only.
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(sheet, IDHELP)));

    // The log is cleared so that it holds only the switch's notifications: the old page's
    // KILLACTIVE comes before the new page's INIT and SETACTIVE.
    book.Clear();
    EXPECT_TRUE(ui::SelectPage(sheet, 2));
    EXPECT_EQ(book.log, (Log{"KILLACTIVE General", "INIT Quality", "SETACTIVE Quality"}));
    // The page that was left keeps its window but is hidden.
    EXPECT_FALSE(ui::IsVisible(general));
    EXPECT_TRUE(ui::IsEnabled(GetDlgItem(sheet, IDHELP)));
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDHELP)));
    EXPECT_TRUE(Contains(book.log, "HELP Quality"));

    book.Clear();
    // OK first sends KILLACTIVE to the current page, then APPLY to each created page in tab order.
    // The trailing 1 is what a page logs on APPLY for OK; the Apply button further on logs 0.
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
    // The Paper page was never shown, so it never hears PSN_APPLY.
    EXPECT_EQ(book.log, (Log{"KILLACTIVE Quality", "APPLY General 1", "APPLY Quality 1"}));
  });
  // The modal call returns only after the callback has pressed OK, and it returns 1 because OK was
  // accepted.
  EXPECT_EQ(PropertySheetW(&header), 1);
  EXPECT_EQ(book.pages[0].applied, 1);
  EXPECT_EQ(book.pages[1].applied, 0);
  EXPECT_EQ(book.pages[2].applied, 1);
}

// A width of 0 makes the Paper page refuse KILLACTIVE. Every way of leaving the page (tab click,
// arrow key, the program's SetCurSel and OK) is refused, and focus moves back to the width field
// unless keepFocus is set.
TEST_F(SheetTest, APageThatRefusesToBeLeftKeepsTheTabAndTheFocus) {
  Book book;
  auto pages = PageRecords(module, &book);
  auto header = SheetHeader(module, pages);
  ui::OnDialog(kSheetTitle, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    ASSERT_TRUE(ui::SelectPage(sheet, 1));
    HWND paper = PropSheet_GetCurrentPageHwnd(sheet);
    HWND width = GetDlgItem(paper, IDC_WIDTH);
    // This text is what makes the Paper page answer KILLACTIVE with a refusal in the steps below.
    SetWindowTextW(width, u"0");
    book.Clear();

    // A click on a tab and the arrow keys on the tab control both ask first.
    EXPECT_FALSE(ui::ChooseTab(tab, 2));
    EXPECT_TRUE(ui::HasFocus(width));
    SetFocus(GetDlgItem(paper, IDC_HEIGHT));
    // With keepFocus set, the refusing page leaves focus on the Height field instead of moving it
    // to the width field.
    book.pages[1].keepFocus = true;
    EXPECT_FALSE(ui::ChooseTab(tab, 2));
    EXPECT_TRUE(ui::HasFocus(GetDlgItem(paper, IDC_HEIGHT)));
    book.pages[1].keepFocus = false;
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 1);
    // The switch was refused, so the Quality page was never created.
    EXPECT_EQ(PropSheet_IndexToHwnd(sheet, 2), nullptr);
    // The key is delivered, but the tab control's selection stays on 1 because the page refused.
    EXPECT_TRUE(ui::PressKey(tab, VK_RIGHT));
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
    EXPECT_TRUE(ui::HasFocus(width));
    // A switch requested by the program goes through the same KILLACTIVE check and returns FALSE.
    EXPECT_FALSE(PropSheet_SetCurSel(sheet, nullptr, 0));
    // OK is refused as well, and nothing is applied.
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
    EXPECT_TRUE(ui::IsVisible(sheet));
    // rfind(prefix, 0) == 0 tests whether an entry starts with "APPLY"; none may.
    EXPECT_EQ(std::count_if(book.log.begin(), book.log.end(),
                            [](const std::string& e) { return e.rfind("APPLY", 0) == 0; }),
              0);
    EXPECT_TRUE(ui::HasFocus(width));

    // Once the width is sound the page lets go.
    SetWindowTextW(width, u"148");
    // With a valid width the page accepts KILLACTIVE, and Quality is created and selected.
    EXPECT_TRUE(ui::ChooseTab(tab, 2));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 2);
    book.Clear();
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDCANCEL)));
    // Cancel asks the current page with QUERYCANCEL, then sends RESET to each created page in tab
    // order. Quality is in the list because the switch to it above created it.
    EXPECT_EQ(book.log, (Log{"QUERYCANCEL Quality", "RESET General 0", "RESET Paper 0", "RESET Quality 0"}));
  });
  // The sheet was closed by Cancel with nothing applied, so the result is 0.
  EXPECT_EQ(PropertySheetW(&header), 0);
  // Cancel changed nothing.
  EXPECT_EQ(book.width, 210);
  for (const PageData& p : book.pages) EXPECT_EQ(p.applied, 0);
}

// Apply is enabled while at least one page is marked changed. Pressing it applies the created
// pages, disables it again and leaves the sheet open, and a later Cancel still returns 1.
TEST_F(SheetTest, ApplyFollowsChangedPagesAndAppliesWithoutClosing) {
  Book book;
  auto pages = PageRecords(module, &book);
  auto header = SheetHeader(module, pages);
  ui::OnDialog(kSheetTitle, [&](HWND sheet) {
    HWND general = PropSheet_GetCurrentPageHwnd(sheet);
    // No page has reported a change yet.
    EXPECT_FALSE(ui::IsEnabled(Apply(sheet)));
    // Typing into the name field makes the General page report a change, which enables Apply.
    EXPECT_TRUE(ui::Type(GetDlgItem(general, IDC_NAME), "A"));
    EXPECT_TRUE(ui::IsEnabled(Apply(sheet)));
    ASSERT_TRUE(ui::SelectPage(sheet, 1));
    HWND paper = PropSheet_GetCurrentPageHwnd(sheet);
    // The program marks Paper changed, so two pages are now marked.
    PropSheet_Changed(sheet, paper);
    // Apply stays on while one page is still changed.
    PropSheet_UnChanged(sheet, general);
    EXPECT_TRUE(ui::IsEnabled(Apply(sheet)));
    PropSheet_UnChanged(sheet, paper);
    // Once the last changed page is unmarked, Apply is disabled.
    EXPECT_FALSE(ui::IsEnabled(Apply(sheet)));

    SetWindowTextW(GetDlgItem(paper, IDC_WIDTH), u"297");
    PropSheet_Changed(sheet, paper);
    book.Clear();
    // Apply behaves like OK without closing: KILLACTIVE to the current page, then APPLY with 0 to
    // each created page. Quality was never created, so it is absent from the log.
    EXPECT_TRUE(ui::Click(Apply(sheet)));
    EXPECT_EQ(book.log, (Log{"KILLACTIVE Paper", "APPLY General 0", "APPLY Paper 0"}));
    EXPECT_FALSE(ui::IsEnabled(Apply(sheet)));
    EXPECT_TRUE(ui::IsVisible(sheet));
    EXPECT_EQ(book.width, 297);

    // A page answering PSNRET_INVALID is brought to the front and the
    // sheet stays open; with PSNRET_INVALID_NOCHANGEPAGE the page stays.
    book.pages[0].applyAnswer = PSNRET_INVALID;
    // General answers APPLY with PSNRET_INVALID, so the sheet brings it to the front (index 0) and
    // stays open.
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 0);
    // With PSNRET_INVALID_NOCHANGEPAGE the failing page is not brought forward, so the current
    // page stays at index 1.
    book.pages[0].applyAnswer = PSNRET_INVALID_NOCHANGEPAGE;
    ASSERT_TRUE(ui::SelectPage(sheet, 1));
    EXPECT_FALSE(PropSheet_Apply(sheet));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 1);
    // General's answer is set back to PSNRET_NOERROR before the sheet is closed.
    book.pages[0].applyAnswer = PSNRET_NOERROR;
    // Cancel after an Apply: the applied changes stand.
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDCANCEL)));
  });
  // The sheet was closed with Cancel but returns 1, because an Apply had already succeeded; the
  // width stored by that Apply remains 297.
  EXPECT_EQ(PropertySheetW(&header), 1);
  EXPECT_EQ(book.width, 297);
}

// PropSheet_QuerySiblings asks the pages in tab order and stops at the first non-zero answer,
// which it returns. Pages 1 and 2 are selected first so that all three have been created.
TEST_F(SheetTest, QuerySiblingsReachesEveryPageUntilOneAnswers) {
  Book book;
  auto pages = PageRecords(module, &book);
  // PSH_NOAPPLYNOW leaves the sheet without an Apply button.
  auto header = SheetHeader(module, pages, PSH_NOAPPLYNOW);
  ui::OnDialog(kSheetTitle, [&](HWND sheet) {
    EXPECT_EQ(Apply(sheet), nullptr);
    ASSERT_TRUE(ui::SelectPage(sheet, 1));
    ASSERT_TRUE(ui::SelectPage(sheet, 2));
    book.Clear();
    // Every page answers 0, so all three are asked and the result is 0.
    EXPECT_EQ(PropSheet_QuerySiblings(sheet, 7, 0), 0);
    EXPECT_EQ(book.log, (Log{"QUERY General 7", "QUERY Paper 7", "QUERY Quality 7"}));
    // Paper now answers 42, so Quality is never asked and 42 is returned.
    book.pages[1].siblingAnswer = 42;
    book.Clear();
    EXPECT_EQ(PropSheet_QuerySiblings(sheet, 8, 0), 42);
    EXPECT_EQ(book.log, (Log{"QUERY General 8", "QUERY Paper 8"}));
    // Escape closes the sheet like Cancel, so the result is 0.
    EXPECT_TRUE(ui::PressEscape(sheet));
  });
  EXPECT_EQ(PropertySheetW(&header), 0);
}

// The header lists only the first two records (nPages = 2). Quality is added while the sheet is
// open, General is removed, and a reboot request turns OK's result into ID_PSREBOOTSYSTEM.
TEST_F(SheetTest, RebootRequestAndPagesAddedAndRemovedWhileOpen) {
  Book book;
  auto pages = PageRecords(module, &book);
  auto header = SheetHeader(module, pages);
  header.nPages = 2;
  ui::OnDialog(kSheetTitle, [&](HWND sheet) {
    HWND tab = PropSheet_GetTabControl(sheet);
    // The page handle is built from the third record, which the header left out.
    HPROPSHEETPAGE quality = CreatePropertySheetPageW(&pages[2]);
    ASSERT_NE(quality, nullptr);
    EXPECT_TRUE(PropSheet_AddPage(sheet, quality));
    EXPECT_EQ(ui::Tabs(tab), (std::vector<std::string>{"General", "Paper", "Quality"}));
    // A page the sheet holds is the sheet's to destroy.
    EXPECT_FALSE(DestroyPropertySheetPage(quality));
    ASSERT_TRUE(ui::SelectPage(sheet, 2));
    // Removing index 0 while index 2 is current shifts the current page to index 1; it is still
    // the same Quality page.
    PropSheet_RemovePage(sheet, 0, nullptr);
    EXPECT_EQ(ui::Tabs(tab), (std::vector<std::string>{"Paper", "Quality"}));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 1);
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), PropSheet_IndexToHwnd(sheet, 1));
    // After this request, closing with OK makes PropertySheetW return ID_PSREBOOTSYSTEM instead of
    // 1.
    PropSheet_RebootSystem(sheet);
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
  });
  EXPECT_EQ(PropertySheetW(&header), ID_PSREBOOTSYSTEM);
}

// Each page's pcRefParent points here. The count goes up by one for each page handle created and
// down by one for each page released, so the tests expect 3 and then 0.
UINT g_refs = 0;
// Each entry is the page callback message number followed by the page's name: 0 for PSPCB_ADDREF,
// 1 for PSPCB_RELEASE, 2 for PSPCB_CREATE.
std::vector<std::string> g_callbacks;
// Returns non-zero so that a page's PSPCB_CREATE lets its window be created.
UINT PageCallback(HWND, UINT msg, PROPSHEETPAGEW* page) {
  // Requires each record's lParam to point to a PageData, as the records from PageRecords do.
  g_callbacks.push_back(std::to_string(msg) + " " + reinterpret_cast<PageData*>(page->lParam)->name);
  return 1;
}
std::vector<std::string> g_sheetCallbacks;
// On PSCB_PRECREATE, lp points to the sheet's dialog template, and the DS_CONTEXTHELP style is
// removed from it before the sheet is built. Each call is logged with whether a window handle came
// along: PSCB_PRECREATE (2) comes with none, PSCB_INITIALIZED (1) with the sheet.
int SheetCallback(HWND sheet, UINT msg, LPARAM lp) {
  if (msg == PSCB_PRECREATE) {
    // The template may be changed before the sheet is made.
    auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(lp);
    tmpl->style &= ~static_cast<DWORD>(DS_CONTEXTHELP);
  }
  g_sheetCallbacks.push_back(std::to_string(msg) + (sheet ? " window" : " none"));
  return 0;
}

// This test follows the page and sheet callbacks through a modeless sheet's life, from handle
// creation to the sheet's destruction.
TEST_F(SheetTest, CallbacksFollowThePagesLife) {
  Book book;
  auto pages = PageRecords(module, &book);
  for (auto& p : pages) {
    // PSP_USECALLBACK makes the pages report ADDREF, CREATE and RELEASE to PageCallback, and
    // PSP_USEREFPARENT makes them count themselves in g_refs.
    p.dwFlags |= PSP_USECALLBACK | PSP_USEREFPARENT;
    p.pfnCallback = PageCallback;
    p.pcRefParent = &g_refs;
  }
  g_refs = 0;
  g_callbacks.clear();
  g_sheetCallbacks.clear();
  std::vector<HPROPSHEETPAGE> handles;
  // Creating each handle sends PSPCB_ADDREF and raises g_refs, so the count is 3 before any sheet
  // exists.
  for (auto& p : pages) handles.push_back(CreatePropertySheetPageW(&p));
  EXPECT_EQ(g_refs, 3u);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  // PSH_MODELESS makes PropertySheetW return the sheet's window handle at once instead of a result
  // code.
  header.dwFlags = PSH_USECALLBACK | PSH_MODELESS;
  header.pszCaption = u"Modeless";
  header.nPages = 3;
  header.phpage = handles.data();
  header.pfnCallback = SheetCallback;
  const INT_PTR r = PropertySheetW(&header);
  auto* sheet = reinterpret_cast<HWND>(r);
  ASSERT_TRUE(IsWindow(sheet));
  EXPECT_EQ(ui::Text(sheet), "Modeless");
  EXPECT_EQ(g_sheetCallbacks, (std::vector<std::string>{"2 none", "1 window"}));
  // All three pages were added, but only General, the page shown first, got PSPCB_CREATE.
  EXPECT_EQ(g_callbacks, (std::vector<std::string>{"0 General", "0 Paper", "0 Quality", "2 General"}));

  // A modeless sheet stays until its owner destroys it; after OK it has
  // no current page, and a page may destroy it from PSN_RESET.
  PropSheet_PressButton(sheet, PSBTN_OK);
  // A modeless sheet has no loop of its own, so pending messages are pumped before the press's
  // effects are checked.
  ui::PumpMessages();
  // After OK the sheet stays open with no current page, and its result reads 1.
  EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), nullptr);
  EXPECT_EQ(PropSheet_GetResult(sheet), 1);
  // With this flag, the General page destroys the sheet when it receives PSN_RESET, so pressing
  // Cancel removes the window.
  book.pages[0].destroySheetOnReset = true;
  PropSheet_PressButton(sheet, PSBTN_CANCEL);
  ui::PumpMessages();
  EXPECT_FALSE(IsWindow(sheet));
  // The destroyed sheet released all three pages: the count is back to 0 and three RELEASE (1)
  // callbacks were logged.
  EXPECT_EQ(g_refs, 0u);
  EXPECT_EQ(std::count_if(g_callbacks.begin(), g_callbacks.end(),
                          [](const std::string& e) { return e.rfind("1 ", 0) == 0; }),
            3);
}

// ---- Bad input ---------------------------------------------------------------

TEST_F(SheetTest, BadSheetsFailWithTheWindowsError) {
  Book book;
  auto pages = PageRecords(module, &book);
  // Each case spoils a valid header or page record in one way and names the error code
  // GetLastError must then report.
  struct Case {
    const char* what;
    std::function<void(PROPSHEETHEADERW&, std::vector<PROPSHEETPAGEW>&)> spoil;
    DWORD error;
  };
  const Case cases[] = {
      {"no pages", [](auto& h, auto&) { h.nPages = 0; }, ERROR_INVALID_PARAMETER},
      {"wrong header size", [](auto& h, auto&) { h.dwSize = 40; }, ERROR_INVALID_PARAMETER},
      {"too many pages", [](auto& h, auto&) { h.nPages = MAXPROPPAGES + 1; }, ERROR_INVALID_PARAMETER},
      {"wrong page size", [](auto&, auto& p) { p[1].dwSize = 12; }, ERROR_INVALID_PARAMETER},
      {"missing template", [](auto&, auto& p) { p[2].pszTemplate = MAKEINTRESOURCEW(999); },
       ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case works on its own copy of the records, and the header is built from that copy
    // because it points into it.
    auto copy = pages;
    auto header = SheetHeader(module, copy);
    c.spoil(header, copy);
    // The error is cleared first so that the value checked afterwards must come from this call.
    SetLastError(0);
    EXPECT_EQ(PropertySheetW(&header), -1);
    EXPECT_EQ(GetLastError(), c.error);
    // After a failure no top-level window may remain, and no page may have applied anything.
    EXPECT_TRUE(ui::TopLevelWindows().empty());
    for (const PageData& p : book.pages) EXPECT_EQ(p.applied, 0);
  }
  SetLastError(0);
  EXPECT_EQ(PropertySheetW(nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null page record gives no handle, and destroying a null handle fails with
  // ERROR_INVALID_HANDLE.
  EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
  EXPECT_FALSE(DestroyPropertySheetPage(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Paper's template ID has no resource, so the sheet fails with ERROR_RESOURCE_NAME_NOT_FOUND. All
// three handles handed to it are still released, so g_refs returns to 0, and no page is ever
// created.
TEST_F(SheetTest, PagesHandedToAFailingSheetAreReleased) {
  Book book;
  auto pages = PageRecords(module, &book);
  pages[1].pszTemplate = MAKEINTRESOURCEW(999);
  g_refs = 0;
  g_callbacks.clear();
  std::vector<HPROPSHEETPAGE> handles;
  for (auto& p : pages) {
    p.dwFlags |= PSP_USECALLBACK | PSP_USEREFPARENT;
    p.pfnCallback = PageCallback;
    p.pcRefParent = &g_refs;
    handles.push_back(CreatePropertySheetPageW(&p));
  }
  PROPSHEETHEADERW header{};
  // A header of the first-version size is accepted. Without PSH_PROPSHEETPAGE the sheet reads the
  // page handles in phpage.
  header.dwSize = PROPSHEETHEADERW_V1_SIZE;
  header.nPages = 3;
  header.phpage = handles.data();
  EXPECT_EQ(PropertySheetW(&header), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(g_refs, 0u);
  // Released, never created.
  EXPECT_EQ(std::count(g_callbacks.begin(), g_callbacks.end(), "2 General"), 0);
  EXPECT_EQ(std::count_if(g_callbacks.begin(), g_callbacks.end(),
                          [](const std::string& e) { return e.rfind("1 ", 0) == 0; }),
            3);
}

}  // namespace

namespace {

// On WM_INITDIALOG, lp is the ANSI page record, and its lParam holds a char string that is copied
// into the name field. Returning TRUE leaves focus to the default. All other messages go
// unhandled.
INT_PTR AnsiPageProc(HWND page, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // An ANSI page gets its ANSI record.
    const auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lp);
    SetDlgItemTextA(page, IDC_NAME, reinterpret_cast<const char*>(psp->lParam));
    return TRUE;
  }
  return FALSE;
}

// PSH_USEPSTARTPAGE with pStartPage set to "Quality" opens the sheet on the page with that title,
// index 2. The program then sets titles, selects pages by index, handle and ID, inserts pages, and
// ends with a restart request.
TEST_F(SheetTest, TheProgramSteersTheSheet) {
  Book book;
  auto pages = PageRecords(module, &book);
  auto header = SheetHeader(module, pages, PSH_USEPSTARTPAGE);
  header.pStartPage = u"Quality";
  ui::OnDialog(kSheetTitle, [&](HWND sheet) {
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 2);
    // PSH_PROPTITLE makes the given text into a properties title, "Fax Properties". Without the
    // flag, a resource ID is loaded as the string itself.
    PropSheet_SetTitle(sheet, PSH_PROPTITLE, u"Fax");
    EXPECT_EQ(ui::Text(sheet), "Fax Properties");
    PropSheet_SetTitle(sheet, 0, MAKEINTRESOURCEW(IDS_PAPER));
    EXPECT_EQ(ui::Text(sheet), "Paper");
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 0));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 0);
    EXPECT_EQ(PropSheet_HwndToIndex(sheet, ui::CurrentPage(sheet)), 0);
    // IndexToPage and PageToIndex round-trip: index 2 comes back as 2.
    EXPECT_EQ(PropSheet_PageToIndex(sheet, PropSheet_IndexToPage(sheet, 2)), 2);
    // Index 5 lies beyond the three pages, so the selection fails.
    EXPECT_FALSE(PropSheet_SetCurSel(sheet, nullptr, 5));
    // A page can also be selected by its dialog template ID; IDD_PAPER is index 1.
    EXPECT_TRUE(PropSheet_SetCurSelByID(sheet, IDD_PAPER));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 1);
    EXPECT_EQ(PropSheet_IdToIndex(sheet, IDD_QUALITY), 2);
    EXPECT_EQ(PropSheet_IndexToId(sheet, 0), IDD_GENERAL);
    // Pages inserted before the current one leave it current.
    HPROPSHEETPAGE extra = CreatePropertySheetPageW(&pages[2]);
    // Inserting at index 0, before the current Paper page, moves Paper from index 1 to 2.
    EXPECT_TRUE(PropSheet_InsertPage(sheet, 0, extra));
    HPROPSHEETPAGE last = CreatePropertySheetPageW(&pages[0]);
    // When wParam is a page handle, the new page goes after that page: after the Quality at index
    // 3, so it lands at index 4.
    EXPECT_TRUE(PropSheet_InsertPage(sheet, reinterpret_cast<WPARAM>(PropSheet_IndexToPage(sheet, 3)), last));
    EXPECT_EQ(ui::Tabs(PropSheet_GetTabControl(sheet)),
              (std::vector<std::string>{"Quality", "General", "Paper", "Quality", "General"}));
    EXPECT_EQ(ui::CurrentPageIndex(sheet), 2);
    EXPECT_EQ(ui::Text(sheet), "Paper");
    // Index 1 is the General page; this selection leaves the sheet on it.
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 1));
    // After a change that cannot be undone Cancel is greyed and OK closes.
    PropSheet_CancelToClose(sheet);
    // Messages are pumped so the button changes show before they are checked.
    ui::PumpMessages();
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(sheet, IDCANCEL)));
    EXPECT_EQ(ui::Text(GetDlgItem(sheet, IDOK)), "Close");
    // Close still returns true because the close request is delivered, but the sheet does not
    // close.
    EXPECT_TRUE(ui::Close(sheet));  // the close box does nothing now
    EXPECT_TRUE(ui::IsVisible(sheet));
    // This request makes the closing OK return ID_PSRESTARTWINDOWS.
    PropSheet_RestartWindows(sheet);
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
  });
  EXPECT_EQ(PropertySheetW(&header), ID_PSRESTARTWINDOWS);
}

// The ANSI calls use a first-version ANSI page record. PSP_USETITLE gives the tab its text, and
// PSH_PROPSHEETPAGE makes the header read the record itself through ppsp.
TEST_F(SheetTest, AnsiSheetsAndPages) {
  PROPSHEETPAGEA page{};
  page.dwSize = PROPSHEETPAGEA_V1_SIZE;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = module;
  page.pszTitle = "Allgemein";
  page.pfnDlgProc = AnsiPageProc;
  page.lParam = reinterpret_cast<LPARAM>("Gr\xfc\xdf");  // Latin-1 text
  page.pszTemplate = MAKEINTRESOURCEA(IDD_GENERAL);
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.pszCaption = "Drucker";
  header.nPages = 1;
  header.ppsp = &page;
  // The callback is matched by the ANSI caption set in the header.
  ui::OnDialog("Drucker", [&](HWND sheet) {
    EXPECT_EQ(ui::Tabs(PropSheet_GetTabControl(sheet)), (std::vector<std::string>{"Allgemein"}));
    EXPECT_EQ(ui::Text(GetDlgItem(ui::CurrentPage(sheet), IDC_NAME)), "Gr\xc3\xbc\xc3\x9f");
    EXPECT_TRUE(ui::PressEscape(sheet));
  });
  // Escape closes the sheet without applying, so the result is 0.
  EXPECT_EQ(PropertySheetA(&header), 0);
}

TEST_F(SheetTest, AModelessSheetMayBeDestroyedByItsPageWhileApplying) {
  // As a settings sheet does: the page that applies last destroys the
  // sheet once nothing is left changed.
  struct Local {
    // Non-zero PSHNOTIFY lParam on PSN_APPLY is the OK case here, as the logged "APPLY General 1"
    // shows. PageProc handles the notification first so it is logged and its answer kept, and then
    // the sheet, the page's parent, is destroyed.
    static INT_PTR Proc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
      if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == PSN_APPLY &&
          reinterpret_cast<const PSHNOTIFY*>(lp)->lParam) {
        const INT_PTR r = PageProc(page, msg, wp, lp);
        DestroyWindow(GetParent(page));
        return r;
      }
      return PageProc(page, msg, wp, lp);
    }
  };
  Book book;
  auto pages = PageRecords(module, &book);
  // Only the General page uses the destroying procedure; the other pages keep PageProc.
  pages[0].pfnDlgProc = Local::Proc;
  auto header = SheetHeader(module, pages, PSH_MODELESS);
  auto* sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
  ASSERT_TRUE(IsWindow(sheet));
  // Paper is created by selecting it, so it would have been sent APPLY had the sheet lived on.
  ASSERT_TRUE(ui::SelectPage(sheet, 1));
  book.Clear();
  // The click is delivered, and the sheet is destroyed while it handles OK.
  EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
  EXPECT_FALSE(IsWindow(sheet));
  // The sheet went away while it applied: the pages after it were not told.
  EXPECT_EQ(book.log, (std::vector<std::string>{"KILLACTIVE Paper", "APPLY General 1"}));
}

}  // namespace
