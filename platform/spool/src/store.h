// Internals of the printer store shared by the spooler entry points.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "spool/winspool.h"

namespace mfp::spool::detail {

// Largest value the store keeps; larger writes are refused.
constexpr DWORD kMaxValueSize = 1u << 20;

// The file-name key of a printer or value name: ASCII letters folded to lower
// case (names compare as the registry's do), letters, digits, '-' and '_'
// kept, every other UTF-16 unit written as "%XXXX". Empty when the name is
// empty or its key would be too long for a file name.
std::string NameKey(std::u16string_view name);

std::string StoreRoot();
// The folder of a printer, or "" when the name has no key.
std::string FolderOf(std::u16string_view printer);
bool IsDirectory(const std::string& path);

struct Value {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Reads one value file; false when it is missing or fails any check (magic,
// version, length against the file size, checksum, size limit).
bool ReadValueFile(const std::string& path, Value& out);
// Writes a value file whole (temporary file, then rename).
bool WriteValueFile(const std::string& path, DWORD type, const BYTE* data, DWORD size);
bool RemoveFile(const std::string& path);

// Printer attributes, kept as REG_SZ values in the printer's "info" folder.
std::string AttributePath(const std::string& folder, const char* attribute);
std::string DevModePath(const std::string& folder);
std::string DataPath(const std::string& folder, std::u16string_view valueName);
// The text of an attribute; "" when missing or damaged.
std::u16string ReadAttribute(const std::string& folder, const char* attribute);

// What an open printer handle refers to.
struct OpenedPrinter {
  std::string folder;
  std::u16string name;
  ACCESS_MASK access = 0;
};
// False (and ERROR_INVALID_HANDLE as the result) for an unknown handle or a
// printer deleted since it was opened.
bool LookupHandle(HANDLE handle, OpenedPrinter& out);

// Reads the printer's stored settings record when it is complete: at least the
// fixed header, and as long as its dmSize + dmDriverExtra say (longer files are
// cut to that length). False otherwise.
bool ReadStoredDevMode(const std::string& folder, std::vector<BYTE>& out);

}  // namespace mfp::spool::detail
