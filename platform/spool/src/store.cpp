// The printer store on disk and its administration functions.
//
//   <root>/spool/printers/<key>/info/<attribute>   REG_SZ attributes (name, port, ...)
//   <root>/spool/printers/<key>/devmode            the stored settings record
//   <root>/spool/printers/<key>/data/<value key>   printer data values
#include <filesystem>
#include <sys/stat.h>

#include "spool/printerstore.h"
#include "store.h"
#include "win/error.h"
#include "win/windir.h"

namespace mfp::spool {
namespace detail {
namespace {

// This is the longest key NameKey returns; a key that would be longer comes back empty.
constexpr std::size_t kMaxKeyLength = 240;
// Printer names are limited in UTF-16 units before their key is built.
constexpr std::size_t kMaxPrinterName = 220;
constexpr char kHex[] = "0123456789ABCDEF";

// Builds REG_SZ bytes: UTF-16 little-endian units followed by one zero unit. For example, u"ab"
// gives 61 00 62 00 00 00.
std::vector<BYTE> StringBytes(std::u16string_view text) {
  std::vector<BYTE> bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace

// Each kept unit adds one character, and every other unit adds five. So "My Printer" becomes
// "my%0020printer", and "LPT1" and "lpt1" share one key and therefore one file. The length is
// checked after each unit, so the function returns empty as soon as the key passes 240 characters.
std::string NameKey(std::u16string_view name) {
  std::string key;
  for (char16_t c : name) {
    if (c >= u'A' && c <= u'Z') {
      key += static_cast<char>(c - u'A' + 'a');
    } else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_') {
      key += static_cast<char>(c);
    } else {
      key += '%';
      for (int shift = 12; shift >= 0; shift -= 4) key += kHex[(c >> shift) & 0xF];
    }
    if (key.size() > kMaxKeyLength) return {};
  }
  return key;
}

std::string StoreRoot() { return mfp::WindowsRoot() + "/spool/printers"; }

std::string FolderOf(std::u16string_view printer) {
  const std::string key = NameKey(printer);
  return key.empty() ? std::string() : StoreRoot() + "/" + key;
}

// An empty path, a missing entry and a non-directory all give false.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string AttributePath(const std::string& folder, const char* attribute) {
  return folder + "/info/" + attribute;
}

std::string DevModePath(const std::string& folder) { return folder + "/devmode"; }

std::string DataPath(const std::string& folder, std::u16string_view valueName) {
  const std::string key = NameKey(valueName);
  return key.empty() ? std::string() : folder + "/data/" + key;
}

// The text stops at the first zero unit. A trailing odd byte is ignored, and text without a
// terminator simply ends with the data.
std::u16string ReadAttribute(const std::string& folder, const char* attribute) {
  Value value;
  if (!ReadValueFile(AttributePath(folder, attribute), value) || value.type != REG_SZ) return {};
  std::u16string text;
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
    if (c == 0) break;
    text += c;
  }
  return text;
}

bool ReadStoredDevMode(const std::string& folder, std::vector<BYTE>& out) {
  Value value;
  if (!ReadValueFile(DevModePath(folder), value) || value.type != REG_BINARY) return false;
  // kHeader is the offset of dmFields, which lies past dmSize (bytes 68–69) and dmDriverExtra
  // (bytes 70–71). The size check below therefore makes those four bytes safe to read.
  constexpr std::size_t kHeader = offsetof(DEVMODEW, dmFields);
  if (value.data.size() < kHeader) return false;
  const std::size_t dmSize = value.data[68] | value.data[69] << 8;
  const std::size_t dmDriverExtra = value.data[70] | value.data[71] << 8;
  // For example, dmSize 220 and dmDriverExtra 16 declare 236 bytes. A 240-byte file is cut to 236
  // bytes, and a 230-byte file is refused.
  const std::size_t declared = dmSize + dmDriverExtra;
  if (dmSize < kHeader || value.data.size() < declared) return false;
  value.data.resize(declared);
  out = std::move(value.data);
  return true;
}

namespace {

// Commas, backslashes and control units are refused, and the length is capped at kMaxPrinterName
// before the key check.
bool ValidPrinterName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxPrinterName) return false;
  for (char16_t c : name) {
    if (c == u',' || c == u'\\' || c < 0x20) return false;
  }
  return !NameKey(name).empty();
}

