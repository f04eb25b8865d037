// Help on the pages, the paper name under the preview, and the image
// adjustment tables with the sample they draw.
#include <string>

#include "dlg_dialogs.h"
#include "fixture.h"
#include "gdi/gdi.h"
#include "preview.h"
#include "user/msgbox.h"
#include "copy_value.h"

// WM_HELP on an ordinary control makes one help request with HELP_WM_HELP and a table of control
// ids and help contexts.
TEST_F(PagesTest, HelpGoesToTheHelpFileExceptAbout) {
  OpenSheet();
  HWND device = Page(pxlui::PAGE_DEVICE_OPTION);
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = IDC_INSTALLED;
  info.hItemHandle = Item(device, IDC_INSTALLED);
  SendMessageW(device, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  const auto requests = ui::HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(mfptest::Copy(requests[0].command), static_cast<UINT>(HELP_WM_HELP));
  // The table pairs control ids with contexts, ending with a zero pair.
  const auto* table = reinterpret_cast<const DWORD*>(requests[0].data);
  ASSERT_NE(table, nullptr);
  DWORD context = 0;
  // Pairs are walked two at a time until a zero control id; the last match for IDC_INSTALLED wins.
  for (int i = 0; table[i] != 0; i += 2)
    if (table[i] == IDC_INSTALLED) context = table[i + 1];
  EXPECT_EQ(context, 607u);

  // Help on the About button shows the About box instead.
  bool shown = false;
  // Registered before the message so the handler runs when the About box opens, closing it with
  // OK.
  ui::OnDialog("About", [&shown](HWND dialog) {
    shown = true;
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  info.iCtrlId = IDC_ABOUT;
  info.hItemHandle = Item(device, IDC_ABOUT);
  SendMessageW(device, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_TRUE(shown);
  // Still one request: help on About opened the box and asked the help file for nothing.
  EXPECT_EQ(ui::HelpRequests().size(), 1u);
}

TEST_F(PagesTest, PaperNameSitsUnderTheDrawnSheet) {
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  // The sheet is also saved as a picture under PictureDir.
  const std::string path = PictureDir() + "/label.png";
  ASSERT_TRUE(ui::RenderToPng(sheet, path.c_str()));
  HWND preview = Item(setup, IDC_LAYOUT_PREVIEW);
  RECT control{};
  GetClientRect(preview, &control);
  pxlui::LAYOUTGEOMETRY geometry{};
  // Sheet geometry is measured for the current record in the preview's client rectangle.
  pxlui::MeasureLayout(Record(), control, &geometry);
  POINT below{0, geometry.sheet.bottom + 9};
  // The point 9 below the drawn sheet is turned into screen coordinates, the same frame
  // GetWindowRect gives for the label.
  MapWindowPoints(preview, nullptr, &below, 1);
  RECT label{};
  GetWindowRect(Item(setup, IDC_PAPER_NAME), &label);
  EXPECT_EQ(mfptest::Copy(label.top),mfptest::Copy(below.y));
  EXPECT_NE(ui::Text(Item(setup, IDC_PAPER_NAME)).find("Letter"), std::string::npos);
}

// These UI tables take the setting first and the table second, the reverse of the renderer's
// builders, and must meet the same neutral and extreme points.
TEST(ImageAdjustTables, NeutralEndsAndDirection) {
  BYTE b[256];
  BYTE k[256];
  pxlui::BuildBrightnessTable(50, b);
  pxlui::BuildContrastTable(50, k);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(b[i], i);
    EXPECT_EQ(k[i], i);
  }
  pxlui::BuildBrightnessTable(100, b);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 255);
  pxlui::BuildBrightnessTable(1, b);
  EXPECT_EQ(b[254], 0);
  EXPECT_EQ(b[255], 255);
  pxlui::BuildContrastTable(100, k);
  EXPECT_EQ(k[127], 1);
  EXPECT_EQ(k[128], 255);
  // Brighter lifts the middle, darker lowers it, ends fixed, never decreasing.
  BYTE brighter[256];
  BYTE darker[256];
  pxlui::BuildBrightnessTable(75, brighter);
  pxlui::BuildBrightnessTable(25, darker);
  EXPECT_GT(brighter[128], 128);
  EXPECT_LT(darker[128], 128);
  // At 75 and at 25 each entry is at least the one before it.
  for (int i = 1; i < 256; ++i) {
    EXPECT_GE(brighter[i], brighter[i - 1]);
    EXPECT_GE(darker[i], darker[i - 1]);
  }
  EXPECT_EQ(brighter[255], 255);
  EXPECT_EQ(darker[0], 0);
  // More contrast pushes the quarters apart, less pulls them together.
  BYTE more[256];
  BYTE less[256];
  pxlui::BuildContrastTable(75, more);
  pxlui::BuildContrastTable(25, less);
  EXPECT_LT(more[64], 64);
  EXPECT_GT(more[192], 192);
  EXPECT_GT(less[64], 64);
  EXPECT_LT(less[192], 192);
}

// At 50/50 the sample shows the picture's own grays; brighter makes it lighter.
TEST_F(PagesTest, ImageAdjustmentSampleFollowsTheValues) {
  OpenSheet();
  HWND quality = Page(pxlui::PAGE_QUALITY);
  // Draws the owner-drawn sample into an offscreen bitmap by sending WM_DRAWITEM with that DC,
  // then samples every third pixel inside a 2-pixel margin.
  auto meanGray = [](HWND dialog) {
    HWND sample = GetDlgItem(dialog, IDC_SAMPLE);
    HDC screen = GetDC(sample);
    RECT r{};
    GetClientRect(sample, &r);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = IDC_SAMPLE;
    item.hwndItem = sample;
    item.hDC = dc;
    item.rcItem = r;
    SendMessageW(dialog, WM_DRAWITEM, IDC_SAMPLE, reinterpret_cast<LPARAM>(&item));
    long sum = 0, count = 0;
    bool gray = true;
    for (LONG y = 2; y < r.bottom - 2; y += 3)
      for (LONG x = 2; x < r.right - 2; x += 3) {
        const COLORREF c = GetPixel(dc, x, y);
        // Every sampled pixel must have equal red, green and blue, so the red channel alone gives
        // the gray.
        gray = gray && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
        sum += GetRValue(c);
        ++count;
      }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(sample, screen);
    EXPECT_TRUE(gray);
    // An empty sample area gives 0, which fails the later neutral > 0 check.
    return count > 0 ? sum / count : 0;
  };
  long neutral = 0, bright = 0;
  // Inside the dialog: measure at 50/50, drag brightness to 90, measure again, then Default must
  // bring back the neutral mean before OK closes it.
  ui::OnDialog("Image Adjustment", [&](HWND dialog) {
    neutral = meanGray(dialog);
    ui::Scroll(GetDlgItem(dialog, IDC_BRIGHTNESS_BAR), SB_THUMBTRACK, 90);
    bright = meanGray(dialog);
    ui::Click(GetDlgItem(dialog, IDC_ADJUST_DEFAULT));
    EXPECT_EQ(meanGray(dialog), neutral);
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  // The click opens the dialog, and the handler above runs while it is up.
  ui::Click(Item(quality, IDC_IMAGE_ADJUST));
  EXPECT_GT(neutral, 0);
  // Brighter must beat neutral by more than 10 gray levels.
  EXPECT_GT(bright, neutral + 10);
}
