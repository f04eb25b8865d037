// The program's life: one instance at a time, the resource module, the
// window class, the main window and the message loop.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "setupapp/app.h"
#include "setupdir/texts.h"
#include "settingsui/settingsui.h"
#include "setupdoc/setupdoc.h"
#include "user/automation.h"
#include "win/com.h"
#include "win/file.h"
#include "win/module.h"
#include "win/windir.h"

namespace {

int g_instanceLock = -1;

// The file dialog the document commands ask through.
int AskForFile(HWND owner, char* path, FileDialogMode mode, LPCSTR title, LPCSTR filter) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = path;
  ofn.nMaxFile = kDocumentPathLimit;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = "DAT";
  if (mode == kFileOpen) {
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    return GetOpenFileNameA(&ofn);
  }
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  return GetSaveFileNameA(&ofn);
}

}  // namespace

void SetProgramResources(HINSTANCE executable, HINSTANCE resources) {
  SetSetupResources(resources);
  SetSettingsUiResources(resources);
  SetAppModules(executable, resources);
  if (g_appHooks.resourcesChosen) g_appHooks.resourcesChosen(resources);
}

namespace {

volatile sig_atomic_t g_raiseRequested = 0;

void OnRaiseSignal(int) { g_raiseRequested = 1; }

}  // namespace

bool AcquireInstanceFlag() {
  if (g_instanceLock >= 0) return false;
  // A lock on a file of the user's Windows folder plays the flag that all
  // instances share; the system drops it when the holder ends, even a
  // crashed one. A second start asks the holder, whom the system names, to
  // come forward, and ends.
  const std::string root = mfp::WindowsRoot();
  mfp::MakeDirs(root);
  const std::string path = root + "/mfpsetup.instance";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;  // no place for the flag: run, as a lone instance would
  // The request's handler is in place before the lock can be seen.
  struct sigaction raise {};
  struct sigaction previous {};
  raise.sa_handler = OnRaiseSignal;
  sigemptyset(&raise.sa_mask);
  raise.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &raise, &previous);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLK, &whole) != 0) {
    struct flock holder = whole;
    if (fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK && holder.l_pid > 0 && holder.l_pid != getpid())
      kill(holder.l_pid, SIGUSR1);
    close(fd);
    sigaction(SIGUSR1, &previous, nullptr);
    return false;
  }
  g_instanceLock = fd;
  return true;
}

void ReleaseInstanceFlag() {
  if (g_instanceLock < 0) return;
  close(g_instanceLock);  // drops the lock
  g_instanceLock = -1;
}

bool TakeRaiseRequest() {
  if (!g_raiseRequested) return false;
  g_raiseRequested = 0;
  return true;
}

namespace {

HINSTANCE g_loadedLibrary = nullptr;

// Everything before the main window: the flag, the modules, the class.
bool StartProgram() {
  if (!AcquireInstanceFlag()) return false;
  HINSTANCE executable = GetModuleHandleA(nullptr);
  // The language library beside the program, when it is there and loads;
  // otherwise the program's own resources.
  HINSTANCE resources = executable;
  char program[1024];
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  std::string library(program, length < sizeof program ? length : 0);
  const size_t slash = library.find_last_of('/');
  library = (slash == std::string::npos ? std::string() : library.substr(0, slash + 1)) + "KORDARIMO.DLL";
  if (HANDLE file = CreateFileA(library.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
      file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    if (HINSTANCE loaded = LoadLibraryA(library.c_str())) resources = g_loadedLibrary = loaded;
  }
  SetProgramResources(executable, resources);
  SetFileDialogFunction(AskForFile);
  if (!RegisterMainClass()) {
    ReleaseInstanceFlag();
    return false;
  }
  CoInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES |
                                                     ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_INTERNET_CLASSES};
  InitCommonControlsEx(&controls);
  return true;
}

void EndProgram() {
  CoUninitialize();
  if (g_windows.menu) DestroyMenu(g_windows.menu);
  g_windows.menu = nullptr;
  if (g_loadedLibrary) FreeLibrary(g_loadedLibrary);
  g_loadedLibrary = nullptr;
  SetFileDialogFunction(nullptr);
  ReleaseInstanceFlag();
}

}  // namespace

int RunSetupUtility(int show) {
  if (!StartProgram()) return 0;
  HWND main = CreateMainWindow(show);
  int code = 0;
  if (main) {
    HACCEL accelerators = LoadMainAccelerators();
    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (accelerators && TranslateAcceleratorA(main, accelerators, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    code = static_cast<int>(msg.wParam);
    if (accelerators) DestroyAcceleratorTable(accelerators);
  }
  EndProgram();
  return code;
}

int RenderSetupUtility(const char* pngPath) {
  if (!StartProgram()) return 0;
  HWND main = CreateMainWindow(SW_SHOWNORMAL);
  const bool drawn = main && mfp::ui::RenderToPng(main, pngPath);
  if (main) DestroyWindow(main);
  mfp::ui::PumpMessages();
  EndProgram();
  return drawn ? 0 : 1;
}
