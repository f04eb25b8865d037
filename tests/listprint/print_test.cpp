// The directory lists printed through the print dialog and a printer DC on
// the PCL XL driver, read back with the dump's parser: the texts of every
// page by position, and in raster mode the page bitmaps as pictures.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/printdc.h"
#include "listprint/listprint.h"
#include "listprint_ids.h"
#include "pxl_support.h"
#include "settings_record.h"
#include "setupdata/datafile.h"
#include "setupdata/machine_info.h"
#include "setupdir/codec.h"
#include "setupdir/entry.h"
#include "setupdir/texts.h"
#include "setuplink/tables.h"
#include "user/automation.h"
#include "user/dlgs.h"
#include "win/module.h"
#include "win/profile.h"

namespace ui = mfp::ui;
using pxl::Attr;
using pxl::Op;

namespace {

// A text the driver was given, with the page it is on (0-based) and its
// origin in device pixels.
struct Drawn {
  size_t page;
  double x, y;
  std::string text;
};

// page is incremented at each BeginPage, so page - 1 is the 0-based page of the text. The origin
// is the last SetCursor point seen, and TextData holds one number per character.
std::vector<Drawn> Texts(const pxldump::Job& job) {
  std::vector<Drawn> out;
  size_t page = 0;
  std::vector<double> cursor{0, 0};
  for (const auto& op : job.ops) {
    if (op.info->tag == Op::BeginPage) ++page;
    if (op.info->tag == Op::SetCursor) cursor = op.Find(Attr::Point)->value.numbers;
    if (op.info->tag != Op::Text) continue;
    std::string text;
    for (double c : op.Find(Attr::TextData)->value.numbers) text.push_back(static_cast<char>(c));
    out.push_back(Drawn{page - 1, cursor[0], cursor[1], text});
  }
  return out;
}

size_t Pages(const pxldump::Job& job) { return job.All(Op::BeginPage).size(); }

// The name is cut to 20 characters by the format, and the entry is encoded into g_speedDialTable
// at slot index.
void PutSpeedDialFax(int index, const char* name, const char* phone) {
  DialEntry e{};
  e.registered = 1;
  e.type = kTypeSpeedDial;
  e.index = static_cast<BYTE>(index);
  std::snprintf(e.name, sizeof e.name, "%.20s", name);
  std::snprintf(e.phone, sizeof e.phone, "%s", phone);
  e.speed = kSpeed14400;
  EncodeSpeedDial(g_speedDialTable, &e, index);
}

// Both One Touch faxes get the same batch time and speed. That is why the One Touch test expects
// "07:05" and "33.6K" twice each.
void PutOneTouchFax(int index, const char* name, const char* phone, const char* sub) {
  DialEntry e{};
  e.registered = 1;
  e.type = kTypeOneTouch;
  e.index = static_cast<BYTE>(index);
  std::snprintf(e.name, sizeof e.name, "%.20s", name);
  std::snprintf(e.phone, sizeof e.phone, "%s", phone);
  std::snprintf(e.sub, sizeof e.sub, "%s", sub);
  std::snprintf(e.batchHour, sizeof e.batchHour, "7");
  std::snprintf(e.batchMinute, sizeof e.batchMinute, "5");
  e.speed = kSpeed33600;
  EncodeOneTouch(g_oneTouchTable, &e, index);
}

// A device capability of a printer of the store.
int GetDeviceCapsFor(const std::string& printer, int index) {
  const std::u16string name = Wide(printer);
  HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
  // Returns -1 when no DC can be created for the printer.
  const int value = dc ? GetDeviceCaps(dc, index) : -1;
  if (dc) DeleteDC(dc);
  return value;
}

LocalDate FixedDate() { return LocalDate{2026, 12, 16}; }

constexpr const char* kLongName = "WWWWWWWWWWWWWWWWWWWW";  // 20 wide letters

class ListPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    // The static local loads the resource library once per process and keeps it for every later
    // test.
    static HINSTANCE resources = LoadLibraryA(MFP_BIN_DIR "/mfpsetup.res");
    ASSERT_NE(resources, nullptr);
    SetSetupResources(resources);
    // A fixed date keeps the page heads identical on every run; TearDown removes the hook.
    SetLocalDateFunction(FixedDate);
    std::memset(g_oneTouchTable, 0, sizeof g_oneTouchTable);
    std::memset(g_speedDialTable, 0, sizeof g_speedDialTable);
    ResetMachineInfo();
    std::strcpy(g_machineInfo.name, "FRONT OFFICE");
    std::strcpy(g_machineInfo.telephone, "+49 30 1234");
    // One Touch 01: a fax with a name too wide for its column; 03: a Group
    // of every Speed Dial number but the last and two keys (52 members, as
    // many as a record can name, more than a page holds).
    PutOneTouchFax(0, kLongName, "0301234", "77");
    PutOneTouchFax(1, "SALES", "0305678", "");
    for (int i = 0; i < kSpeedDialRecords; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "BRANCH %d", i + 1);
      PutSpeedDialFax(i, name, "0401000");
    }
    // Record 2 (the third One Touch key) is written byte by byte. Its word list is two One Touch
    // words followed by Speed Dial words 1 to 48, 50 in all. The count goes in byte 0 and each
    // word is stored low byte first from offset 50.
    BYTE* group = g_oneTouchTable + 2 * kOneTouchRecordBytes;
    group[1] = 0x80;
    group[26] = 4;
    std::memcpy(group + 27, "TEAM", 4);
    std::vector<WORD> words{0x4001, 0x4002};
    for (int i = 0; i < 48; ++i) words.push_back(static_cast<WORD>(0x2000 | (i + 1)));
    group[0] = static_cast<BYTE>(words.size());
    for (size_t k = 0; k < words.size(); ++k) {
      group[50 + 2 * k] = static_cast<BYTE>(words[k]);
      group[51 + 2 * k] = static_cast<BYTE>(words[k] >> 8);
    }
    for (const char* name : {"Lists A", "Lists B", "Lists C"}) AddPrinter(name);
    // Lists A becomes the default device in win.ini.
    ASSERT_TRUE(WritePrivateProfileStringA("windows", "device", "Lists A,PCL XL,FILE:", "win.ini"));
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    SetLocalDateFunction(nullptr);
    for (const char* name : {"Lists A", "Lists B", "Lists C"}) mfp::spool::DeletePrinter(Wide(name));
  }
  static std::string Output(const std::string& printer) { return TempPath(printer + ".prn"); }
  // Any old output file is deleted first, so an empty read later means nothing was printed.
  // renderMode is stored in the printer's devmode; a mode of 1 is used by the raster test.
  void AddPrinter(const std::string& name, WORD renderMode = 0) {
    std::remove(Output(name).c_str());
    mfp::spool::PrinterSetup setup;
    setup.name = Wide(name);
    setup.port = Wide("FILE:" + Output(name));
    setup.driverName = u"PCL XL";
    setup.driverPath = Wide(std::string(MFP_BIN_DIR) + "/libpxlrend.so");
    ASSERT_TRUE(mfp::spool::AddPrinter(setup));
    PXLDEVMODE dm = A4Record();
    dm.priv.wRenderMode = renderMode;
    ASSERT_TRUE(mfp::spool::SetStoredDevMode(Wide(name), &dm, sizeof dm));
  }
  // Answers the next print dialog by printing on `printer`.
  static void PrintOn(const std::string& printer) {
    // Chooses the printer in the dialog's cmb4 list and confirms. Handlers queued this way answer
    // the print dialogs one after another.
    ui::OnDialog("Print", [printer](HWND d) {
      ui::Choose(ui::FindControl(d, cmb4), printer);
      ui::Click(ui::FindControl(d, IDOK));
    });
  }
};

