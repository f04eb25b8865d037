// A printer in a fresh store with the real data file, a page context over
// its default settings, and the four document pages in a modeless sheet
// driven through UI automation.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driverui/pages.h"
#include "driverui/storage.h"
#include "printer_fixture.h"
#include "printsettings/settings.h"
#include "pxlui_ids.h"
#include "uictx.h"
#include "user/automation.h"
#include "user/prsht.h"
#include "user/window.h"
#include "win/module.h"

namespace ui = mfp::ui;

// Where the pictures of the pages go: below the test root, kept after the run.
inline std::string PictureDir() {
  const char* root = std::getenv("MFP_TEST_ROOT");
  std::filesystem::path dir = root != nullptr && *root ? root : std::filesystem::temp_directory_path().string();
  dir /= "driverpages";
  std::filesystem::create_directories(dir);
  return dir.string();
}

class PagesTest : public mfptest::PrinterFixture {
 protected:
  void SetUp() override {
    mfptest::PrinterFixture::SetUp();
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    std::u16string path = DataFilePath();
    data = LoadLibraryW(path.c_str());
    ASSERT_NE(data, nullptr);
    context = std::make_unique<pxlui::PAGECONTEXT>();
    context->hPrinter = printer_;
    context->hDataFile = data;
    context->wPresetState = pxlui::PRESET_CHECK;
    for (size_t i = 0; i < mfptest::kPrinter.size(); ++i) context->szPrinterName[i] = mfptest::kPrinter[i];
    SetDefaultSettings(printer_, context->szPrinterName, &context->devmode);
  }
  void TearDown() override {
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    if (data) FreeLibrary(data);
    mfptest::PrinterFixture::TearDown();
  }

  // Shows the four pages in a modeless sheet, on the Setup page.
  HWND OpenSheet() {
    PROPSHEETPAGEW pages[pxlui::DOCUMENT_PAGE_COUNT];
    const int count = pxlui::FillDocumentPages(context.get(), pages, pxlui::DOCUMENT_PAGE_COUNT);
    EXPECT_EQ(count, pxlui::DOCUMENT_PAGE_COUNT);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    header.pszCaption = u"Document Properties";
    header.nPages = static_cast<UINT>(count);
    header.ppsp = pages;
    sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    EXPECT_NE(sheet, nullptr);
    return sheet;
  }
  // Makes page `index` the current page, as a click on its tab does.
  HWND Page(int index) {
    PropSheet_SetCurSel(sheet, nullptr, index);
    ui::PumpMessages();
    return PropSheet_GetCurrentPageHwnd(sheet);
  }
  static HWND Item(HWND page, int id) { return GetDlgItem(page, id); }
  const PXLDEVMODE& Record() const { return context->devmode; }
  PXLPRIVATE& Priv() { return context->devmode.priv; }

  // Paper ids in the order a combo box lists them.
  static std::vector<LONG> ItemData(HWND combo) {
    std::vector<LONG> out;
    const auto count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      out.push_back(static_cast<LONG>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return out;
  }
  static bool Contains(const std::vector<LONG>& list, LONG value) {
    for (LONG v : list)
      if (v == value) return true;
    return false;
  }

  HMODULE data = nullptr;
  std::unique_ptr<pxlui::PAGECONTEXT> context;
  HWND sheet = nullptr;
};
