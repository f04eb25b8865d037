// mfpsetup: the setup utility's window program. On the desktop display when
// there is one; otherwise headless (driven by automation in scripts).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "setupapp/app.h"
#include "setupdata/document.h"
#include "win/module.h"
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
      "                             FOLDER/mfpsetup.png and exit (without --backup the\n"
      "                             backup is the user's, in $XDG_DATA_HOME/mfpsetup or\n"
      "                             ~/.local/share/mfpsetup, never beside the program)\n",
      out);
  return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string device;
  std::string pngFolder;
  bool backupGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--help")) return Usage(stdout);
    if (!std::strcmp(arg, "--device") && i + 1 < argc) {
      device = argv[++i];
    } else if (!std::strcmp(arg, "--backup") && i + 1 < argc) {
      SetBackupFilePath(argv[++i]);
      backupGiven = true;
    } else if (!std::strcmp(arg, "--png") && i + 1 < argc) {
      pngFolder = argv[++i];
    } else {
      return Usage(stderr);
    }
  }
  // The port is chosen in the Machine Information dialog: every one of them
  // reaches the device.
  if (!device.empty())
    for (const char* port : {"MFP_COM1", "MFP_COM2", "MFP_COM3", "MFP_COM4"}) setenv(port, device.c_str(), 1);
  if (!pngFolder.empty()) {
    mfp::ui::SetMode(mfp::ui::Mode::kHeadless);
    // A picture is taken from a build or a script, whose program folder is
    // no user's: the backup it reads and writes at its end is the user's
    // own, as for an installed program, never a file beside the program.
    if (!backupGiven) {
      char program[1024];
      const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
      std::string folder(program, length < sizeof program ? length : 0);
      const size_t slash = folder.find_last_of('/');
      folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
      char backup[1024];
      BackupFilePathIn(folder.c_str(), false, backup, sizeof backup);
      SetBackupFilePath(backup);
    }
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
