// Dialogs made from templates in memory, and pages given one with
// PSP_DLGINDIRECT: sound templates work as their resource twins do, damaged
// ones are refused without being read past their end.
#include <cstring>
#include <memory>

#include "pages.h"

namespace {

// Puts the UTF-16 text passed as the creation parameter into IDC_TEXT, and ends a modal dialog
// with 42 on OK, the value the modal test checks.
INT_PTR PlainProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetDlgItemTextW(dialog, IDC_TEXT, reinterpret_cast<LPCWSTR>(lp));
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    EndDialog(dialog, 42);
    return TRUE;
  }
  return FALSE;
}

// Returns the IDD_PLAIN dialog resource as a template in memory, or null when the module lacks it.
const DLGTEMPLATE* PlainTemplate(HMODULE module) {
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(IDD_PLAIN), RT_DIALOG);
  return res ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, res))) : nullptr;
}

// A template built in memory: a captioned dialog with one edit control,
// in a buffer exactly as long as the template claims.
std::vector<BYTE> BuildTemplate(const std::u16string& caption) {
  // The caption follows the header and the item, measured in UTF-16 units with no terminator, so
  // "Built" gives a buffer of fixed + 10 bytes.
  const std::size_t fixed = sizeof(MFP_DLGHEADER) + sizeof(MFP_DLGITEM);
  std::vector<BYTE> out(fixed + caption.size() * 2);
  MFP_DLGHEADER h{};
  std::memcpy(h.signature, MFP_DLG_SIGNATURE, 4);
  h.version = MFP_DLG_VERSION;
  h.cItems = 1;
  h.style = WS_POPUP | WS_CAPTION;
  h.cx = 100;
  h.cy = 40;
  h.caption.offset = static_cast<DWORD>(fixed);
  h.caption.length = static_cast<WORD>(caption.size());
  std::memcpy(out.data() + h.caption.offset, caption.data(), caption.size() * 2);
  MFP_DLGITEM item{};
  item.id = IDC_TEXT;
  item.style = WS_VISIBLE | WS_TABSTOP;
  item.cx = 80;
  item.cy = 12;
  item.windowClass.ordinal = 0x81;  // Edit
  // The header and item fill the bytes before the caption, so copying them after the caption needs
  // no particular order.
  std::memcpy(out.data(), &h, sizeof h);
  std::memcpy(out.data() + sizeof h, &item, sizeof item);
  return out;
}

