// Texts of the library: strings with their built-in fallbacks, the one
// formatting the messages need, and the paths it builds.
#include <cstring>
#include <string>

#include "portinst.h"
#include "win/codepage.h"
#include "win/module.h"
#include "win/sysdir.h"

// The fallback is kept unless the resource string exists and converts to the ANSI code page
// without loss.
void LoadText(UINT id, LPCSTR fallback, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  std::string text = fallback;
  LPCWSTR wide = nullptr;
  // A size of 0 makes LoadStringW return a pointer to the unterminated resource copy and its
  // length, so both conversions pass that length.
  const int length = LoadStringW(hInst, id, reinterpret_cast<LPWSTR>(&wide), 0);
  if (length > 0 && wide) {
    BOOL lossy = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, &lossy);
    if (bytes > 0 && !lossy) {
      std::string ansi(static_cast<std::size_t>(bytes), '\0');
      WideCharToMultiByte(CP_ACP, 0, wide, length, ansi.data(), bytes, nullptr, nullptr);
      text = std::move(ansi);
    }
  }
  // At most size - 1 bytes stay so the zero fits: a 70-byte text in a 60-byte buffer keeps 59.
  const std::size_t n = text.size() < static_cast<std::size_t>(size) - 1 ? text.size() : static_cast<std::size_t>(size) - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

// Only the first "%s" takes the argument: "a%s%%b%s" with "x" gives "ax%b%s".
void FormatText(LPCSTR format, LPCSTR argument, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  std::string out;
  bool used = false;
  for (const char* p = format; p && *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else if (p[0] == '%' && p[1] == 's' && !used) {
      out += argument ? argument : "";
      used = true;
      ++p;
    } else {
      out += *p;
    }
  }
  const std::size_t n = out.size() < static_cast<std::size_t>(size) - 1 ? out.size() : static_cast<std::size_t>(size) - 1;
  std::memcpy(buffer, out.data(), n);
  buffer[n] = 0;
}

bool ValidProductName(LPCSTR name) {
  if (!name || !*name) return false;
  const std::size_t length = std::strlen(name);
  if (length > 255) return false;
  for (const char* p = name; *p; ++p) {
    if (*p == '\\' || *p == '/' || static_cast<unsigned char>(*p) < 0x20) return false;
  }
  return true;
}

bool ReadSystemPath() {
  const UINT length = GetSystemDirectoryA(SystemPath, sizeof SystemPath);
  // When the buffer is too small the call returns the size it needs, so a length not below the
  // buffer size is a failure.
  if (length == 0 || length >= sizeof SystemPath) {
    SystemPath[0] = 0;
    return false;
  }
  std::size_t end = length;
  while (end > 1 && (SystemPath[end - 1] == '\\' || SystemPath[end - 1] == '/')) SystemPath[--end] = 0;
  return true;
}

bool JoinPath(LPSTR out, std::size_t size, LPCSTR prefix, LPCSTR folder, LPCSTR file) {
  const std::string joined = std::string(prefix) + folder + "\\" + file;
  // With an empty prefix, "C:\Windows" and "a.dll" join to 16 characters and need a size of at
  // least 17.
  if (joined.size() + 1 > size) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, joined.c_str(), joined.size() + 1);
  return true;
}
