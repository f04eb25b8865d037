// cdsetup: the stand-in for the CD's setup programs. mkcd copies it under
// each setup program's name; it opens a window with the title the launcher
// waits for (chosen by the name it was started under) and holds the
// window's signal while the window is open, so the launcher brings its menu
// back once the window closes. It installs nothing.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher.h"
#include "user/display.h"
#include "user/user.h"
#include "win/file.h"
#include "win/module.h"
#include "win/sync.h"

namespace {

struct Title {
  const char* program;  // file name without ".exe", compared without case
  const char16_t* title;
};
constexpr std::array kTitles = {
    Title{"gdiensetup", u"Tavoro Z4100/Z4200 Printer Driver Setup"},
    Title{"pcl6ensetup", u"Tavoro Z4100/Z4200 Printer Driver Setup"},
    Title{"gdichsetup", u"Tavoro Z4100/Z4200 打印驱动安装"},
    Title{"pcl6chsetup", u"Tavoro Z4100/Z4200 打印驱动安装"},
    Title{"ar500enu", u"Acrobat Reader Setup"},
    Title{"ar500chs", u"Acrobat Reader 安装程序"},
};

std::string BaseName(const char* path) {
  std::string name = path;
  if (const std::size_t slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  int holdSeconds = 2;
  const char16_t* title = nullptr;
  const std::string name = BaseName(argv[0]);
  for (const Title& entry : kTitles)
    if (name == entry.program) title = entry.title;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--hold") && i + 1 < argc) holdSeconds = std::atoi(argv[++i]);
  }
  if (!title) {
    std::fprintf(stderr, "cdsetup: started as %s; copy it under a setup program's name (mkcd does)\n", name.c_str());
    return 2;
  }
  const std::u16string signal = cdmenu::WindowSignalName(title);
  HANDLE held = CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(signal.c_str()));

  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = u"CdSetupStandIn";
  RegisterClassW(&wc);
  const bool desktop = mfp::ui::UseDesktopDisplay();
  HWND window = CreateWindowExW(0, wc.lpszClassName, reinterpret_cast<LPCWSTR>(title), WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 420, 160, nullptr, nullptr, wc.hInstance, nullptr);
  CreateWindowExW(0, u"STATIC", u"This stand-in setup program installs nothing. Close it to go back.",
                  WS_CHILD | WS_VISIBLE, 16, 16, 380, 40, window, nullptr, wc.hInstance, nullptr);
  ShowWindow(window, SW_SHOW);
  if (desktop) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  } else {
    // Without a desktop the window stays open for a while, then closes.
    sleep(static_cast<unsigned>(holdSeconds > 0 ? holdSeconds : 0));
    DestroyWindow(window);
  }
  if (held) CloseHandle(held);
  return 0;
}
