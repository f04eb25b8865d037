// Clip objects: trivial, one rectangle, or a region of rectangles, with
// enumeration and the region's outline as a path.
#include <algorithm>
#include <new>

#include "ddi/objects.h"
#include "path_internal.h"

namespace mfp::ddi {

namespace {

// iUniq comes from one counter shared by every clip, starting at 1. Only DC_COMPLEX gets
// FC_COMPLEX. The rectangles are copied, so the caller's array is not kept.
CLIPOBJ* MakeClip(BYTE complexity, const RECTL& bounds, const RECTL* rects, ULONG count) {
  auto* c = new (std::nothrow) EngineClip();
  if (!c) return nullptr;
  static ULONG uniq = 1;
  c->obj.iUniq = uniq++;
  c->obj.rclBounds = bounds;
  c->obj.iDComplexity = complexity;
  c->obj.iFComplexity = complexity == DC_COMPLEX ? FC_COMPLEX : FC_RECT;
  c->obj.iMode = TC_RECTANGLES;
  if (rects) c->rects.assign(rects, rects + count);
  return &c->obj;
}

}  // namespace

// A trivial clip stores no rectangles, so enumerating it gives 0 and CLIPOBJ_ppoGetPath answers
// NULL.
CLIPOBJ* CreateTrivialClip(const RECTL& bounds) { return MakeClip(DC_TRIVIAL, bounds, nullptr, 0); }

CLIPOBJ* CreateRectClip(const RECTL& rc) { return MakeClip(DC_RECT, rc, &rc, 1); }

// The bounds are the union of all rectangles: {0,0,10,10} and {20,5,30,15} give {0,0,30,15}. A
// single rectangle becomes DC_RECT.
CLIPOBJ* CreateRegionClip(const RECTL* rects, ULONG count) {
  if (!rects || count == 0) return nullptr;
  RECTL b = rects[0];
  for (ULONG i = 1; i < count; ++i) {
    b.left = std::min(b.left, rects[i].left);
    b.top = std::min(b.top, rects[i].top);
    b.right = std::max(b.right, rects[i].right);
    b.bottom = std::max(b.bottom, rects[i].bottom);
  }
  return MakeClip(count == 1 ? DC_RECT : DC_COMPLEX, b, rects, count);
}

void DeleteClip(CLIPOBJ* pco) { delete AsEngineClip(pco); }

}  // namespace mfp::ddi

using mfp::ddi::AsEngineClip;

// The enumeration options are ignored. This rewinds the cursor and answers the rectangle count;
// call it before CLIPOBJ_bEnum to start again.
extern "C" ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG, ULONG, ULONG) {
  if (!pco) return 0;
  auto* c = AsEngineClip(pco);
  c->next = 0;
  return static_cast<ULONG>(c->rects.size());
}

// `pv` holds a ULONG count followed by RECTLs sized from `cj`; cj = 4 + 3 * 16 = 52 takes 3.
// Answers TRUE while rectangles are left.
extern "C" BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv) {
  if (!pco || !pv || cj < sizeof(ULONG)) return FALSE;
  auto* c = AsEngineClip(pco);
  const std::size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
  std::size_t n = 0;
  auto* out = reinterpret_cast<RECTL*>(reinterpret_cast<BYTE*>(pv) + sizeof(ULONG));
  while (n < room && c->next < c->rects.size()) out[n++] = c->rects[c->next++];
  pv[0] = static_cast<ULONG>(n);
  return c->next < c->rects.size();
}

// Each rectangle becomes its own figure. The caller owns the path and frees it with EngDeletePath,
// as the failure branch here does with a partial path.
extern "C" PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
  if (!pco) return nullptr;
  auto* c = AsEngineClip(pco);
  if (c->rects.empty()) return nullptr;
  PATHOBJ* ppo = mfp::ddi::CreatePath();
  if (!ppo) return nullptr;
  for (const RECTL& r : c->rects) {
    if (!mfp::ddi::PathAddRect(ppo, r)) {
      EngDeletePath(ppo);
      return nullptr;
    }
  }
  return ppo;
}
