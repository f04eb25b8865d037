// Starting programs without a shell: WinExec, the command-line splitter and
// the spawner that ShellExecute shares, and recording mode.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "shell_internal.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/sysdir.h"
#include "win/windir.h"

namespace {

// WinExec's result for a started or recorded program. Callers tell success by a value above 31,
// while failures return the error code itself or 0, all below 32.
constexpr UINT kStarted = 33;

// Process-wide recording state shared by all threads; every read or change of `on` and `requests`
// happens under `lock`.
struct Recorder {
  std::mutex lock;
  bool on = false;
  std::vector<mfp::win::ShellRequest> requests;
};

// Built on first use; a function-local static is initialised once even when threads race to call
// it.
Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

// Only space and tab separate words; a newline or other control character stays inside a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// stat follows symbolic links, so a link to a regular file counts and a dangling link does not.
bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Splits on '/' only: "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// readlink adds no terminator, so the returned length bounds the string. On failure the folder is
// empty, and ResolveProgram skips it.
std::string ProgramFolder() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return FolderOf(std::string(buffer, static_cast<std::size_t>(n)));
}

// The names to try for `name`: as given, and with ".exe" when its last
// part has no extension.
std::vector<std::string> Spellings(const std::string& name) {
  // For example "tools\\calc" gives "tools\\calc" then "tools\\calc.exe", while "calc.com" gives
  // only itself; a dot in a folder part does not count.
  std::vector<std::string> names = {name};
  const std::size_t cut = name.find_last_of("/\\");
  const std::string last = cut == std::string::npos ? name : name.substr(cut + 1);
  if (last.find('.') == std::string::npos) names.push_back(name + ".exe");
  return names;
}

