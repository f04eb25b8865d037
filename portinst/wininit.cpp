// Pending file operations: the "rename" section of "wininit.ini", whose
// entries target=source are carried out at the next start; "NUL=" + path
// deletes that file.
//
// The section is read whole into SectionBuf. A section that does not fit is
// never written back: what was cut off would be lost.
#include <cstring>
#include <strings.h>

#include "portinst.h"
#include "win/profile.h"

namespace {

constexpr char kSection[] = "rename";

// Reads the section into SectionBuf; its length up to the closing zero, or
// -1 when it may have been cut to the buffer.
long ReadSection() {
  const DWORD length = GetPrivateProfileSectionA(kSection, SectionBuf, kSectionBufSize, INIPathName);
  if (length >= kSectionBufSize - 2) return -1;
  return static_cast<long>(length);
}

// The length of the section in `buffer` up to its closing zero (the
// double-zero end), looking no further than kSectionBufSize bytes; -1
// when no end is found.
long SectionLength(LPCSTR buffer) {
  DWORD at = 0;
  while (at < kSectionBufSize && buffer[at]) {
    const void* end = std::memchr(buffer + at, 0, kSectionBufSize - at);
    if (!end) return -1;
    at = static_cast<DWORD>(static_cast<LPCSTR>(end) - buffer) + 1;
  }
  return at < kSectionBufSize ? static_cast<long>(at) : -1;
}

}  // namespace

BOOL AddWinInit(LPCSTR lpNewStr) {
  const long length = ReadSection();
  if (length < 0) return FALSE;
  for (LPCSTR entry = SectionBuf; *entry; entry += std::strlen(entry) + 1) {
    if (strcasecmp(entry, lpNewStr) == 0) return TRUE;
  }
  const std::size_t size = std::strlen(lpNewStr);
  // The new entry, its zero and the closing zero must fit.
  if (static_cast<std::size_t>(length) + size + 2 > kSectionBufSize) return FALSE;
  std::memcpy(SectionBuf + length, lpNewStr, size + 1);
  SectionBuf[length + static_cast<long>(size) + 1] = 0;
  return WritePrivateProfileSectionA(kSection, SectionBuf, INIPathName);
}

LPSTR FindSubStringInWinInit(LPCSTR lpSubStr) {
  if (ReadSection() < 0) return nullptr;
  const std::size_t size = std::strlen(lpSubStr);
  for (LPSTR entry = SectionBuf; *entry; entry += std::strlen(entry) + 1) {
    if (strncasecmp(entry, lpSubStr, size) == 0) return entry;
  }
  return nullptr;
}

BOOL RemoveSubstringFromWinInit(LPSTR lpSectionBuf, LPSTR lpSubStr) {
  const long length = SectionLength(lpSectionBuf);
  if (length < 0 || lpSubStr < lpSectionBuf || lpSubStr >= lpSectionBuf + length || !*lpSubStr) return FALSE;
  // Move the entries behind it forward, closing zero included.
  LPSTR next = lpSubStr + std::strlen(lpSubStr) + 1;
  std::memmove(lpSubStr, next, static_cast<std::size_t>(lpSectionBuf + length + 1 - next));
  const BOOL written = lpSectionBuf[0] ? WritePrivateProfileSectionA(kSection, lpSectionBuf, INIPathName)
                                       : WritePrivateProfileStringA(kSection, nullptr, nullptr, INIPathName);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, INIPathName);
  return written;
}
