/*
 * Checks that GetLocaleInfo takes the country code and the measurement system from the Linux
 * locale variables, with LC_ALL before LC_MEASUREMENT before LANG, and that set overrides win over
 * them. It also covers the buffer protocol and argument checks of GetLocaleInfoW and the territory
 * table behind the values.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_env.h"
#include "win/error.h"
#include "win/locale.h"

namespace {

using mfptest::FreshRoot;

// Reads one value through the narrow call into a small buffer; <fail> marks a zero return.
std::string Query(LCTYPE type) {
  char text[16] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text) == 0) return "<fail>";
  return text;
}

class Locale : public FreshRoot {};

struct LocaleCase {
  const char* lcAll;
  const char* lcMeasurement;
  const char* lang;
  const char* country;
  const char* measure;
};

TEST_F(Locale, FollowsTerritoryOfLinuxLocale) {
  // From the cases: the country comes from LC_ALL when it is set, else from LANG, and the measure
  // comes from LC_ALL, else LC_MEASUREMENT, else LANG. A locale with no territory reads as the
  // United States, 1 and 1, while an unknown territory keeps country 1 but reads metric, 0.
  const LocaleCase cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", "1", "1"},
      {nullptr, nullptr, "de_DE.UTF-8", "49", "0"},
      {nullptr, nullptr, "fr_CA.UTF-8", "2", "0"},   // Canada reads 2, metric
      {nullptr, nullptr, "ja_JP.eucJP", "81", "0"},
      {nullptr, nullptr, "zh_CN", "86", "0"},
      {nullptr, nullptr, "en_GB.UTF-8@euro", "44", "0"},
      {nullptr, nullptr, "es_MX.UTF-8", "52", "0"},
      {nullptr, nullptr, "C.UTF-8", "1", "1"},        // no territory: United States
      {nullptr, nullptr, "xx_QQ.UTF-8", "1", "0"},    // unknown territory
      {"fr_FR.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "33", "0"},  // LC_ALL wins over all
      {"C", nullptr, "de_DE.UTF-8", "1", "1"},        // LC_ALL wins even without territory
      {nullptr, "en_US.UTF-8", "de_DE.UTF-8", "49", "1"},  // measurement category alone
      {nullptr, "de_DE.UTF-8", "en_US.UTF-8", "1", "0"},
  };
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMeasurement ? c.lcMeasurement : "-") + " " +
                 (c.lang ? c.lang : "-"));
    // All three variables are set in every case, null included, so no value is left over from the
    // case before.
    env_.Set("LC_ALL", c.lcAll);
    env_.Set("LC_MEASUREMENT", c.lcMeasurement);
    env_.Set("LANG", c.lang);
    EXPECT_EQ(Query(LOCALE_ICOUNTRY), c.country);
    EXPECT_EQ(Query(LOCALE_IMEASURE), c.measure);
  }
}

TEST_F(Locale, OverridesWinOverTheLocaleAndMalformedOnesAreIgnored) {
  env_.Set("LANG", "de_DE.UTF-8");
  SetLocale("81", "1");
  EXPECT_EQ(Query(LOCALE_ICOUNTRY), "81");
  EXPECT_EQ(Query(LOCALE_IMEASURE), "1");
  // A country that is not all digits is ignored, and so is measure 2, so both fall back to LANG's
  // values of 49 and metric.
  SetLocale("4x9", "2");
  EXPECT_EQ(Query(LOCALE_ICOUNTRY), "49");
  EXPECT_EQ(Query(LOCALE_IMEASURE), "0");
  // A six-digit country is ignored as well.
  SetLocale("123456", "");
  EXPECT_EQ(Query(LOCALE_ICOUNTRY), "49");
}

TEST_F(Locale, BufferProtocol) {
  SetLocale("49", "0");
  WCHAR text[8];
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 3);  // "49" and the zero

  for (WCHAR& c : text) c = u'#';
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The failed call writes nothing past the buffer size it was given.
  EXPECT_EQ(text[2], u'#');

  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 3), 3);
  EXPECT_EQ(std::u16string(text), u"49");
  // The system default with LOCALE_NOUSEROVERRIDE still answers here, returning one digit plus the
  // terminator.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IMEASURE | LOCALE_NOUSEROVERRIDE, text, 8), 2);
  EXPECT_EQ(std::u16string(text), u"0");

  struct Bad {
    LCID locale;
    LCTYPE type;
    WCHAR* buffer;
    int size;
    DWORD error;
  } bad[] = {
      {LOCALE_USER_DEFAULT, 0x1234, text, 8, ERROR_INVALID_FLAGS},
      {0x0409, LOCALE_ICOUNTRY, text, 8, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 8, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, -1, ERROR_INVALID_PARAMETER},
  };
  // An unknown type fails with ERROR_INVALID_FLAGS. An explicit locale id, a null buffer with a
  // size, and a negative size each fail with ERROR_INVALID_PARAMETER.
  for (const Bad& b : bad) {
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(b.locale, b.type, b.buffer, b.size), 0);
    EXPECT_EQ(GetLastError(), b.error);
  }
}

TEST(TerritoryTable, CallingCodesAndInchTerritories) {
  EXPECT_EQ(mfp::CountryCodeOfTerritory("US"), 1u);
  EXPECT_EQ(mfp::CountryCodeOfTerritory("CA"), 2u);
  EXPECT_EQ(mfp::CountryCodeOfTerritory("DE"), 49u);
  EXPECT_EQ(mfp::CountryCodeOfTerritory("TW"), 886u);
  // Unknown and null territories give 0 rather than failing.
  EXPECT_EQ(mfp::CountryCodeOfTerritory("ZZ"), 0u);
  EXPECT_EQ(mfp::CountryCodeOfTerritory(nullptr), 0u);
  EXPECT_TRUE(mfp::TerritoryUsesInches("US"));
  EXPECT_TRUE(mfp::TerritoryUsesInches("LR"));
  EXPECT_FALSE(mfp::TerritoryUsesInches("CA"));
}

}  // namespace
