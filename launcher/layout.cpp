// The launcher's layout tables. The button pictures are drawn to these
// sizes (resources/cdmenu/art/make_art.py reads the rows below), so a row
// changed here needs the pictures drawn again.
#include "layout.h"

#include <array>

#include "cdmenu_ids.h"

namespace cdmenu {
namespace {

// Every layout table ends with this row; its second field holds kLayoutEnd, which marks the end
// for code walking a table row by row.
constexpr LayoutEntry kEnd{0, kLayoutEnd, 0, 0, 0};

// Back and Exit sit in the same place on every screen but the first.
#define CDMENU_BACK_EXIT {IDC_BACK, 20, 362, 83, 29}, {IDC_EXIT, 132, 362, 83, 29}

// The language screen has a single table, so kScreens lists it for both languages and it has no
// Back/Exit pair of its own, only IDC_QUIT.
constexpr LayoutEntry kLayout101[] = {
    {IDC_CHINESE, 396, 174, 103, 32},
    {IDC_ENGLISH, 366, 235, 105, 32},
    {IDC_QUIT, 21, 362, 84, 31},
    kEnd,
};

// The Chinese and English tables of a screen list the same buttons in the same order and differ
// only in the second and fourth numbers of each row (here 380 and 170 against 370 and 200); the
// pictures for each language are drawn to its own rows.
constexpr LayoutEntry kLayout102Zh[] = {
    {IDC_OPTION, 380, 70, 170, 36},
    {IDC_HWSPEC, 380, 116, 170, 36},
    {IDC_INSTALL_GDI, 380, 162, 170, 36},
    {IDC_INSTALL_ACROBAT, 380, 208, 170, 36},
    {IDC_VIEW_4200, 380, 254, 170, 36},
    {IDC_VIEW_4200F, 380, 300, 170, 36},
    CDMENU_BACK_EXIT,
    kEnd,
};
constexpr LayoutEntry kLayout102En[] = {
    {IDC_OPTION, 370, 70, 200, 36},
    {IDC_HWSPEC, 370, 116, 200, 36},
    {IDC_INSTALL_GDI, 370, 162, 200, 36},
    {IDC_INSTALL_ACROBAT, 370, 208, 200, 36},
    {IDC_VIEW_4200, 370, 254, 200, 36},
    {IDC_VIEW_4200F, 370, 300, 200, 36},
    CDMENU_BACK_EXIT,
    kEnd,
};

// Four buttons spaced 50 apart in the third number (100, 150, 200, 250), followed by the shared
// Back/Exit pair.
constexpr LayoutEntry kLayout103Zh[] = {
    {IDC_FAXKIT, 380, 100, 160, 38},
    {IDC_PCLKIT, 380, 150, 160, 38},
    {IDC_NICKIT, 380, 200, 160, 38},
    {IDC_IFAXKIT, 380, 250, 160, 38},
    CDMENU_BACK_EXIT,
    kEnd,
};
constexpr LayoutEntry kLayout103En[] = {
    {IDC_FAXKIT, 370, 100, 190, 38},
    {IDC_PCLKIT, 370, 150, 190, 38},
    {IDC_NICKIT, 370, 200, 190, 38},
    {IDC_IFAXKIT, 370, 250, 190, 38},
    CDMENU_BACK_EXIT,
    kEnd,
};

// Two-button screens space their rows 60 apart (140, 200); the single-button screen below uses
// 170.
constexpr LayoutEntry kLayout104Zh[] = {
    {IDC_TWAIN, 380, 140, 160, 40},
    {IDC_RIMO, 380, 200, 160, 40},
    CDMENU_BACK_EXIT,
    kEnd,
};
constexpr LayoutEntry kLayout104En[] = {
    {IDC_TWAIN, 370, 140, 190, 40},
    {IDC_RIMO, 370, 200, 190, 40},
    CDMENU_BACK_EXIT,
    kEnd,
};

constexpr LayoutEntry kLayout105Zh[] = {
    {IDC_PCL_DRIVER, 380, 140, 160, 40},
    {IDC_PCL_MANUAL, 380, 200, 160, 40},
    CDMENU_BACK_EXIT,
    kEnd,
};
constexpr LayoutEntry kLayout105En[] = {
    {IDC_PCL_DRIVER, 370, 140, 190, 40},
    {IDC_PCL_MANUAL, 370, 200, 190, 40},
    CDMENU_BACK_EXIT,
    kEnd,
};

constexpr LayoutEntry kLayout106Zh[] = {
    {IDC_NIC_MANUAL, 380, 170, 160, 40},
    CDMENU_BACK_EXIT,
    kEnd,
};
constexpr LayoutEntry kLayout106En[] = {
    {IDC_NIC_MANUAL, 370, 170, 190, 40},
    CDMENU_BACK_EXIT,
    kEnd,
};

constexpr LayoutEntry kLayout107Zh[] = {
    {IDC_IFAX_MANUAL, 380, 140, 160, 40},
    {IDC_IFAX_KIT_MANUAL, 380, 200, 160, 40},
    CDMENU_BACK_EXIT,
    kEnd,
};
constexpr LayoutEntry kLayout107En[] = {
    {IDC_IFAX_MANUAL, 370, 140, 190, 40},
    {IDC_IFAX_KIT_MANUAL, 370, 200, 190, 40},
    CDMENU_BACK_EXIT,
    kEnd,
};

// Eight buttons in two columns of four: the second number is 250 for the first four rows and 420
// for the rest, and the third number repeats 90, 145, 200, 255 in each column.
constexpr LayoutEntry kLayout108Zh[] = {
    {IDC_SPEC_Z4200, 250, 90, 150, 38},
    {IDC_SPEC_Z4200F, 250, 145, 150, 38},
    {IDC_SPEC_FAXKIT, 250, 200, 150, 38},
    {IDC_SPEC_PRINTKIT, 250, 255, 150, 38},
    {IDC_SPEC_PNICKIT, 420, 90, 150, 38},
    {IDC_SPEC_IFAXKIT, 420, 145, 150, 38},
    {IDC_SPEC_FAXMEM, 420, 200, 150, 38},
    {IDC_SPEC_COPIERMEM, 420, 255, 150, 38},
    CDMENU_BACK_EXIT,
    kEnd,
};
constexpr LayoutEntry kLayout108En[] = {
    {IDC_SPEC_Z4200, 240, 90, 170, 38},
    {IDC_SPEC_Z4200F, 240, 145, 170, 38},
    {IDC_SPEC_FAXKIT, 240, 200, 170, 38},
    {IDC_SPEC_PRINTKIT, 240, 255, 170, 38},
    {IDC_SPEC_PNICKIT, 420, 90, 170, 38},
    {IDC_SPEC_IFAXKIT, 420, 145, 170, 38},
    {IDC_SPEC_FAXMEM, 420, 200, 170, 38},
    {IDC_SPEC_COPIERMEM, 420, 255, 170, 38},
    CDMENU_BACK_EXIT,
    kEnd,
};

#undef CDMENU_BACK_EXIT

// Each screen ties a dialog template and its background picture to its Chinese table, then its
// English table; FindScreen searches by the first field and LayoutFor picks the third or fourth.
constexpr std::array kScreens = {
    Screen{IDD_LANGUAGE, IDB_LANGUAGE, kLayout101, kLayout101},
    Screen{IDD_MENU, IDB_MENU, kLayout102Zh, kLayout102En},
    Screen{IDD_OPTIONS, IDB_OPTIONS, kLayout103Zh, kLayout103En},
    Screen{IDD_FAXKIT, IDB_FAXKIT, kLayout104Zh, kLayout104En},
    Screen{IDD_PCLKIT, IDB_PCLKIT, kLayout105Zh, kLayout105En},
    Screen{IDD_NICKIT, IDB_NICKIT, kLayout106Zh, kLayout106En},
    Screen{IDD_IFAXKIT, IDB_IFAXKIT, kLayout107Zh, kLayout107En},
    Screen{IDD_HWSPEC, IDB_HWSPEC, kLayout108Zh, kLayout108En},
};

// Each button id maps to a pair of picture ids. Back and Exit appear once here although they sit
// on seven screens, so every screen shares their pictures.
constexpr std::array kPictures = {
    ButtonPictures{IDC_CHINESE, 502, 504},        ButtonPictures{IDC_ENGLISH, 506, 508},
    ButtonPictures{IDC_OPTION, 530, 532},         ButtonPictures{IDC_HWSPEC, 534, 536},
    ButtonPictures{IDC_INSTALL_GDI, 526, 528},    ButtonPictures{IDC_INSTALL_ACROBAT, 518, 520},
    ButtonPictures{IDC_VIEW_4200, 514, 516},      ButtonPictures{IDC_VIEW_4200F, 522, 524},
    ButtonPictures{IDC_BACK, 538, 540},           ButtonPictures{IDC_QUIT, 510, 512},
    ButtonPictures{IDC_FAXKIT, 542, 544},         ButtonPictures{IDC_PCLKIT, 546, 548},
    ButtonPictures{IDC_NICKIT, 550, 552},         ButtonPictures{IDC_IFAXKIT, 554, 556},
    ButtonPictures{IDC_TWAIN, 604, 606},          ButtonPictures{IDC_RIMO, 600, 602},
    ButtonPictures{IDC_PCL_DRIVER, 610, 612},     ButtonPictures{IDC_PCL_MANUAL, 614, 616},
    ButtonPictures{IDC_NIC_MANUAL, 620, 622},     ButtonPictures{IDC_IFAX_MANUAL, 630, 632},
    ButtonPictures{IDC_IFAX_KIT_MANUAL, 626, 628}, ButtonPictures{IDC_SPEC_FAXKIT, 582, 584},
    ButtonPictures{IDC_SPEC_Z4200, 574, 576},     ButtonPictures{IDC_SPEC_Z4200F, 578, 580},
    ButtonPictures{IDC_SPEC_PRINTKIT, 590, 592},  ButtonPictures{IDC_SPEC_PNICKIT, 594, 596},
    ButtonPictures{IDC_SPEC_IFAXKIT, 586, 588},   ButtonPictures{IDC_SPEC_FAXMEM, 566, 568},
    ButtonPictures{IDC_SPEC_COPIERMEM, 570, 572}, ButtonPictures{IDC_EXIT, 560, 562},
};
// Catches a row added to or dropped from the table above without the count being updated.
static_assert(kPictures.size() == 30);

}  // namespace

// Linear search over the eight screens; answers null for a dialog id not in kScreens, so callers
// must check before dereferencing.
const Screen* FindScreen(int dialog) {
  for (const Screen& screen : kScreens)
    if (screen.dialog == dialog) return &screen;
  return nullptr;
}

// Any value other than Language::kEnglish selects the Chinese table.
const LayoutEntry* LayoutFor(const Screen& screen, Language language) {
  return language == Language::kEnglish ? screen.english : screen.chinese;
}

// Answers the first entry whose id matches, or null for a button without pictures; the pointer
// refers to static storage and stays valid for the program's life.
const ButtonPictures* FindPictures(int id) {
  for (const ButtonPictures& pictures : kPictures)
    if (pictures.id == id) return &pictures;
  return nullptr;
}

// The span views the static array directly, so it never dangles and costs no copy.
std::span<const Screen> AllScreens() { return kScreens; }

}  // namespace cdmenu
