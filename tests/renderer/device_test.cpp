// Driver entry, device creation and page geometry, through the engine
// stand-in loading the real driver module.
#include <dlfcn.h>

#include <vector>

#include "engine_fixture.h"
#include "win/error.h"

namespace {

TEST(DriverEntry, RefusesOldEnginesAndShortRecords) {
  // The module is opened directly rather than through LoadDriver, so that its entry can be called
  // with bad arguments.
  void* module = dlopen(DriverPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr);
  auto enable = reinterpret_cast<PFN_DrvEnableDriver>(dlsym(module, "DrvEnableDriver"));
  ASSERT_NE(enable, nullptr);
  DRVENABLEDATA ded{};
  // An engine version below 0x20000 and a record one byte short are each refused with a different
  // error code. 0x20000 and later versions are accepted.
  EXPECT_FALSE(enable(0x1FFFF, sizeof ded, &ded));
  EXPECT_EQ(GetLastError(), 119u);
  EXPECT_FALSE(enable(0x20000, sizeof ded - 1, &ded));
  EXPECT_EQ(GetLastError(), 87u);
  EXPECT_TRUE(enable(0x20000, sizeof ded, &ded));
  EXPECT_TRUE(enable(0x30000, sizeof ded, &ded));
  dlclose(module);
}

TEST(DriverEntry, TableHoldsTheEntriesInOrder) {
  mfp::ddi::Driver* driver = mfp::ddi::LoadDriver(DriverPath().c_str());
  ASSERT_NE(driver, nullptr);
  const DRVENABLEDATA& ded = mfp::ddi::DriverTable(driver);
  EXPECT_EQ(ded.iDriverVersion, 0x20000u);
  // Indices are listed in the order the table holds them, which is not sorted: 12 comes after 15.
  // Every entry must have a function.
  const std::vector<ULONG> expected = {0, 1, 2, 3, 4, 7, 13, 14, 15, 12, 17, 18, 19,
                                       20, 23, 24, 26, 27, 28, 31, 32, 33, 34, 35, 37};
  ASSERT_EQ(ded.c, expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(ded.pdrvfn[i].iFunc, expected[i]) << "position " << i;
    EXPECT_NE(ded.pdrvfn[i].pfn, nullptr);
  }
  // Entries fetched by index and called with null arguments give fixed answers: halftone
  // dithering, glyph bits and a font-data error.
  auto dither = reinterpret_cast<PFN_DrvDitherColor>(mfp::ddi::DriverEntry(driver, INDEX_DrvDitherColor));
  EXPECT_EQ(dither(nullptr, 0, 0x808080, nullptr), static_cast<ULONG>(DCR_HALFTONE));
  auto glyphMode = reinterpret_cast<PFN_DrvGetGlyphMode>(mfp::ddi::DriverEntry(driver, INDEX_DrvGetGlyphMode));
  EXPECT_EQ(glyphMode(nullptr, nullptr), static_cast<ULONG>(FO_GLYPHBITS));
  auto fontData = reinterpret_cast<PFN_DrvQueryFontData>(mfp::ddi::DriverEntry(driver, INDEX_DrvQueryFontData));
  EXPECT_EQ(static_cast<ULONG>(fontData(nullptr, nullptr, 0, 0, nullptr, nullptr, 0)), FD_ERROR);
  mfp::ddi::UnloadDriver(driver);
}

using DeviceTest = EngineTest;

TEST_F(DeviceTest, DefaultsReportLetterPortrait) {
  mfp::ddi::Device* d = Enable();
  ASSERT_NE(d, nullptr);
  const GDIINFO& gi = d->gdiInfo;
  // At 600 dots per inch, 5100 by 6600 is the whole page. A margin of 100 on each side leaves 4900
  // by 6400 that can be printed.
  EXPECT_EQ(gi.ulHorzRes, 4900u);
  EXPECT_EQ(gi.ulVertRes, 6400u);
  EXPECT_EQ(gi.ptlPhysOffset.x, 100);
  EXPECT_EQ(gi.ptlPhysOffset.y, 100);
  EXPECT_EQ(gi.szlPhysSize.cx, 5100);
  EXPECT_EQ(gi.szlPhysSize.cy, 6600);
  // The printable width in micrometres, stored negated: 4900 * 254 / 600 truncates to 2074 tenths
  // of a millimetre, and times 100 that is 207400.
  EXPECT_EQ(static_cast<LONG>(gi.ulHorzSize), -((4900 * 254 / 600) * 100));
  EXPECT_EQ(static_cast<LONG>(gi.ulVertSize), -((6400 * 254 / 600) * 100));
  EXPECT_EQ(gi.ulVersion, 0x400u);
  EXPECT_EQ(gi.ulTechnology, 2u);
  EXPECT_EQ(gi.ulNumColors, 256u);
  EXPECT_EQ(gi.flTextCaps, 0x19D7u);
  EXPECT_EQ(gi.ulAspectXY, 848u);
  EXPECT_EQ(gi.denStyleStep, 24);
  EXPECT_EQ(gi.ulHTOutputFormat, 6u);
  EXPECT_EQ(gi.ciDevice.Red.x, 6380);
  EXPECT_EQ(gi.ciDevice.MagentaInYellowDye, 10000);
  EXPECT_EQ(d->devInfo.flGraphicsCaps, 0x1000A53Du);
  EXPECT_EQ(d->devInfo.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(std::u16string(d->devInfo.lfAnsiFixFont.lfFaceName), u"Courier");

  // Dev(d) is the driver's own record for the device. By default it names kPrinter and has text
  // mode off, country 1 and output paper 1.
  const DEVDATA* dev = Dev(d);
  EXPECT_EQ(std::u16string(dev->dm.dm.dmDeviceName), kPrinter);
  EXPECT_EQ(dev->dm.dm.dmFields, 0x2703u);
  EXPECT_EQ(dev->dm.priv.bTextMode, 0);
  EXPECT_EQ(dev->dm.priv.dwCountry, 1u);
  EXPECT_EQ(dev->dm.priv.lOutputPaper, 1);
  EXPECT_EQ(dev->lPageWidth, 4900);
  EXPECT_FLOAT_EQ(dev->fPageScale, 1.0f);
  mfp::ddi::DisableDevice(d);
}

TEST_F(DeviceTest, StoredRecordIsUsedOnlyWhenValid) {
  PXLDEVMODE stored = StoredRecord();
  // A different driver version makes the stored record foreign, so the renderer's defaults, with
  // paper 1, are used instead.
  stored.dm.dmDriverVersion = 0x0A15;
  StoreSettings(stored);
  mfp::ddi::Device* d = Enable();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Dev(d)->dm.dm.dmPaperSize, 1) << "a foreign stored record gives the renderer defaults";
  mfp::ddi::DisableDevice(d);

  // A record cut short is as good as none.
  stored = StoredRecord();
  // Storing only 300 bytes gives a record shorter than a whole one, which is ignored.
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &stored, 300));
  d = Enable();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Dev(d)->dm.dm.dmPaperSize, 1);
  mfp::ddi::DisableDevice(d);

  // A whole, valid record gives paper 9, printable as 4760 by 6814; the page-scale cases use the
  // same pair.
  StoreSettings(StoredRecord());
  d = Enable();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Dev(d)->dm.dm.dmPaperSize, 9);
  EXPECT_EQ(d->gdiInfo.ulHorzRes, 4760u);
  EXPECT_EQ(d->gdiInfo.ulVertRes, 6814u);
  mfp::ddi::DisableDevice(d);
}

