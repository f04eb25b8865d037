// The automation interface's records and answers: expected message boxes,
// dialog scripts, failures, help requests, the mode and the test clock.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <unistd.h>

#include "user_internal.h"
#include "win/shell.h"

namespace mfp::user {
namespace {

// One queued answer for the next message box. An empty text or caption matches any, and `answer`
// must be one of that box's buttons.
struct Expected {
  int answer;
  std::string text;
  std::string caption;
};

// Run on the next modal dialog only when that dialog's title equals `title` exactly.
struct DialogScript {
  std::string title;
  std::function<void(HWND)> script;
};

// Expectations and scripts are used in the order they were queued, and records keep every box and
// help request in order.
struct State {
  ui::Mode mode = ui::Mode::kHeadless;
  std::deque<Expected> expected;
  std::deque<DialogScript> scripts;
  std::vector<ui::MessageBoxRecord> boxes;
  std::vector<ui::HelpRecord> help;
  std::vector<std::string> failures;
  bool shift = false;
};

// Created on first use and never destroyed, so it stays valid for calls made while static objects
// are torn down.
State& S() {
  static auto* state = new State;
  return *state;
}

// The buttons of a message box type, the default first in line.
std::vector<int> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    // MB_OK and any unknown type give a lone OK.
    default: return {IDOK};
  }
}

const char* ButtonName(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    case IDTRYAGAIN: return "Try Again";
    case IDCONTINUE: return "Continue";
    default: return "?";
  }
}

int DefaultButton(UINT type) {
  const std::vector<int> buttons = Buttons(type);
  // The MB_DEFBUTTONn bits shifted down give a zero-based index: MB_YESNO | MB_DEFBUTTON2 gives
  // IDNO, while MB_OKCANCEL | MB_DEFBUTTON3 points past both buttons and falls back to IDOK.
  const std::size_t index = (type & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0];
}

// Terminal mode: the box is printed on standard error; a box with a choice
// reads it from standard input (the first letters of a button name, or a
// number), and takes the default button at the end of input.
int AskTerminal(const std::string& caption, const std::string& text, UINT type) {
  std::cerr << caption << ": " << text << "\n";
  const std::vector<int> buttons = Buttons(type);
  // A box with one button is only printed, and nothing is read.
  if (buttons.size() == 1) return buttons[0];
  const int fallback = DefaultButton(type);
  while (true) {
    std::cerr << "  ";
    for (std::size_t i = 0; i < buttons.size(); ++i)
      std::cerr << "[" << i + 1 << "] " << ButtonName(buttons[i]) << (buttons[i] == fallback ? " (default)" : "") << "  ";
    std::cerr << "> " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
      std::cerr << ButtonName(fallback) << "\n";
      return fallback;
    }
    // An empty line takes the default button.
    if (line.empty()) return fallback;
    // A number is tried before a prefix, and the buttons are tested in order, so with Cancel, Try
    // Again and Continue the input "c" picks Cancel. A line that matches nothing repeats the
    // prompt.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const std::string name = ButtonName(buttons[i]);
      if (line == std::to_string(i + 1)) return buttons[i];
      if (line.size() <= name.size() && strncasecmp(line.c_str(), name.c_str(), line.size()) == 0) return buttons[i];
    }
  }
}

}  // namespace

bool ShiftDown() { return S().shift; }

// Failures are kept until TakeFailures in every mode, and terminal mode also prints them at once.
void RecordFailure(std::string text) {
  if (S().mode == ui::Mode::kTerminal) std::cerr << "error: " << text << "\n";
  S().failures.push_back(std::move(text));
}

bool RunDialogScript(HWND dialog) {
  Window* w = WindowOf(dialog);
  if (!w) return false;
  const std::string title = ToUtf8(w->text);
  auto& scripts = S().scripts;
  // With no script queued the dialog runs unscripted and nothing is recorded.
  if (scripts.empty()) return false;
  // A title mismatch leaves the script queued for a later dialog.
  if (scripts.front().title != title) {
    RecordFailure("modal dialog \"" + title + "\" opened while the next script waits for \"" + scripts.front().title +
                  "\"");
    return false;
  }
  // The script leaves the queue before it runs, so any dialog it opens is matched against the next
  // script.
  auto script = std::move(scripts.front().script);
  scripts.pop_front();
  script(dialog);
  CollectGarbage();
  return true;
}

