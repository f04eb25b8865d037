// The interface library's entry points as the spooler and applications call
// them: device capabilities, record conversion, the document sheet without
// sheet data, and the same answers through the platform's calls.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "driverui_fixture.h"
#include "printsettings/papers.h"
#include "pxlui_ids.h"
#include "spool/printui.h"
#include "win/error.h"
#include "win/module.h"
#include "copy_value.h"

namespace {

using EntriesTest = DriverUiTest;

// A null `out` asks only for the count; the printer name always comes from the fixture.
DWORD Caps(HANDLE printer, WORD capability, void* out = nullptr, DEVMODEW* dm = nullptr) {
  return DrvDeviceCapabilities(printer, const_cast<LPWSTR>(DriverUiTest::kPrinter), capability, out, dm);
}

// Asks for the count first, then fills a vector one element longer than that count, so a call that
// writes one extra entry stays in bounds. The second call must report the same count, and the
// spare slot is trimmed off.
template <typename T>
std::vector<T> CapsList(HANDLE printer, WORD capability, DEVMODEW* dm = nullptr) {
  const DWORD n = Caps(printer, capability, nullptr, dm);
  EXPECT_NE(n, 0xFFFFFFFFu);
  std::vector<T> items(n + 1);
  EXPECT_EQ(Caps(printer, capability, items.data(), dm), n);
  items.resize(n);
  return items;
}

TEST_F(EntriesTest, PaperSizesInTenthsOfAMillimetre) {
  // The stored entries are read before the adds so that the save writes them back together with
  // the two new ones.
  ReadUserPapers(printer_);
  LONG metric = 0, inch = 0;
  // Metric entries are given in tenths of a millimetre and inch entries in hundredths of an inch,
  // but both are reported in tenths of a millimetre. So 500 hundredths of an inch becomes 500 *
  // 0.254 = 127.0 mm, reported as 1270, and 700 becomes 1778.
  ASSERT_EQ(AddUserPaper(u"Metric", 1, 1000, 1500, &metric), STORE_OK);
  ASSERT_EQ(AddUserPaper(u"Inch", 0, 500, 700, &inch), STORE_OK);
  ASSERT_TRUE(SaveUserPapers(printer_, kPrinter));

  const auto ids = CapsList<WORD>(printer_, DC_PAPERS);
  const auto sizes = CapsList<POINT>(printer_, DC_PAPERSIZE);
  const auto names = CapsList<std::array<WCHAR, DC_PAPERNAME_CHARS>>(printer_, DC_PAPERNAMES);
  // The three lists line up row by row, so one index names the same paper in each.
  ASSERT_EQ(sizes.size(), ids.size());
  ASSERT_EQ(names.size(), ids.size());
  // The offered papers come first, then the UserPapers in stored order.
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids[ids.size() - 2], metric);
  EXPECT_EQ(ids.back(), inch);
  EXPECT_EQ(std::u16string(names.back().data()), u"Inch");
  // A missing id fails the check and returns an empty POINT instead of indexing past the end.
  auto sizeOf = [&](WORD id) {
    const auto at = std::find(ids.begin(), ids.end(), id);
    EXPECT_NE(at, ids.end()) << id;
    return at == ids.end() ? POINT{} : sizes[at - ids.begin()];
  };
  const struct {
    WORD id;
    LONG x, y;
  } cases[] = {{static_cast<WORD>(metric), 1000, 1500}, {static_cast<WORD>(inch), 1270, 1778}};
  for (const auto& c : cases) {
    EXPECT_EQ(mfptest::Copy(sizeOf(c.id).x),mfptest::Copy(c.x)) << c.id;
    EXPECT_EQ(mfptest::Copy(sizeOf(c.id).y),mfptest::Copy(c.y)) << c.id;
  }
  // Built-in papers: the 600-dpi size times 254 / 600, cut. A4 (9) and
  // Letter (1) are on the metric and the Letter lists respectively.
  for (std::size_t i = 0; i < ids.size() - 2; ++i) {
    if (ids[i] == 9) {
      EXPECT_TRUE(sizes[i].x == 2099 && sizes[i].y == 2969);
    }
    if (ids[i] == 1) {
      EXPECT_TRUE(sizes[i].x == 2159 && sizes[i].y == 2794);
    }
    EXPECT_NE(names[i][0], 0) << "paper " << ids[i] << " has its name from the data file";
  }
  // Either paper list is accepted, as long as A4 or Letter appears.
  EXPECT_TRUE(std::find(ids.begin(), ids.end(), 9) != ids.end() || std::find(ids.begin(), ids.end(), 1) != ids.end());
}