// Every page says "Total N page(s), page k" with the job's page count and
// its own number, and the date, ending 10 pixels left of the table.
void CheckPageHeads(const pxldump::Job& job, const std::vector<Drawn>& texts) {
  // Each page must carry its own "Total N page(s), page k" head, and exactly one date and one
  // machine-name line.
  const size_t pages = Pages(job);
  ASSERT_GT(pages, 0u);
  for (size_t p = 0; p < pages; ++p) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "Total %zu page(s), page %zu", pages, p + 1);
    const auto found = std::find_if(texts.begin(), texts.end(),
                                    [&](const Drawn& d) { return d.page == p && d.text == expected; });
    EXPECT_NE(found, texts.end()) << expected;
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [&](const Drawn& d) { return d.page == p && d.text == "12/16/2026"; }),
              1);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [&](const Drawn& d) { return d.page == p && d.text == "Name : FRONT OFFICE"; }),
              1);
  }
}

// The record numbers printed at the row starts, in page order.
std::vector<std::string> Numbers(const std::vector<Drawn>& texts, double x) {
  // Keeps only all-digit texts drawn exactly at x. This picks out the record numbers at the row
  // starts, while phone numbers in other columns are skipped.
  std::vector<std::string> out;
  for (const Drawn& d : texts)
    if (d.x == x && !d.text.empty() && std::all_of(d.text.begin(), d.text.end(), [](char c) { return c >= '0' && c <= '9'; })) out.push_back(d.text);
  return out;
}

