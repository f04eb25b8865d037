// Property sheets: pages (CreatePropertySheetPage) and the sheet dialog
// that shows them over a tab control with OK, Cancel, Apply and Help.
//
// The sheet is a dialog built from a template made here, in the font of the
// first page, sized to the largest page. Pages are child dialogs created the
// first time they are shown; the sheet keeps them, hidden, until it closes.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "propsheet_internal.h"
#include "user/prsht.h"
#include "user/tabctrl.h"
#include "win/dlgtemplate.h"
#include "win/error.h"
#include "win/module.h"

// HPROPSHEETPAGE handles are pointers to this record. The caller's record is copied into storage
// made of max_align_t slots, so W() can read it as an aligned PROPSHEETPAGEW. What the record
// names (title, template, an indirect template's bytes) is resolved and copied at creation, so the
// caller's memory need not outlive the call.
struct PSP {
  std::unique_ptr<std::max_align_t[]> storage;  // the caller's record, dwSize bytes
  DWORD size = 0;
  bool unicode = true;
  std::u16string title;
  std::u16string templateName;  // empty: templateId or an indirect template
  WORD templateId = 0;
  std::vector<BYTE> indirect;   // PSP_DLGINDIRECT: the template, copied
  HWND hwnd = nullptr;
  // PSM_ADDPAGE and PropertySheet refuse a page that is already owned, and
  // DestroyPropertySheetPage refuses to destroy one.
  bool owned = false;           // a sheet has taken the page over
  // PSM_CHANGED sets this and PSM_UNCHANGED clears it, and so does every successful apply;
  // UpdateApply enables Apply while any page has it set.
  bool changed = false;

  // The storage is at least sizeof(PROPSHEETPAGEW) bytes even for a shorter record, so any field
  // read through this stays inside the buffer. ANSI records are read through this wide layout too.
  PROPSHEETPAGEW* W() { return reinterpret_cast<PROPSHEETPAGEW*>(storage.get()); }
  DWORD Flags() { return W()->dwFlags; }
};

namespace mfp::user {
namespace {

// Every page that was created and not yet destroyed. The set is allocated once and never deleted,
// so it outlives every other static.
std::set<PSP*>& LivePages() {
  static auto* pages = new std::set<PSP*>;
  return *pages;
}

// A handle is treated as a page only if it is in the live set. Stale or foreign pointers are
// rejected by the set lookup, before anything dereferences them.
bool IsPage(HPROPSHEETPAGE page) { return page && LivePages().count(page) != 0; }

// A text given as a string or a resource id of `instance`.
std::u16string ResourceText(HINSTANCE instance, const void* text, bool unicode) {
  if (!text) return {};
  // With a buffer length of 0, LoadStringW stores a pointer into the loaded resource and returns
  // the string's length. That string has no terminator, so the returned count bounds the copy.
  if (IS_INTRESOURCE(text)) {
    const WCHAR* s = nullptr;
    const int n = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)),
                              reinterpret_cast<LPWSTR>(&s), 0);
    return n > 0 && s ? std::u16string(s, static_cast<std::size_t>(n)) : std::u16string();
  }
  return unicode ? std::u16string(static_cast<LPCWSTR>(text)) : Widen(static_cast<LPCSTR>(text));
}

// The page's callback, if it has one, with the page's record; 1 without.
UINT PageCallback(PSP* p, UINT msg) {
  PROPSHEETPAGEW* w = p->W();
  if (!(w->dwFlags & PSP_USECALLBACK) || !w->pfnCallback) return 1;
  // The callback gets the sheet's stored copy of the record, not the caller's original, and no
  // window.
  if (p->unicode) return w->pfnCallback(nullptr, msg, w);
  auto* a = reinterpret_cast<PROPSHEETPAGEA*>(w);
  return a->pfnCallback(nullptr, msg, a);
}

// Validates and copies one caller record into a new live page. On any failure it returns null with
// the error set, and nothing else happens: no page is registered, no callback runs and no
// reference count changes.
HPROPSHEETPAGE CreatePage(const void* record, bool unicode) {
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD size = 0;
  // dwSize is read with memcpy because the records of a PSH_PROPSHEETPAGE array are stepped by
  // their own sizes, so a record need not be aligned.
  std::memcpy(&size, record, sizeof size);
  // A record is at least the first version; more than 64 KB is not a record.
  if (size < PROPSHEETPAGEW_V1_SIZE || size > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto page = std::make_unique<PSP>();
  // Rounds up to whole slots. With 16-byte slots and max(size, sizeof) = 100, this gives (100 +
  // 15) / 16 = 7 slots, or 112 bytes.
  const std::size_t slots = (std::max<std::size_t>(size, sizeof(PROPSHEETPAGEW)) + sizeof(std::max_align_t) - 1) /
                            sizeof(std::max_align_t);
  page->storage = std::make_unique<std::max_align_t[]>(slots);
  std::memset(page->storage.get(), 0, slots * sizeof(std::max_align_t));
  std::memcpy(page->storage.get(), record, size);
  page->size = size;
  page->unicode = unicode;
  // Fields an older, shorter record does not have read as zero.
  PROPSHEETPAGEW* w = page->W();
  if (w->dwFlags & PSP_DLGINDIRECT) {
    // An indirect template is measured and parsed before it is copied. A failure here frees the
    // unique_ptr's storage and leaves no live page.
    const std::size_t extent = TemplateExtent(w->pResource);
    DlgTemplateInfo info;
    if (!extent || !ParseDialogTemplate(w->pResource, extent, &info)) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(w->pResource);
    page->indirect.assign(bytes, bytes + extent);
  } else if (IS_INTRESOURCE(w->pszTemplate)) {
    // Only the low WORD of an integer resource id is kept. IndexOfId matches pages by this value.
    page->templateId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(w->pszTemplate));
  } else {
    page->templateName = unicode ? std::u16string(w->pszTemplate)
                                 : Widen(reinterpret_cast<LPCSTR>(w->pszTemplate));
  }
  // Without PSP_USETITLE the title stays empty here. ResolveTitle or ShowSheet fills it later from
  // the template's caption.
  if (w->dwFlags & PSP_USETITLE) page->title = ResourceText(w->hInstance, w->pszTitle, unicode);
  // Ownership passes to the live set only after the last failure point.
  PSP* p = page.release();
  LivePages().insert(p);
  // DestroyPage undoes this increment, but only while the counter is above zero.
  if ((w->dwFlags & PSP_USEREFPARENT) && w->pcRefParent) ++*w->pcRefParent;
  // The answer to PSPCB_ADDREF is ignored.
  PageCallback(p, PSPCB_ADDREF);
  return p;
}

