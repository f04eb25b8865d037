// Whole jobs through the driver module, loaded and driven by the engine
// stand-in: the PJL header, the session, sheets, N-up, scaling and copies.
#include <cmath>
#include <cstring>

#include "ddi/host.h"
#include "devdata.h"
#include "printsettings/pxldevmode.h"
#include "pxl_support.h"
#include "settings_record.h"
#include "win/error.h"

namespace {

using pxl::Attr;
using pxl::Op;

// Path of the driver module under MFP_BIN_DIR, loaded anew for every test in SetUp.
std::string DriverPath() { return std::string(MFP_BIN_DIR) + "/libpxlrend.so"; }

class JobTest : public PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    // ASSERT in SetUp stops the test before any body runs with a null driver.
    driver_ = mfp::ddi::LoadDriver(DriverPath().c_str());
    ASSERT_NE(driver_, nullptr);
  }
  void TearDown() override {
    // Unloads the driver before the base fixture tears down its own state.
    mfp::ddi::UnloadDriver(driver_);
    PrinterFixture::TearDown();
  }

  // Prints `pages` empty pages with `dm` as the printer's settings.
  Bytes Print(const PXLDEVMODE& dm, int pages, const char16_t* docName = u"Report") {
    // The settings reach the driver only as the stored record of kPrinter; EnableDevice gets
    // nullptr in their place, so this must come first.
    EXPECT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm));
    mfp::ddi::Device* d = mfp::ddi::EnableDevice(driver_, printer_, nullptr, kPrinter);
    EXPECT_NE(d, nullptr);
    if (!d) return {};
    EXPECT_TRUE(mfp::ddi::EnableSurface(d));
    EXPECT_TRUE(mfp::ddi::StartDoc(d, docName));
    for (int i = 0; i < pages; ++i) {
      EXPECT_TRUE(mfp::ddi::StartPage(d));
      EXPECT_TRUE(mfp::ddi::SendPage(d));
    }
    EXPECT_TRUE(mfp::ddi::EndDoc(d));
    mfp::ddi::DisableDevice(d);
    // The output file is read only after DisableDevice has returned.
    return ReadFileBytes(outPath_);
  }

  pxldump::Job PrintParsed(const PXLDEVMODE& dm, int pages, const char16_t* docName = u"Report") {
    return MustParse(Print(dm, pages, docName));
  }

  static std::string Pjl(const pxldump::Job& job, const std::string& key) {
    for (const std::string& line : job.pjl) {
      if (line.rfind(key, 0) == 0) return line.substr(key.size());
    }
    return "<none>";
  }

  // Flattens every SetPageOrigin into x0, y0, x1, y1, … in stream order, one pair per logical
  // page.
  static std::vector<double> Origins(const pxldump::Job& job) {
    std::vector<double> xy;
    for (const pxldump::Operator* op : job.All(Op::SetPageOrigin)) {
      const auto& v = op->Find(Attr::PageOrigin)->value.numbers;
      xy.insert(xy.end(), v.begin(), v.end());
    }
    return xy;
  }

  mfp::ddi::Driver* driver_ = nullptr;
};

TEST_F(JobTest, AJobWithoutPagesIsTheUniversalExitAlone) {
  // With no pages the driver writes no PJL, session or stream at all.
  EXPECT_EQ(AsText(Print(A4Record(), 0)), kUel);
}

