// MessageBox and WinHelp: answered and recorded by the automation interface
// (automation.cpp), which also shows message boxes on the terminal.
#include "user_internal.h"

using namespace mfp::user;

// A message box without a caption is titled "Error", as on the platform.
extern "C" int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const int answer = AnswerMessageBox(owner, text ? text : u"", caption ? caption : u"Error", type);
  CollectGarbage();
  return answer;
}

extern "C" int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::u16string t = Widen(text);
  const std::u16string c = caption ? Widen(caption) : std::u16string(u"Error");
  return MessageBoxW(owner, t.c_str(), c.c_str(), type);
}

extern "C" BOOL MessageBeep(UINT) { return TRUE; }

extern "C" BOOL WinHelpW(HWND hwnd, LPCWSTR file, UINT command, ULONG_PTR data) {
  RecordHelp(hwnd, file ? file : u"", command, data);
  return TRUE;
}

extern "C" BOOL WinHelpA(HWND hwnd, LPCSTR file, UINT command, ULONG_PTR data) {
  const std::u16string f = Widen(file);
  RecordHelp(hwnd, f, command, data);
  return TRUE;
}
