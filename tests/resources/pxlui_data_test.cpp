// The printer driver's data file answers every id the driver's user
// interface asks for, with the controls each dialog must carry.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pxlui_ids.h"
#include "win/dlgtemplate.h"
#include "win/error.h"
#include "win/image.h"
#include "win/module.h"

namespace {

// The u"" prefix on the first piece makes the whole concatenated literal, MFP_BIN_DIR included, a
// char16_t string.
const std::u16string kDataFile = u"" MFP_BIN_DIR "/pxlui.dat";

// Each test loads the data file afresh in SetUp and frees it in TearDown; module_ stays null when
// loading fails, so TearDown then frees nothing.
class DataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(kDataFile.c_str());
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  // Returns the string with that id, up to 255 characters plus terminator; a missing id gives a
  // zero count and so an empty string.
  std::u16string String(UINT id) {
    WCHAR buf[256];
    const int n = LoadStringW(module_, id, buf, 256);
    return std::u16string(buf, static_cast<std::size_t>(n));
  }
  // Finds, loads, locks and parses the dialog in that order, returning false at any failed step;
  // info is filled only by the parse.
  bool Dialog(WORD id, mfp::DlgTemplateInfo* info) {
    HRSRC r = FindResourceW(module_, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!r) return false;
    const void* p = LockResource(LoadResource(module_, r));
    return p && mfp::ParseDialogTemplate(p, SizeofResource(module_, r), info);
  }
  HMODULE module_ = nullptr;
};

// Every id from first through last inclusive must exist and be at most maxLength characters long.
struct StringRange {
  UINT first, last;
  std::size_t maxLength;
};

// Each limit leaves room for the terminator of the field the text is copied into, or for text
// appended to it.
TEST_F(DataFile, HasEveryStringWithinItsLengthLimit) {
  const StringRange ranges[] = {
      {1900, 1904, 31},  // sheet and page titles
      {1411, 1421, 23},  // bin names, handed out in 24-character fields
      {2000, 2013, 41}, {2015, 2016, 41}, {2019, 2019, 41}, {2025, 2027, 41}, {2049, 2049, 41},  // papers
      {3411, 3416, 255}, {1611, 1611, 255}, {1680, 1683, 31}, {1685, 1685, 255}, {1091, 1091, 255},
      {1952, 1952, 31},  {1955, 1974, 31},  // default watermark texts become 32-character records
      {9701, 9701, 255}, {2030, 2030, 36},  // UserPaper names get "-%d" and stay within 40
  };
  for (const StringRange& r : ranges) {
    for (UINT id = r.first; id <= r.last; ++id) {
      // An empty string fails the first check, so a missing id is reported by its number.
      const std::u16string s = String(id);
      EXPECT_FALSE(s.empty()) << "string " << id;
      EXPECT_LE(s.size(), r.maxLength) << "string " << id;
    }
  }
  // The default watermark list ends at the first missing text.
  EXPECT_TRUE(String(1975).empty());
  // Two spot checks pin the exact text, not just its length.
  EXPECT_EQ(String(1901), u"Setup");
  EXPECT_EQ(String(1417), u"Bypass Tray");
}

TEST_F(DataFile, DefaultWatermarkTextsAreDistinct) {
  // Each text is compared with every earlier one, so the 20 texts make 190 comparisons.
  std::vector<std::u16string> seen;
  for (UINT id = 1955; id <= 1974; ++id) {
    const std::u16string s = String(id);
    for (const auto& other : seen) EXPECT_NE(s, other) << id;
    seen.push_back(s);
  }
}

// What a control must be, judged from its class and style.
enum class Kind { Label, OwnerDraw, Icon, Push, Check, Radio, Edit, DropList, DropEdit, List, HBar, VBar, Group };