TEST_F(JobTest, HeaderSessionAndOnePageAreExact) {
  const Bytes out = Print(A4Record(), 1);
  // Byte-exact header for A4Record(): the PJL lines in order, then the stream header with its CR
  // LF.
  const std::string header =
      kUel +
      "@PJL COMMENT QORM PCL-XL Driver v1.10.19\n"
      "@PJL SET PAGEPROTECT=AUTO\n"
      "@PJL SET ECONOMODE=OFF\n"
      "@PJL SET RESOLUTION=600\n"
      "@PJL SET BITSPERPIXEL=1\n"
      "@PJL SET JobName=\"Report\"\n"
      "@PJL SET UserName=\n"
      "@PJL SET QTY=1\n"
      "@PJL SET COPIES=1\n"
      "@PJL SET MEDIASOURCE=AUTO\n"
      "@PJL SET MEDIATYPE=PLAINPAPER\n"
      "@PJL SET COVER=OFF\n"
      "@PJL ENTER LANGUAGE=PCLXL\n"
      ") HP-PCL XL;2;0\r\n";
  ASSERT_GT(out.size(), header.size());
  EXPECT_EQ(AsText(out).substr(0, header.size()), header);
  EXPECT_EQ(AsText(out).substr(out.size() - kUel.size()), kUel);
  const pxldump::Job job = MustParse(out);
  // One page with default settings emits exactly this operator sequence, including a Comment after
  // OpenDataSource.
  EXPECT_EQ(job.OpNames(),
            (std::vector<std::string>{"BeginSession", "OpenDataSource", "Comment", "BeginPage", "SetPageDefaultCTM",
                                      "SetPageOrigin", "SetPageScale", "SetColorSpace", "SetPenSource",
                                      "SetCharBoldValue", "SetCharAngle", "EndPage", "CloseDataSource",
                                      "EndSession"}));
  const pxldump::Operator& page = *job.All(Op::BeginPage)[0];
  EXPECT_EQ(page.Number(Attr::Orientation), 0);
  EXPECT_EQ(page.Number(Attr::MediaSource), 1) << "automatic source";
  EXPECT_EQ(page.Number(Attr::MediaSize), 2) << "A4";
  // Plain paper adds no MediaType attribute to BeginPage.
  EXPECT_FALSE(page.Find(Attr::MediaType));
  // A 1-up page at 100 percent is placed at (100, 100).
  EXPECT_EQ(Origins(job), (std::vector<double>{100, 100}));
  EXPECT_EQ(job.All(Op::SetPageScale)[0]->Find(Attr::PageScale)->value.numbers, (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(job.All(Op::SetColorSpace)[0]->Number(Attr::ColorSpace), 1);
  // The colour space is given without a palette.
  EXPECT_FALSE(job.All(Op::SetColorSpace)[0]->Find(Attr::PaletteData));
}

TEST_F(JobTest, ThreePagesTwoUpMakeTwoSheetsTheSecondClosedByEndDoc) {
  PXLDEVMODE dm = A4Record();
  dm.priv.w2Up4Up = 1;
  const pxldump::Job job = PrintParsed(dm, 3);
  // Three logical pages at two per sheet make two BeginPage and two EndPage, but three
  // SetPageOrigin, one per logical page.
  ASSERT_EQ(job.All(Op::BeginPage).size(), 2u);
  ASSERT_EQ(job.All(Op::EndPage).size(), 2u);
  EXPECT_EQ(job.All(Op::SetPageOrigin).size(), 3u);
  EXPECT_EQ(job.All(Op::BeginPage)[0]->Number(Attr::Orientation), 1) << "2-up turns the sheet";
  const std::vector<std::string> names = job.OpNames();
  // The last sheet holds only page three; its EndPage comes straight before CloseDataSource, so
  // EndDoc closed it.
  const std::vector<std::string> tail(names.end() - 4, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SetPenSource", "EndPage", "CloseDataSource", "EndSession"}));
  // Two slots side by side on the turned sheet, at the same height.
  const std::vector<double> o = Origins(job);
  // Slot 1's x is right of slot 0's at the same y, and page three starts the new sheet back at
  // slot 0.
  EXPECT_LT(o[0], o[2]);
  EXPECT_EQ(o[1], o[3]);
  EXPECT_EQ(o[4], o[0]);
}

TEST_F(JobTest, FourUpDownThenLeftPlacesSlotZeroTopRight) {
  PXLDEVMODE dm = A4Record();
  dm.priv.w2Up4Up = 2;
  dm.priv.dwNupOrder = 3;
  const pxldump::Job job = PrintParsed(dm, 4);
  // A4 printable 4760 x 6814 at scale 0.5 x 0.98: slots 2332 x 3338 with gaps
  // of 47 and 68, the block centred at (24, 35).
  EXPECT_EQ(Origins(job), (std::vector<double>{2503, 135, 2503, 3541, 124, 135, 124, 3541}));
  EXPECT_EQ(job.All(Op::BeginPage).size(), 1u);
  // 0.5 × 0.98 = 0.49.
  EXPECT_FLOAT_EQ(static_cast<float>(job.All(Op::SetPageScale)[0]->Find(Attr::PageScale)->value.numbers[0]),
                  0.49f);
}

TEST_F(JobTest, NupOrdersAndBorder) {
  struct Case {
    DWORD order;
    std::vector<double> origins;  // slots 0 and 1
  };
  // Order 0 runs left to right, order 1 right to left, order 2 top to bottom, all starting at the
  // top.
  const Case cases[] = {
      {0, {124, 135, 2503, 135}},
      {1, {2503, 135, 124, 135}},
      {2, {124, 135, 124, 3541}},
  };
  for (const Case& c : cases) {
    PXLDEVMODE dm = A4Record();
    dm.priv.w2Up4Up = 2;
    dm.priv.dwNupOrder = c.order;
    dm.priv.bNupBorder = 1;
    const pxldump::Job job = PrintParsed(dm, 2);
    const std::vector<double> o = Origins(job);
    EXPECT_EQ(std::vector<double>(o.begin(), o.begin() + 4), c.origins) << "order " << c.order;
    // With the border on, each printed slot gets one Rectangle: two pages, two frames.
    const auto frames = job.All(Op::Rectangle);
    ASSERT_EQ(frames.size(), 2u);
    // The frame is the full printable area 4760 × 6814, less one on each far edge, in the slot's
    // own coordinates.
    EXPECT_EQ(frames[0]->Find(Attr::BoundingBox)->value.numbers, (std::vector<double>{0, 0, 4759, 6813}));
  }
}

TEST_F(JobTest, CollationDecidesWhereTheCopiesGo) {
  // Collated copies go to PJL QTY and leave COPIES and PageCopies at 1. Uncollated copies go to
  // COPIES and each EndPage's PageCopies, with QTY at 1.
  for (WORD collate : {1, 0}) {
    PXLDEVMODE dm = A4Record();
    dm.dm.dmCopies = 3;
    dm.priv.wCollate = collate;
    const pxldump::Job job = PrintParsed(dm, 2);
    EXPECT_EQ(Pjl(job, "@PJL SET QTY="), collate ? "3" : "1");
    EXPECT_EQ(Pjl(job, "@PJL SET COPIES="), collate ? "1" : "3");
    for (const pxldump::Operator* end : job.All(Op::EndPage)) {
      EXPECT_EQ(end->Number(Attr::PageCopies), collate ? 1 : 3);
    }
  }
}

TEST_F(JobTest, PaperSourcesAndMediaTypes) {
  struct Case {
    SHORT bin;
    const char* source;
    const char* type;
    double mediaSource;
  };
  // Bins 257 to 260 also set the media type; bin 15 falls back to AUTO like bin 7.
  const Case cases[] = {
      {7, "AUTO", "PLAINPAPER", 1},       {1, "TRAY1", "PLAINPAPER", 4},     {3, "TRAY2", "PLAINPAPER", 5},
      {2, "TRAY3", "PLAINPAPER", 7},      {9, "TRAY4", "PLAINPAPER", 8},     {11, "TRAY5", "PLAINPAPER", 9},
      {4, "BYPASS", "PLAINPAPER", 2},     {257, "TRAY1", "THICKPAPER", 4},   {258, "TRAY1", "TRANSPARENCY", 4},
      {259, "BYPASS", "THICKPAPER", 2},   {260, "BYPASS", "TRANSPARENCY", 2}, {15, "AUTO", "PLAINPAPER", 1},
  };
  for (const Case& c : cases) {
    PXLDEVMODE dm = A4Record();
    dm.dm.dmDefaultSource = c.bin;
    const pxldump::Job job = PrintParsed(dm, 1);
    EXPECT_EQ(Pjl(job, "@PJL SET MEDIASOURCE="), c.source) << c.bin;
    EXPECT_EQ(Pjl(job, "@PJL SET MEDIATYPE="), c.type) << c.bin;
    EXPECT_EQ(job.All(Op::BeginPage)[0]->Number(Attr::MediaSource), c.mediaSource) << c.bin;
  }
}

TEST_F(JobTest, CoversAndCoverTrays) {
  struct Case {
    DWORD front, frontPrinted, back, backPrinted;
    LONG tray;
    std::string cover, coverTray, coverMedia;
  };
  // iCoverTray uses the same numbers as the paper bins. Tray 7, the automatic source, writes no
  // COVERTRAY line.
  const Case cases[] = {
      {0, 0, 0, 0, 1, "OFF", "<none>", "<none>"},
      {1, 0, 0, 0, 1, "FRONT", "Tray1", "<none>"},
      {1, 1, 0, 0, 3, "FRONTCOPY", "Tray2", "<none>"},
      {0, 0, 1, 0, 2, "BACK", "Tray3", "<none>"},
      {0, 0, 1, 1, 7, "BACKCOPY", "<none>", "<none>"},
      {1, 0, 1, 0, 9, "FRONT+BACK", "Tray4", "<none>"},
      {1, 0, 1, 1, 11, "FRONT+BACKCOPY", "Tray5", "<none>"},
      {1, 1, 1, 0, 4, "FRONTCOPY+BACK", "Bypass", "<none>"},
      {1, 1, 1, 1, 257, "FRONTCOPY+BACKCOPY", "Tray1", "THICKPAPER"},
      {1, 0, 0, 0, 260, "FRONT", "Bypass", "TRANSPARENCY"},
      {0, 1, 0, 1, 1, "OFF", "<none>", "<none>"},  // printed without the cover itself is no cover
  };
  for (const Case& c : cases) {
    PXLDEVMODE dm = A4Record();
    dm.priv.bFrontCover = c.front;
    dm.priv.bFrontCoverPrinted = c.frontPrinted;
    dm.priv.bBackCover = c.back;
    dm.priv.bBackCoverPrinted = c.backPrinted;
    dm.priv.iCoverTray = c.tray;
    const pxldump::Job job = PrintParsed(dm, 1);
    EXPECT_EQ(Pjl(job, "@PJL SET COVER="), c.cover);
    EXPECT_EQ(Pjl(job, "@PJL SET COVERTRAY="), c.coverTray) << c.cover;
    EXPECT_EQ(Pjl(job, "@PJL SET COVERMEDIATYPE="), c.coverMedia) << c.cover;
  }
}

TEST_F(JobTest, DocumentNamesBecomeOneWellFormedJobNameLine) {
  struct Case {
    const char16_t* name;
    std::string expected;
  };
  // Quotes and control characters are dropped. é and € become the single bytes 0xE9 and 0x80, and
  // a character with no such byte becomes '?'.
  const Case cases[] = {
      {u"say \"hi\"", "\"say hi\""},
      {u"two\nlines\r\tend", "\"twolinesend\""},
      {u"caf\u00E9 \u20AC \u4E2D", "\"caf\xE9 \x80 ?\""},
      {u"", "\"\""},
  };
  for (const Case& c : cases) {
    const pxldump::Job job = PrintParsed(A4Record(), 1, c.name);
    int lines = 0;
    // Exactly one JobName line: a newline in the name must not split it into a second PJL line.
    for (const std::string& l : job.pjl) lines += l.rfind("@PJL SET JobName=", 0) == 0;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(Pjl(job, "@PJL SET JobName="), c.expected);
  }
  // A name longer than the record holds keeps 63 characters.
  std::u16string longName(100, u'x');
  const pxldump::Job job = PrintParsed(A4Record(), 1, longName.c_str());
  EXPECT_EQ(Pjl(job, "@PJL SET JobName="), "\"" + std::string(63, 'x') + "\"");
}

TEST_F(JobTest, PageScales) {
  struct Case {
    const char* what;
    WORD nup;
    WORD scale;
    DWORD fit;
    float expected;
  };
  // A3 sheets throughout. At 100 percent 1-up the scale is exactly 1.0; every other case carries
  // the 0.98 factor. For fit to A4: 4760 / 6814 ≈ 0.6986, times 0.98 ≈ 0.6846.
  const Case cases[] = {
      {"1-up at 100 percent", 0, 100, 0, 1.0f},
      {"1-up at 50 percent", 0, 50, 0, 0.5f * 0.98f},
      {"fit A3 to A4", 0, 100, 1, static_cast<float>(4760.0 / 6814.0) * 0.98f},
      {"9-up", 4, 100, 0, (1.0f / 3.0f) * 0.98f},
      {"16-up", 5, 100, 0, 0.25f * 0.98f},
      // A3 printable 6814 x 9720 is longer than the square root of two: the
      // height of the turned sheet limits both.
      {"2-up", 1, 100, 0, (6814.0f / 9720.0f) * 0.98f},
      {"6-up", 3, 100, 0, (6814.0f / (2 * 9720.0f)) * 0.98f},
  };
  for (const Case& c : cases) {
    PXLDEVMODE dm = A4Record();
    dm.dm.dmPaperSize = 8;  // A3
    // When fitting, the target is paper 9, whose sheet shows up below as MediaSize 2; otherwise
    // the output paper is the document's own A3.
    dm.priv.lOutputPaper = c.fit ? 9 : 8;
    dm.priv.bOutputPaper = c.fit;
    dm.priv.bFitToPaper = c.fit;
    dm.priv.w2Up4Up = c.nup;
    dm.priv.wScale = c.scale;
    const pxldump::Job job = PrintParsed(dm, 1);
    const auto& s = job.All(Op::SetPageScale)[0]->Find(Attr::PageScale)->value.numbers;
    EXPECT_FLOAT_EQ(static_cast<float>(s[0]), c.expected) << c.what;
    // x and y scales are always equal, so the page keeps its proportions.
    EXPECT_EQ(s[0], s[1]) << c.what;
    if (c.fit) {
      EXPECT_EQ(job.All(Op::BeginPage)[0]->Number(Attr::MediaSize), 2) << "sheet of the target paper";
    }
  }
}

TEST_F(JobTest, RasterModePrintsOnePageASheetUnscaled) {
  PXLDEVMODE dm = A4Record();
  // Raster mode with 4-up and border requested; the test expects both to be ignored.
  dm.priv.wRenderMode = 1;
  dm.priv.w2Up4Up = 2;
  dm.priv.bNupBorder = 1;
  const pxldump::Job job = PrintParsed(dm, 3);
  EXPECT_EQ(job.All(Op::BeginPage).size(), 3u);
  EXPECT_EQ(job.All(Op::EndPage).size(), 3u);
  EXPECT_TRUE(job.All(Op::Rectangle).empty()) << "no N-up border";
  for (const pxldump::Operator* s : job.All(Op::SetPageScale)) {
    EXPECT_EQ(s->Find(Attr::PageScale)->value.numbers, (std::vector<double>{1.0, 1.0}));
  }
  // Three pages, three sheets, each at the 1-up origin (100, 100).
  EXPECT_EQ(Origins(job), (std::vector<double>{100, 100, 100, 100, 100, 100}));
}

TEST_F(JobTest, RasterPagesStartWhite) {
  PXLDEVMODE dm = A4Record();
  dm.priv.wRenderMode = 1;
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm));
  mfp::ddi::Device* d = mfp::ddi::EnableDevice(driver_, printer_, nullptr, kPrinter);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(mfp::ddi::EnableSurface(d));
  SURFOBJ* so = mfp::ddi::DeviceSurface(d);
  ASSERT_NE(so, nullptr);
  ASSERT_NE(so->pvBits, nullptr);
  const auto* bits = static_cast<const BYTE*>(so->pvBits);
  ASSERT_TRUE(mfp::ddi::StartDoc(d, u"raster"));
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(mfp::ddi::StartPage(d));
    std::size_t white = 0;
    // Every byte of the surface must be 0xFF once StartPage returns.
    for (ULONG i = 0; i < so->cjBits; ++i) white += bits[i] == 0xFF;
    EXPECT_EQ(white, so->cjBits) << "page " << page;
    // Blackening the surface makes the second StartPage prove the driver clears it again rather
    // than relying on a fresh buffer.
    std::memset(so->pvBits, 0x00, so->cjBits);  // the engine draws black
    ASSERT_TRUE(mfp::ddi::SendPage(d));
  }
  ASSERT_TRUE(mfp::ddi::EndDoc(d));
  mfp::ddi::DisableDevice(d);
}

