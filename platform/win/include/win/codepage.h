// Code page conversions between byte strings and UTF-16. The ANSI code page
// (CP_ACP) is Windows-1252; CP_UTF8 is UTF-8.
#pragma once

#include "win/types.h"

#define CP_ACP 0
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

extern "C" {
// Both functions follow the documented protocol: a source length of -1 means
// "up to and including the terminator"; a destination size of 0 returns the
// needed size without writing; a destination too small fails with
// ERROR_INSUFFICIENT_BUFFER (nothing is written then). Unknown code pages and
// bad arguments fail with ERROR_INVALID_PARAMETER, unknown flags with
// ERROR_INVALID_FLAGS. Invalid UTF-8 or lone surrogates become U+FFFD unless
// the *_ERR_INVALID_CHARS flag asks for ERROR_NO_UNICODE_TRANSLATION.
// Characters that Windows-1252 cannot hold become the default character
// ('?' unless lpDefaultChar gives one) and set *lpUsedDefaultChar; no
// best-fit substitution is made.
int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);
UINT GetACP(void);
}
