// The menu loop: popups opened from the bar or by TrackPopupMenu, the
// messages that tell the owner about them, and the script that answers
// them in place of a person.
#include <cstdlib>
#include <deque>
#include <iostream>

#include "menu_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

struct OpenPopup {
  HWND owner;
  HMENU menu;
  POINT screen;      // top-left corner
  int barPosition;   // the bar item it hangs from, -1 for a tracked popup
};

std::vector<OpenPopup>& Open() {
  static auto* open = new std::vector<OpenPopup>;
  return *open;
}
std::deque<std::function<UINT(HMENU)>>& Scripts() {
  static auto* scripts = new std::deque<std::function<UINT(HMENU)>>;
  return *scripts;
}

bool Usable(const MenuItem& it) { return !(it.state & (MF_GRAYED | MF_DISABLED)) && !(it.type & MF_SEPARATOR); }

// Lists the items a person could take, popups flattened with their path.
void Choices(HMENU menu, const std::string& path, int depth, std::vector<std::pair<std::string, UINT>>* out) {
  Menu* m = depth <= kMaxMenuDepth ? MenuOf(menu) : nullptr;
  if (!m) return;
  for (const MenuItem& it : m->items) {
    if (!Usable(it)) continue;
    const std::string label = path + ToUtf8(DisplayText(it.text.substr(0, it.text.find(u'\t')), nullptr));
    if (it.sub) Choices(it.sub, label + " > ", depth + 1, out);
    else out->emplace_back(label, it.id);
  }
}

// Terminal mode: the menu is printed on standard error and a number read
// from standard input; an empty line or the end of input dismisses it.
UINT AskTerminal(HMENU popup) {
  std::vector<std::pair<std::string, UINT>> choices;
  Choices(popup, "", 1, &choices);
  std::cerr << "menu:\n";
  for (std::size_t i = 0; i < choices.size(); ++i) std::cerr << "  [" << i + 1 << "] " << choices[i].first << "\n";
  std::cerr << "  > " << std::flush;
  std::string line;
  if (!std::getline(std::cin, line) || line.empty()) return 0;
  const int n = std::atoi(line.c_str());
  return n >= 1 && static_cast<std::size_t>(n) <= choices.size() ? choices[static_cast<std::size_t>(n) - 1].second : 0;
}

// Where a popup of the given size goes for a point and TPM_ alignment.
POINT Align(POINT at, SIZE size, UINT flags) {
  if (flags & TPM_RIGHTALIGN) at.x -= size.cx;
  else if (flags & TPM_CENTERALIGN) at.x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN) at.y -= size.cy;
  else if (flags & TPM_VCENTERALIGN) at.y -= size.cy / 2;
  return at;
}

}  // namespace

