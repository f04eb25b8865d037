// Painting through WM_PAINT and WM_DRAWITEM with real device contexts, and
// windows rendered to PNG files whose pixels are read back.
#include <cairo.h>

#include <cstdlib>
#include <filesystem>

#include "fixture.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

struct Drawn {
  std::vector<UINT> states;  // itemState of each WM_DRAWITEM for the swatch
};
Drawn* g_drawn = nullptr;

// The swatch is a red face with a black frame (yellow while pressed); the
// panel is blue with a green 4 x 4 square in its middle.
void DrawSwatch(const DRAWITEMSTRUCT* dis) {
  if (g_drawn) g_drawn->states.push_back(dis->itemState);
  HBRUSH face = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? kYellow : kRed);
  FillRect(dis->hDC, &dis->rcItem, face);
  FrameRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DeleteObject(face);
}

void DrawPanel(const DRAWITEMSTRUCT* dis) {
  HBRUSH blue = CreateSolidBrush(kBlue), green = CreateSolidBrush(kGreen);
  FillRect(dis->hDC, &dis->rcItem, blue);
  const int cx = (dis->rcItem.left + dis->rcItem.right) / 2, cy = (dis->rcItem.top + dis->rcItem.bottom) / 2;
  RECT square{cx - 2, cy - 2, cx + 2, cy + 2};
  FillRect(dis->hDC, &square, green);
  DeleteObject(blue);
  DeleteObject(green);
}

INT_PTR Picture(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 8;
    return TRUE;
  }
  if (msg != WM_DRAWITEM) return FALSE;
  const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
  if (wp == IDC_SWATCH && dis->CtlType == ODT_BUTTON) DrawSwatch(dis);
  if (wp == IDC_PANEL && dis->CtlType == ODT_STATIC) DrawPanel(dis);
  if (wp == IDC_SWATCHES && dis->CtlType == ODT_LISTBOX) {
    // Each row shows the colour its item data holds; the selected row has a black frame.
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(dis->itemData));
    FillRect(dis->hDC, &dis->rcItem, brush);
    if (dis->itemState & ODS_SELECTED) FrameRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(brush);
  }
  return TRUE;
}

// A PNG file read back: its size and pixels.
struct Png {
  explicit Png(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Png() { cairo_surface_destroy(surface); }
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  COLORREF At(int x, int y) const {
    cairo_surface_flush(surface);
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                             y * cairo_image_surface_get_stride(surface));
    const std::uint32_t p = row[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  cairo_surface_t* surface;
};

std::string PngPath(const char* name) {
  const char* root = std::getenv("MFP_WINDIR");
  const std::string path = std::string(root ? root : "/tmp") + "/" + name;
  // Kept for a person to look at when MFP_UI_PNG_DIR names a folder.
  return path;
}

void Keep(const std::string& path, const char* name) {
  if (const char* keep = std::getenv("MFP_UI_PNG_DIR")) {
    std::error_code ignored;
    std::filesystem::copy_file(path, std::string(keep) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

}  // namespace

class RenderTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    g_drawn = &drawn;
    dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_PICTURE), nullptr, Picture, 0);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    g_drawn = nullptr;
    UserTest::TearDown();
  }
  Drawn drawn;
  HWND dialog = nullptr;
};

