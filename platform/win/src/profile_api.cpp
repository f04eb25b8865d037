// The private profile entry points over profile_file.cpp.
#include <cstring>
#include <string>
#include <vector>

#include "profile_internal.h"
#include "win/error.h"
#include "win/profile.h"

using namespace mfp::profile;

namespace {

// Copies one text, cut to size - 1 characters.
DWORD CopyText(std::string_view text, LPSTR buffer, DWORD size) {
  // A null buffer or a zero size writes nothing and returns 0, so callers can hand an empty buffer
  // straight through.
  if (!buffer || size == 0) return 0;
  // n leaves room for the closing zero: text "hello" with size 4 gives n = 3, the buffer "hel" and
  // a return of 3; the count never includes the zero.
  const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Copies a list of texts, each with its zero, closed by a second zero. A
// list that does not fit is cut at size - 2 characters and closed by two
// zeros; size - 2 is returned then.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // With one character only the list's closing zero fits, so the result is an empty list and 0.
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  const std::size_t room = size - 2;  // characters before the closing zeros
  std::size_t used = 0;
  for (const std::string& item : items) {
    // Each item needs its length plus its own zero. With size 10 (room 8) and items "abc" and
    // "defg", "abc" takes 4, then 4 + 5 > 8, so 4 characters of "defg" are copied, positions 8 and
    // 9 get zeros and 8 is returned.
    if (used + item.size() + 1 > room) {
      const std::size_t part = room - used;
      std::memcpy(buffer + used, item.data(), part < item.size() ? part : item.size());
      buffer[size - 2] = 0;
      buffer[size - 1] = 0;
      return static_cast<DWORD>(size - 2);
    }
    std::memcpy(buffer + used, item.c_str(), item.size() + 1);
    used += item.size() + 1;
  }
  // This is the second zero after the last item's own zero; the return counts the items' zeros but
  // not this one, so "a" and "b" return 4.
  buffer[used] = 0;
  // An empty list still needs two zeros; size is at least 2 here because size 1 returned above.
  if (used == 0) buffer[1] = 0;
  return static_cast<DWORD>(used);
}

// Strips one pair of matching outer quotes of either kind: 'x' and "x" give x, while "x' or a lone
// quote stay as they are.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Rebuilds an entry from its trimmed parts, so "a = b" becomes "a=b"; a line without '=' yields
// just its name.
std::string EntryText(const LineInfo& info) {
  std::string text(info.name);
  if (info.hasEquals) {
    text += '=';
    text.append(info.value);
  }
  return text;
}

// The index of the key's line in the section, or range.end.
std::size_t FindKey(const IniFile& file, const SectionRange& range, std::string_view key) {
  // The first entry whose trimmed name matches wins; later duplicates in the same section are
  // never reached.
  const std::string_view wanted = Trim(key);
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const LineInfo info = Classify(file.lines[i]);
    if (info.kind == LineKind::kEntry && SameName(info.name, wanted)) return i;
  }
  return range.end;
}

// Where a new line of the section goes: after its last non-blank line.
std::size_t InsertPoint(const IniFile& file, const SectionRange& range) {
  // Walks back over trailing blank lines so a new entry lands before the blank gap that separates
  // this section from the next; comment lines count as non-blank. For an empty body the result is
  // range.begin.
  std::size_t at = range.end;
  while (at > range.begin && Classify(file.lines[at - 1]).kind == LineKind::kBlank) --at;
  return at;
}

// Removes the header and the whole body, comments and blank lines included; the range must come
// from a found section.
void EraseSection(IniFile& file, const SectionRange& range) {
  file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(range.header),
                   file.lines.begin() + static_cast<std::ptrdiff_t>(range.end));
}

// Appends "[section]" at the end of the file; returns the new range.
SectionRange AppendSection(IniFile& file, std::string_view section) {
  file.lines.push_back("[" + std::string(Trim(section)) + "]");
  SectionRange range;
  range.found = true;
  range.header = file.lines.size() - 1;
  // The body is empty and starts just past the new header at the end of the file, so inserting at
  // begin appends.
  range.begin = range.end = file.lines.size();
  return range;
}

// A text that would break the file's line structure (a line end inside a
// name or value, '=' in a key, ']' in a section name) is refused rather
// than written, so that a value can never add lines of its own.
bool Writable(std::string_view text, const char* forbidden) {
  return text.find_first_of(forbidden) == std::string_view::npos;
}

}  // namespace

extern "C" DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                          DWORD size, LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  IniFile file;
  // A missing file counts as loaded and reads as empty; a read failure also leaves the lines
  // empty, so the listings below give empty lists.
  const bool loaded = Load(ProfilePath(fileName), file);
  // A null section lists every section header's name in file order, duplicates included.
  if (!section) {
    std::vector<std::string> names;
    for (const std::string& line : file.lines) {
      const LineInfo info = Classify(line);
      if (info.kind == LineKind::kSection) names.emplace_back(info.name);
    }
    return CopyList(names, buffer, size);
  }
  const SectionRange range = FindSection(file, section);
  // A null key lists the entry names of the first matching section; a missing section has begin ==
  // end and gives an empty list.
  if (!key) {
    std::vector<std::string> keys;
    for (std::size_t i = range.begin; i < range.end; ++i) {
      const LineInfo info = Classify(file.lines[i]);
      if (info.kind == LineKind::kEntry) keys.emplace_back(info.name);
    }
    return CopyList(keys, buffer, size);
  }
  if (loaded && range.found) {
    const std::size_t at = FindKey(file, range, key);
    // The first matching entry's value, trimmed by Classify and then unquoted, is cut to fit the
    // buffer.
    if (at < range.end) return CopyText(Unquote(Classify(file.lines[at]).value), buffer, size);
  }
  // The default, or an empty text when it is null, is used with trailing spaces removed: "abc  "
  // is returned as "abc".
  std::string_view fallback = defaultValue ? defaultValue : "";
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  return CopyText(fallback, buffer, size);
}

