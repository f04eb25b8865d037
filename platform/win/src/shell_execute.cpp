// ShellExecute: programs run directly, documents, folders and URLs open with
// the desktop's handler.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "shell_internal.h"
#include "win/error.h"
#include "win/sysdir.h"

namespace {

constexpr INT_PTR kOpened = 42;
constexpr DWORD kErrorNoAssociation = 1155;
constexpr const char* kHandler = "xdg-open";

// Codes at or below 32 are failures and also set the last error, with SE_ERR_NOASSOC reported as
// kErrorNoAssociation; any larger code, such as kOpened, is a success and is handed back as the
// instance value.
HINSTANCE Answer(INT_PTR code) {
  if (code <= 32) SetLastError(code == SE_ERR_NOASSOC ? kErrorNoAssociation : static_cast<DWORD>(code));
  return reinterpret_cast<HINSTANCE>(code);
}

// Only ASCII A to Z are lowered; other bytes, including those of multibyte text, are left as they
// are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// "scheme:..." with a scheme of two or more letters; a single letter is a
// drive.
bool IsUrl(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                             text[i] == '-' || text[i] == '.'))
    ++i;
  return i >= 2 && i < text.size() && text[i] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

bool IsAbsolute(const std::string& path) {
  // A backslash counts as a root too, since Windows-style names may still arrive here.
  return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

// True when the system can run the file itself: an ELF image or a script
// that names its interpreter, with the execute permission.
bool IsRunnable(const std::string& path) {
  // The execute permission is checked before the header, so a file without it is never started
  // directly, whatever its contents.
  if (access(path.c_str(), X_OK) != 0) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char head[4] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  if (got >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
  return got >= 2 && head[0] == '#' && head[1] == '!';
}

INT_PTR Launch(mfp::win::ShellRequest request) {
  // In recording mode the request is only stored and success is reported without starting
  // anything.
  if (mfp::shell::Recording()) {
    mfp::shell::Record(std::move(request));
    return kOpened;
  }
  // Spawn's errno becomes a ShellExecute code; any errno not listed reads as out of memory.
  const int error = mfp::shell::Spawn(request.argv, request.directory);
  switch (error) {
    case 0: return kOpened;
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR: return SE_ERR_PNF;
    case ENOEXEC:
    case ELIBBAD: return ERROR_BAD_FORMAT;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    default: return SE_ERR_OOM;
  }
}

}  // namespace

extern "C" HINSTANCE ShellExecuteA(HWND /*hwnd*/, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                   INT show) {
  // A null or empty verb means "open", and verbs match without regard to case.
  const std::string action = verb && *verb ? Lower(verb) : "open";
  if (action != "open" && action != "explore") return Answer(SE_ERR_NOASSOC);
  if (!file || !*file) return Answer(SE_ERR_FNF);

  mfp::win::ShellRequest request;
  request.function = "ShellExecute";
  request.verb = action;
  request.parameters = parameters ? parameters : "";
  request.show = show;
  if (directory && *directory) {
    request.directory = mfp::ResolveFileName(directory, false);
    struct stat st {};
    // A working directory that is missing or not a folder fails as path-not-found before the file
    // is looked at.
    if (stat(request.directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Answer(SE_ERR_PNF);
  }

  const std::string handler = mfp::shell::FindInPath(kHandler);
  const std::string name = file;
  // URLs go only to the desktop handler, only for "open", and the parameters are not passed.
  if (IsUrl(name)) {
    if (action != "open") return Answer(SE_ERR_NOASSOC);
    if (handler.empty()) return Answer(SE_ERR_NOASSOC);
    request.file = name;
    request.argv = {handler, name};
    return Answer(Launch(std::move(request)));
  }

  const std::string joined = !request.directory.empty() && !IsAbsolute(name) ? request.directory + "/" + name : name;
  request.file = mfp::ResolveFileName(joined, false);
  struct stat st {};
  // A missing file reports file-not-found when its folder exists and path-not-found otherwise;
  // "/a/b" checks "/a", "/b" checks "/", and a name without a slash checks ".".
  if (stat(request.file.c_str(), &st) != 0) {
    const std::size_t slash = request.file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : request.file.substr(0, slash ? slash : 1);
    struct stat parent {};
    const bool folderExists = stat(folder.c_str(), &parent) == 0 && S_ISDIR(parent.st_mode);
    return Answer(folderExists ? SE_ERR_FNF : SE_ERR_PNF);
  }
  if (access(request.file.c_str(), R_OK) != 0) return Answer(SE_ERR_ACCESSDENIED);

  // Folders open with the handler for both verbs; "explore" on anything else has no association.
  if (S_ISDIR(st.st_mode)) {
    if (handler.empty()) return Answer(SE_ERR_NOASSOC);
    request.argv = {handler, request.file};
    return Answer(Launch(std::move(request)));
  }
  if (action == "explore") return Answer(SE_ERR_NOASSOC);
  // Runnable files start directly with the split parameters; every other file goes to the handler
  // without them.
  if (S_ISREG(st.st_mode) && IsRunnable(request.file)) {
    request.argv = {request.file};
    for (std::string& arg : mfp::shell::SplitArguments(request.parameters)) request.argv.push_back(std::move(arg));
    return Answer(Launch(std::move(request)));
  }
  if (handler.empty()) return Answer(SE_ERR_NOASSOC);
  request.argv = {handler, request.file};
  return Answer(Launch(std::move(request)));
}

extern "C" HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                   INT show) {
  using mfp::shell::Narrow;
  // Null arguments stay null for ShellExecuteA, so its defaults for a missing verb or directory
  // still apply.
  const std::string v = Narrow(verb), f = Narrow(file), p = Narrow(parameters), d = Narrow(directory);
  return ShellExecuteA(hwnd, verb ? v.c_str() : nullptr, file ? f.c_str() : nullptr,
                       parameters ? p.c_str() : nullptr, directory ? d.c_str() : nullptr, show);
}
