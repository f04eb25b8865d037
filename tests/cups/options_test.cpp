// Job options to settings: the option table, the paper of a page, and what
// lands in the settings record.
#include <gtest/gtest.h>

#include "catalog.h"
#include "joboptions.h"
#include "printsettings/papers.h"
#include "copy_value.h"

namespace {

using mfp::cups::ApplyChoices;
using mfp::cups::ChoosePaper;
using mfp::cups::JobChoices;
using mfp::cups::PagePaper;
using mfp::cups::ReadChoices;

// Later options replace earlier ones, so InputSlot ends as tray3, not Auto; an option the table
// does not know, such as job-uuid, is passed over rather than refused.
TEST(CupsOptions, ChoicesFollowTheOptionsLaterOnesWinning) {
  JobChoices c;
  std::string error;
  ASSERT_TRUE(ReadChoices({{"InputSlot", "Auto"},
                           {"PageSize", "Letter"},
                           {"InputSlot", "tray3"},
                           {"MediaType", "Thick"},
                           {"Collate", "False"},
                           {"FrontCover", "Printed"},
                           {"BackCover", "Blank"},
                           {"CoverTray", "BypassTransparency"},
                           {"TonerSave", "yes"},
                           {"Brightness", "Custom.73"},
                           {"Contrast", "20"},
                           {"RenderMode", "Raster"},
                           {"job-uuid", "urn:uuid:whatever"}},
                          &c, &error))
      << error;
  EXPECT_EQ(mfptest::Copy(c.pageSize), "Letter");
  EXPECT_EQ(mfptest::Copy(c.slot), DMBIN_LOWER);
  EXPECT_EQ(mfptest::Copy(c.mediaType), mfp::cups::kMediaThick);
  EXPECT_FALSE(c.collate);
  // Printed reads as 2 and Blank as 1, values that ApplyChoices later turns into a cover flag and
  // a printed flag.
  EXPECT_EQ(mfptest::Copy(c.frontCover), 2);
  EXPECT_EQ(mfptest::Copy(c.backCover), 1);
  EXPECT_EQ(mfptest::Copy(c.coverTray), 260);
  EXPECT_TRUE(c.tonerSave);
  // Custom.73 is read as the level 73, the same as the plain number 20 for Contrast.
  EXPECT_EQ(mfptest::Copy(c.brightness), 73);
  EXPECT_EQ(mfptest::Copy(c.contrast), 20);
  EXPECT_EQ(mfptest::Copy(c.renderMode), 1);
}

TEST(CupsOptions, MediaCarriesPaperSourceAndType) {
  JobChoices c;
  std::string error;
  // media packs size, source and type separated by commas, each item set as if it had been given
  // on its own.
  ASSERT_TRUE(ReadChoices({{"media", "Legal,Bypass,Transparency"}}, &c, &error)) << error;
  EXPECT_EQ(mfptest::Copy(c.pageSize), "Legal");
  EXPECT_EQ(mfptest::Copy(c.slot), DMBIN_MANUAL);
  EXPECT_EQ(mfptest::Copy(c.mediaType), mfp::cups::kMediaTransparency);
  // A PWG self-describing name resolves to the table paper; c is reused, so only pageSize is
  // checked.
  ASSERT_TRUE(ReadChoices({{"media", "iso_a5_148x210mm"}}, &c, &error)) << error;
  EXPECT_EQ(mfptest::Copy(c.pageSize), "A5");
}

// 0 and 101 lie outside the levels taken, and 5x has a trailing non-digit; every refusal's message
// must name its option.
TEST(CupsOptions, KnownOptionsRefuseValuesTheyDoNotTake) {
  const mfp::cups::OptionList bad[] = {
      {{"InputSlot", "Tray9"}}, {{"MediaType", "Cardboard"}}, {{"Collate", "maybe"}},
      {{"Brightness", "0"}},    {{"Contrast", "101"}},        {{"Brightness", "5x"}},
      {{"FrontCover", "Gold"}}, {{"RenderMode", "Vectors"}},  {{"media", "A4,Shelf"}},
  };
  for (const auto& options : bad) {
    JobChoices c;
    std::string error;
    EXPECT_FALSE(ReadChoices(options, &c, &error)) << options[0].first << "=" << options[0].second;
    EXPECT_NE(error.find(options[0].first), std::string::npos) << error;
  }
}

// Only a whole string of digits counts: a trailing space, an empty string or a sign is refused, as
// are 0 and 1000.
TEST(CupsOptions, CopiesAreOneTo999) {
  LONG n = 0;
  EXPECT_TRUE(mfp::cups::ReadCopies("3", &n));
  EXPECT_EQ(n, 3);
  for (const char* bad : {"0", "1000", "", "2 ", "-1", "x"}) EXPECT_FALSE(mfp::cups::ReadCopies(bad, &n)) << bad;
}

TEST(CupsOptions, PagePaperFromHeaderNameJobOptionOrSize) {
  struct Case {
    const char* header;
    const char* job;
    double w, l;
    SHORT id;
    LONG wMm10, lMm10;
  };
  // Sizes are in points, and the custom sizes in tenths of a millimetre, 0 for a table paper; the
  // last case traces the conversion: 300 pt is 300 / 72 x 254 = 1058.3 and 500 pt is 1763.9,
  // rounded to 1058 and 1764.
  const Case cases[] = {
      {"A4", "Letter", 595, 842, DMPAPER_A4, 0, 0},            // the page's own name wins
      {"", "A4", 612, 792, DMPAPER_LETTER, 0, 0},              // then a table paper of the page's size
      {"", "Custom.100x200mm", 300, 500, FIRST_USERPAPER_ID, 1000, 2000},  // then the job's
      {"", "A4", 300, 500, DMPAPER_A4, 0, 0},
      {"", "", 297.6, 684, DMPAPER_ENV_10, 0, 0},              // Env10 (4.125 x 9.5 in)
      {"A4.Fullbleed", "", 595, 842, DMPAPER_A4, 0, 0},
      {"Custom.100x200mm", "", 283, 567, FIRST_USERPAPER_ID, 1000, 2000},
      {"Custom.612x792", "", 612, 792, DMPAPER_LETTER, 0, 0},  // a custom size that is a table paper
      {"", "", 300, 500, FIRST_USERPAPER_ID, 1058, 1764},      // an untabled size
  };
  for (const Case& c : cases) {
    PagePaper paper;
    std::string error;
    ASSERT_TRUE(ChoosePaper(c.header, c.job, c.w, c.l, &paper, &error)) << c.header << c.job << ": " << error;
    // PagePaper is compared whole, so a table paper must also leave both custom sizes at 0.
    EXPECT_EQ(paper, (PagePaper{c.id, c.wMm10, c.lMm10})) << c.header << "|" << c.job << "|" << c.w;
  }
}

// 100 pt is about 35 mm, below the least size the machine takes.
TEST(CupsOptions, PagePaperRefusesUnknownZeroAndUnfeedableSizes) {
  struct Case {
    const char* header;
    double w, l;
    const char* says;
  };
  const Case cases[] = {
      {"Quarto", 595, 842, "unknown page size"},
      {"", 0, 0, "no size"},
      {"", 0, 842, "no size"},
      {"", 100, 100, "outside"},                 // smaller than 90 x 140 mm
      {"Custom.20x30in", 1440, 2160, "outside"},
      {"Custom.axb", 595, 842, "custom page size"},
  };
  for (const Case& c : cases) {
    PagePaper paper;
    std::string error;
    EXPECT_FALSE(ChoosePaper(c.header, "", c.w, c.l, &paper, &error)) << c.header << " " << c.w;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // A job that asks for an unknown paper is refused even when the page's
  // size is a table paper's.
  for (const Case& c : {Case{"Quarto", 595, 842, "unknown page size"}, Case{"Custom.axb", 595, 842, "custom"}}) {
    PagePaper paper;
    std::string error;
    EXPECT_FALSE(ChoosePaper("", c.header, c.w, c.l, &paper, &error)) << c.header;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// A settings record with only the version and size fields, country and measure set and every other
// field zero.
PXLDEVMODE DefaultRecord(DWORD country, DWORD metric) {
  PXLDEVMODE r{};
  r.dm.dmSpecVersion = PXL_SPEC_VERSION;
  r.dm.dmDriverVersion = PXL_DRIVER_VERSION;
  r.dm.dmSize = PXL_PUBLIC_SIZE;
  r.dm.dmDriverExtra = PXL_PRIVATE_SIZE;
  r.priv.dwCountry = country;
  r.priv.bMetric = metric;
  return r;
}

// Every choice is set away from its default, so each record field shows that it landed.
TEST(CupsOptions, ChoicesLandInTheRecord) {
  JobChoices c;
  c.copies = 4;
  c.collate = false;
  c.slot = DMBIN_MANUAL;
  c.mediaType = mfp::cups::kMediaThick;
  c.frontCover = 2;
  c.backCover = 1;
  c.coverTray = DMBIN_MIDDLE;
  c.tonerSave = true;
  c.brightness = 60;
  c.contrast = 40;
  c.renderMode = 1;
  PXLDEVMODE r = DefaultRecord(49, 1);
  ApplyChoices(c, {DMPAPER_A4, 0, 0}, &r);
  EXPECT_TRUE(IsValidSettings(&r.dm));
  EXPECT_EQ(mfptest::Copy(r.dm.dmPaperSize), DMPAPER_A4);
  EXPECT_EQ(mfptest::Copy(r.dm.dmCopies), 4);
  EXPECT_EQ(mfptest::Copy(r.dm.dmDefaultSource), 259);  // bypass, thick paper
  EXPECT_EQ(mfptest::Copy(r.priv.wCollate), 0);
  // frontCover 2 becomes a cover that is printed on, backCover 1 a blank cover.
  EXPECT_EQ(mfptest::Copy(r.priv.bFrontCover), 1u);
  EXPECT_EQ(mfptest::Copy(r.priv.bFrontCoverPrinted), 1u);
  EXPECT_EQ(mfptest::Copy(r.priv.bBackCover), 1u);
  EXPECT_EQ(mfptest::Copy(r.priv.bBackCoverPrinted), 0u);
  EXPECT_EQ(mfptest::Copy(r.priv.iCoverTray), DMBIN_MIDDLE);
  EXPECT_EQ(mfptest::Copy(r.priv.wTonerSave), 1);
  EXPECT_EQ(mfptest::Copy(r.priv.wBrightness), 60);
  EXPECT_EQ(mfptest::Copy(r.priv.wContrast), 40);
  EXPECT_EQ(mfptest::Copy(r.priv.wRenderMode), 1);
}

// DL is 110 x 220 mm, which lands as 1100 x 2200 tenths in both the private user-paper fields and
// the public paper width.
TEST(CupsOptions, PapersOffTheCountryListGoAsCustomSizesOfTheSameSize) {
  PXLDEVMODE r = DefaultRecord(49, 1);  // a metric country: no envelopes on its list
  ApplyChoices(JobChoices{}, {DMPAPER_ENV_DL, 0, 0}, &r);
  EXPECT_EQ(mfptest::Copy(r.dm.dmPaperSize), FIRST_USERPAPER_ID);
  EXPECT_EQ(mfptest::Copy(r.priv.wUserPaperMetric), 1);
  EXPECT_EQ(mfptest::Copy(r.priv.wUserPaperWidth), 1100);  // 110 x 220 mm
  EXPECT_EQ(mfptest::Copy(r.priv.wUserPaperLength), 2200);
  EXPECT_EQ(mfptest::Copy(r.dm.dmPaperWidth), 1100);
  // A paper on the list keeps its id and drops the custom size.
  ApplyChoices(JobChoices{}, {DMPAPER_A3, 0, 0}, &r);
  EXPECT_EQ(mfptest::Copy(r.dm.dmPaperSize), DMPAPER_A3);
  EXPECT_EQ(r.dm.dmFields & DM_PAPERWIDTH, 0u);
}

// An empty result means the bin takes no such media, here thick paper in the lower tray; plain
// paper keeps the bin it was given.
TEST(CupsOptions, ThickAndTransparentMediaFeedFromTrayOneOrTheBypass) {
  using mfp::cups::BinFor;
  EXPECT_EQ(BinFor(DMBIN_UPPER, mfp::cups::kMediaTransparency), 258);
  EXPECT_EQ(BinFor(DMBIN_AUTO, mfp::cups::kMediaThick), 257);
  EXPECT_EQ(BinFor(DMBIN_MANUAL, mfp::cups::kMediaPlain), DMBIN_MANUAL);
  EXPECT_FALSE(BinFor(DMBIN_LOWER, mfp::cups::kMediaThick).has_value());
}

// Each table paper is found by its own name and by its size within 0.01 pt; the size search may
// return another paper of equal size, so only the length is compared.
TEST(CupsCatalog, EveryTablePaperHasItsTableSizeInPoints) {
  for (const auto& p : mfp::cups::Papers()) {
    const auto s = mfp::cups::SizeOf(p);
    ASSERT_GT(mfptest::Copy(s.width), 0) << p.name;
    EXPECT_EQ(mfp::cups::FindPaper(p.name), &p);
    // Every size finds a paper of the same size (Folio and A4 Plus share one).
    const auto* bySize = mfp::cups::FindPaperBySize(s.width, s.length, 0.01);
    ASSERT_NE(bySize, nullptr) << p.name;
    EXPECT_DOUBLE_EQ(mfp::cups::SizeOf(*bySize).length, s.length);
  }
  // Names match whatever their case: letter finds Letter, 8.5 in x 72 = 612 pt wide.
  EXPECT_DOUBLE_EQ(mfp::cups::SizeOf(*mfp::cups::FindPaper("letter")).width, 612.0);
}

}  // namespace
