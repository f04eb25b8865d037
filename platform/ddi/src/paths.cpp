// Path objects: records of 28.4 points as the engine enumerates them, and
// the outline path of a clip region.
#include <algorithm>
#include <new>
#include <vector>

#include "ddi/objects.h"
#include "path_internal.h"

namespace mfp::ddi {

EnginePath* AsEnginePath(PATHOBJ* ppo) { return reinterpret_cast<EnginePath*>(ppo); }

// Null when allocation fails. The path is freed with EngDeletePath.
PATHOBJ* CreatePath() {
  auto* p = new (std::nothrow) EnginePath();
  return p ? &p->obj : nullptr;
}

BOOL PathAddRecord(PATHOBJ* ppo, FLONG flags, const POINTFIX* points, ULONG count) {
  if (!ppo || (count && !points)) return FALSE;
  EnginePath* p = AsEnginePath(ppo);
  p->records.push_back({flags, std::vector<POINTFIX>(points, points + count)});
  if (flags & PD_BEZIERS) ppo->fl |= PO_BEZIERS;
  // cCurves counts points, not segments: a Bezier adds three.
  ppo->cCurves += count;
  return TRUE;
}

BOOL PathMoveTo(PATHOBJ* ppo, POINTFIX pt) {
  if (!ppo) return FALSE;
  EnginePath* p = AsEnginePath(ppo);
  // Starting a new sub-path ends the one before it.
  if (!p->records.empty()) p->records.back().flags |= PD_ENDSUBPATH;
  return PathAddRecord(ppo, PD_BEGINSUBPATH, &pt, 1);
}

namespace {

BOOL Extend(PATHOBJ* ppo, FLONG kind, const POINTFIX* pts, ULONG n) {
  if (!ppo) return FALSE;
  EnginePath* p = AsEnginePath(ppo);
  // Fails when there is no open sub-path, that is before any PathMoveTo or after the figure has
  // been closed.
  if (p->records.empty() || (p->records.back().flags & PD_ENDSUBPATH)) return FALSE;
  PathRecord& last = p->records.back();
  // A record holds one kind of segment; the sub-path's first point stays alone
  // with the first segments of its kind.
  if ((last.flags & PD_BEZIERS) == kind) {
    // Lines that follow a move join the move's own record. A rectangle from PathAddRect is
    // therefore one record of four points, flagged begin, end and close, with cCurves 4.
    last.points.insert(last.points.end(), pts, pts + n);
    ppo->cCurves += n;
    if (kind) ppo->fl |= PO_BEZIERS;
    return TRUE;
  }
  // A change of segment kind starts a new record, so a Bezier after a move opens a second record.
  return PathAddRecord(ppo, kind, pts, n);
}

}  // namespace

BOOL PathLineTo(PATHOBJ* ppo, POINTFIX pt) { return Extend(ppo, 0, &pt, 1); }

BOOL PathBezierTo(PATHOBJ* ppo, POINTFIX c1, POINTFIX c2, POINTFIX end) {
  const POINTFIX pts[3] = {c1, c2, end};
  return Extend(ppo, PD_BEZIERS, pts, 3);
}

BOOL PathCloseFigure(PATHOBJ* ppo) {
  if (!ppo) return FALSE;
  EnginePath* p = AsEnginePath(ppo);
  if (p->records.empty()) return FALSE;
  // Ends the sub-path as well, so the next line or Bezier fails until PathMoveTo.
  p->records.back().flags |= PD_ENDSUBPATH | PD_CLOSEFIGURE;
  return TRUE;
}

BOOL PathAddRect(PATHOBJ* ppo, const RECTL& rc) {
  return PathMoveTo(ppo, Fix(rc.left, rc.top)) && PathLineTo(ppo, Fix(rc.right, rc.top)) &&
         PathLineTo(ppo, Fix(rc.right, rc.bottom)) && PathLineTo(ppo, Fix(rc.left, rc.bottom)) &&
         PathCloseFigure(ppo);
}

}  // namespace mfp::ddi

using mfp::ddi::AsEnginePath;

extern "C" void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (!ppo) return;
  mfp::ddi::EnginePath* p = AsEnginePath(ppo);
  // Resetting the cursor lets the same path be enumerated again from its first record.
  p->next = 0;
  // The last record always ends its sub-path.
  if (!p->records.empty()) p->records.back().flags |= PD_ENDSUBPATH;
}

extern "C" BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (!ppo || !ppd) return FALSE;
  mfp::ddi::EnginePath* p = AsEnginePath(ppo);
  if (p->next >= p->records.size()) {
    *ppd = {0, 0, nullptr};
    return FALSE;
  }
  mfp::ddi::PathRecord& r = p->records[p->next++];
  ppd->flags = r.flags;
  ppd->count = static_cast<ULONG>(r.points.size());
  ppd->pptfx = r.points.data();
  // The result is TRUE while more records follow. The last record comes with FALSE, its data
  // already filled in.
  return p->next < p->records.size();
}

extern "C" void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  if (!prectfx) return;
  *prectfx = {0, 0, 0, 0};
  if (!ppo) return;
  bool first = true;
  for (const auto& r : AsEnginePath(ppo)->records) {
    for (const POINTFIX& pt : r.points) {
      if (first) {
        *prectfx = {pt.x, pt.y, pt.x, pt.y};
        first = false;
      }
      prectfx->xLeft = std::min(prectfx->xLeft, pt.x);
      prectfx->yTop = std::min(prectfx->yTop, pt.y);
      prectfx->xRight = std::max(prectfx->xRight, pt.x);
      prectfx->yBottom = std::max(prectfx->yBottom, pt.y);
    }
  }
}

// Deleting through the cast frees the whole engine record. A null pointer gives a delete of null,
// which does nothing.
extern "C" void EngDeletePath(PATHOBJ* ppo) { delete AsEnginePath(ppo); }
