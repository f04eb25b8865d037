// Internal state of the module loader, shared by the module, resource and
// image sources of the platform layer. Not for the system's code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/module.h"

namespace mfp {

// One resource of a loaded resource module. Types and names are integer ids
// (isText false) or upper-case texts.
struct ResEntry {
  bool typeIsText = false;
  bool nameIsText = false;
  WORD typeId = 0;
  WORD nameId = 0;
  std::u16string typeText;
  std::u16string nameText;
  const std::uint8_t* data = nullptr;
  DWORD size = 0;
};

// A validated resource module held in memory. The buffer is 8-byte aligned
// and every entry's data lies inside it.
struct ResModuleData {
  std::unique_ptr<std::uint64_t[]> buffer;
  std::size_t size = 0;
  std::vector<ResEntry> entries;
};

// The module table (module_table.cpp). Handles are checked against the
// table before use; failures set the last error.
HMODULE LoadModule(const std::string& request);  // a path, or a bare file name
BOOL ReleaseModule(HMODULE module);
FARPROC ModuleProc(HMODULE module, LPCSTR name);
HMODULE ModuleByName(const std::string& name);
HMODULE ProgramModule();
// GetModuleHandleExW's work: by `address` inside a module when given, else by
// `name` (nullptr for the program).
BOOL ModuleHandleEx(DWORD flags, const std::string* name, const void* address, HMODULE* module);
bool ModulePath(HMODULE module, std::string* path);

// Why a resource module file was refused.
enum class ResLoadResult { Ok, CannotOpen, NotFound, AccessDenied, BadFormat, NoMemory };

// Reads and validates a whole resource module file.
ResLoadResult LoadResourceModuleFile(const std::string& path, ResModuleData* out);

// Validates a module image already in memory (used by the file reader and by
// tests); `out->buffer` must hold `out->size` bytes.
bool ValidateResourceModule(ResModuleData* out);

// The resources a module handle answers with: a resource module's own, or
// the companion resource module of a code module or of the program
// ("<file name without its extension>.res" beside it), opened on first use.
// NULL stands for the program itself. nullptr (last error set) when the
// handle is not a live module or it has no resources.
const ResModuleData* ResourcesOf(HMODULE module);

// Finds a resource by type and name (MAKEINTRESOURCE values or texts; a text
// "#123" means id 123). nullptr with the last error set when missing.
const ResEntry* FindEntry(const ResModuleData* data, LPCWSTR type, LPCWSTR name);

// The companion resource file of a code module or program at `path`.
std::string CompanionPath(const std::string& path);

// True when a version resource's nodes all lie within `size` bytes.
bool ValidVersionBlock(const std::uint8_t* data, std::size_t size);

// UTF-16 <-> UTF-8 for file names; lone surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16_t* text);
std::u16string Utf8ToUtf16(const std::string& text);

// Windows-1252 for the ANSI forms of the resource calls.
std::string Utf16ToAnsi(const char16_t* text, std::size_t length);
std::u16string AnsiToUtf16(const char* text);

}  // namespace mfp
