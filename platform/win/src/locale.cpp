#include "win/locale.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/error.h"

namespace {

// Territory to telephone country code, the value Windows reports as the
// locale's country. Canada reads 2, as Windows reports it, so that the
// country alone tells it from the United States.
struct TerritoryCode {
  char territory[3];
  DWORD code;
};

constexpr TerritoryCode kTerritories[] = {
    {"AD", 376}, {"AE", 971}, {"AF", 93},  {"AL", 355}, {"AM", 374}, {"AO", 244}, {"AR", 54},
    {"AT", 43},  {"AU", 61},  {"AW", 297}, {"AZ", 994}, {"BA", 387}, {"BB", 1},   {"BD", 880},
    {"BE", 32},  {"BF", 226}, {"BG", 359}, {"BH", 973}, {"BI", 257}, {"BJ", 229}, {"BN", 673},
    {"BO", 591}, {"BR", 55},  {"BS", 1},   {"BT", 975}, {"BW", 267}, {"BY", 375}, {"BZ", 501},
    {"CA", 2},   {"CD", 243}, {"CF", 236}, {"CG", 242}, {"CH", 41},  {"CI", 225}, {"CL", 56},
    {"CM", 237}, {"CN", 86},  {"CO", 57},  {"CR", 506}, {"CU", 53},  {"CV", 238}, {"CY", 357},
    {"CZ", 420}, {"DE", 49},  {"DJ", 253}, {"DK", 45},  {"DM", 1},   {"DO", 1},   {"DZ", 213},
    {"EC", 593}, {"EE", 372}, {"EG", 20},  {"ER", 291}, {"ES", 34},  {"ET", 251}, {"FI", 358},
    {"FJ", 679}, {"FO", 298}, {"FR", 33},  {"GA", 241}, {"GB", 44},  {"GD", 1},   {"GE", 995},
    {"GH", 233}, {"GI", 350}, {"GL", 299}, {"GM", 220}, {"GN", 224}, {"GQ", 240}, {"GR", 30},
    {"GT", 502}, {"GU", 1},   {"GW", 245}, {"GY", 592}, {"HK", 852}, {"HN", 504}, {"HR", 385},
    {"HT", 509}, {"HU", 36},  {"ID", 62},  {"IE", 353}, {"IL", 972}, {"IN", 91},  {"IQ", 964},
    {"IR", 98},  {"IS", 354}, {"IT", 39},  {"JM", 1},   {"JO", 962}, {"JP", 81},  {"KE", 254},
    {"KG", 996}, {"KH", 855}, {"KR", 82},  {"KW", 965}, {"KZ", 7},   {"LA", 856}, {"LB", 961},
    {"LI", 423}, {"LK", 94},  {"LR", 231}, {"LS", 266}, {"LT", 370}, {"LU", 352}, {"LV", 371},
    {"LY", 218}, {"MA", 212}, {"MC", 377}, {"MD", 373}, {"ME", 382}, {"MG", 261}, {"MK", 389},
    {"ML", 223}, {"MM", 95},  {"MN", 976}, {"MO", 853}, {"MR", 222}, {"MT", 356}, {"MU", 230},
    {"MV", 960}, {"MW", 265}, {"MX", 52},  {"MY", 60},  {"MZ", 258}, {"NA", 264}, {"NE", 227},
    {"NG", 234}, {"NI", 505}, {"NL", 31},  {"NO", 47},  {"NP", 977}, {"NZ", 64},  {"OM", 968},
    {"PA", 507}, {"PE", 51},  {"PG", 675}, {"PH", 63},  {"PK", 92},  {"PL", 48},  {"PR", 1},
    {"PS", 970}, {"PT", 351}, {"PY", 595}, {"QA", 974}, {"RO", 40},  {"RS", 381}, {"RU", 7},
    {"RW", 250}, {"SA", 966}, {"SC", 248}, {"SD", 249}, {"SE", 46},  {"SG", 65},  {"SI", 386},
    {"SK", 421}, {"SL", 232}, {"SM", 378}, {"SN", 221}, {"SO", 252}, {"SR", 597}, {"SV", 503},
    {"SY", 963}, {"SZ", 268}, {"TG", 228}, {"TH", 66},  {"TJ", 992}, {"TM", 993}, {"TN", 216},
    {"TR", 90},  {"TT", 1},   {"TW", 886}, {"TZ", 255}, {"UA", 380}, {"UG", 256}, {"US", 1},
    {"UY", 598}, {"UZ", 998}, {"VA", 39},  {"VE", 58},  {"VI", 1},   {"VN", 84},  {"YE", 967},
    {"ZA", 27},  {"ZM", 260}, {"ZW", 263},
};

// Territories whose locales measure in inches and pounds.
constexpr const char* kInchTerritories[] = {"US", "LR", "MM"};

constexpr DWORD kFallbackCountry = 1;  // a locale without territory reads as the United States

// The value of the first of the variables that is set and not empty, as the
// C library chooses a category's locale.
std::string LocaleFor(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    if (const char* value = std::getenv(name); value && *value) return value;
  }
  return {};
}

