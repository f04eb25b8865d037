// Every page rendered to PNG with its preview pane, in both preview modes.
#include <filesystem>
#include <string>

#include "fixture.h"
#include "preview.h"

namespace {

std::string OutputDir() {
  const char* root = std::getenv("MFP_TEST_ROOT");
  std::filesystem::path dir = root != nullptr && *root ? root : std::filesystem::temp_directory_path().string();
  dir /= "driverpages";
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace

TEST_F(PagesTest, EveryPageRendersWithItsPreview) {
  Priv().w2Up4Up = pxlui::NUP_6;
  Priv().bNupBorder = 1;
  Priv().wOptionCassette = 3;
  OpenSheet();
  const char* names[] = {"setup", "paper", "quality", "device"};
  for (int mode = 0; mode < 2; ++mode) {
    for (int i = 0; i < pxlui::DOCUMENT_PAGE_COUNT; ++i) {
      HWND page = Page(i);
      ASSERT_NE(page, nullptr);
      if (i == 0 && mode == 1) ui::Click(Item(page, IDC_PREVIEW_PRINTER));
      const std::string path = OutputDir() + "/" + names[i] + (mode == 0 ? "_layout.png" : "_printer.png");
      ASSERT_TRUE(ui::RenderToPng(sheet, path.c_str())) << path;
      EXPECT_GT(std::filesystem::file_size(path), 1000u) << path;
    }
  }
}
