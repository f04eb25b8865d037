// Shared pieces of the common dialogs: the extended error, templates built
// in memory, the caller's template check and the terminal prompt.
#include <cstring>
#include <iostream>

#include "commdlg_internal.h"
#include "win/module.h"

namespace mfp::user::cdlg {
namespace {

// Each thread keeps its own last error code. The file dialogs reset it to 0 on entry, so a run
// without failure leaves 0 for CommDlgExtendedError to report.
thread_local DWORD t_error = 0;

// Attach stores a dialog's session pointer under this property name, and Attached reads it back.
constexpr const char16_t* kStateProp = u"mfp.commdlg.state";

}  // namespace

void SetError(DWORD code) { t_error = code; }

TemplateBuilder::TemplateBuilder(std::u16string_view caption, DWORD style, SHORT cx, SHORT cy)
    : caption_(caption) {
  std::memcpy(header_.signature, MFP_DLG_SIGNATURE, 4);
  header_.version = MFP_DLG_VERSION;
  // DS_SETFONT is always added because Finish always writes a typeface, with the point size set
  // here.
  header_.style = style | DS_SETFONT;
  header_.cx = cx;
  header_.cy = cy;
  header_.pointSize = 8;
}

void TemplateBuilder::Add(int id, std::u16string_view cls, std::u16string_view text, DWORD style, SHORT x, SHORT y,
                          SHORT cx, SHORT cy) {
  Item item{};
  item.fixed.id = id;
  // Every item is made a child window, whatever style the caller passes.
  item.fixed.style = style | WS_CHILD;
  item.fixed.x = x;
  item.fixed.y = y;
  item.fixed.cx = cx;
  item.fixed.cy = cy;
  item.cls = cls;
  item.text = text;
  items_.push_back(std::move(item));
}

const DLGTEMPLATE* TemplateBuilder::Finish() {
  // Fixed part first, then the texts; offsets count bytes from the start.
  const std::size_t fixed = sizeof(MFP_DLGHEADER) + items_.size() * sizeof(MFP_DLGITEM);
  // The fixed part is zero-filled first and the texts are appended after it. The header and items
  // are copied in only after place has filled in their offsets.
  std::vector<BYTE> out(fixed);
  auto place = [&out](std::u16string_view text) {
    MFP_DLGTEXT t{};
    // An empty text keeps offset 0 and length 0 and adds no bytes.
    if (text.empty()) return t;
    // Each text starts on an even byte offset. For example, if out holds 101 bytes, one pad byte
    // makes the text start at 102.
    if (out.size() % 2) out.push_back(0);
    t.offset = static_cast<DWORD>(out.size());
    // The length counts UTF-16 units, not bytes.
    t.length = static_cast<WORD>(text.size());
    for (char16_t c : text) {
      out.push_back(static_cast<BYTE>(c & 0xFF));
      out.push_back(static_cast<BYTE>(c >> 8));
    }
    return t;
  };
  header_.cItems = static_cast<WORD>(items_.size());
  header_.caption = place(caption_);
  header_.typeface = place(u"MS Shell Dlg");
  for (Item& item : items_) {
    item.fixed.windowClass = place(item.cls);
    item.fixed.text = place(item.text);
  }
  std::memcpy(out.data(), &header_, sizeof header_);
  for (std::size_t i = 0; i < items_.size(); ++i)
    std::memcpy(out.data() + sizeof(MFP_DLGHEADER) + i * sizeof(MFP_DLGITEM), &items_[i].fixed, sizeof(MFP_DLGITEM));
  // Halving the size rounds up, so 101 bytes give 51 elements. The returned pointer points into
  // bytes_, so it lasts only while the builder lives and until Finish runs again.
  bytes_.assign((out.size() + 1) / 2, 0);
  std::memcpy(bytes_.data(), out.data(), out.size());
  return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data());
}

// The checks run in this order, and the first failure sets its own extended error code. The
// resource is only checked, not kept.
bool CheckCallerTemplate(HINSTANCE instance, LPCWSTR name) {
  if (!instance) {
    SetError(CDERR_NOHINSTANCE);
    return false;
  }
  if (!name) {
    SetError(CDERR_NOTEMPLATE);
    return false;
  }
  HRSRC res = FindResourceW(instance, name, RT_DIALOG);
  if (!res) {
    SetError(CDERR_FINDRESFAILURE);
    return false;
  }
  HGLOBAL data = LoadResource(instance, res);
  if (!data) {
    SetError(CDERR_LOADRESFAILURE);
    return false;
  }
  if (!LockResource(data)) {
    SetError(CDERR_LOCKRESFAILURE);
    return false;
  }
  return true;
}

bool AskLine(const std::string& prompt, std::string* line) {
  // The prompt is flushed so it shows before stdin is read.
  std::cerr << prompt << std::flush;
  if (!std::getline(std::cin, *line)) {
    std::cerr << "\n";
    return false;
  }
  // A trailing CR from CRLF input is dropped.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

void Attach(HWND dialog, void* state) { SetPropW(dialog, kStateProp, static_cast<HANDLE>(state)); }

// Before Attach runs, this gives null, and the dialog procedure then returns FALSE.
void* Attached(HWND dialog) { return dialog ? static_cast<void*>(GetPropW(dialog, kStateProp)) : nullptr; }

std::u16string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  // A missing control gives an empty string.
  if (!item) return {};
  // Text longer than the 4095 units that fit beside the terminator is cut. The string is then
  // shrunk to the count GetDlgItemTextW returns.
  std::u16string text(4096, u'\0');
  const UINT n = GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size()));
  text.resize(n);
  return text;
}

std::u16string Trim(std::u16string_view text) {
  // Only spaces and tabs are removed. For example, u" \ta b\t" becomes u"a b", and an all-blank
  // text becomes empty.
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == u' ' || text[b] == u'\t')) ++b;
  while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t')) --e;
  return std::u16string(text.substr(b, e - b));
}

}  // namespace mfp::user::cdlg

extern "C" DWORD CommDlgExtendedError(void) { return mfp::user::cdlg::t_error; }
