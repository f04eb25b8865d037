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
      "usage: mfpsetup [--device PATH] [--backup PATH] [--png FOLDER]\n"
      "The setup utility: download the machine's dial directory and settings over the\n"
      "serial link, edit them, save them in data files and upload them again.\n"
      "  --device PATH              the serial device to use whatever port (COM1..COM4)\n"
      "                             the utility is set to, for example a USB adapter or\n"
      "                             the simulator's terminal (else MFP_COMn, else\n"
      "                             /dev/ttyS<n-1>)\n"
      "  --backup PATH              keep the backup data file at PATH instead of\n"
      "                             KORDARIMO.BAK beside the program\n"
      "  --png FOLDER               without a desktop: render the main window to\n"
      "                             FOLDER/mfpsetup.png and exit\n",
      out);
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string device;
  std::string pngFolder;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--help")) return Usage(stdout);
    if (!std::strcmp(arg, "--device") && i + 1 < argc) {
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
  // The port is chosen in the Machine Information dialog: every one of them
  // reaches the device.
  if (!device.empty())
    for (const char* port : {"MFP_COM1", "MFP_COM2", "MFP_COM3", "MFP_COM4"}) setenv(port, device.c_str(), 1);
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
