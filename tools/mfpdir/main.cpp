// mfpdir: the machine's fax directory from a Linux terminal. Downloads the
// directory and settings into the setup utility's data file, lists and edits
// the One Touch keys, Speed Dial numbers and Groups in it with the setup
// utility's own rules, and uploads it again.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "../mfpctl/textbar.h"
#include "machinelink/block.h"
#include "machinelink/port.h"
#include "setupdata/datafile.h"
#include "setupdata/document.h"
#include "setupdoc/setupdoc.h"
#include "setupdata/machine_info.h"
#include "setupdir/entry.h"
#include "setupdir/groups.h"
#include "setupsettings/codec.h"
#include "setupsettings/model.h"
#include "terminal_text.h"
#include "setupdir/texts.h"
#include "setuplink/connect.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "setuplink/verify.h"
#include "tool.h"
#include "user/automation.h"
#include "user/msgbox.h"

// Run-wide switches shared with the other command files: main sets yes and verify from --yes and
// --verify before any command runs, MessageToTerminal reads yes to answer questions, and Options
// and TransferStatus read verify.
RunSettings g_run;

namespace {

std::string g_filePath;  // the data file named on the command line
// The progress bar on stderr: StatusToBar writes the utility's status texts into its label, and
// main hands it to the progress view only when progress is wanted and stderr is a terminal.
TextBar g_bar{stderr, "", false};
// Set when the utility has shown its port error box, so that TransferStatus does not report the
// same missing answer a second time; ChooseConnection clears it before each transfer.
bool g_portMessageShown = false;

// Written to stdout for --help (exit 0) and to stderr when the command or file is missing (exit
// 2).
void Usage(std::FILE* out) {
  std::fputs(
      "usage: mfpdir [options] COMMAND FILE [ARGS] [FIELD OPTIONS]\n"
      "Keeps the machine's fax directory (One Touch keys 01..27, Speed Dial\n"
      "numbers 001..100, Groups) in a setup data file (.DAT), edits it with the\n"
      "setup utility's rules and moves it to and from the machine.\n"
      "\n"
      "options (before COMMAND):\n"
      "  --port COMn      port for download and upload (default: the file's, else COM2)\n"
      "  --speed BAUD     19200 or 38400 (default: the file's, else 38400)\n"
      "  --device PATH    the device to use whatever the port (else MFP_COMn, else\n"
      "                   /dev/ttyS<n-1>)\n"
      "  --backup PATH    the backup file (default KORDARIMO.BAK beside mfpdir when\n"
      "                   that folder is writable, else in ~/.local/share/mfpsetup)\n"
      "  --yes            answer Yes when a key's Group or entry would be overwritten\n"
      "  --verify         after download, upload, get and put of areas, read the\n"
      "                   areas a second time and compare, since the link has no\n"
      "                   checksum: a download then takes about twice as long, an\n"
      "                   upload a download's time more (some 5 s at 38400 baud);\n"
      "                   a difference exits 1, and a download saves nothing\n"
      "  --no-progress    no progress bar\n"
      "  --help           show this text\n"
      "\n"
      "commands:\n"
      "  new FILE                       write a data file with an empty directory\n"
      "  download FILE                  read directory and settings from the machine\n"
      "  upload FILE                    write directory and settings to the machine\n"
      "  get FILE onetouch|speeddial|group [N]\n"
      "                                 read one list's area (or its record N) from\n"
      "                                 the machine into FILE\n"
      "  put FILE onetouch|speeddial|group [N]\n"
      "                                 write one list's area (or its record N) of\n"
      "                                 FILE to the machine\n"
      "  list FILE onetouch|speeddial|group\n"
      "                                 the directory as the setup utility lists it\n"
      "  members FILE N                 the members of the Group on One Touch key N\n"
      "  set FILE onetouch|speeddial N [--fax NUMBER | --email ADDRESS]\n"
      "      [--name TEXT] [--sub DIGITS] [--sid DIGITS] [--hour H] [--minute M]\n"
      "      [--speed 9.6K|14.4K|33.6K] [--encode MH|MR|MMR]\n"
      "                                 register or edit an entry (a number ending\n"
      "                                 in '+' makes a combination key)\n"
      "  group FILE N [--name TEXT] [--add onetouch:K|speeddial:K]...\n"
      "      [--remove onetouch:K|speeddial:K]...\n"
      "                                 register or edit the Group on One Touch key N\n"
      "                                 (adding a Group adds its members)\n"
      "  delete FILE onetouch|speeddial|group N\n"
      "  copy FILE onetouch|speeddial|group FROM TO\n"
      "  cut FILE onetouch|speeddial|group FROM TO\n"
      "  info FILE [--name TEXT] [--phone NUMBER] [--port COMn] [--speed BAUD]\n"
      "                                 show or edit the machine information\n"
      "  print FILE [onetouch|speeddial|group] [--printer NAME]\n"
      "                                 print the lists (all three unless one is\n"
      "                                 named) as the setup utility prints them, on\n"
      "                                 NAME or the printer chosen in the print dialog\n"
      "\n"
      "examples:\n"
      "  mfpdir --port COM1 download office.dat\n"
      "  mfpdir list office.dat onetouch\n"
      "  mfpdir set office.dat speeddial 12 --fax 0312345678 --name \"BRANCH\" --speed 14.4K\n"
      "  mfpdir set office.dat onetouch 6 --email sales@example.com --name SALES --encode MMR\n"
      "  mfpdir group office.dat 8 --name TEAM --add onetouch:1 --add speeddial:12\n"
      "  mfpdir upload office.dat\n"
      "  mfpdir print office.dat speeddial --printer \"Office Laser\"\n"
      "\n"
      "Exit status: 0 done, 1 transfer failed, 2 refused, 3 no connection,\n"
      "4 the data file cannot be read or written.\n",
      out);
}

// The utility's message boxes, shown by the window system on the terminal; a
// Yes/No question is answered by the command line (--yes) instead of a prompt.
int MessageToTerminal(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Matching the exact resource text records that the user has already been told why the port
  // failed.
  if (std::strcmp(text, SetupText(IDS_PORT_ERROR)) == 0) g_portMessageShown = true;
  std::string shown = text;
  // Each newline gets two spaces after it, so continued lines stand indented under the "mfpdir:"
  // line; the search goes on from at + 2 so that it never finds the newline it has just handled,
  // e.g. "A\nB" becomes "A\n  B".
  for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 2)) shown.replace(at, 1, "\n  ");
  // A Yes/No question never waits for input: the answer comes from --yes and is printed, so that
  // the output shows which way each overwrite went.
  if (type == kMessageYesNo) {
    std::fprintf(stderr, "mfpdir: %s: %s\n", caption, shown.c_str());
    std::fprintf(stderr, "mfpdir: %s\n", g_run.yes ? "answered Yes (--yes)" : "answered No (use --yes to overwrite)");
    return g_run.yes ? kAnswerYes : kAnswerNo;
  }
  // Any other box goes to the window system with the original, unindented text.
  return MessageBoxA(owner, text, caption, type);
}