// The answer is IDCANCEL whenever no valid expectation applies. The front expectation is used up
// even when it fails to match. Every box, answered or not, is recorded with the answer given.
int AnswerMessageBox(HWND, std::u16string_view text16, std::u16string_view caption16, UINT type) {
  const std::string text = ToUtf8(text16), caption = ToUtf8(caption16);
  int answer = IDCANCEL;
  if (S().mode == ui::Mode::kTerminal) {
    answer = AskTerminal(caption, text, type);
  } else if (S().expected.empty()) {
    RecordFailure("unanswered message box \"" + caption + "\": " + text);
  } else {
    const Expected e = S().expected.front();
    S().expected.pop_front();
    const std::vector<int> buttons = Buttons(type);
    if ((!e.text.empty() && e.text != text) || (!e.caption.empty() && e.caption != caption)) {
      RecordFailure("message box \"" + caption + "\": " + text + " -- expected \"" + e.caption + "\": " + e.text);
    } else if (std::find(buttons.begin(), buttons.end(), e.answer) == buttons.end()) {
      RecordFailure("message box \"" + caption + "\": " + text + " -- has no button " + std::to_string(e.answer));
    } else {
      answer = e.answer;
    }
  }
  S().boxes.push_back(ui::MessageBoxRecord{caption, text, type, answer});
  return answer;
}

void RecordHelp(HWND hwnd, std::u16string_view file, UINT command, ULONG_PTR data) {
  S().help.push_back(ui::HelpRecord{hwnd, ToUtf8(file), command, data});
}

// Clears the queues, the records and the Shift flag, but keeps the mode.
void ResetAutomation() {
  State& s = S();
  s.expected.clear();
  s.scripts.clear();
  s.boxes.clear();
  s.help.clear();
  s.failures.clear();
  s.shift = false;
}

void SetShift(bool down) { S().shift = down; }

}  // namespace mfp::user

namespace mfp::ui {

using namespace mfp::user;

void SetMode(Mode mode) { S().mode = mode; }
Mode GetMode() { return S().mode; }

void ExpectMessageBox(int answer, std::string text, std::string caption) {
  S().expected.push_back(Expected{answer, std::move(text), std::move(caption)});
}

void OnDialog(std::string title, std::function<void(HWND)> script) {
  S().scripts.push_back(DialogScript{std::move(title), std::move(script)});
}

std::vector<MessageBoxRecord> MessageBoxes() { return S().boxes; }
std::vector<HelpRecord> HelpRequests() { return S().help; }

// Expectations and scripts left unused are reported as failures and dropped, and input failures
// are added last. The swap hands back every failure and leaves the list empty for the next test.
std::vector<std::string> TakeFailures() {
  State& s = S();
  for (const Expected& e : s.expected) s.failures.push_back("expected message box \"" + e.caption + "\": " + e.text + " never opened");
  for (const DialogScript& d : s.scripts) s.failures.push_back("script for dialog \"" + d.title + "\" never ran");
  TakeInputFailures(&s.failures);
  s.expected.clear();
  s.scripts.clear();
  std::vector<std::string> out;
  out.swap(s.failures);
  return out;
}

// Destroys every top-level window before clearing the modal stack, the queues and the automation
// state.
void Reset() {
  for (HWND h : TopLevelWindows()) DestroyWindow(h);
  ModalStack().clear();
  ResetQueues();
  ResetAutomation();
  ResetInputState();
  CollectGarbage();
  // Under automation a program's shell requests are recorded, not carried out.
  mfp::win::RecordShellRequests(false);
  mfp::win::RecordShellRequests(true);
}

void AdvanceClock(DWORD ms) {
  const ULONGLONG target = ClockNow() + ms;
  // Due timers fire one at a time up to the target. The guard caps the loop at a million firings,
  // so a timer that keeps coming due still lets the clock advance.
  for (int guard = 0; guard < 1000000 && FireNextTimer(target); ++guard) {
  }
  SetClock(target);
  PumpQueue();
  CollectGarbage();
}

ULONGLONG Clock() { return ClockNow(); }

}  // namespace mfp::ui

// The key state comes from the simulated input state, not from a keyboard.
extern "C" SHORT GetKeyState(int vk) { return mfp::user::KeyStateOf(vk); }

// There is no separate asynchronous state, so it answers exactly as GetKeyState does.
extern "C" SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }
