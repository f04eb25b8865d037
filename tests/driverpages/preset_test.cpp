// The Easy Set box: saving the working record under a name, choosing it
// back, the overwrite question, and deleting.
#include <string>

#include "fixture.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/msgbox.h"
#include "copy_value.h"

namespace {

std::string Utf8(const WCHAR* text) {
  std::string out;
  for (int i = 0; text[i] != 0; ++i) out += static_cast<char>(text[i]);
  return out;
}

}  // namespace

TEST_F(PagesTest, PresetSaveChooseOverwriteAndDelete) {
  OpenSheet();
  HWND setup = Page(pxlui::PAGE_SETUP);
  HWND box = Item(setup, IDC_PRESET);
  HWND button = Item(setup, IDC_PRESET_BUTTON);
  // Fresh defaults match the first item, which cannot be deleted.
  EXPECT_EQ(ui::Selection(box), 0);
  EXPECT_EQ(mfptest::Copy(Priv().lEasySet), 0);
  EXPECT_FALSE(ui::IsEnabled(button));

  ASSERT_TRUE(ui::Choose(Item(setup, IDC_NUP), 1));
  const std::string modified = ui::Text(box);
  EXPECT_EQ(mfptest::Copy(Priv().lEasySet), -1);
  EXPECT_TRUE(ui::IsEnabled(button));
  EXPECT_NE(modified, ui::Items(box)[0]);

  // Typing a name and saving stores the working record under a new id.
  SetFocus(box);
  SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  ASSERT_TRUE(ui::Type(box, "Two up"));
  EXPECT_EQ(mfptest::Copy(context->wPresetState), pxlui::PRESET_TYPING);
  ASSERT_TRUE(ui::Click(button));
  const LONG id = Priv().lEasySet;
  EXPECT_GT(id, 0);
  PRESETENTRY presets[MAX_PRESETS];
  ASSERT_EQ(ListPresets(printer_, presets), 1);
  EXPECT_EQ(mfptest::Copy(presets[0].dwId), static_cast<DWORD>(id));
  EXPECT_EQ(Utf8(presets[0].szName), "Two up");
  PXLDEVMODE stored{};
  WCHAR name[PRESET_NAME_CHARS];
  ASSERT_TRUE(ReadPreset(printer_, static_cast<DWORD>(id), &stored, name));
  EXPECT_EQ(mfptest::Copy(stored.priv.w2Up4Up), 1);
  EXPECT_EQ(ui::Text(box), "Two up");

  // Changed again, then the preset chosen: its settings come back, trays stay.
  ASSERT_TRUE(ui::Choose(Item(setup, IDC_NUP), 3));
  Priv().wOptionCassette = 4;
  EXPECT_EQ(ui::Text(box), modified);
  ASSERT_TRUE(ui::Choose(box, "Two up"));
  EXPECT_EQ(mfptest::Copy(Priv().w2Up4Up), 1);
  EXPECT_EQ(mfptest::Copy(Priv().wOptionCassette), 4);
  EXPECT_EQ(mfptest::Copy(Priv().lEasySet), id);
  EXPECT_EQ(ui::Selection(Item(setup, IDC_NUP)), 1);

  // The same name again asks first; No leaves the stored preset as it was.
  ASSERT_TRUE(ui::Choose(Item(setup, IDC_NUP), 2));
  SetFocus(box);
  SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  ASSERT_TRUE(ui::Type(box, "Two up"));
  ui::ExpectMessageBox(IDNO);
  ASSERT_TRUE(ui::Click(button));
  const auto boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].type & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
  ASSERT_TRUE(ReadPreset(printer_, static_cast<DWORD>(id), &stored, name));
  EXPECT_EQ(mfptest::Copy(stored.priv.w2Up4Up), 1);

  // Chosen on another page, the preset shows there too; deleting removes it.
  ASSERT_TRUE(ui::Choose(box, "Two up"));
  HWND paper = Page(pxlui::PAGE_PAPER);
  EXPECT_EQ(ui::Text(Item(paper, IDC_PRESET)), "Two up");
  ASSERT_TRUE(ui::Click(Item(paper, IDC_PRESET_BUTTON)));
  EXPECT_EQ(ListPresets(printer_, presets), 0);
  EXPECT_EQ(mfptest::Copy(Priv().lEasySet), -1);
  EXPECT_FALSE(ui::IsEnabled(Item(paper, IDC_PRESET_BUTTON)));
  EXPECT_EQ(ui::Items(Item(paper, IDC_PRESET)).size(), 1u);
}
