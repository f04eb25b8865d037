// String objects: characters with their glyphs and device positions, handed
// to drivers in batches as the engine does for long strings.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "font_internal.h"
#include "string_internal.h"
#include "win/error.h"

namespace mfp::ddi {
namespace {

struct StringTable {
  std::mutex lock;
  std::set<const EngineString*> live;
};

StringTable& Strings() {
  static auto* table = new StringTable;
  return *table;
}

LONG ClampToLong(double v) {
  return static_cast<LONG>(std::clamp(v, double{std::numeric_limits<LONG>::min()}, double{std::numeric_limits<LONG>::max()}));
}

// Widens `box` to hold the cell of a character at `origin` whose advance is
// (dx, dy): the parallelogram between the ascent and descent lines.
void AddCell(RECTL* box, bool* any, const POINTL& origin, double dx, double dy, double upX, double upY,
             double downX, double downY) {
  double minX = origin.x, maxX = origin.x, minY = origin.y, maxY = origin.y;
  for (double ax : {0.0, 1.0}) {
    for (int side = 0; side < 2; ++side) {
      const double x = origin.x + ax * dx + (side ? downX : upX);
      const double y = origin.y + ax * dy + (side ? downY : upY);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  const RECTL cell{ClampToLong(std::floor(minX)), ClampToLong(std::floor(minY)), ClampToLong(std::ceil(maxX)),
                   ClampToLong(std::ceil(maxY))};
  if (!*any) {
    *box = cell;
    *any = true;
    return;
  }
  box->left = std::min(box->left, cell.left);
  box->top = std::min(box->top, cell.top);
  box->right = std::max(box->right, cell.right);
  box->bottom = std::max(box->bottom, cell.bottom);
}

}  // namespace

EngineString* FindString(STROBJ* pstro) {
  if (!pstro) return nullptr;
  StringTable& t = Strings();
  std::lock_guard<std::mutex> hold(t.lock);
  auto* s = reinterpret_cast<EngineString*>(pstro);
  return t.live.count(s) ? s : nullptr;
}

STROBJ* CreateString(FONTOBJ* pfo, const WCHAR* text, ULONG count, const POINTL* origins, FLONG flAccel,
                     BOOL withBits, ULONG batch) {
  EngineFont* font = FindFont(pfo);
  if (!font || (count > 0 && (!text || !origins))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::unique_ptr<EngineString>(new (std::nothrow) EngineString());
  if (!s) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const bool glyphIndex = flAccel & SO_GLYPHINDEX_TEXTOUT;
  s->batch = batch;
  s->text.assign(text, text + count);
  s->text.push_back(0);
  s->glyphs.resize(count);

  const auto* ifi = reinterpret_cast<const IFIMETRICS*>(font->ifi.get());
  const XFORML& m = font->xform;
  // The ascent and descent as device vectors: design y grows downward, so
  // the ascent lies along -y. A vertical font's turned glyphs have cells of
  // their own: the em box, half an em to either side of the baseline.
  const double ascent = ifi->fwdWinAscender, descent = ifi->fwdWinDescender;
  bool any = false;
  RECTL box{0, 0, 0, 0};
  std::map<HGLYPH, GLYPHDEF*> rendered;
  for (ULONG i = 0; i < count; ++i) {
    GLYPHPOS& gp = s->glyphs[i];
    gp.hg = GlyphOf(*font, text[i], glyphIndex);
    gp.ptl = origins[i];
    double dx = 0, dy = 0;
    DeviceAdvance(*font, gp.hg, &dx, &dy);
    double up = ascent, down = descent;
    if (font->vertical) GlyphCell(*font, gp.hg, &up, &down);
    AddCell(&box, &any, gp.ptl, dx, dy, -up * m.eM21, -up * m.eM22, down * m.eM21, down * m.eM22);
    if (!withBits) continue;
    auto [at, fresh] = rendered.try_emplace(gp.hg, nullptr);
    if (fresh) {
      // A glyph the face cannot render is carried as an empty bitmap, so
      // that every position has its bits.
      auto bits = std::unique_ptr<StringGlyph>(new (std::nothrow) StringGlyph());
      if (bits) bits->glyph = CachedGlyphOf(*font, gp.hg);
      if (!bits || !bits->glyph) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      bits->def.pgb = bits->glyph->data.gdf.pgb;
      at->second = &bits->def;
      s->bits.push_back(std::move(bits));
    }
    gp.pgdf = at->second;
  }

  STROBJ& so = s->obj;
  so.cGlyphs = count;
  so.flAccel = flAccel;
  so.ulCharInc = 0;
  so.rclBkGround = box;
  so.pgp = nullptr;  // drivers read the glyphs with STROBJ_bEnum
  so.pwszOrg = s->text.data();

  StringTable& t = Strings();
  std::lock_guard<std::mutex> hold(t.lock);
  t.live.insert(s.get());
  return &s.release()->obj;
}

void DeleteString(STROBJ* pstro) {
  if (!pstro) return;
  StringTable& t = Strings();
  {
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.live.erase(reinterpret_cast<EngineString*>(pstro)) == 0) return;
  }
  delete reinterpret_cast<EngineString*>(pstro);
}

}  // namespace mfp::ddi

using mfp::ddi::EngineString;
using mfp::ddi::FindString;

extern "C" void STROBJ_vEnumStart(STROBJ* pstro) {
  if (EngineString* s = FindString(pstro)) s->next = 0;
}

extern "C" BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos) {
  if (pc) *pc = 0;
  if (ppgpos) *ppgpos = nullptr;
  EngineString* s = FindString(pstro);
  if (!s || !pc || !ppgpos) return FALSE;
  const std::size_t total = s->glyphs.size();
  if (s->next >= total) return FALSE;
  const std::size_t left = total - s->next;
  const std::size_t n = s->batch == 0 ? left : std::min<std::size_t>(left, s->batch);
  *ppgpos = s->glyphs.data() + s->next;
  *pc = static_cast<ULONG>(n);
  s->next += n;
  return s->next < total;
}

extern "C" DWORD STROBJ_dwGetCodePage(STROBJ* /*pstro*/) { return 1252; }
