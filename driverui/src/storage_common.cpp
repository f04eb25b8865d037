// Printer data helpers of the storage: value names, the write handle,
// bounded text reads and the id generator.
#include "storage_common.h"

#include <cstdio>
#include <cstdlib>

#include "spool/winspool.h"
#include "win/error.h"

namespace pxlui {

ValueName::ValueName(const char* prefix, DWORD id) {
  char ascii[sizeof text / sizeof text[0]];
  // The prefix and decimal id are formatted in ASCII, and each char is then widened to WCHAR. For
  // example, "ESD" and 42 give "ESD42". The ASCII buffer has the same count as text, so the
  // widened copy fits.
  std::snprintf(ascii, sizeof ascii, "%s%u", prefix, static_cast<unsigned>(id));
  int i = 0;
  for (; ascii[i]; ++i) text[i] = static_cast<WCHAR>(ascii[i]);
  text[i] = 0;
}

// Starts with the caller's handle. A non-empty name that opens with use and administer access
// replaces it and is marked owned, so that only that handle is closed on destruction.
WriteHandle::WriteHandle(HANDLE fallback, LPCWSTR printerName) : handle_(fallback) {
  if (printerName == nullptr || printerName[0] == 0) return;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER};
  HANDLE opened = nullptr;
  if (OpenPrinterW(const_cast<LPWSTR>(printerName), &opened, &defaults)) {
    handle_ = opened;
    owned_ = true;
  }
}

WriteHandle::~WriteHandle() {
  if (owned_) ClosePrinter(handle_);
}

BOOL WriteValue(HANDLE printer, LPWSTR name, DWORD type, const void* data, DWORD size) {
  return SetPrinterDataW(printer, name, type, static_cast<LPBYTE>(const_cast<void*>(data)), size) ==
         ERROR_SUCCESS;
}

void DeleteValue(HANDLE printer, LPWSTR name) { DeletePrinterDataW(printer, name); }

BOOL ReadTextValue(HANDLE printer, LPWSTR name, WCHAR* out, int chars) {
  if (chars <= 0) return FALSE;
  out[0] = 0;
  DWORD type = REG_NONE;
  DWORD needed = 0;
  // The buffer size in bytes that GetPrinterDataW expects.
  const DWORD size = static_cast<DWORD>(chars) * sizeof(WCHAR);
  if (GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(out), size, &needed) != ERROR_SUCCESS ||
      type != REG_SZ || needed > size) {
    out[0] = 0;
    return FALSE;
  }
  // The value may lack its terminator: end it within what was read.
  const int read = static_cast<int>(needed / sizeof(WCHAR));
  // For example, with chars 32 and 10 bytes read, read is 5 and out[5] = 0. A value that fills the
  // buffer is cut to its last slot.
  out[read < chars ? read : chars - 1] = 0;
  return out[0] != 0;
}

int TextLength(const WCHAR* text, int max) {
  int n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

void CopyText(WCHAR* out, int chars, const WCHAR* text) {
  int n = 0;
  if (text != nullptr) {
    for (; n < chars - 1 && text[n]; ++n) out[n] = text[n];
  }
  // The rest of the buffer is zeroed, so all `chars` slots are defined when the buffer is written
  // whole.
  for (int i = n; i < chars; ++i) out[i] = 0;
}

// Exact, case-sensitive comparison. Both pointers must be non-null.
bool SameText(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

int TrimmedLength(const WCHAR* text) {
  int n = TextLength(text, 0x7FFFFFFF);
  while (n > 0 && text[n - 1] == u' ') --n;
  return n;
}

DWORD DrawId(DWORD mask) {
  const DWORD id = static_cast<DWORD>(std::rand()) & mask;
  // 0 becomes 17 because a 0 id ends the preset index.
  return id == 0 ? 17 : id;
}

DWORD NextId(DWORD id, DWORD mask) {
  // With mask 4095, id 4079 gives 4096 & 4095 = 0, which becomes 17.
  const DWORD next = (id + 17) & mask;
  return next == 0 ? 17 : next;
}

}  // namespace pxlui
