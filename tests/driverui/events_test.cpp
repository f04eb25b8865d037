// Jobs printed through a printer DC on a printer whose interface library
// gets the document events: the user's name in the job header, and the
// watermark text on the pages its settings select, read back with the dump.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "driverui_fixture.h"
#include "gdi/gdi.h"
#include "gdi/printdc.h"
#include "gdi/surface.h"
#include "pxl_support.h"
#include "copy_value.h"

namespace {

using pxl::Attr;
using pxl::Op;
using Ops = std::vector<const pxldump::Operator*>;

class EventsTest : public DriverUiTest {
 protected:
  void SetUp() override {
    DriverUiTest::SetUp();
    for (const char* v : {"LOGNAME", "USER"}) {
      const char* old = std::getenv(v);
      saved_.push_back(old ? old : "");
    }
    SetUser("alice");
    ASSERT_GT(LoadWatermarks(printer_, kPrinter), 0);
    id_ = g_WatermarkIds[0];
  }
  void TearDown() override {
    setenv("LOGNAME", saved_[0].c_str(), 1);
    setenv("USER", saved_[1].c_str(), 1);
    DriverUiTest::TearDown();
  }
  static void SetUser(const char* name) {
    setenv("LOGNAME", name, 1);
    setenv("USER", name, 1);
  }

  // Changes the first watermark and saves the list.
  void EditWatermark(void (*change)(WATERMARK&)) {
    LoadWatermarks(printer_, kPrinter);
    change(*FindWatermark(id_));
    ASSERT_TRUE(SaveWatermarks(printer_, kPrinter));
  }