extern "C" UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  // The value is read into 64 characters, so only its first 63 are parsed.
  char text[64];
  // A null section or key, or an empty or missing value, gives the default unchanged.
  if (!section || !key || GetPrivateProfileStringA(section, key, "", text, sizeof text, fileName) == 0)
    return static_cast<UINT>(defaultValue);
  const char* p = text;
  // An optional sign, then decimal digits up to the first non-digit: "12px" gives 12, while "px"
  // is not empty and gives 0, not the default.
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  ULONGLONG value = 0;
  // Each step keeps only the low 32 bits, so overflow wraps: "4294967297" gives 1.
  for (; *p >= '0' && *p <= '9'; ++p) value = (value * 10 + static_cast<ULONGLONG>(*p - '0')) & 0xFFFFFFFFu;
  const UINT result = static_cast<UINT>(value);
  // A minus sign negates modulo 2^32: "-1" gives 0xFFFFFFFF.
  return negative ? 0u - result : result;
}

extern "C" DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::vector<std::string> entries;
  IniFile file;
  // A null section or a failed load gives an empty list; entries come out as "name=value" without
  // unquoting, with comment and blank lines skipped.
  if (section && Load(ProfilePath(fileName), file)) {
    const SectionRange range = FindSection(file, section);
    for (std::size_t i = range.begin; i < range.end; ++i) {
      const LineInfo info = Classify(file.lines[i]);
      if (info.kind == LineKind::kEntry) entries.push_back(EntryText(info));
    }
  }
  return CopyList(entries, buffer, size);
}

extern "C" BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName) {
  // The section name must be non-empty; a line end or ']' in it could not be read back as the same
  // header.
  if (!section || !*section || !Writable(section, "\r\n]")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Every entry is checked before the file is locked or read, so one bad entry leaves the file as
  // it was.
  for (const char* p = entries; p && *p; p += std::strlen(p) + 1) {
    if (!Writable(p, "\r\n")) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  const std::string path = ProfilePath(fileName);
  // The lock lasts until return and so spans Load through Save, keeping this read-modify-write
  // whole against other writers that take the same lock.
  FolderLock lock(path);
  IniFile file;
  // Load has already set the last error.
  if (!Load(path, file)) return FALSE;
  SectionRange range = FindSection(file, section);
  // Null entries delete the section; a section that is not there needs no write and still
  // succeeds.
  if (!entries) {
    if (range.found) EraseSection(file, range);
    return range.found ? Save(file) : TRUE;
  }
  std::vector<std::string> lines;
  for (const char* p = entries; *p; p += std::strlen(p) + 1) {
    const LineInfo info = Classify(p);
    // Only entry lines are kept, normalized by EntryText; comment lines among the given entries
    // are dropped.
    if (info.kind == LineKind::kEntry) lines.push_back(EntryText(info));
  }
  // The old body up to its last non-blank line goes, comments included, while trailing blank lines
  // stay to keep the gap before the next section.
  if (range.found) {
    file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(range.begin),
                     file.lines.begin() + static_cast<std::ptrdiff_t>(InsertPoint(file, range)));
  } else {
    range = AppendSection(file, section);
  }
  // The new entries go right after the header, in the order given.
  file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(range.begin), lines.begin(), lines.end());
  return Save(file);
}

extern "C" BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  // Only the flush form may omit the section; any other call without one is refused.
  if (!section) {
    if (!key && !value) return TRUE;  // flush: every change is already on disk
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A key may not hold '=', since reading splits at the first '='; a value may, because everything
  // after that first '=' reads back as the value.
  if (!Writable(section, "\r\n]") || (key && !Writable(key, "\r\n=")) || (value && !Writable(value, "\r\n"))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = ProfilePath(fileName);
  FolderLock lock(path);
  IniFile file;
  if (!Load(path, file)) return FALSE;
  SectionRange range = FindSection(file, section);
  // A null key deletes the whole section; a missing section needs no write.
  if (!key) {
    if (!range.found) return TRUE;
    EraseSection(file, range);
    return Save(file);
  }
  const std::size_t at = range.found ? FindKey(file, range, key) : file.lines.size();
  if (!value) {
    // Deleting an absent key succeeds without writing; only the first matching line is removed.
    if (!range.found || at == range.end) return TRUE;
    file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(at));
    return Save(file);
  }
  // The key is written trimmed and the value as given; reading trims and unquotes it again.
  const std::string line = std::string(Trim(key)) + "=" + value;
  if (range.found && at < range.end) {
    // An existing entry is replaced in place, keeping its position but not its original spacing.
    file.lines[at] = line;
  } else {
    if (!range.found) range = AppendSection(file, section);
    // A new key goes after the section's last non-blank line; for a new section that is right
    // after its header at the end of the file.
    file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(InsertPoint(file, range)), line);
  }
  return Save(file);
}