TEST_F(JobTest, CustomPaperGoesOutAsCustomMediaSize) {
  for (WORD metric : {1, 0}) {
    PXLDEVMODE dm = A4Record();
    dm.dm.dmPaperSize = 280;
    // The flags mark dmPaperWidth and dmPaperLength as valid alongside paper 280.
    dm.dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    dm.dm.dmPaperWidth = 1000;
    dm.dm.dmPaperLength = 2000;
    dm.priv.lOutputPaper = 280;
    dm.priv.wUserPaperMetric = metric;
    // Metric sizes go out as uint16 with units 2. Inch values go out as real32 divided by 100, so
    // 394 becomes 3.94 with units 0.
    dm.priv.wUserPaperWidth = metric ? 1000 : 394;
    dm.priv.wUserPaperLength = metric ? 2000 : 787;
    const pxldump::Job job = PrintParsed(dm, 1);
    const pxldump::Operator& page = *job.All(Op::BeginPage)[0];
    // Custom paper replaces MediaSize with CustomMediaSize; the two never appear together.
    EXPECT_FALSE(page.Find(Attr::MediaSize));
    const pxldump::Attribute* size = page.Find(Attr::CustomMediaSize);
    ASSERT_NE(size, nullptr);
    if (metric) {
      EXPECT_EQ(size->value.type, pxl::Type::UInt16XY);
      EXPECT_EQ(size->value.numbers, (std::vector<double>{1000, 2000}));
      EXPECT_EQ(page.Number(Attr::CustomMediaSizeUnits), 2);
    } else {
      EXPECT_EQ(size->value.type, pxl::Type::Real32XY);
      EXPECT_FLOAT_EQ(static_cast<float>(size->value.numbers[0]), 3.94f);
      EXPECT_EQ(page.Number(Attr::CustomMediaSizeUnits), 0);
    }
  }
}