TEST_F(EntriesTest, BinsFollowTheInstalledTrays) {
  // With the default record, seven bins are listed. Storing option cassette 5 inserts four more
  // after the first two, eleven in all.
  const auto ids = CapsList<WORD>(printer_, DC_BINS);
  EXPECT_EQ(ids, (std::vector<WORD>{7, 1, 4, 257, 258, 259, 260}));
  PXLDEVMODE dm = Defaults();
  dm.priv.wOptionCassette = 5;
  StoreSettings(dm);
  const auto five = CapsList<WORD>(printer_, DC_BINS);
  EXPECT_EQ(five, (std::vector<WORD>{7, 1, 3, 2, 9, 11, 4, 257, 258, 259, 260}));
  // Names in the same order, from the data file's strings 1411 + row and 1417..1421.
  const auto names = CapsList<std::array<WCHAR, DC_BINNAME_CHARS>>(printer_, DC_BINNAMES);
  ASSERT_EQ(names.size(), five.size());
  HMODULE data = LoadLibraryW(Wide(std::string(MFP_BIN_DIR) + "/pxlui.dat").c_str());
  ASSERT_NE(data, nullptr);
  // Row i's name is string 1411 + i, which covers both ranges named in the comment above.
  const UINT stringIds[] = {1411, 1412, 1413, 1414, 1415, 1416, 1417, 1418, 1419, 1420, 1421};
  for (std::size_t i = 0; i < names.size(); ++i) {
    WCHAR expected[DC_BINNAME_CHARS] = {};
    LoadStringW(data, stringIds[i], expected, DC_BINNAME_CHARS);
    EXPECT_EQ(std::u16string(names[i].data()), std::u16string(expected)) << i;
    EXPECT_NE(expected[0], 0);
  }
  FreeLibrary(data);
  // Without the data file the names cannot be given; the count still can.
  AddTestPrinter(Path("missing.dat"));
  std::vector<std::array<WCHAR, DC_BINNAME_CHARS>> none(11);
  EXPECT_EQ(Caps(printer_, DC_BINNAMES, none.data()), 0xFFFFFFFFu);
  EXPECT_EQ(Caps(printer_, DC_BINNAMES), 7u);
}

TEST_F(EntriesTest, FixedAnswers) {
  // The extents pack length in the high word and width in the low word, in tenths of a millimetre:
  // a 90.0 by 140.0 mm minimum and a 297.0 by 432.0 mm maximum. The widths match the range the
  // UserPaper editor shows.
  const struct {
    WORD capability;
    DWORD answer;
  } cases[] = {
      {DC_MINEXTENT, (1400u << 16) | 900u}, {DC_MAXEXTENT, (4320u << 16) | 2970u},
      {DC_DUPLEX, 0},          {DC_SIZE, 220},     {DC_EXTRA, 200},
      {DC_VERSION, 0x0401},    {DC_DRIVER, 0x0A16}, {DC_ORIENTATION, 90},
      {DC_COPIES, 999},        {DC_TRUETYPE, 0xFFFFFFFF}, {DC_BINADJUST, 0xFFFFFFFF},
      {DC_EMF_COMPLIANT, 0xFFFFFFFF}, {99, 0xFFFFFFFF}, {DC_FIELDS, Defaults().dm.dmFields},
  };
  // Capabilities with no answer, including the unknown 99, return 0xFFFFFFFF, and DC_FIELDS
  // matches the default record's dmFields.
  for (const auto& c : cases) EXPECT_EQ(Caps(printer_, c.capability), c.answer) << c.capability;
  LONG resolutions[2] = {};
  // A single resolution pair is returned, 600 by 600.
  EXPECT_EQ(Caps(printer_, DC_ENUMRESOLUTIONS, resolutions), 1u);
  EXPECT_EQ(resolutions[0], 600);
  EXPECT_EQ(resolutions[1], 600);
  // The buffer is prefilled with 'x' so the zero written at files[0] is visible; the count
  // returned is 0.
  WCHAR files[4] = {u'x', u'x'};
  EXPECT_EQ(Caps(printer_, DC_FILEDEPENDENCIES, files), 0u);
  EXPECT_EQ(files[0], 0);
}

