// The engine's own record behind a string object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ddi/text.h"

namespace mfp::ddi {

// One glyph bitmap a string carries, shared by every position of that glyph.
struct StringGlyph {
  GLYPHDEF def{};
  std::vector<std::uint64_t> storage;  // the GLYPHBITS record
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
