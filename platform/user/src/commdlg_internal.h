// What the common dialogs share: the extended error of the last call, the
// builder of their templates in memory, the caller's template lookup and
// the terminal prompt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "user/commdlg.h"
#include "user/dlgs.h"
#include "user_internal.h"

namespace mfp::user::cdlg {

// The code CommDlgExtendedError answers next; every entry point sets it.
void SetError(DWORD code);

// Builds a dialog template in the layout of win/dlgtemplate.h. Positions and
// sizes are dialog units.
class TemplateBuilder {
 public:
  TemplateBuilder(std::u16string_view caption, DWORD style, SHORT cx, SHORT cy);
  // `cls` is a class name ("Button", "Edit" ...).
  void Add(int id, std::u16string_view cls, std::u16string_view text, DWORD style, SHORT x, SHORT y, SHORT cx,
           SHORT cy);
  // The finished template; valid while the builder lives.
  const DLGTEMPLATE* Finish();

 private:
  struct Item {
    MFP_DLGITEM fixed;
    std::u16string cls, text;
  };
  MFP_DLGHEADER header_{};
  std::u16string caption_;
  std::vector<Item> items_;
  std::vector<WORD> bytes_;  // WORD-aligned storage of the finished template
};

// The caller's template `name` of `instance`, checked the way the common
// dialogs check it: no instance is CDERR_NOHINSTANCE, no name
// CDERR_NOTEMPLATE, a missing dialog CDERR_FINDRESFAILURE, one that does not
// load CDERR_LOADRESFAILURE. Sets the error and answers false on failure.
bool CheckCallerTemplate(HINSTANCE instance, LPCWSTR name);

// Terminal mode: prints `prompt` on standard error and reads one line from
// standard input; false at the end of input.
bool AskLine(const std::string& prompt, std::string* line);

// The window procedure's state pointer kept as a property of the dialog.
void Attach(HWND dialog, void* state);
void* Attached(HWND dialog);

// A text of a dialog control, or empty.
std::u16string ItemText(HWND dialog, int id);
std::u16string Trim(std::u16string_view text);

}  // namespace mfp::user::cdlg
