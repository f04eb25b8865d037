// The sample print settings sheet: three pages (General, Paper, Quality)
// whose procedures log every notification they receive. The Paper page
// refuses to be left while its width is not 1..999; the General page
// reports a change to the sheet when its name is edited.
#pragma once

#include <string>
#include <vector>

#include "fixture.h"

struct Book;

// What one page knows: its name, its log and the answers it gives.
struct PageData {
  std::string name;
  Book* book = nullptr;
  LRESULT applyAnswer = PSNRET_NOERROR;
  LRESULT siblingAnswer = 0;
  bool destroySheetOnReset = false;
  bool keepFocus = false;  // refuse to be left without moving the focus
  int applied = 0;  // the value the page stored on its last PSN_APPLY
};

struct Book {
  std::vector<std::string> log;
  PageData pages[3];
  int width = 210;  // what the Paper page holds until it applies
  Book() {
    pages[0].name = "General";
    pages[1].name = "Paper";
    pages[2].name = "Quality";
    for (PageData& p : pages) p.book = this;
  }
  void Clear() { log.clear(); }
};

inline std::string CodeName(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "SETACTIVE";
    case PSN_KILLACTIVE: return "KILLACTIVE";
    case PSN_APPLY: return "APPLY";
    case PSN_RESET: return "RESET";
    case PSN_QUERYCANCEL: return "QUERYCANCEL";
    case PSN_HELP: return "HELP";
    default: return "OTHER";
  }
}

inline INT_PTR PageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(lp);
    auto* data = reinterpret_cast<PageData*>(psp->lParam);
    SetWindowLongPtrW(page, DWLP_USER, psp->lParam);
    data->book->log.push_back("INIT " + data->name);
    if (data->name == "Paper") SetDlgItemInt(page, IDC_WIDTH, static_cast<UINT>(data->book->width), FALSE);
    return TRUE;
  }
  auto* data = reinterpret_cast<PageData*>(GetWindowLongPtrW(page, DWLP_USER));
  if (!data) return FALSE;
  Book* book = data->book;
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == EN_CHANGE && LOWORD(wp) == IDC_NAME) PropSheet_Changed(GetParent(page), page);
      return TRUE;
    case PSM_QUERYSIBLINGS:
      book->log.push_back("QUERY " + data->name + " " + std::to_string(wp));
      SetWindowLongPtrW(page, DWLP_MSGRESULT, data->siblingAnswer);
      return TRUE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const PSHNOTIFY*>(lp);
      std::string entry = CodeName(n->hdr.code) + " " + data->name;
      if (n->hdr.code == PSN_APPLY || n->hdr.code == PSN_RESET) entry += n->lParam ? " 1" : " 0";
      book->log.push_back(entry);
      LONG_PTR answer = 0;
      if (n->hdr.code == PSN_KILLACTIVE && data->name == "Paper") {
        BOOL ok = FALSE;
        const UINT width = GetDlgItemInt(page, IDC_WIDTH, &ok, FALSE);
        if (!ok || width < 1 || width > 999) {
          if (!data->keepFocus) SetFocus(GetDlgItem(page, IDC_WIDTH));
          answer = TRUE;
        }
      }
      if (n->hdr.code == PSN_APPLY) {
        answer = data->applyAnswer;
        if (answer == PSNRET_NOERROR && data->name == "Paper")
          book->width = static_cast<int>(GetDlgItemInt(page, IDC_WIDTH, nullptr, FALSE));
        if (answer == PSNRET_NOERROR) ++data->applied;
      }
      if (n->hdr.code == PSN_RESET && data->destroySheetOnReset) DestroyWindow(GetParent(page));
      SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
      return TRUE;
    }
    default: return FALSE;
  }
}

// The three page records: titles from the string table for General and
// Paper, the template's caption for Quality, which also has help.
inline std::vector<PROPSHEETPAGEW> PageRecords(HMODULE module, Book* book) {
  const int templates[3] = {IDD_GENERAL, IDD_PAPER, IDD_QUALITY};
  const int titles[3] = {IDS_GENERAL, IDS_PAPER, 0};
  std::vector<PROPSHEETPAGEW> pages(3);
  for (int i = 0; i < 3; ++i) {
    PROPSHEETPAGEW& p = pages[static_cast<std::size_t>(i)];
    p = PROPSHEETPAGEW{};
    p.dwSize = sizeof p;
    p.dwFlags = titles[i] ? PSP_USETITLE : PSP_HASHELP;
    p.hInstance = module;
    p.pszTemplate = MAKEINTRESOURCEW(templates[i]);
    p.pszTitle = titles[i] ? MAKEINTRESOURCEW(titles[i]) : nullptr;
    p.pfnDlgProc = PageProc;
    p.lParam = reinterpret_cast<LPARAM>(&book->pages[i]);
  }
  return pages;
}

inline PROPSHEETHEADERW SheetHeader(HMODULE module, const std::vector<PROPSHEETPAGEW>& pages, DWORD flags = 0) {
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_PROPTITLE | flags;
  h.hInstance = module;
  h.pszCaption = MAKEINTRESOURCEW(IDS_SHEET);
  h.nPages = static_cast<UINT>(pages.size());
  h.ppsp = pages.data();
  return h;
}

// The sheet's caption: the title with " Properties" (PSH_PROPTITLE).
constexpr const char* kSheetTitle = "Printer Properties";