TEST_F(RenderTest, OwnerDrawnButtonRendersToPngAndShowsItsPressedState) {
  HWND swatch = GetDlgItem(dialog, IDC_SWATCH);
  RECT r;
  GetClientRect(swatch, &r);
  const std::string path = PngPath("swatch.png");
  ASSERT_TRUE(ui::RenderToPng(swatch, path.c_str()));
  Keep(path, "swatch.png");
  {
    Png png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), r.right);
    EXPECT_EQ(png.height(), r.bottom);
    EXPECT_EQ(png.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(png.At(r.right - 1, r.bottom - 1), RGB(0, 0, 0));
    EXPECT_EQ(png.At(r.right / 2, r.bottom / 2), kRed);
  }
  ASSERT_EQ(drawn.states.size(), 1u);
  EXPECT_FALSE(drawn.states[0] & ODS_SELECTED);

  // Pressed (and so focused): the item state says so, and the picture too.
  SendMessageW(swatch, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ASSERT_TRUE(ui::RenderToPng(swatch, path.c_str()));
  {
    Png png(path);
    EXPECT_EQ(png.At(r.right / 2, r.bottom / 2), kYellow);
  }
  EXPECT_EQ(drawn.states.back() & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
  SendMessageW(swatch, WM_LBUTTONUP, 0, 0);
}

TEST_F(RenderTest, WholeDialogShowsItsControlsAtTheirPlaces) {
  const std::string path = PngPath("picture.png");
  ASSERT_TRUE(ui::RenderToPng(dialog, path.c_str()));
  Keep(path, "picture.png");
  Png png(path);
  ASSERT_TRUE(png.ok());
  RECT dlg, panel, picture;
  GetWindowRect(dialog, &dlg);
  GetWindowRect(GetDlgItem(dialog, IDC_PANEL), &panel);
  GetWindowRect(GetDlgItem(dialog, IDC_PICTURE), &picture);
  EXPECT_EQ(png.width(), dlg.right - dlg.left);
  // The dialog's own background, the panel's blue and its green middle.
  EXPECT_EQ(png.At(1, png.height() - 2), GetSysColor(COLOR_BTNFACE));
  const int px = panel.left - dlg.left, py = panel.top - dlg.top;
  EXPECT_EQ(png.At(px + 1, py + 1), kBlue);
  EXPECT_EQ(png.At(px + (panel.right - panel.left) / 2, py + (panel.bottom - panel.top) / 2), kGreen);
  // The bitmap static shows the resource bitmap at its size: red, green, blue, white.
  const int bx = picture.left - dlg.left, by = picture.top - dlg.top;
  EXPECT_EQ(picture.right - picture.left, 4);
  EXPECT_EQ(png.At(bx, by), kRed);
  EXPECT_EQ(png.At(bx + 2, by), kBlue);
  EXPECT_EQ(png.At(bx + 3, by + 1), RGB(255, 0, 255));
}

TEST_F(RenderTest, WindowDcAndPaintStructCoverTheWindow) {
  HWND panel = GetDlgItem(dialog, IDC_PANEL);
  // Drawing through GetDC lands in the window's pixels, clipped to it.
  HDC dc = GetDC(panel);
  ASSERT_NE(dc, nullptr);
  RECT huge{-50, -50, 500, 500};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(dc, &huge, red);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  RECT r;
  GetClientRect(panel, &r);
  EXPECT_EQ(GetPixel(dc, r.right, 0), CLR_INVALID);
  ReleaseDC(panel, dc);
  DeleteObject(red);
  // The dialog around it is untouched next to the panel.
  HDC whole = GetDC(dialog);
  RECT pr;
  GetWindowRect(panel, &pr);
  POINT left{pr.left - 1, pr.top};
  ScreenToClient(dialog, &left);
  EXPECT_NE(GetPixel(whole, left.x, left.y), kRed);
  ReleaseDC(dialog, whole);

  // Invalidation and UpdateWindow repaint through WM_PAINT.
  drawn.states.clear();
  InvalidateRect(GetDlgItem(dialog, IDC_SWATCH), nullptr, TRUE);
  UpdateWindow(GetDlgItem(dialog, IDC_SWATCH));
  EXPECT_EQ(drawn.states.size(), 1u);
  UpdateWindow(GetDlgItem(dialog, IDC_SWATCH));  // nothing invalid any more
  EXPECT_EQ(drawn.states.size(), 1u);
}

TEST_F(RenderTest, StandardControlsPaintTheirTextAndState) {
  HWND controls = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_CONTROLS), nullptr, Picture, 0);
  ASSERT_NE(controls, nullptr);
  ShowWindow(controls, SW_SHOW);
  SetDlgItemTextA(controls, IDC_NAME, "Alice");
  SetDlgItemTextA(controls, IDC_PASSWORD, "secret");
  CheckDlgButton(controls, IDC_CHECK, BST_CHECKED);
  for (const char* p : {"Letter", "A4"}) SendDlgItemMessageA(controls, IDC_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
  SendDlgItemMessageA(controls, IDC_PAPER, CB_SETCURSEL, 1, 0);
  for (const char* r : {"one", "two", "three"}) SendDlgItemMessageA(controls, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
  SendDlgItemMessageA(controls, IDC_LIST, LB_SETCURSEL, 1, 0);
  const std::string path = PngPath("controls.png");
  ASSERT_TRUE(ui::RenderToPng(controls, path.c_str()));
  Keep(path, "controls.png");
  Png png(path);
  ASSERT_TRUE(png.ok());

  // Counts the pixels of a colour inside a control's rectangle.
  auto count = [&](int id, COLORREF colour) {
    RECT dlg, r;
    GetWindowRect(controls, &dlg);
    GetWindowRect(GetDlgItem(controls, id), &r);
    int n = 0;
    for (int y = r.top - dlg.top; y < r.bottom - dlg.top; ++y)
      for (int x = r.left - dlg.left; x < r.right - dlg.left; ++x) n += png.At(x, y) == colour;
    return n;
  };
  EXPECT_GT(count(IDOK, RGB(0, 0, 0)), 10);          // the default button's frame and label
  EXPECT_GT(count(IDC_NAME, RGB(255, 255, 255)), 100);  // an edit's white field
  EXPECT_GT(count(IDC_LIST, GetSysColor(COLOR_HIGHLIGHT)), 20);  // the selected row
  EXPECT_GT(count(IDC_READONLY, GetSysColor(COLOR_BTNFACE)), 100);  // read-only: no white field
  EXPECT_GT(count(IDC_ICON, RGB(255, 220, 0)), 10);  // the icon's yellow middle
  DestroyWindow(controls);
}

TEST_F(RenderTest, OwnerDrawnListRowsCarryTheirDataAndHeight) {
  HWND list = GetDlgItem(dialog, IDC_SWATCHES);
  for (COLORREF c : {kRed, kGreen, kBlue}) SendMessageW(list, LB_ADDSTRING, 0, static_cast<LPARAM>(c));
  EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 8);  // from WM_MEASUREITEM
  EXPECT_EQ(SendMessageW(list, LB_GETITEMDATA, 1, 0), static_cast<LRESULT>(kGreen));
  // Without strings, finding compares the item data.
  EXPECT_EQ(SendMessageW(list, LB_FINDSTRING, static_cast<WPARAM>(-1), static_cast<LPARAM>(kBlue)), 2);
  ui::SelectRow(list, 1);
  const std::string path = PngPath("swatches.png");
  ASSERT_TRUE(ui::RenderToPng(list, path.c_str()));
  Keep(path, "swatches.png");
  Png png(path);
  ASSERT_TRUE(png.ok());
  RECT rows[3];
  for (int i = 0; i < 3; ++i) SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rows[i]));
  EXPECT_EQ(rows[1].top, rows[0].bottom);
  EXPECT_EQ(png.At(rows[0].left + 4, rows[0].top + 3), kRed);
  EXPECT_EQ(png.At(rows[1].left + 4, rows[1].top), RGB(0, 0, 0));  // the selected row's frame
  EXPECT_EQ(png.At(rows[1].left + 4, rows[1].top + 3), kGreen);
  EXPECT_EQ(png.At(rows[2].left + 4, rows[2].bottom - 1), kBlue);
  EXPECT_EQ(png.At(rows[2].left + 4, rows[2].bottom), RGB(255, 255, 255));
}
