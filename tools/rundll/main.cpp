// rundll MODULE,Entry [command line ...]
//
// Loads MODULE and calls Entry(HWND, HINSTANCE, LPSTR commandLine, int show)
// with a hidden window of its own, the module's handle, the remaining
// arguments joined by single spaces, and SW_SHOWDEFAULT. A module named
// without a folder is looked for in the system directory of the Windows root
// first (names match without regard to case), then where the loader looks.
// Message boxes are shown on the terminal. The entry's result is not used.
//
// Exit status: 0 when the entry ran, 1 when the module or the entry could
// not be found, 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "user/automation.h"
#include "user/window.h"
#include "win/error.h"
#include "win/module.h"
#include "win/sysdir.h"

namespace {

// The system's entries answer an int (rundll32 itself ignores it).
using RunDllEntry = int (*)(HWND, HINSTANCE, LPSTR, int);

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: rundll MODULE,ENTRY [COMMAND LINE...]\n"
               "Loads MODULE and calls ENTRY(window, instance, command line, show command),\n"
               "as the platform's rundll32 does. A MODULE without a folder is looked for in\n"
               "the system directory of the Windows root (MFP_WINDIR) first.\n");
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file to load for `name`.
std::string ModulePath(const std::string& name) {
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
    return mfp::ResolveFileName(name, false);
  const std::string inSystem = mfp::ResolveFileName(mfp::SystemDirectory() + "/" + name, false);
  return Exists(inSystem) ? inSystem : name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage(stdout);
    return 0;
  }
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const std::string target = argv[1];
  const std::size_t comma = target.rfind(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == target.size()) {
    std::fprintf(stderr, "rundll: expected MODULE,ENTRY, got \"%s\"\n", target.c_str());
    return 2;
  }
  const std::string module = target.substr(0, comma);
  const std::string entryName = target.substr(comma + 1);
  std::string commandLine;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) commandLine += ' ';
    commandLine += argv[i];
  }

  mfp::ui::SetMode(mfp::ui::Mode::kTerminal);
  const std::string path = ModulePath(module);
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) {
    const DWORD error = GetLastError();
    if (error == ERROR_BAD_EXE_FORMAT)
      std::fprintf(stderr, "rundll: %s is not a loadable module (damaged or truncated)\n", path.c_str());
    else
      std::fprintf(stderr, "rundll: cannot load %s (error %u)\n", path.c_str(), error);
    return 1;
  }
  auto entry = reinterpret_cast<RunDllEntry>(GetProcAddress(library, entryName.c_str()));
  if (!entry) {
    std::fprintf(stderr, "rundll: %s has no entry point %s\n", path.c_str(), entryName.c_str());
    FreeLibrary(library);
    return 1;
  }
  HWND window = CreateWindowExA(0, "STATIC", "rundll", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  entry(window, library, commandLine.data(), SW_SHOWDEFAULT);
  if (window) DestroyWindow(window);
  FreeLibrary(library);
  return 0;
}