TEST_F(DeviceTest, ApplicationRecordMergeRules) {
  PXLDEVMODE stored = StoredRecord();
  stored.priv.wScale = 150;
  StoreSettings(stored);

  // Without the paper bit the printer's paper stays.
  PXLDEVMODE app = StoredRecord();
  // Only the orientation and copies bits are set, so paper 11 is ignored. Copies of 5000 are
  // clamped to 999, and orientation 3 is rejected, so 1 stays. The application's private part,
  // with wScale 100, replaces the stored 150.
  app.dm.dmFields = DM_ORIENTATION | DM_COPIES;
  app.dm.dmPaperSize = 11;
  app.dm.dmCopies = 5000;
  app.dm.dmOrientation = 3;
  mfp::ddi::Device* d = Enable(&app.dm);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Dev(d)->dm.dm.dmPaperSize, 9);
  EXPECT_EQ(Dev(d)->dm.dm.dmCopies, 999);
  EXPECT_EQ(Dev(d)->dm.dm.dmOrientation, 1) << "orientation 3 is not taken";
  EXPECT_EQ(Dev(d)->dm.priv.wScale, 100) << "a valid record brings its private part";
  mfp::ddi::DisableDevice(d);

  // With the paper bit but no private part: the paper changes, the printer's
  // private part stays.
  PXLDEVMODE publicOnly = StoredRecord();
  // dmDriverExtra of 0 marks a record with no private part. The paper bit takes 11, the stored
  // private part with wScale 150 stays, and print quality 300 is not taken although its bit is
  // set.
  publicOnly.dm.dmDriverExtra = 0;
  publicOnly.dm.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY;
  publicOnly.dm.dmPaperSize = 11;
  publicOnly.dm.dmPrintQuality = 300;
  d = Enable(&publicOnly.dm);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Dev(d)->dm.dm.dmPaperSize, 11);
  EXPECT_EQ(Dev(d)->dm.priv.wScale, 150);
  EXPECT_EQ(Dev(d)->dm.dm.dmPrintQuality, 600);
  // 3306 is the printable width of paper 11.
  EXPECT_EQ(d->gdiInfo.ulHorzRes, 3306u);
  mfp::ddi::DisableDevice(d);
}

