// What the launcher's buttons do: open manuals, start the CD's setup
// programs and wait for their windows, install the scanner source and the
// setup utility by expanding their files into place.
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "cdmenu_ids.h"
#include "launcher.h"
#include "user/msgbox.h"
#include "win/codepage.h"
#include "win/com.h"
#include "win/error.h"
#include "win/lz.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/shell.h"
#include "win/shlink.h"
#include "win/sync.h"
#include "win/sysdir.h"
#include "win/windir.h"

namespace cdmenu {
namespace fs = std::filesystem;
namespace {

// The setup program being waited for.
struct Wait {
  HWND screen = nullptr;
  std::u16string title;
  int phase = 0;  // 0: waiting for the window to appear, 1: for it to go
};
Wait g_wait;

std::string String(int id) {
  std::array<char, 512> text{};
  LoadStringA(ProgramInstance(), static_cast<UINT>(id), text.data(), static_cast<int>(text.size()));
  return text.data();
}

std::u16string WideString(int id) {
  std::array<char16_t, 256> text{};
  LoadStringW(ProgramInstance(), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(text.data()),
              static_cast<int>(text.size()));
  return text.data();
}

void Tell(HWND screen, int textId) { MessageBoxA(screen, String(textId).c_str(), String(IDS_CAPTION).c_str(), MB_OK); }

bool IsEnglish() { return CurrentLanguage() == Language::kEnglish; }

// The language folder of the CD that holds the installed files.
std::string LanguageFolder() { return IsEnglish() ? "English" : "Chinese"; }

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// "%s" in a message replaced by `path`; the message comes from our own
// string table, the path from outside, so the path is never read as a
// format.
std::string WithPath(const std::string& message, const std::string& path) {
  const std::size_t at = message.find("%s");
  return at == std::string::npos ? message : message.substr(0, at) + path + message.substr(at + 2);
}

// The reader registered under App Paths: the first value whose data names
// an ".exe", when that file exists; empty otherwise.
std::string FindReader() {
  const std::string key = String(IDS_APP_PATHS) + "AcroRd32.exe";
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return {};
  std::string reader;
  for (DWORD index = 0;; ++index) {
    std::array<char, 256> name{};
    std::array<BYTE, MAX_PATH + 1> data{};
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD dataLength = MAX_PATH;  // one byte stays free for the terminator
    DWORD type = 0;
    const LSTATUS status =
        RegEnumValueA(handle, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
    if (status == ERROR_MORE_DATA) continue;  // too long to be a reader's path
    if (status != ERROR_SUCCESS) break;
    data[dataLength < data.size() ? dataLength : data.size() - 1] = 0;
    const std::string value(reinterpret_cast<const char*>(data.data()));
    if (value.find(".exe") == std::string::npos && value.find(".EXE") == std::string::npos) continue;
    if (IsFile(mfp::ResolveFileName(value, false))) reader = value;
    break;
  }
  RegCloseKey(handle);
  return reader;
}

// Expands `source` (compressed or plain) to `destination`. The expansion
// goes to a file beside the destination that replaces it only when complete,
// so a damaged source never leaves a broken file in place of a good one.
bool CopyExpanded(const std::string& source, const std::string& destination) {
  std::string from = source;
  std::string partial = destination + ".part";
  OFSTRUCT in{}, out{};
  const INT src = LZOpenFileA(from.data(), &in, OF_READ);
  if (src < 0) return false;
  const INT dst = LZOpenFileA(partial.data(), &out, OF_CREATE);
  if (dst < 0) {
    LZClose(src);
    return false;
  }
  const LONG copied = CopyLZFile(src, dst);
  LZClose(src);
  LZClose(dst);
  std::error_code ec;
  if (copied < 0) {
    fs::remove(partial, ec);
    return false;
  }
  fs::rename(partial, destination, ec);
  if (ec) fs::remove(partial, ec);
  return !ec;
}

// On this platform a program's or shared object's resources live in a
// companion module beside it ("name.res"); it travels with the file.
void CopyCompanion(const std::string& source, const std::string& destination) {
  const std::string companion = fs::path(source).replace_extension(".res").string();
  if (IsFile(companion)) CopyExpanded(companion, fs::path(destination).replace_extension(".res").string());
}

void MakeShortcut(const std::string& link, const std::string& target, const std::string& description) {
  CoInitialize(nullptr);
  IShellLinkA* shell = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&shell)))) {
    shell->SetPath(target.c_str());
    shell->SetDescription(description.c_str());
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      std::u16string wide;
      wide.resize(link.size() + 1);
      const int n = MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, reinterpret_cast<LPWSTR>(wide.data()),
                                        static_cast<int>(wide.size()));
      if (n > 0) file->Save(reinterpret_cast<LPCWSTR>(wide.c_str()), TRUE);
      file->Release();
    }
    shell->Release();
  }
  CoUninitialize();
}

