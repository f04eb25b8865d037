// Glyphs of a realized font: character to glyph mapping, advances, and
// 1-bit glyph bitmaps rendered by FreeType at the font's transform, with
// simulated bold and italic applied to the outline before it is transformed.
// A vertical face turns its full-width glyphs a quarter turn before that, so
// that text drawn down the page shows them upright. Rendered glyphs are kept
// in a cache per realization, shared by its font objects, within a bound for
// each realization and one for the engine.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "font_internal.h"

#include FT_ADVANCES_H
#include FT_OUTLINE_H

namespace mfp::ddi {
namespace {

// Largest glyph bitmap the engine renders: a glyph beyond it answers nothing
// rather than exhausting memory on one character.
constexpr std::size_t kMaxGlyphBitmapBytes = std::size_t{32} << 20;
// Simulated bold thickens strokes by 1/32 em across and half that up and
// down, and widens the advance by the same 1/32 em.
constexpr double kBoldEmFraction = 1.0 / 32;
// Simulated italic slants by 0.2 (about 11.3 degrees), in 16.16.
constexpr FT_Fixed kItalicShear = 0x3333;

// The characters a vertical face stands upright: CJK ideographs and
// radicals, kana, hangul, bopomofo, CJK symbols and punctuation, enclosed
// and compatibility forms, vertical and small forms, and the full-width
// forms. Half-width forms (U+FF61..U+FFDC) and everything else keep lying
// along the baseline.
struct CodeRange {
  char32_t first, last;
};
constexpr CodeRange kFullWidth[] = {
    {0x1100, 0x11FF},    // Hangul Jamo
    {0x2E80, 0x2FDF},    // CJK Radicals Supplement, Kangxi Radicals
    {0x2FF0, 0x303F},    // Ideographic Description Characters, CJK Symbols and Punctuation
    {0x3040, 0x30FF},    // Hiragana, Katakana
    {0x3100, 0x31FF},    // Bopomofo, Hangul Compatibility Jamo, Kanbun, CJK Strokes, Katakana extensions
    {0x3200, 0x33FF},    // Enclosed CJK Letters and Months, CJK Compatibility
    {0x3400, 0x4DBF},    // CJK Unified Ideographs Extension A
    {0x4E00, 0x9FFF},    // CJK Unified Ideographs
    {0xA960, 0xA97F},    // Hangul Jamo Extended-A
    {0xAC00, 0xD7AF},    // Hangul Syllables
    {0xF900, 0xFAFF},    // CJK Compatibility Ideographs
    {0xFE10, 0xFE1F},    // Vertical Forms
    {0xFE30, 0xFE6F},    // CJK Compatibility Forms, Small Form Variants
    {0xFF00, 0xFF60},    // Fullwidth ASCII variants and brackets
    {0xFFE0, 0xFFE6},    // Fullwidth signs
    {0x1B000, 0x1B16F},  // Kana Supplement and Extended-A, Small Kana Extension
    {0x20000, 0x3FFFF},  // CJK Unified Ideographs Extensions B and beyond, Compatibility Supplement
};

constexpr bool RangesAscend() {
  for (std::size_t i = 0; i < std::size(kFullWidth); ++i) {
    if (kFullWidth[i].first > kFullWidth[i].last) return false;
    if (i > 0 && kFullWidth[i - 1].last >= kFullWidth[i].first) return false;
  }
  return true;
}
static_assert(RangesAscend(), "full-width ranges are sorted and apart");

bool FullWidthChar(FT_ULong c) {
  for (const CodeRange& r : kFullWidth) {
    if (c < r.first) return false;
    if (c <= r.last) return true;
  }
  return false;
}

// Marks every glyph the face's Unicode cmap reaches from a full-width
// character. A face without a Unicode cmap (symbol faces) turns nothing.
// Called with the face locked.
void BuildFullWidthGlyphs(FontFace& face) {
  FT_Face ft = face.ft;
  try {
    face.fullWidth.assign(static_cast<std::size_t>(ft->num_glyphs), false);
  } catch (const std::bad_alloc&) {
    face.fullWidth.clear();
    return;  // tried again on the next glyph
  }
  face.fullWidthBuilt = true;
  if (!ft->charmap || ft->charmap->encoding != FT_ENCODING_UNICODE) return;
  FT_UInt glyph = 0;
  for (FT_ULong c = FT_Get_First_Char(ft, &glyph); glyph != 0; c = FT_Get_Next_Char(ft, c, &glyph)) {
    if (FullWidthChar(c) && glyph < face.fullWidth.size()) face.fullWidth[glyph] = true;
  }
}

double BoldExtra(const EngineFont& font, FT_Face ft) { return font.bold ? ft->units_per_EM * kBoldEmFraction : 0; }

// The vertical advance of `hg` in design units, without simulations.
// Called with the face locked.
double VerticalAdvance(const EngineFont& font, FT_Face ft, HGLYPH hg) {
  if (!font.face->vmtx) return font.cellHeight;
  FT_Fixed advance = 0;
  if (FT_Get_Advance(ft, hg, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_VERTICAL_LAYOUT, &advance) != 0) return 0;
  return static_cast<double>(advance);
}

// The advance of `hg` along the baseline in design units. A turned glyph
// advances by the face's vertical advance, or by its ascent and descent when
// the face has no vertical metrics. Called with the face locked.
double DesignAdvance(EngineFont& font, FT_Face ft, HGLYPH hg) {
  if (hg >= static_cast<HGLYPH>(ft->num_glyphs)) return 0;
  if (TurnedGlyph(font, hg)) return VerticalAdvance(font, ft, hg) + BoldExtra(font, ft);
  FT_Fixed advance = 0;
  if (FT_Get_Advance(ft, hg, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0) return 0;
  return static_cast<double>(advance) + BoldExtra(font, ft);
}

// Design units along the baseline to a device vector (y down).
void DesignToDevice(const EngineFont& font, double design, double* dx, double* dy) {
  *dx = design * font.xform.eM11;
  *dy = design * font.xform.eM12;
}

FIX Fix28_4(double pixels) { return static_cast<FIX>(std::lround(pixels * 16)); }

// Sizes `storage` for a GLYPHBITS record of `bytes` bitmap bytes, zeroed,
// and fills in its origin and size. May throw std::bad_alloc.
GLYPHBITS* StoreBits(POINTL origin, SIZEL size, std::size_t bytes, std::vector<std::uint64_t>* storage) {
  const std::size_t total = std::max(offsetof(GLYPHBITS, aj) + bytes, sizeof(GLYPHBITS));
  storage->assign((total + 7) / 8, 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(storage->data());
  gb->ptlOrigin = origin;
  gb->sizlBitmap = size;
  return gb;
}

// Renders glyph `hg` at the font's transform with its simulations into
// `out`'s data and bits; a glyph without ink leaves the bits empty, and gdf
// is left for the caller. False for a glyph the face does not have, a
// damaged outline, or a bitmap larger than the engine agrees to hold; `out`
// is then unfinished. Called with the face locked. May throw std::bad_alloc.
bool Render(EngineFont& font, HGLYPH hg, CachedGlyph* out) {
  FT_Face ft = font.face->ft;
  if (hg >= static_cast<HGLYPH>(ft->num_glyphs)) return false;
  // The face is shared by every realization of it: size and transform are
  // set again for each glyph.
  FT_Set_Transform(ft, nullptr, nullptr);
  if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(font.ppem)) != 0) return false;
  if (FT_Load_Glyph(ft, hg, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
  FT_GlyphSlot slot = ft->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline* outline = &slot->outline;
  const bool empty = outline->n_points == 0 || outline->n_contours == 0;
  if (!empty && font.bold) {
    const FT_Pos strength = static_cast<FT_Pos>(std::lround(font.ppem * 64 * kBoldEmFraction));
    FT_Outline_EmboldenXY(outline, strength, strength / 2);
  }
  if (!empty && font.italic) {
    FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
    FT_Outline_Transform(outline, &shear);
  }
  if (!empty && TurnedGlyph(font, hg)) {
    // A quarter turn counter-clockwise (y up), then the em box, which ran
    // from the baseline origin one em along and from emTop one em down, is
    // moved to run one em along the baseline from the origin and half an em
    // to either side of it: x' = emTop - y, y' = x - em / 2.
    const double toPixels = 64.0 * static_cast<double>(font.ppem) / ft->units_per_EM;
    FT_Matrix turn{0, -0x10000, 0x10000, 0};
    FT_Outline_Transform(outline, &turn);
    FT_Outline_Translate(outline, static_cast<FT_Pos>(std::lround(font.emTop * toPixels)),
                         -static_cast<FT_Pos>(std::lround(ft->units_per_EM / 2.0 * toPixels)));
  }
  FT_BBox ink{0, 0, 0, 0};
  if (!empty) FT_Outline_Get_CBox(outline, &ink);

  GLYPHDATA& d = out->data;
  d = GLYPHDATA{};
  d.hg = hg;
  double dx = 0, dy = 0;
  DesignToDevice(font, DesignAdvance(font, ft, hg), &dx, &dy);
  d.fxD = Fix28_4(std::hypot(dx, dy));
  d.ptqD = {static_cast<LONGLONG>(std::llround(dx * 4294967296.0)), static_cast<LONGLONG>(std::llround(dy * 4294967296.0))};
  // The glyph-space ink box (26.6) carried along the baseline and the ascender.
  d.fxA = Fix28_4(ink.xMin / 64.0 * font.baselineScale);
  d.fxAB = Fix28_4(ink.xMax / 64.0 * font.baselineScale);
  d.fxInkTop = Fix28_4(ink.yMax / 64.0 * font.ascentScale);
  d.fxInkBottom = Fix28_4(ink.yMin / 64.0 * font.ascentScale);
  if (empty) return true;

  FT_Outline_Transform(outline, &font.matrix);
  FT_BBox box;
  FT_Outline_Get_CBox(outline, &box);
  // An outline the transform flattens to a line or a point has no area to
  // ink (the rasterizer's dropout control would still mark a hairline).
  if (box.xMax <= box.xMin || box.yMax <= box.yMin) return true;
  const long long cx = ((box.xMax + 63) >> 6) - (box.xMin >> 6);
  const long long cy = ((box.yMax + 63) >> 6) - (box.yMin >> 6);
  if (cx > 0xFFFF || cy > 0xFFFF || static_cast<std::size_t>((cx + 7) / 8 + 1) * static_cast<std::size_t>(cy + 1) >
                                       kMaxGlyphBitmapBytes)
    return false;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.width == 0 || bm.rows == 0) return true;  // collapsed under the transform: nothing to draw
  const std::size_t rowBytes = (static_cast<std::size_t>(bm.width) + 7) / 8;
  const std::size_t pitch = static_cast<std::size_t>(bm.pitch < 0 ? -bm.pitch : bm.pitch);
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO || !bm.buffer || pitch < rowBytes) return false;
  if (rowBytes * bm.rows > kMaxGlyphBitmapBytes) return false;
  const POINTL origin{slot->bitmap_left, -slot->bitmap_top};
  const SIZEL size{static_cast<LONG>(bm.width), static_cast<LONG>(bm.rows)};
  GLYPHBITS* gb = StoreBits(origin, size, rowBytes * bm.rows, &out->bits);
  // A negative pitch means the rows run upward from the end of the buffer.
  const BYTE* top = bm.pitch >= 0 ? bm.buffer : bm.buffer + (bm.rows - 1) * pitch;
  const BYTE lastMask = static_cast<BYTE>(0xFF << ((8 - bm.width % 8) % 8));
  for (unsigned r = 0; r < bm.rows; ++r) {
    BYTE* dst = gb->aj + r * rowBytes;
    std::memcpy(dst, top + static_cast<std::ptrdiff_t>(r) * bm.pitch, rowBytes);
    dst[rowBytes - 1] &= lastMask;
  }
  d.rclInk = {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
  return true;
}

// The engine's glyph caches. Each realization keeps its rendered glyphs under
// its face's lock; the registry, with a lock of its own, owns the caches and
// keeps their sum within the engine's bound by dropping whole caches, the
// least recently used first. Its lock is taken before a face lock, never
// inside one.
constexpr std::size_t kDefaultCachePerRealization = std::size_t{8} << 20;
constexpr std::size_t kDefaultCacheTotal = std::size_t{64} << 20;
// What a cached glyph costs beyond its GLYPHBITS record, roughly: the map
// node, the shared record and its control block.
constexpr std::size_t kCacheEntryOverhead = 128;

struct CacheRegistry {
  std::mutex lock;  // guards `caches`
  std::vector<std::unique_ptr<GlyphCache>> caches;
  std::atomic<std::size_t> perRealization{kDefaultCachePerRealization};
  std::atomic<std::size_t> total{kDefaultCacheTotal};
  std::atomic<std::size_t> bytes{0};      // the sum of every cache's bytes
  std::atomic<std::uint64_t> clock{0};    // stamps lastUse
};

CacheRegistry& Registry() {
  static auto* registry = new CacheRegistry;  // never destroyed, like the faces it refers to
  return *registry;
}

// Empties `cache`. Called with its face locked. Records still held by font
// objects, strings or drawing calls stay alive with them.
void DropCache(CacheRegistry& r, GlyphCache& cache) {
  r.bytes.fetch_sub(cache.bytes);
  cache.bytes = 0;
  cache.glyphs.clear();
}

// Drops whole caches, the least recently used first, until the caches
// together are within the engine's bound. Called with no face locked.
void TrimCaches(CacheRegistry& r) {
  std::lock_guard<std::mutex> hold(r.lock);
  if (r.bytes.load() <= r.total.load()) return;
  auto drop = [&r](GlyphCache* cache) {
    if (r.bytes.load() <= r.total.load()) return false;
    std::lock_guard<std::mutex> faceHold(cache->face->lock);
    DropCache(r, *cache);
    return true;
  };
  // The stamps are read once: other threads move them while this runs.
  std::vector<std::pair<std::uint64_t, GlyphCache*>> order;
  try {
    order.reserve(r.caches.size());
  } catch (const std::bad_alloc&) {
    // Without room to sort them, the caches go in the order they were made.
    for (const auto& c : r.caches)
      if (!drop(c.get())) return;
    return;
  }
  for (const auto& c : r.caches) order.emplace_back(c->lastUse.load(std::memory_order_relaxed), c.get());
  std::sort(order.begin(), order.end());
  for (const auto& entry : order)
    if (!drop(entry.second)) return;
}

}  // namespace

bool TurnedGlyph(EngineFont& font, HGLYPH hg) {
  if (!font.vertical) return false;
  FontFace& face = *font.face;
  if (!face.fullWidthBuilt) BuildFullWidthGlyphs(face);
  return hg < face.fullWidth.size() && face.fullWidth[hg];
}

void GlyphCell(EngineFont& font, HGLYPH hg, double* up, double* down) {
  const auto* ifi = reinterpret_cast<const IFIMETRICS*>(font.ifi.get());
  *up = ifi->fwdWinAscender;
  *down = ifi->fwdWinDescender;
  std::lock_guard<std::mutex> hold(font.face->lock);
  if (TurnedGlyph(font, hg)) *up = *down = font.face->ft->units_per_EM / 2.0;
}

HGLYPH GlyphOf(EngineFont& font, WCHAR c, bool glyphIndex) {
  if (glyphIndex) return c;
  FontFace& face = *font.face;
  std::lock_guard<std::mutex> hold(face.lock);
  FT_UInt g = FT_Get_Char_Index(face.ft, c);
  // Symbol faces map their byte codes at U+F000 and up.
  if (g == 0 && face.symbol && c < 0x100) g = FT_Get_Char_Index(face.ft, 0xF000u + c);
  return g;
}

void DeviceAdvance(EngineFont& font, HGLYPH hg, double* dx, double* dy) {
  std::lock_guard<std::mutex> hold(font.face->lock);
  DesignToDevice(font, DesignAdvance(font, font.face->ft, hg), dx, dy);
}

GlyphRef CachedGlyphOf(EngineFont& font, HGLYPH hg) {
  CacheRegistry& r = Registry();
  GlyphCache& cache = *font.cache;
  GlyphRef glyph;
  bool over = false;
  try {
    std::lock_guard<std::mutex> hold(font.face->lock);
    cache.lastUse.store(r.clock.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (auto found = cache.glyphs.find(hg); found != cache.glyphs.end()) return found->second;
    auto made = std::make_shared<CachedGlyph>();
    made->drawn = Render(font, hg, made.get());
    if (!made->drawn) {
      made->data = GLYPHDATA{};
      made->data.hg = hg;
      made->bits.clear();
    }
    if (made->bits.empty()) StoreBits({0, 0}, {0, 0}, 0, &made->bits);
    made->data.gdf.pgb = reinterpret_cast<GLYPHBITS*>(made->bits.data());
    glyph = made;
    // A glyph larger than a bound is answered but not kept; one that would
    // take its realization's cache past its bound starts the cache afresh.
    const std::size_t cost = made->bits.size() * sizeof(std::uint64_t) + kCacheEntryOverhead;
    const std::size_t perRealization = r.perRealization.load(), total = r.total.load();
    if (cost <= perRealization && cost <= total) {
      if (cache.bytes + cost > perRealization) DropCache(r, cache);
      cache.glyphs.emplace(hg, glyph);
      cache.bytes += cost;
      over = r.bytes.fetch_add(cost) + cost > total;
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (over) TrimCaches(r);
  return glyph;
}

GlyphCache* NewGlyphCache(FontFace* face) {
  CacheRegistry& r = Registry();
  try {
    auto cache = std::make_unique<GlyphCache>();
    cache->face = face;
    std::lock_guard<std::mutex> hold(r.lock);
    r.caches.push_back(std::move(cache));
    return r.caches.back().get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void SetGlyphCacheLimits(std::size_t perRealization, std::size_t total) {
  CacheRegistry& r = Registry();
  r.perRealization.store(perRealization);
  r.total.store(total);
  TrimCaches(r);
}

void GetGlyphCacheLimits(std::size_t* perRealization, std::size_t* total) {
  CacheRegistry& r = Registry();
  *perRealization = r.perRealization.load();
  *total = r.total.load();
}

std::size_t GlyphCacheBytes() { return Registry().bytes.load(); }

BOOL GetAdvances(FONTOBJ* pfo, const WCHAR* text, ULONG count, BOOL glyphIndices, POINTFIX* advances) {
  EngineFont* font = FindFont(pfo);
  if (!font || (count > 0 && (!text || !advances))) return FALSE;
  for (ULONG i = 0; i < count; ++i) {
    double dx = 0, dy = 0;
    DeviceAdvance(*font, GlyphOf(*font, text[i], glyphIndices), &dx, &dy);
    advances[i] = {Fix28_4(dx), Fix28_4(dy)};
  }
  return TRUE;
}

}  // namespace mfp::ddi

extern "C" ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  // Only bitmaps are offered; one glyph is answered per call.
  if (iMode != FO_GLYPHBITS || cGlyph == 0 || !phg || !ppvGlyph) return 0;
  mfp::ddi::EngineFont* font = mfp::ddi::FindFont(pfo);
  if (!font) return 0;
  mfp::ddi::GlyphRef glyph = mfp::ddi::CachedGlyphOf(*font, phg[0]);
  if (!glyph || !glyph->drawn) return 0;
  // The caller gets a record of this object's own, and its bits stay held
  // here until the next call even if the cache lets them go.
  font->lastGlyph = glyph->data;
  font->lastHeld = std::move(glyph);
  *ppvGlyph = &font->lastGlyph;
  return 1;
}