// "language[_TERRITORY][.codeset][@modifier]" -> "TERRITORY" (two letters),
// or "" when the locale names none.
std::string TerritoryOf(const std::string& locale) {
  const std::size_t underscore = locale.find('_');
  if (underscore == std::string::npos) return {};
  std::string territory;
  for (std::size_t i = underscore + 1; i < locale.size(); ++i) {
    const char c = locale[i];
    if (c == '.' || c == '@') break;
    territory += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return territory.size() == 2 ? territory : std::string();
}

// A decimal override of one to five digits, or nullptr when unset or malformed.
const char* CountryOverride() {
  const char* value = std::getenv("MFP_LOCALE_COUNTRY");
  if (!value || !*value) return nullptr;
  const std::size_t n = std::strlen(value);
  if (n > 5) return nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(value[i]))) return nullptr;
  }
  return value;
}

const char* MeasureOverride() {
  const char* value = std::getenv("MFP_LOCALE_MEASURE");
  if (value && (std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0)) return value;
  return nullptr;
}

// The locale value as ASCII text, or false for an unknown LCType.
bool LocaleValue(LCTYPE type, std::string& out) {
  switch (type & ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE)) {
    case LOCALE_ICOUNTRY: {
      if (const char* value = CountryOverride()) {
        out = std::to_string(std::strtoul(value, nullptr, 10));
        return true;
      }
      const std::string territory = TerritoryOf(LocaleFor("LC_TELEPHONE"));
      DWORD code = territory.empty() ? 0 : mfp::CountryCodeOfTerritory(territory.c_str());
      out = std::to_string(code ? code : kFallbackCountry);
      return true;
    }
    case LOCALE_IMEASURE: {
      if (const char* value = MeasureOverride()) {
        out = value;
        return true;
      }
      const std::string territory = TerritoryOf(LocaleFor("LC_MEASUREMENT"));
      const bool inches = territory.empty() || mfp::TerritoryUsesInches(territory.c_str());
      out.assign(1, inches ? '1' : '0');
      return true;
    }
    default:
      return false;
  }
}

// Shared by the W and A forms: validates the call, then copies the ASCII text
// and its terminator as characters of type Char.
template <typename Char>
int CopyLocaleInfo(LCID locale, LCTYPE type, Char* data, int cch) {
  if (cch < 0 || (cch > 0 && data == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string text;
  if (!LocaleValue(type, text)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const int needed = static_cast<int>(text.size()) + 1;
  if (cch == 0) return needed;
  if (cch < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int i = 0; i < needed - 1; ++i) data[i] = static_cast<Char>(text[static_cast<std::size_t>(i)]);
  data[needed - 1] = 0;
  return needed;
}

}  // namespace

extern "C" int GetLocaleInfoW(LCID locale, LCTYPE lcType, LPWSTR lpLCData, int cchData) {
  return CopyLocaleInfo(locale, lcType, lpLCData, cchData);
}

extern "C" int GetLocaleInfoA(LCID locale, LCTYPE lcType, LPSTR lpLCData, int cchData) {
  return CopyLocaleInfo(locale, lcType, lpLCData, cchData);
}

namespace mfp {

DWORD CountryCodeOfTerritory(const char* territory) {
  if (!territory) return 0;
  for (const TerritoryCode& entry : kTerritories) {
    if (std::strcmp(entry.territory, territory) == 0) return entry.code;
  }
  return 0;
}

bool TerritoryUsesInches(const char* territory) {
  if (!territory) return false;
  for (const char* entry : kInchTerritories) {
    if (std::strcmp(entry, territory) == 0) return true;
  }
  return false;
}

}  // namespace mfp
