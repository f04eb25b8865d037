// The PPD: written from the driver's answers, accepted by cupstestppd, and
// read back by the CUPS library: every paper and bin the driver offers is a
// choice, every choice maps back to the driver's id through the keywords the
// filter reads, and the defaults are the ones asked for. The library's PPD
// reader is deprecated in favour of IPP queries, but it is the independent
// reader of the file itself.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "catalog.h"
#include "cups_support.h"
#include "drivercaps.h"
#include "ppdwriter.h"
#include "printsettings/pxldevmode.h"
#include "printsettings/settings.h"
#include "spool/printerstore.h"
#include "spool/printui.h"
#include "spool/winspool.h"
#include "copy_value.h"

namespace {

using cupstest::TempDir;
using mfp::cups::DriverCaps;

constexpr char kCupsTestPpd[] = "/usr/bin/cupstestppd";
constexpr double kPointsPerMm10 = 72.0 / 254.0;

// Windows capability codes asked of the driver directly.
constexpr WORD kDcPapers = 2, kDcPaperSize = 3, kDcMinExtent = 4, kDcMaxExtent = 5, kDcBins = 6,
               kDcPaperNames = 16;

std::string DriverPpd(std::string_view paper) {
  std::string why;
  std::string text = mfp::cups::WritePpdFromDriver(MFP_BIN_DIR, paper, &why);
  EXPECT_FALSE(text.empty()) << why;
  return text;
}

// Sets environment variables for the length of a test.
class Env {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Env() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The driver's raw answers, asked here without the PPD writer's code: the
// built-in printer in a root of the test's own, its stored record carrying
// every optional tray.
struct RawAnswers {
  std::vector<WORD> papers;
  std::vector<POINT> sizes;
  std::vector<std::u16string> paperNames;
  std::vector<WORD> bins;
  DWORD minExtent = 0, maxExtent = 0;
};

RawAnswers AskDriverDirectly(const std::string& root) {
  RawAnswers raw;
  Env env;
  env.Set("MFP_WINDIR", root.c_str());
  const std::string bin = MFP_BIN_DIR;
  auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
  const std::u16string name = u"Z4200 PCL XL";
  mfp::spool::PrinterSetup setup;
  setup.name = name;
  setup.port = u"FILE:";
  setup.driverName = name;
  setup.driverPath = wide(bin + "/libpxlrend.so");
  setup.configFile = wide(bin + "/libpxlui.so");
  setup.dataFile = wide(bin + "/pxlui.dat");
  EXPECT_TRUE(mfp::spool::AddPrinter(setup));
  PXLDEVMODE record;
  SetDefaultSettings(nullptr, name.c_str(), &record);
  record.priv.wOptionCassette = 5;
  EXPECT_TRUE(mfp::spool::SetStoredDevMode(name, &record, sizeof record));

  const int papers = DeviceCapabilitiesW(name.c_str(), nullptr, kDcPapers, nullptr, nullptr);
  EXPECT_GT(papers, 0);
  if (papers <= 0) return raw;
  raw.papers.resize(papers);
  raw.sizes.resize(papers);
  std::vector<char16_t> names(static_cast<std::size_t>(papers) * 64);
  EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, kDcPapers, reinterpret_cast<LPWSTR>(raw.papers.data()),
                                nullptr), papers);
  EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, kDcPaperSize, reinterpret_cast<LPWSTR>(raw.sizes.data()),
                                nullptr), papers);
  EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, kDcPaperNames, names.data(), nullptr), papers);
  for (int i = 0; i < papers; ++i) raw.paperNames.emplace_back(names.data() + i * 64);
  const int bins = DeviceCapabilitiesW(name.c_str(), nullptr, kDcBins, nullptr, nullptr);
  EXPECT_GT(bins, 0);
  if (bins <= 0) return raw;
  raw.bins.resize(bins);
  EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, kDcBins, reinterpret_cast<LPWSTR>(raw.bins.data()), nullptr),
            bins);
  raw.minExtent = static_cast<DWORD>(DeviceCapabilitiesW(name.c_str(), nullptr, kDcMinExtent, nullptr, nullptr));
  raw.maxExtent = static_cast<DWORD>(DeviceCapabilitiesW(name.c_str(), nullptr, kDcMaxExtent, nullptr, nullptr));
  return raw;
}