TEST_F(ListPrint, TheChosenListsPrintEachAsItsOwnJob) {
  ui::OnDialog("Select Print Items", [](HWND d) {
    for (int id : {IDC_PRINT_ONE_TOUCH, IDC_PRINT_SPEED_DIAL, IDC_PRINT_GROUP})
      EXPECT_EQ(ui::CheckState(ui::FindControl(d, id)), BST_CHECKED);
    ui::Click(ui::FindControl(d, IDOK));
  });
  // Cancel in the first print dialog skips the One Touch list only.
  ui::OnDialog("Print", [](HWND d) { ui::Click(ui::FindControl(d, IDCANCEL)); });
  PrintOn("Lists B");
  PrintOn("Lists C");
  const BYTE before = g_oneTouchTable[0];
  EXPECT_EQ(PrintDirectoryLists(nullptr), 2);
  // Printing must leave the One Touch table's first byte unchanged.
  EXPECT_EQ(g_oneTouchTable[0], before);
  EXPECT_TRUE(ReadFileBytes(Output("Lists A")).empty());

  // The Speed Dial list: 100 numbered rows, "01" to "100", in order.
  const pxldump::Job speedDial = MustParse(ReadFileBytes(Output("Lists B")));
  const std::vector<Drawn> sdTexts = Texts(speedDial);
  CheckPageHeads(speedDial, sdTexts);
  EXPECT_GT(Pages(speedDial), 1u);
  // The row numbers sit 4 pixels right of the table's left edge, which is half an inch, so at 600
  // dpi they are at x = 304.
  const double left = GetDeviceCapsFor("Lists B", LOGPIXELSX) / 2;
  std::vector<std::string> expected;
  // "%02d" gives "01" for 1 and "100" for 100, matching the printed numbering.
  for (int i = 1; i <= kSpeedDialRecords; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "%02d", i);
    expected.push_back(n);
  }
  EXPECT_EQ(Numbers(sdTexts, left + 4), expected);

  // The Group list: the Group's members run onto a second page under its
  // repeated row, each member once.
  const pxldump::Job group = MustParse(ReadFileBytes(Output("Lists C")));
  const std::vector<Drawn> groupTexts = Texts(group);
  CheckPageHeads(group, groupTexts);
  ASSERT_GE(Pages(group), 2u);
  std::vector<size_t> teamOnPage;
  std::map<std::string, int> members;
  for (const Drawn& d : groupTexts) {
    if (d.text == "TEAM") teamOnPage.push_back(d.page);
    if (d.text.rfind("Speed Dial#", 0) == 0 || d.text.rfind("One Touch#", 0) == 0) ++members[d.text];
  }
  // The TEAM row is drawn on page 1 and repeated at the top of page 2, where its members continue.
  // Each of the 50 member labels must appear exactly once across both pages.
  EXPECT_EQ(teamOnPage, (std::vector<size_t>{0, 1}));
  EXPECT_EQ(members.size(), 50u);
  for (const auto& [label, count] : members) EXPECT_EQ(count, 1) << label;
  EXPECT_EQ(members.count("One Touch#2"), 1u);
  EXPECT_EQ(members.count("Speed Dial#48"), 1u);
}