// The buffer on the heap at exactly its size, so a read past it is caught.
std::unique_ptr<BYTE[]> Exact(const std::vector<BYTE>& bytes) {
  // Copies to a heap block of exactly this size, because a vector may hold spare capacity that
  // would hide a read past its end.
  auto copy = std::make_unique<BYTE[]>(bytes.size());
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

TEST_F(SheetTest, DialogsFromTemplatesInMemory) {
  const DLGTEMPLATE* plain = PlainTemplate(module);
  ASSERT_NE(plain, nullptr);
  // Modeless creation returns at once, so the caption and text are checked on the live window
  // before it is destroyed.
  HWND modeless = CreateDialogIndirectParamW(module, plain, nullptr, PlainProc, reinterpret_cast<LPARAM>(u"hello"));
  ASSERT_NE(modeless, nullptr);
  EXPECT_EQ(ui::Text(modeless), "Plain");
  EXPECT_EQ(ui::Text(GetDlgItem(modeless, IDC_TEXT)), "hello");
  DestroyWindow(modeless);

  ui::OnDialog("Plain", [](HWND dialog) { EXPECT_TRUE(ui::Click(GetDlgItem(dialog, IDOK))); });
  // The empty text only reaches WM_INITDIALOG; the 42 comes from PlainProc's handling of OK.
  EXPECT_EQ(DialogBoxIndirectParamW(module, plain, nullptr, PlainProc, reinterpret_cast<LPARAM>(u"")), 42);

  const auto built = Exact(BuildTemplate(u"Built"));
  // The built template also goes through the A variant; the caption and the control's class come
  // from the template bytes.
  HWND dialog = CreateDialogIndirectParamA(module, reinterpret_cast<const DLGTEMPLATE*>(built.get()), nullptr,
                                           PlainProc, reinterpret_cast<LPARAM>(u"typed"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ui::Text(dialog), "Built");
  EXPECT_EQ(ui::ClassName(GetDlgItem(dialog, IDC_TEXT)), "Edit");
  DestroyWindow(dialog);
}

TEST_F(SheetTest, DamagedTemplatesInMemoryAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(MFP_DLGHEADER&, MFP_DLGITEM&);
  };
  // Each case spoils one field: the signature, the version, a caption offset far past the buffer
  // or inside the header, or a control class the loader does not know.
  const Case cases[] = {
      {"signature", [](MFP_DLGHEADER& h, MFP_DLGITEM&) { h.signature[0] = 'X'; }},
      {"version", [](MFP_DLGHEADER& h, MFP_DLGITEM&) { h.version = 7; }},
      {"caption far away", [](MFP_DLGHEADER& h, MFP_DLGITEM&) { h.caption.offset = 0x7FFFFFF0; }},
      {"caption in the header", [](MFP_DLGHEADER& h, MFP_DLGITEM&) { h.caption.offset = 3; }},
      {"unknown control class", [](MFP_DLGHEADER&, MFP_DLGITEM& i) { i.windowClass.ordinal = 0x99; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Header and item are copied out, spoiled and copied back, so the caption bytes stay as built.
    std::vector<BYTE> bytes = BuildTemplate(u"Bad");
    MFP_DLGHEADER h;
    MFP_DLGITEM item;
    std::memcpy(&h, bytes.data(), sizeof h);
    std::memcpy(&item, bytes.data() + sizeof h, sizeof item);
    c.spoil(h, item);
    std::memcpy(bytes.data(), &h, sizeof h);
    std::memcpy(bytes.data() + sizeof h, &item, sizeof item);
    // Exact makes any read beyond the template's end fall outside the heap block.
    const auto exact = Exact(bytes);
    const auto* tmpl = reinterpret_cast<const DLGTEMPLATE*>(exact.get());
    SetLastError(0);
    EXPECT_EQ(CreateDialogIndirectParamW(module, tmpl, nullptr, PlainProc, 0), nullptr);
    // Both ways of making a dialog refuse it: creation sets ERROR_INVALID_DATA and the modal call
    // returns -1, and no window is left behind.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(DialogBoxIndirectParamW(module, tmpl, nullptr, PlainProc, 0), -1);
    EXPECT_TRUE(ui::TopLevelWindows().empty());
  }
  // A null template is refused by both the W and the A calls.
  EXPECT_EQ(CreateDialogIndirectParamW(module, nullptr, nullptr, PlainProc, 0), nullptr);
  EXPECT_EQ(DialogBoxIndirectParamA(module, nullptr, nullptr, PlainProc, 0), -1);
}

TEST_F(SheetTest, PagesFromTemplatesInMemory) {
  Book book;
  auto pages = PageRecords(module, &book);
  // The Quality page from a copy of its template that the caller then drops:
  // the page keeps its own.
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(IDD_QUALITY), RT_DIALOG);
  ASSERT_NE(res, nullptr);
  // copy holds SizeofResource bytes of the resource, so the page is built from memory the test
  // owns.
  std::vector<BYTE> copy(static_cast<const BYTE*>(LockResource(LoadResource(module, res))),
                         static_cast<const BYTE*>(LockResource(LoadResource(module, res))) + SizeofResource(module, res));
  pages[2].dwFlags |= PSP_DLGINDIRECT;
  pages[2].pResource = reinterpret_cast<const DLGTEMPLATE*>(copy.data());
  HPROPSHEETPAGE quality = CreatePropertySheetPageW(&pages[2]);
  ASSERT_NE(quality, nullptr);
  // Zeroing the copy after creation shows the page keeps its own template: the Quality page still
  // shows its "&Draft" control below.
  std::fill(copy.begin(), copy.end(), BYTE{0});

  HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageW(&pages[0]), quality};
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.pszCaption = u"Indirect";
  header.nPages = 2;
  header.phpage = handles;
  ui::OnDialog("Indirect", [&](HWND sheet) {
    EXPECT_EQ(ui::Tabs(PropSheet_GetTabControl(sheet)), (std::vector<std::string>{"General", "Quality"}));
    ASSERT_TRUE(ui::SelectPage(sheet, 1));
    EXPECT_EQ(ui::Text(GetDlgItem(ui::CurrentPage(sheet), IDC_DRAFT)), "&Draft");
    EXPECT_TRUE(ui::Click(GetDlgItem(sheet, IDOK)));
  });
  EXPECT_EQ(PropertySheetW(&header), 1);
  // The Quality page, made from memory, handled PSN_APPLY once.
  EXPECT_EQ(book.pages[2].applied, 1);

  // A damaged template is refused when the page is made.
  std::vector<BYTE> bad = BuildTemplate(u"Bad");
  // With its first signature byte wrong, the page is refused at creation with ERROR_INVALID_DATA,
  // before any sheet shows it.
  bad[0] = 'X';
  pages[2].pResource = reinterpret_cast<const DLGTEMPLATE*>(bad.data());
  SetLastError(0);
  EXPECT_EQ(CreatePropertySheetPageW(&pages[2]), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

}  // namespace