bool WriteAttribute(const std::string& folder, const char* attribute, std::u16string_view text) {
  const std::vector<BYTE> bytes = StringBytes(text);
  return WriteValueFile(AttributePath(folder, attribute), REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool WriteAttributes(const std::string& folder, const PrinterSetup& setup) {
  // Writing stops at the first failure because && short-circuits, so a later attribute is written
  // only when every earlier one succeeded.
  return WriteAttribute(folder, "port", setup.port) && WriteAttribute(folder, "driver", setup.driverName) &&
         WriteAttribute(folder, "driverpath", setup.driverPath) &&
         WriteAttribute(folder, "configfile", setup.configFile) && WriteAttribute(folder, "datafile", setup.dataFile) &&
         WriteAttribute(folder, "helpfile", setup.helpFile) && WriteAttribute(folder, "name", setup.name);
}

}  // namespace
}  // namespace detail

using namespace detail;

BOOL AddPrinter(const PrinterSetup& setup) {
  if (!ValidPrinterName(setup.name)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  const std::string folder = FolderOf(setup.name);
  // Existence is tested on the key folder, so a name that differs only in ASCII case counts as the
  // same printer.
  if (IsDirectory(folder)) {
    SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
    return FALSE;
  }
  // The name attribute is written last: a printer whose creation was cut
  // short has no name and is not listed.
  if (!mfp::MakeDirs(folder + "/info") || !mfp::MakeDirs(folder + "/data") || !WriteAttributes(folder, setup)) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

// Every attribute is rewritten, the name included, so a name given in different ASCII case
// replaces the stored spelling. The data folder is not recreated here.
BOOL ConfigurePrinter(const PrinterSetup& setup) {
  const std::string folder = FolderOf(setup.name);
  if (!IsDirectory(folder)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  if (!mfp::MakeDirs(folder + "/info") || !WriteAttributes(folder, setup)) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

// Removes the whole folder, with its attributes, settings and data. Any error, even after a
// partial removal, reports ERROR_ACCESS_DENIED.
BOOL DeletePrinter(std::u16string_view name) {
  const std::string folder = FolderOf(name);
  if (!IsDirectory(folder)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  if (error) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL SetStoredDevMode(std::u16string_view name, const void* record, DWORD size) {
  const std::string folder = FolderOf(name);
  if (!IsDirectory(folder)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // Size 0 clears the stored record. A missing file is not an error, because RemoveFile's result
  // is ignored.
  if (size == 0) {
    RemoveFile(DevModePath(folder));
    return TRUE;
  }
  if (record == nullptr || size > kMaxValueSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!WriteValueFile(DevModePath(folder), REG_BINARY, static_cast<const BYTE*>(record), size)) {
    SetLastError(ERROR_CANTWRITE);
    return FALSE;
  }
  return TRUE;
}

// Only folders with a non-empty name attribute are listed, in directory order with no sort. A
// missing store gives an empty list.
std::vector<std::u16string> ListPrinters() {
  std::vector<std::u16string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(StoreRoot(), error)) {
    if (!entry.is_directory(error)) continue;
    std::u16string name = ReadAttribute(entry.path().string(), "name");
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

std::string PrinterFolder(std::u16string_view name) { return FolderOf(name); }

// Returns an empty path when either the printer name or the value name has no key.
std::string PrinterDataPath(std::u16string_view printer, std::u16string_view valueName) {
  const std::string folder = FolderOf(printer);
  return folder.empty() ? std::string() : DataPath(folder, valueName);
}

}  // namespace mfp::spool
