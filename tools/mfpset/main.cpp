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
#include "setupdoc/setupdoc.h"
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
      "  --backup PATH    the backup file the utility keeps of the last tables\n"
      "                   (default KORDARIMO.BAK beside mfpset when that folder is\n"
      "                   writable, else in ~/.local/share/mfpsetup)\n"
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

// Opens FILE as the document: the derived settings are rebuilt and the
// machine's name and telephone come from block C, where the machine keeps
// them.
bool LoadFile(const std::string& path) {
  if (OpenDocumentFile(path.c_str()) != kDocOk) {
    if (const int error = DocumentFileErrno())
      std::fprintf(stderr, "mfpset: cannot read %s: %s\n", Shown(path).c_str(),
                   error == ENOTSUP ? "not a regular file" : std::strerror(error));
    else
      std::fprintf(stderr, "mfpset: %s is not a readable setup data file\n", Shown(path).c_str());
    return false;
  }
  return true;
}

bool SaveFile(const std::string& path) {
  if (SaveDocumentFile(path.c_str()) == kDocOk) return true;
  const int error = DocumentFileErrno();
  std::fprintf(stderr, "mfpset: cannot write %s: %s\n", Shown(path).c_str(),
               error == ENOTSUP ? "not a regular file" : std::strerror(error ? error : EIO));
  return false;
}

// The command line's port and speed go into the record, which the
// transfers connect with.
void ChooseConnection(const Options& options) {
  if (options.comNumber) g_machineInfo.portIndex = static_cast<BYTE>(options.comNumber - 1);
  if (options.baud) g_machineInfo.baudIndex = options.baud == kBaudRates[0] ? 0 : 1;
}

// Says what went wrong with a transfer; returns the exit code.
int TransferStatus(int result, const Options& options, const VerifyResult& r, bool upload) {
  switch (result) {
    case kDocOk:
      if (options.verify) std::fprintf(stderr, "mfpset: verified: the machine's areas read again match\n");
      return kExitOk;
    case kDocNoConnection:
      std::fprintf(stderr, "mfpset: the machine does not answer on COM%d at %u baud\n", g_machineInfo.portIndex % 4 + 1,
                   kBaudRates[g_machineInfo.baudIndex & 1]);
      return kExitConnect;
    case kDocVerifyFailed:
      if (r.readFailed)
        std::fprintf(stderr, "mfpset: --verify: reading the %s area again failed\n", r.area);
      else
        std::fprintf(stderr, "mfpset: --verify: the %s area read again differs at byte %u: a byte was damaged on the line\n",
                     r.area, r.offset);
      std::fprintf(stderr, upload ? "mfpset: the machine may hold a damaged byte: upload again\n"
                                  : "mfpset: nothing was saved: download again\n");
      return kExitTransfer;
    default:
      return kExitTransfer;
  }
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
  struct Assigned {
    const FieldSpec* field;
    int index;
  };
  std::vector<Assigned> assigned;
  for (const std::string& assignment : assignments) {
    const size_t equals = assignment.find('=');
    int index = 0;
    const FieldSpec* field = equals == std::string::npos ? nullptr : FindField(assignment.substr(0, equals), &index);
    if (!field) {
      std::fprintf(stderr, "mfpset: %s: no such field (see mfpset show)\n", Shown(assignment.substr(0, equals)).c_str());
      return kExitUsage;
    }
    const std::string refused = AssignField(*field, index, assignment.substr(equals + 1), &model);
    if (!refused.empty()) {
      // A secret's value is never repeated on the terminal.
      std::fprintf(stderr, "mfpset: %s: %s\n", assignment.substr(0, equals).c_str(), refused.c_str());
      return kExitRefused;
    }
    touched[field->page] = true;
    assigned.push_back({field, index});
  }
  for (int page = 0; page < kPageCount; ++page)
    if (touched[page]) ApplyPage(static_cast<PageId>(page), model);
  // A value the blocks do not keep in the present state is not reported as
  // set: the file stays as it was.
  static CliModel stored;
  LoadCliModel(&stored);
  bool kept = true;
  for (const Assigned& a : assigned) {
    const std::string message = NotStored(*a.field, a.index, model, stored);
    if (message.empty()) continue;
    std::fprintf(stderr, "mfpset: %s\n", message.c_str());
    kept = false;
  }
  if (!kept) {
    std::fprintf(stderr, "mfpset: nothing was written to %s\n", Shown(path).c_str());
    // The tables go back to the file's, so the backup written at exit
    // holds nothing that was refused.
    LoadFile(path);
    return kExitRefused;
  }
  return SaveFile(path) ? kExitOk : kExitUsage;
}

int CommandDownload(const Options& options, const std::string& path) {
  // An existing file is the document the download replaces; a file that is
  // not a data file is never overwritten. A new file starts on COM2.
  if (access(path.c_str(), F_OK) == 0) {
    if (!LoadFile(path)) return kExitUsage;
  } else {
    ResetMachineInfo();
  }
  ChooseConnection(options);
  VerifyResult r{};
  const int result = DownloadDocument(nullptr, TransferOptions{false, options.verify, &r});
  if (const int status = TransferStatus(result, options, r, false)) return status;
  return SaveFile(path) ? kExitOk : kExitUsage;
}

int CommandUpload(const Options& options, const std::string& path) {
  if (!LoadFile(path)) return kExitUsage;
  ChooseConnection(options);
  VerifyResult r{};
  const int result = UploadDocument(nullptr, TransferOptions{false, options.verify, &r});
  const int status = TransferStatus(result, options, r, true);
  // The file records the blocks as they were sent, also when the check
  // after the upload found a difference.
  if (result == kDocOk || result == kDocVerifyFailed) {
    if (!SaveFile(path) && status == kExitOk) return kExitUsage;
  }
  return status;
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
    } else if (arg == "--backup" && hasValue) {
      SetBackupFilePath(argv[++i]);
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
  if (path.empty() || path.size() >= static_cast<size_t>(kDocumentPathLimit)) {
    std::fprintf(stderr, "mfpset: the file name must have 1 to %d characters\n", kDocumentPathLimit - 1);
    return kExitUsage;
  }
  // The program starts as the setup utility does: the last run's tables,
  // port and speed from the backup, the settings model installed, no
  // document yet.
  StartDocument();
  int status = kExitUsage;
  if (command == "show" && args.size() <= 3) status = CommandShow(options, path, args.size() == 3 ? args[2] : "");
  else if (command == "set" && args.size() >= 3)
    status = CommandSet(path, std::vector<std::string>(args.begin() + 2, args.end()));
  else if (command == "download" && args.size() == 2) status = CommandDownload(options, path);
  else if (command == "upload" && args.size() == 2) status = CommandUpload(options, path);
  else Usage(stderr);
  // As the utility does when it ends: the backup holds the tables.
  if (g_dataPresent) EndDocument();
  return status;
}
