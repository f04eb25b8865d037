/*
 * Tests the paper and bin tables and the functions that build paper records from them.
 * g_PaperTable holds standard sizes with fixed margins, and BuildPaperRecord copies them without
 * regard to resolution, falling back to the locale's default paper for ids not offered. UserPapers
 * stored by the fixture are read by LoadUserPapers in the order of the "CPIndices" value, each
 * value checked for size, type and contents, then scaled to the resolution with quarter-inch
 * margins. The last test checks IsRestrictedPaper, UsesOptionalTray on source and cover tray, and
 * EffectivePaper choosing the output paper when its flag is set.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "printer_fixture.h"
#include "printsettings/bins.h"
#include "printsettings/papers.h"
#include "printsettings/settings.h"

namespace {

using mfptest::kPrinter;
using mfptest::MakeUserPaper;
using mfptest::PrinterFixture;

class Papers : public PrinterFixture {};

TEST_F(Papers, TableRecordsHaveSixthInchMargins) {
  for (const PAPERRECORD& p : g_PaperTable) {
    // Entries with a negative id are skipped, such as the first one, id -1.
    if (p.sPaperId < 0) continue;
    // A margin of 100 on each side takes 200 off each printable dimension.
    EXPECT_EQ(+p.lPrintableWidth, +p.lWidth - 200) << +p.sPaperId;
    EXPECT_EQ(+p.lPrintableLength, +p.lLength - 200) << +p.sPaperId;
    EXPECT_EQ(+p.lLeftMargin, 100);
    EXPECT_EQ(+p.lTopMargin, 100);
  }
  EXPECT_EQ(+g_PaperTable[0].sPaperId, -1);
  EXPECT_EQ(+g_PaperTable[11].sPaperId, DMPAPER_FOLIO);
  EXPECT_EQ(+g_PaperTable[11].lLength, 7794);  // 210 x 330 mm, as A4 Plus
}

TEST_F(Papers, StandardRecordsAreNotRescaledAndUnofferedOnesFallBack) {
  SetLocale("49", "0");
  PXLDEVMODE record;
  SetDefaultSettings(printer_, kPrinter.c_str(), &record);
  // Resolution does not change standard papers, so A4 is 4960 x 7014 at 300 as at 600, and Letter
  // is 5100 x 6600 at 1200; each id that is not offered becomes the default A4 of country 49.
  struct Case {
    LONG id, resolution, expectedId, width, length;
  } cases[] = {
      {DMPAPER_A4, 300, DMPAPER_A4, 4960, 7014},
      {DMPAPER_LETTER, 1200, DMPAPER_LETTER, 5100, 6600},
      {DMPAPER_A4_PLUS, 600, DMPAPER_A4_PLUS, 4960, 7794},
      {DMPAPER_EXECUTIVE, 600, DMPAPER_A4, 4960, 7014},           // never offered
      {DMPAPER_JAPANESE_POSTCARD, 600, DMPAPER_A4, 4960, 7014},  // not offered in country 49
      {DMPAPER_USER, 600, DMPAPER_A4, 4960, 7014},
      {0, 600, DMPAPER_A4, 4960, 7014},
      {-1, 600, DMPAPER_A4, 4960, 7014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    PAPERRECORD p;
    BuildPaperRecord(c.id, c.resolution, &p);
    EXPECT_EQ(+p.sPaperId, c.expectedId);
    EXPECT_EQ(+p.lWidth, c.width);
    EXPECT_EQ(+p.lLength, c.length);
    EXPECT_EQ(+p.lPrintableWidth, c.width - 200);
    EXPECT_EQ(+p.lLeftMargin, 100);
  }
  // Country 1 with the second locale value "1" has Letter as its default and does not offer A4
  // Plus.
  SetLocale("1", "1");
  SetDefaultSettings(printer_, kPrinter.c_str(), &record);
  PAPERRECORD p;
  BuildPaperRecord(DMPAPER_A4_PLUS, 600, &p);  // not offered without metric: Letter
  EXPECT_EQ(+p.sPaperId, DMPAPER_LETTER);
}

TEST_F(Papers, UserPaperRecordsAreScaledWithQuarterInchMargins) {
  // Id 276 is in tenths of a millimetre (210.0 x 297.0 mm), and id 277 in hundredths of an inch
  // (8.50 x 11.00 in).
  StoreUserPapers({MakeUserPaper(276, "A4 by hand", 1, 2100, 2970), MakeUserPaper(277, "Card", 0, 850, 1100)});
  ASSERT_EQ(LoadUserPapers(printer_), 2);
  // The margin is a quarter of the resolution: 150 at 600, 75 at 300 and 24 at 96; id 290, which
  // is not stored, gets the name "Illegal UserPaper" and a size of its own.
  struct Case {
    LONG id, resolution, width, length, margin;
    std::u16string name;
  } cases[] = {
      {276, 600, 4960, 7015, 150, u"A4 by hand"},  // 600 x 2970 / 254 = 7015 (integer division)
      {277, 300, 2550, 3300, 75, u"Card"},
      {277, 600, 5100, 6600, 150, u"Card"},
      {290, 600, 2124, 3306, 150, u"Illegal UserPaper"},
      {290, 96, 339, 528, 24, u"Illegal UserPaper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id * 10000 + c.resolution);
    PAPERRECORD p;
    BuildPaperRecord(c.id, c.resolution, &p);
    EXPECT_EQ(+p.sPaperId, c.id);
    EXPECT_EQ(std::u16string(p.szName), c.name);
    EXPECT_EQ(+p.lWidth, c.width);
    EXPECT_EQ(+p.lLength, c.length);
    EXPECT_EQ(+p.lLeftMargin, c.margin);
    EXPECT_EQ(+p.lTopMargin, c.margin);
    EXPECT_EQ(+p.lPrintableWidth, c.width - 2 * c.margin);
    EXPECT_EQ(+p.lPrintableLength, c.length - 2 * c.margin);
  }
  PAPERRECORD p;
  // Id 300, also unknown, gets the same size as 290: 2124 - 300 = 1824 and 3306 - 300 = 3006.
  BuildPaperRecord(300, 600, &p);
  EXPECT_EQ(+p.lPrintableWidth, 1824);
  EXPECT_EQ(+p.lPrintableLength, 3006);
}

TEST_F(Papers, UserPaperListReadsOnlyWellFormedValues) {
  const USERPAPER a = MakeUserPaper(276, "First", 1, 900, 1400);
  const USERPAPER b = MakeUserPaper(283, "Second", 0, 1169, 1700);
  const USERPAPER c = MakeUserPaper(279, "Third", 1, 2970, 4320);
  StoreUserPapers({a, b, c});
  ASSERT_EQ(LoadUserPapers(printer_), 3);
  // StoreUserPapers writes the ids as given, so index 1 is 283.
  EXPECT_EQ(std::u16string(g_UserPapers[1].szName), u"Second");  // in the order of "CPIndices"
  EXPECT_EQ(+g_UserPapers[2].wPaperId, 279);
  // The slot after the last paper stays empty.
  EXPECT_EQ(g_UserPapers[3].szName[0], 0);
  ASSERT_NE(FindUserPaper(283), nullptr);
  EXPECT_EQ(FindUserPaper(283)->dwWidth, 1169u);
  EXPECT_EQ(FindUserPaper(277), nullptr);

  // Each damage of the second record leaves it out; the third moves up.
  struct Damage {
    const char* what;
    DWORD type;
    DWORD size;
    void (*change)(USERPAPER&);
  } damages[] = {
      {"short", REG_BINARY, 95, nullptr},
      {"long", REG_BINARY, 97, nullptr},
      {"wrong type", REG_SZ, 96, nullptr},
      {"other id inside", REG_BINARY, 96, [](USERPAPER& p) { p.wPaperId = 284; }},
      {"no name", REG_BINARY, 96, [](USERPAPER& p) { p.szName[0] = 0; }},
      {"too narrow", REG_BINARY, 96, [](USERPAPER& p) { p.dwWidth = 353; }},
      {"too long", REG_BINARY, 96, [](USERPAPER& p) { p.dwLength = 1701; }},
      {"bad unit", REG_BINARY, 96, [](USERPAPER& p) { p.wMetric = 2; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // The buffer is zeroed and larger than any size used, so a size of 97 reads a zero past the
    // record.
    BYTE bytes[100] = {};
    USERPAPER changed = b;
    if (d.change) d.change(changed);
    std::memcpy(bytes, &changed, sizeof changed);
    ASSERT_EQ(SetValue(u"CP283", d.type, bytes, d.size), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(LoadUserPapers(printer_), 2);
    EXPECT_EQ(FindUserPaper(283), nullptr);
    // 279 moves from index 2 to index 1 once 283 is left out.
    EXPECT_EQ(+g_UserPapers[1].wPaperId, 279);
    EXPECT_EQ(std::u16string(g_UserPapers[1].szName), u"Third");
  }
  // A name without terminator is cut to 41 characters.
  USERPAPER longName = b;
  // The whole name array is filled, so there is no terminator.
  for (WCHAR& ch : longName.szName) ch = u'w';
  ASSERT_EQ(SetValue(u"CP283", REG_BINARY, &longName, sizeof longName), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(LoadUserPapers(printer_), 3);
  EXPECT_EQ(std::u16string(g_UserPapers[1].szName), std::u16string(41, u'w'));

  // An index of the wrong size or type is no list at all.
  DWORD ids[33] = {276, 283, 279};
  struct Index {
    DWORD type, size;
    int count;
  } indexes[] = {{REG_BINARY, 128, 3}, {REG_BINARY, 124, 0}, {REG_BINARY, 132, 0}, {REG_DWORD, 128, 0}};
  for (const Index& i : indexes) {
    ASSERT_EQ(SetValue(u"CPIndices", i.type, ids, i.size), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(LoadUserPapers(printer_), i.count) << i.size;
  }
  // With no index value there is no list, even though the CP values remain.
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"CPIndices")), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(LoadUserPapers(printer_), 0);
  // A null handle reads no list at all.
  EXPECT_EQ(LoadUserPapers(nullptr), 0);
}

TEST_F(Papers, RestrictedPapersOptionalTraysAndEffectivePaper) {
  for (LONG id : {43, 272, 273, 276, 307, 400}) EXPECT_TRUE(IsRestrictedPaper(id)) << id;
  for (LONG id : {1, 9, 60, 256, 271, 274, 275}) EXPECT_FALSE(IsRestrictedPaper(id)) << id;

  PXLDEVMODE r;
  SetDefaultSettings(printer_, kPrinter.c_str(), &r);
  struct Case {
    SHORT source;
    LONG cover;
    BOOL optional;
  } cases[] = {{7, 0, FALSE}, {1, 0, FALSE}, {4, 257, FALSE}, {3, 0, TRUE}, {2, 0, TRUE},
               {9, 0, TRUE},  {11, 0, TRUE}, {7, 3, TRUE},   {1, 11, TRUE}, {7, 1, FALSE}};
  for (const Case& c : cases) {
    r.dm.dmDefaultSource = c.source;
    r.priv.iCoverTray = c.cover;
    EXPECT_EQ(UsesOptionalTray(&r), c.optional) << c.source << "/" << c.cover;
  }
  EXPECT_EQ(+g_BinTable[0].lBinId, DMBIN_AUTO);
  // Entry 10 of the bin table has string id 1421.
  EXPECT_EQ(g_BinTable[10].uNameId, 1421u);

  r.dm.dmPaperSize = DMPAPER_A5;
  r.priv.lOutputPaper = DMPAPER_A3;
  EXPECT_EQ(EffectivePaper(&r), DMPAPER_A5);
  // Once bOutputPaper is set, lOutputPaper wins over dmPaperSize.
  r.priv.bOutputPaper = 1;
  EXPECT_EQ(EffectivePaper(&r), DMPAPER_A3);
}

}  // namespace