// The platform's call loads the printer's interface library and answers as it does.
TEST_F(EntriesTest, DeviceCapabilitiesWGoesThroughThePrintersLibrary) {
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_PAPERS, nullptr, nullptr),
            static_cast<int>(Caps(printer_, DC_PAPERS)));
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_COPIES, nullptr, nullptr), 999);
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Printer", nullptr, DC_COPIES, nullptr, nullptr), -1);
  HMODULE ui = LoadLibraryW(Wide(std::string(MFP_BIN_DIR) + "/libpxlui.so").c_str());
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(ui, "DrvDeviceCapabilities")),
            reinterpret_cast<void*>(&DrvDeviceCapabilities));
  for (const char* name : {"DllInitialize", "DrvConvertDevMode", "DrvDocumentPropertySheets",
                           "DrvDevicePropertySheets", "DrvDocumentProperties", "DrvAdvancedDocumentProperties",
                           "PrinterProperties", "DrvUpgradePrinter", "DevQueryPrintEx", "DrvDocumentEvent",
                           "DrvPrinterEvent"}) {
    EXPECT_NE(GetProcAddress(ui, name), nullptr) << name;
  }
  FreeLibrary(ui);
}

TEST_F(EntriesTest, ConvertDevModeSizesAndModes) {
  PXLDEVMODE out;
  // Filling the record with 0x5A shows whether anything is written. 300 bytes is too small, so the
  // call fails, reports 420 in size and leaves dmSize at 0x5A5A.
  std::memset(&out, 0x5A, sizeof out);
  LONG size = 300;
  SetLastError(0);
  EXPECT_FALSE(DrvConvertDevMode(const_cast<LPWSTR>(kPrinter), nullptr, &out.dm, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 420);
  EXPECT_EQ(mfptest::Copy(out.dm.dmSize), 0x5A5A);  // nothing written
  ASSERT_TRUE(DrvConvertDevMode(const_cast<LPWSTR>(kPrinter), nullptr, &out.dm, &size, CDM_DRIVER_DEFAULT));
  EXPECT_TRUE(IsValidSettings(&out.dm));

  // Convert: the application's record merged into the output.
  PXLDEVMODE in = out;
  in.dm.dmCopies = 3;
  in.dm.dmOrientation = DMORIENT_LANDSCAPE;
  size = sizeof out;
  // CDM_CONVERT takes the copies and orientation from `in` into the output; a 100-byte output is
  // refused.
  ASSERT_TRUE(DrvConvertDevMode(const_cast<LPWSTR>(kPrinter), &in.dm, &out.dm, &size, CDM_CONVERT));
  EXPECT_EQ(mfptest::Copy(out.dm.dmCopies), 3);
  EXPECT_EQ(mfptest::Copy(out.dm.dmOrientation), DMORIENT_LANDSCAPE);
  size = 100;
  EXPECT_FALSE(DrvConvertDevMode(const_cast<LPWSTR>(kPrinter), &in.dm, &out.dm, &size, CDM_CONVERT));

  // CDM_CONVERT351 succeeds even with every pointer null, while an unknown printer makes the call
  // fail.
  EXPECT_TRUE(DrvConvertDevMode(const_cast<LPWSTR>(kPrinter), nullptr, nullptr, nullptr, CDM_CONVERT351));
  EXPECT_FALSE(DrvConvertDevMode(const_cast<LPWSTR>(u"No Such Printer"), nullptr, &out.dm, &size, CDM_CONVERT));
}

TEST_F(EntriesTest, DocumentSheetsWithoutSheetData) {
  PXLDEVMODE out{};
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer_;
  header.pszPrinterName = const_cast<LPWSTR>(kPrinter);
  header.pdmOut = &out.dm;
  header.fMode = 0;
  // With fMode 0 the call only reports the needed size, both as its result and in cbOut, and
  // leaves out untouched.
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), 420);
  EXPECT_EQ(mfptest::Copy(header.cbOut), 420u);
  EXPECT_EQ(mfptest::Copy(out.dm.dmSize), 0);

  // The printer's stored record with the application's merged in.
  PXLDEVMODE stored = Defaults();
  stored.dm.dmOrientation = DMORIENT_LANDSCAPE;
  StoreSettings(stored);
  PXLDEVMODE app = Defaults();
  app.dm.dmCopies = 5;
  header.pdmIn = &app.dm;
  header.fMode = DM_COPY | DM_MODIFY;
  header.cbOut = 0;
  // With DM_COPY | DM_MODIFY the result is 1, and out holds a valid record carrying the
  // application's 5 copies.
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(mfptest::Copy(header.cbOut), 420u);
  ASSERT_TRUE(IsValidSettings(&out.dm));
  EXPECT_EQ(mfptest::Copy(out.dm.dmCopies), 5);

  // The same through the platform's DocumentPropertiesW.
  PXLDEVMODE viaSpooler{};
  // fMode 0 through the platform call reports the same 420 bytes. The full call, made without a
  // printer handle, produces a record byte-for-byte equal to the one the direct call gave.
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0), 420);
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(kPrinter), &viaSpooler.dm, &app.dm,
                                DM_OUT_BUFFER | DM_IN_BUFFER),
            IDOK);
  EXPECT_EQ(std::memcmp(&viaSpooler, &out, sizeof out), 0);
}

