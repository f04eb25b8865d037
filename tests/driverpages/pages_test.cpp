// The document pages walked as a person would: each change is checked in the
// working record, with the enable rules of the controls around it.
#include <cstring>

#include "fixture.h"
#include "printsettings/papers.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "copy_value.h"

namespace {

// Types into an edit as a person who selected its text first, then leaves it.
void Retype(HWND edit, const char* text, HWND next) {
  // Focus comes first so the selection and the typed keys reach this edit. `next` must be a
  // different control, so that focus really leaves the edit before the caller reads the record.
  SetFocus(edit);
  // Selecting the whole text makes the typed value replace the old one. For example, typing "150"
  // over "100" leaves "150" rather than "100150".
  SendMessageW(edit, EM_SETSEL, 0, -1);
  ui::Type(edit, text);
  SetFocus(next);
  // Runs the queued messages from the typing and the focus change before the caller checks
  // anything.
  ui::PumpMessages();
}

// std::stoi throws if the edit's text does not start with a number, which fails the calling test.
int Number(HWND edit) { return std::stoi(ui::Text(edit)); }

// An arrow held down for `steps` repeats, then released.
void HoldArrow(HWND page, HWND bar, int code, int steps) {
  // Each repeat is one WM_VSCROLL to the page, carrying the arrow control's handle in lParam, as a
  // held button sends. The final SB_ENDSCROLL is the release, after which the step size is
  // expected to start again at 1.
  for (int i = 0; i < steps; ++i) SendMessageW(page, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar));
  SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
}

}  // namespace