TEST_F(JobTest, HeaderSettingsAndCopiesOutOfRange) {
  PXLDEVMODE dm = A4Record();
  dm.priv.wTonerSave = 1;
  dm.priv.wBitsPerPixel = 2;
  // A copy count of 0 is raised to 1, both in PJL COPIES and in PageCopies.
  dm.dm.dmCopies = 0;
  dm.priv.wCollate = 0;
  const pxldump::Job job = PrintParsed(dm, 1);
  EXPECT_EQ(Pjl(job, "@PJL SET ECONOMODE="), "ON");
  EXPECT_EQ(Pjl(job, "@PJL SET BITSPERPIXEL="), "2");
  EXPECT_EQ(Pjl(job, "@PJL SET COPIES="), "1") << "no copy count below 1";
  EXPECT_EQ(job.All(Op::EndPage)[0]->Number(Attr::PageCopies), 1);
}

TEST_F(JobTest, ASettingsChangeInMidSheetEndsTheSheet) {
  PXLDEVMODE dm = A4Record();
  dm.priv.w2Up4Up = 2;
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm));
  mfp::ddi::Device* d = mfp::ddi::EnableDevice(driver_, printer_, nullptr, kPrinter);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(mfp::ddi::EnableSurface(d));
  ASSERT_TRUE(mfp::ddi::StartDoc(d, u"reset"));
  ASSERT_TRUE(mfp::ddi::StartPage(d));
  ASSERT_TRUE(mfp::ddi::SendPage(d));
  PXLDEVMODE letter = dm;
  letter.dm.dmPaperSize = 1;
  // After the reset every call goes to the returned device n, and only n is disabled.
  mfp::ddi::Device* n = mfp::ddi::ResetDevice(d, &letter.dm, kPrinter);
  ASSERT_NE(n, nullptr);
  ASSERT_TRUE(mfp::ddi::StartPage(n));
  ASSERT_TRUE(mfp::ddi::SendPage(n));
  ASSERT_TRUE(mfp::ddi::EndDoc(n));
  mfp::ddi::DisableDevice(n);
  const pxldump::Job job = MustParse(ReadFileBytes(outPath_));
  const auto pages = job.All(Op::BeginPage);
  // The letter page cannot share the half-filled A4 4-up sheet, so it opens a second sheet inside
  // the same session.
  ASSERT_EQ(pages.size(), 2u) << "the letter page starts a sheet of its own";
  EXPECT_EQ(pages[0]->Number(Attr::MediaSize), 2);
  EXPECT_EQ(pages[1]->Number(Attr::MediaSize), 0);
  EXPECT_EQ(job.All(Op::EndPage).size(), 2u);
  EXPECT_EQ(job.All(Op::BeginSession).size(), 1u) << "one job, one session";
}