// snprintf cuts the text to the label's size and always ends it with a zero.
void StatusToBar(LPCSTR text) { std::snprintf(g_bar.label, sizeof g_bar.label, "%s", text); }

// The file dialog of the command line: the file named on it.
int FileFromCommandLine(HWND, char* path, FileDialogMode, LPCSTR, LPCSTR) {
  // main refuses paths of kDocumentPathLimit characters or more, so the whole path fits here;
  // returning 1 acts as if the user confirmed the dialog.
  std::snprintf(path, kDocumentPathLimit, "%s", g_filePath.c_str());
  return 1;
}

// Accepts "COM3", "com3" or a bare "3" and gives the index 0..3; "COM5", "COM12" or "" are
// refused, because a second character after the digit fails the text[1] test.
bool ParsePort(const char* text, int* index) {
  if (strncasecmp(text, "com", 3) == 0) text += 3;
  if (text[0] < '1' || text[0] > '4' || text[1]) return false;
  *index = text[0] - '1';
  return true;
}

// Compares with the utility's own speed texts, so SelectSetupResources must have run first; main
// calls it just before.
bool ParseBaud(const char* text, int* index) {
  for (int i = 0; i < 2; ++i) {
    if (std::strcmp(text, SetupText(IDS_BAUD_19200 + i)) == 0) {
      *index = i;
      return true;
    }
  }
  return false;
}