void DestroyPage(PSP* p) {
  // Erasing first turns a second call into a no-op. RemovePage, ReleaseSheet and ShowSheet's
  // failure path can therefore all reach one page without a double delete.
  if (!LivePages().erase(p)) return;
  // The page's window is destroyed before the PSPCB_RELEASE callback sees the record.
  if (p->hwnd && WindowOf(p->hwnd)) DestroyWindow(p->hwnd);
  PROPSHEETPAGEW* w = p->W();
  PageCallback(p, PSPCB_RELEASE);
  if ((w->dwFlags & PSP_USEREFPARENT) && w->pcRefParent && *w->pcRefParent) --*w->pcRefParent;
  delete p;
}

// The page's dialog template; false (with the error set) when it is missing
// or damaged.
bool PageTemplate(PSP* p, const void** data, std::size_t* size, DlgTemplateInfo* info) {
  // An indirect template uses the copy made at creation. Otherwise the template is found as an
  // RT_DIALOG resource of the page's hInstance, by name or by integer id.
  if (!p->indirect.empty()) {
    *data = p->indirect.data();
    *size = p->indirect.size();
  } else {
    HINSTANCE instance = p->W()->hInstance;
    LPCWSTR name = p->templateName.empty() ? MAKEINTRESOURCEW(p->templateId) : p->templateName.c_str();
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    if (!res) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return false;
    }
    *data = LockResource(LoadResource(instance, res));
    *size = SizeofResource(instance, res);
  }
  // Every call parses the template again. This checks resource templates and fills `info` for
  // either kind.
  if (!*data || !ParseDialogTemplate(*data, *size, info)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

// ---- The sheet --------------------------------------------------------------------

struct Outcome {
  INT_PTR result = 0;
  bool ended = false;
  bool initialized = false;
};

// One record per sheet window. WM_INITDIALOG registers it in Sheets(), and WM_NCDESTROY
// unregisters it and marks it dead. The last Hold to unwind deletes it.
struct Sheet {
  HWND hwnd = nullptr;
  HWND tab = nullptr;
  bool unicode = true;
  DWORD flags = 0;
  HINSTANCE instance = nullptr;
  PFNPROPSHEETCALLBACK callback = nullptr;
  std::vector<PSP*> pages;
  // Index of the page shown; -1 before the first activation and while the current page is being
  // removed.
  int cur = -1;
  int start = 0;
  SIZE pageSize{0, 0};  // in dialog units of the sheet
  RECT pageRect{};      // where pages go, in sheet client coordinates
  // Set by any successful apply; ResultOf turns it into 1.
  bool saved = false;
  // ID_PSRESTARTWINDOWS or ID_PSREBOOTSYSTEM. It overrides `saved` in the result, and a reboot
  // request is never downgraded to a restart.
  INT_PTR restart = 0;
  // `closed` and `result` are set by EndSheet. Until then PSM_GETRESULT answers -1 and
  // CurrentPageIndex answers -1.
  bool closed = false;
  INT_PTR result = 0;
  // Cleared for modeless sheets once ShowSheet returns, because the Outcome it pointed to is gone.
  Outcome* outcome = nullptr;
  // Counts the Holds live on the stack. The record is deleted only when this is zero and `dead` is
  // set.
  int busy = 0;
  bool dead = false;
};

std::map<HWND, Sheet*>& Sheets() {
  static auto* sheets = new std::map<HWND, Sheet*>;
  return *sheets;
}

// Null for a window that is not a live sheet, including a sheet already past WM_NCDESTROY.
Sheet* SheetOf(HWND hwnd) {
  auto it = Sheets().find(hwnd);
  return it == Sheets().end() ? nullptr : it->second;
}

// Keeps a sheet's record alive while its code runs: a page may destroy the
// sheet from inside a notification.
struct Hold {
  Sheet* s;
  explicit Hold(Sheet* sheet) : s(sheet) { ++s->busy; }
  ~Hold() {
    // Suppose a page destroys the sheet during PSN_APPLY inside WM_COMMAND. The Hold in
    // WM_NCDESTROY takes busy from 2 to 1 and keeps the record. The outer WM_COMMAND Hold then
    // takes busy to 0 and deletes it.
    if (--s->busy == 0 && s->dead) delete s;
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

LRESULT NotifyPage(Sheet* s, PSP* p, UINT code, LPARAM lp) {
  // A dead sheet or a page without a window answers 0, which every caller reads as no objection.
  if (s->dead || !p->hwnd || !WindowOf(p->hwnd)) return 0;
  PSHNOTIFY n{};
  n.hdr = NMHDR{s->hwnd, 0, code};
  n.lParam = lp;
  return SendMessageW(p->hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

int IndexOf(Sheet* s, PSP* p) {
  for (std::size_t i = 0; i < s->pages.size(); ++i)
    if (s->pages[i] == p) return static_cast<int>(i);
  return -1;
}

int IndexOfWindow(Sheet* s, HWND page) {
  for (std::size_t i = 0; i < s->pages.size(); ++i)
    if (page && s->pages[i]->hwnd == page) return static_cast<int>(i);
  return -1;
}

// The page made from the dialog template with resource id `id`; -1 none.
int IndexOfId(Sheet* s, LPARAM id) {
  for (std::size_t i = 0; i < s->pages.size(); ++i)
    if (s->pages[i]->indirect.empty() && s->pages[i]->templateName.empty() && s->pages[i]->templateId == id)
      return static_cast<int>(i);
  return -1;
}

HWND Button(Sheet* s, int id) { return GetDlgItem(s->hwnd, id); }

void UpdateApply(Sheet* s) {
  HWND apply = Button(s, IDC_PROPSHEET_APPLYNOW);
  // With PSH_NOAPPLYNOW there is no Apply button, so this does nothing.
  if (!apply) return;
  const bool any = std::any_of(s->pages.begin(), s->pages.end(), [](PSP* p) { return p->changed; });
  EnableWindow(apply, any ? TRUE : FALSE);
}

INT_PTR SheetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

bool CreatePageWindow(Sheet* s, PSP* p) {
  // A page that already has a window is not asked PSPCB_CREATE again.
  if (p->hwnd && WindowOf(p->hwnd)) return true;
  PROPSHEETPAGEW* w = p->W();
  // A zero answer from PSPCB_CREATE vetoes the page. The callback can also destroy the sheet or
  // the page, so both are checked again afterwards.
  if (!PageCallback(p, PSPCB_CREATE)) return false;
  if (s->dead || !IsPage(p)) return false;
  const void* data = nullptr;
  std::size_t size = 0;
  DlgTemplateInfo info;
  if (!PageTemplate(p, &data, &size, &info)) return false;
  // The page dialog gets the stored record as its lParam and is a child of the sheet. The page's
  // own character set decides how its dialog procedure is treated.
  HWND page = CreateDialogFromTemplate(w->hInstance, data, size, s->hwnd, w->pfnDlgProc, reinterpret_cast<LPARAM>(w),
                                       p->unicode, true);
  // Dialog initialisation may have destroyed the sheet or the page. A window left without a page
  // is destroyed and not recorded.
  if (!page || s->dead || !IsPage(p)) {
    if (page && WindowOf(page)) DestroyWindow(page);
    return false;
  }
  p->hwnd = page;
  // Pages follow the tab control in the sheet's tab order, ahead of the
  // buttons.
  Window* sheet = WindowOf(s->hwnd);
  Window* pw = WindowOf(page);
  Window* tw = WindowOf(s->tab);
  if (sheet && pw && tw) {
    auto& kids = sheet->children;
    // The page is taken out of the sibling list and put back right after the tab control, or at
    // the end if the tab control is not among the children.
    kids.erase(std::remove(kids.begin(), kids.end(), pw), kids.end());
    auto at = std::find(kids.begin(), kids.end(), tw);
    kids.insert(at == kids.end() ? kids.end() : at + 1, pw);
  }
  // The page is placed without repainting; Activate shows it.
  MoveWindow(page, s->pageRect.left, s->pageRect.top, s->pageRect.right - s->pageRect.left,
             s->pageRect.bottom - s->pageRect.top, FALSE);
  return true;
}

bool FocusInside(HWND container) {
  HWND focus = GetFocus();
  return focus && (focus == container || IsChild(container, focus));
}

// Asks the current page whether it may be left; a refusal keeps the focus
// in the page.
bool KillActive(Sheet* s) {
  if (s->cur < 0 || s->cur >= static_cast<int>(s->pages.size())) return true;
  PSP* p = s->pages[static_cast<std::size_t>(s->cur)];
  if (!p->hwnd) return true;
  HWND before = GetFocus();
  // A zero answer lets the page be left.
  if (!NotifyPage(s, p, PSN_KILLACTIVE, 0)) return true;
  // If the sheet or the page went away during the notification, this refuses without touching the
  // focus.
  if (s->dead || !WindowOf(p->hwnd)) return false;
  if (!FocusInside(p->hwnd)) {
    // The focus goes back to the control that had it before the notification if that control is
    // inside the page. Otherwise it goes to the page's first tab stop.
    HWND to = before && IsChild(p->hwnd, before) ? before : GetNextDlgTabItem(p->hwnd, nullptr, FALSE);
    if (to) SetFocus(to);
  }
  return false;
}

// Shows page `index` (creating it on first use) and tells it it is active.
bool Activate(Sheet* s, int index) {
  if (index < 0 || index >= static_cast<int>(s->pages.size())) return false;
  PSP* p = s->pages[static_cast<std::size_t>(index)];
  if (!CreatePageWindow(s, p)) return false;
  if (s->dead) return false;
  // Measured before the old page is hidden, because the answer depends on where the focus was
  // inside the old page.
  const bool focusWasInPage = s->cur >= 0 && s->cur < static_cast<int>(s->pages.size()) &&
                              s->pages[static_cast<std::size_t>(s->cur)]->hwnd &&
                              FocusInside(s->pages[static_cast<std::size_t>(s->cur)]->hwnd);
  if (s->cur >= 0 && s->cur < static_cast<int>(s->pages.size()) && s->cur != index) {
    HWND old = s->pages[static_cast<std::size_t>(s->cur)]->hwnd;
    if (old && WindowOf(old)) ShowWindow(old, SW_HIDE);
  }
  s->cur = index;
  SendMessageW(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  // Help is enabled when either the page or the sheet asks for it. The button exists only if
  // InitSheet made it.
  if (HWND help = Button(s, IDHELP))
    EnableWindow(help, ((p->Flags() & PSP_HASHELP) || (s->flags & PSH_HASHELP)) ? TRUE : FALSE);
  // PSN_SETACTIVE is sent before the page is shown, and its answer is ignored. The checks after it
  // cover a page or sheet destroyed by the handler.
  NotifyPage(s, p, PSN_SETACTIVE, 0);
  if (s->dead || !IsPage(p) || !p->hwnd || !WindowOf(p->hwnd)) return false;
  ShowWindow(p->hwnd, SW_SHOW);
  HWND focus = GetFocus();
  // The focus moves into the new page when it was in the old page, lost, hidden, or on the sheet
  // itself. Focus on the tab control or a button stays put. A page with no tab stops hands the
  // focus to the tab control.
  if (focusWasInPage || !focus || !IsWindowVisible(focus) || focus == s->hwnd) {
    if (HWND first = GetNextDlgTabItem(p->hwnd, nullptr, FALSE)) SetFocus(first);
    else SetFocus(s->tab);
  }
  return true;
}

bool SelectIndex(Sheet* s, int index) {
  if (index < 0 || index >= static_cast<int>(s->pages.size())) return false;
  // Choosing the current page succeeds without any notification.
  if (index == s->cur) return true;
  if (!KillActive(s)) return false;
  return Activate(s, index);
}

INT_PTR ResultOf(Sheet* s) {
  // Pressing Apply and then Cancel gives 1: the restart code wins, otherwise the result is 1 if
  // any apply succeeded and 0 if none did.
  if (s->restart) return s->restart;
  return s->saved ? 1 : 0;
}

void EndSheet(Sheet* s) {
  s->closed = true;
  s->result = ResultOf(s);
  if (s->outcome) {
    s->outcome->result = s->result;
    s->outcome->ended = true;
  }
  // A modeless sheet is not ended here. It only records `closed` and the result, and its window
  // stays until someone destroys it.
  if (!(s->flags & PSH_MODELESS) && WindowOf(s->hwnd)) EndDialog(s->hwnd, s->result);
}

// Apply (OK when `ok`): every page that was created hears PSN_APPLY, in
// order; a page that answers PSNRET_INVALID is shown and stops the rest.
bool ApplyAll(Sheet* s, bool ok) {
  if (!KillActive(s)) return false;
  // Handlers may add or remove pages, so the loop walks a copy and checks each entry is still
  // live.
  const std::vector<PSP*> pages = s->pages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (s->dead) return false;
    PSP* p = pages[i];
    // Pages whose window was never created are not asked.
    if (!IsPage(p) || !p->hwnd) continue;
    const LRESULT r = NotifyPage(s, p, PSN_APPLY, ok ? TRUE : FALSE);
    if (s->dead) return false;
    if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
      const int at = IndexOf(s, p);
      // PSNRET_INVALID also brings up the failing page. PSNRET_INVALID_NOCHANGEPAGE stops the
      // apply and leaves the current page as it is.
      if (r == PSNRET_INVALID && at >= 0 && at != s->cur) Activate(s, at);
      return false;
    }
  }
  s->saved = true;
  for (PSP* p : s->pages) p->changed = false;
  HWND apply = Button(s, IDC_PROPSHEET_APPLYNOW);
  // The focus leaves Apply before UpdateApply disables it, since every change flag is now clear.
  if (apply && GetFocus() == apply) SetFocus(Button(s, IDOK));
  UpdateApply(s);
  return true;
}

void Cancel(Sheet* s, bool closeBox) {
  // A nonzero PSN_QUERYCANCEL answer from the current page keeps the sheet open, and no page hears
  // PSN_RESET.
  if (s->cur >= 0 && s->cur < static_cast<int>(s->pages.size()) &&
      NotifyPage(s, s->pages[static_cast<std::size_t>(s->cur)], PSN_QUERYCANCEL, 0))
    return;
  const std::vector<PSP*> pages = s->pages;
  for (PSP* p : pages) {
    if (s->dead) return;
    // PSN_RESET carries TRUE when the cancel came from the close box (WM_CLOSE) and FALSE for the
    // Cancel button.
    if (IsPage(p) && p->hwnd) NotifyPage(s, p, PSN_RESET, closeBox ? TRUE : FALSE);
  }
  if (!s->dead) EndSheet(s);
}

void AddTab(Sheet* s, PSP* p, int index) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = p->title.data();
  SendMessageW(s->tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// A page's tab label: its title, or else its template's caption.
void ResolveTitle(PSP* p) {
  // Explicit titles were already set by CreatePage. A template that fails to load here leaves the
  // title empty, and the error it set is ignored.
  if (p->Flags() & PSP_USETITLE) return;
  const void* data = nullptr;
  std::size_t size = 0;
  DlgTemplateInfo info;
  if (PageTemplate(p, &data, &size, &info)) p->title = info.caption.text;
}

// Sizes the tab control, the page area, the buttons and the sheet in pixels. The base measures are
// in dialog units: the page size, a 7-unit margin, 50 by 14 buttons and a 4-unit gap.
void Layout(Sheet* s) {
  RECT page{0, 0, s->pageSize.cx, s->pageSize.cy};
  MapDialogRect(s->hwnd, &page);
  RECT margin{0, 0, 7, 7};
  MapDialogRect(s->hwnd, &margin);
  RECT button{0, 0, 50, 14};
  MapDialogRect(s->hwnd, &button);
  RECT gap{0, 0, 4, 4};
  MapDialogRect(s->hwnd, &gap);
  RECT tab = page;
  // TCM_ADJUSTRECT with TRUE grows a display area into the tab control's window rectangle.
  SendMessageW(s->tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
  // The row of buttons may be wider than the largest page: the tab control
  // (and so the page area) is widened to it.
  int buttons = 0;
  for (int id : {IDOK, IDCANCEL, IDC_PROPSHEET_APPLYNOW, IDHELP})
    if (Button(s, id)) ++buttons;
  // Four buttons need 4 × 50 + 3 × 4 = 212 dialog units.
  const int row = buttons * button.right + std::max(0, buttons - 1) * gap.right;
  const int tabW = std::max<int>(tab.right - tab.left, row);
  // The tabs wrap into as many rows as the width needs: the height comes
  // from the tab control once it has that width.
  MoveWindow(s->tab, margin.right, margin.bottom, tabW, tab.bottom - tab.top, FALSE);
  tab = page;
  SendMessageW(s->tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
  const int tabH = tab.bottom - tab.top;
  // The second TCM_ADJUSTRECT is done after the first move, so it measures the tab rows at the
  // final width. This move applies the resulting height.
  MoveWindow(s->tab, margin.right, margin.bottom, tabW, tabH, FALSE);
  RECT display{0, 0, tabW, tabH};
  // With FALSE, the tab control's rectangle shrinks to its display area. Moved by the margin, that
  // area is where every page goes.
  SendMessageW(s->tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  OffsetRect(&display, margin.right, margin.bottom);
  s->pageRect = display;
  const int width = tabW + 2 * margin.right;
  const int buttonsTop = margin.bottom + tabH + gap.bottom;
  // The height from top to bottom is margin, tab control, gap, button row and margin.
  const int height = buttonsTop + button.bottom + margin.bottom;
  // Buttons from the right: Help, Apply, Cancel, OK.
  int x = width - margin.right;
  // Buttons that do not exist are skipped, so the ones present pack against the right edge without
  // holes.
  for (int id : {IDHELP, IDC_PROPSHEET_APPLYNOW, IDCANCEL, IDOK}) {
    HWND b = Button(s, id);
    if (!b) continue;
    x -= button.right;
    MoveWindow(b, x, buttonsTop, button.right, button.bottom, FALSE);
    x -= gap.right;
  }
  RECT r{};
  GetWindowRect(s->hwnd, &r);
  MoveWindow(s->hwnd, r.left, r.top, width, height, FALSE);
}

// Pages added or removed while the sheet is up may change how many rows the
// tabs take: the sheet then grows or shrinks around a page area of the same
// size, and the pages already made move to it.
void FitTabRows(Sheet* s, LRESULT rowsBefore) {
  // If the row count did not change, nothing moves.
  if (SendMessageW(s->tab, TCM_GETROWCOUNT, 0, 0) == rowsBefore) return;
  Layout(s);
  // Pages that already have windows are moved and repainted. Pages created later take pageRect in
  // CreatePageWindow.
  for (PSP* p : s->pages)
    if (p->hwnd && WindowOf(p->hwnd))
      MoveWindow(p->hwnd, s->pageRect.left, s->pageRect.top, s->pageRect.right - s->pageRect.left,
                 s->pageRect.bottom - s->pageRect.top, TRUE);
}

HWND MakeButton(Sheet* s, int id, const char16_t* text, DWORD style) {
  HWND b = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0,
                           10, 10, s->hwnd, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), s->instance, nullptr);
  // Buttons take the sheet's font, which comes from the first page's template.
  if (b) SendMessageW(b, WM_SETFONT, static_cast<WPARAM>(SendMessageW(s->hwnd, WM_GETFONT, 0, 0)), FALSE);
  return b;
}

// Fails only when the tab control cannot be made. Missing buttons are tolerated, because every
// Button() lookup is null-checked.
bool InitSheet(Sheet* s) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(s->hwnd, WM_GETFONT, 0, 0));
  s->tab = CreateWindowExW(WS_EX_NOPARENTNOTIFY, WC_TABCONTROLW, u"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | TCS_FOCUSONBUTTONDOWN | TCS_MULTILINE,
                           0, 0, 10, 10,
                           s->hwnd, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(IDC_PROPSHEET_TAB)), s->instance,
                           nullptr);
  if (!s->tab) return false;
  SendMessageW(s->tab, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  MakeButton(s, IDOK, u"OK", BS_DEFPUSHBUTTON);
  MakeButton(s, IDCANCEL, u"Cancel", BS_PUSHBUTTON);
  if (!(s->flags & PSH_NOAPPLYNOW)) {
    HWND apply = MakeButton(s, IDC_PROPSHEET_APPLYNOW, u"&Apply", BS_PUSHBUTTON);
    // Apply starts disabled and is enabled by UpdateApply once some page reports a change.
    if (apply) EnableWindow(apply, FALSE);
  }
  // The Help button is made if any page or the sheet asks for help; Activate then enables it page
  // by page.
  const bool help = (s->flags & PSH_HASHELP) ||
                    std::any_of(s->pages.begin(), s->pages.end(), [](PSP* p) { return (p->Flags() & PSP_HASHELP) != 0; });
  if (help) MakeButton(s, IDHELP, u"&Help", BS_PUSHBUTTON);
  if (Window* w = WindowOf(s->hwnd)) w->defId = IDOK;
  // Tabs follow the order of `pages`, so a tab's index is the page's index.
  for (std::size_t i = 0; i < s->pages.size(); ++i) AddTab(s, s->pages[i], static_cast<int>(i));
  Layout(s);
  return true;
}

void SetTitle(Sheet* s, DWORD style, const void* title, bool unicode) {
  std::u16string text = ResourceText(s->instance, title, unicode);
  // For example, "Mouse" becomes "Mouse Properties". A null title gives just the suffix, or an
  // empty caption without PSH_PROPTITLE.
  if (style & PSH_PROPTITLE) text += u" Properties";
  SetWindowTextW(s->hwnd, text.c_str());
}

void RemovePage(Sheet* s, int index) {
  if (index < 0 || index >= static_cast<int>(s->pages.size())) return;
  PSP* p = s->pages[static_cast<std::size_t>(index)];
  const bool current = index == s->cur;
  // The page leaves `pages` first, and the row count is taken before its tab is deleted, so
  // FitTabRows can compare the two.
  s->pages.erase(s->pages.begin() + index);
  const LRESULT rows = SendMessageW(s->tab, TCM_GETROWCOUNT, 0, 0);
  SendMessageW(s->tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
  FitTabRows(s, rows);
  if (current) {
    // Setting cur to -1 means the removed page is neither asked PSN_KILLACTIVE nor hidden by
    // Activate. For example, removing the current page at index 2 of 3 then shows index min(2, 1)
    // = 1.
    s->cur = -1;
    if (p->hwnd && WindowOf(p->hwnd)) ShowWindow(p->hwnd, SW_HIDE);
    if (!s->pages.empty()) Activate(s, std::min(index, static_cast<int>(s->pages.size()) - 1));
  } else if (s->cur > index) {
    --s->cur;
  }
  // The removed page is destroyed together with its window; the caller's handle is no longer
  // valid.
  DestroyPage(p);
  UpdateApply(s);
}

// Releases what the sheet holds once its window is gone.
void ReleaseSheet(Sheet* s) {
  Sheets().erase(s->hwnd);
  // A sheet destroyed without OK or Cancel still reports ResultOf to a waiting ShowSheet.
  if (s->outcome && !s->outcome->ended) {
    s->outcome->result = ResultOf(s);
    s->outcome->ended = true;
  }
  s->outcome = nullptr;
  const std::vector<PSP*> pages = s->pages;
  s->pages.clear();
  for (PSP* p : pages) {
    // The window handle is cleared, so DestroyPage does not destroy the page window itself.
    p->hwnd = nullptr;
    DestroyPage(p);
  }
  s->dead = true;
}

INT_PTR Answer(HWND hwnd, LONG_PTR value) {
  // A dialog procedure hands back a message result through DWLP_MSGRESULT and returns TRUE so that
  // the value is used.
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, value);
  return TRUE;
}

INT_PTR SheetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // lParam is the Sheet that ShowSheet passed to CreateDialogFromTemplate.
    auto* s = reinterpret_cast<Sheet*>(lp);
    s->hwnd = hwnd;
    // The sheet is registered before InitSheet, so messages sent during setup already find it.
    Sheets()[hwnd] = s;
    // From here on the Sheet belongs to the window, and ShowSheet must not delete it.
    if (s->outcome) s->outcome->initialized = true;
    Hold hold(s);
    if (!InitSheet(s)) return FALSE;
    int start = s->start;
    if (start < 0 || start >= static_cast<int>(s->pages.size())) start = 0;
    // If the start page cannot be shown, every other page is tried in order and the first that
    // activates is kept.
    if (!Activate(s, start) && !s->dead) {
      // A page that cannot be made is skipped for the next that can.
      for (int i = 0; i < static_cast<int>(s->pages.size()) && !s->dead; ++i)
        if (i != start && Activate(s, i)) break;
    }
    // FALSE here because the focus has already been placed by Activate.
    return FALSE;
  }
  Sheet* s = SheetOf(hwnd);
  if (!s) return FALSE;
  Hold hold(s);
  switch (msg) {
    case WM_COMMAND: {
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      switch (LOWORD(wp)) {
        case IDOK:
          // OK closes the sheet only after every page accepts PSN_APPLY.
          if (ApplyAll(s, true) && !s->dead) EndSheet(s);
          return TRUE;
        case IDCANCEL: Cancel(s, false); return TRUE;
        case IDC_PROPSHEET_APPLYNOW: ApplyAll(s, false); return TRUE;
        case IDHELP:
          if (s->cur >= 0) NotifyPage(s, s->pages[static_cast<std::size_t>(s->cur)], PSN_HELP, 0);
          return TRUE;
        default: return FALSE;
      }
    }
    case WM_CLOSE: {
      HWND cancel = Button(s, IDCANCEL);
      // After PSM_CANCELTOCLOSE disables Cancel, the close box does nothing.
      if (cancel && IsWindowEnabled(cancel)) Cancel(s, true);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
      if (!hdr || hdr->hwndFrom != s->tab) return FALSE;
      // TRUE forbids the tab change when the current page refuses to be left.
      if (hdr->code == TCN_SELCHANGING) return Answer(hwnd, KillActive(s) ? FALSE : TRUE);
      if (hdr->code == TCN_SELCHANGE) {
        const int to = static_cast<int>(SendMessageW(s->tab, TCM_GETCURSEL, 0, 0));
        // When the chosen page cannot be shown, the tab selection goes back to the current page.
        if (!Activate(s, to) && !s->dead && s->cur >= 0)
          SendMessageW(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(s->cur), 0);
        return TRUE;
      }
      return FALSE;
    }
    case kMsgSheetNextPage: {
      const int n = static_cast<int>(s->pages.size());
      // A nonzero wp steps backwards, and both directions wrap. With n = 4, backwards from 0 gives
      // (0 + 3) % 4 = 3, and forwards from 3 gives (3 + 1) % 4 = 0.
      if (n > 1) SelectIndex(s, (s->cur + (wp ? n - 1 : 1)) % n);
      return Answer(hwnd, TRUE);
    }
    case PSM_SETCURSEL: {
      auto* page = reinterpret_cast<HPROPSHEETPAGE>(lp);
      // A page handle in lParam wins over the index in wParam.
      const int index = page ? IndexOf(s, page) : static_cast<int>(wp);
      return Answer(hwnd, SelectIndex(s, index) ? TRUE : FALSE);
    }
    case PSM_ADDPAGE:
    case PSM_INSERTPAGE: {
      auto* page = reinterpret_cast<HPROPSHEETPAGE>(lp);
      if (!IsPage(page) || page->owned || s->pages.size() >= MAXPROPPAGES) return Answer(hwnd, FALSE);
      auto at = static_cast<int>(s->pages.size());
      if (msg == PSM_INSERTPAGE) {
        // After an index, or after a page given by its handle.
        if (wp < 0x10000) {
          at = static_cast<int>(std::min<WPARAM>(wp, s->pages.size()));
        } else {
          const int after = IndexOf(s, reinterpret_cast<HPROPSHEETPAGE>(wp));
          if (after < 0) return Answer(hwnd, FALSE);
          at = after + 1;
        }
      }
      page->owned = true;
      ResolveTitle(page);
      s->pages.insert(s->pages.begin() + at, page);
      // Inserting at or before the current page shifts its index up.
      if (s->cur >= at) ++s->cur;
      const LRESULT rows = SendMessageW(s->tab, TCM_GETROWCOUNT, 0, 0);
      AddTab(s, page, at);
      FitTabRows(s, rows);
      return Answer(hwnd, TRUE);
    }
    case PSM_SETCURSELID: return Answer(hwnd, SelectIndex(s, IndexOfId(s, lp)) ? TRUE : FALSE);
    case PSM_IDTOINDEX: return Answer(hwnd, IndexOfId(s, lp));
    case PSM_INDEXTOID: {
      if (wp >= s->pages.size()) return Answer(hwnd, 0);
      PSP* p = s->pages[wp];
      // An indirect page reports its template pointer, a named one reports 0, and one with an
      // integer id reports that id.
      if (!p->indirect.empty()) return Answer(hwnd, reinterpret_cast<LONG_PTR>(p->W()->pResource));
      return Answer(hwnd, p->templateName.empty() ? p->templateId : 0);
    }
    case PSM_REMOVEPAGE: {
      auto* page = reinterpret_cast<HPROPSHEETPAGE>(lp);
      RemovePage(s, page ? IndexOf(s, page) : static_cast<int>(wp));
      return Answer(hwnd, 0);
    }
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
      // The page is identified by its window in wParam. An unknown window changes no flag, but
      // Apply is still updated.
      const int at = IndexOfWindow(s, reinterpret_cast<HWND>(wp));
      if (at >= 0) s->pages[static_cast<std::size_t>(at)]->changed = msg == PSM_CHANGED;
      UpdateApply(s);
      return Answer(hwnd, 0);
    }
    case PSM_QUERYSIBLINGS: {
      const std::vector<PSP*> pages = s->pages;
      for (PSP* p : pages) {
        if (s->dead) break;
        if (!IsPage(p) || !p->hwnd || !WindowOf(p->hwnd)) continue;
        // The first page that answers nonzero stops the walk, and that answer is returned.
        if (const LRESULT r = SendMessageW(p->hwnd, PSM_QUERYSIBLINGS, wp, lp)) return Answer(hwnd, r);
      }
      return Answer(hwnd, 0);
    }
    case PSM_APPLY: return Answer(hwnd, ApplyAll(s, false) ? TRUE : FALSE);
    case PSM_SETTITLEW: SetTitle(s, static_cast<DWORD>(wp), reinterpret_cast<const void*>(lp), true); return TRUE;
    case PSM_SETTITLEA: SetTitle(s, static_cast<DWORD>(wp), reinterpret_cast<const void*>(lp), false); return TRUE;
    case PSM_PRESSBUTTON: {
      int id = 0;
      switch (wp) {
        case PSBTN_OK: id = IDOK; break;
        case PSBTN_CANCEL: id = IDCANCEL; break;
        case PSBTN_APPLYNOW: id = IDC_PROPSHEET_APPLYNOW; break;
        case PSBTN_HELP: id = IDHELP; break;
        default: return Answer(hwnd, FALSE);
      }
      HWND b = Button(s, id);
      // A click is sent only to a button that exists and is enabled, but the answer is TRUE either
      // way.
      if (b && IsWindowEnabled(b)) SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
      return Answer(hwnd, TRUE);
    }
    case PSM_GETTABCONTROL: return Answer(hwnd, reinterpret_cast<LONG_PTR>(s->tab));
    case PSM_GETCURRENTPAGEHWND: {
      // Once the sheet has closed there is no current page.
      if (s->closed || s->cur < 0 || s->cur >= static_cast<int>(s->pages.size())) return Answer(hwnd, 0);
      return Answer(hwnd, reinterpret_cast<LONG_PTR>(s->pages[static_cast<std::size_t>(s->cur)]->hwnd));
    }
    case PSM_CANCELTOCLOSE: {
      if (HWND cancel = Button(s, IDCANCEL)) EnableWindow(cancel, FALSE);
      if (HWND ok = Button(s, IDOK)) SetWindowTextW(ok, u"Close");
      return Answer(hwnd, 0);
    }
    case PSM_RESTARTWINDOWS:
      // A restart request never replaces a pending reboot.
      if (s->restart != ID_PSREBOOTSYSTEM) s->restart = ID_PSRESTARTWINDOWS;
      return Answer(hwnd, 0);
    case PSM_REBOOTSYSTEM: s->restart = ID_PSREBOOTSYSTEM; return Answer(hwnd, 0);
    case PSM_ISDIALOGMESSAGE: {
      auto* m = reinterpret_cast<MSG*>(lp);
      return Answer(hwnd, m ? IsDialogMessageW(hwnd, m) : FALSE);
    }
    case PSM_HWNDTOINDEX: return Answer(hwnd, IndexOfWindow(s, reinterpret_cast<HWND>(wp)));
    case PSM_INDEXTOHWND:
      return Answer(hwnd, wp < s->pages.size() ? reinterpret_cast<LONG_PTR>(s->pages[wp]->hwnd) : 0);
    case PSM_PAGETOINDEX: return Answer(hwnd, IndexOf(s, reinterpret_cast<HPROPSHEETPAGE>(lp)));
    case PSM_INDEXTOPAGE:
      return Answer(hwnd, wp < s->pages.size() ? reinterpret_cast<LONG_PTR>(s->pages[wp]) : 0);
    case PSM_GETRESULT: return Answer(hwnd, s->closed ? s->result : -1);
    // The record is not deleted here. The Hold above deletes it when it unwinds, because
    // ReleaseSheet marks it dead.
    case WM_NCDESTROY: ReleaseSheet(s); return FALSE;
    default: return FALSE;
  }
}

// The sheet's own template: a captioned frame in the first page's font,
// large enough for the largest page. Layout sizes it exactly in pixels.
std::vector<BYTE> SheetTemplate(const DlgTemplateInfo& first, DWORD flags, SIZE page) {
  std::vector<BYTE> out(sizeof(MFP_DLGHEADER));
  MFP_DLGHEADER h{};
  std::memcpy(h.signature, MFP_DLG_SIGNATURE, 4);
  h.version = MFP_DLG_VERSION;
  h.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT;
  if (!(flags & PSH_NOCONTEXTHELP)) h.style |= DS_CONTEXTHELP;
  h.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  h.x = 0;
  h.y = 0;
  // 24 dialog units wider and 50 taller than the largest page, each clamped to the SHORT range.
  h.cx = static_cast<SHORT>(std::min<LONG>(page.cx + 24, 0x7FFF));
  h.cy = static_cast<SHORT>(std::min<LONG>(page.cy + 50, 0x7FFF));
  h.pointSize = first.pointSize;
  h.weight = first.weight;
  h.italic = first.italic;
  h.charset = first.charset;
  if (!first.typeface.text.empty()) {
    h.typeface.offset = static_cast<DWORD>(out.size());
    // The typeface is cut to 31 UTF-16 units and stored right after the header, at length × 2
    // bytes.
    h.typeface.length = static_cast<WORD>(std::min<std::size_t>(first.typeface.text.size(), 31));
    const auto* bytes = reinterpret_cast<const BYTE*>(first.typeface.text.data());
    out.insert(out.end(), bytes, bytes + h.typeface.length * 2);
  }
  // The header is copied in last, once the typeface offset and length are known.
  std::memcpy(out.data(), &h, sizeof h);
  return out;
}

// One view over the ANSI and wide headers. `pages` points at either an array of page records or an
// array of handles, as PSH_PROPSHEETPAGE says.
struct HeaderView {
  DWORD size;
  DWORD flags;
  HWND parent;
  HINSTANCE instance;
  const void* caption;
  UINT nPages;
  UINT nStartPage;
  const void* startPage;
  const void* pages;
  PFNPROPSHEETCALLBACK callback;
};

INT_PTR ShowSheet(const HeaderView& h, bool unicode) {
  std::vector<PSP*> pages;
  // Every page taken so far is destroyed on failure, including handles the caller passed in.
  auto fail = [&pages](DWORD error) -> INT_PTR {
    for (PSP* p : pages) DestroyPage(p);
    SetLastError(error);
    return -1;
  };
  if (h.nPages > MAXPROPPAGES) return fail(ERROR_INVALID_PARAMETER);
  // Take the pages over first: the sheet owns them whether or not it opens.
  if (h.flags & PSH_PROPSHEETPAGE) {
    const auto* at = static_cast<const BYTE*>(h.pages);
    // Records are laid end to end, and each one advances the walk by its own dwSize.
    for (UINT i = 0; i < h.nPages && at; ++i) {
      DWORD size = 0;
      std::memcpy(&size, at, sizeof size);
      HPROPSHEETPAGE p = CreatePage(at, unicode);
      if (!p) return fail(GetLastError());
      pages.push_back(p);
      at += size;
    }
  } else if (h.pages) {
    const auto* handles = static_cast<const HPROPSHEETPAGE*>(h.pages);
    bool bad = false;
    for (UINT i = 0; i < h.nPages; ++i) {
      // An unknown or already owned handle marks the call bad. The good handles are still taken
      // and owned, and the failure path destroys them.
      if (IsPage(handles[i]) && !handles[i]->owned) pages.push_back(handles[i]);
      else bad = true;
    }
    for (PSP* p : pages) p->owned = true;
    if (bad) return fail(ERROR_INVALID_HANDLE);
  }
  if (pages.empty()) return fail(ERROR_INVALID_PARAMETER);
  for (PSP* p : pages) p->owned = true;

  // Every page's template must be there and sound.
  SIZE size{0, 0};
  DlgTemplateInfo first;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    DlgTemplateInfo info;
    if (!PageTemplate(pages[i], &data, &bytes, &info)) return fail(GetLastError());
    if (!(pages[i]->Flags() & PSP_USETITLE)) pages[i]->title = info.caption.text;
    // Width and height are maximised separately: pages of 200 × 100 and 150 × 140 give 200 × 140.
    size.cx = std::max<LONG>(size.cx, info.cx);
    size.cy = std::max<LONG>(size.cy, info.cy);
    // The first page's template supplies the sheet's font.
    if (i == 0) first = std::move(info);
  }

  auto* s = new Sheet;
  s->unicode = unicode;
  s->flags = h.flags;
  s->instance = h.instance;
  s->callback = (h.flags & PSH_USECALLBACK) ? h.callback : nullptr;
  s->pages = pages;
  s->pageSize = size;
  if (h.flags & PSH_USEPSTARTPAGE) {
    const std::u16string want = ResourceText(h.instance, h.startPage, unicode);
    // The start page is matched by title; if several titles match, the last one wins, and no match
    // leaves page 0.
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (pages[i]->title == want) s->start = static_cast<int>(i);
  } else {
    s->start = static_cast<int>(h.nStartPage);
  }
  std::vector<BYTE> tmpl = SheetTemplate(first, h.flags, size);
  // PSCB_PRECREATE gets the template bytes and may change them before the dialog is made.
  if (s->callback) s->callback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(tmpl.data()));
  // The callback may have changed the style; the rest stays ours.
  Outcome outcome;
  s->outcome = &outcome;
  HWND hwnd = CreateDialogFromTemplate(h.instance, tmpl.data(), tmpl.size(), h.parent,
                                       SheetProc, reinterpret_cast<LPARAM>(s), true);
  // SheetProc never took the record, so it is deleted here together with its pages.
  if (!outcome.initialized) {
    // The window never reached its initialisation: the record is still ours.
    if (hwnd && WindowOf(hwnd)) DestroyWindow(hwnd);
    s->outcome = nullptr;
    const std::vector<PSP*> held = s->pages;
    delete s;
    for (PSP* p : held) DestroyPage(p);
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  // The window was destroyed during initialisation. The result comes from whatever ReleaseSheet or
  // EndSheet stored.
  if (!hwnd || !WindowOf(hwnd)) return outcome.ended ? outcome.result : -1;
  if (SheetOf(hwnd)) {
    Sheet* live = SheetOf(hwnd);
    if (h.flags & PSH_PROPTITLE) SetTitle(live, PSH_PROPTITLE, h.caption, unicode);
    else SetTitle(live, 0, h.caption, unicode);
    // PSCB_INITIALIZED is called after the title is set, and only if the sheet still exists.
    if (live->callback) live->callback(hwnd, PSCB_INITIALIZED, 0);
  }
  if (h.flags & PSH_MODELESS) {
    // The Outcome lives in this stack frame, which is about to return, so it is detached before
    // the window handle is returned.
    if (Sheet* live = SheetOf(hwnd)) live->outcome = nullptr;
    if (WindowOf(hwnd)) ShowWindow(hwnd, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(hwnd);
  }
  RunModal(hwnd, h.parent);
  CollectGarbage();
  // `ended` is set by EndSheet or ReleaseSheet; a modal loop that ends without either gives 0.
  return outcome.ended ? outcome.result : 0;
}

}  // namespace

