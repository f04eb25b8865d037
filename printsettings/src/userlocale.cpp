// The user's country and measure, read through the locale queries.
#include "printsettings/userlocale.h"

#include "win/locale.h"

DWORD GetUserCountry() {
  WCHAR text[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 8) <= 0) return 1;
  // Read as a decimal number: leading digits, as a C conversion would.
  DWORD country = 0;
  for (int i = 0; i < 8 && text[i] >= u'0' && text[i] <= u'9'; ++i) country = country * 10 + (text[i] - u'0');
  return country;
}

BOOL IsMetricLocale() {
  WCHAR text[4] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 4) <= 0) return FALSE;
  return text[0] == u'0' && text[1] == 0;
}