// Reads the low style bits as Win32 style values. For statics, 0 to 2 are text alignments, 3 is an
// icon and 0xD is owner-drawn. For buttons, 0 and 1 are push buttons, 2 and 3 check boxes, 4 and 9
// radio buttons, and 7 a group box. Combo boxes test the low 2 bits, 3 for a drop-down list and 2
// for a drop-down with an edit field. Scroll bars use bit 0 for vertical.
bool IsKind(const mfp::DlgItemInfo& c, Kind kind) {
  const std::u16string& cls = c.windowClass.text;
  const DWORD low = c.style & 0x1F;
  switch (kind) {
    case Kind::Label: return cls == u"STATIC" && low <= 2;
    case Kind::OwnerDraw: return cls == u"STATIC" && low == 0xD;
    case Kind::Icon: return cls == u"STATIC" && low == 3;
    case Kind::Push: return cls == u"BUTTON" && (low == 0 || low == 1);
    case Kind::Check: return cls == u"BUTTON" && (low == 2 || low == 3);
    case Kind::Radio: return cls == u"BUTTON" && (low == 4 || low == 9);
    case Kind::Group: return cls == u"BUTTON" && low == 7;
    case Kind::Edit: return cls == u"EDIT";
    case Kind::DropList: return cls == u"COMBOBOX" && (c.style & 3) == 3;
    case Kind::DropEdit: return cls == u"COMBOBOX" && (c.style & 3) == 2;
    case Kind::List: return cls == u"LISTBOX";
    case Kind::HBar: return cls == u"SCROLLBAR" && (c.style & 1) == 0;
    case Kind::VBar: return cls == u"SCROLLBAR" && (c.style & 1) == 1;
  }
  // Reached only for a Kind that the switch does not list.
  return false;
}

// One control that a dialog must hold: its id and the Kind it must be.
struct Need {
  LONG id;
  Kind kind;
};

// Controls shared by the four document pages.
const std::vector<Need> kPageCommon = {
    {1500, Kind::Label}, {1501, Kind::DropEdit}, {1502, Kind::Push}, {3520, Kind::OwnerDraw},
    {1520, Kind::OwnerDraw}, {1512, Kind::Radio}, {1513, Kind::Radio}, {1002, Kind::Label}};

// page marks the four document pages, which must also hold every control in kPageCommon.
struct DialogNeeds {
  WORD id;
  bool page;
  std::vector<Need> controls;
};