std::string Latin1(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

std::vector<std::string> Choices(ppd_file_t* ppd, const char* option) {
  std::vector<std::string> names;
  if (ppd_option_t* o = ppdFindOption(ppd, option)) {
    for (int i = 0; i < o->num_choices; ++i) names.emplace_back(o->choices[i].choice);
  }
  return names;
}

bool Has(const std::vector<WORD>& ids, LONG id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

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
    cupstest::WriteFile(path, DriverPpd(paper));
    const auto run = cupstest::RunProgram({kCupsTestPpd, "-R", dir.File("root"), path}, "", dir.File("report.txt"));
    EXPECT_EQ(mfptest::Copy(run.status), 0) << paper << ":\n" << cupstest::ReadFile(dir.File("report.txt")) << run.err;
  }
}

// For the paper lists of several locales: mfpppd's PPD against the driver's
// answers asked directly, both ways, through the keywords the filter reads.
TEST(CupsPpd, EveryDriverPaperAndBinIsAChoiceAndEveryChoiceMapsBack) {
  struct Locale {
    const char* country;
    const char* measure;  // "0" metric
  };
  for (const Locale& locale : {Locale{"1", "1"}, Locale{"49", "0"}, Locale{"81", "0"}, Locale{"86", "0"}}) {
    SCOPED_TRACE(std::string("country ") + locale.country + ", measure " + locale.measure);
    TempDir dir;
    Env env;
    env.Set("MFP_LOCALE_COUNTRY", locale.country);
    env.Set("MFP_LOCALE_MEASURE", locale.measure);
    const RawAnswers raw = AskDriverDirectly(dir.File("root"));
    ASSERT_FALSE(raw.papers.empty());

    const std::string path = dir.File("z.ppd");
    const auto run = cupstest::RunProgram(
        {cupstest::BinPath("mfpppd"), path}, "", "",
        {std::string("MFP_LOCALE_COUNTRY=") + locale.country, std::string("MFP_LOCALE_MEASURE=") + locale.measure});
    ASSERT_EQ(mfptest::Copy(run.status), 0) << run.err;
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    ASSERT_NE(ppd, nullptr);

    // Papers: each offered one under its keyword, with the driver's size and name.
    for (std::size_t i = 0; i < raw.papers.size(); ++i) {
      const mfp::cups::PaperChoice* choice = mfp::cups::PaperById(raw.papers[i]);
      ASSERT_NE(choice, nullptr) << "driver paper " << raw.papers[i] << " has no keyword";
      const std::string name(choice->name);
      const ppd_size_t* size = ppdPageSize(ppd, name.c_str());
      ASSERT_NE(size, nullptr) << name;
      EXPECT_NEAR(size->width, raw.sizes[i].x * kPointsPerMm10, 0.01) << name;
      EXPECT_NEAR(size->length, raw.sizes[i].y * kPointsPerMm10, 0.01) << name;
      const ppd_choice_t* c = ppdFindChoice(ppdFindOption(ppd, "PageSize"), name.c_str());
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(std::string(c->text), Latin1(raw.paperNames[i])) << name;
    }
    const std::vector<std::string> sizes = Choices(ppd, "PageSize");
    for (const std::string& s : sizes) {
      if (s == "Custom") continue;
      const mfp::cups::PaperChoice* p = mfp::cups::FindPaper(s);
      ASSERT_NE(p, nullptr) << "PageSize " << s << " is unknown to the filter";
      EXPECT_TRUE(Has(raw.papers, p->paperId)) << "PageSize " << s << " is not a paper of the driver";
    }
    EXPECT_EQ(sizes.size(), raw.papers.size() + 1);  // and Custom

    // Bins: every source an InputSlot choice, every thick or transparency
    // bin a source and media type without a conflict, every bin but
    // automatic selection a cover tray; and back.
    std::set<LONG> reached;
    for (const std::string& slot : Choices(ppd, "InputSlot")) {
      const mfp::cups::NamedValue* v = mfp::cups::FindChoice(mfp::cups::Slots(), slot);
      ASSERT_NE(v, nullptr) << "InputSlot " << slot << " is unknown to the filter";
      EXPECT_TRUE(Has(raw.bins, v->value)) << "InputSlot " << slot << " is not a bin of the driver";
      for (const std::string& type : Choices(ppd, "MediaType")) {
        const mfp::cups::NamedValue* t = mfp::cups::FindChoice(mfp::cups::MediaTypes(), type);
        ASSERT_NE(t, nullptr) << "MediaType " << type;
        ppdMarkDefaults(ppd);
        ppdMarkOption(ppd, "InputSlot", slot.c_str());
        ppdMarkOption(ppd, "MediaType", type.c_str());
        const std::optional<LONG> bin = mfp::cups::BinFor(v->value, t->value);
        const bool feeds = bin && Has(raw.bins, *bin);
        EXPECT_EQ(ppdConflicts(ppd) == 0, feeds) << slot << " with " << type;
        if (feeds) reached.insert(*bin);
      }
    }
    std::set<LONG> covers;
    for (const std::string& tray : Choices(ppd, "CoverTray")) {
      const mfp::cups::NamedValue* v = mfp::cups::FindChoice(mfp::cups::CoverTrays(), tray);
      ASSERT_NE(v, nullptr) << "CoverTray " << tray << " is unknown to the filter";
      if (v->value == 0) continue;  // the printer's choice
      EXPECT_TRUE(Has(raw.bins, v->value)) << "CoverTray " << tray << " is not a bin of the driver";
      covers.insert(v->value);
    }
    for (WORD bin : raw.bins) {
      EXPECT_TRUE(reached.count(bin)) << "driver bin " << bin << " cannot be chosen";
      if (bin != DMBIN_AUTO) {
        EXPECT_TRUE(covers.count(bin)) << "driver bin " << bin << " is no cover tray";
      }
    }

    // Custom sizes: the driver's limits, which the filter checks pages against.
    EXPECT_EQ(mfptest::Copy(ppd->variable_sizes), 1);
    EXPECT_NEAR(ppd->custom_min[0], (raw.minExtent & 0xFFFF) * kPointsPerMm10, 0.01);
    EXPECT_NEAR(ppd->custom_min[1], (raw.minExtent >> 16) * kPointsPerMm10, 0.01);
    EXPECT_NEAR(ppd->custom_max[0], (raw.maxExtent & 0xFFFF) * kPointsPerMm10, 0.01);
    EXPECT_NEAR(ppd->custom_max[1], (raw.maxExtent >> 16) * kPointsPerMm10, 0.01);
    EXPECT_EQ(static_cast<LONG>(raw.minExtent & 0xFFFF), mfp::cups::kCustomMinWidth);
    EXPECT_EQ(static_cast<LONG>(raw.minExtent >> 16), mfp::cups::kCustomMinLength);
    EXPECT_EQ(static_cast<LONG>(raw.maxExtent & 0xFFFF), mfp::cups::kCustomMaxWidth);
    EXPECT_EQ(static_cast<LONG>(raw.maxExtent >> 16), mfp::cups::kCustomMaxLength);
    ppdClose(ppd);
  }
}

