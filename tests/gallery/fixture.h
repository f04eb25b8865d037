// Shared setup of the gallery tests: the gallery's resource module, a clean
// window system for every test, no failure left behind, and pictures read
// back from PNG files.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ids.h"
#include "user/automation.h"
#include "user/user.h"
#include "win/module.h"

namespace ui = mfp::ui;

inline COLORREF Sys(int index) { return GetSysColor(index); }

// A PNG file read back.
class Png {
 public:
  explicit Png(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Png() { cairo_surface_destroy(surface_); }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;
  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  COLORREF At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return CLR_INVALID;
    cairo_surface_flush(surface_);
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_) +
                                                             y * cairo_image_surface_get_stride(surface_));
    const std::uint32_t p = row[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

 private:
  cairo_surface_t* surface_;
};

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    module = LoadLibraryA(MFP_BIN_DIR "/test_gallery.res");
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    if (module) FreeLibrary(module);
  }

  // Where the gallery's pictures go: MFP_GALLERY_DIR, else a folder under
  // the test root.
  static std::string OutputDir() {
    std::string dir;
    if (const char* named = std::getenv("MFP_GALLERY_DIR")) dir = named;
    else dir = std::string(std::getenv("MFP_TEST_ROOT") ? std::getenv("MFP_TEST_ROOT") : "/tmp") + "/gallery";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
  }

  HWND Open(int id) {
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(id), nullptr, nullptr, 0);
    if (dialog) ShowWindow(dialog, SW_SHOW);
    return dialog;
  }

  // Renders the dialog to <name>.png in the output folder.
  std::string Render(HWND dialog, const char* name) {
    const std::string path = OutputDir() + "/" + name + ".png";
    EXPECT_TRUE(ui::RenderToPng(dialog, path.c_str())) << path;
    return path;
  }

  // A control's rectangle in its dialog's picture.
  static RECT Where(HWND dialog, int id) {
    RECT d{}, c{};
    GetWindowRect(dialog, &d);
    GetWindowRect(GetDlgItem(dialog, id), &c);
    return RECT{c.left - d.left, c.top - d.top, c.right - d.left, c.bottom - d.top};
  }

  // Counts the pixels of `colour` inside `r`.
  static int Count(const Png& png, RECT r, COLORREF colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += png.At(x, y) == colour;
    return n;
  }

  HMODULE module = nullptr;
};