bool IsPropertySheet(HWND hwnd) { return SheetOf(hwnd) != nullptr; }

}  // namespace mfp::user

using namespace mfp::user;

extern "C" HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) { return CreatePage(page, true); }

extern "C" HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page) { return CreatePage(page, false); }

extern "C" BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  if (!IsPage(page)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // An owned page is refused; the sheet that owns it destroys it.
  if (page->owned) {
    // A sheet is showing it; the sheet destroys it when it closes.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DestroyPage(page);
  return TRUE;
}

extern "C" INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
  // Only the exact sizes of the first and second header versions are accepted.
  if (!header || (header->dwSize != PROPSHEETHEADERW_V1_SIZE && header->dwSize != PROPSHEETHEADERW_V2_SIZE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  HeaderView h{header->dwSize, header->dwFlags, header->hwndParent, header->hInstance, header->pszCaption,
               header->nPages, header->nStartPage, header->pStartPage,
               (header->dwFlags & PSH_PROPSHEETPAGE) ? static_cast<const void*>(header->ppsp)
                                                     : static_cast<const void*>(header->phpage),
               header->pfnCallback};
  const INT_PTR r = ShowSheet(h, true);
  CollectGarbage();
  return r;
}

extern "C" INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header) {
  if (!header || (header->dwSize != PROPSHEETHEADERA_V1_SIZE && header->dwSize != PROPSHEETHEADERA_V2_SIZE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  HeaderView h{header->dwSize, header->dwFlags, header->hwndParent, header->hInstance, header->pszCaption,
               header->nPages, header->nStartPage, header->pStartPage,
               (header->dwFlags & PSH_PROPSHEETPAGE) ? static_cast<const void*>(header->ppsp)
                                                     : static_cast<const void*>(header->phpage),
               header->pfnCallback};
  const INT_PTR r = ShowSheet(h, false);
  CollectGarbage();
  return r;
}

namespace mfp::ui {

HWND CurrentPage(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

int CurrentPageIndex(HWND sheet) {
  Sheet* s = SheetOf(sheet);
  // Answers -1 for a window that is not a sheet and for a closed sheet.
  return s && !s->closed ? s->cur : -1;
}

bool SelectPage(HWND sheet, int index) {
  Sheet* s = SheetOf(sheet);
  if (!s) return false;
  // This succeeds only if the sheet still exists afterwards and really moved to `index`, so a page
  // that refuses to be left makes it fail.
  return ChooseTab(s->tab, index) && SheetOf(sheet) && SheetOf(sheet)->cur == index;
}

}  // namespace mfp::ui
