// The launcher's screens: which template, background and buttons each has,
// where every button sits in each language, and the pictures of every
// button.
#pragma once

#include <span>

#include "win/types.h"

namespace cdmenu {

enum class Language { kChinese, kEnglish };

// One button's place in client pixels. A table ends with a record whose
// x is -1.
struct LayoutEntry {
  int id;
  int x;
  int y;
  int cx;
  int cy;
};
inline constexpr int kLayoutEnd = -1;

// The normal and lit bitmaps of one button.
struct ButtonPictures {
  int id;
  int normal;
  int lit;
};

struct Screen {
  int dialog;      // template id
  int background;  // bitmap id
  const LayoutEntry* chinese;
  const LayoutEntry* english;  // the same table as `chinese` for the language screen
};

// The screen of a dialog template id; NULL for another id.
const Screen* FindScreen(int dialog);

// The layout table of a screen for a language, ending with the x = -1 record.
const LayoutEntry* LayoutFor(const Screen& screen, Language language);

// The pictures of a button id; NULL for an id without pictures.
const ButtonPictures* FindPictures(int id);

// Every screen, for the tests and the picture generator's cross-checks.
std::span<const Screen> AllScreens();

}  // namespace cdmenu