// Order within a list does not matter, since each id is searched across all items of its dialog.
const DialogNeeds kDialogs[] = {
    {901, true,
     {{3400, Kind::Label}, {3450, Kind::DropList}, {3451, Kind::Check}, {3452, Kind::Push}, {9007, Kind::Label},
      {9030, Kind::DropList}, {9031, Kind::Check}, {9009, Kind::Push}, {6003, Kind::Label},
      {6009, Kind::DropList}, {6030, Kind::Push}}},
    {902, true,
     {{6002, Kind::Label}, {6008, Kind::DropList}, {6040, Kind::Push}, {6050, Kind::Label}, {6051, Kind::Check},
      {6052, Kind::DropList}, {6059, Kind::Check}, {8035, Kind::Label}, {8037, Kind::Edit}, {8038, Kind::VBar},
      {6004, Kind::Label}, {6010, Kind::Edit}, {6023, Kind::VBar}, {6024, Kind::Label}, {6060, Kind::Label},
      {6061, Kind::Icon}, {6062, Kind::Radio}, {6063, Kind::Radio}, {6006, Kind::Label}, {6011, Kind::Icon},
      {6012, Kind::Radio}, {6013, Kind::Radio}}},
    {903, true,
     {{6001, Kind::Label}, {6031, Kind::Icon}, {6007, Kind::DropList}, {8004, Kind::Label}, {8006, Kind::Icon},
      {8025, Kind::Radio}, {8026, Kind::Radio}, {8060, Kind::Label}, {8061, Kind::Icon}, {8063, Kind::Radio},
      {8064, Kind::Radio}, {8010, Kind::Label}, {8011, Kind::Icon}, {8012, Kind::Radio}, {8013, Kind::Radio},
      {6080, Kind::Push}}},
    {904, true,
     {{6100, Kind::Label}, {6110, Kind::Label}, {6111, Kind::List}, {3502, Kind::Push}, {3503, Kind::Push},
      {6112, Kind::Label}, {6113, Kind::List}, {6016, Kind::Push}}},
    {900, false, {{9901, Kind::Label}, {9902, Kind::Label}, {1, Kind::Push}}},
    {910, false,
     {{3461, Kind::Radio}, {3462, Kind::Radio}, {3463, Kind::Radio}, {3464, Kind::Radio}, {1, Kind::Push},
      {2, Kind::Push}}},
    {912, false,
     {{1310, Kind::Label}, {1311, Kind::Check}, {1312, Kind::Check}, {1313, Kind::Check}, {1314, Kind::Check},
      {1315, Kind::Label}, {1316, Kind::DropList}, {1, Kind::Push}, {2, Kind::Push}}},
    {7000, false,
     {{7020, Kind::Label}, {7031, Kind::Label}, {7032, Kind::Label}, {7021, Kind::HBar}, {7022, Kind::Edit},
      {7023, Kind::Label}, {7033, Kind::Label}, {7034, Kind::Label}, {7024, Kind::HBar}, {7025, Kind::Edit},
      {7011, Kind::OwnerDraw}, {7035, Kind::Label}, {7026, Kind::Label}, {7030, Kind::Push}, {1, Kind::Push},
      {2, Kind::Push}}},
    {920, false,
     {{3719, Kind::Label}, {3720, Kind::Label}, {3708, Kind::List}, {3710, Kind::Push}, {3711, Kind::Push},
      {3712, Kind::Push}, {3709, Kind::Edit}, {3715, Kind::Label}, {3700, Kind::Edit}, {3703, Kind::Edit},
      {3701, Kind::VBar}, {3704, Kind::VBar}, {3702, Kind::Label}, {3705, Kind::Label}, {3716, Kind::Label},
      {3706, Kind::Radio}, {3707, Kind::Radio}, {3717, Kind::Push}, {3718, Kind::Push}, {1, Kind::Push},
      {2, Kind::Push}}},
    {911, false,
     {{9007, Kind::Label}, {3501, Kind::List}, {3502, Kind::Push}, {3503, Kind::Push}, {3504, Kind::Push},
      {3510, Kind::Label}, {3511, Kind::Label}, {3512, Kind::HBar}, {3513, Kind::Edit}, {3514, Kind::Label},
      {3515, Kind::HBar}, {3516, Kind::Edit}, {3522, Kind::HBar}, {3521, Kind::VBar}, {3523, Kind::Label},
      {3524, Kind::Label}, {3525, Kind::Label}, {3526, Kind::Label}, {3520, Kind::OwnerDraw},
      {3530, Kind::Check}, {3531, Kind::Push}, {1, Kind::Push}, {2, Kind::Push}}},
    {913, false,
     {{1088, Kind::Label}, {1136, Kind::Label}, {1089, Kind::Label}, {1137, Kind::Label}, {1090, Kind::Label},
      {1138, Kind::Label}, {1094, Kind::Label}, {1140, Kind::DropList}, {1073, Kind::Group},
      {1092, Kind::Label}, {1, Kind::Push}, {2, Kind::Push}}},
    {112, false, {{9700, Kind::Edit}, {9705, Kind::Label}, {1, Kind::Push}, {2, Kind::Push}}},
};

