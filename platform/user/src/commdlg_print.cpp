// The print dialog (PrintDlgA): one of the printers of the printer store,
// the page range and the copies. It hands the printer back as a settings
// record and a names record in global memory blocks, and with PD_RETURNDC as
// a printer device context made with those settings.
//
// The default printer is the one the "device" entry of the [windows] section
// of win.ini names ("name,driver,port"), as programs of the platform find
// it; when that names no printer of the store, the first printer by name.
#include <algorithm>
#include <cstring>

#include "commdlg_internal.h"
#include "gdi/printdc.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"
#include "win/memory.h"
#include "win/profile.h"

namespace mfp::user::cdlg {
namespace {

// The upper bound for copies in the dialog and the terminal prompt, and the cap on the caller's
// starting count.
constexpr int kMaxCopies = 9999;

// A printer as the store describes it: its names from PRINTER_INFO_2W and its stored settings as
// raw bytes.
struct Printer {
  std::u16string name, driver, port;
  std::vector<BYTE> devmode;  // DEVMODEW and its private part; empty when none is stored
};

// The state between Start and Deliver. chosen and defaultIndex are indexes into names, and Deliver
// writes the caller's record only from these fields.
struct PrintSession {
  PRINTDLGA* pd = nullptr;
  std::vector<std::u16string> names;  // sorted by name
  int defaultIndex = 0;
  int chosen = 0;
  int copies = 1;
  bool collate = false;
  DWORD range = PD_ALLPAGES;
  WORD from = 0, to = 0;
  bool toFile = false;
  std::vector<BYTE> callerDevmode;  // the caller's record turned into DEVMODEW, if it came with one
};

// Reads level 2 information in two calls; the first, with no buffer, only reports the size needed.
// Returns false when the printer cannot be opened or read.
bool LoadPrinter(const std::u16string& name, Printer* out) {
  HANDLE h = nullptr;
  std::u16string n = name;
  if (!OpenPrinterW(n.data(), &h, nullptr)) return false;
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  // At least one byte so data() is valid when the size query answers 0; a needed of 0 then makes
  // ok false.
  std::vector<BYTE> buffer(needed ? needed : 1);
  const BOOL ok = needed && GetPrinterW(h, 2, buffer.data(), needed, &needed);
  // The strings read below point into buffer, which lives to the end of the function, so the
  // printer can be closed first.
  ClosePrinter(h);
  if (!ok) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  out->name = name;
  out->driver = info->pDriverName ? info->pDriverName : u"";
  out->port = info->pPortName ? info->pPortName : u"";
  out->devmode.clear();
  // A stored record of another size than this platform's is not used: the
  // driver then starts from its own defaults.
  if (const DEVMODEW* dm = info->pDevMode) {
    WORD size = 0, extra = 0;
    // The fields are read by copying bytes, so no alignment of the stored record is assumed.
    std::memcpy(&size, reinterpret_cast<const BYTE*>(dm) + offsetof(DEVMODEW, dmSize), sizeof size);
    std::memcpy(&extra, reinterpret_cast<const BYTE*>(dm) + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    if (size == sizeof(DEVMODEW)) {
      const auto* p = reinterpret_cast<const BYTE*>(dm);
      // Keeps the record and its private part; for example, a driver extra of 64 bytes keeps
      // sizeof(DEVMODEW) + 64 bytes.
      out->devmode.assign(p, p + size + extra);
    }
  }
  return true;
}

// Matches the part of the win.ini entry before the first comma against the names, ignoring case.
// With no match it answers 0, the first name in sorted order.
int DefaultPrinter(const std::vector<std::u16string>& names) {
  char device[512] = {};
  GetPrivateProfileStringA("windows", "device", "", device, sizeof device, "win.ini");
  std::string entry = device;
  // When there is no comma, find gives npos and substr keeps the whole entry.
  entry = entry.substr(0, entry.find(','));
  const std::u16string wanted = Widen(entry);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (EqualNoCase(names[i], wanted)) return static_cast<int>(i);
  return 0;
}

int IndexOf(const PrintSession& s, std::u16string_view name) {
  for (std::size_t i = 0; i < s.names.size(); ++i)
    if (EqualNoCase(s.names[i], name)) return static_cast<int>(i);
  return -1;
}

// ---- The caller's records ---------------------------------------------------------------

// The device name of a caller's DEVNAMES block; false for a damaged block.
bool DevNamesDevice(HGLOBAL block, std::u16string* device) {
  // The block's own size bounds every read, so a bad offset or a missing terminator gives false
  // rather than a read past the block.
  const SIZE_T size = GlobalSize(block);
  const auto* p = static_cast<const BYTE*>(GlobalLock(block));
  if (!p) return false;
  bool ok = false;
  if (size >= sizeof(DEVNAMES)) {
    DEVNAMES dn;
    std::memcpy(&dn, p, sizeof dn);
    // The device offset must point past the header and inside the block.
    if (dn.wDeviceOffset >= sizeof(DEVNAMES) && dn.wDeviceOffset < size) {
      const auto* text = reinterpret_cast<const char*>(p + dn.wDeviceOffset);
      // A terminator must lie inside the block before the text is widened.
      const void* end = std::memchr(text, 0, size - dn.wDeviceOffset);
      if (end) {
        *device = Widen(text);
        ok = true;
      }
    }
  }
  GlobalUnlock(block);
  return ok;
}

// The caller's DEVMODEA block as a DEVMODEW record with its private part;
// false for a block shorter than the record it claims.
bool DevModeFromCaller(HGLOBAL block, std::vector<BYTE>* out, std::u16string* device) {
  // Converts only records whose dmSize equals DEVMODEA's size, in blocks that hold dmSize plus
  // dmDriverExtra bytes.
  const SIZE_T size = GlobalSize(block);
  const auto* p = static_cast<const BYTE*>(GlobalLock(block));
  if (!p) return false;
  bool ok = false;
  DEVMODEA a{};
  if (size >= sizeof a) {
    std::memcpy(&a, p, sizeof a);
    if (a.dmSize == sizeof(DEVMODEA) && std::size_t{a.dmSize} + a.dmDriverExtra <= size) {
      // The buffer is zero-filled, and at most CCHDEVICENAME - 1 and CCHFORMNAME - 1 characters
      // are copied, so both names stay terminated.
      out->assign(sizeof(DEVMODEW) + a.dmDriverExtra, 0);
      auto* w = reinterpret_cast<DEVMODEW*>(out->data());
      // strnlen bounds the ANSI names, which need not be terminated when they fill their fields.
      const std::u16string name = Widen(std::string_view(reinterpret_cast<const char*>(a.dmDeviceName),
                                                         strnlen(reinterpret_cast<const char*>(a.dmDeviceName), CCHDEVICENAME)));
      const std::u16string form = Widen(std::string_view(reinterpret_cast<const char*>(a.dmFormName),
                                                         strnlen(reinterpret_cast<const char*>(a.dmFormName), CCHFORMNAME)));
      std::copy_n(name.begin(), std::min<std::size_t>(name.size(), CCHDEVICENAME - 1), w->dmDeviceName);
      std::copy_n(form.begin(), std::min<std::size_t>(form.size(), CCHFORMNAME - 1), w->dmFormName);
      // The fields between the names and after the form name keep their order.
      std::memcpy(out->data() + offsetof(DEVMODEW, dmSpecVersion), p + offsetof(DEVMODEA, dmSpecVersion),
                  offsetof(DEVMODEA, dmFormName) - offsetof(DEVMODEA, dmSpecVersion));
      // The second byte-for-byte range runs from dmLogPixels to the end of the record.
      std::memcpy(out->data() + offsetof(DEVMODEW, dmLogPixels), p + offsetof(DEVMODEA, dmLogPixels),
                  sizeof(DEVMODEA) - offsetof(DEVMODEA, dmLogPixels));
      // dmSize is set after the copies, so it names the wide record.
      w->dmSize = sizeof(DEVMODEW);
      // The driver's private part follows the wide record unchanged.
      std::memcpy(out->data() + sizeof(DEVMODEW), p + sizeof(DEVMODEA), a.dmDriverExtra);
      *device = name;
      ok = true;
    }
  }
  GlobalUnlock(block);
  return ok;
}

// Converts a wide record into a DEVMODEA block for the caller. w must hold at least a DEVMODEW,
// which holds for the records Deliver passes, from LoadPrinter or DevModeFromCaller.
HGLOBAL DevModeBlock(const std::vector<BYTE>& w) {
  const auto* dm = reinterpret_cast<const DEVMODEW*>(w.data());
  const std::size_t extra = w.size() - sizeof(DEVMODEW);
  // Zero-initialized, so names shorter than their fields end in terminators.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA) + extra);
  auto* p = static_cast<BYTE*>(GlobalLock(block));
  // A block that cannot be locked is returned without contents.
  if (!p) return block;
  std::u16string name, form;
  for (int i = 0; i < CCHDEVICENAME && dm->dmDeviceName[i]; ++i) name += dm->dmDeviceName[i];
  for (int i = 0; i < CCHFORMNAME && dm->dmFormName[i]; ++i) form += dm->dmFormName[i];
  auto* a = reinterpret_cast<DEVMODEA*>(p);
  CopyText(name, reinterpret_cast<LPSTR>(a->dmDeviceName), CCHDEVICENAME);
  CopyText(form, reinterpret_cast<LPSTR>(a->dmFormName), CCHFORMNAME);
  std::memcpy(p + offsetof(DEVMODEA, dmSpecVersion), w.data() + offsetof(DEVMODEW, dmSpecVersion),
              offsetof(DEVMODEA, dmFormName) - offsetof(DEVMODEA, dmSpecVersion));
  std::memcpy(p + offsetof(DEVMODEA, dmLogPixels), w.data() + offsetof(DEVMODEW, dmLogPixels),
              sizeof(DEVMODEA) - offsetof(DEVMODEA, dmLogPixels));
  a->dmSize = sizeof(DEVMODEA);
  // The private part keeps its length; for example, 64 bytes after the DEVMODEW become 64 bytes
  // after the DEVMODEA.
  a->dmDriverExtra = static_cast<WORD>(extra);
  std::memcpy(p + sizeof(DEVMODEA), w.data() + sizeof(DEVMODEW), extra);
  GlobalUnlock(block);
  return block;
}

// A DEVNAMES header is followed by the driver, device and port strings, and the 3 extra bytes are
// their terminators. Driver "PS", device "P1" and port "LPT1:" take 12 bytes after the header, at
// the header's size plus 0, 3 and 6.
HGLOBAL DevNamesBlock(const Printer& printer, bool isDefault) {
  const std::string driver = Narrow(printer.driver), device = Narrow(printer.name), port = Narrow(printer.port);
  const std::size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + port.size() + 3;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* p = static_cast<BYTE*>(GlobalLock(block));
  if (!p) return block;
  DEVNAMES dn{};
  dn.wDriverOffset = sizeof(DEVNAMES);
  dn.wDeviceOffset = static_cast<WORD>(dn.wDriverOffset + driver.size() + 1);
  dn.wOutputOffset = static_cast<WORD>(dn.wDeviceOffset + device.size() + 1);
  // DN_DEFAULTPRN marks that the chosen printer is the win.ini default.
  dn.wDefault = isDefault ? DN_DEFAULTPRN : 0;
  std::memcpy(p, &dn, sizeof dn);
  std::memcpy(p + dn.wDriverOffset, driver.c_str(), driver.size() + 1);
  std::memcpy(p + dn.wDeviceOffset, device.c_str(), device.size() + 1);
  std::memcpy(p + dn.wOutputOffset, port.c_str(), port.size() + 1);
  GlobalUnlock(block);
  return block;
}

// ---- The dialog ---------------------------------------------------------------------------

void ShowPort(HWND d, const PrintSession& s) {
  // The selected printer is loaded from the store on each call. When loading fails, the old port
  // text stays.
  const LRESULT sel = SendDlgItemMessageW(d, cmb4, CB_GETCURSEL, 0, 0);
  Printer p;
  if (sel >= 0 && static_cast<std::size_t>(sel) < s.names.size() && LoadPrinter(s.names[static_cast<std::size_t>(sel)], &p))
    SetDlgItemTextW(d, stc12, p.port.c_str());
}

void EnableItem(HWND d, int id, bool on) {
  if (HWND h = GetDlgItem(d, id)) EnableWindow(h, on ? TRUE : FALSE);
}

// The flags only disable or hide controls; they never change the session.
void OnInit(HWND d, PrintSession& s) {
  const DWORD flags = s.pd->Flags;
  for (const std::u16string& n : s.names)
    SendDlgItemMessageW(d, cmb4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  // Items were added in names order, so s.chosen selects the matching item.
  SendDlgItemMessageW(d, cmb4, CB_SETCURSEL, static_cast<WPARAM>(s.chosen), 0);
  ShowPort(d, s);
  // Any range other than pages or selection checks All.
  const int radio = s.range == PD_PAGENUMS ? rad3 : s.range == PD_SELECTION ? rad2 : rad1;
  CheckRadioButton(d, rad1, rad3, radio);
  if (flags & PD_NOSELECTION) EnableItem(d, rad2, false);
  if (flags & PD_NOPAGENUMS)
    for (int id : {rad3, edt1, edt2, stc2, stc3}) EnableItem(d, id, false);
  // Page numbers are shown when the caller gave a range.
  if (!(flags & PD_NOPAGENUMS) && s.from) SetDlgItemInt(d, edt1, s.from, FALSE);
  if (!(flags & PD_NOPAGENUMS) && s.to) SetDlgItemInt(d, edt2, s.to, FALSE);
  SetDlgItemInt(d, edt3, static_cast<UINT>(s.copies), FALSE);
  CheckDlgButton(d, chx2, s.collate ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, chx1, s.toFile ? BST_CHECKED : BST_UNCHECKED);
  if (flags & PD_DISABLEPRINTTOFILE) EnableItem(d, chx1, false);
  if (flags & PD_HIDEPRINTTOFILE)
    if (HWND h = GetDlgItem(d, chx1)) ShowWindow(h, SW_HIDE);
}

void Complain(HWND d, const std::string& text) {
  const std::u16string t = FromUtf8(text);
  MessageBoxW(d, t.c_str(), u"Print", MB_OK | MB_ICONEXCLAMATION);
}

// Copies are checked first and the page range second. The session changes only after both pass, so
// a refused OK leaves it as it was.
void OnOk(HWND d, PrintSession& s) {
  BOOL ok = FALSE;
  // An empty or non-numeric field sets ok to FALSE.
  const UINT copies = GetDlgItemInt(d, edt3, &ok, FALSE);
  if (!ok || copies < 1 || copies > kMaxCopies) {
    Complain(d, "Enter a number of copies between 1 and " + std::to_string(kMaxCopies) + ".");
    return;
  }
  DWORD range = PD_ALLPAGES;
  if (IsDlgButtonChecked(d, rad2) == BST_CHECKED) range = PD_SELECTION;
  if (IsDlgButtonChecked(d, rad3) == BST_CHECKED) range = PD_PAGENUMS;
  if (range == PD_PAGENUMS) {
    BOOL okFrom = FALSE, okTo = FALSE;
    const UINT from = GetDlgItemInt(d, edt1, &okFrom, FALSE);
    UINT to = GetDlgItemInt(d, edt2, &okTo, FALSE);
    // An empty "to" field prints a single page; for example, from 3 gives pages 3 to 3.
    if (!okTo) to = from;
    const UINT lo = s.pd->nMinPage, hi = s.pd->nMaxPage;
    // Both numbers must lie within nMinPage and nMaxPage and be in order; with pages 1 to 10, from
    // 5 to 2 is refused.
    if (!okFrom || from < lo || from > hi || to < lo || to > hi || to < from) {
      Complain(d, "This value is not within the page range.\nEnter a number between " + std::to_string(lo) + " and " +
                      std::to_string(hi) + ".");
      return;
    }
    s.from = static_cast<WORD>(from);
    s.to = static_cast<WORD>(to);
  }
  const LRESULT sel = SendDlgItemMessageW(d, cmb4, CB_GETCURSEL, 0, 0);
  // A selection out of range keeps the earlier printer.
  if (sel >= 0 && static_cast<std::size_t>(sel) < s.names.size()) s.chosen = static_cast<int>(sel);
  s.copies = static_cast<int>(copies);
  s.range = range;
  s.collate = IsDlgButtonChecked(d, chx2) == BST_CHECKED;
  s.toFile = IsDlgButtonChecked(d, chx1) == BST_CHECKED;
  EndDialog(d, IDOK);
}

// Serves both the built-in template and the caller's one. Apart from the hook, only WM_COMMAND is
// handled.
INT_PTR PrintDialogProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* s = reinterpret_cast<PrintSession*>(lp);
    Attach(d, s);
    OnInit(d, *s);
    // At initialization the hook gets the caller's PRINTDLGA as lParam, and its answer becomes the
    // dialog's answer.
    if (s->pd->Flags & PD_ENABLEPRINTHOOK)
      return static_cast<INT_PTR>(s->pd->lpfnPrintHook(d, msg, wp, reinterpret_cast<LPARAM>(s->pd)));
    return TRUE;
  }
  auto* s = static_cast<PrintSession*>(Attached(d));
  if (!s) return FALSE;
  // A nonzero answer from the hook takes the message.
  if ((s->pd->Flags & PD_ENABLEPRINTHOOK) && s->pd->lpfnPrintHook(d, msg, wp, lp)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wp), code = HIWORD(wp);
  switch (id) {
    case IDOK: OnOk(d, *s); return TRUE;
    case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
    case cmb4:
      // Only a new selection refreshes the port line.
      if (code == CBN_SELCHANGE) ShowPort(d, *s);
      return TRUE;
    // EN_CHANGE also arrives when OnInit sets the page numbers; the focus test limits the switch
    // to the user typing.
    case edt1:
    case edt2:
      // Typing a page number chooses the page range.
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(d, id)) CheckRadioButton(d, rad1, rad3, rad3);
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR RunBuiltIn(PrintSession& s) {
  const bool setup = (s.pd->Flags & PD_PRINTSETUP) != 0;
  // Only the caption depends on PD_PRINTSETUP. Sizes are in dialog units, and t outlives the modal
  // call that uses Finish's result.
  TemplateBuilder t(setup ? u"Print Setup" : u"Print", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 260, 168);
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  const DWORD label = WS_VISIBLE | SS_LEFT;
  t.Add(grp4, u"Button", u"Printer", WS_VISIBLE | BS_GROUPBOX, 7, 4, 246, 44);
  t.Add(stc6, u"Static", u"&Name:", label, 14, 18, 36, 9);
  t.Add(cmb4, u"ComboBox", u"", tab | CBS_DROPDOWNLIST | WS_VSCROLL, 52, 16, 194, 100);
  t.Add(stc7, u"Static", u"Where:", label, 14, 33, 36, 9);
  t.Add(stc12, u"Static", u"", label | SS_NOPREFIX, 52, 33, 194, 9);
  t.Add(grp1, u"Button", u"Print range", WS_VISIBLE | BS_GROUPBOX, 7, 52, 120, 68);
  // WS_GROUP here and again on stc2 makes rad1, rad3 and rad2 one group for the arrow keys, in
  // template order.
  t.Add(rad1, u"Button", u"&All", tab | WS_GROUP | BS_AUTORADIOBUTTON, 14, 64, 100, 10);
  t.Add(rad3, u"Button", u"Pa&ges", WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 78, 100, 10);
  t.Add(rad2, u"Button", u"&Selection", WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 106, 100, 10);
  t.Add(stc2, u"Static", u"&from:", label | WS_GROUP, 24, 93, 20, 9);
  t.Add(edt1, u"Edit", u"", tab | ES_NUMBER | WS_BORDER, 45, 91, 26, 12);
  t.Add(stc3, u"Static", u"&to:", label, 76, 93, 12, 9);
  t.Add(edt2, u"Edit", u"", tab | ES_NUMBER | WS_BORDER, 91, 91, 26, 12);
  t.Add(grp2, u"Button", u"Copies", WS_VISIBLE | BS_GROUPBOX, 133, 52, 120, 68);
  t.Add(stc5, u"Static", u"Number of &copies:", label | WS_GROUP, 140, 66, 64, 9);
  t.Add(edt3, u"Edit", u"", tab | ES_NUMBER | WS_BORDER, 208, 64, 36, 12);
  t.Add(chx2, u"Button", u"C&ollate", tab | BS_AUTOCHECKBOX, 140, 84, 100, 10);
  t.Add(chx1, u"Button", u"Print to fi&le", tab | BS_AUTOCHECKBOX, 7, 127, 100, 10);
  t.Add(IDOK, u"Button", u"OK", tab | BS_DEFPUSHBUTTON, 147, 146, 50, 14);
  t.Add(IDCANCEL, u"Button", u"Cancel", tab | BS_PUSHBUTTON, 203, 146, 50, 14);
  return DialogBoxIndirectParamW(nullptr, t.Finish(), s.pd->hwndOwner, PrintDialogProc, reinterpret_cast<LPARAM>(&s));
}

// Terminal mode: the printers are listed, then the printer and the number
// of copies asked for; empty answers keep what is shown, the end of input
// cancels.
bool RunTerminal(PrintSession& s) {
  // Printers are numbered from 1, and the default is marked.
  std::string list = "Printers:\n";
  for (std::size_t i = 0; i < s.names.size(); ++i)
    list += "  " + std::to_string(i + 1) + ". " + ToUtf8(s.names[i]) +
            (static_cast<int>(i) == s.defaultIndex ? " (default)" : "") + "\n";
  std::string line;
  while (true) {
    if (!AskLine(list + "Printer [" + std::to_string(s.chosen + 1) + "]: ", &line)) return false;
    if (line.empty()) break;
    // A number picks by position, and atoi reads leading digits, so "2x" picks the second printer.
    // Otherwise the text is tried as a name, and an answer matching neither asks again.
    const int n = std::atoi(line.c_str());
    if (n >= 1 && static_cast<std::size_t>(n) <= s.names.size()) {
      s.chosen = n - 1;
      break;
    }
    const int named = IndexOf(s, FromUtf8(line));
    if (named >= 0) {
      s.chosen = named;
      break;
    }
  }
  while (true) {
    if (!AskLine("Copies [" + std::to_string(s.copies) + "]: ", &line)) return false;
    // An empty answer keeps the shown count; a number outside 1..kMaxCopies asks again.
    if (line.empty()) return true;
    const int n = std::atoi(line.c_str());
    if (n >= 1 && n <= kMaxCopies) {
      s.copies = n;
      return true;
    }
  }
}

// The dialog's answer written into the caller's record: the settings and
// names blocks (the caller's old blocks are freed), the flags, pages and
// copies, and with PD_RETURNDC the printer's device context.
bool Deliver(PrintSession& s) {
  PRINTDLGA* pd = s.pd;
  Printer printer;
  // The printer is loaded again, so one removed from the store since Start gives
  // PDERR_PRINTERNOTFOUND.
  if (!LoadPrinter(s.names[static_cast<std::size_t>(s.chosen)], &printer)) {
    SetError(PDERR_PRINTERNOTFOUND);
    return false;
  }
  std::vector<BYTE> devmode = printer.devmode;
  if (!s.callerDevmode.empty()) {
    const auto* caller = reinterpret_cast<const DEVMODEW*>(s.callerDevmode.data());
    std::u16string name;
    // The caller's record is used only when the store has none for this printer or both records
    // have the same length.
    for (int i = 0; i < CCHDEVICENAME && caller->dmDeviceName[i]; ++i) name += caller->dmDeviceName[i];
    // The caller's settings count for the printer they were made for.
    if (EqualNoCase(name, printer.name) && (devmode.empty() || devmode.size() == s.callerDevmode.size()))
      devmode = s.callerDevmode;
  }
  const bool useDevmodeCopies = (pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE) != 0;
  if (!devmode.empty()) {
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    // The record names the printer it is for.
    std::fill(std::begin(dm->dmDeviceName), std::end(dm->dmDeviceName), u'\0');
    // The field is cleared first and at most CCHDEVICENAME - 1 characters are copied, so no tail
    // of the old name remains.
    std::copy_n(printer.name.begin(), std::min<std::size_t>(printer.name.size(), CCHDEVICENAME - 1), dm->dmDeviceName);
    // With PD_USEDEVMODECOPIESANDCOLLATE the count and collation go into the settings, and nCopies
    // reports 1.
    if (useDevmodeCopies) {
      dm->dmCopies = static_cast<SHORT>(s.copies);
      dm->dmCollate = s.collate ? 1 : 0;
      dm->dmFields |= DM_COPIES | DM_COLLATE;
    }
  }
  // The caller's old blocks are freed before new ones replace them.
  if (pd->hDevMode) GlobalFree(pd->hDevMode);
  if (pd->hDevNames) GlobalFree(pd->hDevNames);
  pd->hDevMode = devmode.empty() ? nullptr : DevModeBlock(devmode);
  pd->hDevNames = DevNamesBlock(printer, s.chosen == s.defaultIndex);
  // The result flags are cleared and then set from the session, so an option the user turned off
  // does not survive.
  pd->Flags &= ~static_cast<DWORD>(PD_SELECTION | PD_PAGENUMS | PD_COLLATE | PD_PRINTTOFILE);
  pd->Flags |= s.range;
  if (s.toFile) pd->Flags |= PD_PRINTTOFILE;
  // Without settings there is no record to hold the copies, so nCopies carries them even with
  // PD_USEDEVMODECOPIESANDCOLLATE.
  if (useDevmodeCopies && !devmode.empty()) {
    pd->nCopies = 1;
  } else {
    pd->nCopies = static_cast<WORD>(s.copies);
    if (s.collate) pd->Flags |= PD_COLLATE;
  }
  // Page numbers are written back only for a page range.
  if (s.range == PD_PAGENUMS) {
    pd->nFromPage = s.from;
    pd->nToPage = s.to;
  }
  // Reset so hDC is null unless a context is made below.
  pd->hDC = nullptr;
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    const auto* dm = devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data());
    // The context uses the same settings that were just delivered.
    pd->hDC = CreateDCW(nullptr, printer.name.c_str(), nullptr, dm);
    // On failure false is returned, though the blocks and flags have already been written.
    if (!pd->hDC) {
      SetError(PDERR_CREATEICFAILURE);
      return false;
    }
  }
  return true;
}

// Checks the caller's record and finds the printers and the one to start
// with; false with the error set.
bool Start(PrintSession& s) {
  PRINTDLGA* pd = s.pd;
  if (!pd) {
    SetError(CDERR_INITIALIZATION);
    return false;
  }
  if (pd->lStructSize != sizeof(PRINTDLGA)) {
    SetError(CDERR_STRUCTSIZE);
    return false;
  }
  if ((pd->Flags & PD_ENABLEPRINTHOOK) && !pd->lpfnPrintHook) {
    SetError(CDERR_NOHOOK);
    return false;
  }
  if ((pd->Flags & PD_RETURNDEFAULT) && (pd->hDevMode || pd->hDevNames)) {
    SetError(PDERR_RETDEFFAILURE);
    return false;
  }
  std::u16string templateName;
  if (pd->Flags & PD_ENABLEPRINTTEMPLATE) {
    // An integer resource id is passed as it is. A string name is widened, and templateName keeps
    // it alive for the check.
    LPCWSTR n = reinterpret_cast<LPCWSTR>(pd->lpPrintTemplateName);
    if (!IS_INTRESOURCE(pd->lpPrintTemplateName)) {
      templateName = Widen(pd->lpPrintTemplateName);
      n = templateName.c_str();
    }
    if (!CheckCallerTemplate(pd->hInstance, n)) return false;
  }
  s.names = mfp::spool::ListPrinters();
  // Sorted by UTF-8 bytes, which is code point order and case-sensitive.
  std::sort(s.names.begin(), s.names.end(), [](const std::u16string& a, const std::u16string& b) {
    return ToUtf8(a) < ToUtf8(b);
  });
  if (s.names.empty()) {
    SetError(PDERR_NODEFAULTPRN);
    return false;
  }
  // The default is looked up after sorting, because it is an index into the sorted names.
  s.defaultIndex = DefaultPrinter(s.names);
  s.chosen = s.defaultIndex;
  std::u16string wanted;
  // The name in the caller's DEVMODE is taken first, and a DEVNAMES block read after it overrides
  // that name.
  if (pd->hDevMode) {
    if (!DevModeFromCaller(pd->hDevMode, &s.callerDevmode, &wanted)) {
      SetError(PDERR_INITFAILURE);
      return false;
    }
  }
  if (pd->hDevNames && !DevNamesDevice(pd->hDevNames, &wanted)) {
    SetError(PDERR_INITFAILURE);
    return false;
  }
  // Without a wanted name the default stays. A name not in the store fails the call rather than
  // falling back.
  if (!wanted.empty()) {
    const int at = IndexOf(s, wanted);
    if (at < 0) {
      SetError(PDERR_PRINTERNOTFOUND);
      return false;
    }
    s.chosen = at;
  }
  // An nCopies of 0 counts as 1. With PD_USEDEVMODECOPIESANDCOLLATE a positive dmCopies in the
  // caller's settings wins, and the result is capped at kMaxCopies, so 20000 becomes 9999.
  s.copies = pd->nCopies ? pd->nCopies : 1;
  if ((pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE) && !s.callerDevmode.empty()) {
    const auto* dm = reinterpret_cast<const DEVMODEW*>(s.callerDevmode.data());
    if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 0) s.copies = dm->dmCopies;
  }
  s.copies = std::min(s.copies, kMaxCopies);
  s.collate = (pd->Flags & PD_COLLATE) != 0;
  s.range = pd->Flags & (PD_SELECTION | PD_PAGENUMS);
  // Both range flags together count as a page range, and a range the flags forbid falls back to
  // all pages.
  if (s.range == (PD_SELECTION | PD_PAGENUMS)) s.range = PD_PAGENUMS;
  if ((s.range == PD_SELECTION && (pd->Flags & PD_NOSELECTION)) || (s.range == PD_PAGENUMS && (pd->Flags & PD_NOPAGENUMS)))
    s.range = PD_ALLPAGES;
  s.from = pd->nFromPage;
  s.to = pd->nToPage;
  s.toFile = (pd->Flags & PD_PRINTTOFILE) != 0;
  return true;
}

}  // namespace
}  // namespace mfp::user::cdlg

