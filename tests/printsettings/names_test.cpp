/*
 * Checks that the names of offered papers come from string resources in the driver data file. For
 * several countries the default settings fill g_OfferedPapers, and each paper's szName must match
 * what LoadStringW reads from that file for its lNameId. Reading the stored record through
 * GetPrinterSettings must refill names that were cleared. When the data file path is missing,
 * empty or points at a file that is not a module, records stay valid but carry no names, and the
 * loaders return null or false. The fixture's UseDataFile points the printer at such a path before
 * each of these runs.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "printer_fixture.h"
#include "printsettings/papers.h"
#include "printsettings/printerdata.h"
#include "printsettings/settings.h"
#include "win/module.h"

namespace {

using mfptest::kPrinter;
using mfptest::PrinterFixture;

class PaperNames : public PrinterFixture {
 protected:
  // This reconfigures only the name and data file of the printer that the base fixture added.
  void UseDataFile(const std::u16string& path) {
    mfp::spool::PrinterSetup setup;
    setup.name = kPrinter;
    setup.dataFile = path;
    ASSERT_TRUE(mfp::spool::ConfigurePrinter(setup));
  }
};

TEST_F(PaperNames, ComeFromTheDriverDataFile) {
  // Each country offers its own list of papers, and every name is checked for each list.
  for (const char* country : {"1", "81", "86"}) {
    SetLocale(country, "0");
    PXLDEVMODE record;
    SetDefaultSettings(printer_, kPrinter.c_str(), &record);
    // The data file is loaded here on its own, as a reference for the expected strings.
    const HMODULE module = LoadLibraryW(DataFilePath().c_str());
    ASSERT_NE(module, nullptr) << "the driver data file is built beside the tests";
    ASSERT_GT(g_OfferedPaperCount, 0);
    for (int i = 0; i < g_OfferedPaperCount; ++i) {
      const PAPERRECORD& paper = g_OfferedPapers[i];
      // The buffer is zeroed so the expected string is always terminated.
      WCHAR expected[PAPER_NAME_CHARS] = {};
      ASSERT_GT(LoadStringW(module, static_cast<UINT>(+paper.lNameId), expected, PAPER_NAME_CHARS), 0)
          << "string " << paper.lNameId;
      EXPECT_EQ(std::u16string(paper.szName), std::u16string(expected)) << +paper.sPaperId;
    }
    FreeLibrary(module);
  }
  PAPERRECORD a4;
  // BuildPaperRecord fills in the name too, not only the sizes.
  BuildPaperRecord(DMPAPER_A4, 600, &a4);
  EXPECT_NE(std::u16string(a4.szName).find(u"A4"), std::u16string::npos);

  // Reading the stored record loads the names too.
  PXLDEVMODE record;
  SetDefaultSettings(printer_, kPrinter.c_str(), &record);
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &record, sizeof record));
  // Names are cleared so that only GetPrinterSettings can have filled them again.
  for (int i = 0; i < g_OfferedPaperCount; ++i) g_OfferedPapers[i].szName[0] = 0;
  ASSERT_TRUE(GetPrinterSettings(printer_, &record));
  EXPECT_NE(g_OfferedPapers[0].szName[0], 0);
}

TEST_F(PaperNames, WithoutAUsableDataFileRecordsHaveNoNames) {
  const std::string junk = root_ + "/junk.dat";
  {
    std::ofstream out(junk, std::ios::binary);
    out << "not a resource module at all";
  }
  // Three unusable paths are tried: a missing file, an empty path and a file that is not a
  // resource module.
  for (const std::u16string& path : {std::u16string(u"/nonexistent/pxlui.dat"), std::u16string(u""),
                                     mfptest::Widen(junk)}) {
    UseDataFile(path);
    SetLocale("49", "0");
    PXLDEVMODE record;
    SetDefaultSettings(printer_, kPrinter.c_str(), &record);
    EXPECT_TRUE(IsValidSettings(&record.dm));
    // Without names the default for country 49 is still A4.
    EXPECT_EQ(+record.dm.dmPaperSize, DMPAPER_A4);
    ASSERT_GT(g_OfferedPaperCount, 0);
    for (int i = 0; i < g_OfferedPaperCount; ++i) EXPECT_EQ(g_OfferedPapers[i].szName[0], 0);
    EXPECT_EQ(LoadDriverDataFile(printer_), nullptr);
    EXPECT_FALSE(LoadPaperNames(printer_));
  }
  // A null printer handle also yields no data file.
  EXPECT_EQ(LoadDriverDataFile(nullptr), nullptr);
}

}  // namespace
