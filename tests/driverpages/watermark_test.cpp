// The watermark editor opened from the Setup page: choosing, adding,
// renaming, deleting, placing, and what OK and Cancel leave in printer data.
#include <string>

#include "fixture.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "copy_value.h"

namespace {

// Copies at most 32 characters, stopping at the first zero and casting each one to char, so only
// plain ASCII text compares as written.
std::string Narrow(const WCHAR* text) {
  std::string out;
  for (int i = 0; i < 32 && text[i] != 0; ++i) out += static_cast<char>(text[i]);
  return out;
}

// Answers the text dialog with `text`.
void AnswerName(const char* title, const char* text) {
  // Must be called before the click that opens the dialog titled `title`. The existing name is
  // selected so the typed text replaces it before OK is clicked.
  ui::OnDialog(title, [text](HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_WM_NAME);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    ui::Type(edit, text);
    ui::Click(GetDlgItem(dialog, IDOK));
  });
}

}  // namespace

TEST_F(PagesTest, WatermarkEditorEditsAndSaves) {
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  DWORD firstId = 0;
  DWORD addedId = 0;
  ui::OnDialog("Watermarks", [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_WM_LIST);
    // Row 0 is "<None>", followed by at least one stored watermark. While None is chosen, Delete
    // and the angle bar are disabled.
    EXPECT_EQ(ui::Items(list)[0], "<None>");
    EXPECT_GE(ui::Items(list).size(), 2u);
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_WM_DELETE)));
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_WM_ANGLE_BAR)));
    // Picking a row sets the record's watermark id and text at once, before the editor's OK.
    ui::SelectRow(list, 1);
    firstId = Priv().wWatermark;
    EXPECT_NE(firstId, 0u);
    EXPECT_EQ(Narrow(Priv().szWatermark), ui::Items(list)[1]);
    EXPECT_TRUE(ui::IsEnabled(GetDlgItem(dialog, IDC_WM_ANGLE_BAR)));
    // Default records are centred: the offset bars wait for the box to clear.
    EXPECT_EQ(ui::CheckState(GetDlgItem(dialog, IDC_WM_CENTRED)), BST_CHECKED);
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_WM_HORIZONTAL_BAR)));
    // The angle shows in degrees here and is stored in tenths, so 45 becomes the lfEscapement of
    // 450 checked after OK.
    ui::Scroll(GetDlgItem(dialog, IDC_WM_ANGLE_BAR), SB_THUMBTRACK, 45);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_WM_ANGLE)), "45");
    // One page step to the right puts the darkness at 2, the value stored after OK.
    ui::Scroll(GetDlgItem(dialog, IDC_WM_DARKNESS_BAR), SB_PAGERIGHT);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_WM_DARKNESS)), "2");
    ui::Click(GetDlgItem(dialog, IDC_WM_CENTRED));
    EXPECT_TRUE(ui::IsEnabled(GetDlgItem(dialog, IDC_WM_HORIZONTAL_BAR)));
    // Ten line steps give +1.0" and a stored sOffsetX of 10, so each step is a tenth of an inch
    // and offsets are kept in tenths. The page step up on the vertical bar gives -1.7", stored as
    // -17.
    for (int i = 0; i < 10; ++i) ui::Scroll(GetDlgItem(dialog, IDC_WM_HORIZONTAL_BAR), SB_LINEDOWN);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_WM_HORIZONTAL)), "+1.0\"");
    ui::Scroll(GetDlgItem(dialog, IDC_WM_VERTICAL_BAR), SB_PAGEUP);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_WM_VERTICAL)), "-1.7\"");

    // Added: chosen for the document, bars back at 0.
    AnswerName("New Watermark", "PROOF  ");
    ui::Click(GetDlgItem(dialog, IDC_WM_ADD));
    addedId = Priv().wWatermark;
    EXPECT_NE(addedId, firstId);
    EXPECT_EQ(Narrow(Priv().szWatermark), "PROOF");  // trailing blanks dropped
    EXPECT_EQ(ui::Items(list)[static_cast<size_t>(ui::Selection(list))], "PROOF");
    // The new watermark starts with the angle at 0 and, as the checks after OK show, centred.
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_WM_ANGLE)), "0");

    // Renamed by double-click: still the document's watermark.
    AnswerName("Watermark Text", "PROOF COPY");
    // Double-clicking the selected row opens the rename dialog; the id stays the same and only the
    // text changes.
    ui::DoubleClickRow(list, ui::Selection(list));
    EXPECT_EQ(mfptest::Copy(Priv().wWatermark), addedId);
    EXPECT_EQ(Narrow(Priv().szWatermark), "PROOF COPY");
    const std::string path = PictureDir() + "/watermarks.png";
    EXPECT_TRUE(ui::RenderToPng(dialog, path.c_str()));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ASSERT_TRUE(ui::Click(Item(setup, IDC_WATERMARK_EDIT)));
  WATERMARK stored{};
  // OK wrote every edit made to the first watermark into printer data.
  ASSERT_TRUE(ReadWatermark(printer_, firstId, &stored));
  EXPECT_EQ(mfptest::Copy(stored.lf.lfEscapement), 450);
  EXPECT_EQ(mfptest::Copy(stored.lDarkness), 2);
  EXPECT_EQ(mfptest::Copy(stored.bCentered), 0u);
  EXPECT_EQ(mfptest::Copy(stored.sOffsetX), 10);
  EXPECT_EQ(mfptest::Copy(stored.sOffsetY), -17);
  ASSERT_TRUE(ReadWatermark(printer_, addedId, &stored));
  EXPECT_EQ(Narrow(stored.szText), "PROOF COPY");
  EXPECT_EQ(mfptest::Copy(stored.bCentered), 1u);
  // The Setup page shows the new watermark chosen.
  HWND list = Item(setup, IDC_WATERMARK);
  // The Setup page's list is refreshed so that it selects the renamed watermark.
  EXPECT_EQ(ui::Items(list)[static_cast<size_t>(ui::Selection(list))], "PROOF COPY");
  EXPECT_EQ(mfptest::Copy(Priv().wWatermark), addedId);
}

