// cdmenu: the CD setup launcher. On a desktop it shows the language screen
// and its picture menus; without one, --png renders every screen (with the
// first button of each lit under the mouse) to pictures.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cdmenu_ids.h"
#include "launcher.h"
#include "user/automation.h"
#include "user/display.h"
#include "win/module.h"

namespace {

// Prints the usage text to `out`. Returns 0 when the text was asked for with --help and written to
// stdout, and 2 when it reports a misused command line on stderr.
int Usage(FILE* out) {
  std::fputs(
      "usage: cdmenu [--cd FOLDER] [--png FOLDER]\n"
      "Shows the CD setup launcher on the desktop (DISPLAY or WAYLAND_DISPLAY).\n"
      "  --cd FOLDER    the CD folder (made by mkcd); default: the program's folder\n"
      "  --png FOLDER   without a desktop: render every screen, its first button lit\n"
      "                 under the mouse, to PNG files in FOLDER and exit\n",
      out);
  return out == stdout ? 0 : 2;
}

// Takes the folder of the running program from the /proc/self/exe link, or "." when that link
// cannot be read.
std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

namespace ui = mfp::ui;

// Lights the first button of the screen's layout and renders the screen.
void RenderLit(HWND screen, int firstButton, const std::string& path) {
  // The mouse moves only when the button exists. Advancing the clock by 200 ms lets one hover tick
  // of the screen (its period is 200 ms) light the button before the picture is taken.
  if (HWND button = ui::FindControl(screen, firstButton)) ui::MoveMouse(button);
  ui::AdvanceClock(200);
  ui::RenderToPng(screen, path.c_str());
}

// Renders a modal screen when it opens, then clicks `next` on it.
void RenderThen(const std::string& folder, const char* name, int firstButton, int next) {
  // The handler is registered before the click that opens the screen, so that it is waiting when
  // the "Setup" dialog appears. Clicking `next` then ends that screen and returns to the one below
  // it.
  ui::OnDialog("Setup", [=](HWND screen) {
    RenderLit(screen, firstButton, folder + "/" + name + ".png");
    ui::Click(ui::FindControl(screen, next));
  });
}

// Walks every screen once: menu, specifications, options and each kit, and
// leaves by Exit from the last.
int RenderAll(HINSTANCE instance, const std::string& cd, const std::string& folder) {
  // Null when the language screen cannot be created from its template.
  HWND language = cdmenu::StartLauncher(instance, cd);
  if (!language) return 1;
  RenderLit(language, IDC_CHINESE, folder + "/language.png");
  // The handlers nest in the order the screens open. The menu handler opens specifications, which
  // Back closes, and then options. Options opens each kit in turn.
  ui::OnDialog("Setup", [=](HWND menu) {
    RenderLit(menu, IDC_OPTION, folder + "/menu.png");
    RenderThen(folder, "hwspec", IDC_SPEC_Z4200, IDC_BACK);
    ui::Click(ui::FindControl(menu, IDC_HWSPEC));
    ui::OnDialog("Setup", [=](HWND options) {
      RenderLit(options, IDC_FAXKIT, folder + "/options.png");
      RenderThen(folder, "faxkit", IDC_TWAIN, IDC_BACK);
      ui::Click(ui::FindControl(options, IDC_FAXKIT));
      RenderThen(folder, "pclkit", IDC_PCL_DRIVER, IDC_BACK);
      ui::Click(ui::FindControl(options, IDC_PCLKIT));
      RenderThen(folder, "nickit", IDC_NIC_MANUAL, IDC_BACK);
      ui::Click(ui::FindControl(options, IDC_NICKIT));
      // The last kit leaves by Exit instead of Back. Exit sets the exit flag, so options, the menu
      // and finally the language screen each close in turn, and the language screen posts the
      // quit.
      RenderThen(folder, "ifaxkit", IDC_IFAX_MANUAL, IDC_EXIT);
      ui::Click(ui::FindControl(options, IDC_IFAXKIT));
    });
    ui::Click(ui::FindControl(menu, IDC_OPTION));
  });
  // The English button works only when english.dll was loaded; otherwise Chinese is used.
  const int choice = cdmenu::EnglishAvailable() ? IDC_ENGLISH : IDC_CHINESE;
  ui::Click(ui::FindControl(language, choice));
  // Reported failures are printed but do not decide the exit code. Only a posted quit does.
  for (const std::string& failure : ui::TakeFailures()) std::fprintf(stderr, "cdmenu: %s\n", failure.c_str());
  std::printf("cdmenu: pictures written to %s\n", folder.c_str());
  return cdmenu::QuitPosted() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cd, png;
  // --cd or --png given as the last argument, with no folder after it, counts as misuse, and so
  // does any unknown argument.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) return Usage(stdout);
    if (!std::strcmp(argv[i], "--cd") && i + 1 < argc) cd = argv[++i];
    else if (!std::strcmp(argv[i], "--png") && i + 1 < argc) png = argv[++i];
    else return Usage(stderr);
  }
  if (cd.empty()) cd = ProgramFolder();
  std::error_code ec;
  if (!std::filesystem::is_directory(cd, ec)) {
    std::fprintf(stderr, "cdmenu: %s is not a folder\n", cd.c_str());
    return 1;
  }
  cd = std::filesystem::absolute(cd, ec).string();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!png.empty()) {
    std::filesystem::create_directories(png, ec);
    // Headless mode is set before the launcher starts, so every screen is created without a
    // desktop.
    ui::SetMode(ui::Mode::kHeadless);
    return RenderAll(instance, cd, png);
  }
  if (!ui::UseDesktopDisplay()) {
    std::fputs("cdmenu: no desktop display (set DISPLAY or WAYLAND_DISPLAY, or use --png FOLDER)\n", stderr);
    return 1;
  }
  const int code = cdmenu::RunLauncher(instance, cd);
  // A normal quit gives 0, from PostQuitMessage(0). So a code of 1 with no quit posted means the
  // language screen was never created.
  if (code == 1 && !cdmenu::QuitPosted())
    std::fputs("cdmenu: cannot create the language screen (is cdmenu.res beside the program?)\n", stderr);
  return code;
}