TEST_F(PagesTest, SetupPagePagesPerSheetOrderAndSource) {
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  ASSERT_NE(setup, nullptr);
  HWND nup = Item(setup, IDC_NUP);
  // Six pages-per-sheet choices are offered. Border and order stay disabled while the first
  // choice, one page per sheet, is selected.
  EXPECT_EQ(ui::Items(nup).size(), 6u);
  EXPECT_FALSE(ui::IsEnabled(Item(setup, IDC_NUP_BORDER)));
  EXPECT_FALSE(ui::IsEnabled(Item(setup, IDC_NUP_ORDER)));

  ASSERT_TRUE(ui::Choose(nup, 2));
  // The stored w2Up4Up equals the chosen row index: row 2 stores 2.
  EXPECT_EQ(mfptest::Copy(Priv().w2Up4Up), 2);
  EXPECT_EQ(mfptest::Copy(Priv().lEasySet), -1);  // a change leaves the preset
  EXPECT_TRUE(ui::IsEnabled(Item(setup, IDC_NUP_BORDER)));
  EXPECT_TRUE(ui::IsEnabled(Item(setup, IDC_NUP_ORDER)));
  ASSERT_TRUE(ui::Click(Item(setup, IDC_NUP_BORDER)));
  EXPECT_EQ(mfptest::Copy(Priv().bNupBorder), 1u);

  // Each order button stores at once; Cancel puts the opening order back.
  ui::OnDialog("Page Order", [this](HWND dialog) {
    ui::Click(GetDlgItem(dialog, IDC_ORDER_3));
    // The order is stored while the dialog is still open, before OK or Cancel is pressed.
    EXPECT_EQ(mfptest::Copy(Priv().dwNupOrder), 3u);
    ui::Click(GetDlgItem(dialog, IDCANCEL));
  });
  // The Page Order handler registered just above runs inside this click. Although order 3 was
  // stored while the dialog was open, Cancel brings dwNupOrder back to 0.
  ui::Click(Item(setup, IDC_NUP_ORDER));
  EXPECT_EQ(mfptest::Copy(Priv().dwNupOrder), 0u);
  ui::OnDialog("Page Order", [](HWND dialog) {
    // On reopening, the radio button for the stored order 0 is checked, so Cancel restored the
    // buttons as well as the record.
    EXPECT_EQ(ui::CheckState(GetDlgItem(dialog, IDC_ORDER_0)), BST_CHECKED);
    ui::Click(GetDlgItem(dialog, IDC_ORDER_2));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ui::Click(Item(setup, IDC_NUP_ORDER));
  EXPECT_EQ(mfptest::Copy(Priv().dwNupOrder), 2u);

  // One tray installed: Auto, Tray 1 and the five fixed rows.
  HWND source = Item(setup, IDC_SOURCE);
  // The rows hold Auto (7), Tray 1 (1), then the five fixed rows from 4 upwards. Row 2 therefore
  // carries 4, which is DMBIN_MANUAL, as the choice below checks.
  EXPECT_EQ(ItemData(source), (std::vector<LONG>{7, 1, 4, 257, 258, 259, 260}));
  ASSERT_TRUE(ui::Choose(source, 2));
  EXPECT_EQ(mfptest::Copy(Record().dm.dmDefaultSource), DMBIN_MANUAL);

  // Back to one page per sheet: border and order are off again.
  ASSERT_TRUE(ui::Choose(nup, 0));
  EXPECT_EQ(mfptest::Copy(Priv().w2Up4Up), 0);
  EXPECT_FALSE(ui::IsEnabled(Item(setup, IDC_NUP_ORDER)));
}

TEST_F(PagesTest, PagesPerSheetAndScalingExcludeEachOther) {
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  ASSERT_TRUE(ui::Choose(Item(setup, IDC_NUP), 2));
  HWND paper = Page(pxlui::PAGE_PAPER);
  // With two pages per sheet, every output-paper and scaling control on the Paper page is
  // disabled, and the scale keeps 100.
  for (int id : {IDC_OUTPUT_PAPER_ON, IDC_OUTPUT_PAPER, IDC_FIT_TO_PAPER, IDC_SCALE, IDC_SCALE_ARROWS})
    EXPECT_FALSE(ui::IsEnabled(Item(paper, id))) << id;
  EXPECT_EQ(mfptest::Copy(Priv().wScale), 100);

  setup = Page(pxlui::PAGE_SETUP);
  ASSERT_TRUE(ui::Choose(Item(setup, IDC_NUP), 0));
  paper = Page(pxlui::PAGE_PAPER);
  EXPECT_TRUE(ui::IsEnabled(Item(paper, IDC_OUTPUT_PAPER_ON)));
  // The output paper list stays disabled until its check box is ticked.
  EXPECT_FALSE(ui::IsEnabled(Item(paper, IDC_OUTPUT_PAPER)));
  // Scale 150 locks pages per sheet at row 0, the other half of the exclusion.
  Retype(Item(paper, IDC_SCALE), "150", Item(paper, IDC_COPIES));
  EXPECT_EQ(mfptest::Copy(Priv().wScale), 150);
  setup = Page(pxlui::PAGE_SETUP);
  EXPECT_FALSE(ui::IsEnabled(Item(setup, IDC_NUP)));
  EXPECT_EQ(ui::Selection(Item(setup, IDC_NUP)), 0);
}

TEST_F(PagesTest, ScaleAndCopiesAreClampedAndStepped) {
  OpenSheet();
  HWND paper = Page(pxlui::PAGE_PAPER);
  HWND scale = Item(paper, IDC_SCALE);
  HWND copies = Item(paper, IDC_COPIES);
  struct Case {
    HWND edit;
    const char* typed;
    int shown;
  };
  // Scale ends within 20..400, and copies typed as "0" become 1. Typed "1500" ends as 150, yet the
  // arrows below reach 999, so 150 is not the ceiling of the copies count.
  for (const Case& c : {Case{scale, "15", 20}, Case{scale, "401", 400}, Case{scale, "250", 250},
                        Case{copies, "0", 1}, Case{copies, "1500", 150}, Case{copies, "12", 12}}) {
    // Focus always moves to the other edit, so each case is a real change of focus.
    Retype(c.edit, c.typed, c.edit == scale ? copies : scale);
    EXPECT_EQ(Number(c.edit),mfptest::Copy(c.shown)) << c.typed;
    // Scale is kept in the private part of the record, and copies in the public dmCopies.
    EXPECT_EQ(mfptest::Copy(c.edit == scale ? Priv().wScale : Record().dm.dmCopies),mfptest::Copy(c.shown)) << c.typed;
  }

  // A held arrow: 20 steps of 1, then steps of 2; released, it starts at 1 again.
  Retype(copies, "1", scale);
  HWND arrows = Item(paper, IDC_COPIES_ARROWS);
  HoldArrow(paper, arrows, SB_LINEUP, 25);
  // From 1, 25 repeats give 20 steps of 1 (reaching 21) and then 5 steps of 2, ending at 31.
  EXPECT_EQ(mfptest::Copy(Record().dm.dmCopies), 1 + 20 + 5 * 2);
  EXPECT_EQ(Number(copies), 31);
  // After the release, a single click steps by 1 again: 31 becomes 30.
  ASSERT_TRUE(ui::Scroll(arrows, SB_LINEDOWN));  // a click is one step
  EXPECT_EQ(mfptest::Copy(Record().dm.dmCopies), 30);
  Retype(copies, "990", scale);
  // From 990, even steps of 1 pass 999 within 30 repeats. The value stops there, in both the
  // record and the edit.
  HoldArrow(paper, arrows, SB_LINEUP, 30);
  EXPECT_EQ(mfptest::Copy(Record().dm.dmCopies), 999);
  EXPECT_EQ(Number(copies), 999);

  // Scale steps grow every 10 steps and stop at 20 and 400.
  HWND scaleArrows = Item(paper, IDC_SCALE_ARROWS);
  Retype(scale, "30", copies);
  // From 30, the first 10 steps of 1 already reach 20, and the remaining 2 are held at that floor.
  HoldArrow(paper, scaleArrows, SB_LINEDOWN, 12);
  EXPECT_EQ(mfptest::Copy(Priv().wScale), 20);
  Retype(scale, "100", copies);
  HoldArrow(paper, scaleArrows, SB_LINEUP, 11);
  // From 100, 10 steps of 1 give 110, and the 11th step is 2, giving 112.
  EXPECT_EQ(mfptest::Copy(Priv().wScale), 100 + 10 + 2);
  Retype(scale, "395", copies);
  HoldArrow(paper, scaleArrows, SB_LINEUP, 8);
  // From 395, five steps of 1 reach 400, and the other three stay at the ceiling.
  EXPECT_EQ(mfptest::Copy(Priv().wScale), 400);
  EXPECT_EQ(Number(scale), 400);
}

TEST_F(PagesTest, PaperPageOrientationCollationAndOutputPaper) {
  OpenSheet();
  HWND paper = Page(pxlui::PAGE_PAPER);
  ASSERT_TRUE(ui::Click(Item(paper, IDC_LANDSCAPE)));
  // Landscape is stored as orientation 2, which is DMORIENT_LANDSCAPE.
  EXPECT_EQ(mfptest::Copy(Record().dm.dmOrientation), 2);
  ASSERT_TRUE(ui::Click(Item(paper, IDC_UNCOLLATED)));
  EXPECT_EQ(mfptest::Copy(Priv().wCollate), 0);

  HWND papers = Item(paper, IDC_PAPER);
  const std::vector<LONG> offered = ItemData(papers);
  ASSERT_FALSE(offered.empty());
  // The paper list's item data are paper ids, and the selected row carries the record's paper
  // size.
  EXPECT_EQ(offered[ui::Selection(papers)],mfptest::Copy(Record().dm.dmPaperSize));
  ASSERT_TRUE(ui::Choose(papers, 0));
  EXPECT_EQ(mfptest::Copy(Record().dm.dmPaperSize), offered[0]);

  ASSERT_TRUE(ui::Click(Item(paper, IDC_OUTPUT_PAPER_ON)));
  EXPECT_EQ(mfptest::Copy(Priv().bOutputPaper), 1u);
  EXPECT_TRUE(ui::IsEnabled(Item(paper, IDC_OUTPUT_PAPER)));
  EXPECT_TRUE(ui::IsEnabled(Item(paper, IDC_FIT_TO_PAPER)));
  HWND output = Item(paper, IDC_OUTPUT_PAPER);
  const std::vector<LONG> outputs = ItemData(output);
  ASSERT_TRUE(ui::Choose(output, 1));
  // lOutputPaper receives the chosen row's item data, not the row index.
  EXPECT_EQ(mfptest::Copy(Priv().lOutputPaper), outputs[1]);
  ASSERT_TRUE(ui::Click(Item(paper, IDC_FIT_TO_PAPER)));
  EXPECT_EQ(mfptest::Copy(Priv().bFitToPaper), 1u);
  // Fit to paper takes the place of a scale, so the scale edit is disabled.
  EXPECT_FALSE(ui::IsEnabled(Item(paper, IDC_SCALE)));

  // The output paper locks pages per sheet and the raster mode.
  HWND setup = Page(pxlui::PAGE_SETUP);
  EXPECT_FALSE(ui::IsEnabled(Item(setup, IDC_NUP)));
  HWND quality = Page(pxlui::PAGE_QUALITY);
  EXPECT_FALSE(ui::IsEnabled(Item(quality, IDC_RENDER_RASTER)));

  paper = Page(pxlui::PAGE_PAPER);
  // Clicking the box a second time turns output paper off. That also clears fit-to-paper, resets
  // the output paper to DefaultPaperId(), and gives scaling back.
  ASSERT_TRUE(ui::Click(Item(paper, IDC_OUTPUT_PAPER_ON)));
  EXPECT_EQ(mfptest::Copy(Priv().bOutputPaper), 0u);
  EXPECT_EQ(mfptest::Copy(Priv().bFitToPaper), 0u);
  EXPECT_EQ(mfptest::Copy(Priv().lOutputPaper), DefaultPaperId());
  EXPECT_FALSE(ui::IsEnabled(Item(paper, IDC_OUTPUT_PAPER)));
  EXPECT_TRUE(ui::IsEnabled(Item(paper, IDC_SCALE)));
}

TEST_F(PagesTest, OptionalTrayHidesRestrictedPapers) {
  // The user paper is stored with id 276 and name "Card". The later checks show that the values 1,
  // 1000 and 1500 come back as the metric flag, width and length.
  StoreUserPapers({mfptest::MakeUserPaper(276, "Card", 1, 1000, 1500)});
  // Two trays and the middle tray as source are set before the sheet opens, so the pages start in
  // that state.
  Priv().wOptionCassette = 2;
  context->devmode.dm.dmDefaultSource = DMBIN_MIDDLE;
  OpenSheet();
  HWND paper = Page(pxlui::PAGE_PAPER);
  std::vector<LONG> papers = ItemData(Item(paper, IDC_PAPER));
  // With this source, the postcard (43), the user paper (276) and the ids 272 and 273 are left out
  // of the list.
  for (LONG restricted : {43, 272, 273, 276}) EXPECT_FALSE(Contains(papers, restricted)) << restricted;
  EXPECT_FALSE(ui::IsEnabled(Item(paper, IDC_USERPAPER)));

  // With output paper on, the restriction no longer applies: the user paper button is enabled and
  // 276 is listed again.
  ASSERT_TRUE(ui::Click(Item(paper, IDC_OUTPUT_PAPER_ON)));
  EXPECT_TRUE(ui::IsEnabled(Item(paper, IDC_USERPAPER)));
  EXPECT_TRUE(Contains(ItemData(Item(paper, IDC_PAPER)), 276));

  // The UserPaper as document paper with the output paper off sets the paper in effect.
  ASSERT_TRUE(ui::Choose(Item(paper, IDC_PAPER), "Card"));
  EXPECT_EQ(mfptest::Copy(Record().dm.dmPaperSize), 276);
  // Turning output paper off with the user paper as document paper copies its metric flag and size
  // into the private fields.
  ASSERT_TRUE(ui::Click(Item(paper, IDC_OUTPUT_PAPER_ON)));
  EXPECT_EQ(mfptest::Copy(Priv().wUserPaperMetric), 1);
  EXPECT_EQ(mfptest::Copy(Priv().wUserPaperWidth), 1000);
  EXPECT_EQ(mfptest::Copy(Priv().wUserPaperLength), 1500);
}

TEST_F(PagesTest, RestrictedOutputPaperLimitsTheSources) {
  SetLocale("81", "0");  // the country whose papers include the Japanese postcard
  // The defaults for the locale just set are written into the record before the sheet opens.
  SetDefaultSettings(printer_, context->szPrinterName, &context->devmode);
  Priv().wOptionCassette = 5;
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  // The source list has six fixed rows plus one per counted tray. Here that is 6 + 5 = 11; with
  // one tray it is the seven rows seen in the first test.
  EXPECT_EQ(ItemData(Item(setup, IDC_SOURCE)).size(), 6u + 5u);
  HWND paper = Page(pxlui::PAGE_PAPER);
  ASSERT_TRUE(ui::Click(Item(paper, IDC_OUTPUT_PAPER_ON)));
  HWND output = Item(paper, IDC_OUTPUT_PAPER);
  const std::vector<LONG> outputs = ItemData(output);
  int postcard = -1;
  // The postcard's row is found by its id rather than by position, and the ASSERT fails the test
  // if it is not offered.
  for (size_t i = 0; i < outputs.size(); ++i)
    if (outputs[i] == DMPAPER_JAPANESE_POSTCARD) postcard = static_cast<int>(i);
  ASSERT_GE(postcard, 0);
  ASSERT_TRUE(ui::Choose(output, postcard));
  EXPECT_EQ(mfptest::Copy(Priv().lOutputPaper), 43);
  setup = Page(pxlui::PAGE_SETUP);
  // With the postcard as output paper, the list drops back to Auto, Tray 1 and the fixed rows, and
  // every other tray row is removed.
  EXPECT_EQ(ItemData(Item(setup, IDC_SOURCE)), (std::vector<LONG>{7, 1, 4, 257, 258, 259, 260}));
}

TEST_F(PagesTest, QualityPageModesAndTheirRules) {
  OpenSheet();
  HWND quality = Page(pxlui::PAGE_QUALITY);
  EXPECT_EQ(ui::Items(Item(quality, IDC_RESOLUTION)).size(), 1u);
  EXPECT_EQ(mfptest::Copy(Priv().wBitsPerPixel), 1);
  ASSERT_TRUE(ui::Click(Item(quality, IDC_TONER_ON)));
  EXPECT_EQ(mfptest::Copy(Priv().wTonerSave), 1);
  ASSERT_TRUE(ui::Click(Item(quality, IDC_TEXT_BITMAP)));
  EXPECT_EQ(mfptest::Copy(Priv().bTextMode), 0);
  // Raster mode stores 1, and both text-mode buttons become disabled.
  ASSERT_TRUE(ui::Click(Item(quality, IDC_RENDER_RASTER)));
  EXPECT_EQ(mfptest::Copy(Priv().wRenderMode), 1);
  EXPECT_FALSE(ui::IsEnabled(Item(quality, IDC_TEXT_BITMAP)));
  EXPECT_FALSE(ui::IsEnabled(Item(quality, IDC_TEXT_OUTLINE)));

  // Raster pages cannot be scaled or put several to a sheet.
  HWND paper = Page(pxlui::PAGE_PAPER);
  // Raster mode also disables the output paper box on the Paper page and pages per sheet on the
  // Setup page.
  EXPECT_FALSE(ui::IsEnabled(Item(paper, IDC_OUTPUT_PAPER_ON)));
  HWND setup = Page(pxlui::PAGE_SETUP);
  EXPECT_FALSE(ui::IsEnabled(Item(setup, IDC_NUP)));

  // An output paper set elsewhere turns raster mode off when the page shows again.
  Priv().bOutputPaper = 1;
  // The record was changed directly, not through a control. Showing the Quality page again is what
  // brings the page in line: render mode 0, raster disabled and the text mode enabled.
  quality = Page(pxlui::PAGE_QUALITY);
  EXPECT_EQ(mfptest::Copy(Priv().wRenderMode), 0);
  EXPECT_FALSE(ui::IsEnabled(Item(quality, IDC_RENDER_RASTER)));
  EXPECT_TRUE(ui::IsEnabled(Item(quality, IDC_TEXT_BITMAP)));
}

TEST_F(PagesTest, ImageAdjustmentKeepsOrRestores) {
  OpenSheet();
  HWND quality = Page(pxlui::PAGE_QUALITY);
  ui::OnDialog("Image Adjustment", [this](HWND dialog) {
    HWND bar = GetDlgItem(dialog, IDC_BRIGHTNESS_BAR);
    // One page step moves brightness from 50 to 62, and the edit follows the bar.
    ui::Scroll(bar, SB_PAGERIGHT);
    EXPECT_EQ(mfptest::Copy(Priv().wBrightness), 62);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_BRIGHTNESS)), "62");
    // Dragging the thumb stores its position directly, here 3.
    ui::Scroll(GetDlgItem(dialog, IDC_CONTRAST_BAR), SB_THUMBTRACK, 3);
    EXPECT_EQ(mfptest::Copy(Priv().wContrast), 3);
    ui::Click(GetDlgItem(dialog, IDCANCEL));
  });
  ui::Click(Item(quality, IDC_IMAGE_ADJUST));
  // The Cancel in the handler above puts both values back to 50.
  EXPECT_EQ(mfptest::Copy(Priv().wBrightness), 50);
  EXPECT_EQ(mfptest::Copy(Priv().wContrast), 50);

  ui::OnDialog("Image Adjustment", [this](HWND dialog) {
    HWND bar = GetDlgItem(dialog, IDC_CONTRAST_BAR);
    for (int i = 0; i < 10; ++i) ui::Scroll(bar, SB_PAGERIGHT);  // stops at the end
    EXPECT_EQ(mfptest::Copy(Priv().wContrast), 100);
    ui::Scroll(GetDlgItem(dialog, IDC_BRIGHTNESS_BAR), SB_LINELEFT);
    ui::Click(GetDlgItem(dialog, IDC_ADJUST_DEFAULT));
    EXPECT_EQ(mfptest::Copy(Priv().wContrast), 50);
    // Default reset brightness as well as contrast: 50 stepped to 49, Default returned it to 50,
    // and this step gives 49 again, the value kept by OK.
    ui::Scroll(GetDlgItem(dialog, IDC_BRIGHTNESS_BAR), SB_LINELEFT);
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ui::Click(Item(quality, IDC_IMAGE_ADJUST));
  EXPECT_EQ(mfptest::Copy(Priv().wBrightness), 49);
  EXPECT_EQ(mfptest::Copy(Priv().wContrast), 50);
}

TEST_F(PagesTest, TraysAreInstalledAndRemovedAsACount) {
  OpenSheet();
  HWND device = Page(pxlui::PAGE_DEVICE_OPTION);
  HWND available = Item(device, IDC_AVAILABLE);
  HWND installed = Item(device, IDC_INSTALLED);
  // Four trays can be added and none are installed yet. Both buttons wait for a selection in their
  // own list.
  EXPECT_EQ(ui::Items(available).size(), 4u);
  EXPECT_TRUE(ui::Items(installed).empty());
  EXPECT_FALSE(ui::IsEnabled(Item(device, IDC_TRAY_ADD)));
  EXPECT_FALSE(ui::IsEnabled(Item(device, IDC_TRAY_REMOVE)));

  ASSERT_TRUE(ui::SelectRow(available, 2));  // Tray 4
  EXPECT_TRUE(ui::IsEnabled(Item(device, IDC_TRAY_ADD)));
  EXPECT_FALSE(ui::IsEnabled(Item(device, IDC_TRAY_REMOVE)));
  ASSERT_TRUE(ui::Click(Item(device, IDC_TRAY_ADD)));
  // Adding Tray 4 sets the count to 4 and shows three installed rows, so the trays below it come
  // along. The add button then waits for a new selection.
  EXPECT_EQ(mfptest::Copy(Priv().wOptionCassette), 4);
  EXPECT_EQ(ui::Items(installed).size(), 3u);
  EXPECT_FALSE(ui::IsEnabled(Item(device, IDC_TRAY_ADD)));
  ASSERT_TRUE(ui::SelectRow(available, 0));
  ui::Click(Item(device, IDC_TRAY_ADD));
  EXPECT_EQ(mfptest::Copy(Priv().wOptionCassette), 5);

  ASSERT_TRUE(ui::SelectRow(installed, 1));  // Tray 3
  EXPECT_TRUE(ui::IsEnabled(Item(device, IDC_TRAY_REMOVE)));
  ASSERT_TRUE(ui::Click(Item(device, IDC_TRAY_REMOVE)));
  // Removing Tray 3 leaves a count of 2 and one installed row, so every tray from the removed one
  // upwards goes.
  EXPECT_EQ(mfptest::Copy(Priv().wOptionCassette), 2);
  EXPECT_EQ(ui::Items(installed).size(), 1u);

  // The Setup page offers the installed trays.
  HWND setup = Page(pxlui::PAGE_SETUP);
  // Two trays give 6 + 2 = 8 rows, with Tray 2's row (3) inserted after Tray 1.
  EXPECT_EQ(ItemData(Item(setup, IDC_SOURCE)), (std::vector<LONG>{7, 1, 3, 4, 257, 258, 259, 260}));
}

TEST_F(PagesTest, CoverDialogRulesAndCancel) {
  Priv().wOptionCassette = 3;
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  ui::OnDialog("Cover Pages", [this](HWND dialog) {
    HWND tray = GetDlgItem(dialog, IDC_COVER_TRAY);
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_FRONT_COVER_PRINTED)));
    EXPECT_FALSE(ui::IsEnabled(tray));
    // With three trays the cover tray list has eight rows and no Auto row. The list and the
    // printed box stay disabled until a cover is ticked.
    EXPECT_EQ(ItemData(tray), (std::vector<LONG>{1, 3, 2, 4, 257, 258, 259, 260}));
    ui::Click(GetDlgItem(dialog, IDC_FRONT_COVER));
    EXPECT_TRUE(ui::IsEnabled(GetDlgItem(dialog, IDC_FRONT_COVER_PRINTED)));
    EXPECT_TRUE(ui::IsEnabled(tray));
    ui::Click(GetDlgItem(dialog, IDC_FRONT_COVER_PRINTED));
    // Row 1 carries DMBIN_MIDDLE.
    ui::Choose(tray, 1);
    EXPECT_EQ(mfptest::Copy(Priv().iCoverTray), DMBIN_MIDDLE);
    ui::Click(GetDlgItem(dialog, IDC_FRONT_COVER));  // off: the printed box keeps its value
    EXPECT_EQ(mfptest::Copy(Priv().bFrontCover), 0u);
    EXPECT_EQ(mfptest::Copy(Priv().bFrontCoverPrinted), 1u);
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_FRONT_COVER_PRINTED)));
    ui::Click(GetDlgItem(dialog, IDC_BACK_COVER));
    // The back cover on its own also enables the tray list.
    EXPECT_TRUE(ui::IsEnabled(tray));
    ui::Click(GetDlgItem(dialog, IDCANCEL));
  });
  // The handler above runs inside this click. Its Cancel restores every cover field, including the
  // printed flag set while the dialog was open.
  ui::Click(Item(setup, IDC_COVER));
  EXPECT_EQ(mfptest::Copy(Priv().bFrontCoverPrinted), 0u);
  EXPECT_EQ(mfptest::Copy(Priv().bBackCover), 0u);
  EXPECT_EQ(mfptest::Copy(Priv().iCoverTray), 0);

  ui::OnDialog("Cover Pages", [](HWND dialog) {
    ui::Click(GetDlgItem(dialog, IDC_BACK_COVER));
    ui::Click(GetDlgItem(dialog, IDC_BACK_COVER_PRINTED));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ui::Click(Item(setup, IDC_COVER));
  EXPECT_EQ(mfptest::Copy(Priv().bBackCover), 1u);
  EXPECT_EQ(mfptest::Copy(Priv().bBackCoverPrinted), 1u);
  // Saving cover pages with OK is a change, so the record leaves its preset.
  EXPECT_EQ(mfptest::Copy(Priv().lEasySet), -1);
}

TEST_F(PagesTest, WatermarkListChoosesIdAndText) {
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  HWND list = Item(setup, IDC_WATERMARK);
  const std::vector<std::string> items = ui::Items(list);
  ASSERT_GE(items.size(), 2u);
  // Row 0 is selected at first, and choosing it again below clears both the id and the name.
  EXPECT_EQ(ui::Selection(list), 0);
  ASSERT_TRUE(ui::Choose(list, 1));
  // The stored watermark id is the chosen row's item data, narrowed to WORD, and it is nonzero.
  EXPECT_EQ(mfptest::Copy(Priv().wWatermark), static_cast<WORD>(ItemData(list)[1]));
  EXPECT_NE(mfptest::Copy(Priv().wWatermark), 0);
  std::string text;
  // Reads at most 32 characters, stopping at the first zero, so the stored name can be compared
  // with the row's text.
  for (int i = 0; i < 32 && Priv().szWatermark[i]; ++i) text += static_cast<char>(Priv().szWatermark[i]);
  EXPECT_EQ(text, items[1]);
  ASSERT_TRUE(ui::Click(Item(setup, IDC_WM_FIRST_PAGE)));
  EXPECT_EQ(mfptest::Copy(Priv().bWmFirstPageOnly), 1u);
  ASSERT_TRUE(ui::Choose(list, 0));
  EXPECT_EQ(mfptest::Copy(Priv().wWatermark), 0);
  EXPECT_EQ(mfptest::Copy(Priv().szWatermark[0]), 0);
}

TEST_F(PagesTest, PreviewModeButtonsSwapThePictures) {
  OpenSheet();
  HWND paper = Page(pxlui::PAGE_PAPER);
  EXPECT_TRUE(ui::IsVisible(Item(paper, IDC_LAYOUT_PREVIEW)));
  EXPECT_FALSE(ui::IsVisible(Item(paper, IDC_PRINTER_PICTURE)));
  ASSERT_TRUE(ui::Click(Item(paper, IDC_PREVIEW_PRINTER)));
  // The printer preview stores mode 1, hides the layout preview and the paper name, and shows the
  // printer picture.
  EXPECT_EQ(mfptest::Copy(Priv().wPreviewMode), 1);
  EXPECT_FALSE(ui::IsVisible(Item(paper, IDC_LAYOUT_PREVIEW)));
  EXPECT_FALSE(ui::IsVisible(Item(paper, IDC_PAPER_NAME)));
  EXPECT_TRUE(ui::IsVisible(Item(paper, IDC_PRINTER_PICTURE)));
  HWND quality = Page(pxlui::PAGE_QUALITY);
  // The preview mode is kept in the record, so the Quality page shows the same picture with its
  // button checked.
  EXPECT_TRUE(ui::IsVisible(Item(quality, IDC_PRINTER_PICTURE)));
  EXPECT_EQ(ui::CheckState(Item(quality, IDC_PREVIEW_PRINTER)), BST_CHECKED);
}
