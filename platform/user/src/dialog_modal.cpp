// Modal dialogs: DialogBoxParam runs the dialog's own message loop until
// EndDialog. The stand-in never waits: the loop runs the automation script
// registered for the dialog, dispatches what is queued and lets timers fire
// on the test clock; a dialog still open after that was not answered, which
// is recorded as a failure and answered with IDCANCEL.
#include "user_internal.h"
#include "win/error.h"

namespace mfp::user {
namespace {

// What the dialog says: the texts of its static controls, for the failure
// report of a dialog nobody answered.
std::string Says(HWND dialog) {
  std::string out;
  Window* w = WindowOf(dialog);
  if (!w) return out;
  for (Window* c : w->children) {
    if (!EqualNoCase(c->cls->name, u"Static") || c->text.empty()) continue;
    out += (out.empty() ? "" : " / ") + ToUtf8(c->text);
  }
  return out;
}

}  // namespace

std::vector<HWND>& ModalStack() {
  static auto* stack = new std::vector<HWND>;
  return *stack;
}

INT_PTR RunModal(HWND dialog, HWND owner) {
  // The owner is a top-level window, whatever window the caller named.
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  const bool disableOwner = owner && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  if (Window* w = WindowOf(dialog); w && !w->ended) ShowWindow(dialog, SW_SHOWNORMAL);
  ModalStack().push_back(dialog);
  const std::string title = WindowOf(dialog) ? ToUtf8(WindowOf(dialog)->text) : std::string();
  auto ended = [&] {
    Window* w = WindowOf(dialog);
    return !w || w->ended;
  };
  bool scripted = false;
  if (!ended()) scripted = RunDialogScript(dialog);
  // On a desktop the dialog waits for its person: a real message loop.
  while (DisplayActive() && !ended()) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    DispatchFetched(&msg);
  }
  for (int guard = 0; guard < 100000 && !ended(); ++guard) {
    PumpQueue();
    if (ended() || !HasTimers()) break;
    FireNextTimer(~0ULL);
  }
  ModalStack().pop_back();
  INT_PTR result = IDCANCEL;
  Window* w = WindowOf(dialog);
  if (w && w->ended) {
    result = w->endResult;
  } else if (w) {
    const std::string says = Says(dialog);
    RecordFailure("modal dialog \"" + title + "\" was not answered" + (scripted ? " by its script" : "") +
                  (says.empty() ? "" : ": " + says));
  }
  if (disableOwner && WindowOf(owner)) EnableWindow(owner, TRUE);
  if (WindowOf(dialog)) DestroyWindow(dialog);
  if (owner && WindowOf(owner)) SetActiveWindow(owner);
  return result;
}

}  // namespace mfp::user

using namespace mfp::user;

extern "C" INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  HWND dialog = CreateDialogFromResource(instance, name, owner, proc, param, true);
  if (!dialog) return -1;
  const INT_PTR r = RunModal(dialog, owner);
  CollectGarbage();
  return r;
}

extern "C" INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  std::u16string wide;
  LPCWSTR n = reinterpret_cast<LPCWSTR>(name);
  if (!IS_INTRESOURCE(name)) {
    wide = Widen(name);
    n = wide.c_str();
  }
  HWND dialog = CreateDialogFromResource(instance, n, owner, proc, param, false);
  if (!dialog) return -1;
  const INT_PTR r = RunModal(dialog, owner);
  CollectGarbage();
  return r;
}

extern "C" INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc,
                                           LPARAM param) {
  const std::size_t size = TemplateExtent(tmpl);
  if (!size) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  HWND dialog = CreateDialogFromTemplate(instance, tmpl, size, owner, proc, param, true);
  if (!dialog) return -1;
  const INT_PTR r = RunModal(dialog, owner);
  CollectGarbage();
  return r;
}

extern "C" INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc,
                                           LPARAM param) {
  const std::size_t size = TemplateExtent(tmpl);
  if (!size) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  HWND dialog = CreateDialogFromTemplate(instance, tmpl, size, owner, proc, param, false);
  if (!dialog) return -1;
  const INT_PTR r = RunModal(dialog, owner);
  CollectGarbage();
  return r;
}

// Marks the dialog ended and hides it; a modal loop then returns `result`.
// A modeless dialog is only hidden: its owner destroys it.
extern "C" BOOL EndDialog(HWND dialog, INT_PTR result) {
  Window* w = WindowOf(dialog);
  if (!w) return FALSE;
  w->ended = true;
  w->endResult = result;
  ShowWindow(dialog, SW_HIDE);
  return TRUE;
}