TEST(CupsPpd, TheLibraryReadsEveryOptionInItsGroupWithItsDefault) {
  TempDir dir;
  const std::string path = dir.File("z.ppd");
  cupstest::WriteFile(path, DriverPpd("Letter"));
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  ASSERT_NE(ppd, nullptr);
  struct Expect {
    const char* option;
    const char* group;
    const char* defaultChoice;
    int choices;  // -1: as many as the driver offers (checked above)
  };
  const Expect options[] = {
      {"PageSize", "General", "Letter", -1},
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
    if (e.choices >= 0) {
      EXPECT_EQ(mfptest::Copy(o->num_choices),mfptest::Copy(e.choices)) << e.option;
    }
    ppd_group_t* group = nullptr;
    for (int g = 0; g < ppd->num_groups && !group; ++g) {
      for (int i = 0; i < ppd->groups[g].num_options; ++i) {
        if (&ppd->groups[g].options[i] == o) group = &ppd->groups[g];
      }
    }
    ASSERT_NE(group, nullptr) << e.option;
    EXPECT_STREQ(group->name, e.group) << e.option;
  }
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
    ASSERT_EQ(mfptest::Copy(run.status), 0) << run.err;
    EXPECT_NE(cupstest::ReadFile(ppd).find(std::string("*DefaultPageSize: ") + c.paper + "\n"), std::string::npos)
        << c.country;
  }
}

