// mfpctl: connect to the machine, download or upload its directory and
// settings, or move one directory record, from a Linux terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "areafiles.h"
#include "machinelink/block.h"
#include "machinelink/commands.h"
#include "machinelink/port.h"
#include "machinelink/progress.h"
#include "setuplink/connect.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setuplink/texts.h"
#include "setuplink/transfer.h"
#include "setuplink/verify.h"
#include "win/replace_file.h"
#include "textbar.h"
#include "user/automation.h"
#include "user/msgbox.h"

namespace {

// Exit statuses, matching the list at the end of the usage text.
enum ExitCode { kExitOk = 0, kExitTransfer = 1, kExitUsage = 2, kExitConnect = 3 };

struct Options {
  int comNumber = 2;     // COM2, 38400 baud: the setup utility's defaults
  DWORD baud = 38400;
  bool progress = true;
  bool verify = false;  // read the areas a second time and compare
};

// Progress bar on standard error; StatusToBar writes the link's status texts into its label, and
// the progress view draws it.
TextBar g_bar{stderr, "", false};
// Set when the link has already shown its own port error, so that ConnectOrReport adds no second
// message.
bool g_portMessageShown = false;

// Indexed by transfer step, to report which steps completed and which one failed.
const char* const kStepNames[kStepCount] = {
    "One Touch area", "Speed Dial area", "settings block A", "settings block B", "settings block C",
    "option status record", "machine record", "end of upload",
};

void Usage(std::FILE* out) {
  std::fputs(
      "usage: mfpctl [options] COMMAND [ARGS]\n"
      "Transfers the machine's dial directory and settings over the serial link.\n"
      "\n"
      "options:\n"
      "  --port COMn      COM1..COM4 (default COM2)\n"
      "  --speed BAUD     19200 or 38400 (default 38400)\n"
      "  --device PATH    the device that plays the chosen COM port (else MFP_COMn,\n"
      "                   else /dev/ttyS<n-1>)\n"
      "  --no-progress    no progress bar\n"
      "  --verify         after download, upload, get-area and put-area, read the\n"
      "                   areas a second time and compare, since the link has no\n"
      "                   checksum: a download or get-area then takes about twice\n"
      "                   as long, an upload or put-area a download's time more\n"
      "                   (some 5 s at 38400 baud for everything); a difference\n"
      "                   exits 1, and a download saves nothing\n"
      "  --help           show this text\n"
      "\n"
      "commands:\n"
      "  connect                      check that the machine answers\n"
      "  download DIR                 read everything into raw area files in DIR:\n"
      "                               onetouch.bin, speeddial.bin, settings-a.bin,\n"
      "                               settings-b.bin, settings-c.bin, options.bin,\n"
      "                               machine.bin\n"
      "  upload DIR                   write onetouch.bin and speeddial.bin of DIR;\n"
      "                               the settings blocks are read from the machine\n"
      "                               and written back as they are\n"
      "  get-area onetouch|speeddial DIR    read one directory area into DIR\n"
      "  put-area onetouch|speeddial DIR    write one directory area from DIR\n"
      "  read-record onetouch|speeddial N [FILE]\n"
      "                               read record N (1-based); hex on standard\n"
      "                               output, or raw into FILE\n"
      "  write-record onetouch|speeddial N FILE\n"
      "                               write record N from a raw file of 150 or 90\n"
      "                               bytes\n"
      "\n"
      "Exit status: 0 done, 1 transfer failed, 2 usage, 3 no connection.\n",
      out);
}

// The link's message boxes, shown by the window system on the terminal.
int MessageToTerminal(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // The text is compared by content with the link's port error text to learn that the failure has
  // already been explained.
  if (std::strcmp(text, LinkText(kTextPortError)) == 0) g_portMessageShown = true;
  return MessageBoxA(owner, text, caption, type);
}

// snprintf cuts a long status to the label's size and always ends it with a terminator.
void StatusToBar(LPCSTR text) { std::snprintf(g_bar.label, sizeof g_bar.label, "%s", text); }

bool ParseView(const char* text, ListView* view) {
  if (std::strcmp(text, "onetouch") == 0) *view = kListOneTouch;
  else if (std::strcmp(text, "speeddial") == 0) *view = kListSpeedDial;
  else return false;
  return true;
}

bool MakeFolder(const std::string& folder) {
  struct stat st {};
  // An existing path is accepted only if it is a directory; otherwise one level is created, so a
  // missing parent fails.
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return mkdir(folder.c_str(), 0755) == 0;
}

int ConnectOrReport(const Options& options) {
  // Cleared before each attempt so that a message from an earlier connection is not counted.
  g_portMessageShown = false;
  // No owner window; any handle but INVALID_HANDLE_VALUE means the machine answered.
  if (Connect(nullptr, options.comNumber, options.baud) != INVALID_HANDLE_VALUE) return kExitOk;
  if (!g_portMessageShown)
    std::fprintf(stderr, "mfpctl: the machine does not answer on COM%d at %u baud\n", options.comNumber,
                 options.baud);
  return kExitConnect;
}

// With --verify, reads the areas of `scope` again and compares them with
// what the transfer moved; reports a difference. True when they match or
// no check was asked for.
bool Verified(const Options& options, VerifyScope scope, bool upload) {
  if (!options.verify) return true;
  VerifyResult r{};
  // On failure r names the area and tells either that reading it failed or at which byte it first
  // differs.
  if (VerifyAreas(scope, &r)) {
    std::fprintf(stderr, "mfpctl: verified: the machine's areas read again match\n");
    return true;
  }
  if (r.readFailed)
    std::fprintf(stderr, "mfpctl: --verify: reading the %s area again failed\n", r.area);
  else
    std::fprintf(stderr, "mfpctl: --verify: the %s area read again differs at byte %u: a byte was damaged on the line\n",
                 r.area, r.offset);
  std::fprintf(stderr, upload ? "mfpctl: the machine may hold a damaged byte: upload again\n"
                              : "mfpctl: nothing was saved: download again\n");
  return false;
}

// Says which steps of a failed transfer were completed and what became of
// the rest.
void ReportFailure() {
  const TransferReport& r = g_transferReport;
  for (int step = 0; step < kStepCount; ++step) {
    // stepsDone holds bit i for step i: 0b11 means the One Touch and Speed Dial areas completed.
    if (r.stepsDone & (1u << step))
      std::fprintf(stderr, "mfpctl: %s: %s completely\n", kStepNames[step], r.writing ? "written" : "received");
  }
  // A negative failedStep means no step failed partway.
  if (r.failedStep >= 0)
    std::fprintf(stderr, "mfpctl: %s: failed after %u bytes\n", kStepNames[r.failedStep], r.failedBytes);
}

int SaveDownload(const std::string& folder) {
  const AreaFile* files = AreaFiles();
  std::string error;
  int status = kExitOk;
  for (int i = 0; i < kAreaFileCount; ++i) {
    const AreaFile& f = files[i];
    // Completed areas get their real file name, an area that failed partway gets a .partial file
    // of only the bytes that arrived, and areas never started get nothing.
    if (g_transferReport.stepsDone & (1u << i)) {
      if (!WriteAreaFile(folder, f.name, f.data, f.size, &error)) {
        std::fprintf(stderr, "mfpctl: %s\n", error.c_str());
        status = kExitTransfer;
      }
    } else if (g_transferReport.failedStep == i && g_transferReport.failedBytes > 0) {
      // The chunks that arrived before the failure are kept apart, so that
      // they are never mistaken for a whole area.
      const std::string partial = std::string(f.name) + ".partial";
      // A failed partial write prints nothing and does not change the returned status.
      if (WriteAreaFile(folder, partial.c_str(), f.data, g_transferReport.failedBytes, &error))
        std::fprintf(stderr, "mfpctl: the %u bytes that arrived are in %s/%s\n", g_transferReport.failedBytes,
                     folder.c_str(), partial.c_str());
    }
  }
  return status;
}

int CommandDownload(const Options& options, const std::string& folder) {
  if (!MakeFolder(folder)) {
    std::fprintf(stderr, "mfpctl: cannot use folder %s\n", folder.c_str());
    return kExitUsage;
  }
  // ConnectOrReport answers 0 on success, so any non-zero status ends the command.
  if (int status = ConnectOrReport(options)) return status;
  const int ok = DownloadAll(nullptr);
  // Verification runs only after a full download, while the port is still open; a failed download
  // skips it and passes this test.
  const bool verified = !ok || Verified(options, kVerifyAll, false);
  ClosePort();
  // A verify mismatch saves nothing, not even completed areas, as the usage text promises.
  if (!verified) return kExitTransfer;
  // After a failed download the completed and partial areas are still saved first, and then the
  // failure is reported.
  const int saved = SaveDownload(folder);
  if (!ok) {
    ReportFailure();
    return kExitTransfer;
  }
  // A successful download may lack the option status and machine records; this is only noted and
  // not counted as a failure.
  for (int step : {kStepOptions, kStepMachineRecord}) {
    if (!(g_transferReport.stepsDone & (1u << step)))
      std::fprintf(stderr, "mfpctl: note: the machine did not send its %s\n", kStepNames[step]);
  }
  // 1 when any area file could not be written.
  return saved;
}

int CommandUpload(const Options& options, const std::string& folder) {
  std::string error;
  const AreaFile* files = AreaFiles();
  // Both directory files are checked before the machine is touched.
  if (!ReadAreaFile(folder, files[kStepOneTouch].name, files[kStepOneTouch].data, files[kStepOneTouch].size,
                    &error) ||
      !ReadAreaFile(folder, files[kStepSpeedDial].name, files[kStepSpeedDial].data, files[kStepSpeedDial].size,
                    &error)) {
    // A missing file, or one of the wrong size, stops the command as a usage error before the port
    // is opened.
    std::fprintf(stderr, "mfpctl: %s\n", error.c_str());
    return kExitUsage;
  }
  if (int status = ConnectOrReport(options)) return status;
  const int ok = UploadAll(nullptr);
  // Unlike download, the transfer result is checked before the verify result.
  const bool verified = !ok || Verified(options, kVerifyAll, true);
  ClosePort();
  if (!ok) {
    ReportFailure();
    return kExitTransfer;
  }
  if (!verified) return kExitTransfer;
  // An unconfirmed end of upload is only a note, because the data areas were written.
  if (!(g_transferReport.stepsDone & (1u << kStepFinishUpload)))
    std::fprintf(stderr, "mfpctl: note: the machine did not confirm the end of the upload\n");
  return kExitOk;
}

int CommandArea(const Options& options, bool put, ListView view, const std::string& folder) {
  // Area files are indexed by step, so the list chooses the One Touch or the Speed Dial entry.
  const AreaFile& file = AreaFiles()[view == kListSpeedDial ? kStepSpeedDial : kStepOneTouch];
  std::string error;
  // put-area needs its file and get-area a usable folder, both checked before the port is opened.
  if (put && !ReadAreaFile(folder, file.name, file.data, file.size, &error)) {
    std::fprintf(stderr, "mfpctl: %s\n", error.c_str());
    return kExitUsage;
  }
  if (!put && !MakeFolder(folder)) {
    std::fprintf(stderr, "mfpctl: cannot use folder %s\n", folder.c_str());
    return kExitUsage;
  }
  if (int status = ConnectOrReport(options)) return status;
  const int ok = put ? UploadArea(nullptr, view) : DownloadArea(nullptr, view);
  const bool verified = !ok || Verified(options, view == kListSpeedDial ? kVerifySpeedDial : kVerifyOneTouch, put);
  ClosePort();
  if (!ok) {
    ReportFailure();
    return kExitTransfer;
  }
  if (!verified) return kExitTransfer;
  // get-area writes its file only after a successful and verified read.
  if (!put && !WriteAreaFile(folder, file.name, file.data, file.size, &error)) {
    std::fprintf(stderr, "mfpctl: %s\n", error.c_str());
    return kExitTransfer;
  }
  return kExitOk;
}

int CommandRecord(const Options& options, bool write, ListView view, const char* numberText, const char* path) {
  const bool speedDial = view == kListSpeedDial;
  const long records = speedDial ? kSpeedDialRecordCount : kOneTouchRecordCount;
  const DWORD size = speedDial ? kSpeedDialRecordSize : kOneTouchRecordSize;
  char* end = nullptr;
  const long number = std::strtol(numberText, &end, 10);
  // The whole argument must be a number in 1..records: '3x' leaves end on 'x' and an empty text
  // gives 0, so both are refused.
  if (*end || number < 1 || number > records) {
    std::fprintf(stderr, "mfpctl: record number must be 1..%ld\n", records);
    return kExitUsage;
  }
  // Points into the area table (number - 1) * size bytes in: record 3 starts at 2 * size.
  BYTE* record = (speedDial ? g_speedDialTable : g_oneTouchTable) + (number - 1) * size;
  std::string error;
  if (write) {
    const std::string file = path;
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    // The path is split at its last slash for ReadAreaFile: 'rec.bin' is read from '.',
    // 'a/b/rec.bin' as rec.bin in a/b.
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // The file is read straight into the table record, so it must be exactly one record long and
    // the record is left unchanged otherwise.
    if (!ReadAreaFile(folder, name.c_str(), record, size, &error)) {
      std::fprintf(stderr, "mfpctl: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  if (int status = ConnectOrReport(options)) return status;
  const int row = static_cast<int>(number - 1);
  const int ok = write ? UploadRecord(nullptr, view, row) : DownloadRecord(nullptr, view, row);
  ClosePort();
  if (!ok) return kExitTransfer;
  if (write) return kExitOk;
  if (path) {
    // Replaced in one step and owner-only, like the area files.
    if (const int result = mfp::win::ReplaceFileWith(path, record, size)) {
      std::fprintf(stderr, "mfpctl: cannot write %s: %s\n", path,
                   result == ENOTSUP ? "not a regular file" : std::strerror(result));
      return kExitTransfer;
    }
    return kExitOk;
  }
  // Prints 16 hex bytes a line and ends the last line early: 90 bytes give five full lines and one
  // of 10.
  for (DWORD i = 0; i < size; ++i) std::printf("%02X%c", record[i], (i % 16 == 15 || i + 1 == size) ? '\n' : ' ');
  return kExitOk;
}

bool ParsePort(const char* text, int* comNumber) {
  // OR with 0x20 lowers ASCII letters, so COM, com and Com all match; the prefix is optional, so a
  // bare digit is accepted too.
  if ((text[0] | 0x20) == 'c' && (text[1] | 0x20) == 'o' && (text[2] | 0x20) == 'm') text += 3;
  // Exactly one digit from 1 to kComPortCount must remain: 'COM2' or '2' gives 2, and 'COM12' is
  // refused.
  if (text[0] < '1' || text[0] > '0' + kComPortCount || text[1]) return false;
  *comNumber = text[0] - '0';
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const char* device = nullptr;
  int i = 1;
  // Options come before the command; a lone '-' is taken as an option and ends up refused.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return kExitOk;
    }
    if (arg == "--no-progress") {
      options.progress = false;
      continue;
    }
    if (arg == "--verify") {
      options.verify = true;
      continue;
    }
    // Every other option takes a value, an unknown one included, which is rejected only after its
    // value is consumed.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "mfpctl: %s needs a value (see --help)\n", arg.c_str());
      return kExitUsage;
    }
    const char* value = argv[++i];
    if (arg == "--port") {
      if (!ParsePort(value, &options.comNumber)) {
        std::fprintf(stderr, "mfpctl: the port is COM1, COM2, COM3 or COM4\n");
        return kExitUsage;
      }
    } else if (arg == "--speed") {
      // The speed is compared with the link's own baud texts and mapped to kBaudRates by position.
      if (std::strcmp(value, LinkText(kTextBaud19200)) == 0) options.baud = kBaudRates[0];
      else if (std::strcmp(value, LinkText(kTextBaud38400)) == 0) options.baud = kBaudRates[1];
      else {
        std::fprintf(stderr, "mfpctl: the speed is 19200 or 38400\n");
        return kExitUsage;
      }
    } else if (arg == "--device") {
      device = value;
    } else {
      std::fprintf(stderr, "mfpctl: unknown option %s (see --help)\n", arg.c_str());
      return kExitUsage;
    }
  }
  if (i >= argc) {
    Usage(stderr);
    return kExitUsage;
  }
  // The device is passed on through the MFP_COMn variable that the usage text names; setting it
  // after parsing means a --port given after --device still applies.
  if (device) {
    const std::string variable = "MFP_COM" + std::to_string(options.comNumber);
    setenv(variable.c_str(), device, 1);
  }

  // Terminal mode and the message and status hooks are set before any command opens the port, so
  // the link's messages reach the terminal.
  mfp::ui::SetMode(mfp::ui::Mode::kTerminal);
  SetMessageBoxFunction(MessageToTerminal);
  SetStatusTextFunction(StatusToBar);
  ProgressView view = TextBarView(&g_bar);
  // The bar is drawn only when standard error is a terminal, so redirected output stays free of
  // it.
  if (options.progress && isatty(STDERR_FILENO)) SetProgressView(&view);

  const std::string command = argv[i];
  const int rest = argc - i - 1;
  char** args = argv + i + 1;
  ListView list = kListOneTouch;
  if (command == "connect" && rest == 0) {
    const int status = ConnectOrReport(options);
    // The port is closed whether the connection succeeded or not.
    ClosePort();
    if (status == kExitOk) std::printf("machine answers on COM%d at %u baud\n", options.comNumber, options.baud);
    return status;
  }
  if (command == "download" && rest == 1) return CommandDownload(options, args[0]);
  if (command == "upload" && rest == 1) return CommandUpload(options, args[0]);
  // A wrong argument count or an unknown list name falls through to the bad command line message.
  if ((command == "get-area" || command == "put-area") && rest == 2 && ParseView(args[0], &list))
    return CommandArea(options, command == "put-area", list, args[1]);
  if (command == "read-record" && (rest == 2 || rest == 3) && ParseView(args[0], &list))
    return CommandRecord(options, false, list, args[1], rest == 3 ? args[2] : nullptr);
  if (command == "write-record" && rest == 3 && ParseView(args[0], &list))
    return CommandRecord(options, true, list, args[1], args[2]);
  std::fprintf(stderr, "mfpctl: bad command line (see --help)\n");
  return kExitUsage;
}
