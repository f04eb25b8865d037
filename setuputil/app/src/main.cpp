// mfpsetup: the setup utility's window program. On the desktop display when
// there is one; otherwise headless (driven by automation in scripts).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "listprint/listprint.h"
#include "setupapp/app.h"
#include "setupdata/document.h"
#include "settingsui/settingsui.h"
#include "user/automation.h"
#include "user/display.h"

namespace {

int Usage(FILE* out) {
  std::fputs(
      "usage: mfpsetup [--port COMn --device PATH] [--backup PATH] [--png FOLDER]\n"
      "The setup utility: download the machine's dial directory and settings over the\n"
      "serial link, edit them, save them in data files and upload them again.\n"
      "  --port COMn --device PATH  play COMn (COM1..COM4) with the serial device PATH,\n"
      "                             for example a USB adapter or the simulator's terminal\n"
      "  --device PATH              the same for COM2, the port the utility starts on\n"
      "  --backup PATH              keep the backup data file at PATH instead of\n"
      "                             KORDARIMO.BAK beside the program\n"
      "  --png FOLDER               without a desktop: render the main window to\n"
      "                             FOLDER/mfpsetup.png and exit\n",
      out);
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string port = "COM2";
  std::string device;
  std::string pngFolder;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--help")) return Usage(stdout);
    if (!std::strcmp(arg, "--port") && i + 1 < argc) {
      port = argv[++i];
      if (port.size() != 4 || port.compare(0, 3, "COM") != 0 || port[3] < '1' || port[3] > '4') {
        std::fprintf(stderr, "mfpsetup: --port takes COM1 to COM4\n");
        return 2;
      }
    } else if (!std::strcmp(arg, "--device") && i + 1 < argc) {
      device = argv[++i];
    } else if (!std::strcmp(arg, "--backup") && i + 1 < argc) {
      SetBackupFilePath(argv[++i]);
    } else if (!std::strcmp(arg, "--png") && i + 1 < argc) {
      pngFolder = argv[++i];
    } else {
      return Usage(stderr);
    }
  }
  g_appHooks = AppHooks{SetSettingsUiResources, PrintDirectoryLists, ShowUtilitySetting, ShowTotalCounter, ShowMachineStatus};
  if (!device.empty()) setenv(("MFP_" + port).c_str(), device.c_str(), 1);
  if (!pngFolder.empty()) {
    mfp::ui::SetMode(mfp::ui::Mode::kHeadless);
    const std::string path = pngFolder + "/mfpsetup.png";
    if (RenderSetupUtility(path.c_str()) != 0) {
      std::fprintf(stderr, "mfpsetup: cannot render the main window to %s\n", path.c_str());
      return 1;
    }
    std::printf("mfpsetup: main window drawn in %s\n", path.c_str());
    return 0;
  }
  if (!mfp::ui::UseDesktopDisplay()) {
    std::fputs("mfpsetup: no desktop display (set DISPLAY or WAYLAND_DISPLAY, or use --png FOLDER)\n", stderr);
    return 1;
  }
  return RunSetupUtility(SW_SHOWNORMAL);
}
