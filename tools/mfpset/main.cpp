// mfpset: review and change the machine settings of a setup data file from
// a Linux terminal, and move them to and from the machine.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "../mfpdir/terminal_text.h"
#include "edit.h"
#include "machinelink/progress.h"
#include "textbar.h"
#include "machinelink/port.h"
#include "setupdata/datafile.h"
#include "setupdata/machine_info.h"
#include "setupdir/texts.h"
#include "setuplink/connect.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setuplink/transfer.h"
#include "setuplink/verify.h"
#include "user/automation.h"
#include "user/msgbox.h"

namespace {

enum ExitCode : int { kExitOk = 0, kExitRefused = 1, kExitUsage = 2, kExitConnect = 3, kExitTransfer = 4 };

struct Options {
  bool showSecrets = false;
  int comNumber = 0;  // 0: the data file's port
  DWORD baud = 0;     // 0: the data file's speed
  bool verify = false;  // read the areas a second time after a transfer and compare
};

void Usage(std::FILE* out) {
  std::fputs(
      "usage: mfpset [options] COMMAND FILE.DAT [ARGS]\n"
      "Reviews and changes the machine settings kept in a setup data file.\n"
      "\n"
      "commands:\n"
      "  show FILE [PAGE]             every settings page the machine's configuration\n"
      "                               offers (or one: machine, paper, copy1, copy2, tx,\n"
      "                               rx, comm, email1, email2, ifax, printer, scanner,\n"
      "                               admin, counters, info), one field a line\n"
      "  set FILE FIELD=VALUE...      change fields by name (as `show` lists them); each\n"
      "                               value is checked as its page checks it, and the\n"
      "                               file is written only when every value is accepted\n"
      "  download FILE                read everything from the machine into FILE\n"
      "  upload FILE                  write FILE's directory and settings to the machine;\n"
      "                               the settings go on top of the machine's current\n"
      "                               blocks, and FILE then holds the blocks as sent\n"
      "\n"
      "options:\n"
      "  --secrets        show the passwords (Memory RX, POP3, administration and\n"
      "                   remote); they are hidden otherwise\n"
      "  --yes            answer Yes when an access number is already another\n"
      "                   section's: that section loses it and its counter\n"
      "  --verify         after download and upload, read every area a second time\n"
      "                   and compare, since the link has no checksum: a download\n"
      "                   then takes about twice as long, an upload a download's\n"
      "                   time more (some 5 s at 38400 baud); a difference exits 4,\n"
      "                   and a download saves nothing\n"
      "  --port COMn      COM1..COM4 (default: the file's, COM2 for a new file)\n"
      "  --speed BAUD     19200 or 38400 (default: the file's)\n"
      "  --device PATH    the device that plays the chosen COM port\n"
      "  --help           show this text\n"
      "\n"
      "Exit status: 0 done, 1 a value refused, 2 usage or file error, 3 no\n"
      "connection, 4 transfer failed.\n",
      out);
}

// Transfers draw a progress bar on a terminal, labelled with the status text.
TextBar g_bar{stderr, "", false};
void StatusToBar(LPCSTR text) { std::snprintf(g_bar.label, sizeof g_bar.label, "%s", text); }

// The link's message boxes, shown by the window system on the terminal.
int MessageToTerminal(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}

bool LoadFile(const std::string& path) {
  if (!ReadDataFile(path.c_str())) {
    if (const int error = DataFileErrno())
      std::fprintf(stderr, "mfpset: cannot read %s: %s\n", Shown(path).c_str(),
                   error == ENOTSUP ? "not a regular file" : std::strerror(error));
    else
      std::fprintf(stderr, "mfpset: %s is not a readable setup data file\n", Shown(path).c_str());
    return false;
  }
  RefreshDerivedSettings();
  return true;
}

bool SaveFile(const std::string& path) {
  if (WriteDataFile(path.c_str())) return true;
  const int error = DataFileErrno();
  std::fprintf(stderr, "mfpset: cannot write %s: %s\n", Shown(path).c_str(),
               error == ENOTSUP ? "not a regular file" : std::strerror(error ? error : EIO));
  return false;
}

int ConnectOrReport(const Options& options) {
  const int com = options.comNumber ? options.comNumber : g_machineInfo.portIndex % 4 + 1;
  const DWORD baud = options.baud ? options.baud : kBaudRates[g_machineInfo.baudIndex & 1];
  g_machineInfo.portIndex = static_cast<BYTE>(com - 1);
  g_machineInfo.baudIndex = baud == kBaudRates[0] ? 0 : 1;
  if (Connect(nullptr, com, baud) != INVALID_HANDLE_VALUE) return kExitOk;
  std::fprintf(stderr, "mfpset: the machine does not answer on COM%d at %u baud\n", com, baud);
  return kExitConnect;
}

int CommandShow(const Options& options, const std::string& path, const std::string& page) {
  if (!LoadFile(path)) return kExitUsage;
  static CliModel model;
  LoadCliModel(&model);
  if (options.showSecrets)
    std::printf("NOTE: secrets are shown (Memory RX, POP3, administration and remote passwords)\n\n");
  if (!ShowSettings(stdout, model, page, options.showSecrets)) {
    std::fprintf(stderr, "mfpset: no page named %s\n", page.c_str());
    return kExitUsage;
  }
  return kExitOk;
}

int CommandSet(const std::string& path, const std::vector<std::string>& assignments) {
  if (!LoadFile(path)) return kExitUsage;
  static CliModel model;
  LoadCliModel(&model);
  bool touched[kPageCount] = {};
  for (const std::string& assignment : assignments) {
    const size_t equals = assignment.find('=');
    int index = 0;
    const FieldSpec* field = equals == std::string::npos ? nullptr : FindField(assignment.substr(0, equals), &index);
    if (!field) {
      std::fprintf(stderr, "mfpset: %s: no such field (see mfpset show)\n", assignment.substr(0, equals).c_str());
      return kExitUsage;
    }
    const std::string refused = AssignField(*field, index, assignment.substr(equals + 1), &model);
    if (!refused.empty()) {
      // A secret's value is never repeated on the terminal.
      std::fprintf(stderr, "mfpset: %s: %s\n", assignment.substr(0, equals).c_str(), refused.c_str());
      return kExitRefused;
    }
    touched[field->page] = true;
  }
  for (int page = 0; page < kPageCount; ++page)
    if (touched[page]) ApplyPage(static_cast<PageId>(page), model);
  return SaveFile(path) ? kExitOk : kExitUsage;
}

// With --verify, reads every area again and compares it with what the
// transfer moved; reports a difference. True when they match or no check
// was asked for.
bool Verified(const Options& options, bool upload) {
  if (!options.verify) return true;
  VerifyResult r{};
  if (VerifyAreas(kVerifyAll, &r)) {
    std::fprintf(stderr, "mfpset: verified: the machine's areas read again match\n");
    return true;
  }
  if (r.readFailed)
    std::fprintf(stderr, "mfpset: --verify: reading the %s area again failed\n", r.area);
  else
    std::fprintf(stderr, "mfpset: --verify: the %s area read again differs at byte %u: a byte was damaged on the line\n",
                 r.area, r.offset);
  std::fprintf(stderr, upload ? "mfpset: the machine may hold a damaged byte: upload again\n"
                              : "mfpset: nothing was saved: download again\n");
  return false;
}

int CommandDownload(const Options& options, const std::string& path) {
  ResetMachineInfo();
  if (int status = ConnectOrReport(options)) return status;
  const int ok = DownloadAll(nullptr);
  const bool verified = !ok || Verified(options, false);
  ClosePort();
  if (!ok || !verified) return kExitTransfer;
  // What the utility does after a full download.
  RefreshDerivedSettings();
  DecodeMachineName(&g_machineInfo, g_storedBlockC);
  return SaveFile(path) ? kExitOk : kExitUsage;
}

int CommandUpload(const Options& options, const std::string& path) {
  if (!LoadFile(path)) return kExitUsage;
  InstallSettingsModel();
  if (int status = ConnectOrReport(options)) return status;
  const int ok = UploadAll(nullptr);
  const bool verified = !ok || Verified(options, true);
  ClosePort();
  if (!ok) return kExitTransfer;
  if (!verified) {
    // The file still records the blocks as they were sent.
    SaveFile(path);
    return kExitTransfer;
  }
  return SaveFile(path) ? kExitOk : kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help") {
      Usage(stdout);
      return kExitOk;
    } else if (arg == "--secrets") {
      options.showSecrets = true;
    } else if (arg == "--verify") {
      options.verify = true;
    } else if (arg == "--yes") {
      g_overwriteAccessNumbers = true;
    } else if (arg == "--port" && hasValue) {
      const std::string port = argv[++i];
      if (port.size() != 4 || port.compare(0, 3, "COM") != 0 || port[3] < '1' || port[3] > '4') {
        std::fprintf(stderr, "mfpset: --port takes COM1..COM4\n");
        return kExitUsage;
      }
      options.comNumber = port[3] - '0';
    } else if (arg == "--speed" && hasValue) {
      const std::string speed = argv[++i];
      if (speed != "19200" && speed != "38400") {
        std::fprintf(stderr, "mfpset: --speed takes 19200 or 38400\n");
        return kExitUsage;
      }
      options.baud = static_cast<DWORD>(std::atoi(speed.c_str()));
    } else if (arg == "--device" && hasValue) {
      const std::string device = argv[++i];
      // Applies to whichever port is used; set for all four.
      for (int n = 1; n <= 4; ++n) setenv(("MFP_COM" + std::to_string(n)).c_str(), device.c_str(), 1);
    } else if (arg.size() > 1 && arg[0] == '-' && arg.find('=') == std::string::npos) {
      std::fprintf(stderr, "mfpset: unknown option %s\n", arg.c_str());
      Usage(stderr);
      return kExitUsage;
    } else {
      args.push_back(arg);
    }
  }
  if (args.size() < 2) {
    Usage(stderr);
    return kExitUsage;
  }
  SelectSetupResources();
  mfp::ui::SetMode(mfp::ui::Mode::kTerminal);
  SetMessageBoxFunction(MessageToTerminal);
  SetStatusTextFunction(StatusToBar);
  ProgressView view = TextBarView(&g_bar);
  if (isatty(STDERR_FILENO)) SetProgressView(&view);
  const std::string& command = args[0];
  const std::string& path = args[1];
  if (command == "show" && args.size() <= 3) return CommandShow(options, path, args.size() == 3 ? args[2] : "");
  if (command == "set" && args.size() >= 3) return CommandSet(path, std::vector<std::string>(args.begin() + 2, args.end()));
  if (command == "download" && args.size() == 2) return CommandDownload(options, path);
  if (command == "upload" && args.size() == 2) return CommandUpload(options, path);
  Usage(stderr);
  return kExitUsage;
}
