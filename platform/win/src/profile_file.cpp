// Profile files as lines: reading, classifying and rewriting them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ascii_case.h"
#include "profile_internal.h"
#include "win/error.h"
#include "win/replace_file.h"
#include "win/sysdir.h"
#include "win/windir.h"

namespace mfp::profile {
namespace {

// These are the six characters isspace accepts in the "C" locale, fixed here so no locale setting
// changes trimming.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Takes the part before the last '/': "a/b.ini" gives "a", "/b.ini" gives "/" and "b.ini" gives
// "."; a backslash is not a separator here.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) { return SameAsciiName(a, b); }

// The name and value views point into line, so the caller's string must outlive the result.
LineInfo Classify(std::string_view line) {
  LineInfo info;
  const std::string_view text = Trim(line);
  if (text.empty()) return info;
  // Only ';' marks a comment; a line starting with '#' is classed as an entry.
  if (text.front() == ';') {
    info.kind = LineKind::kComment;
    return info;
  }
  if (text.front() == '[') {
    info.kind = LineKind::kSection;
    std::string_view inner = text.substr(1);
    const std::size_t close = inner.find(']');
    // The name runs to the first ']' and ignores what follows: "[ a ] x" gives "a", and "[abc"
    // with no ']' gives "abc".
    info.name = Trim(close == std::string_view::npos ? inner : inner.substr(0, close));
    return info;
  }
  info.kind = LineKind::kEntry;
  // Any other line is an entry split at its first '=': "a = b = c" gives name "a" and value "b =
  // c"; without '=' the whole text is the name.
  const std::size_t equals = text.find('=');
  info.hasEquals = equals != std::string_view::npos;
  info.name = Trim(text.substr(0, equals));
  if (info.hasEquals) info.value = Trim(text.substr(equals + 1));
  return info;
}

FolderLock::FolderLock(const std::string& path) {
  // When the folder cannot be opened, fd_ stays negative and nothing is locked; flock is retried
  // only when a signal interrupts it.
  fd_ = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

FolderLock::~FolderLock() {
  // Closing the descriptor releases the flock lock.
  if (fd_ >= 0) close(fd_);
}

std::string ProfilePath(LPCSTR fileName) {
  // A null or empty name stands for "win.ini"; for a bare name with no '/' or '\' the Windows root
  // is made first.
  const std::string name = fileName && *fileName ? fileName : "win.ini";
  // The Windows directory always exists on the platform; a fresh root may
  // not have been made yet.
  if (name.find_first_of("/\\") == std::string::npos) mfp::MakeDirs(mfp::WindowsRoot());
  return mfp::ResolveFileName(name, true);
}

bool Load(const std::string& path, IniFile& out) {
  // The file is reset first, so a missing or unreadable file leaves empty lines with only the path
  // set, which Save later writes to.
  out = IniFile{};
  out.path = path;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file reads as empty and succeeds; Save creates it later.
    if (errno == ENOENT) return true;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  struct stat st {};
  // Only regular files up to kMaxFileSize (16 MiB) are read; anything else gives
  // ERROR_ACCESS_DENIED.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxFileSize) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  // A short read or an error ends the loop above; the text keeps only what was actually read.
  text.resize(got);
  // The first line end sets the ending for every line on saving: "\r\n" when the first '\n'
  // follows '\r', else "\n"; a file with no '\n' gets "\r\n".
  const std::size_t firstEnd = text.find('\n');
  out.eol = firstEnd != std::string::npos && firstEnd > 0 && text[firstEnd - 1] == '\r' ? "\r\n"
            : firstEnd != std::string::npos                                          ? "\n"
                                                                                     : "\r\n";
  std::size_t start = 0;
  // A final line end adds no empty line: "a\nb\n" gives two lines, while "a\n\n" gives "a" and "".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A zero byte would end every text the functions hand out early.
    for (char& c : line)
      if (c == '\0') c = ' ';
    out.lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

bool Save(const IniFile& file) {
  std::string text;
  // Every line, the last included, is followed by the file's ending; a file with no lines is
  // written empty.
  for (const std::string& line : file.lines) text += line + file.eol;
  // A new profile file is readable by all, as the profile files the
  // system ships are; an existing one keeps its mode.
  mfp::win::ReplaceOptions options;
  options.newMode = 0644;
  const int err = mfp::win::ReplaceFileWith(file.path, text.data(), text.size(), options);
  // ReplaceFileWith returns an errno value, mapped here to a Windows error.
  if (err == ENOENT || err == ENOTDIR) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (err == EACCES || err == EPERM || err == EROFS || err == EISDIR || err == ENOTSUP) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (err != 0) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return true;
}

SectionRange FindSection(const IniFile& file, std::string_view section) {
  SectionRange range;
  // Until a match is found all three indices are lines.size(), so a missing section has an empty
  // body at the end of the file.
  range.header = range.begin = range.end = file.lines.size();
  const std::string_view wanted = Trim(section);
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const LineInfo info = Classify(file.lines[i]);
    if (info.kind != LineKind::kSection) continue;
    // The next header of any name ends the body: for "[a]", "x=1", "[b]", section "a" gives header
    // 0, begin 1, end 2. Later headers with the same name are never reached.
    if (range.found) {
      range.end = i;
      return range;
    }
    if (SameName(info.name, wanted)) {
      range.found = true;
      range.header = i;
      range.begin = i + 1;
    }
  }
  return range;
}

}  // namespace mfp::profile
