// The gallery: each dialog of the gallery's script, its controls put in
// their states, rendered to one PNG per control kind; the pixels that tell
// one look from another are checked in the pictures.
#include <array>

#include "fixture.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The classic check mark, 7 x 7, as DrawFrameControl draws it.
constexpr std::array<const char*, 7> kCheck = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

// A dotted focus rectangle inverts every other pixel of its line: on the
// button face that gives the face's complement.
COLORREF Inverted(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

// The top-left pixel of a check box's or radio button's 13-pixel mark.
POINT MarkOrigin(const RECT& control) {
  return POINT{control.left, control.top + (control.bottom - control.top - 13) / 2};
}

}  // namespace

TEST_F(GalleryTest, PushButtonsShowRaisedPressedDefaultFocusedAndDisabledLooks) {
  HWND dialog = Open(IDD_BUTTONS);
  ASSERT_NE(dialog, nullptr);
  SendDlgItemMessageW(dialog, IDC_PUSH_PRESSED, BM_SETSTATE, TRUE, 0);
  CheckDlgButton(dialog, IDC_PUSH_LIKE, BST_CHECKED);
  // An 8 x 4 picture: a black left half and a red right half.
  std::array<DWORD, 32> bits{};
  for (int i = 0; i < 32; ++i) bits[static_cast<std::size_t>(i)] = (i % 8) < 4 ? 0xFF000000u : 0xFFFF0000u;
  HBITMAP picture = CreateBitmap(8, 4, 1, 32, bits.data());
  for (const int id : {IDC_PUSH_IMAGE, IDC_PUSH_IMAGE_DISABLED})
    SendDlgItemMessageW(dialog, id, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
  const RECT def = Where(dialog, IDC_PUSH_DEFAULT);
  {
    // Focus away from the push buttons: the default button has a black
    // frame around its raised edge.
    SetFocus(GetDlgItem(dialog, IDC_PUSH_LIKE));
    Png png(Render(dialog, "buttons-default"));
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.At(def.left, def.top), Sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(png.At(def.right - 1, def.top), Sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(png.At(def.left + 1, def.top + 1), Sys(COLOR_BTNHIGHLIGHT));
  }
  // A focused push button takes the frame from the default one.
  SetFocus(GetDlgItem(dialog, IDC_PUSH_FOCUSED));
  Png png(Render(dialog, "buttons"));
  ASSERT_TRUE(png.ok());
  EXPECT_EQ(png.At(def.left, def.top), Sys(COLOR_BTNHIGHLIGHT));

  // Raised: white and light grey above, dark shadow and shadow below.
  const RECT normal = Where(dialog, IDC_PUSH_NORMAL);
  EXPECT_EQ(png.At(normal.left, normal.top), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(png.At(normal.left + 1, normal.top + 1), Sys(COLOR_3DLIGHT));
  EXPECT_EQ(png.At(normal.right - 1, normal.bottom - 1), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(png.At(normal.right - 2, normal.bottom - 2), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(png.At(normal.left + 3, normal.top + 3), Sys(COLOR_BTNFACE));

  // Pressed without the focus: the edge turns sunken.
  const RECT pressed = Where(dialog, IDC_PUSH_PRESSED);
  EXPECT_EQ(png.At(pressed.left, pressed.top), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(png.At(pressed.right - 1, pressed.bottom - 1), Sys(COLOR_BTNHIGHLIGHT));

  // Focused: framed, with a dotted rectangle four pixels in.
  const RECT focused = Where(dialog, IDC_PUSH_FOCUSED);
  EXPECT_EQ(png.At(focused.left, focused.top), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(png.At(focused.left + 4, focused.top + 4), Inverted(Sys(COLOR_BTNFACE)));
  EXPECT_EQ(png.At(focused.left + 5, focused.top + 4), Sys(COLOR_BTNFACE));
  EXPECT_EQ(png.At(focused.left + 6, focused.top + 4), Inverted(Sys(COLOR_BTNFACE)));
  EXPECT_EQ(png.At(focused.left + 4, focused.bottom - 5), Inverted(Sys(COLOR_BTNFACE)));
  EXPECT_EQ(Count(png, normal, Inverted(Sys(COLOR_BTNFACE))), 0);

  // Disabled: the label embossed, white under grey, nothing black inside.
  const RECT disabled = Where(dialog, IDC_PUSH_DISABLED);
  const RECT inside{disabled.left + 3, disabled.top + 3, disabled.right - 3, disabled.bottom - 3};
  EXPECT_GT(Count(png, inside, Sys(COLOR_GRAYTEXT)), 10);
  EXPECT_GT(Count(png, inside, Sys(COLOR_BTNHIGHLIGHT)), 10);
  EXPECT_EQ(Count(png, inside, kBlack), 0);
  EXPECT_GT(Count(png, RECT{normal.left + 3, normal.top + 3, normal.right - 3, normal.bottom - 3}, kBlack), 10);

  // A checked push-like box is down, its face dithered white and grey.
  const RECT like = Where(dialog, IDC_PUSH_LIKE);
  const COLORREF a = png.At(like.left + 3, like.top + 3), b = png.At(like.left + 4, like.top + 3);
  EXPECT_TRUE((a == kWhite && b == Sys(COLOR_BTNFACE)) || (a == Sys(COLOR_BTNFACE) && b == kWhite));
  EXPECT_EQ(png.At(like.left, like.top), Sys(COLOR_3DDKSHADOW));

  // Picture buttons show the picture centred; disabled, its dark pixels embossed.
  const RECT image = Where(dialog, IDC_PUSH_IMAGE);
  EXPECT_EQ(Count(png, image, RGB(255, 0, 0)), 16);
  EXPECT_EQ(Count(png, image, kBlack), 16);
  const RECT off = Where(dialog, IDC_PUSH_IMAGE_DISABLED);
  EXPECT_EQ(Count(png, off, RGB(255, 0, 0)), 0);
  EXPECT_EQ(Count(png, off, kBlack), 0);
  const RECT inner{off.left + 3, off.top + 3, off.right - 3, off.bottom - 3};
  EXPECT_GE(Count(png, inner, Sys(COLOR_GRAYTEXT)), 12);
  DestroyWindow(dialog);
  DeleteObject(picture);
}

TEST_F(GalleryTest, CheckBoxesShowTheCheckMarkTheGreyStateAndTheSunkenBox) {
  HWND dialog = Open(IDD_CHECKS);
  ASSERT_NE(dialog, nullptr);
  CheckDlgButton(dialog, IDC_CHECK_ON, BST_CHECKED);
  CheckDlgButton(dialog, IDC_CHECK_GREY, BST_INDETERMINATE);
  CheckDlgButton(dialog, IDC_CHECK_DISABLED_ON, BST_CHECKED);
  SendDlgItemMessageW(dialog, IDC_CHECK_PRESSED, BM_SETSTATE, TRUE, 0);
  SetFocus(GetDlgItem(dialog, IDC_CHECK_FOCUSED));
  // Pressing took no focus away: the focused box keeps it.
  Png png(Render(dialog, "checkboxes"));
  ASSERT_TRUE(png.ok());

  // Inside the 13-pixel sunken box, the 7 x 7 mark sits 3 pixels in.
  struct Case {
    int id;
    COLORREF mark;      // colour of the mark's pixels
    COLORREF field;     // colour around the mark (CLR_INVALID: dithered)
    bool checked;
  } cases[] = {
      {IDC_CHECK_OFF, kWhite, kWhite, false},
      {IDC_CHECK_ON, kBlack, kWhite, true},
      {IDC_CHECK_GREY, Sys(COLOR_BTNSHADOW), CLR_INVALID, true},
      {IDC_CHECK_PRESSED, Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE), false},
      {IDC_CHECK_DISABLED, Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE), false},
      {IDC_CHECK_DISABLED_ON, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const POINT o = MarkOrigin(Where(dialog, c.id));
    EXPECT_EQ(png.At(o.x, o.y), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(png.At(o.x + 1, o.y + 1), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(png.At(o.x + 12, o.y + 12), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(png.At(o.x + 11, o.y + 11), Sys(COLOR_3DLIGHT));
    int wrong = 0;
    for (int j = 0; j < 7; ++j)
      for (int i = 0; i < 7; ++i) {
        const COLORREF p = png.At(o.x + 3 + i, o.y + 3 + j);
        if (kCheck[j][i] == 'X' && c.checked) wrong += p != c.mark;
        else if (c.field == CLR_INVALID) wrong += p != kWhite && p != Sys(COLOR_BTNFACE);
        else wrong += p != c.field;
      }
    EXPECT_EQ(wrong, 0);
  }
  // The focused box has its dotted rectangle around the label, the others none.
  const RECT focused = Where(dialog, IDC_CHECK_FOCUSED);
  EXPECT_GT(Count(png, RECT{focused.left + 13, focused.top, focused.right, focused.bottom}, Inverted(Sys(COLOR_BTNFACE))),
            10);
  const RECT other = Where(dialog, IDC_CHECK_ON);
  EXPECT_EQ(Count(png, other, Inverted(Sys(COLOR_BTNFACE))), 0);
  DestroyWindow(dialog);
}

TEST_F(GalleryTest, RadioButtonsAreRoundWithADotWhenChecked) {
  HWND dialog = Open(IDD_RADIOS);
  ASSERT_NE(dialog, nullptr);
  CheckRadioButton(dialog, IDC_RADIO_OFF, IDC_RADIO_ON, IDC_RADIO_ON);
  CheckDlgButton(dialog, IDC_RADIO_DISABLED_ON, BST_CHECKED);
  SendDlgItemMessageW(dialog, IDC_RADIO_PRESSED, BM_SETSTATE, TRUE, 0);
  SetFocus(GetDlgItem(dialog, IDC_RADIO_FOCUSED));
  Png png(Render(dialog, "radiobuttons"));
  ASSERT_TRUE(png.ok());

  struct Case {
    int id;
    COLORREF centre;  // the middle four pixels
    COLORREF inside;  // inside the ring, off the dot
  } cases[] = {
      {IDC_RADIO_OFF, kWhite, kWhite},
      {IDC_RADIO_ON, kBlack, kWhite},
      {IDC_RADIO_PRESSED, Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE)},
      {IDC_RADIO_DISABLED, Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE)},
      {IDC_RADIO_DISABLED_ON, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const POINT o = MarkOrigin(Where(dialog, c.id));
    // A circle, not a square: the corners of its 12 x 12 box are the dialog's.
    for (const POINT corner : {POINT{0, 0}, POINT{11, 0}, POINT{0, 11}, POINT{11, 11}})
      EXPECT_EQ(png.At(o.x + corner.x, o.y + corner.y), Sys(COLOR_BTNFACE));
    // The two-tone ring: shadow and dark shadow on the left, white and light on the right.
    EXPECT_EQ(png.At(o.x, o.y + 5), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(png.At(o.x + 1, o.y + 5), Sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(png.At(o.x + 11, o.y + 6), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(png.At(o.x + 10, o.y + 6), Sys(COLOR_3DLIGHT));
    for (const POINT p : {POINT{5, 5}, POINT{6, 5}, POINT{5, 6}, POINT{6, 6}})
      EXPECT_EQ(png.At(o.x + p.x, o.y + p.y), c.centre);
    // The dot is round too: its corners and the ring's inside are clear.
    EXPECT_EQ(png.At(o.x + 4, o.y + 4), c.inside);
    EXPECT_EQ(png.At(o.x + 3, o.y + 6), c.inside);
  }
  DestroyWindow(dialog);
}

TEST_F(GalleryTest, TextAndGroupBoxesEmbossWhenDisabled) {
  HWND dialog = Open(IDD_STATICS);
  ASSERT_NE(dialog, nullptr);
  Png png(Render(dialog, "statics"));
  ASSERT_TRUE(png.ok());

  const RECT text = Where(dialog, IDC_TEXT), disabled = Where(dialog, IDC_TEXT_DISABLED);
  EXPECT_GT(Count(png, text, kBlack), 10);
  EXPECT_EQ(Count(png, text, kWhite), 0);
  EXPECT_EQ(Count(png, disabled, kBlack), 0);
  EXPECT_GT(Count(png, disabled, Sys(COLOR_GRAYTEXT)), 10);
  // The emboss: white pixels one down and right of grey ones.
  int offset = 0;
  for (int y = disabled.top; y < disabled.bottom; ++y)
    for (int x = disabled.left; x < disabled.right; ++x)
      offset += png.At(x, y) == Sys(COLOR_GRAYTEXT) && png.At(x + 1, y + 1) == kWhite;
  EXPECT_GT(offset, 5);

  // The group box's etched frame: a shadow line over a white one, broken
  // where the caption sits.
  const RECT group = Where(dialog, IDC_GROUP);
  int top = -1;
  for (int y = group.top; y < group.bottom && top < 0; ++y)
    if (png.At(group.left + 3, y) == Sys(COLOR_BTNSHADOW)) top = y;
  ASSERT_GT(top, group.top);
  EXPECT_EQ(png.At(group.left + 3, top + 1), kWhite);
  EXPECT_EQ(png.At(group.right - 4, top), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(png.At(group.left, top + 5), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(png.At(group.left + 1, top + 5), kWhite);
  int broken = 0;
  for (int x = group.left + 10; x < group.left + 30; ++x) broken += png.At(x, top) != Sys(COLOR_BTNSHADOW);
  EXPECT_GT(broken, 15);

  // The sunken static: shadow above, white below.
  const RECT sunken = Where(dialog, IDC_SUNKEN);
  EXPECT_EQ(png.At(sunken.left + 5, sunken.top), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(png.At(sunken.left + 5, sunken.bottom - 1), kWhite);
  DestroyWindow(dialog);
}

TEST_F(GalleryTest, EditFieldsAreSunkenAndShowTheirSelection) {
  HWND dialog = Open(IDD_EDITS);
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextW(dialog, IDC_EDIT_NORMAL, u"Plain text");
  SetDlgItemTextW(dialog, IDC_EDIT_SELECTED, u"Selected text");
  SetDlgItemTextW(dialog, IDC_EDIT_READONLY, u"Read-only");
  SetDlgItemTextW(dialog, IDC_EDIT_DISABLED, u"Disabled");
  SetDlgItemTextW(dialog, IDC_EDIT_PASSWORD, u"secret");
  SetDlgItemTextW(dialog, IDC_EDIT_MULTI, u"Several lines of text that wrap in the field");
  SetDlgItemTextW(dialog, IDC_EDIT_SCROLLED, u"One\r\nTwo\r\nThree\r\nFour\r\nFive\r\nSix");
  SetFocus(GetDlgItem(dialog, IDC_EDIT_SELECTED));
  SendDlgItemMessageW(dialog, IDC_EDIT_SELECTED, EM_SETSEL, 0, 8);
  // "lines of text that wrap": across the multi-line field's first line end.
  SendDlgItemMessageW(dialog, IDC_EDIT_MULTI, EM_SETSEL, 8, 31);
  Png png(Render(dialog, "edits"));
  ASSERT_TRUE(png.ok());

  const RECT normal = Where(dialog, IDC_EDIT_NORMAL);
  EXPECT_EQ(png.At(normal.left, normal.top), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(png.At(normal.left + 1, normal.top + 1), Sys(COLOR_3DDKSHADOW));
  EXPECT_EQ(png.At(normal.right - 1, normal.bottom - 1), kWhite);
  EXPECT_EQ(png.At(normal.right - 2, normal.bottom - 2), Sys(COLOR_3DLIGHT));
  EXPECT_EQ(png.At(normal.right - 4, normal.top + 4), kWhite);
  EXPECT_EQ(Count(png, normal, Sys(COLOR_HIGHLIGHT)), 0);

  const RECT selected = Where(dialog, IDC_EDIT_SELECTED);
  EXPECT_GT(Count(png, selected, Sys(COLOR_HIGHLIGHT)), 100);
  // The selection covers the text's start, not its end.
  const int third = (selected.right - selected.left) / 3;
  EXPECT_GT(Count(png, RECT{selected.left, selected.top, selected.left + third, selected.bottom}, Sys(COLOR_HIGHLIGHT)),
            50);
  EXPECT_EQ(Count(png, RECT{selected.right - third, selected.top, selected.right, selected.bottom},
                  Sys(COLOR_HIGHLIGHT)), 0);

  // The multi-line field keeps its selection shown without the focus, on
  // both lines it spans, and wraps its text from the top.
  const RECT multi = Where(dialog, IDC_EDIT_MULTI);
  HDC dc = GetDC(GetDlgItem(dialog, IDC_EDIT_MULTI));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  ReleaseDC(GetDlgItem(dialog, IDC_EDIT_MULTI), dc);
  const int line = tm.tmHeight;
  ASSERT_GT(line, 0);
  const RECT first{multi.left + 2, multi.top + 2, multi.right - 2, multi.top + 2 + line};
  const RECT second{multi.left + 2, multi.top + 2 + line, multi.right - 2, multi.top + 2 + 2 * line};
  const RECT rest{multi.left + 2, multi.top + 2 + 2 * line, multi.right - 2, multi.bottom - 2};
  EXPECT_GT(Count(png, first, Sys(COLOR_HIGHLIGHT)), 50);
  EXPECT_GT(Count(png, second, Sys(COLOR_HIGHLIGHT)), 20);
  EXPECT_EQ(Count(png, rest, Sys(COLOR_HIGHLIGHT)), 0);
  EXPECT_GT(Count(png, second, kBlack), 5);  // "in the field" after the selection

  // More lines than fit: a scroll bar inside the border, arrows black.
  const RECT scrolled = Where(dialog, IDC_EDIT_SCROLLED);
  const int arrow = std::min(16, static_cast<int>(scrolled.bottom - scrolled.top - 4) / 2);
  EXPECT_EQ(png.At(scrolled.right - 2 - 16 + 7, scrolled.top + 2 + (arrow - 1) / 2), kBlack);
  EXPECT_EQ(png.At(multi.right - 4, multi.bottom - 4), kWhite);  // no bar where the text fits

  for (const int id : {IDC_EDIT_READONLY, IDC_EDIT_DISABLED}) {
    const RECT r = Where(dialog, id);
    EXPECT_EQ(png.At(r.right - 4, r.top + 4), Sys(COLOR_BTNFACE)) << id;
  }
  const RECT disabled = Where(dialog, IDC_EDIT_DISABLED);
  EXPECT_GT(Count(png, disabled, Sys(COLOR_GRAYTEXT)), 10);
  EXPECT_EQ(Count(png, RECT{disabled.left + 2, disabled.top + 2, disabled.right - 2, disabled.bottom - 2}, kBlack), 0);
  DestroyWindow(dialog);
}

TEST_F(GalleryTest, ComboBoxesHaveADropButtonAndShowTheOpenList) {
  HWND dialog = Open(IDD_COMBOS);
  ASSERT_NE(dialog, nullptr);
  for (const int id :
       {IDC_COMBO_LIST, IDC_COMBO_FOCUSED, IDC_COMBO_DISABLED, IDC_COMBO_EDIT, IDC_COMBO_OPEN, IDC_COMBO_SIMPLE}) {
    for (const char16_t* item : {u"Letter", u"Legal", u"A4", u"A5"})
      SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, 2, 0);
  }
  // More items than the open list shows: it gets a scroll bar.
  for (const char16_t* item : {u"B4", u"B5", u"Executive", u"Statement"})
    SendDlgItemMessageW(dialog, IDC_COMBO_OPEN, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SetFocus(GetDlgItem(dialog, IDC_COMBO_FOCUSED));
  SendDlgItemMessageW(dialog, IDC_COMBO_OPEN, CB_SHOWDROPDOWN, TRUE, 0);
  Png png(Render(dialog, "comboboxes"));
  ASSERT_TRUE(png.ok());

  // The drop button: raised, with a black arrow at its middle (grey when disabled).
  // The button is 16 pixels wide inside the field's 2-pixel edge.
  auto arrowCentre = [](const RECT& r) {
    return POINT{r.right - 2 - 16 + 7, r.top + 2 + (r.bottom - r.top - 5) / 2};
  };
  const RECT list = Where(dialog, IDC_COMBO_LIST);
  EXPECT_EQ(png.At(arrowCentre(list).x, arrowCentre(list).y), kBlack);
  EXPECT_EQ(png.At(list.right - 2 - 16, list.top + 2), Sys(COLOR_BTNHIGHLIGHT));
  const RECT disabled = Where(dialog, IDC_COMBO_DISABLED);
  EXPECT_EQ(png.At(arrowCentre(disabled).x, arrowCentre(disabled).y), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(Count(png, disabled, kBlack), 0);

  // The focused drop-down list shows its text highlighted; the unfocused one not.
  EXPECT_GT(Count(png, Where(dialog, IDC_COMBO_FOCUSED), Sys(COLOR_HIGHLIGHT)), 50);
  EXPECT_EQ(Count(png, list, Sys(COLOR_HIGHLIGHT)), 0);

  // The open list lies below its field, over the dialog: black frame, white
  // rows, the chosen row highlighted.
  const RECT open = Where(dialog, IDC_COMBO_OPEN);
  EXPECT_EQ(png.At(open.left, open.bottom), Sys(COLOR_WINDOWFRAME));
  EXPECT_EQ(png.At(open.left + 3, open.bottom + 3), kWhite);
  const RECT below{open.left, open.bottom, open.right, std::min(png.height(), static_cast<int>(open.bottom) + 80)};
  EXPECT_GT(Count(png, below, Sys(COLOR_HIGHLIGHT)), 50);
  EXPECT_EQ(png.At(open.right - 1 - 16 + 7, open.bottom + 1 + 7), kBlack);  // the list's scroll bar's up arrow

  // Closed again, the dialog shows what lay under the list.
  SendDlgItemMessageW(dialog, IDC_COMBO_OPEN, CB_SHOWDROPDOWN, FALSE, 0);
  UpdateWindow(dialog);
  HDC dc = GetDC(dialog);
  EXPECT_EQ(GetPixel(dc, open.left + 3, open.bottom + 3), Sys(COLOR_BTNFACE));
  ReleaseDC(dialog, dc);

  // Opened on an item past the rows that fit, the list scrolls to show it:
  // the highlighted row is the last one (read down the column beside the
  // frame, where no text lies).
  SendDlgItemMessageW(dialog, IDC_COMBO_OPEN, CB_SETCURSEL, 7, 0);
  SendDlgItemMessageW(dialog, IDC_COMBO_OPEN, CB_SHOWDROPDOWN, TRUE, 0);
  {
    Png scrolled(Render(dialog, "comboboxes-scrolled"));
    ASSERT_TRUE(scrolled.ok());
    int lastHighlight = -1;
    for (int y = open.bottom; y < scrolled.height(); ++y)
      if (scrolled.At(open.left + 1, y) == Sys(COLOR_HIGHLIGHT)) lastHighlight = y;
    int frameBottom = -1;
    for (int y = open.bottom + 1; y < scrolled.height() && frameBottom < 0; ++y)
      if (scrolled.At(open.left + 1, y) == Sys(COLOR_WINDOWFRAME)) frameBottom = y;
    ASSERT_GT(frameBottom, 0);
    EXPECT_GE(lastHighlight, frameBottom - 3);
  }
  SendDlgItemMessageW(dialog, IDC_COMBO_OPEN, CB_SHOWDROPDOWN, FALSE, 0);

  // A simple combo box: no drop button; its list always shown below the field.
  const RECT simple = Where(dialog, IDC_COMBO_SIMPLE);
  const RECT corner{simple.right - 20, simple.top + 2, simple.right - 2, simple.top + 12};
  EXPECT_EQ(Count(png, corner, Sys(COLOR_BTNFACE)), 0);
  EXPECT_EQ(Count(png, corner, kBlack), 0);
  EXPECT_GT(Count(png, simple, Sys(COLOR_HIGHLIGHT)), 50);
  DestroyWindow(dialog);
}

TEST_F(GalleryTest, ListBoxesShowSelectionFocusAndTheirScrollBar) {
  HWND dialog = Open(IDD_LISTS);
  ASSERT_NE(dialog, nullptr);
  for (const int id : {IDC_LIST_SINGLE, IDC_LIST_MULTI, IDC_LIST_DISABLED})
    for (const char16_t* item : {u"One", u"Two", u"Three", u"Four", u"Five", u"Six", u"Seven", u"Eight", u"Nine"})
      SendDlgItemMessageW(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  ui::SelectRow(GetDlgItem(dialog, IDC_LIST_MULTI), 1);
  ui::SelectRow(GetDlgItem(dialog, IDC_LIST_MULTI), 3, true);
  SendDlgItemMessageW(dialog, IDC_LIST_DISABLED, LB_SETCURSEL, 0, 0);
  ui::SelectRow(GetDlgItem(dialog, IDC_LIST_SINGLE), 2);  // takes the focus
  Png png(Render(dialog, "listboxes"));
  ASSERT_TRUE(png.ok());

  const RECT single = Where(dialog, IDC_LIST_SINGLE);
  EXPECT_GT(Count(png, single, Sys(COLOR_HIGHLIGHT)), 50);
  // The focus rectangle's dots invert the highlight of the focused row.
  EXPECT_GT(Count(png, single, Inverted(Sys(COLOR_HIGHLIGHT))), 10);
  EXPECT_EQ(Count(png, Where(dialog, IDC_LIST_MULTI), Inverted(Sys(COLOR_HIGHLIGHT))), 0);
  // More rows than fit: a scroll bar inside the right edge, its up arrow black.
  EXPECT_EQ(png.At(single.right - 2 - 16 + 7, single.top + 2 + 7), kBlack);
  // Two rows selected in the multiple-selection list: twice the highlight.
  const int one = Count(png, single, Sys(COLOR_HIGHLIGHT));
  const int two = Count(png, Where(dialog, IDC_LIST_MULTI), Sys(COLOR_HIGHLIGHT));
  EXPECT_GT(two, one * 3 / 2);
  // Disabled: grey text, greyed arrows.
  const RECT disabled = Where(dialog, IDC_LIST_DISABLED);
  EXPECT_GT(Count(png, disabled, Sys(COLOR_GRAYTEXT)), 10);
  EXPECT_EQ(png.At(disabled.right - 2 - 16 + 7, disabled.top + 2 + 7), Sys(COLOR_BTNSHADOW));
  DestroyWindow(dialog);
}

namespace {

// The thumb's left edge in a horizontal bar's picture: the one column of
// the track that is white from top to the last-but-one row (the track's
// dither never is); -1 when there is no thumb.
int ThumbLeft(const Png& png, const RECT& bar) {
  const int arrow = bar.bottom - bar.top;
  for (int x = bar.left + arrow; x < bar.right - arrow; ++x) {
    bool white = true;
    for (int y = bar.top; y < bar.bottom - 1 && white; ++y) white = png.At(x, y) == Sys(COLOR_BTNHIGHLIGHT);
    if (white) return x - bar.left;
  }
  return -1;
}
// The thumb's right edge (exclusive): the first column after its left edge
// that is dark shadow from top to bottom.
int ThumbRight(const Png& png, const RECT& bar, int left) {
  for (int x = bar.left + left; x < bar.right; ++x) {
    bool dark = true;
    for (int y = bar.top; y < bar.bottom && dark; ++y) dark = png.At(x, y) == Sys(COLOR_3DDKSHADOW);
    if (dark) return x - bar.left + 1;
  }
  return -1;
}

}  // namespace

TEST_F(GalleryTest, ScrollBarsHaveArrowsATrackAndAThumbPlacedByPosition) {
  HWND dialog = Open(IDD_SCROLLBARS);
  ASSERT_NE(dialog, nullptr);
  SetScrollRange(GetDlgItem(dialog, IDC_HSCROLL_START), SB_CTL, 0, 100, FALSE);
  SetScrollRange(GetDlgItem(dialog, IDC_HSCROLL_MIDDLE), SB_CTL, 0, 100, FALSE);
  SetScrollRange(GetDlgItem(dialog, IDC_HSCROLL_END), SB_CTL, 0, 100, FALSE);
  SetScrollPos(GetDlgItem(dialog, IDC_HSCROLL_MIDDLE), SB_CTL, 50, FALSE);
  SetScrollPos(GetDlgItem(dialog, IDC_HSCROLL_END), SB_CTL, 100, FALSE);
  // At its end the bar's right arrow is of no use: the program disables it.
  EXPECT_TRUE(EnableScrollBar(GetDlgItem(dialog, IDC_HSCROLL_END), SB_CTL, ESB_DISABLE_RIGHT));
  EXPECT_FALSE(ui::Scroll(GetDlgItem(dialog, IDC_HSCROLL_END), SB_LINEDOWN));
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 25, 0};
  SetScrollInfo(GetDlgItem(dialog, IDC_HSCROLL_PAGE), SB_CTL, &info, FALSE);
  SetScrollRange(GetDlgItem(dialog, IDC_HSCROLL_DISABLED), SB_CTL, 0, 100, FALSE);
  SetScrollRange(GetDlgItem(dialog, IDC_VSCROLL), SB_CTL, 0, 10, FALSE);
  SetScrollPos(GetDlgItem(dialog, IDC_VSCROLL), SB_CTL, 3, FALSE);
  Png png(Render(dialog, "scrollbars"));
  ASSERT_TRUE(png.ok());

  const RECT start = Where(dialog, IDC_HSCROLL_START);
  const int height = start.bottom - start.top, width = start.right - start.left;
  ASSERT_GT(width, 4 * height);
  // Arrow buttons at both ends, a black triangle in the middle of each.
  for (const int id : {IDC_HSCROLL_START, IDC_HSCROLL_MIDDLE, IDC_HSCROLL_END, IDC_HSCROLL_PAGE}) {
    const RECT r = Where(dialog, id);
    EXPECT_EQ(png.At(r.left + (height - 1) / 2, r.top + (height - 1) / 2), kBlack) << id;
    EXPECT_EQ(png.At(r.right - height + (height - 1) / 2, r.top + (height - 1) / 2),
              id == IDC_HSCROLL_END ? Sys(COLOR_BTNSHADOW) : kBlack)
        << id;
    EXPECT_EQ(png.At(r.left, r.top), Sys(COLOR_BTNHIGHLIGHT)) << id;
  }
  // The thumb: square without a page, against the left arrow at the start,
  // against the right one at the end, in between in the middle.
  const int atStart = ThumbLeft(png, start);
  const int atMiddle = ThumbLeft(png, Where(dialog, IDC_HSCROLL_MIDDLE));
  const int atEnd = ThumbLeft(png, Where(dialog, IDC_HSCROLL_END));
  EXPECT_EQ(atStart, height);
  EXPECT_GT(atMiddle, atStart + height);
  EXPECT_LT(atMiddle, atEnd - height);
  EXPECT_EQ(atEnd, width - 2 * height);
  EXPECT_EQ(ThumbRight(png, start, atStart) - atStart, height);
  const int track = width - 2 * height;
  EXPECT_NEAR(atMiddle - height, (track - height) / 2, 1);
  // With a page of a quarter of the range, the thumb is a quarter of the track.
  const RECT page = Where(dialog, IDC_HSCROLL_PAGE);
  const int pageLeft = ThumbLeft(png, page);
  ASSERT_GT(pageLeft, 0);
  EXPECT_NEAR(ThumbRight(png, page, pageLeft) - pageLeft, track / 4, 1);
  EXPECT_NEAR(pageLeft - height, (track - track / 4) * 25 / 75, 1);
  // The track between arrows and thumb: the white and grey dither.
  const COLORREF a = png.At(start.right - height - 3, start.top + 4), b = png.At(start.right - height - 2, start.top + 4);
  EXPECT_TRUE((a == kWhite && b == Sys(COLOR_BTNFACE)) || (a == Sys(COLOR_BTNFACE) && b == kWhite));
  // Disabled: greyed arrows, no thumb.
  const RECT disabled = Where(dialog, IDC_HSCROLL_DISABLED);
  EXPECT_EQ(png.At(disabled.left + (height - 1) / 2, disabled.top + (height - 1) / 2), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(ThumbLeft(png, disabled), -1);
  EXPECT_EQ(Count(png, disabled, kBlack), 0);
  // Vertical: the up arrow on top, the down arrow below.
  const RECT vertical = Where(dialog, IDC_VSCROLL);
  const int side = vertical.right - vertical.left;
  EXPECT_EQ(png.At(vertical.left + (side - 1) / 2, vertical.top + (side - 1) / 2), kBlack);
  EXPECT_EQ(png.At(vertical.left + (side - 1) / 2, vertical.bottom - side + (side - 1) / 2), kBlack);
  DestroyWindow(dialog);
}

TEST_F(GalleryTest, UpDownButtonsCarryArrowsAndShowThePressedOne) {
  HWND dialog = Open(IDD_UPDOWNS);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(ui::PressArrow(GetDlgItem(dialog, IDC_UPDOWN_PRESSED), true));
  Png png(Render(dialog, "updown"));
  ASSERT_TRUE(png.ok());

  // Beside a sunken buddy the control takes over the buddy's right edge:
  // the field's border runs around the buttons, which sit inside it.
  const RECT normal = Where(dialog, IDC_UPDOWN);
  EXPECT_EQ(Where(dialog, IDC_UPDOWN_BUDDY).right, normal.right - (normal.right - normal.left) + 2);
  const int w = normal.right - normal.left;
  const RECT in{normal.left, normal.top + 2, normal.right - 2, normal.bottom - 2};
  const int h = in.bottom - in.top;
  EXPECT_EQ(png.At(normal.left + 3, normal.top), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(png.At(normal.right - 1, normal.top + 5), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(png.At(normal.left + 3, normal.bottom - 1), Sys(COLOR_BTNHIGHLIGHT));
  // Each half is a raised button with a black triangle in its middle.
  const int cx = in.left + (w - 2 - 1) / 2;
  EXPECT_EQ(png.At(cx, in.top + (h / 2 - 1) / 2), kBlack);
  EXPECT_EQ(png.At(cx, in.top + h / 2 + (h - h / 2 - 1) / 2), kBlack);
  EXPECT_EQ(png.At(in.left, in.top), Sys(COLOR_BTNHIGHLIGHT));
  // The held up arrow: a flat shadow frame, the down button still raised.
  const RECT pressed = Where(dialog, IDC_UPDOWN_PRESSED);
  EXPECT_EQ(png.At(pressed.left, pressed.top + 2), Sys(COLOR_BTNSHADOW));
  EXPECT_EQ(png.At(pressed.left, pressed.top + 2 + h / 2), Sys(COLOR_BTNHIGHLIGHT));
  // Disabled: the arrows embossed grey.
  const RECT disabled = Where(dialog, IDC_UPDOWN_DISABLED);
  EXPECT_EQ(Count(png, disabled, kBlack), 0);
  EXPECT_EQ(png.At(disabled.left + (w - 2 - 1) / 2, disabled.top + 2 + (h / 2 - 1) / 2), Sys(COLOR_BTNSHADOW));
  // Side by side: left and right arrows.
  const RECT horz = Where(dialog, IDC_UPDOWN_HORZ);
  const int hw = horz.right - horz.left, hh = horz.bottom - horz.top;
  EXPECT_EQ(png.At(horz.left + (hw / 2 - 1) / 2, horz.top + (hh - 1) / 2), kBlack);
  EXPECT_EQ(png.At(horz.left + hw / 2 + (hw - hw / 2 - 1) / 2, horz.top + (hh - 1) / 2), kBlack);
  ui::ReleaseArrow(GetDlgItem(dialog, IDC_UPDOWN_PRESSED));
  DestroyWindow(dialog);
}