// The Start menu's program folder for the setup utility, created when
// missing; empty when the shell cannot give it.
std::string ProgramsFolder() {
  PIDLIST_ABSOLUTE list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &list))) return {};
  std::array<char, MAX_PATH> path{};
  const BOOL ok = SHGetPathFromIDListA(list, path.data());
  ILFree(list);
  if (!ok) return {};
  const std::string folder = std::string(path.data()) + "/" + String(IDS_RIMO_FOLDER);
  return mfp::MakeDirs(folder) ? folder : std::string();
}

void ReplaceShortcut(const std::string& name, const std::string& target) {
  const std::string folder = ProgramsFolder();
  if (folder.empty()) return;
  const std::string link = folder + "/" + name + ".lnk";
  std::error_code ec;
  fs::remove(link, ec);
  MakeShortcut(link, target, name);
}

void MakeExecutable(const std::string& path) {
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
}

bool WindowPresent(const std::u16string& title) {
  if (FindWindowW(nullptr, reinterpret_cast<LPCWSTR>(title.c_str()))) return true;
  const std::u16string signal = WindowSignalName(title);
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, reinterpret_cast<LPCWSTR>(signal.c_str()));
  if (!mutex) return false;
  CloseHandle(mutex);
  return true;
}

}  // namespace

std::string CdPath(const std::string& relative) {
  fs::path path = CdFolder();
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find_first_of("\\/", start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    std::string match = part;
    std::error_code ec;
    if (!fs::exists(path / part, ec)) {
      for (fs::directory_iterator it(path, ec), last; !ec && it != last; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EqualNoCase(name, part)) {
          match = name;
          break;
        }
      }
    }
    path /= match;
  }
  return path.string();
}

std::u16string WindowSignalName(const std::u16string& title) {
  std::u16string name = u"window-";
  for (char16_t c : title) name.push_back(c == u'/' || c == u'\\' ? u'_' : c);
  return name;
}

void OpenManual(HWND screen, int stringId) {
  const std::string relative = std::string(IsEnglish() ? "english\\" : "chinese\\") + String(stringId) + ".PDF";
  const std::string path = CdPath(relative);
  if (!IsFile(path)) {
    MessageBoxA(screen, WithPath(String(IDS_NOT_FOUND), path).c_str(), String(IDS_CAPTION).c_str(), MB_OK);
    return;
  }
  const auto opened = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOW));
  if (opened > 32) return;
  const std::string reader = FindReader();
  if (reader.empty()) {
    Tell(screen, IDS_NO_READER);
    return;
  }
  const std::string command = reader + " \"" + path + "\"";
  WinExec(command.c_str(), SW_SHOW);
}