TEST_F(ListPrint, TheOneTouchListNumbersEveryKeyAndShortensWideNames) {
  PrintOn("Lists A");
  ASSERT_EQ(PrintEntryList(nullptr, kEntryListOneTouch), 1);
  const pxldump::Job job = MustParse(ReadFileBytes(Output("Lists A")));
  const std::vector<Drawn> texts = Texts(job);
  CheckPageHeads(job, texts);
  const double left = GetDeviceCapsFor("Lists A", LOGPIXELSX) / 2;
  const std::vector<std::string> numbers = Numbers(texts, left + 4);
  // 27 numbered rows, "01" to "27", one per One Touch key, including the empty ones.
  ASSERT_EQ(numbers.size(), 27u);
  EXPECT_EQ(numbers.front(), "01");
  EXPECT_EQ(numbers.back(), "27");
  // The wide name ends in three full stops after as much of it as fits.
  const auto shortened = std::find_if(texts.begin(), texts.end(), [](const Drawn& d) {
    return d.text.size() > 3 && d.text.compare(d.text.size() - 3, 3, "...") == 0;
  });
  ASSERT_NE(shortened, texts.end());
  const std::string kept = shortened->text.substr(0, shortened->text.size() - 3);
  EXPECT_EQ(std::string(kLongName).compare(0, kept.size(), kept), 0);
  // Fewer than 18 of the 20 wide letters fit before the three full stops.
  EXPECT_LT(kept.size(), std::strlen(kLongName) - 2);
  // A fax row: address, SUB, batch time and speed; the Group row its name.
  const std::pair<const char*, int> cells[] = {{"0301234", 1}, {"77", 1},    {"SALES", 1},
                                               {"TEAM", 1},    {"07:05", 2}, {"33.6K", 2}};
  for (const auto& [cell, count] : cells)
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const Drawn& d) { return d.text == cell; }), count)
        << cell;
}

TEST_F(ListPrint, OnlyTheCheckedListsPrint) {
  ui::OnDialog("Select Print Items", [](HWND d) {
    ui::Click(ui::FindControl(d, IDC_PRINT_ONE_TOUCH));
    ui::Click(ui::FindControl(d, IDC_PRINT_SPEED_DIAL));
    ui::Click(ui::FindControl(d, IDOK));
  });
  // Only Group remains checked after the two clicks, so one print dialog is answered and exactly
  // one job is printed.
  PrintOn("Lists C");  // the one print dialog: the Group list's
  EXPECT_EQ(PrintDirectoryLists(nullptr), 1);
  const std::vector<Drawn> texts = Texts(MustParse(ReadFileBytes(Output("Lists C"))));
  EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const Drawn& d) { return d.text == "Group#"; }), texts.end());
  EXPECT_TRUE(ReadFileBytes(Output("Lists A")).empty());
}

TEST_F(ListPrint, CancellingTheChoicePrintsNothing) {
  // Cancelling the choice returns 0 before any print dialog opens.
  ui::OnDialog("Select Print Items", [](HWND d) { ui::Click(ui::FindControl(d, IDCANCEL)); });
  EXPECT_EQ(PrintDirectoryLists(nullptr), 0);
  EXPECT_TRUE(ReadFileBytes(Output("Lists A")).empty());
}

}  // namespace