TEST_F(DataFile, EveryDialogCarriesItsControls) {
  for (const DialogNeeds& d : kDialogs) {
    mfp::DlgTemplateInfo info;
    ASSERT_TRUE(Dialog(d.id, &info)) << "dialog " << d.id;
    // Copied so that the shared page controls can be appended without touching the table.
    std::vector<Need> needs = d.controls;
    if (d.page) needs.insert(needs.end(), kPageCommon.begin(), kPageCommon.end());
    for (const Need& n : needs) {
      // found counts the items carrying the id, so both a missing control and a duplicated one
      // fail the count check below.
      int found = 0;
      for (const auto& c : info.items) {
        if (c.id != n.id) continue;
        ++found;
        // The font dialog's name, style and size boxes are simple combo boxes.
        const bool ok = d.id == 913 && n.kind == Kind::Label && n.id >= 1136
                            ? c.windowClass.text == u"COMBOBOX"
                            : IsKind(c, n.kind);
        // Every match is judged, so a duplicate of the wrong kind is reported as well as counted.
        EXPECT_TRUE(ok) << "dialog " << d.id << " control " << n.id;
      }
      EXPECT_EQ(found, 1) << "dialog " << d.id << " control " << n.id;
    }
    // Ids never repeat within a dialog, apart from unaddressed labels.
    for (std::size_t i = 0; i < info.items.size(); ++i)
      for (std::size_t k = i + 1; k < info.items.size(); ++k)
        if (info.items[i].id != -1) {
          // Checked only when the earlier item has a real id, so -1 labels may repeat while a real
          // id is compared against every later item.
          EXPECT_NE(info.items[i].id, info.items[k].id) << "dialog " << d.id;
        }
    // Every dialog must have a positive size and use the Tahoma typeface.
    EXPECT_GT(info.cx, 0);
    EXPECT_GT(info.cy, 0);
    EXPECT_EQ(info.typeface.text, u"Tahoma");
  }
}

TEST_F(DataFile, PagesShowTheLayoutPreviewAndHideThePrinterPicture) {
  // Only the four document pages are checked.
  for (WORD id : {901, 902, 903, 904}) {
    mfp::DlgTemplateInfo info;
    ASSERT_TRUE(Dialog(id, &info));
    for (const auto& c : info.items) {
      // 0x10000000 is the Win32 visible style bit: the printer picture 1520 must be hidden and the
      // layout preview 3520 shown.
      constexpr DWORD kVisible = 0x10000000;
      if (c.id == 1520) {
        EXPECT_EQ(c.style & kVisible, 0u) << id;
      }
      if (c.id == 3520) {
        EXPECT_NE(c.style & kVisible, 0u) << id;
      }
      // Every control stays inside its page.
      EXPECT_LE(c.x + c.cx, info.cx) << id << " control " << c.id;
      EXPECT_LE(c.y + c.cy, info.cy + 150) << id << " control " << c.id;  // drop-downs may reach past
    }
  }
}

TEST_F(DataFile, IconsLoadAsPictures) {
  // Each icon must load as a 32-by-32 picture with alpha, and releasing it must succeed.
  for (WORD id : {1111, 1112, 565, 566, 556, 557, 570, 571, 1133, 1134, 1137, 1138}) {
    HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(id));
    ASSERT_NE(icon, nullptr) << "icon " << id;
    const mfp::Image* image = mfp::IconOf(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    EXPECT_TRUE(image->hasAlpha) << id;
    EXPECT_TRUE(mfp::ReleaseIcon(icon));
  }
}

TEST_F(DataFile, PrinterPicturesAndMarksHaveTheirSizesAndLightGrayGround) {
  struct Pic {
    WORD id;
    int width, height;
  } pics[] = {{1210, 92, 124}, {1211, 92, 124}, {1212, 92, 124}, {1213, 92, 124}, {1214, 92, 124},
              {1220, 21, 10},  {1221, 21, 10},  {1222, 20, 10},  {1223, 20, 10}};
  // Printer pictures 1210 to 1214 share one size, while 1220 to 1223 are the small marks.
  for (const Pic& p : pics) {
    HBITMAP bitmap = LoadBitmapW(module_, MAKEINTRESOURCEW(p.id));
    ASSERT_NE(bitmap, nullptr) << p.id;
    const mfp::Image* image = mfp::BitmapOf(bitmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, p.width) << p.id;
    EXPECT_EQ(image->height, p.height) << p.id;
    // The preview floods the ground from pixels (1, 1) and (2, 2).
    for (auto [x, y] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{0, p.height - 1}}) {
      const mfp::RgbQuad c = mfp::PixelColor(*image, x, y);
      // All three sampled points, the bottom-left corner included, must be grey 192, 192, 192.
      EXPECT_TRUE(c.red == 192 && c.green == 192 && c.blue == 192) << p.id << " at " << x << "," << y;
    }
    EXPECT_TRUE(mfp::ReleaseBitmap(bitmap));
  }
}