void PostMenuCommand(HWND owner, UINT id) {
  if (WindowOf(owner)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

MenuLoopNotice::MenuLoopNotice(HWND owner, bool tracked, bool notify)
    : owner_(owner), tracked_(tracked), notify_(notify) {
  if (notify_ && WindowOf(owner_)) Send(owner_, WM_ENTERMENULOOP, tracked_ ? TRUE : FALSE, 0, true);
}

MenuLoopNotice::~MenuLoopNotice() {
  if (!notify_ || !WindowOf(owner_)) return;
  Send(owner_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0, true);
  if (WindowOf(owner_)) Send(owner_, WM_EXITMENULOOP, tracked_ ? TRUE : FALSE, 0, true);
}

int OpenBarItem(Window* top) {
  for (const OpenPopup& p : Open()) {
    Window* w = WindowOf(p.owner);
    if (w && w == top && p.barPosition >= 0) return p.barPosition;
  }
  return -1;
}

UINT RunPopup(HWND owner, HMENU popup, UINT flags, POINT screen, int barPosition) {
  const bool notify = !(flags & TPM_NONOTIFY);
  MenuLoopNotice loop(owner, barPosition < 0, notify);
  if (notify) {
    Window* w = WindowOf(owner);
    const HMENU initial = barPosition >= 0 && w ? w->menu : popup;
    Send(owner, WM_INITMENU, reinterpret_cast<WPARAM>(initial), 0, true);
    if (WindowOf(owner) && IsMenu(popup))
      Send(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
           MAKELPARAM(barPosition >= 0 ? barPosition : 0, FALSE), true);
  }
  if (!WindowOf(owner) || !IsMenu(popup)) return 0;
  std::function<UINT(HMENU)> script;
  if (!Scripts().empty()) {
    script = std::move(Scripts().front());
    Scripts().pop_front();
  } else if (DisplayActive()) {
    const POINT corner = Align(screen, PopupSize(popup), flags);
    script = [owner, corner](HMENU menu) { return ChooseOnDesktop(owner, menu, corner); };
  } else if (ui::GetMode() == ui::Mode::kTerminal) {
    script = AskTerminal;
  } else {
    RecordFailure("popup menu opened with no script to answer it (ui::OnPopupMenu)");
    return 0;
  }
  Open().push_back(OpenPopup{owner, popup, Align(screen, PopupSize(popup), flags), barPosition});
  const UINT chosen = script(popup);
  Open().pop_back();
  CollectGarbage();
  if (chosen == 0 || !WindowOf(owner) || !IsMenu(popup)) return 0;

  // Opening the popups on the way to the item, then taking the item.
  std::vector<MenuStep> path;
  if (!PathTo(popup, chosen, &path)) {
    RecordFailure("popup menu script chose " + std::to_string(chosen) + ", which the menu does not hold");
    return 0;
  }
  HMENU level = popup;
  for (const MenuStep& step : path) {
    MenuItem* opener = FindItem(level, static_cast<UINT>(step.position), MF_BYPOSITION);
    if (!opener || !Usable(*opener)) return 0;
    if (notify && WindowOf(owner))
      Send(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(step.menu), MAKELPARAM(step.position, FALSE), true);
    if (!WindowOf(owner) || !IsMenu(step.menu)) return 0;
    level = step.menu;
  }
  MenuItem* item = FindItem(level, chosen, MF_BYCOMMAND);
  return item && Usable(*item) ? chosen : 0;
}

void PaintOpenPopupsOf(Window* top, void (*draw)(Window*, HMENU, POINT)) {
  for (const OpenPopup& p : Open()) {
    Window* w = WindowOf(p.owner);
    if (w && TopLevelOf(w) == top && IsMenu(p.menu)) draw(top, p.menu, p.screen);
  }
}

void ResetPopups() {
  Open().clear();
  Scripts().clear();
}

std::size_t PopupScriptsLeft() { return Scripts().size(); }

// Opens the bar's popup at `position` for the keyboard (Alt, F10 or a
// mnemonic) and posts the chosen command.
void OpenBarPopup(HWND hwnd, int position) {
  Window* w = WindowOf(hwnd);
  if (!w || !w->menu) return;
  HMENU popup = GetSubMenu(w->menu, position);
  if (!popup) return;
  MenuItem* opener = FindItem(w->menu, static_cast<UINT>(position), MF_BYPOSITION);
  if (!opener || !Usable(*opener)) return;
  const RECT r = BarItemRect(w, position);
  const UINT id = RunPopup(hwnd, popup, 0, POINT{r.left, r.bottom}, position);
  if (id) PostMenuCommand(hwnd, id);
}

// The bar item whose mnemonic is `ch`; -1 when none has it.
int BarItemByMnemonic(HWND hwnd, char16_t ch) {
  Window* w = WindowOf(hwnd);
  Menu* bar = w ? MenuOf(w->menu) : nullptr;
  if (!bar) return -1;
  const char16_t want = (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - u'a' + u'A') : ch;
  for (std::size_t i = 0; i < bar->items.size(); ++i) {
    char16_t m = 0;
    DisplayText(bar->items[i].text, &m);
    if (m >= u'a' && m <= u'z') m = static_cast<char16_t>(m - u'a' + u'A');
    if (m && m == want) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace mfp::user

namespace mfp::ui {

void OnPopupMenu(std::function<UINT(HMENU)> script) { mfp::user::Scripts().push_back(std::move(script)); }

}  // namespace mfp::ui

using namespace mfp::user;

extern "C" BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
  if (!MenuOf(menu)) return FALSE;
  if (!WindowOf(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!Open().empty()) {
    SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
    return FALSE;
  }
  const UINT id = RunPopup(owner, menu, flags, POINT{x, y}, -1);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  if (id && !(flags & TPM_NONOTIFY)) PostMenuCommand(owner, id);
  return TRUE;
}

extern "C" BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Menus here close as soon as their script answers, so there is never one
// left open to end.
extern "C" BOOL EndMenu(void) { return TRUE; }