// Port and speed indexes from the command line; -1 keeps whatever the data file or backup left in
// the machine record.
struct Connection {
  int portIndex = -1;  // -1: the file's
  int baudIndex = -1;
};

// The command line's port and speed go into the record, which every
// transfer connects with.
void ChooseConnection(const Connection& c) {
  // Runs after the file is opened, so the command line overrides the port and speed stored in the
  // file.
  if (c.portIndex >= 0) g_machineInfo.portIndex = static_cast<BYTE>(c.portIndex);
  if (c.baudIndex >= 0) g_machineInfo.baudIndex = static_cast<BYTE>(c.baudIndex);
  // Out-of-range values from a file are put back to index 1 (COM2 for the port, the second of the
  // two speeds for the baud rate).
  if (g_machineInfo.portIndex > 3) g_machineInfo.portIndex = 1;
  if (g_machineInfo.baudIndex > 1) g_machineInfo.baudIndex = 1;
  // A port message from an earlier attempt must not hide the complaint about this one.
  g_portMessageShown = false;
}

// verify follows --verify; the transfer fills result when it reads an area again and finds a
// difference.
TransferOptions Options(VerifyResult* result) { return TransferOptions{false, g_run.verify, result}; }

// Says what went wrong with a document transfer; returns the exit code.
int TransferStatus(int result, const VerifyResult& r, bool upload) {
  switch (result) {
    case kDocOk:
      if (g_run.verify) Complain("verified: the machine's areas read again match");
      return kExitOk;
    case kDocNoConnection:
      if (!g_portMessageShown)
        Complain("the machine does not answer on COM%d at %u baud", g_machineInfo.portIndex + 1,
                 kBaudRates[g_machineInfo.baudIndex & 1]);
      return kExitConnect;
    case kDocVerifyFailed:
      if (r.readFailed) Complain("--verify: reading the %s area again failed", r.area);
      else Complain("--verify: the %s area read again differs at byte %u: a byte was damaged on the line", r.area, r.offset);
      Complain(upload ? "the machine may hold a damaged byte: upload again" : "nothing was saved: download again");
      return kExitTransfer;
    // Every other result, including kDocTransferFailed, exits 1.
    default:
      return kExitTransfer;
  }
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// StartDocument has loaded the last run's tables from the backup, so every table and block is
// zeroed here to give the new file an empty directory and blank settings.
int CommandNew() {
  ResetDocument();
  for (auto [table, size] : {std::pair<BYTE*, size_t>{g_oneTouchTable, sizeof g_oneTouchTable},
                             {g_speedDialTable, sizeof g_speedDialTable},
                             {g_storedBlockA, sizeof g_storedBlockA},
                             {g_storedBlockB, sizeof g_storedBlockB},
                             {g_storedBlockC, sizeof g_storedBlockC},
                             {g_machineRecordBlock, sizeof g_machineRecordBlock},
                             {g_optionStatusBlock, sizeof g_optionStatusBlock}})
    std::memset(table, 0, size);
  return SaveFile() ? kExitOk : kExitFile;
}

int CommandDownload(const Connection& c) {
  // An existing file is the document the download replaces; a file that is
  // not a data file is never overwritten.
  if (FileExists(g_filePath) && !OpenFile(g_filePath)) return kExitFile;
  // The connection is chosen only after an existing file has been read, so --port and --speed win
  // over the file's values.
  ChooseConnection(c);
  VerifyResult r{};
  const int result = DownloadDocument(nullptr, Options(&r));
  // A nonzero status ends the command before SaveFile, so a failed or unverified download leaves
  // the file on disk as it was.
  if (const int status = TransferStatus(result, r, false)) {
    if (result == kDocTransferFailed) Complain("nothing was written to %s", Shown(g_filePath).c_str());
    return status;
  }
  if (!SaveFile()) return kExitFile;
  std::printf("downloaded into %s\n", Shown(g_filePath).c_str());
  return kExitOk;
}

int CommandUpload(const Connection& c) {
  if (!OpenFile(g_filePath)) return kExitFile;
  ChooseConnection(c);
  VerifyResult r{};
  // The data file is only read, never rewritten, by an upload.
  if (const int status = TransferStatus(UploadDocument(nullptr, Options(&r)), r, true)) return status;
  std::printf("uploaded %s\n", Shown(g_filePath).c_str());
  return kExitOk;
}

// get/put FILE VIEW [N]: one list's area, or one record, as the setup
// utility's list menus move them.
int CommandArea(const Connection& c, bool put, const Arguments& a) {
  ListView view;
  int index = -1;
  // Exactly one view word, an optional record number and no field options are accepted.
  if (a.words.empty() || a.words.size() > 2 || !a.options.empty() || !ParseView(a.words[0], &view)) {
    Complain("%s FILE onetouch|speeddial|group [N]", put ? "put" : "get");
    return kExitRefused;
  }
  // Groups sit on One Touch keys, so both onetouch and group take record numbers up to
  // kOneTouchRecords, and speeddial up to kSpeedDialRecords.
  if (a.words.size() == 2 &&
      !ParseRecord(a.words[1], view == kListSpeedDial ? kSpeedDialRecords : kOneTouchRecords, &index))
    return kExitRefused;
  if (!OpenFile(g_filePath)) return kExitFile;
  ChooseConnection(c);
  VerifyResult r{};
  int result;
  // The single-record transfers take no TransferOptions, so --verify does not apply to them and r
  // stays zeroed.
  if (index >= 0) result = put ? UploadListRecord(nullptr, view, index) : DownloadListRecord(nullptr, view, index);
  else if (put) result = UploadListArea(nullptr, view, Options(&r));
  else result = DownloadListArea(nullptr, view, Options(&r));
  if (const int status = TransferStatus(result, r, put)) return status;
  // A put changes only the machine; a get saves the area it read into the file.
  if (put) return kExitOk;
  return SaveFile() ? kExitOk : kExitFile;
}

}  // namespace

