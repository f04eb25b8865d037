// Ports and monitors in the printer store: one value file each, of type
// REG_MULTI_SZ (UTF-16 little-endian texts, each with its zero, closed by a
// second zero):
//   ports/<key>     name, monitor, description, port type (decimal)
//   monitors/<key>  name, environment, library
#include <algorithm>
#include <filesystem>

#include "ports_store.h"
#include "spool/printerstore.h"
#include "store.h"
#include "win/error.h"
#include "win/windir.h"

namespace mfp::spool {
namespace detail {
namespace {

// Each port is one file in this folder, named by the NameKey of the port name; MonitorsFolder
// below does the same for monitors.
std::string PortsFolder() { return mfp::WindowsRoot() + "/spool/ports"; }
std::string MonitorsFolder() { return mfp::WindowsRoot() + "/spool/monitors"; }

// Each text is written as UTF-16 little-endian units, low byte first, and followed by one zero
// unit. One more zero unit closes the list. For example, {u"A", u""} gives 41 00 | 00 00 | 00 00 |
// 00 00: "A", its zero, the empty text's zero, then the closing zero.
std::vector<BYTE> EncodeTexts(const std::vector<std::u16string>& texts) {
  std::vector<BYTE> bytes;
  for (const std::u16string& text : texts) {
    for (char16_t c : text) {
      bytes.push_back(static_cast<BYTE>(c));
      bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

// Reads exactly `count` texts of a REG_MULTI_SZ value; false for anything else.
bool DecodeTexts(const std::string& path, std::size_t count, std::vector<std::u16string>& out) {
  Value value;
  // An odd byte count cannot hold whole UTF-16 units, so it is refused before any decoding.
  if (!ReadValueFile(path, value) || value.type != REG_MULTI_SZ || value.data.size() % 2 != 0) return false;
  out.clear();
  std::u16string current;
  // Each zero unit ends the current text. Once `count` texts have been collected, the next zero
  // must be the closing one: no units may come before it and it must be the last unit. For count 3
  // and "a","b","c", the fourth zero returns true. A fourth text or any bytes after that zero give
  // false. Empty texts between others are kept.
  for (std::size_t i = 0; i < value.data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
    if (c != 0) {
      current += c;
      continue;
    }
    if (out.size() == count) return current.empty() && i + 2 == value.data.size();
    out.push_back(std::move(current));
    current.clear();
  }
  // This line is reached when the data ends before `count` texts and the closing zero, for example
  // a list of two texts when three are asked for.
  return false;
}

// A port or monitor name must be non-empty and contain no unit below 0x20, which also rules out
// zero units. Its key must also not be empty, which fails when the name is too long.
bool ValidName(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (c < 0x20) return false;
  return !NameKey(name).empty();
}

// The other fields may be empty, but they may hold no zero unit. A zero would split the text and
// shift every later field when it is decoded.
bool ValidText(std::u16string_view text) {
  return std::none_of(text.begin(), text.end(), [](char16_t c) { return c == 0; });
}

}  // namespace

// The path is empty when the name has no key, and opening an empty path fails, so ReadPort then
// reports no port.
std::string PortPath(std::u16string_view name) {
  const std::string key = NameKey(name);
  return key.empty() ? std::string() : PortsFolder() + "/" + key;
}

std::string MonitorPath(std::u16string_view name) {
  const std::string key = NameKey(name);
  return key.empty() ? std::string() : MonitorsFolder() + "/" + key;
}

// A port file holds exactly four texts, and the first one, the name, must not be empty. The fourth
// is parsed as plain decimal digits. An empty fourth text gives type 0, and any sign or space
// rejects the file.
bool ReadPort(const std::string& path, PortSetup& out) {
  std::vector<std::u16string> texts;
  if (!DecodeTexts(path, 4, texts) || texts[0].empty()) return false;
  DWORD type = 0;
  for (char16_t c : texts[3]) {
    // The test runs before each digit, so the value is at most 65535 before it is multiplied. The
    // type therefore stays below 655360 and cannot overflow a DWORD. For "123" the steps are 1,
    // 12, 123.
    if (c < u'0' || c > u'9' || type > 0xFFFF) return false;
    type = type * 10 + static_cast<DWORD>(c - u'0');
  }
  out = PortSetup{texts[0], texts[1], texts[2], type};
  return true;
}

// A monitor file holds exactly three texts, name, environment and library, and the name must not
// be empty.
bool ReadMonitor(const std::string& path, MonitorSetup& out) {
  std::vector<std::u16string> texts;
  if (!DecodeTexts(path, 3, texts) || texts[0].empty()) return false;
  out = MonitorSetup{texts[0], texts[1], texts[2]};
  return true;
}

// Only A–Z are folded, by adding 32 to reach a–z, the same folding NameKey uses. Every other unit
// must match exactly, so "LPT1" equals "lpt1".
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Pairs each listed printer with its "port" attribute. The port is empty when that attribute is
// missing or damaged.
std::vector<PrinterPort> PrinterPorts() {
  std::vector<PrinterPort> result;
  for (std::u16string& name : ListPrinters()) {
    std::u16string port = ReadAttribute(FolderOf(name), "port");
    result.push_back(PrinterPort{std::move(name), std::move(port)});
  }
  return result;
}

}  // namespace detail

using namespace detail;

// Names are validated first, so a bad name reports ERROR_INVALID_NAME even when a file exists at
// that path. Only a file that decodes as a port counts as existing, so a damaged file at the same
// key is overwritten.
BOOL AddPort(const PortSetup& setup) {
  if (!ValidName(setup.name) || !ValidText(setup.monitor) || !ValidText(setup.description)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  const std::string path = PortPath(setup.name);
  PortSetup existing;
  if (ReadPort(path, existing)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // The type is stored as its decimal digits, each widened from char to char16_t, so ReadPort can
  // parse it back.
  const std::vector<BYTE> bytes =
      EncodeTexts({setup.name, setup.monitor, setup.description,
                   [&] {
                     std::u16string digits;
                     for (char c : std::to_string(setup.type)) digits += static_cast<char16_t>(c);
                     return digits;
                   }()});
  // The folder is created on first use. A failure to create it and a failure to write the file
  // both report ERROR_CANTWRITE.
  if (!mfp::MakeDirs(PortsFolder()) ||
      !WriteValueFile(path, REG_MULTI_SZ, bytes.data(), static_cast<DWORD>(bytes.size()))) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

// Works like AddPort but for monitors. It reports ERROR_PRINT_MONITOR_ALREADY_INSTALLED when a
// file at the key already decodes as a monitor.
BOOL AddMonitor(const MonitorSetup& setup) {
  if (!ValidName(setup.name) || !ValidText(setup.environment) || !ValidText(setup.dll)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  const std::string path = MonitorPath(setup.name);
  MonitorSetup existing;
  if (ReadMonitor(path, existing)) {
    SetLastError(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    return FALSE;
  }
  const std::vector<BYTE> bytes = EncodeTexts({setup.name, setup.environment, setup.dll});
  if (!mfp::MakeDirs(MonitorsFolder()) ||
      !WriteValueFile(path, REG_MULTI_SZ, bytes.data(), static_cast<DWORD>(bytes.size()))) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

std::vector<PortSetup> ListPorts() {
  std::vector<PortSetup> ports;
  std::error_code error;
  // With the error_code overload, a missing folder gives no entries instead of throwing, so an
  // empty store lists no ports.
  for (const auto& entry : std::filesystem::directory_iterator(PortsFolder(), error)) {
    PortSetup port;
    // A file whose name is not the key of the name it holds (a temporary
    // file of an unfinished write, a stray copy) is not a port.
    if (!ReadPort(entry.path().string(), port)) continue;
    if (PortPath(port.name) != PortsFolder() + "/" + entry.path().filename().string()) continue;
    ports.push_back(std::move(port));
  }
  // The sort compares raw UTF-16 units, so it is case-sensitive even though the keys are not.
  std::sort(ports.begin(), ports.end(), [](const PortSetup& a, const PortSetup& b) { return a.name < b.name; });
  return ports;
}

std::vector<MonitorSetup> ListMonitors() {
  std::vector<MonitorSetup> monitors;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(MonitorsFolder(), error)) {
    MonitorSetup monitor;
    if (!ReadMonitor(entry.path().string(), monitor)) continue;
    // This is the same key check as in ListPorts: the file must sit at the path its own name maps
    // to.
    if (MonitorPath(monitor.name) != MonitorsFolder() + "/" + entry.path().filename().string()) continue;
    monitors.push_back(std::move(monitor));
  }
  std::sort(monitors.begin(), monitors.end(),
            [](const MonitorSetup& a, const MonitorSetup& b) { return a.name < b.name; });
  return monitors;
}

}  // namespace mfp::spool
