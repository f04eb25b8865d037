// The font dialog with its own layout and with a caller's template and hook,
// as the watermark editor opens it.
#include <iostream>
#include <sstream>

#include "fixture.h"

namespace {

// Record points lpLogFont at the fixture's lf, so the dialog both starts from and writes back to
// that member.
class FontDialogTest : public CommDlgTest {
 protected:
  CHOOSEFONTW Record(DWORD flags) {
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    cf.Flags = flags;
    return cf;
  }
  static std::u16string Face(const LOGFONTW& f) { return std::u16string(f.lfFaceName); }
  // The caller must keep names short enough to leave room for the NUL within lfFaceName.
  static void SetFace(LOGFONTW* f, std::u16string_view name) {
    std::copy(name.begin(), name.end(), f->lfFaceName);
    f->lfFaceName[name.size()] = 0;
  }

  LOGFONTW lf{};
};

TEST_F(FontDialogTest, StartsFromTheCallersFontAndReturnsTheChoice) {
  // The face is given in lower case, and the dialog shows the listed spelling, "Times New Roman".
  SetFace(&lf, u"times new roman");
  // A negative height is the character height in pixels. 12 points at 96 pixels an inch is
  // MulDiv(12, 96, 72) = 16, so the value is -16.
  lf.lfHeight = -MulDiv(12, 96, 72);
  lf.lfWeight = FW_BOLD;
  // CF_INITTOLOGFONTSTRUCT makes lf the starting selection. CF_EFFECTS adds the colour box and the
  // effect checkboxes used below.
  CHOOSEFONTW cf = Record(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS);
  cf.rgbColors = RGB(0, 0, 128);
  ui::OnDialog("Font", [&](HWND d) {
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb1)), "Times New Roman");
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb2)), "Bold");
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb3)), "12");
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb4)), "Navy");
    EXPECT_TRUE(ui::Choose(ui::FindControl(d, cmb1), "Courier New"));
    EXPECT_TRUE(ui::Choose(ui::FindControl(d, cmb2), "Italic"));
    EXPECT_TRUE(ui::Choose(ui::FindControl(d, cmb3), "20"));
    EXPECT_TRUE(ui::Click(ui::FindControl(d, chx2)));
    EXPECT_TRUE(ui::Choose(ui::FindControl(d, cmb4), "Red"));
    EXPECT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
  });
  ASSERT_TRUE(ChooseFontW(&cf));
  EXPECT_EQ(Face(lf), u"Courier New");
  // 20 points is 26.67 pixels, which MulDiv rounds to 27.
  EXPECT_EQ(lf.lfHeight, -MulDiv(20, 96, 72));
  // Choosing the style "Italic" replaces "Bold", so the weight goes back to normal.
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfStrikeOut, 0);
  EXPECT_EQ(lf.lfPitchAndFamily & 0x3, FIXED_PITCH);
  // iPointSize is in tenths of a point, so 20 points is 200.
  EXPECT_EQ(cf.iPointSize, 200);
  EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
  EXPECT_EQ(cf.nFontType, ITALIC_FONTTYPE | REGULAR_FONTTYPE | SCREEN_FONTTYPE);
}

// A hook of the kind the watermark editor installs: help for the dialog's
// controls, everything else left to the dialog.
struct HookLog {
  LPARAM initParam = 0;
  int helpCalls = 0;
};
HookLog g_hook;

// Returning TRUE for WM_HELP keeps the dialog from handling help itself. Every other message is
// passed on to the dialog.
UINT_PTR HelpHook(HWND, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) g_hook.initParam = lp;
  if (msg == WM_HELP) {
    ++g_hook.helpCalls;
    return TRUE;
  }
  return FALSE;
}