// Finds the program file `name` stands for. Answers ERROR_SUCCESS with
// *path set, ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
DWORD ResolveProgram(const std::string& name, std::string* path) {
  if (name.empty()) return ERROR_FILE_NOT_FOUND;
  // A name with a separator is looked up only where it says, never along the search folders.
  if (name.find_first_of("/\\") != std::string::npos) {
    std::string folder;
    for (const std::string& spelling : Spellings(name)) {
      const std::string candidate = mfp::ResolveFileName(spelling, false);
      if (IsRegularFile(candidate)) {
        *path = candidate;
        return ERROR_SUCCESS;
      }
      // After the loop this holds the folder of the last spelling tried, which decides the error.
      folder = FolderOf(candidate);
    }
    // E.g. "bin/nope" gives ERROR_FILE_NOT_FOUND when bin exists and ERROR_PATH_NOT_FOUND when it
    // is missing.
    return IsFolder(folder) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }
  // Search order is this program's folder, the current folder, the system directory, the Windows
  // root, then each PATH entry in turn; the first hit wins.
  std::vector<std::string> folders = {ProgramFolder(), ".", mfp::SystemDirectory(), mfp::WindowsRoot()};
  if (const char* list = std::getenv("PATH")) {
    std::string rest = list;
    // Running to start == size keeps the entry after a trailing colon, so "/a::/b" yields "/a", ""
    // and "/b"; empty ones are dropped below.
    for (std::size_t start = 0; start <= rest.size();) {
      const std::size_t end = rest.find(':', start);
      folders.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    for (const std::string& spelling : Spellings(name)) {
      const std::string candidate = mfp::ResolveFileName(folder + "/" + spelling, false);
      // A regular file is enough here. Whether it may be executed is left to execv in Spawn, whose
      // EACCES WinExec reports as ERROR_BAD_FORMAT.
      if (IsRegularFile(candidate)) {
        *path = candidate;
        return ERROR_SUCCESS;
      }
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

// Splits a command line into the program file and the text of its
// arguments. An unquoted program name may contain spaces: each longer run
// of words is tried until one names a file.
DWORD SplitCommandLine(const std::string& line, std::string* program, std::string* arguments) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start == line.size()) return ERROR_FILE_NOT_FOUND;
  std::size_t end;
  // A quoted name runs to the next quote, or to the end of the line when none closes it. It is
  // tried once, with no growing run of words.
  if (line[start] == '"') {
    end = line.find('"', start + 1);
    const std::string name = line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    end = end == std::string::npos ? line.size() : end + 1;
    const DWORD error = ResolveProgram(name, program);
    if (error != ERROR_SUCCESS) return error;
  } else {
    // When no run of words names a file, the error is the one for the
    // whole line read as a program name.
    end = start;
    // E.g. "my tools/run -q": "my" is tried first, then "my tools/run", and "-q" is left as the
    // arguments; inner blanks stay in each candidate.
    for (;;) {
      while (end < line.size() && !IsBlank(line[end])) ++end;
      const DWORD error = ResolveProgram(line.substr(start, end - start), program);
      if (error == ERROR_SUCCESS) break;
      if (end == line.size()) return error;
      while (end < line.size() && IsBlank(line[end])) ++end;
    }
  }
  while (end < line.size() && IsBlank(line[end])) ++end;
  *arguments = line.substr(end);
  return ERROR_SUCCESS;
}

// Sends one errno value through the report pipe; the parent accepts only a whole int.
bool WriteErrno(int fd, int error) { return write(fd, &error, sizeof error) == sizeof error; }

}  // namespace

namespace mfp::shell {

// Splits argument text by the Windows rules. Backslashes are literal unless a quote follows them,
// quotes toggle a run in which blanks are kept, and each word becomes one element.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = text.size();
  for (;;) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(text[i]))) {
      const char c = text[i];
      if (c == '\\') {
        std::size_t count = 0;
        while (i < n && text[i] == '\\') {
          ++count;
          ++i;
        }
        // 2n backslashes before a quote give n backslashes and the quote still toggles; 2n+1 give
        // n and a literal quote. E.g. a\\\"b (three backslashes) gives a\"b.
        if (i < n && text[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(count, '\\');
        }
      } else if (c == '"') {
        // Inside quotes a doubled quote is one literal quote and the run stays quoted; outside, ""
        // just toggles twice.
        if (quoted && i + 1 < n && text[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.push_back(c);
        ++i;
      }
    }
    // Pushed even when empty, so "" on its own yields one empty argument.
    args.push_back(std::move(arg));
  }
  return args;
}

// Starts argv[0] in `directory` (the current folder when empty) without waiting for it. Returns 0
// once exec succeeded, else the errno of the failing step.
int Spawn(const std::vector<std::string>& argv, const std::string& directory) {
  if (argv.empty()) return ENOENT;
  // Everything the children use is made before forking: between fork and
  // exec only async-signal-safe calls are allowed.
  std::vector<char*> args;
  // execv takes non-const pointers but does not change the strings.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const char* folder = directory.empty() ? nullptr : directory.c_str();
  int report[2];
  // Close-on-exec makes the write end vanish at a successful exec, which the parent sees as end of
  // file.
  if (pipe2(report, O_CLOEXEC) != 0) return errno;

  // The program runs as a grandchild: its parent ends at once and is reaped
  // here, so the program belongs to init and never becomes our zombie.
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return error;
  }
  if (child == 0) {
    close(report[0]);
    const pid_t grandchild = fork();
    // A failed second fork is reported through the pipe just like a failed exec.
    if (grandchild < 0) {
      WriteErrno(report[1], errno);
      _exit(1);
    }
    if (grandchild == 0) {
      sigset_t none;
      sigemptyset(&none);
      // Clears any blocked signals inherited from the calling thread, so the new program starts
      // with none blocked.
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // The program gets the standard streams only, not our open files,
      // ports or locks.
#ifdef CLOSE_RANGE_CLOEXEC
      close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
#endif
      if (folder && chdir(folder) != 0) {
        WriteErrno(report[1], errno);
        _exit(127);
      }
      // execv does no PATH search, so argv[0] must already be a path, as ResolveProgram gives
      // WinExec.
      execv(args[0], args.data());
      WriteErrno(report[1], errno);
      _exit(127);
    }
    _exit(0);
  }
  // The parent must drop its own write end, or the read below would never see end of file.
  close(report[1]);
  // Reaps the short-lived middle process, retrying when a signal interrupts the wait.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes without a word when exec succeeds.
  int error = 0;
  ssize_t got;
  // Blocks until the grandchild execs (end of file) or writes an errno.
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  // Only a whole int counts as a failure report; end of file or a partial read is taken as
  // success.
  return got == sizeof error ? error : 0;
}

