// Reading mfp.conf.
#include "config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSystemFolder = "/etc/sane.d";
// Lines longer than this are dropped whole before any other check, so even an overlong comment
// line is skipped.
constexpr size_t kLineMax = 1024;
constexpr long kFileMax = 65536;

// Strips spaces, tabs and carriage returns from both ends, so CRLF files parse like LF ones. A
// string made only of these characters gives an empty string.
std::string Trim(const std::string& s) {
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

// A whole number in lo..hi, or false.
bool Number(const std::string& text, unsigned long lo, unsigned long hi, DWORD* value) {
  // At most nine digits, so the value cannot overflow unsigned long before the range check.
  if (text.empty() || text.size() > 9) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 10);
  // A non-null `*end` means trailing characters, as in "100ms", and the text is refused.
  if (*end || v < lo || v > hi) return false;
  *value = static_cast<DWORD>(v);
  return true;
}

}  // namespace

std::vector<std::string> ConfigFolders() {
  std::vector<std::string> folders;
  const char* variable = std::getenv("SANE_CONFIG_DIR");
  // An unset or empty variable searches only the system folder.
  if (!variable || !*variable) return {kSystemFolder};
  const std::string list = variable;
  size_t start = 0;
  // Empty pieces are skipped. For example "a::b:" yields "a" and "b", and then the trailing colon
  // appends the system folder.
  while (start <= list.size()) {
    const size_t colon = list.find(':', start);
    const std::string folder = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!folder.empty()) folders.push_back(folder);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // `list` is non-empty here because of the early return, so back() is valid.
  if (list.back() == ':') folders.push_back(kSystemFolder);
  return folders;
}

void ParseMfpConfig(const std::string& text, MfpConfig* config) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // The length is checked before the comment is stripped, so an overlong line is ignored even if
    // it is mostly a comment.
    if (line.size() > kLineMax) continue;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    // After the comment and blanks are removed, a line starting with '/' is a device path as a
    // whole. A path therefore cannot hold '#' or end in blanks.
    if (line[0] == '/') {
      config->devices.push_back(line);
      continue;
    }
    const size_t space = line.find_first_of(" \t");
    const std::string key = line.substr(0, space);
    // The value is everything after the first blank, trimmed. A keyword with no value gets an
    // empty value, which every check below refuses.
    const std::string value = space == std::string::npos ? std::string() : Trim(line.substr(space));
    DWORD n = 0;
    // Only these two exact strings are accepted, so atoi cannot fail. When a keyword repeats,
    // later lines override earlier ones.
    if (key == "speed" && (value == "19200" || value == "38400")) {
      config->baud = static_cast<DWORD>(std::atoi(value.c_str()));
    } else if (key == "search-com" && (value == "yes" || value == "no")) {
      config->searchCom = value == "yes";
    } else if (key == "read-timeout" && Number(value, 10, 60000, &n)) {
      config->readTimeoutMs = n;
    } else if (key == "start-wait" && Number(value, 0, 60000, &n)) {
      config->startWaitMs = n;
    }
  }
}

void ReadMfpConfig(MfpConfig* config) {
  for (const std::string& folder : ConfigFolders()) {
    const std::string path = folder + "/mfp.conf";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) continue;
    std::string text;
    char buffer[4096];
    size_t n;
    // The size is checked before each append, so reading stops once the text exceeds the limit.
    // For example, a 70000-byte file stops at 69632 bytes, and the check below then skips parsing.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= static_cast<size_t>(kFileMax))
      text.append(buffer, n);
    std::fclose(file);
    if (text.size() <= static_cast<size_t>(kFileMax)) ParseMfpConfig(text, config);
    // Only the first folder with an openable mfp.conf is used. An oversized file there still ends
    // the search and leaves the defaults.
    return;
  }
}