TEST(CupsPpd, MfpppdWithoutItsDriverFailsAndWritesNothing) {
  TempDir dir;
  const std::string ppd = dir.File("z.ppd");
  const auto run = cupstest::RunProgram({cupstest::BinPath("mfpppd"), "--driver-dir", dir.path(), ppd}, "", "");
  EXPECT_EQ(mfptest::Copy(run.status), 1);
  EXPECT_NE(run.err.find("cannot ask the driver"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(ppd));
}

// The writer on answers made up for the case: a driver with fewer papers,
// bins and copies than the machine's.
TEST(CupsPpd, TheWriterOffersOnlyWhatTheDriverAnswers) {
  DriverCaps caps;
  caps.papers = {{DMPAPER_LETTER, "Letter", 2159, 2794}, {280, "My Card", 1000, 1500}};
  caps.bins = {{DMBIN_AUTO, "Auto"}, {DMBIN_UPPER, "Tray 1"}, {DMBIN_MANUAL, "Bypass"}, {257, "Tray 1 thick"}};
  caps.resolutions = {{600, 600}};
  caps.maxCopies = 1;
  caps.minWidthMm10 = 900, caps.minLengthMm10 = 1400, caps.maxWidthMm10 = 2970, caps.maxLengthMm10 = 4320;
  TempDir dir;
  const std::string path = dir.File("z.ppd");
  // No A4 from this driver: the default falls to its first paper.
  cupstest::WriteFile(path, mfp::cups::WritePpd(caps, "A4"));
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  ASSERT_NE(ppd, nullptr);
  EXPECT_EQ(Choices(ppd, "PageSize"), (std::vector<std::string>{"Letter", "Custom"}));  // the UserPaper goes as custom
  EXPECT_STREQ(ppdFindOption(ppd, "PageSize")->defchoice, "Letter");
  EXPECT_EQ(Choices(ppd, "InputSlot"), (std::vector<std::string>{"Auto", "Tray1", "Bypass"}));
  EXPECT_EQ(Choices(ppd, "MediaType"), (std::vector<std::string>{"Plain", "Thick"}));
  EXPECT_EQ(Choices(ppd, "CoverTray"), (std::vector<std::string>{"Auto", "Tray1", "Bypass", "Tray1Thick"}));
  ppdMarkDefaults(ppd);
  ppdMarkOption(ppd, "MediaType", "Thick");
  ppdMarkOption(ppd, "InputSlot", "Bypass");  // no thick paper bin at the bypass here
  EXPECT_GT(ppdConflicts(ppd), 0);
  ppdMarkOption(ppd, "InputSlot", "Tray1");
  EXPECT_EQ(ppdConflicts(ppd), 0);
  ppdClose(ppd);
  // A driver that makes no copies leaves them to CUPS.
  const std::string text = cupstest::ReadFile(path);
  EXPECT_NE(text.find("*cupsManualCopies: True\n"), std::string::npos);
  EXPECT_NE(mfp::cups::WritePpd(caps, "letter").find("*DefaultPageSize: Letter\n"), std::string::npos);
}

TEST(CupsPpd, DriverNamesBecomeSafeTranslationStrings) {
  struct Case {
    std::u16string in;
    std::size_t max;
    std::string out;
  };
  const Case cases[] = {
      {u"A4 (210 x 297 mm)", 64, "A4 (210 x 297 mm)"},
      {u"Tray \"1\": top", 64, "Tray ?1?? top"},  // quotes and colons would end the string
      {u"B\u00e9b\u00e9 \u20ac\t", 64, "B\xe9" "b\xe9 ??"},
      {u"Bypass Tray", 6, "Bypass"},  // a name that fills its field ends there
  };
  for (const Case& c : cases) EXPECT_EQ(mfp::cups::PpdLatin1(c.in.c_str(), c.max), c.out);
}

}  // namespace
