// The engine's own records behind font and string objects. A face (one
// member of one font file) is opened once with FreeType and kept, with the
// file's bytes, for the life of the process: drivers keep the file pointer
// FONTOBJ_pvTrueTypeFontFile gave them for the whole job, long after the
// font object itself is gone.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ddi/text.h"

namespace mfp::ddi {

struct FontFace {
  std::mutex lock;  // guards the FreeType face: its size, transform and glyph slot
  FT_Face ft = nullptr;
  std::shared_ptr<const std::vector<BYTE>> file;
  ULONG_PTR ttUniq = 0;
  bool glyf = false;     // TrueType outlines
  bool symbol = false;   // the only cmap is a symbol one (codes at U+F000 + byte)
  WCHAR firstChar = 0;   // the lowest and highest mapped characters below U+10000
  WCHAR lastChar = 0;
  bool vmtx = false;     // 'vhea' and 'vmtx': vertical advances of its own
  // By glyph index: reached through the cmap from a full-width character.
  // Built on first use by a vertical font, with the face locked.
  bool fullWidthBuilt = false;
  std::vector<bool> fullWidth;
};

// One rendered glyph of a realization: its GLYPHDATA and GLYPHBITS record.
// Shared by the realization's glyph cache and by every font object, string
// and drawing call that holds it, so that dropping it from the cache frees
// nothing a holder still reads.
struct CachedGlyph {
  bool drawn = false;  // false: the face cannot render it; `bits` is then an empty bitmap
  GLYPHDATA data{};    // gdf.pgb points into `bits`
  std::vector<std::uint64_t> bits;  // the GLYPHBITS record, 8-byte aligned storage
};
using GlyphRef = std::shared_ptr<const CachedGlyph>;

// The rendered glyphs of one realization (one iUniq), shared by every font
// object of it. `glyphs` and `bytes` are guarded by the face lock; `lastUse`
// orders caches when the engine's whole bound is reached.
struct GlyphCache {
  FontFace* face = nullptr;
  std::unordered_map<HGLYPH, GlyphRef> glyphs;
  std::size_t bytes = 0;  // bitmaps and bookkeeping of `glyphs`
  std::atomic<std::uint64_t> lastUse{0};
};

struct EngineFont {
  FONTOBJ obj{};
  FontFace* face = nullptr;
  GlyphCache* cache = nullptr;  // the realization's, shared with its other font objects
  XFORML xform{};              // design units (y down) to device pixels
  XFORMOBJ* pxo = nullptr;
  FT_Long ppem = 1;            // the pixel size glyph outlines are loaded at
  FT_Matrix matrix{};          // glyph space at ppem (y up) to device pixels (y up), 16.16
  double baselineScale = 0;    // device pixels per glyph-space pixel along the baseline
  double ascentScale = 0;      // and along the ascender
  bool bold = false;
  bool italic = false;
  // A vertical face (FO_VERT_FACE) turns its full-width glyphs a quarter
  // turn counter-clockwise so that they stand upright when the baseline runs
  // down the page. `emTop` is the top of their em box above the baseline, in
  // design units: the em box is placed in the middle of the face's ascent
  // and descent. Without vertical metrics of the face, turned glyphs
  // advance by `cellHeight`, the ascent and descent together.
  bool vertical = false;
  double emTop = 0;
  double cellHeight = 0;
  std::unique_ptr<std::uint64_t[]> ifi;  // IFIMETRICS followed by its names
  // The record of the last FONTOBJ_cGetGlyphs call: a copy of its own, whose
  // bits stay held until the next call.
  GLYPHDATA lastGlyph{};
  GlyphRef lastHeld;
};

// Builds the IFIMETRICS of `face` into `*storage`: `faceName` (NULL: the
// family name) as the face name, with "@" in front for a vertical face.
// Called with the face locked. NULL when memory runs out.
IFIMETRICS* BuildIfiMetrics(FontFace& face, const WCHAR* faceName, bool vertical,
                            std::unique_ptr<std::uint64_t[]>* storage);

// The engine's font behind `pfo`; NULL when the object is not a live one of ours.
EngineFont* FindFont(FONTOBJ* pfo);

// The glyph of character `c` (or `c` itself for glyph-index text). Takes the
// face lock.
HGLYPH GlyphOf(EngineFont& font, WCHAR c, bool glyphIndex);

// The advance of glyph `hg` in device pixels (y down); 0, 0 for a glyph the
// face does not have. A vertical font advances its turned glyphs by their
// vertical advance. Takes the face lock.
void DeviceAdvance(EngineFont& font, HGLYPH hg, double* dx, double* dy);

// Whether a vertical font turns glyph `hg` (it is reached from a full-width
// character); always false for a horizontal font. Called with the face locked.
bool TurnedGlyph(EngineFont& font, HGLYPH hg);

// The cell of glyph `hg` across the baseline in design units: how far it
// reaches up (towards the ascenders) and down. Takes the face lock.
void GlyphCell(EngineFont& font, HGLYPH hg, double* up, double* down);

// Glyph `hg` of the font, rendered at its transform with its simulations,
// from the realization's cache or rendered now and kept there. A glyph the
// face does not have, a damaged outline or a bitmap larger than the engine
// agrees to hold answer a record with `drawn` false. NULL when memory runs
// out. Takes the face lock; may then take the locks of other faces to keep
// the engine's caches within their bound.
GlyphRef CachedGlyphOf(EngineFont& font, HGLYPH hg);

// A new, empty glyph cache for a realization of `face`, kept for the life of
// the process as realizations are. NULL when memory runs out.
GlyphCache* NewGlyphCache(FontFace* face);

// The most the glyph caches hold, in bytes: each realization's and all
// together. A glyph larger than either is rendered for its caller and not
// kept. Meant for tests; the engine starts at 8 MB and 64 MB.
void SetGlyphCacheLimits(std::size_t perRealization, std::size_t total);
void GetGlyphCacheLimits(std::size_t* perRealization, std::size_t* total);

// What the glyph caches hold now, in bytes, all together.
std::size_t GlyphCacheBytes();

}  // namespace mfp::ddi
