// What the program starter, ShellExecute, the folders and the shell link
// share inside the platform layer.
#pragma once

#include <string>
#include <vector>

#include "win/shell.h"

namespace mfp::shell {

// Splits an argument string as Windows programs split their command line:
// blanks separate arguments; double quotes group (and "" inside quotes is
// one quote); 2n backslashes before a quote are n backslashes and the quote
// groups, 2n+1 are n backslashes and a literal quote; other backslashes are
// kept as they are.
std::vector<std::string> SplitArguments(const std::string& text);

// Starts argv[0] (a file path) with `argv` in `directory` (empty: the
// current one) without a shell, and does not wait for it; no zombie is
// left. Answers 0 once the program runs, else the errno of the failure.
int Spawn(const std::vector<std::string>& argv, const std::string& directory);

// The path of an executable named `name` in PATH, or empty.
std::string FindInPath(const std::string& name);

// Recording mode (see mfp::win::RecordShellRequests).
bool Recording();
void Record(mfp::win::ShellRequest request);

// UTF-16 to the byte strings the platform's ANSI functions take, and back.
std::string Narrow(LPCWSTR text);
std::u16string Widen(const std::string& text);

// Creates a shell link object and answers its interface `riid`
// (CoCreateInstance's half for CLSID_ShellLink).
HRESULT CreateShellLink(REFIID riid, void** object);

// Forgets an item id list that is being freed (com.cpp calls this from
// CoTaskMemFree); true when it was one.
bool ForgetItemList(const void* block);

}  // namespace mfp::shell