TEST_F(FontDialogTest, CallersTemplateWithHookAndSizeLimits) {
  g_hook = {};
  SetFace(&lf, u"Arial");
  // 72 points at 96 pixels an inch is -96.
  lf.lfHeight = -MulDiv(72, 96, 72);
  CHOOSEFONTW cf = Record(CF_SCREENFONTS | CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE |
                          CF_TTONLY);
  cf.hInstance = module;
  cf.lpTemplateName = MAKEINTRESOURCEW(IDD_WMFONT);
  cf.lpfnHook = HelpHook;
  // The sizes offered in the list run from 20 up to 72, and typed sizes are checked against the
  // limits 20 and 200.
  cf.nSizeMin = 20;
  cf.nSizeMax = 200;
  ui::OnDialog("Watermark Font", [&](HWND d) {
    const std::vector<std::string> sizes = ui::Items(ui::FindControl(d, cmb3));
    EXPECT_EQ(sizes.front(), "20");
    EXPECT_EQ(sizes.back(), "72");
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb3)), "72");
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb5)), "Western");
    // The help request for the face box is sent straight to the dialog, and the hook counts it.
    HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, cmb1, ui::FindControl(d, cmb1), 0, {0, 0}};
    SendMessageW(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    HWND size = ui::FindControl(d, cmb3);
    // Each expected box is queued before the click that raises it. 10 is below the minimum, and
    // "big" is not a number. In both cases the dialog stays open.
    ui::ExpectMessageBox(IDOK, "Size must be between 20 and 200 points.", "Font");
    SetWindowTextW(size, u"");
    ui::Type(size, "10");
    ui::Click(ui::FindControl(d, IDOK));
    ui::ExpectMessageBox(IDOK, "Size must be a number.", "Font");
    SetWindowTextW(size, u"");
    ui::Type(size, "big");
    ui::Click(ui::FindControl(d, IDOK));
    SetWindowTextW(size, u"");
    ui::Type(size, "150");
    ui::Choose(ui::FindControl(d, cmb2), "Bold");
    LOGFONTW showing{};
    // WM_CHOOSEFONT_GETLOGFONT reads the pending choice before OK. 150 points at 96 pixels an inch
    // is 200 pixels, so the height is -200.
    SendMessageW(d, WM_CHOOSEFONT_GETLOGFONT, 0, reinterpret_cast<LPARAM>(&showing));
    EXPECT_EQ(showing.lfHeight, -200);
    EXPECT_EQ(showing.lfWeight, FW_BOLD);
    ui::Click(ui::FindControl(d, IDOK));
  });
  ASSERT_TRUE(ChooseFontW(&cf));
  EXPECT_EQ(g_hook.initParam, reinterpret_cast<LPARAM>(&cf));
  EXPECT_EQ(g_hook.helpCalls, 1);
  EXPECT_EQ(Face(lf), u"Arial");
  EXPECT_EQ(lf.lfHeight, -200);  // 150 points at 96 pixels an inch
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  // 1500 tenths is 150 points.
  EXPECT_EQ(cf.iPointSize, 1500);
}

TEST_F(FontDialogTest, CancelLeavesTheFontAlone) {
  SetFace(&lf, u"Arial");
  lf.lfHeight = -13;
  CHOOSEFONTW cf = Record(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
  ui::OnDialog("Font", [](HWND d) {
    // The face is changed and then cancelled, so lf must keep its earlier face and height.
    ui::Choose(ui::FindControl(d, cmb1), "DejaVu Serif");
    ui::PressEscape(d);
  });
  EXPECT_FALSE(ChooseFontW(&cf));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(Face(lf), u"Arial");
  EXPECT_EQ(lf.lfHeight, -13);
}

TEST_F(FontDialogTest, FixedPitchOnlyOffersMonospacedFacesAndUnknownFacesAreRefused) {
  CHOOSEFONTW cf = Record(CF_SCREENFONTS | CF_FIXEDPITCHONLY);
  ui::OnDialog("Font", [](HWND d) {
    // With CF_FIXEDPITCHONLY, only the two monospaced faces are offered.
    EXPECT_EQ(ui::Items(ui::FindControl(d, cmb1)), (std::vector<std::string>{"Courier New", "DejaVu Sans Mono"}));
    HWND face = ui::FindControl(d, cmb1);
    SetWindowTextW(face, u"");
    ui::Type(face, "Arial");
    // A typed face that is not in the list is refused with this box. The lower-case "dejavu sans
    // mono" is accepted and returned in its listed case.
    ui::ExpectMessageBox(IDOK, "There is no font with that name.\nChoose a font from the list of fonts.");
    ui::Click(ui::FindControl(d, IDOK));
    SetWindowTextW(face, u"");
    ui::Type(face, "dejavu sans mono");
    ui::Click(ui::FindControl(d, IDOK));
  });
  ASSERT_TRUE(ChooseFontW(&cf));
  EXPECT_EQ(Face(lf), u"DejaVu Sans Mono");
}

TEST_F(FontDialogTest, TerminalModeReadsFaceStyleAndSize) {
  ui::SetMode(ui::Mode::kTerminal);
  // Each line holds a face, a style and a size. The first line's 300 is outside 8 to 72, so it
  // raises one box and the input is read again. The second line gives 14 points, which is 140
  // tenths.
  std::istringstream input("courier new, bold, 300\ncourier new, bold, 14\n");
  std::streambuf* saved = std::cin.rdbuf(input.rdbuf());
  CHOOSEFONTW cf = Record(CF_SCREENFONTS | CF_LIMITSIZE);
  cf.nSizeMin = 8;
  cf.nSizeMax = 72;
  const BOOL ok = ChooseFontW(&cf);
  // cin is restored before the ASSERT, so a failure cannot leave it reading the local stream.
  std::cin.rdbuf(saved);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Face(lf), u"Courier New");
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(cf.iPointSize, 140);
  ASSERT_EQ(ui::MessageBoxes().size(), 1u);
  EXPECT_EQ(ui::MessageBoxes()[0].text, "Size must be between 8 and 72 points.");
}

