// Shared setup of the common dialog tests: a fresh Windows root and window
// system for every test, the sample resource module, the current folder put
// back afterwards, and a check that no test leaves an unanswered dialog or
// message box behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "fresh_root.h"
#include "ids.h"
#include "user/automation.h"
#include "user/dlgs.h"
#include "user/user.h"
#include "win/module.h"

namespace ui = mfp::ui;

class CommDlgTest : public mfptest::FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    savedCwd_ = cwd;
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    module = LoadLibraryA(MFP_BIN_DIR "/test_commdlg.res");
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    if (module) FreeLibrary(module);
    EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
    FreshRoot::TearDown();
  }

  // Renders a dialog and reads the picture back.
  struct Picture {
    cairo_surface_t* surface = nullptr;
    ~Picture() {
      if (surface) cairo_surface_destroy(surface);
    }
    // Pixels darker than mid-grey inside a rectangle of the picture.
    int DarkPixels(RECT r) const {
      const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      int n = 0;
      for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(h, static_cast<int>(r.bottom)); ++y)
        for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(w, static_cast<int>(r.right)); ++x) {
          const auto* p = data + y * stride + x * 4;
          if (p[0] + p[1] + p[2] < 3 * 100) ++n;
        }
      return n;
    }
  };
  bool Render(HWND dialog, const std::string& name, Picture* out) {
    const std::string path = Path(name);
    if (!ui::RenderToPng(dialog, path.c_str())) return false;
    // Kept beside the build for a look at the layout.
    ui::RenderToPng(dialog, (std::string(MFP_BIN_DIR) + "/" + name).c_str());
    out->surface = cairo_image_surface_create_from_png(path.c_str());
    return cairo_surface_status(out->surface) == CAIRO_STATUS_SUCCESS;
  }
  // A control's rectangle in its top-level window's picture.
  static RECT InPicture(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    RECT top{};
    GetWindowRect(GetAncestor(control, GA_ROOT), &top);
    return RECT{r.left - top.left, r.top - top.top, r.right - top.left, r.bottom - top.top};
  }

  HMODULE module = nullptr;
  std::string savedCwd_;
};