TEST_F(EntriesTest, OlderDocumentPropertiesStartFromTheDefaults) {
  PXLDEVMODE stored = Defaults();
  stored.dm.dmCopies = 9;
  StoreSettings(stored);
  // fMode 0 returns the size, while DM_COPY with no output buffer fails with -1 and
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0), 420);
  SetLastError(0);
  EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, DM_COPY), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  PXLDEVMODE out{};
  // The stored 9 copies are ignored, because the output starts from the driver defaults, where
  // copies is 1.
  EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, const_cast<LPWSTR>(kPrinter), &out.dm, nullptr, DM_COPY), IDOK);
  EXPECT_EQ(mfptest::Copy(out.dm.dmCopies), 1);  // the stored record is not consulted
  PXLDEVMODE in = Defaults();
  in.dm.dmCopies = 0;
  // An input of 0 copies is not carried over, so the output still shows 1.
  EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, const_cast<LPWSTR>(kPrinter), &out.dm, &in.dm, DM_COPY), IDOK);
  EXPECT_EQ(mfptest::Copy(out.dm.dmCopies), 1);
}

TEST_F(EntriesTest, AnswersThatNeverRefuse) {
  // Each of these calls returns TRUE for the arguments given, including a null pointer and a
  // zero-filled info record.
  EXPECT_TRUE(DrvUpgradePrinter(1, nullptr));
  DEVQUERYPRINT_INFO info{};
  EXPECT_TRUE(DevQueryPrintEx(&info));
  EXPECT_TRUE(DrvPrinterEvent(const_cast<LPWSTR>(kPrinter), PRINTER_EVENT_INITIALIZE, 0, 0));
  // The cache refresh goes through "spoolss.dll" beside the programs.
  EXPECT_TRUE(DrvPrinterEvent(const_cast<LPWSTR>(kPrinter), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
}

}  // namespace
