/*
 * Checks how the print settings code builds, reads back, validates and compares its driver record,
 * PXLDEVMODE, against the user's locale. Each test sets the locale through the fixture, calls
 * SetDefaultSettings, GetPrinterSettings or SameSettings, and inspects the record field by field
 * or byte by byte. The global offered-paper table follows the locale on each call, and OfferedIds
 * reads it back. Stored records are planted with mfp::spool::SetStoredDevMode so that a later
 * GetPrinterSettings finds them. The locale queries are tested last, first from the fixture's
 * values and then from environment variables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "printer_fixture.h"
#include "printsettings/papers.h"
#include "printsettings/settings.h"
#include "printsettings/userlocale.h"

namespace {

using mfptest::kPrinter;
using mfptest::PrinterFixture;

// Copies the ids of the global offered-paper table in table order, so a comparison with one of the
// lists below checks order as well as contents.
std::vector<LONG> OfferedIds() {
  std::vector<LONG> ids;
  for (int i = 0; i < g_OfferedPaperCount; ++i) ids.push_back(g_OfferedPapers[i].sPaperId);
  return ids;
}

// Expected offered lists by locale: measure "0" adds 60 after 13, country "86" adds 272 and 273,
// and country "81" adds 43 for both measures instead of 60; kListD carries both the 60 and the
// 272/273 additions.
const std::vector<LONG> kListA = {8, 9, 11, 12, 13, 3, 1, 5, 6, 271};
const std::vector<LONG> kListB = {8, 9, 11, 12, 13, 60, 3, 1, 5, 6, 271};
const std::vector<LONG> kListC = {8, 9, 11, 12, 13, 272, 273, 3, 1, 5, 6, 271};
const std::vector<LONG> kListD = {8, 9, 11, 12, 13, 60, 272, 273, 3, 1, 5, 6, 271};
const std::vector<LONG> kListE = {8, 9, 11, 12, 13, 43, 3, 1, 5, 6, 271};

class Settings : public PrinterFixture {};

TEST_F(Settings, DefaultPaperAndOfferedListFollowTheLocale) {
  struct Case {
    const char* country;
    const char* measure;
    SHORT paper;
    const std::vector<LONG>* list;
  } cases[] = {
      {"1", "1", DMPAPER_LETTER, &kListA},  {"1", "0", DMPAPER_LETTER, &kListB},
      {"49", "0", DMPAPER_A4, &kListB},     {"49", "1", DMPAPER_A4, &kListA},
      {"81", "1", DMPAPER_A4, &kListE},     {"81", "0", DMPAPER_A4, &kListE},
      {"86", "1", DMPAPER_A4, &kListC},     {"86", "0", DMPAPER_A4, &kListD},
      {"2", "0", DMPAPER_LETTER, &kListB},  {"55", "0", DMPAPER_LETTER, &kListB},
      {"502", "0", DMPAPER_LETTER, &kListB}, {"44", "0", DMPAPER_A4, &kListB},
  };
  for (const Case& c : cases) {
    // Names the failing locale, since one loop covers all twelve cases.
    SCOPED_TRACE(std::string(c.country) + "/" + c.measure);
    SetLocale(c.country, c.measure);
    PXLDEVMODE record;
    SetDefaultSettings(printer_, kPrinter.c_str(), &record);
    // Unary plus promotes each field to an integer type, so gtest compares and prints it as a
    // number even where the member is a single byte.
    EXPECT_EQ(+record.dm.dmPaperSize, c.paper);
    EXPECT_EQ(+record.priv.lOutputPaper, c.paper);
    EXPECT_EQ(+record.priv.dwCountry, std::stoul(c.country));
    // A measure of "0" is metric: bMetric is expected to be 1 for it and 0 for any other measure.
    EXPECT_EQ(+record.priv.bMetric, c.measure[0] == '0' ? 1u : 0u);
    EXPECT_EQ(OfferedIds(), *c.list);
  }
}

TEST_F(Settings, DefaultRecordBytes) {
  SetLocale("49", "0");
  PXLDEVMODE record;
  // Filling the record with 0xCD first means any byte SetDefaultSettings leaves unwritten shows up
  // in the checks below, instead of passing by chance as zero.
  std::memset(&record, 0xCD, sizeof record);
  SetDefaultSettings(printer_, u"A printer name that is longer than thirty-one characters", &record);
  EXPECT_TRUE(IsValidSettings(&record.dm));
  // Reading the name back as a string stops at its terminator, so the cut name must also be
  // terminated inside the field.
  EXPECT_EQ(std::u16string(record.dm.dmDeviceName), u"A printer name that is longer t");  // 31 characters

  // Every default of the record, read back as little-endian bytes at its offset.
  const auto* bytes = reinterpret_cast<const BYTE*>(&record);
  // Reads width bytes at offset as a little-endian number by shifting in from the highest byte
  // down; for the bytes 0x16, 0x0A it first takes 0x0A, then 0x0A << 8 | 0x16 = 0x0A16.
  auto at = [&](int offset, int width) {
    DWORD v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | bytes[offset + i];
    return v;
  };
  struct Field {
    int offset, width;
    DWORD value;
  } fields[] = {
      {64, 2, 0x0401}, {66, 2, 0x0A16}, {68, 2, 220},  {70, 2, 200},  {72, 4, 0x0F03}, {76, 2, 1},
      {78, 2, 9},      {86, 2, 1},      {88, 2, 7},    {90, 2, 0xFFFC}, {92, 2, 2},     {96, 2, 0},
      {220, 4, 0},     {224, 4, 0},     {230, 2, 0},   {242, 2, 0},   {316, 4, 9},     {326, 2, 100},
      {328, 4, 1},     {332, 2, 1},     {336, 2, 1},   {338, 2, 0},   {342, 2, 0},     {344, 1, 1},
      {345, 2, 1},     {347, 1, 0},     {364, 4, 0},   {368, 4, 0},   {380, 2, 0},     {386, 2, 50},
      {388, 2, 50},    {390, 4, 1},     {394, 4, 1},   {398, 4, 1},   {402, 2, 0},     {408, 4, 0},
      {412, 4, 1},     {416, 4, 49},
  };
  // Each mismatch reports its offset, so the failing entry can be found in the table.
  for (const Field& f : fields) EXPECT_EQ(at(f.offset, f.width), f.value) << "offset " << f.offset;
  // The defaults must zero this whole range, not only the fields listed above; ASSERT stops at the
  // first nonzero byte instead of reporting all 126.
  for (int i = 94; i < 220; ++i) ASSERT_EQ(bytes[i], 0) << "public byte " << i;
}

TEST_F(Settings, StoredRecordIsUsedOnlyWhenValid) {
  SetLocale("49", "0");
  PXLDEVMODE stored;
  SetDefaultSettings(printer_, kPrinter.c_str(), &stored);
  // Three fields are moved away from their defaults, so the test can tell the stored record was
  // read rather than rebuilt.
  stored.priv.wScale = 150;
  stored.priv.wOptionCassette = 3;
  stored.dm.dmCopies = 12;
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &stored, sizeof stored));

  // The locale has changed since the record was stored: its fields follow.
  SetLocale("81", "1");
  PXLDEVMODE out;
  ASSERT_TRUE(GetPrinterSettings(printer_, &out));
  EXPECT_EQ(+out.priv.wScale, 150);
  EXPECT_EQ(+out.priv.wOptionCassette, 3);
  EXPECT_EQ(+out.dm.dmCopies, 12);
  EXPECT_EQ(+out.priv.dwCountry, 81u);
  EXPECT_EQ(+out.priv.bMetric, 0u);
  EXPECT_EQ(OfferedIds(), kListE);  // the paper list was rebuilt for the new locale
  // Putting back the two locale fields of the stored record shows that they are the only bytes
  // GetPrinterSettings changed.
  out.priv.dwCountry = 49;
  out.priv.bMetric = 1;
  EXPECT_EQ(0, std::memcmp(&out, &stored, sizeof out));

  struct Bad {
    const char* what;
    std::vector<BYTE> bytes;
  };
  std::vector<Bad> bads;
  // Builds a damaged copy of the stored record: change edits a copy, then size cuts the bytes
  // short or pads them with zeros, e.g. 300 keeps only the first 300 bytes.
  auto raw = [&](auto change, std::size_t size = sizeof(PXLDEVMODE)) {
    PXLDEVMODE r = stored;
    change(r);
    std::vector<BYTE> bytes(reinterpret_cast<BYTE*>(&r), reinterpret_cast<BYTE*>(&r) + sizeof r);
    bytes.resize(size, 0);
    return bytes;
  };
  bads.push_back({"truncated", raw([](PXLDEVMODE&) {}, 300)});
  bads.push_back({"driver version", raw([](PXLDEVMODE& r) { r.dm.dmDriverVersion = 0x0A15; })});
  bads.push_back({"dmSpecVersion", raw([](PXLDEVMODE& r) { r.dm.dmSpecVersion = 0x0400; })});
  bads.push_back({"public part only", raw([](PXLDEVMODE& r) { r.dm.dmDriverExtra = 0; }, 220)});
  bads.push_back({"larger public part", raw([](PXLDEVMODE& r) { r.dm.dmSize = 224; }, 424)});
  bads.push_back({"other private size", raw([](PXLDEVMODE& r) { r.dm.dmDriverExtra = 100; }, 320)});
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.what);
    ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, b.bytes.data(), static_cast<DWORD>(b.bytes.size())));
    // Filling out with 0xAB lets the byte loop below prove that a refused record leaves the
    // caller's buffer untouched.
    std::memset(&out, 0xAB, sizeof out);
    EXPECT_FALSE(GetPrinterSettings(printer_, &out));
    for (std::size_t i = 0; i < sizeof out; ++i) ASSERT_EQ(reinterpret_cast<BYTE*>(&out)[i], 0xAB);
  }
  // An empty stored record is refused too, and so is a null printer handle.
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, nullptr, 0));
  EXPECT_FALSE(GetPrinterSettings(printer_, &out));
  EXPECT_FALSE(GetPrinterSettings(nullptr, &out));
}

TEST_F(Settings, SameSettingsComparesPresetFieldsOnly) {
  PXLDEVMODE base;
  SetDefaultSettings(printer_, kPrinter.c_str(), &base);
  using Change = void (*)(PXLDEVMODE&);
  // Changes SameSettings must not notice, whether made alone or together.
  const Change ignored[] = {
      [](PXLDEVMODE& r) { r.priv.wOptionCassette = 4; },
      [](PXLDEVMODE& r) { r.priv.szWatermark[0] = u'X'; },
      [](PXLDEVMODE& r) { r.priv.lEasySet = 17; },
      [](PXLDEVMODE& r) { r.priv.wUserPaperWidth = 850; },
      [](PXLDEVMODE& r) { r.priv.dwCountry = 81; },
      [](PXLDEVMODE& r) { r.dm.dmDeviceName[0] = u'Q'; },
      [](PXLDEVMODE& r) { r.dm.dmPrintQuality = 600; },
      [](PXLDEVMODE& r) { r.priv.wPreviewMode = 1; },
  };
  // Changes that must each make SameSettings report a difference.
  const Change compared[] = {
      [](PXLDEVMODE& r) { r.priv.w2Up4Up = 2; },          [](PXLDEVMODE& r) { r.priv.bNupBorder = 1; },
      [](PXLDEVMODE& r) { r.priv.dwNupOrder = 3; },       [](PXLDEVMODE& r) { r.priv.wWatermark = 5; },
      [](PXLDEVMODE& r) { r.priv.bWmFirstPageOnly = 1; }, [](PXLDEVMODE& r) { r.dm.dmDefaultSource = 4; },
      [](PXLDEVMODE& r) { r.priv.bFrontCover = 1; },      [](PXLDEVMODE& r) { r.priv.bFrontCoverPrinted = 1; },
      [](PXLDEVMODE& r) { r.priv.bBackCover = 1; },       [](PXLDEVMODE& r) { r.priv.bBackCoverPrinted = 1; },
      [](PXLDEVMODE& r) { r.priv.iCoverTray = 1; },       [](PXLDEVMODE& r) { r.dm.dmPaperSize = 8; },
      [](PXLDEVMODE& r) { r.priv.bOutputPaper = 1; },     [](PXLDEVMODE& r) { r.priv.lOutputPaper = 8; },
      [](PXLDEVMODE& r) { r.priv.bFitToPaper = 1; },      [](PXLDEVMODE& r) { r.priv.wScale = 99; },
      [](PXLDEVMODE& r) { r.dm.dmCopies = 2; },           [](PXLDEVMODE& r) { r.priv.wCollate = 0; },
      [](PXLDEVMODE& r) { r.dm.dmOrientation = 2; },      [](PXLDEVMODE& r) { r.priv.wTonerSave = 1; },
      [](PXLDEVMODE& r) { r.priv.wRenderMode = 1; },      [](PXLDEVMODE& r) { r.priv.bTextMode = 0; },
      [](PXLDEVMODE& r) { r.priv.wBrightness = 51; },     [](PXLDEVMODE& r) { r.priv.wContrast = 49; },
  };
  PXLDEVMODE all = base;
  for (std::size_t i = 0; i < std::size(ignored); ++i) {
    PXLDEVMODE other = base;
    ignored[i](other);
    // all gathers every ignored change at once and is checked after the loop, so the fields are
    // ignored in combination too.
    ignored[i](all);
    EXPECT_TRUE(SameSettings(&base, &other)) << "ignored change " << i;
  }
  EXPECT_TRUE(SameSettings(&base, &all));
  for (std::size_t i = 0; i < std::size(compared); ++i) {
    PXLDEVMODE other = base;
    compared[i](other);
    EXPECT_FALSE(SameSettings(&base, &other)) << "compared change " << i;
    // Both argument orders are checked, so the result cannot depend on which record comes first.
    EXPECT_FALSE(SameSettings(&other, &base)) << "compared change " << i;
  }
}

TEST_F(Settings, LocaleQueries) {
  SetLocale("886", "0");
  EXPECT_EQ(GetUserCountry(), 886u);
  EXPECT_TRUE(IsMetricLocale());
  EXPECT_EQ(DefaultPaperId(), DMPAPER_A4);
  // With no locale values set, the answers come from the environment: LANG gives country 1 and a
  // non-metric measure, and LC_MEASUREMENT alone then makes the measure metric.
  SetLocale(nullptr, nullptr);
  env_.Set("LANG", "en_US.UTF-8");
  EXPECT_EQ(GetUserCountry(), 1u);
  EXPECT_FALSE(IsMetricLocale());
  EXPECT_EQ(DefaultPaperId(), DMPAPER_LETTER);
  env_.Set("LC_MEASUREMENT", "de_DE.UTF-8");
  EXPECT_TRUE(IsMetricLocale());

  // DefaultPaperIdFor should give 1 (DMPAPER_LETTER) for countries 1 and 2 and at the bounds 50,
  // 59, 500 and 599, and 9 (DMPAPER_A4) for every other country tried, 0 included.
  struct Case {
    DWORD country;
    LONG paper;
  } cases[] = {{1, 1},    {2, 1},   {3, 9},   {49, 9},  {50, 1},  {59, 1}, {60, 9},
               {81, 9},   {499, 9}, {500, 1}, {599, 1}, {600, 9}, {0, 9}};
  for (const Case& c : cases) EXPECT_EQ(DefaultPaperIdFor(c.country), c.paper) << c.country;
}

}  // namespace
