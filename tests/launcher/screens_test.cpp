// The launcher's screens: the language library check, navigation and exit
// through the screen chain, hover lighting seen in rendered pictures, and
// the front end rendering every screen.
#include <cairo.h>

#include <cstdint>

#include "fixture.h"
#include "gdi/gdi.h"
#include "user/cursor.h"

namespace {

using LauncherScreens = LauncherTest;

// Each case starts from a good library and then leaves it as it is, deletes it, or overwrites it
// with a short file. The English button's visibility and EnglishAvailable must both follow that
// state, while Chinese stays offered in every case.
TEST_F(LauncherScreens, EnglishIsOfferedOnlyWhenItsLibraryLoads) {
  struct Case {
    const char* name;
    std::function<void(const std::string& library)> prepare;
    bool english;
  } cases[] = {
      {"present", [](const std::string&) {}, true},
      {"missing", [](const std::string& library) { fs::remove(library); }, false},
      {"damaged", [](const std::string& library) { WriteFile(library, "MFPRSRC\x1a but nothing else"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The copy overwrites whatever the previous case left, so each case starts from an intact
    // library no matter what the last one removed or damaged.
    fs::copy_file(MFP_BIN_DIR "/english.dll", cd_ + "/english.dll", fs::copy_options::overwrite_existing);
    c.prepare(cd_ + "/english.dll");
    HWND language = Start();
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(ui::Text(language), "Setup");
    EXPECT_TRUE(ui::IsVisible(ui::FindControl(language, IDC_CHINESE)));
    EXPECT_EQ(ui::IsVisible(ui::FindControl(language, IDC_ENGLISH)), c.english);
    EXPECT_EQ(cdmenu::EnglishAvailable(), c.english);
    // Without the library, Chinese still leads to the menu.
    OnMenu(language, IDC_CHINESE, [](HWND menu) { EXPECT_TRUE(ui::IsVisible(menu)); });
    EXPECT_EQ(cdmenu::CurrentLanguage(), cdmenu::Language::kChinese);
    EXPECT_TRUE(cdmenu::QuitPosted());
  }
}

// Both screens are laid out from the English layout tables; every button must match its table
// entry exactly.
TEST_F(LauncherScreens, ScreensAreFullSizeWithButtonsWhereTheLayoutPutsThem) {
  HWND language = Start();
  RECT window{};
  GetWindowRect(language, &window);
  // The outer window is 604 by 400, the same size the rendered PNGs are checked against further
  // down.
  EXPECT_EQ(window.right - window.left, 604);
  EXPECT_EQ(window.bottom - window.top, 400);
  // Walks a layout table until the entry whose x equals kLayoutEnd. Each button's window rectangle
  // is in screen coordinates, so its top-left corner is converted to the screen's client
  // coordinates before it is compared with the entry's x and y.
  auto expectPlaced = [](HWND screen, const cdmenu::LayoutEntry* entry) {
    for (; entry->x != cdmenu::kLayoutEnd; ++entry) {
      SCOPED_TRACE(entry->id);
      HWND button = ui::FindControl(screen, entry->id);
      ASSERT_NE(button, nullptr);
      RECT rect{};
      GetWindowRect(button, &rect);
      POINT topLeft{rect.left, rect.top};
      ScreenToClient(screen, &topLeft);
      EXPECT_EQ(topLeft.x, entry->x);
      EXPECT_EQ(topLeft.y, entry->y);
      EXPECT_EQ(rect.right - rect.left, entry->cx);
      EXPECT_EQ(rect.bottom - rect.top, entry->cy);
    }
  };
  expectPlaced(language, cdmenu::LayoutFor(*cdmenu::FindScreen(IDD_LANGUAGE), cdmenu::Language::kEnglish));
  OnMenu(language, IDC_ENGLISH, [&](HWND menu) {
    EXPECT_FALSE(ui::IsVisible(language));  // the screen below hides
    expectPlaced(menu, cdmenu::LayoutFor(*cdmenu::FindScreen(IDD_MENU), cdmenu::Language::kEnglish));
  });
}

// The nested OnDialog handlers each run inside the Click that opens the next Setup screen. The kit
// screen's handler therefore records "105" first, and each outer handler records whether its own
// screen survived only after the inner click returns. That gives the innermost-first order checked
// below.
TEST_F(LauncherScreens, ExitOnTheKitScreenClosesEveryScreenAndEndsTheProgram) {
  HWND language = Start();
  std::vector<std::string> seen;
  ui::OnDialog("Setup", [&](HWND menu) {
    ui::OnDialog("Setup", [&](HWND options) {
      ui::OnDialog("Setup", [&](HWND pclKit) {
        seen.push_back("105");
        EXPECT_NE(ui::FindControl(pclKit, IDC_PCL_DRIVER), nullptr);
        ui::Click(ui::FindControl(pclKit, IDC_EXIT));
      });
      ui::Click(ui::FindControl(options, IDC_PCLKIT));
      seen.push_back(ui::IsVisible(options) ? "103 stayed" : "103 closed");
    });
    ui::Click(ui::FindControl(menu, IDC_OPTION));
    seen.push_back(ui::IsVisible(menu) ? "102 stayed" : "102 closed");
  });
  ui::Click(ui::FindControl(language, IDC_ENGLISH));
  EXPECT_EQ(seen, (std::vector<std::string>{"105", "103 closed", "102 closed"}));
  EXPECT_FALSE(IsWindow(language));
  EXPECT_TRUE(cdmenu::QuitPosted());
  EXPECT_TRUE(ui::TopLevelWindows().empty());
}

// toOptions queues a handler for the next options screen. The menu opens options twice, leaving
// once by Back and once by the close box, and must stay visible after both.
TEST_F(LauncherScreens, BackAndTheCloseBoxReturnToTheScreenBelow) {
  HWND language = Start();
  int menus = 0;
  auto toOptions = [&](std::function<void(HWND)> leave) {
    ui::OnDialog("Setup", [leave](HWND options) { leave(options); });
  };
  ui::OnDialog("Setup", [&](HWND menu) {
    ++menus;
    toOptions([](HWND options) { ui::Click(ui::FindControl(options, IDC_BACK)); });
    ui::Click(ui::FindControl(menu, IDC_OPTION));
    EXPECT_TRUE(ui::IsVisible(menu));
    toOptions([](HWND options) { ui::Close(options); });
    ui::Click(ui::FindControl(menu, IDC_OPTION));
    EXPECT_TRUE(ui::IsVisible(menu));
    ui::Click(ui::FindControl(menu, IDC_BACK));
  });
  ui::Click(ui::FindControl(language, IDC_CHINESE));
  // A count of one shows that neither return from options reopened the menu. The menu's own Back
  // leads back to the visible language screen without posting a quit.
  EXPECT_EQ(menus, 1);
  EXPECT_TRUE(IsWindow(language));
  EXPECT_TRUE(ui::IsVisible(language));
  EXPECT_FALSE(cdmenu::QuitPosted());
  // Closing the language screen is Exit.
  ui::Close(language);
  EXPECT_TRUE(cdmenu::QuitPosted());
  EXPECT_FALSE(IsWindow(language));
}

// A PNG read back.
struct Png {
  // Cairo returns an error surface rather than null when the file can't be read, so ok() checks
  // the status and the destructor always has a surface to destroy.
  explicit Png(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Png() { cairo_surface_destroy(surface); }
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  COLORREF At(int x, int y) const {
    // Flushing is required before reading the surface data directly. Each pixel is one 32-bit word
    // with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00FF8040 reads as
    // RGB(255, 128, 64).
    cairo_surface_flush(surface);
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                             y * cairo_image_surface_get_stride(surface));
    const std::uint32_t p = row[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  cairo_surface_t* surface;
};

// The colour of a bitmap resource's pixel.
COLORREF BitmapPixel(HMODULE module, int id, int x, int y) {
  // CLR_INVALID is returned if the bitmap can't be loaded, and a rendered pixel would not equal
  // that value.
  HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
  if (!bitmap) return CLR_INVALID;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF colour = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return colour;
}

TEST_F(LauncherScreens, TheButtonUnderTheMouseLightsUpInThePicture) {
  HWND language = Start();
  HMODULE english = LoadLibraryA((cd_ + "/english.dll").c_str());
  ASSERT_NE(english, nullptr);
  OnMenu(language, IDC_ENGLISH, [&](HWND menu) {
    // Nothing lights until the hover timer looks at the mouse; the
    // launcher's own cursor shows over the buttons at once.
    ASSERT_TRUE(ui::MoveMouse(ui::FindControl(menu, IDC_HWSPEC)));
    // The cursor changes as soon as the mouse moves, but the lit button only changes when the
    // hover timer fires. Here the timer has not run yet.
    EXPECT_EQ(cdmenu::LitButton(), 0);
    EXPECT_NE(ui::CurrentCursor(), nullptr);
    const HCURSOR overButton = ui::CurrentCursor();
    EXPECT_NE(overButton, LoadCursorW(nullptr, IDC_ARROW));
    POINT background{5, 200};  // the background: the screen's own arrow
    ClientToScreen(menu, &background);
    ui::MoveMouseTo(background);
    EXPECT_EQ(ui::CurrentCursor(), LoadCursorW(nullptr, IDC_ARROW));
    ASSERT_TRUE(ui::MoveMouse(ui::FindControl(menu, IDC_HWSPEC)));
    // Advancing the clock by 200 ms lets the hover timer run and light the button under the mouse.
    ui::AdvanceClock(200);
    EXPECT_EQ(cdmenu::LitButton(), IDC_HWSPEC);
    const std::string lit = Path("lit.png"), plain = Path("plain.png");
    ASSERT_TRUE(ui::RenderToPng(menu, lit.c_str()));
    // A point far outside the window leaves no button under the mouse, so the next timer tick
    // clears the lighting.
    ui::MoveMouseTo(POINT{-100, -100});
    ui::AdvanceClock(200);
    EXPECT_EQ(cdmenu::LitButton(), 0);
    ASSERT_TRUE(ui::RenderToPng(menu, plain.c_str()));

    Png a(lit), b(plain);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.width(), 604);
    EXPECT_EQ(a.height(), 400);
    // H/W Spec sits at (370, 116) in the English layout: its lit picture,
    // then its normal one, both from the English library.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{7, 18}, std::pair{100, 18}}) {
      // The trace packs the offset into one number, so (7, 18) shows as 7018.
      SCOPED_TRACE(x * 1000 + y);
      EXPECT_EQ(a.At(370 + x, 116 + y), BitmapPixel(english, 536, x, y));
      EXPECT_EQ(b.At(370 + x, 116 + y), BitmapPixel(english, 534, x, y));
      // The sampled points must differ between the lit and plain pictures, or the two equality
      // checks above would prove nothing.
      EXPECT_NE(a.At(370 + x, 116 + y), b.At(370 + x, 116 + y));
    }
    // Around the buttons the background shows through, unchanged.
    EXPECT_EQ(a.At(5, 200), BitmapPixel(english, IDB_MENU, 5, 200));
    EXPECT_EQ(a.At(300, 380), b.At(300, 380));
  });
  FreeLibrary(english);
}

// This library lacks the button pictures. Lighting a button must still be recorded, and rendering
// must succeed with no failures reported to ui.
TEST_F(LauncherScreens, PicturesMissingFromTheLibraryAreNotDrawn) {
  fs::copy_file(MFP_BIN_DIR "/test_launcher_nopictures.res", cd_ + "/english.dll",
                fs::copy_options::overwrite_existing);
  HWND language = Start();
  OnMenu(language, IDC_ENGLISH, [this](HWND menu) {
    ui::MoveMouse(ui::FindControl(menu, IDC_OPTION));
    ui::AdvanceClock(200);
    EXPECT_EQ(cdmenu::LitButton(), IDC_OPTION);
    EXPECT_TRUE(ui::RenderToPng(menu, Path("bare.png").c_str()));
  });
  EXPECT_TRUE(cdmenu::QuitPosted());
}

TEST_F(LauncherScreens, OpeningASubScreenResetsTheLighting) {
  HWND language = Start();
  ui::MoveMouse(ui::FindControl(language, IDC_CHINESE));
  ui::AdvanceClock(200);
  ASSERT_EQ(cdmenu::LitButton(), IDC_CHINESE);
  // The lit Chinese button from the language screen must not carry over: the menu opens with
  // nothing lit.
  OnMenu(language, IDC_CHINESE, [](HWND) { EXPECT_EQ(cdmenu::LitButton(), 0); });
}

TEST_F(LauncherScreens, FrontEndRendersEveryScreen) {
  const std::string pictures = Path("pictures");
  // The front end writes one PNG per screen into the pictures folder. Given a folder that does not
  // exist, it must exit with a nonzero status.
  ASSERT_TRUE(RunProgram({MFP_BIN_DIR "/cdmenu", "--cd", cd_, "--png", pictures}));
  for (const char* name : {"language", "menu", "hwspec", "options", "faxkit", "pclkit", "nickit", "ifaxkit"}) {
    SCOPED_TRACE(name);
    Png png(pictures + "/" + name + ".png");
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 604);
    EXPECT_EQ(png.height(), 400);
  }
  EXPECT_FALSE(RunProgram({MFP_BIN_DIR "/cdmenu", "--cd", Path("no such folder"), "--png", pictures}));
}

}  // namespace