TEST_F(PagesTest, WatermarkEditorCancelKeepsPrinterData) {
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  // The editor's list holds the "<None>" row plus one row per stored watermark. After one add it
  // therefore has before + 2 rows, and the added watermark is row before + 1.
  const int before = LoadWatermarks(printer_, context->szPrinterName);
  ui::OnDialog("Watermarks", [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_WM_LIST);
    AnswerName("New Watermark", "TEMP");
    ui::Click(GetDlgItem(dialog, IDC_WM_ADD));
    EXPECT_EQ(static_cast<int>(ui::Items(list).size()), before + 2);
    // Deleting the last item moves the selection to the one before it.
    ui::SelectRow(list, before + 1);
    ui::Click(GetDlgItem(dialog, IDC_WM_DELETE));
    // The newly selected row's watermark becomes the record's, so its id is non-zero.
    EXPECT_EQ(ui::Selection(list), before);
    EXPECT_NE(mfptest::Copy(Priv().wWatermark), 0);
    ui::Click(GetDlgItem(dialog, IDCANCEL));
  });
  ASSERT_TRUE(ui::Click(Item(setup, IDC_WATERMARK_EDIT)));
  // Cancel puts the record's id back to 0 and leaves the stored count unchanged, and the Setup
  // list still shows before + 1 rows.
  EXPECT_EQ(mfptest::Copy(Priv().wWatermark), 0);
  EXPECT_EQ(LoadWatermarks(printer_, context->szPrinterName), before);
  EXPECT_EQ(static_cast<int>(ui::Items(Item(setup, IDC_WATERMARK)).size()), before + 1);
}

// The font dialog starts from the record's font in screen pixels and the
// chosen size comes back in points.
TEST_F(PagesTest, WatermarkFontComesBackInPoints) {
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  DWORD id = 0;
  std::string face;
  ui::OnDialog("Watermarks", [&](HWND dialog) {
    ui::SelectRow(GetDlgItem(dialog, IDC_WM_LIST), 1);
    id = Priv().wWatermark;
    ui::OnDialog("Watermark Font", [&face](HWND font) {
      // The record's font reads as 48 in the font dialog. Choosing 72 stores an lfHeight of -72,
      // where a negative LOGFONT height means character height.
      EXPECT_EQ(ui::Text(GetDlgItem(font, IDC_FONT_SIZE)), "48");
      face = ui::Text(GetDlgItem(font, IDC_FONT_NAME));
      EXPECT_TRUE(ui::Choose(GetDlgItem(font, IDC_FONT_SIZE), "72"));
      ui::Click(GetDlgItem(font, IDOK));
    });
    ui::Click(GetDlgItem(dialog, IDC_WM_FONT));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ASSERT_TRUE(ui::Click(Item(setup, IDC_WATERMARK_EDIT)));
  WATERMARK stored{};
  ASSERT_TRUE(ReadWatermark(printer_, id, &stored));
  EXPECT_EQ(mfptest::Copy(stored.lf.lfHeight), -72);
  // The face name comes back unchanged from the font dialog.
  EXPECT_EQ(Narrow(stored.lf.lfFaceName), face);
}
