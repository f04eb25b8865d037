// The direct way of laying glyph bitmaps on 1-bit pages: when every inked
// pixel of a glyph becomes the same bit whatever lies under it (a solid
// brush of pure black or pure white, a mix that does not read the page), the
// glyph's rows are or-ed into or cleared out of the page with shifts and
// masks, clip rectangle by clip rectangle, in place of the general bit-block
// transfer. Anything else goes through the general transfer.
#pragma once

#include <vector>

#include "ddi/text.h"

namespace mfp::ddi {

// What the direct path writes for one drawing call.
struct DirectGlyphs {
  enum class Ink { kSet, kClear, kKeep } ink = Ink::kKeep;
  std::vector<RECTL> rects;  // the visible parts of the page, within its bounds
};

// Fills `out` and returns true when glyphs drawn on `pso` with `pboFore`,
// clip `pco` and the glyph raster operation `rop3` (the mix where the glyph
// has ink, the page kept elsewhere) can take the direct path.
bool PrepareDirectGlyphs(const SURFOBJ* pso, CLIPOBJ* pco, const BRUSHOBJ* pboFore, BYTE rop3, DirectGlyphs* out);

// Lays `gb` with its character origin at `at` on `pso` the direct way.
void DrawGlyphDirect(SURFOBJ* pso, const GLYPHBITS* gb, const POINTL& at, const DirectGlyphs& how);

// Whether EngTextOut may take the direct path (on by default). Tests turn
// it off to draw the same strings through the general transfer.
void SetDirectGlyphsEnabled(bool on);
bool DirectGlyphsEnabled();

}  // namespace mfp::ddi