using namespace mfp::user;

extern "C" BOOL PrintDlgA(LPPRINTDLGA pd) {
  cdlg::SetError(0);
  cdlg::PrintSession s;
  s.pd = pd;
  if (!cdlg::Start(s)) return FALSE;
  // With PD_RETURNDEFAULT no dialog runs. Start refused any handles, so chosen is still the
  // default printer that Deliver returns.
  if (!(pd->Flags & PD_RETURNDEFAULT)) {
    bool chosen = false;
    if (mfp::ui::GetMode() == mfp::ui::Mode::kTerminal) {
      chosen = cdlg::RunTerminal(s);
    } else {
      INT_PTR r = -1;
      if (pd->Flags & PD_ENABLEPRINTTEMPLATE) {
        // The widened name is kept in a local so its pointer lasts through the modal call; an
        // integer id is passed as it is.
        const std::u16string name = IS_INTRESOURCE(pd->lpPrintTemplateName) ? std::u16string() : Widen(pd->lpPrintTemplateName);
        LPCWSTR n = name.empty() ? reinterpret_cast<LPCWSTR>(pd->lpPrintTemplateName) : name.c_str();
        r = DialogBoxParamW(pd->hInstance, n, pd->hwndOwner, cdlg::PrintDialogProc, reinterpret_cast<LPARAM>(&s));
      } else {
        r = cdlg::RunBuiltIn(s);
      }
      CollectGarbage();
      // -1 is the dialog box functions' failure answer.
      if (r == -1) {
        cdlg::SetError(CDERR_DIALOGFAILURE);
        return FALSE;
      }
      chosen = r == IDOK;
    }
    // A cancel, or the end of terminal input, answers FALSE with the error still 0.
    if (!chosen) return FALSE;
  }
  return cdlg::Deliver(s) ? TRUE : FALSE;
}