TEST_F(DeviceTest, CustomSizes) {
  StoreSettings(StoredRecord());
  struct Case {
    DWORD fields;
    SHORT width, length;
    LONG expectWidth, expectLength;
    WORD userMetric, userWidth, userLength;
  };
  // Paper 280 is the custom size. With only one size bit, or none, the smallest size is used: 900
  // * 600 / 254 = 2125 and 1400 * 600 / 254 = 3307 dots. 354 and 551 are the same 90 by 140 mm in
  // hundredths of an inch, with the metric flag 0. With both bits, 2000 by 3000 tenths of a
  // millimetre give 4724 by 7086 dots.
  const Case cases[] = {
      // Without both size bits: the smallest size, 90 by 140 mm.
      {DM_PAPERSIZE, 2000, 3000, 900 * 600 / 254, 1400 * 600 / 254, 0, 354, 551},
      {DM_PAPERSIZE | DM_PAPERWIDTH, 2000, 3000, 900 * 600 / 254, 1400 * 600 / 254, 0, 354, 551},
      {DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, 2000, 3000, 2000 * 600 / 254, 3000 * 600 / 254, 7, 8, 9},
  };
  for (const Case& c : cases) {
    PXLDEVMODE app = StoredRecord();
    app.dm.dmFields = c.fields;
    app.dm.dmPaperSize = 280;
    app.dm.dmPaperWidth = c.width;
    app.dm.dmPaperLength = c.length;
    app.priv.wUserPaperMetric = 7;
    app.priv.wUserPaperWidth = 8;
    app.priv.wUserPaperLength = 9;
    mfp::ddi::Device* d = Enable(&app.dm);
    ASSERT_NE(d, nullptr);
    const DEVDATA* dev = Dev(d);
    EXPECT_EQ(d->gdiInfo.szlPhysSize.cx, c.expectWidth) << c.fields;
    EXPECT_EQ(d->gdiInfo.szlPhysSize.cy, c.expectLength) << c.fields;
    // The printable width is the page width less the two margins of 100.
    EXPECT_EQ(d->gdiInfo.ulHorzRes, static_cast<ULONG>(c.expectWidth - 200));
    // Whatever the application's bits, the device's record ends with both size bits set.
    EXPECT_EQ(dev->dm.dm.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH));
    // A valid record's private part replaces the device's last, so the
    // user-paper fields of the full case are the application's own.
    if (c.fields & DM_PAPERLENGTH) {
      EXPECT_EQ(dev->dm.priv.wUserPaperWidth, c.userWidth);
    }
    mfp::ddi::DisableDevice(d);
  }

  // A record without our private part states its custom size in tenths of a
  // millimetre, and the private part it does not have is never read.
  PXLDEVMODE publicOnly = StoredRecord();
  // With no private part, a custom size of 1000 by 2000 tenths of a millimetre is taken as metric.
  // The width is 1000 * 600 / 254 = 2362 dots.
  publicOnly.dm.dmDriverExtra = 0;
  publicOnly.dm.dmFields = DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
  publicOnly.dm.dmPaperSize = 290;
  publicOnly.dm.dmPaperWidth = 1000;
  publicOnly.dm.dmPaperLength = 2000;
  mfp::ddi::Device* d = Enable(&publicOnly.dm);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Dev(d)->dm.priv.wUserPaperMetric, 1);
  EXPECT_EQ(Dev(d)->dm.priv.wUserPaperWidth, 1000);
  EXPECT_EQ(d->gdiInfo.szlPhysSize.cx, 1000 * 600 / 254);
  mfp::ddi::DisableDevice(d);
}