TEST_F(JobTest, AForeignRecordIsRefusedAndWritesNothing) {
  DEVDATA foreign{};
  SURFOBJ so{};
  // A zeroed DEVDATA that the driver never set up, handed in through a hand-built SURFOBJ with no
  // EnableDevice.
  so.dhpdev = reinterpret_cast<DHPDEV>(&foreign);
  auto startDoc = reinterpret_cast<PFN_DrvStartDoc>(mfp::ddi::DriverEntry(driver_, INDEX_DrvStartDoc));
  auto startPage = reinterpret_cast<PFN_DrvStartPage>(mfp::ddi::DriverEntry(driver_, INDEX_DrvStartPage));
  auto sendPage = reinterpret_cast<PFN_DrvSendPage>(mfp::ddi::DriverEntry(driver_, INDEX_DrvSendPage));
  auto endDoc = reinterpret_cast<PFN_DrvEndDoc>(mfp::ddi::DriverEntry(driver_, INDEX_DrvEndDoc));
  ASSERT_TRUE(startDoc && startPage && sendPage && endDoc);
  std::u16string name = u"x";
  // Cleared before each call so a stale code cannot pass for the one the entry point should set.
  SetLastError(0);
  EXPECT_FALSE(startDoc(&so, name.data(), 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(startPage(&so));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(sendPage(&so));
  // SendPage still refuses, but leaves the last error untouched.
  EXPECT_EQ(GetLastError(), 0u) << "DrvSendPage sets no error";
  SetLastError(0);
  EXPECT_FALSE(endDoc(&so, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null surface is refused too; no error code is checked here.
  EXPECT_FALSE(startPage(nullptr));
  // The page count stays 0: no refused call touched the record.
  EXPECT_EQ(foreign.dwPageCount, 0u);
}

}  // namespace
