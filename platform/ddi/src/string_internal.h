// The engine's own record behind a string object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ddi/text.h"
#include "font_internal.h"

namespace mfp::ddi {

// One glyph bitmap a string carries, shared by every position of that glyph:
// a GLYPHDEF of the string's own, pointing at the bits of the font's cached
// glyph, which the string holds for its life.
struct StringGlyph {
  GLYPHDEF def{};
  GlyphRef glyph;
};

struct EngineString {
  STROBJ obj{};
  ULONG batch = 0;                    // glyphs per STROBJ_bEnum; 0: all
  std::size_t next = 0;               // the next glyph STROBJ_bEnum hands out
  std::vector<WCHAR> text;            // pwszOrg, zero-terminated
  std::vector<GLYPHPOS> glyphs;
  std::vector<std::unique_ptr<StringGlyph>> bits;
};

// The engine's string behind `pstro`; NULL when the object is not a live one of ours.
EngineString* FindString(STROBJ* pstro);

}  // namespace mfp::ddi
