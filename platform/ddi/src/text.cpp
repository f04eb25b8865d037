// Text services the engine offers a driver.
#include "ddi/engine.h"
#include "win/codepage.h"

extern "C" void EngUnicodeToMultiByteN(LPSTR pszOut, ULONG cbMax, ULONG* pcbWritten, const WCHAR* pwszIn,
                                       ULONG cbUnicode) {
  if (pcbWritten) *pcbWritten = 0;
  if (!pszOut || !pwszIn || cbMax == 0) return;
  // Windows-1252 is one byte per character, so each character converts on
  // its own and the output stops exactly at the limit.
  ULONG out = 0;
  for (ULONG i = 0; i < cbUnicode / sizeof(WCHAR) && out < cbMax; ++i) {
    char byte = '?';
    if (WideCharToMultiByte(CP_ACP, 0, pwszIn + i, 1, &byte, 1, nullptr, nullptr) != 1) byte = '?';
    pszOut[out++] = byte;
  }
  if (pcbWritten) *pcbWritten = out;
}
