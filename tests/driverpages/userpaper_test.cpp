// The UserPaper editor opened from the Paper page: new entries, sizes typed
// and clamped, unit changes, names, and what OK, Cancel and the close box keep.
#include <string>

#include "fixture.h"
#include "printsettings/papers.h"
#include "printsettings/userpaper.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "copy_value.h"

namespace {

// Focuses the field, selects all, then types, so the text replaces the field's whole content.
void Retype(HWND edit, const char* text) {
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  ui::Type(edit, text);
}

}  // namespace

class UserPaperTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // Both calls run before every test body in this class, so each test opens the sheet under the
    // same locale and stored settings.
    SetLocale("49", "0");  // metric
    SetDefaultSettings(printer_, context->szPrinterName, &context->devmode);
  }
};

TEST_F(UserPaperTest, NewEntryIsStoredAndChosen) {
  OpenSheet();
  HWND paper = Page(pxlui::PAGE_PAPER);
  std::string shownName;
  ui::OnDialog("Custom Paper Sizes", [&](HWND dialog) {
    // With no entries stored, Edit is disabled and New is enabled.
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_UP_EDIT)));
    EXPECT_TRUE(ui::IsEnabled(GetDlgItem(dialog, IDC_UP_NEW)));
    ui::Click(GetDlgItem(dialog, IDC_UP_NEW));
    shownName = ui::Text(GetDlgItem(dialog, IDC_UP_NAME));
    // A new entry opens at 90.0 by 140.0 mm, the lower ends of the width and length ranges. OK and
    // the list stay disabled until the entry is stored.
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_UP_WIDTH)), "90.0");
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_UP_LENGTH)), "140.0");
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_UP_WIDTH_RANGE)), "(90.0 - 297.0)");
    EXPECT_EQ(ui::CheckState(GetDlgItem(dialog, IDC_UP_MILLIMETRES)), BST_CHECKED);
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_UP_LIST)));
    // 500 is above the 297.0 top of the width range and is clamped to 297.0; 200.26 is rounded to
    // one decimal, giving 200.3.
    Retype(GetDlgItem(dialog, IDC_UP_WIDTH), "500");
    Retype(GetDlgItem(dialog, IDC_UP_LENGTH), "200.26");
    Retype(GetDlgItem(dialog, IDC_UP_NAME), "Card");
    ui::Click(GetDlgItem(dialog, IDC_UP_STORE));
    const auto lines = ui::Items(GetDlgItem(dialog, IDC_UP_LIST));
    EXPECT_EQ(lines.size(), 1u);
    if (!lines.empty()) {
      EXPECT_EQ(lines[0].rfind("Card", 0), 0u);
      EXPECT_NE(lines[0].find("(297.0 x 200.3 mm)"), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(ui::IsEnabled(GetDlgItem(dialog, IDOK)));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ASSERT_TRUE(ui::Click(Item(paper, IDC_USERPAPER)));
  // The suggested name ends in "-0", taken from the first free slot.
  EXPECT_EQ(shownName.substr(shownName.size() - 2), "-0");  // named after the first free slot
  // OK makes the new paper the record's paper size and sets lEasySet to -1.
  EXPECT_EQ(mfptest::Copy(Record().dm.dmPaperSize), FIRST_USERPAPER_ID);
  EXPECT_EQ(mfptest::Copy(Priv().lEasySet), -1);
  ASSERT_EQ(LoadUserPapers(printer_), 1);
  EXPECT_EQ(mfptest::Copy(g_UserPapers[0].wPaperId), FIRST_USERPAPER_ID);
  EXPECT_EQ(mfptest::Copy(g_UserPapers[0].wMetric), 1);
  // Millimetre entries are kept in tenths of a millimetre: 297.0 mm is stored as 2970 and 200.3 mm
  // as 2003.
  EXPECT_EQ(mfptest::Copy(g_UserPapers[0].dwWidth), 2970u);
  EXPECT_EQ(mfptest::Copy(g_UserPapers[0].dwLength), 2003u);
  // The Paper list's item data holds paper ids; the new id must be in it and be the selected one.
  EXPECT_TRUE(Contains(ItemData(Item(paper, IDC_PAPER)), FIRST_USERPAPER_ID));
  EXPECT_EQ(ItemData(Item(paper, IDC_PAPER))[ui::Selection(Item(paper, IDC_PAPER))], FIRST_USERPAPER_ID);
}

TEST_F(UserPaperTest, UnitsNamesAndCancel) {
  // Entry 276 is metric, 210.0 by 297.0 mm. Entry 278 is in inches, and its 400 and 600 show as
  // 4.00 x 6.00 in, so inch entries keep hundredths of an inch.
  StoreUserPapers({mfptest::MakeUserPaper(276, "A4 custom", 1, 2100, 2970),
                   mfptest::MakeUserPaper(278, "Label", 0, 400, 600)});
  OpenSheet();
  HWND paper = Page(pxlui::PAGE_PAPER);
  const short opening = Record().dm.dmPaperSize;
  ui::OnDialog("Custom Paper Sizes", [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_UP_LIST);
    ASSERT_EQ(ui::Items(list).size(), 2u);
    EXPECT_NE(ui::Items(list)[1].find("(4.00 x 6.00 in)"), std::string::npos) << ui::Items(list)[1];
    ui::SelectRow(list, 0);
    ui::Click(GetDlgItem(dialog, IDC_UP_EDIT));
    ui::Click(GetDlgItem(dialog, IDC_UP_INCHES));
    // Switching units converts the fields: 210.0 / 25.4 = 8.267 shows as 8.27, 297.0 / 25.4 =
    // 11.693 as 11.69, and the 140.0 mm length minimum as 5.51.
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_UP_WIDTH)), "8.27");
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_UP_LENGTH)), "11.69");
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_UP_LENGTH_RANGE)), "(5.51 - 17.00)");
    // The arrows step the last digit and stop at the range's end.
    ui::Scroll(GetDlgItem(dialog, IDC_UP_LENGTH_ARROWS), SB_LINEUP);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_UP_LENGTH)), "11.70");
    ui::Scroll(GetDlgItem(dialog, IDC_UP_WIDTH_ARROWS), SB_LINEUP);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_UP_WIDTH)), "8.28");
    // 11.69 in is the 297.0 mm width maximum, so a further step up leaves the value unchanged.
    Retype(GetDlgItem(dialog, IDC_UP_WIDTH), "11.69");
    ui::Scroll(GetDlgItem(dialog, IDC_UP_WIDTH_ARROWS), SB_LINEUP);
    EXPECT_EQ(ui::Text(GetDlgItem(dialog, IDC_UP_WIDTH)), "11.69");
    // Another entry's name cannot be taken; an empty one neither.
    Retype(GetDlgItem(dialog, IDC_UP_NAME), "Label");
    EXPECT_FALSE(ui::IsEnabled(GetDlgItem(dialog, IDC_UP_STORE)));
    Retype(GetDlgItem(dialog, IDC_UP_NAME), "Letterhead");
    EXPECT_TRUE(ui::IsEnabled(GetDlgItem(dialog, IDC_UP_STORE)));
    ui::Click(GetDlgItem(dialog, IDC_UP_STORE));
    // The stored edit shows in the list, but after Cancel nothing reaches printer data and the
    // record keeps its opening paper.
    EXPECT_NE(ui::Items(list)[0].find("(11.69 x 11.70 in)"), std::string::npos) << ui::Items(list)[0];
    ui::Click(GetDlgItem(dialog, IDCANCEL));
  });
  ASSERT_TRUE(ui::Click(Item(paper, IDC_USERPAPER)));
  EXPECT_EQ(mfptest::Copy(Record().dm.dmPaperSize), opening);
  ASSERT_EQ(LoadUserPapers(printer_), 2);  // nothing saved
  EXPECT_EQ(mfptest::Copy(g_UserPapers[0].dwWidth), 2100u);

  // New then given up leaves nothing; Remove and OK saves the rest.
  ui::OnDialog("Custom Paper Sizes", [&](HWND dialog) {
    // Give Up after New adds no row.
    ui::Click(GetDlgItem(dialog, IDC_UP_NEW));
    ui::Click(GetDlgItem(dialog, IDC_UP_GIVE_UP));
    EXPECT_EQ(ui::Items(GetDlgItem(dialog, IDC_UP_LIST)).size(), 2u);
    ui::SelectRow(GetDlgItem(dialog, IDC_UP_LIST), 0);
    // Removing row 0 drops entry 276. OK then saves only 278, and the record ends with 278 as its
    // paper size.
    ui::Click(GetDlgItem(dialog, IDC_UP_REMOVE));
    ui::Click(GetDlgItem(dialog, IDOK));
  });
  ASSERT_TRUE(ui::Click(Item(paper, IDC_USERPAPER)));
  ASSERT_EQ(LoadUserPapers(printer_), 1);
  EXPECT_EQ(mfptest::Copy(g_UserPapers[0].wPaperId), 278);
  EXPECT_EQ(mfptest::Copy(Record().dm.dmPaperSize), 278);
}