namespace {

// A raster page put back together from the driver's images: 8-bit gray.
struct PageBitmap {
  int width = 0, height = 0;
  std::vector<BYTE> gray;
  // Pixels are stored row by row, width bytes per row; coordinates are not range-checked.
  BYTE At(int x, int y) const { return gray[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Undoes the run-length coding of image rows (PackBits).
std::vector<BYTE> UnpackBits(const BYTE* in, size_t size, size_t want) {
  // A header byte n from 0 to 127 copies the next n + 1 bytes, and n from -127 to -1 repeats the
  // next byte 1 - n times, so FE 41 gives three 41s. The value -128 is skipped. Decoding stops at
  // want bytes, and a short result is padded with zeros.
  std::vector<BYTE> out;
  size_t i = 0;
  while (i < size && out.size() < want) {
    const int n = static_cast<signed char>(in[i++]);
    if (n >= 0) {
      for (int k = 0; k <= n && i < size; ++k) out.push_back(in[i++]);
    } else if (n != -128 && i < size) {
      out.insert(out.end(), static_cast<size_t>(1 - n), in[i++]);
    }
  }
  out.resize(want, 0);
  return out;
}

std::vector<PageBitmap> RasterPages(const pxldump::Job& job, const Bytes& bytes, int width, int height) {
  std::vector<PageBitmap> pages;
  std::vector<double> palette, cursor{0, 0};
  int mapping = 0, depth = 0, sourceWidth = 0;
  for (const auto& op : job.ops) {
    switch (op.info->tag) {
      case Op::BeginPage:
        // Each page starts all white, at 255, and images are drawn over it.
        pages.push_back(PageBitmap{width, height, std::vector<BYTE>(static_cast<size_t>(width) * height, 255)});
        break;
      case Op::SetColorSpace:
        palette = op.Find(Attr::PaletteData) ? op.Find(Attr::PaletteData)->value.numbers : std::vector<double>{};
        break;
      case Op::SetCursor: cursor = op.Find(Attr::Point)->value.numbers; break;
      case Op::BeginImage:
        mapping = static_cast<int>(op.Number(Attr::ColorMapping));
        depth = static_cast<int>(op.Number(Attr::ColorDepth));
        sourceWidth = static_cast<int>(op.Number(Attr::SourceWidth));
        break;
      case Op::ReadImage: {
        // A depth code of 0 means 1 bit, 1 means 4 bits, and anything else 8. Each row is padded
        // to a multiple of 4 bytes: 100 pixels at 1 bit take 13 bytes, which rounds up to 16.
        const int bits = depth == 0 ? 1 : depth == 1 ? 4 : 8;
        const size_t rowBytes = ((static_cast<size_t>(sourceWidth) * bits + 7) / 8 + 3) & ~size_t{3};
        const int first = static_cast<int>(op.Number(Attr::StartLine));
        const int rows = static_cast<int>(op.Number(Attr::BlockHeight));
        const BYTE* data = bytes.data() + op.dataOffset;
        const std::vector<BYTE> block = op.Number(Attr::CompressMode) == 1
                                            ? UnpackBits(data, op.dataSize, rowBytes * static_cast<size_t>(rows))
                                            : std::vector<BYTE>(data, data + op.dataSize);
        PageBitmap& page = pages.back();
        for (int r = 0; r < rows; ++r) {
          // The image is placed at the current cursor, and StartLine shifts each block down within
          // it.
          const int y = static_cast<int>(cursor[1]) + first + r;
          for (int x = 0; x < sourceWidth; ++x) {
            const size_t bit = static_cast<size_t>(x) * bits;
            const size_t at = static_cast<size_t>(r) * rowBytes + bit / 8;
            if (at >= block.size()) continue;
            int value = block[at];
            // Pixels narrower than a byte are read from the high bits first. At 4 bits, pixel 1 is
            // the low nibble: a shift of 8 - 4 - 4 = 0 with mask 0xF.
            if (bits < 8) value = (value >> (8 - bits - static_cast<int>(bit % 8))) & ((1 << bits) - 1);
            // With mapping 1 the value is an index into the last palette, unless it lies beyond
            // the palette's end.
            if (mapping == 1 && static_cast<size_t>(value) < palette.size()) value = static_cast<int>(palette[value]);
            const int px = static_cast<int>(cursor[0]) + x;
            // Pixels outside the page are dropped.
            if (px >= 0 && px < width && y >= 0 && y < height)
              page.gray[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(px)] =
                  static_cast<BYTE>(value);
          }
        }
        break;
      }
      default: break;
    }
  }
  return pages;
}

void WritePng(const PageBitmap& page, const std::string& path) {
  // RGB24 keeps each pixel in a 32-bit word, so the gray value is repeated in the red, green and
  // blue bits.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, page.width, page.height);
  cairo_surface_flush(s);
  BYTE* pixels = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const uint32_t g = page.At(x, y);
      const uint32_t rgb = g << 16 | g << 8 | g;
      std::memcpy(pixels + static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x), &rgb, 4);
    }
  // Marking the surface dirty tells cairo its data was written directly, before the PNG is saved.
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

// The share of dark pixels in a rectangle.
double Dark(const PageBitmap& page, RECT r) {
  int dark = 0, all = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++all) dark += page.At(x, y) < 128;
  return all ? static_cast<double>(dark) / all : 0;
}

// The share of the points along a one-pixel rule that are dark within a
// pixel either side: a line on a pixel boundary may be set on either row.
double Rule(const PageBitmap& page, POINT from, POINT to) {
  int dark = 0, all = 0;
  const bool horizontal = from.y == to.y;
  // The scan runs from `from` up to, but not including, `to`, along x for a horizontal rule and y
  // for a vertical one. Each point also looks one pixel either side, so the rectangle must leave a
  // pixel of margin inside the page.
  for (int t = horizontal ? from.x : from.y; t < (horizontal ? to.x : to.y); ++t, ++all) {
    bool any = false;
    for (int d = -1; d <= 1; ++d)
      any = any || (horizontal ? page.At(t, from.y + d) : page.At(from.x + d, t)) < 128;
    dark += any;
  }
  return all ? static_cast<double>(dark) / all : 0;
}

int BodyLine(HDC dc, int points) {
  LOGFONTA f{};
  // Converts the point size to pixels, so 12 points at 600 dpi is 100, and returns the font's
  // height plus its internal leading as the line height.
  f.lfHeight = points * GetDeviceCaps(dc, LOGPIXELSX) / 72;
  f.lfWeight = 700;
  std::strcpy(f.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&f);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteObject(font);
  return static_cast<int>(tm.tmHeight + tm.tmInternalLeading);
}

// In raster mode the pages are pictures: the rules are solid lines, every
// other row is shaded from the title row on, and the Group's continuation
// page has its table like the first.
TEST_F(ListPrint, RasterPagesShowTheRuledShadedTable) {
  AddPrinter("Lists R", 1);
  const std::u16string name = u"Lists R";
  const std::pair<ListView, const char*> lists[] = {
      {kListOneTouch, "onetouch"}, {kListSpeedDial, "speeddial"}, {kListGroup, "group"}};
  for (const auto& [which, label] : lists) {
    SCOPED_TRACE(label);
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
    const int titleLine = BodyLine(dc, 20), bodyLine = BodyLine(dc, 12);
    // PrintListOnDC prints straight on the DC with no dialog. One Touch fits on one page, while
    // Speed Dial and Group need two.
    const int pages = PrintListOnDC(dc, which);
    DeleteDC(dc);
    EXPECT_EQ(pages, which == kListOneTouch ? 1 : 2);

    const Bytes bytes = ReadFileBytes(Output("Lists R"));
    const pxldump::Job job = MustParse(bytes);
    const std::vector<PageBitmap> bitmaps = RasterPages(job, bytes, width, height);
    ASSERT_EQ(static_cast<int>(bitmaps.size()), pages);
    // Half-inch margins on the left, right and top. The table begins below the title line and two
    // body lines, the same space TableRows leaves for rows.
    const int left = dpiX / 2, right = left + width - dpiX, top = dpiY / 2;
    const int tableTop = top + titleLine + 2 * bodyLine;
    for (size_t p = 0; p < bitmaps.size(); ++p) {
      SCOPED_TRACE(p);
      const PageBitmap& page = bitmaps[p];
      // MFP_PICTURE_DIR keeps the pages for a look.
      const char* keep = std::getenv("MFP_PICTURE_DIR");
      // Every page is written as a PNG; without the environment variable it goes to the temporary
      // folder.
      WritePng(page, (keep ? std::string(keep) : TempPath("")) + "/" + label + "-page-" + std::to_string(p + 1) + ".png");
      // The top rule and the left and right rules are solid.
      EXPECT_GT(Rule(page, POINT{left, tableTop}, POINT{right, tableTop}), 0.98);
      EXPECT_GT(Rule(page, POINT{left, tableTop}, POINT{left, tableTop + 10 * bodyLine}), 0.98);
      EXPECT_GT(Rule(page, POINT{right, tableTop}, POINT{right, tableTop + 10 * bodyLine}), 0.98);
      // At the right end of the table, where no text reaches: the title
      // row and row 2 shaded, rows 1 and 3 white.
      for (int row = 0; row < 4; ++row) {
        const int y = tableTop + row * bodyLine;
        const double dark = Dark(page, RECT{right - 30, y + 4, right - 10, y + bodyLine - 4});
        if (row % 2 == 0) {
          EXPECT_GT(dark, 0.02) << row;
          EXPECT_LT(dark, 0.5) << row;
        } else {
          EXPECT_EQ(dark, 0) << row;
        }
      }
      // Nothing below the table's last row.
      EXPECT_EQ(Dark(page, RECT{left, height - dpiY / 2 + 2, right, height - 10}), 0);
    }
  }
  mfp::spool::DeletePrinter(name);
}

}  // namespace

namespace {

// The directory command prints the same lists on a printer it is told.
TEST_F(ListPrint, TheDirectoryCommandPrintsOnANamedPrinter) {
  const std::string file = TempPath("lists.dat");
  ASSERT_EQ(WriteDataFile(file.c_str()), 1);
  // Runs mfpdir with stderr merged into stdout and collects its output. The result is the exit
  // status, or -1 when the pipe can't be opened or the program did not exit normally.
  auto run = [&](const std::string& arguments, std::string* output) {
    const std::string command = std::string(MFP_BIN_DIR) + "/mfpdir --backup " + TempPath("lists.bak") + " print " +
                                file + " " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) *output += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string output;
  ASSERT_EQ(run("speeddial --printer 'Lists B'", &output), 0) << output;
  const pxldump::Job job = MustParse(ReadFileBytes(Output("Lists B")));
  // The command reports the same page count as the job it wrote, which is read back here.
  EXPECT_NE(output.find("printed the Speed Dial list on Lists B: " + std::to_string(Pages(job)) + " page(s)"),
            std::string::npos)
      << output;
  const std::vector<Drawn> texts = Texts(job);
  for (size_t p = 0; p < Pages(job); ++p) {
    const std::string head = "Total " + std::to_string(Pages(job)) + " page(s), page " + std::to_string(p + 1);
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const Drawn& d) { return d.page == p && d.text == head; }),
              1)
        << head;
  }
  // The last Speed Dial record appears once, so the whole list was printed.
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const Drawn& d) { return d.text == "BRANCH 100"; }), 1);

  output.clear();
  // An unknown printer makes the command exit with status 2 and name the printer in its message.
  EXPECT_EQ(run("--printer 'No Such Printer'", &output), 2);
  EXPECT_NE(output.find("no printer named No Such Printer"), std::string::npos) << output;
}

}  // namespace
