// mfpdir print: the setup utility's printed directory lists, on a printer
// of the printer store named on the command line or chosen in the print
// dialog (asked on the terminal).
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/printdc.h"
#include "listprint/listprint.h"
#include "setupdir/texts.h"
#include "terminal_text.h"
#include "tool.h"
#include "win/codepage.h"

namespace {

// The list's display name from the utility's resources, for the success and failure messages.
const char* ListName(ListView view) {
  return SetupText(view == kListOneTouch ? IDS_ONE_TOUCH : view == kListSpeedDial ? IDS_SPEED_DIAL : IDS_GROUP);
}

}  // namespace

// No view word prints all three lists in order; more than one word, an unknown view, an empty or
// repeated --printer, or any other option is refused.
int CommandPrint(const Arguments& a) {
  std::vector<ListView> views;
  std::string printer;
  bool usage = a.words.size() > 1;
  if (a.words.size() == 1) {
    ListView view;
    if (ParseView(a.words[0], &view)) views.push_back(view);
    else usage = true;
  } else {
    views = {kListOneTouch, kListSpeedDial, kListGroup};
  }
  for (const auto& [option, value] : a.options) {
    if (option == "printer" && printer.empty() && !value.empty()) printer = value;
    else usage = true;
  }
  if (usage) {
    Complain("print FILE [onetouch|speeddial|group] [--printer NAME]");
    return kExitRefused;
  }
  if (!OpenFile(FilePath())) return kExitFile;
  // The printer's name is the user's UTF-8; the store keeps UTF-16.
  std::u16string wide(printer.size() + 1, u'\0');
  if (!printer.empty()) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, printer.c_str(), static_cast<int>(printer.size()),
                                      reinterpret_cast<LPWSTR>(wide.data()), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  for (const ListView view : views) {
    // Without --printer each list goes through the utility's print dialog, and a list that is not
    // printed does not change the exit status.
    if (printer.empty()) {
      if (PrintDirectoryList(nullptr, view)) std::printf("printed the %s list\n", ListName(view));
      else Complain("the %s list was not printed", ListName(view));
      continue;
    }
    // One printer device context is opened per list and deleted after printing; a name that cannot
    // be opened stops with exit 2, and a print of zero pages stops with exit 4.
    HDC dc = CreateDCW(nullptr, wide.c_str(), nullptr, nullptr);
    if (!dc) {
      Complain("no printer named %s", Shown(printer).c_str());
      return kExitRefused;
    }
    const int pages = PrintListOnDC(dc, view);
    DeleteDC(dc);
    if (pages <= 0) {
      Complain("printing the %s list on %s failed", ListName(view), Shown(printer).c_str());
      return kExitFile;
    }
    std::printf("printed the %s list on %s: %d page(s)\n", ListName(view), Shown(printer).c_str(), pages);
  }
  return kExitOk;
}
