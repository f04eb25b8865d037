// Locale queries. The user's locale is derived from the Linux locale
// environment; tests and users may override the two values the system reads:
//   MFP_LOCALE_COUNTRY  telephone country code, decimal (e.g. 49)
//   MFP_LOCALE_MEASURE  "0" metric, "1" U.S. measures
// Without overrides, the territory of the locale named by LC_ALL, else
// LC_TELEPHONE (country) or LC_MEASUREMENT (measure), else LANG gives both;
// a locale without territory ("C", "POSIX") reads as the United States.
#pragma once

#include "win/types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

#define LOCALE_ICOUNTRY 0x00000005
#define LOCALE_IMEASURE 0x0000000D
#define LOCALE_NOUSEROVERRIDE 0x80000000

extern "C" {
// Writes the value as text with its terminator and returns the number of
// characters written, terminator included. With cchData 0 only the needed
// size is returned. Fails (0) with ERROR_INSUFFICIENT_BUFFER when the buffer
// is too small, ERROR_INVALID_FLAGS for an unknown LCType and
// ERROR_INVALID_PARAMETER for an unknown locale or a bad buffer.
int GetLocaleInfoW(LCID locale, LCTYPE lcType, LPWSTR lpLCData, int cchData);
int GetLocaleInfoA(LCID locale, LCTYPE lcType, LPSTR lpLCData, int cchData);
}

namespace mfp {

// Telephone country code of an ISO 3166 two-letter territory ("US" -> 1,
// "CA" -> 2 as Windows reports it); 0 when the territory is unknown.
DWORD CountryCodeOfTerritory(const char* territory);

// True when the territory measures in inches (United States and a few others).
bool TerritoryUsesInches(const char* territory);

}  // namespace mfp
