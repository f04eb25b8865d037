// The PPD: accepted by cupstestppd, and read back by the CUPS library with
// every paper of the driver's table, the options in their groups and the
// defaults asked for. The library's PPD reader is deprecated in favour of
// IPP queries, but it is the independent reader of the file itself.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "catalog.h"
#include "cups_support.h"
#include "ppdwriter.h"

namespace {

using cupstest::TempDir;

constexpr char kCupsTestPpd[] = "/usr/bin/cupstestppd";

TEST(CupsPpd, PassesCupstestppdForBothDefaultPapers) {
  if (access(kCupsTestPpd, X_OK) != 0) GTEST_SKIP() << "cupstestppd is not installed (Debian cups-client)";
  TempDir dir;
  // The filter the PPD names, in a root of its own where cupstestppd looks
  // for it; every other check is as strict as cupstestppd makes it.
  const std::string filters = dir.File("root/usr/lib/cups/filter");
  std::filesystem::create_directories(filters);
  std::filesystem::create_symlink(cupstest::BinPath(mfp::cups::kFilterName),
                                  filters + "/" + mfp::cups::kFilterName);
  for (const char* paper : {"A4", "Letter"}) {
    const std::string path = dir.File(std::string(paper) + ".ppd");
    cupstest::WriteFile(path, mfp::cups::WritePpd(paper));
    const auto run = cupstest::RunProgram({kCupsTestPpd, "-R", dir.File("root"), path}, "", dir.File("report.txt"));
    EXPECT_EQ(run.status, 0) << paper << ":\n" << cupstest::ReadFile(dir.File("report.txt")) << run.err;
  }
}

TEST(CupsPpd, TheLibraryReadsEveryPaperOptionAndDefault) {
  TempDir dir;
  const std::string path = dir.File("z.ppd");
  cupstest::WriteFile(path, mfp::cups::WritePpd("Letter"));
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  ASSERT_NE(ppd, nullptr);
  for (const auto& paper : mfp::cups::Papers()) {
    const std::string name(paper.name);
    const ppd_size_t* size = ppdPageSize(ppd, name.c_str());
    ASSERT_NE(size, nullptr) << name;
    const auto expected = mfp::cups::SizeOf(paper);
    EXPECT_NEAR(size->width, expected.width, 0.01) << name;
    EXPECT_NEAR(size->length, expected.length, 0.01) << name;
    EXPECT_NEAR(size->left, expected.margin, 0.01) << name;
  }
  EXPECT_EQ(ppd->variable_sizes, 1);
  EXPECT_NEAR(ppd->custom_min[0], 90 * 72 / 25.4, 0.01);
  EXPECT_NEAR(ppd->custom_max[1], 432 * 72 / 25.4, 0.01);

  struct Expect {
    const char* option;
    const char* group;
    const char* defaultChoice;
    int choices;
  };
  const Expect options[] = {
      {"PageSize", "General", "Letter", static_cast<int>(mfp::cups::Papers().size()) + 1},  // and Custom
      {"InputSlot", "General", "Auto", 7},
      {"MediaType", "General", "Plain", 3},
      {"Collate", "General", "True", 2},
      {"Resolution", "Quality", "600dpi", 2},
      {"ColorModel", "Quality", "Black", 2},
      {"TonerSave", "Quality", "False", 2},
      {"Brightness", "Quality", "50", 10},  // nine steps and the custom level
      {"Contrast", "Quality", "50", 10},
      {"RenderMode", "Quality", "Vector", 2},
      {"FrontCover", "Covers", "None", 3},
      {"BackCover", "Covers", "None", 3},
      {"CoverTray", "Covers", "Auto", 11},
  };
  for (const Expect& e : options) {
    ppd_option_t* o = ppdFindOption(ppd, e.option);
    ASSERT_NE(o, nullptr) << e.option;
    EXPECT_STREQ(o->defchoice, e.defaultChoice) << e.option;
    EXPECT_EQ(o->num_choices, e.choices) << e.option;
    ppd_group_t* group = nullptr;
    for (int g = 0; g < ppd->num_groups && !group; ++g) {
      for (int i = 0; i < ppd->groups[g].num_options; ++i) {
        if (&ppd->groups[g].options[i] == o) group = &ppd->groups[g];
      }
    }
    ASSERT_NE(group, nullptr) << e.option;
    EXPECT_STREQ(group->name, e.group) << e.option;
  }
  // Thick paper cannot come from an optional tray.
  ppdMarkDefaults(ppd);
  ppdMarkOption(ppd, "InputSlot", "Tray3");
  ppdMarkOption(ppd, "MediaType", "Thick");
  EXPECT_GT(ppdConflicts(ppd), 0);
  ppdMarkOption(ppd, "InputSlot", "Bypass");
  EXPECT_EQ(ppdConflicts(ppd), 0);
  ppdClose(ppd);
}

TEST(CupsPpd, TheWriterTakesItsDefaultPaperFromTheLocale) {
  TempDir dir;
  const std::string ppd = dir.File("z.ppd");
  struct Case {
    const char* country;
    const char* paper;
  };
  for (const Case& c : {Case{"MFP_LOCALE_COUNTRY=1", "Letter"}, Case{"MFP_LOCALE_COUNTRY=49", "A4"}}) {
    const auto run = cupstest::RunProgram({cupstest::BinPath("mfpppd"), ppd}, "", "", {c.country});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(cupstest::ReadFile(ppd).find(std::string("*DefaultPageSize: ") + c.paper + "\n"), std::string::npos)
        << c.country;
  }
}

TEST(CupsPpd, UnknownDefaultPaperFallsBackToA4) {
  const std::string text = mfp::cups::WritePpd("Quarto");
  EXPECT_NE(text.find("*DefaultPageSize: A4\n"), std::string::npos);
  EXPECT_NE(mfp::cups::WritePpd("letter").find("*DefaultPageSize: Letter\n"), std::string::npos);
}

}  // namespace