TEST_F(FontDialogTest, DamagedRecordsAreRefusedWithTheirCodes) {
  struct Case {
    const char* what;
    void (*damage)(CHOOSEFONTW&, HMODULE);
    DWORD error;
  };
  const Case cases[] = {
      {"size", [](CHOOSEFONTW& c, HMODULE) { c.lStructSize = 60; }, CDERR_STRUCTSIZE},
      {"no font", [](CHOOSEFONTW& c, HMODULE) { c.lpLogFont = nullptr; }, CDERR_INITIALIZATION},
      {"hook missing", [](CHOOSEFONTW& c, HMODULE) { c.Flags |= CF_ENABLEHOOK; }, CDERR_NOHOOK},
      {"template without instance",
       [](CHOOSEFONTW& c, HMODULE) {
         c.Flags |= CF_ENABLETEMPLATE;
         c.lpTemplateName = MAKEINTRESOURCEW(IDD_WMFONT);
       },
       CDERR_NOHINSTANCE},
      {"template without name",
       [](CHOOSEFONTW& c, HMODULE m) {
         c.Flags |= CF_ENABLETEMPLATE;
         c.hInstance = m;
       },
       CDERR_NOTEMPLATE},
      {"template missing",
       [](CHOOSEFONTW& c, HMODULE m) {
         c.Flags |= CF_ENABLETEMPLATE;
         c.hInstance = m;
         c.lpTemplateName = MAKEINTRESOURCEW(914);
       },
       CDERR_FINDRESFAILURE},
      {"sizes crossed",
       [](CHOOSEFONTW& c, HMODULE) {
         c.Flags |= CF_LIMITSIZE;
         c.nSizeMin = 30;
         c.nSizeMax = 20;
       },
       CFERR_MAXLESSTHANMIN},
      {"printer faces without printer", [](CHOOSEFONTW& c, HMODULE) { c.Flags = CF_PRINTERFONTS; }, CFERR_NOFONTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh valid record, so earlier damage does not carry over.
    CHOOSEFONTW cf = Record(CF_SCREENFONTS);
    c.damage(cf, module);
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
  EXPECT_FALSE(ChooseFontW(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

// The sample is drawn in the chosen font: a larger size puts more ink in it.
TEST_F(FontDialogTest, PicturesShowTheControlsAndTheSampleInTheChosenFont) {
  struct Case {
    DWORD flags;
    const char* title;
    const char* png;
  };
  const Case cases[] = {
      {CF_SCREENFONTS | CF_EFFECTS, "Font", "commdlg_font.png"},
      {CF_SCREENFONTS | CF_ENABLETEMPLATE, "Watermark Font", "commdlg_font_template.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    CHOOSEFONTW cf = Record(c.flags);
    // The instance and the template are set in both cases, but only the case with
    // CF_ENABLETEMPLATE uses them.
    cf.hInstance = module;
    cf.lpTemplateName = MAKEINTRESOURCEW(IDD_WMFONT);
    ui::OnDialog(c.title, [&](HWND d) {
      // The same dialog is rendered at 8 points and then at 20. The sample control stc5 must hold
      // more than twice as many dark pixels at 20.
      ui::Choose(ui::FindControl(d, cmb3), "8");
      Picture small;
      ASSERT_TRUE(Render(d, "small.png", &small));
      ui::Choose(ui::FindControl(d, cmb3), "20");
      Picture large;
      ASSERT_TRUE(Render(d, c.png, &large));
      for (int id : {cmb1, cmb2, cmb3, IDOK, IDCANCEL}) EXPECT_GT(large.DarkPixels(InPicture(ui::FindControl(d, id))), 20);
      const RECT sample = InPicture(ui::FindControl(d, stc5));
      EXPECT_GT(small.DarkPixels(sample), 30);
      EXPECT_GT(large.DarkPixels(sample), 2 * small.DarkPixels(sample));
      ui::PressEscape(d);
    });
    EXPECT_FALSE(ChooseFontW(&cf));
  }
}

}  // namespace