TEST_F(DeviceTest, PapersOutsideTheListFallBackByMeasure) {
  struct Case {
    SHORT paper;
    DWORD metric;
    ULONG horzRes;
  };
  // Papers 7, 20 and 37 fall back by the metric flag: a metric record gets the printable width of
  // paper 9, 4760, and any other gets that of paper 1, 4900. The country is set to match each
  // flag.
  const Case cases[] = {{7, 1, 4760}, {7, 0, 4900}, {20, 1, 4760}, {20, 0, 4900}, {37, 0, 4900}};
  for (const Case& c : cases) {
    PXLDEVMODE stored = StoredRecord();
    stored.dm.dmPaperSize = c.paper;
    stored.priv.bMetric = c.metric;
    stored.priv.dwCountry = c.metric ? 49 : 1;
    StoreSettings(stored);
    mfp::ddi::Device* d = Enable();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->gdiInfo.ulHorzRes, c.horzRes) << "paper " << c.paper << " metric " << c.metric;
    mfp::ddi::DisableDevice(d);
  }
}

TEST_F(DeviceTest, LandscapeSwapsEveryPair) {
  PXLDEVMODE stored = StoredRecord();
  stored.dm.dmPaperSize = 1;
  // Orientation 2 swaps the resolutions, the page sizes and the micrometre sizes, while the offset
  // stays 100 because the margins are equal.
  stored.dm.dmOrientation = 2;
  // Margins differ in no built-in paper, so a custom size would not show the
  // margin swap either; the sizes and resolutions do.
  StoreSettings(stored);
  mfp::ddi::Device* d = Enable();
  ASSERT_NE(d, nullptr);
  const GDIINFO& gi = d->gdiInfo;
  EXPECT_EQ(gi.ulHorzRes, 6400u);
  EXPECT_EQ(gi.ulVertRes, 4900u);
  EXPECT_EQ(gi.szlPhysSize.cx, 6600);
  EXPECT_EQ(gi.szlPhysSize.cy, 5100);
  EXPECT_EQ(static_cast<LONG>(gi.ulHorzSize), -((6400 * 254 / 600) * 100));
  EXPECT_EQ(static_cast<LONG>(gi.ulVertSize), -((4900 * 254 / 600) * 100));
  EXPECT_EQ(gi.ptlPhysOffset.x, 100);
  mfp::ddi::DisableDevice(d);
}

TEST_F(DeviceTest, TrayRestrictionForPapersOnlyTrayOneFeeds) {
  PXLDEVMODE stored = StoredRecord();
  // Paper 43 with country 81 forces the default source to 7 and the cover tray to 1. With paper 9,
  // both settings are kept as stored.
  stored.dm.dmPaperSize = 43;
  stored.priv.dwCountry = 81;
  stored.dm.dmDefaultSource = 3;
  stored.priv.iCoverTray = 9;
  StoreSettings(stored);
  mfp::ddi::Device* d = Enable();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Dev(d)->dm.dm.dmDefaultSource, 7);
  EXPECT_EQ(Dev(d)->dm.priv.iCoverTray, 1);
  mfp::ddi::DisableDevice(d);

  stored.dm.dmPaperSize = 9;
  StoreSettings(stored);
  d = Enable();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Dev(d)->dm.dm.dmDefaultSource, 3) << "A4 feeds from any tray";
  EXPECT_EQ(Dev(d)->dm.priv.iCoverTray, 9);
  mfp::ddi::DisableDevice(d);
}