TEST_F(DataFile, PrinterPicturesShowOneTrayMoreEach) {
  // Tray k sits at y = 112 - 10 * trays + 10 * k; its front is not the ground.
  for (int trays = 1; trays <= 5; ++trays) {
    // Bitmaps 1210 to 1214 hold one to five trays; with 3 trays the probes sit at column 45, rows
    // 86, 96 and 106, 4 rows into each tray.
    HBITMAP bitmap = LoadBitmapW(module_, MAKEINTRESOURCEW(1209 + trays));
    ASSERT_NE(bitmap, nullptr);
    const mfp::Image& image = *mfp::BitmapOf(bitmap);
    for (int k = 0; k < trays; ++k) {
      const mfp::RgbQuad c = mfp::PixelColor(image, 45, 112 - 10 * trays + 10 * k + 4);
      EXPECT_FALSE(c.red == 192 && c.green == 192 && c.blue == 192) << trays << " trays, tray " << k;
    }
    mfp::ReleaseBitmap(bitmap);
  }
}

TEST_F(DataFile, SampleIsAnEightBitPaletteBitmapKeptBitForBit) {
  // The upper-case name here and the lower-case name below both find the resource, so names match
  // without regard to case.
  HBITMAP bitmap = LoadBitmapW(module_, u"SAMPLE_BMP");
  ASSERT_NE(bitmap, nullptr);
  const mfp::Image& image = *mfp::BitmapOf(bitmap);
  EXPECT_EQ(image.bitsPerPixel, 8);
  EXPECT_EQ(image.palette.size(), 256u);
  mfp::ReleaseBitmap(bitmap);

  // The resource is the BMP file without its 14-byte file header.
  HRSRC r = FindResourceW(module_, u"sample_bmp", RT_BITMAP);
  ASSERT_NE(r, nullptr);
  const auto* p = static_cast<const unsigned char*>(LockResource(LoadResource(module_, r)));
  // The art file is read whole, and the extra parentheses keep the vector declaration from parsing
  // as a function.
  std::ifstream f(MFP_RES_ART "/sample.bmp", std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_GT(file.size(), 14u);
  // The resource must be exactly the file minus its 14-byte header and match it byte for byte.
  ASSERT_EQ(SizeofResource(module_, r), file.size() - 14);
  EXPECT_TRUE(std::equal(file.begin() + 14, file.end(), p));
}

TEST_F(DataFile, AnsiNamesAndStockIcons) {
  HBITMAP bitmap = LoadBitmapA(module_, "sample_bmp");
  ASSERT_NE(bitmap, nullptr);
  // The ANSI name reaches the same 160-pixel-wide sample.
  EXPECT_EQ(mfp::BitmapOf(bitmap)->width, 160);
  mfp::ReleaseBitmap(bitmap);
  EXPECT_EQ(LoadBitmapA(module_, "NO_SUCH_BITMAP"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // 1210 names a bitmap, so asking for an icon with that id finds nothing.
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCEA(1210)), nullptr) << "a bitmap is not an icon";

  // A null module with IDI_WARNING gives a built-in stock icon, 32 pixels wide, which is released
  // like any other icon.
  HICON stock = LoadIconW(nullptr, IDI_WARNING);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(mfp::IconOf(stock)->width, 32);
  mfp::ReleaseIcon(stock);
}

}  // namespace
