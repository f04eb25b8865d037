// Helpers shared by the preset, watermark and UserPaper storage.
#pragma once

#include "win/types.h"

namespace pxlui {

// A printer data value name: prefix followed by the id in decimal.
struct ValueName {
  WCHAR text[24];
  ValueName(const char* prefix, DWORD id);
  LPWSTR get() { return text; }
};

// The handle writes go through: the printer opened by name for
// administration when that succeeds (closed again on destruction), else the
// caller's handle.
class WriteHandle {
 public:
  WriteHandle(HANDLE fallback, LPCWSTR printerName);
  ~WriteHandle();
  WriteHandle(const WriteHandle&) = delete;
  WriteHandle& operator=(const WriteHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
  bool owned_ = false;
};

BOOL WriteValue(HANDLE printer, LPWSTR name, DWORD type, const void* data, DWORD size);
void DeleteValue(HANDLE printer, LPWSTR name);

// Reads a REG_SZ value of at most `chars` WCHARs (terminator included) into
// `out`, always terminated. FALSE when missing, of another type, larger than
// `out`, or empty.
BOOL ReadTextValue(HANDLE printer, LPWSTR name, WCHAR* out, int chars);

// Length of a terminated text read at most `max` characters far.
int TextLength(const WCHAR* text, int max);
// Copies at most `chars - 1` characters and terminates.
void CopyText(WCHAR* out, int chars, const WCHAR* text);
bool SameText(const WCHAR* a, const WCHAR* b);
// Length of `text` without trailing blanks.
int TrimmedLength(const WCHAR* text);

// The C library generator's next id in 1..mask: random & mask, a 0 becoming 17.
DWORD DrawId(DWORD mask);
// The next candidate after a taken id: (id + 17) & mask, a 0 becoming 17.
DWORD NextId(DWORD id, DWORD mask);

}  // namespace pxlui