TEST_F(DeviceTest, PageScaleFromSettings) {
  struct Case {
    WORD nup;
    WORD scale;
    DWORD outputPaper, fit;
    LONG outputId;
    float expected;
  };
  const float a = 4760, b = 6814;  // A4 printable, portrait
  // Scaling other than 1 carries a factor of 0.98. A4 onto paper 11 is 3306 / 4760, about 0.6945,
  // times 0.98. Codes 1 and 3 each choose between two layouts by comparing areas. For A4 the
  // second branch wins: code 1 gives a / b, about 0.6986, and code 3 gives a / (2 * b), each times
  // 0.98.
  const Case cases[] = {
      {0, 100, 0, 0, 9, 1.0f},
      {0, 50, 0, 0, 9, 0.5f * 0.98f},
      {0, 100, 1, 1, 9, 1.0f},                               // same paper: no scaling
      {0, 100, 1, 1, 11, (3306.0f / 4760.0f) * 0.98f},       // A4 onto A5: width decides
      {1, 100, 0, 0, 9, (b * b < 2 * a * a ? b / (2 * a) : a / b) * 0.98f},
      {2, 100, 0, 0, 9, 0.5f * 0.98f},
      {3, 100, 0, 0, 9, (2 * b * b < 3 * a * a ? b / (3 * a) : a / (2 * b)) * 0.98f},
      {5, 100, 0, 0, 9, 0.25f * 0.98f},
  };
  for (const Case& c : cases) {
    PXLDEVMODE stored = StoredRecord();
    stored.priv.w2Up4Up = c.nup;
    stored.priv.wScale = c.scale;
    stored.priv.bOutputPaper = c.outputPaper;
    stored.priv.bFitToPaper = c.fit;
    stored.priv.lOutputPaper = c.outputId;
    StoreSettings(stored);
    mfp::ddi::Device* d = Enable();
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(Dev(d)->fPageScale, c.expected, 1e-6) << "n-up " << c.nup << " scale " << c.scale;
    mfp::ddi::DisableDevice(d);
  }
}

TEST_F(DeviceTest, EveryFailedAllocationReleasesWhatWasTaken) {
  // Pool allocations of device creation, in order: heap head, record, pattern
  // cache, the printer-settings buffer, the output buffer. The first three are
  // fatal; the others are tolerated.
  for (unsigned n = 1; n <= 6; ++n) {
    const std::size_t before = mfp::ddi::LiveAllocations();
    // Injection is switched off right after Enable so that DisableDevice and the fixture allocate
    // normally. Value 6 is past the five allocations listed, so creation succeeds whole. Value 4
    // loses the settings buffer but keeps the output buffer.
    mfp::ddi::FailAllocationAt(n);
    mfp::ddi::Device* d = Enable();
    mfp::ddi::FailAllocationAt(0);
    if (n <= 3) {
      EXPECT_EQ(d, nullptr) << "allocation " << n;
      // A fatal failure must return every allocation already taken, leaving the live count as
      // before.
      EXPECT_EQ(mfp::ddi::LiveAllocations(), before) << "allocation " << n;
    } else {
      ASSERT_NE(d, nullptr) << "allocation " << n;
      EXPECT_EQ(Dev(d)->pOutBuf == nullptr, n == 5);
      mfp::ddi::DisableDevice(d);
    }
  }
}

TEST_F(DeviceTest, ForeignRecordsAreRefused) {
  mfp::ddi::Device* d = Enable();
  ASSERT_NE(d, nullptr);
  // A block of 0x5A bytes the size of DEVDATA is refused with code 87. The error is cleared first
  // so that the code can only come from this call.
  std::vector<BYTE> foreign(sizeof(DEVDATA), 0x5A);
  auto enableSurface = reinterpret_cast<PFN_DrvEnableSurface>(mfp::ddi::DriverEntry(driver_, INDEX_DrvEnableSurface));
  SetLastError(0);
  EXPECT_EQ(enableSurface(reinterpret_cast<DHPDEV>(foreign.data())), nullptr);
  EXPECT_EQ(GetLastError(), 87u);

  // A record with only its first signature is not ours either.
  DEVDATA half{};
  // Only the first signature is set here, and the record is still refused, so a second check
  // follows the first.
  half.dwSignature = DEVDATA_SIGNATURE;
  EXPECT_EQ(enableSurface(reinterpret_cast<DHPDEV>(&half)), nullptr);

  // The other entries leave foreign records alone.
  auto reset = reinterpret_cast<PFN_DrvResetPDEV>(mfp::ddi::DriverEntry(driver_, INDEX_DrvResetPDEV));
  // ResetPDEV and DisablePDEV accept a foreign old record without error, and its first byte
  // staying 0x5A shows it was not written to.
  EXPECT_TRUE(reset(reinterpret_cast<DHPDEV>(foreign.data()), d->dhpdev));
  auto disable = reinterpret_cast<PFN_DrvDisablePDEV>(mfp::ddi::DriverEntry(driver_, INDEX_DrvDisablePDEV));
  disable(reinterpret_cast<DHPDEV>(foreign.data()));
  EXPECT_EQ(foreign[0], 0x5A);
  mfp::ddi::DisableDevice(d);
}
}  // namespace