// Returns the first PATH entry holding an executable regular file called `name`, or empty when
// none does. With PATH unset or empty the fallback list is searched, and empty entries are
// skipped.
std::string FindInPath(const std::string& name) {
  const char* list = std::getenv("PATH");
  const std::string rest = list && *list ? list : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t end = rest.find(':', start);
    const std::string folder = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + name;
      if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

bool Recording() {
  // The environment switch wins over the flag: any non-empty value other than "0", such as "1" or
  // "yes", turns recording on.
  if (const char* env = std::getenv("MFP_SHELL_RECORD"); env && *env && std::string(env) != "0") return true;
  Recorder& recorder = TheRecorder();
  std::lock_guard<std::mutex> guard(recorder.lock);
  return recorder.on;
}

// Stores unconditionally; callers check Recording first.
void Record(mfp::win::ShellRequest request) {
  Recorder& recorder = TheRecorder();
  std::lock_guard<std::mutex> guard(recorder.lock);
  recorder.requests.push_back(std::move(request));
}

std::string Narrow(LPCWSTR text) {
  if (!text) return {};
  // The first call only asks the size, which includes the terminating NUL, so 1 means an empty
  // string. A conversion failure also gives empty.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  // Drops the NUL that the -1 length made part of the conversion.
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

// Mirrors Narrow; the input is read only up to its first NUL byte.
std::u16string Widen(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 1) return {};
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
  out.resize(static_cast<std::size_t>(size - 1));
  return out;
}

}  // namespace mfp::shell

namespace mfp::win {

// Either way the stored list is emptied, so each test case starts from nothing.
void RecordShellRequests(bool on) {
  Recorder& recorder = TheRecorder();
  std::lock_guard<std::mutex> guard(recorder.lock);
  recorder.on = on;
  recorder.requests.clear();
}

// Returns a copy taken under the lock, so the caller can read it while other threads record.
std::vector<ShellRequest> ShellRequests() {
  Recorder& recorder = TheRecorder();
  std::lock_guard<std::mutex> guard(recorder.lock);
  return recorder.requests;
}

}  // namespace mfp::win

extern "C" UINT WinExec(LPCSTR cmdLine, UINT show) {
  std::string program, arguments;
  // A null command line is treated as empty and fails with ERROR_FILE_NOT_FOUND.
  const DWORD error = SplitCommandLine(cmdLine ? cmdLine : "", &program, &arguments);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return error;
  }
  std::vector<std::string> argv = {program};
  for (std::string& arg : mfp::shell::SplitArguments(arguments)) argv.push_back(std::move(arg));
  // In recording mode nothing is started. The request, with the split argument list, is stored and
  // the call reports success.
  if (mfp::shell::Recording()) {
    mfp::shell::Record({"WinExec", "", program, arguments, "", static_cast<int>(show), argv});
    return kStarted;
  }
  // `show` is not passed on to the program, and the empty folder keeps the current one.
  switch (mfp::shell::Spawn(argv, {})) {
    case 0: return kStarted;
    case ENOENT: SetLastError(ERROR_FILE_NOT_FOUND); return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: SetLastError(ERROR_PATH_NOT_FOUND); return ERROR_PATH_NOT_FOUND;
    case ENOEXEC:
    case EACCES:
    case EISDIR:
    case ELIBBAD: SetLastError(ERROR_BAD_FORMAT); return ERROR_BAD_FORMAT;
    // Any other errno, such as a failed fork, becomes 0 with ERROR_NOT_ENOUGH_MEMORY.
    default: SetLastError(ERROR_NOT_ENOUGH_MEMORY); return 0;
  }
}