// Every message goes to stderr as "mfpdir: " plus the formatted text and a newline; the other
// command files use it too.
void Complain(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("mfpdir: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

const std::string& FilePath() { return g_filePath; }

// The path is stored before reading, so a later SaveFile writes to the same file; a nonzero errno
// means the file could not be read (ENOTSUP standing for a file that is not regular), while zero
// means the contents are not a data file.
bool OpenFile(const std::string& path) {
  g_filePath = path;
  if (OpenDocumentFile(path.c_str()) != kDocOk) {
    if (const int error = DocumentFileErrno())
      Complain("cannot read %s: %s; nothing was changed", Shown(path).c_str(),
               error == ENOTSUP ? "not a regular file" : std::strerror(error));
    else
      Complain("%s is not a readable data file (16,469 bytes starting \"CMC\"); nothing was changed", Shown(path).c_str());
    return false;
  }
  return true;
}

bool SaveFile() {
  if (SaveDocumentFile(g_filePath.c_str()) != kDocOk) {
    const int error = DocumentFileErrno();
    Complain("cannot write %s: %s", Shown(g_filePath).c_str(),
             error == ENOTSUP ? "not a regular file" : std::strerror(error ? error : EIO));
    return false;
  }
  return true;
}

bool ParseView(const std::string& text, ListView* view) {
  if (text == "onetouch") *view = kListOneTouch;
  else if (text == "speeddial") *view = kListSpeedDial;
  else if (text == "group") *view = kListGroup;
  else return false;
  return true;
}

// Turns a 1-based record number into a 0-based index, e.g. "12" with a count of 100 gives 11; "",
// "0", "12a" and "101" are refused, and a value that overflows strtol is clamped beyond count and
// refused as well.
bool ParseRecord(const std::string& text, int count, int* index) {
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || number < 1 || number > count) {
    Complain("record number %s: must be 1..%d", text.c_str(), count);
    return false;
  }
  *index = static_cast<int>(number - 1);
  return true;
}

int main(int argc, char** argv) {
  Connection connection;
  const char* device = nullptr;
  bool progress = true;
  int i = 1;
  // Options are read only up to the first word that does not start with '-', which is taken as the
  // command.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return kExitOk;
    }
    if (arg == "--no-progress") {
      progress = false;
      continue;
    }
    if (arg == "--yes") {
      g_run.yes = true;
      continue;
    }
    if (arg == "--verify") {
      g_run.verify = true;
      continue;
    }
    // Every option that is not a flag takes the next argument as its value.
    if (i + 1 >= argc) {
      Complain("%s needs a value (see --help)", arg.c_str());
      return kExitRefused;
    }
    const char* value = argv[++i];
    if (arg == "--port") {
      if (!ParsePort(value, &connection.portIndex)) {
        Complain("the port is COM1, COM2, COM3 or COM4");
        return kExitRefused;
      }
    } else if (arg == "--speed") {
      // ParseBaud compares against resource texts, which have to be selected before they can be
      // read.
      SelectSetupResources();
      if (!ParseBaud(value, &connection.baudIndex)) {
        Complain("the speed is 19200 or 38400");
        return kExitRefused;
      }
    } else if (arg == "--device") {
      device = value;
    } else if (arg == "--backup") {
      SetBackupFilePath(value);
    } else {
      Complain("unknown option %s (see --help)", arg.c_str());
      return kExitRefused;
    }
  }
  if (argc - i < 2) {
    Usage(stderr);
    return kExitRefused;
  }
  const std::string command = argv[i];
  g_filePath = argv[i + 1];
  // The limit keeps the path inside the buffer that FileFromCommandLine fills.
  if (g_filePath.empty() || g_filePath.size() >= static_cast<size_t>(kDocumentPathLimit)) {
    Complain("the file name must have 1 to %d characters", kDocumentPathLimit - 1);
    return kExitRefused;
  }
  Arguments a;
  for (int k = i + 2; k < argc; ++k) {
    const std::string word = argv[k];
    // A word longer than "--" that starts with it becomes a field option and takes the next
    // argument as its value; anything else, including a bare "--", is kept as a positional word.
    if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
      if (k + 1 >= argc) {
        Complain("%s needs a value (see --help)", word.c_str());
        return kExitRefused;
      }
      // Options keep their order and any repeats (e.g. several --add); the name is stored without
      // its dashes.
      a.options.emplace_back(word.substr(2), argv[++k]);
    } else {
      a.words.push_back(word);
    }
  }

  SelectSetupResources();
  mfp::ui::SetMode(mfp::ui::Mode::kTerminal);
  // These hooks send the utility's boxes, status texts and file dialog to the terminal; they are
  // installed before StartDocument and any command can use them.
  SetMessageBoxFunction(MessageToTerminal);
  SetStatusTextFunction(StatusToBar);
  SetFileDialogFunction(FileFromCommandLine);
  ProgressView view = TextBarView(&g_bar);
  if (progress && isatty(STDERR_FILENO)) SetProgressView(&view);
  // The program starts as the setup utility does: the last run's tables,
  // port and speed from the backup, but no document. The data file is a
  // settings document too: an upload merges its settings into the
  // machine's current blocks.
  StartDocument();
  // Only download, upload, get and put connect to the machine, so these options are refused for
  // every other command.
  if (connection.portIndex >= 0 || connection.baudIndex >= 0 || device) {
    if (command != "download" && command != "upload" && command != "get" && command != "put") {
      Complain("--port, --speed and --device before the command are for the transfer commands");
      return kExitRefused;
    }
  }
  if (device) {
    // The port comes from the data file unless --port names it, so the
    // device plays every port.
    for (int com = 1; com <= 4; ++com) setenv(("MFP_COM" + std::to_string(com)).c_str(), device, 1);
  }

  int status = kExitRefused;
  // new, download and upload take no extra arguments; with any extra argument they fall through to
  // the bad command line message and exit 2.
  const bool plain = a.words.empty() && a.options.empty();
  if (command == "new" && plain) status = CommandNew();
  else if (command == "download" && plain) status = CommandDownload(connection);
  else if (command == "upload" && plain) status = CommandUpload(connection);
  else if (command == "get" || command == "put") status = CommandArea(connection, command == "put", a);
  else if (command == "list") status = CommandList(a);
  else if (command == "members") status = CommandMembers(a);
  else if (command == "set") status = CommandSet(a);
  else if (command == "group") status = CommandGroup(a);
  else if (command == "delete") status = CommandDelete(a);
  else if (command == "copy") status = CommandCopy(a, false);
  else if (command == "cut") status = CommandCopy(a, true);
  else if (command == "info") status = CommandInfo(a);
  else if (command == "print") status = CommandPrint(a);
  else Complain("bad command line (see --help)");
  // As the utility does when it ends: the backup holds the tables.
  if (g_dataPresent) EndDocument();
  return status;
}