  // Prints `pages` pages with `dm` as the printer's settings (each page
  // carries one line of text of its own) and parses the job.
  void Print(const PXLDEVMODE& dm, int pages) {
    StoreSettings(dm);
    std::remove(outPath_.c_str());
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW info{sizeof(DOCINFOW), u"Events", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    for (int i = 0; i < pages; ++i) {
      ASSERT_GT(StartPage(dc), 0);
      ASSERT_TRUE(ExtTextOutW(dc, 600, 600, 0, nullptr, u"body", 4, nullptr));
      ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    ASSERT_TRUE(DeleteDC(dc));
    bytes_ = ReadFileBytes(outPath_);
    job_ = MustParse(bytes_);
  }

  PXLDEVMODE Settings(DWORD firstPageOnly) {
    PXLDEVMODE dm = Defaults();
    dm.priv.wWatermark = static_cast<WORD>(id_);
    dm.priv.bWmFirstPageOnly = firstPageOnly;
    return dm;
  }

  Ops Page(std::size_t n) const {
    Ops out;
    std::size_t page = 0;
    bool in = false;
    for (const auto& op : job_.ops) {
      if (op.info->tag == Op::BeginPage) {
        in = page++ == n;
        continue;
      }
      if (op.info->tag == Op::EndPage) in = false;
      if (in) out.push_back(&op);
    }
    return out;
  }
  // The watermark's Text operators of a page: those drawn after the page's
  // own line, with the SetCursor, SetFont and SetCharAngle in force.
  struct Drawn {
    std::string text;
    std::vector<double> cursor;
    double size = 0;
    double angle = 0;
    double rop = -1;
  };
  std::vector<Drawn> Watermarks(std::size_t page) const {
    std::vector<Drawn> out;
    Drawn state;
    for (const auto* op : Page(page)) {
      if (op->info->tag == Op::SetCursor) state.cursor = op->Find(Attr::Point)->value.numbers;
      if (op->info->tag == Op::SetFont) state.size = op->Number(Attr::CharSize);
      if (op->info->tag == Op::SetCharAngle) state.angle = op->Number(Attr::CharAngle);
      if (op->info->tag == Op::SetROP) state.rop = op->Number(Attr::ROP3);
      if (op->info->tag == Op::Text && op->Text(Attr::TextData) != "body") {
        state.text = op->Text(Attr::TextData);
        out.push_back(state);
      }
    }
    return out;
  }
  std::string Narrow(const WCHAR* w) const {
    std::string s;
    while (*w) s.push_back(static_cast<char>(*w++));
    return s;
  }

  DWORD id_ = 0;
  std::vector<std::string> saved_;
  Bytes bytes_;
  pxldump::Job job_;
};

TEST_F(EventsTest, TheJobHeaderCarriesTheUsersName) {
  Print(Defaults(), 1);
  EXPECT_NE(AsText(bytes_).find("@PJL SET UserName=alice\n"), std::string::npos);
  // A character the ANSI code page lacks reaches the driver as a blank.
  SetUser("\xce\xa9mega");
  Print(Defaults(), 1);
  EXPECT_NE(AsText(bytes_).find("@PJL SET UserName= mega\n"), std::string::npos);
}

TEST_F(EventsTest, FirstPageOnlyOrEveryPage) {
  const std::string text = Narrow(FindWatermark(id_)->szText);
  Print(Settings(1), 3);
  ASSERT_EQ(Watermarks(0).size(), 1u);
  EXPECT_EQ(mfptest::Copy(Watermarks(0)[0].text), text);
  EXPECT_EQ(mfptest::Copy(Watermarks(0)[0].rop), 168);  // drawn between the bracketing escapes
  EXPECT_TRUE(Watermarks(1).empty());
  EXPECT_TRUE(Watermarks(2).empty());
  Print(Settings(0), 3);
  for (std::size_t page = 0; page < 3; ++page) {
    ASSERT_EQ(Watermarks(page).size(), 1u) << page;
    EXPECT_EQ(mfptest::Copy(Watermarks(page)[0].text), text);
  }
}

// Font size in points at the job's resolution (600 dpi, or 400 for any
// other quality), the angle, and the offsets in tenths of an inch.
TEST_F(EventsTest, SizeAngleAndOffsetFollowTheRecord) {
  EditWatermark([](WATERMARK& w) {
    w.bCentered = 0;
    w.sOffsetX = 0;
    w.sOffsetY = 0;
    w.lf.lfHeight = -36;
  });
  Print(Settings(0), 1);
  ASSERT_EQ(Watermarks(0).size(), 1u);
  const Drawn plain = Watermarks(0)[0];
  EXPECT_EQ(mfptest::Copy(plain.size), 36 * 600 / 72);

  EditWatermark([](WATERMARK& w) { w.sOffsetX = 10; w.sOffsetY = -5; });
  Print(Settings(0), 1);
  ASSERT_EQ(Watermarks(0).size(), 1u);
  const Drawn moved = Watermarks(0)[0];
  ASSERT_EQ(moved.cursor.size(), 2u);
  EXPECT_NEAR(moved.cursor[0] - plain.cursor[0], 600, 1);
  EXPECT_NEAR(moved.cursor[1] - plain.cursor[1], -300, 1);

  // A centred record ignores its offsets.
  EditWatermark([](WATERMARK& w) { w.bCentered = 1; });
  Print(Settings(0), 1);
  EXPECT_EQ(mfptest::Copy(Watermarks(0)[0].cursor),mfptest::Copy(plain.cursor));

  EditWatermark([](WATERMARK& w) { w.lf.lfEscapement = 450; });
  PXLDEVMODE dm = Settings(0);
  dm.dm.dmPrintQuality = 300;
  Print(dm, 1);
  ASSERT_EQ(Watermarks(0).size(), 1u);
  EXPECT_EQ(mfptest::Copy(Watermarks(0)[0].size), 36 * 400 / 72);
  EXPECT_NEAR(Watermarks(0)[0].angle, 45, 1);
}

// "Lucida Console" at angle 0 is drawn turned by a tenth of a degree: its
// characters step along a line that is not quite level.
TEST_F(EventsTest, LucidaConsoleAtAngleZeroIsTurnedATenthOfADegree) {
  const auto yStep = [&](const char16_t* face) {
    EditWatermark(face[0] == u'L' ? [](WATERMARK& w) {
      std::fill(std::begin(w.lf.lfFaceName), std::end(w.lf.lfFaceName), 0);
      std::u16string name = u"Lucida Console";
      std::copy(name.begin(), name.end(), w.lf.lfFaceName);
      std::u16string text = u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
      std::copy(text.begin(), text.end(), w.szText);
    } : [](WATERMARK& w) {
      std::u16string text = u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
      std::copy(text.begin(), text.end(), w.szText);
    });
    Print(Settings(0), 1);
    for (const auto* op : Page(0)) {
      if (op->info->tag == Op::Text && op->Text(Attr::TextData) != "body") return op->Find(Attr::YSpacingData) != nullptr;
    }
    ADD_FAILURE() << "no watermark";
    return false;
  };
  EXPECT_FALSE(yStep(u"Tahoma"));
  EXPECT_TRUE(yStep(u"Lucida Console"));
}

// In raster mode the page is a bitmap, and the watermark still goes out as
// text over it, at the same place and size as in vector mode.
TEST_F(EventsTest, RasterModeDrawsTheSameWatermark) {
  EditWatermark([](WATERMARK& w) {
    w.bCentered = 0;
    w.sOffsetX = -20;
    w.sOffsetY = 30;
    w.lf.lfEscapement = -300;
  });
  Print(Settings(0), 1);
  ASSERT_EQ(Watermarks(0).size(), 1u);
  const Drawn vector = Watermarks(0)[0];
  PXLDEVMODE dm = Settings(0);
  dm.priv.wRenderMode = 1;
  Print(dm, 1);
  const auto raster = Watermarks(0);
  ASSERT_EQ(raster.size(), 1u);
  EXPECT_EQ(mfptest::Copy(raster[0].text),mfptest::Copy(vector.text));
  EXPECT_EQ(mfptest::Copy(raster[0].cursor),mfptest::Copy(vector.cursor));
  EXPECT_EQ(mfptest::Copy(raster[0].size),mfptest::Copy(vector.size));
  EXPECT_EQ(mfptest::Copy(raster[0].angle),mfptest::Copy(vector.angle));
  EXPECT_EQ(mfptest::Copy(raster[0].rop), 168);
}

// The printed watermark drawn again from what the job says (font, size,
// angle, start point) on a picture of the page, one pixel for 8 device
// units, saved as PNG: a centred watermark's ink is centred on the page.
TEST_F(EventsTest, TheCentredWatermarkLandsInThePageCentre) {
  EditWatermark([](WATERMARK& w) {
    w.bCentered = 1;
    w.lf.lfEscapement = 300;
    w.lf.lfHeight = -60;
  });
  Print(Settings(0), 1);
  ASSERT_EQ(Watermarks(0).size(), 1u);
  const Drawn mark = Watermarks(0)[0];
  std::string face;
  for (const auto* op : Page(0))
    if (op->info->tag == Op::SetFont) face = op->Text(Attr::FontName);
  face = face.substr(0, face.find(':'));
  HDC printerDc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(printerDc, nullptr);
  const int width = GetDeviceCaps(printerDc, HORZRES), height = GetDeviceCaps(printerDc, VERTRES);
  DeleteDC(printerDc);

  constexpr int kScale = 8;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width / kScale, height / kScale);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, width / kScale, height / kScale, WHITENESS);
  LOGFONTW lf{};
  lf.lfHeight = -static_cast<LONG>(mark.size / kScale);
  lf.lfEscapement = static_cast<LONG>(mark.angle * 10);
  lf.lfOrientation = lf.lfEscapement;
  for (std::size_t i = 0; i < face.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  SetBkMode(dc, TRANSPARENT);
  const std::u16string text(mark.text.begin(), mark.text.end());
  ASSERT_TRUE(TextOutW(dc, static_cast<int>(mark.cursor[0] / kScale), static_cast<int>(mark.cursor[1] / kScale),
                       text.c_str(), static_cast<int>(text.size())));
  // The ink's bounding box.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height / kScale; ++y) {
    for (int x = 0; x < width / kScale; ++x) {
      if (GetPixel(dc, x, y) == RGB(255, 255, 255)) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  // Where the ink meets the box's right edge: near its top when the text rises.
  int rightEdgeY = -1;
  for (int y = 0; right >= 0 && y < height / kScale && rightEdgeY < 0; ++y)
    if (GetPixel(dc, right, y) != RGB(255, 255, 255)) rightEdgeY = y;
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  EXPECT_TRUE(mfp::gdi::WriteBitmapPng(bitmap, Path("watermark_page.png").c_str()));
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ASSERT_GE(right, 0) << "no ink";
  // Turned 30 degrees, rising to the right: the box is wider than high, and
  // its centre is the page's.
  EXPECT_GT(right - left, bottom - top);
  EXPECT_NEAR((left + right) / 2.0, width / kScale / 2.0, 6);
  EXPECT_NEAR((top + bottom) / 2.0, height / kScale / 2.0, 6);
  EXPECT_LT(rightEdgeY - top, (bottom - top) / 3);
}

// An unreadable watermark record draws nothing, and the job still prints.
TEST_F(EventsTest, ADamagedWatermarkIsSkippedAndThePagePrints) {
  const char garbage[20] = {};
  SetValue((u"WM" + Wide(std::to_string(id_))).c_str(), REG_BINARY, garbage, sizeof garbage);
  Print(Settings(0), 2);
  EXPECT_TRUE(Watermarks(0).empty());
  std::size_t bodies = 0;
  for (std::size_t page = 0; page < 2; ++page) {
    for (const auto* op : Page(page)) bodies += op->info->tag == Op::Text ? 1 : 0;
  }
  EXPECT_EQ(bodies, 2u);
}

}  // namespace
