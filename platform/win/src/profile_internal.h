// Internals of the profile functions: a profile file as its lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace mfp::profile {

// Profile files larger than this are refused rather than read.
constexpr std::size_t kMaxFileSize = 16u << 20;

struct IniFile {
  std::string path;
  std::vector<std::string> lines;  // without line ends
  std::string eol = "\r\n";        // the file's own line end, kept on writing
};

enum class LineKind { kBlank, kComment, kSection, kEntry };

struct LineInfo {
  LineKind kind = LineKind::kBlank;
  std::string_view name;   // section name or key, trimmed
  std::string_view value;  // entry value, trimmed ("" without '=')
  bool hasEquals = false;
};

LineInfo Classify(std::string_view line);
std::string_view Trim(std::string_view text);
bool SameName(std::string_view a, std::string_view b);

// Holds a lock on the file's folder while a file is read and rewritten, so
// that two writers never lose each other's change.
class FolderLock {
 public:
  explicit FolderLock(const std::string& path);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// The path of a profile file name (NULL names "win.ini").
std::string ProfilePath(LPCSTR fileName);
// Reads the file; a missing file reads as empty. False (last error set)
// when it cannot be read or is too large.
bool Load(const std::string& path, IniFile& out);
// Writes the file whole; false with the last error set on failure.
bool Save(const IniFile& file);

// The line range of a section's body [begin, end) after its header at
// `header`; `header` is lines.size() when the section is missing.
struct SectionRange {
  std::size_t header = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool found = false;
};
SectionRange FindSection(const IniFile& file, std::string_view section);

}  // namespace mfp::profile