bool RunSetup(HWND screen, SetupProgram program) {
  const bool english = IsEnglish();
  std::string folder;
  int programId = 0, titleId = 0;
  switch (program) {
    case SetupProgram::kHostDriver:
      folder = english ? "english\\gdi" : "chinese\\gdi";
      programId = english ? IDS_GDI_EN : IDS_GDI_CH;
      titleId = english ? IDS_DRIVER_TITLE_EN : IDS_DRIVER_TITLE_CH;
      break;
    case SetupProgram::kPclDriver:
      folder = english ? "english\\pcl" : "chinese\\pcl";
      programId = english ? IDS_PCL_EN : IDS_PCL_CH;
      titleId = english ? IDS_DRIVER_TITLE_EN : IDS_DRIVER_TITLE_CH;
      break;
    case SetupProgram::kAcrobat:
      programId = english ? IDS_ACROBAT_EN : IDS_ACROBAT_CH;
      titleId = english ? IDS_ACROBAT_TITLE_EN : IDS_ACROBAT_TITLE_CH;
      break;
  }
  if (!folder.empty()) {
    std::error_code ec;
    fs::current_path(CdPath(folder), ec);
  }
  const std::string path = CdPath(String(programId) + ".exe");
  if (!IsFile(path)) return false;
  ShowWindow(screen, SW_HIDE);
  // Quoted, so that a CD folder with spaces in its name names one program.
  const std::string command = "\"" + path + "\"";
  if (WinExec(command.c_str(), SW_SHOW) <= 31) {
    // Nothing started, so no window will ever come: the menu comes back.
    ShowWindow(screen, SW_SHOW);
    return false;
  }
  g_wait = Wait{screen, WideString(titleId), 0};
  SetTimer(screen, kWaitTimer, 1000, nullptr);
  return true;
}

void OnWaitTick(HWND screen) {
  if (screen != g_wait.screen) {
    KillTimer(screen, kWaitTimer);
    return;
  }
  const bool present = WindowPresent(g_wait.title);
  if (g_wait.phase == 0) {
    if (present) g_wait.phase = 1;
    return;
  }
  if (present) return;
  KillTimer(screen, kWaitTimer);
  g_wait = Wait{};
  ShowWindow(screen, SW_SHOW);
}

HWND WaitingScreen() { return g_wait.screen; }

bool InstallTwain(HWND screen) {
  std::array<char, MAX_PATH> windows{};
  GetWindowsDirectoryA(windows.data(), static_cast<UINT>(windows.size()));
  const std::string target = std::string(windows.data()) + "/twain_32/korda";
  bool ok = mfp::MakeDirs(target);
  for (const char* name : {"mfpscan.DS", "korda.hlp", "korda.dll"}) {
    if (!ok) break;
    const std::string source = CdPath(LanguageFolder() + "\\twain\\" + name);
    const std::string destination = target + "/" + name;
    ok = CopyExpanded(source, destination);
    if (ok && std::strcmp(name, "mfpscan.DS") == 0) CopyCompanion(source, destination);
  }
  Tell(screen, ok ? IDS_TWAIN_OK : IDS_TWAIN_FAILED);
  return ok;
}

bool InstallSetupUtility(HWND screen) {
  // The Windows directory's drive: on this platform the Windows root is the
  // top of everything the system installs, so it plays the drive.
  std::array<char, MAX_PATH> windows{};
  GetWindowsDirectoryA(windows.data(), static_cast<UINT>(windows.size()));
  const std::string target = std::string(windows.data()) + "/" + String(IDS_RIMO_FOLDER);
  bool ok = mfp::MakeDirs(target);
  const std::array<const char*, 3> names = {"mfpsetup.exe", "Kordarimo.hlp", "Kordarimo.dll"};
  for (std::size_t i = 0; ok && i < names.size(); ++i) {
    const std::string source = CdPath(LanguageFolder() + "\\rimo\\" + names[i]);
    const std::string destination = target + "/" + names[i];
    ok = CopyExpanded(source, destination);
    if (!ok) break;
    if (i == 0) {
      MakeExecutable(destination);
      CopyCompanion(source, destination);
      ReplaceShortcut(String(IDS_RIMO_LINK), destination);
    } else if (i == 1) {
      ReplaceShortcut(String(IDS_RIMO_HELP_LINK), destination);
    }
  }
  Tell(screen, ok ? IDS_RIMO_OK : IDS_RIMO_FAILED);
  return ok;
}

}  // namespace cdmenu
