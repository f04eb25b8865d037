// Rectangle regions and the clipping region of a device context. A region
// is a union of rectangles; that is all the dialogs and drawing code use.
#include <algorithm>

#include "gdi_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

// Right and bottom are exclusive, as PtInRegion tests them, so a rectangle with zero or negative
// width or height holds no pixel.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// When a and b do not overlap, the result is inverted, and callers test it with Empty rather than
// trusting it.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Rectangle `a` without rectangle `b`: up to four pieces.
void Subtract(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  const RECT i = Intersect(a, b);
  if (Empty(i)) {
    out->push_back(a);
    return;
  }
  // These are the full-width bands above and below the overlap, then the parts left and right of
  // it within its rows, so the pieces never overlap. For example, a {0,0,10,10} less b {3,3,6,6}
  // gives {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
  const RECT pieces[] = {{a.left, a.top, a.right, i.top},
                         {a.left, i.bottom, a.right, a.bottom},
                         {a.left, i.top, i.left, i.bottom},
                         {i.right, i.top, a.right, i.bottom}};
  for (const RECT& p : pieces)
    if (!Empty(p)) out->push_back(p);
}

// Each rectangle of b is cut from every piece left by the previous cuts, so one cut can turn each
// piece into up to four.
std::vector<RECT> Difference(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> cur = a;
  for (const RECT& cut : b) {
    std::vector<RECT> next;
    for (const RECT& r : cur) Subtract(r, cut, &next);
    cur = std::move(next);
  }
  return cur;
}

// The result has one rectangle per overlapping pair, so disjoint inputs give disjoint outputs.
std::vector<RECT> IntersectAll(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out;
  for (const RECT& x : a)
    for (const RECT& y : b) {
      const RECT i = Intersect(x, y);
      if (!Empty(i)) out.push_back(i);
    }
  return out;
}

// The type counts rectangles rather than judging shape, so two rectangles that together form one
// rectangle still report COMPLEXREGION.
int TypeOf(const std::vector<RECT>& rects) {
  if (rects.empty()) return NULLREGION;
  return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT BoxOf(const std::vector<RECT>& rects) {
  // An empty list gives the all-zero box.
  if (rects.empty()) return RECT{0, 0, 0, 0};
  RECT box = rects[0];
  for (const RECT& r : rects) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

// The DC's whole drawing area in device coordinates.
RECT DeviceArea(Dc* dc) {
  // The bounds are shifted back by the DC's origin to reach device coordinates.
  return RECT{dc->bounds.left - dc->origin.x, dc->bounds.top - dc->origin.y, dc->bounds.right - dc->origin.x,
              dc->bounds.bottom - dc->origin.y};
}

std::vector<RECT> CurrentClip(Dc* dc) {
  // Without a clipping region, the whole device area acts as the clip.
  if (dc->state.hasClip) return dc->state.clip;
  return {DeviceArea(dc)};
}

RECT Normalized(int left, int top, int right, int bottom) {
  // The corners are swapped as needed, so (10,0,2,5) becomes {2,0,10,5}.
  return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

}  // namespace
}  // namespace mfp::gdi

using namespace mfp::gdi;

extern "C" HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  GdiObject* o = NewObject(ObjKind::kRegion);
  const RECT r = Normalized(left, top, right, bottom);
  // An empty rectangle leaves a region with no rectangles, which reports NULLREGION.
  if (!Empty(r)) o->region.rects.push_back(r);
  return reinterpret_cast<HRGN>(o);
}

extern "C" HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

extern "C" int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  GdiObject* d = ObjectOf(dest, ObjKind::kRegion);
  GdiObject* x = ObjectOf(a, ObjKind::kRegion);
  // RGN_COPY never looks at b, so any value may be passed there.
  GdiObject* y = mode == RGN_COPY ? x : ObjectOf(b, ObjKind::kRegion);
  if (!d || !x || !y) return ERROR;
  std::vector<RECT> out;
  switch (mode) {
    case RGN_AND: out = IntersectAll(x->region.rects, y->region.rects); break;
    case RGN_OR:
      out = x->region.rects;
      // Only the parts of y outside x are appended, so the union's rectangles stay disjoint.
      for (const RECT& r : Difference(y->region.rects, x->region.rects)) out.push_back(r);
      break;
    case RGN_DIFF: out = Difference(x->region.rects, y->region.rects); break;
    case RGN_XOR:
      out = Difference(x->region.rects, y->region.rects);
      for (const RECT& r : Difference(y->region.rects, x->region.rects)) out.push_back(r);
      break;
    case RGN_COPY: out = x->region.rects; break;
    default: return ERROR;
  }
  // The result is built apart from d, so dest may be the same handle as a or b.
  d->region.rects = std::move(out);
  return TypeOf(d->region.rects);
}

extern "C" BOOL PtInRegion(HRGN region, int x, int y) {
  GdiObject* o = ObjectOf(region, ObjKind::kRegion);
  if (!o) return FALSE;
  for (const RECT& r : o->region.rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return TRUE;
  return FALSE;
}

extern "C" int GetRgnBox(HRGN region, RECT* box) {
  GdiObject* o = ObjectOf(region, ObjKind::kRegion);
  if (!o || !box) return ERROR;
  *box = BoxOf(o->region.rects);
  return TypeOf(o->region.rects);
}

// The DC keeps its own copy of the region, in device coordinates; NULL
// removes the clipping region.
extern "C" int SelectClipRgn(HDC hdc, HRGN region) {
  Dc* dc = DcOf(hdc);
  if (!dc) return ERROR;
  if (!region) {
    dc->state.hasClip = false;
    dc->state.clip.clear();
    return SIMPLEREGION;
  }
  GdiObject* o = ObjectOf(region, ObjKind::kRegion);
  if (!o) return ERROR;
  dc->state.hasClip = true;
  dc->state.clip = o->region.rects;
  // The clip is stored unclipped, but the returned type counts it after clipping to the device
  // area.
  return TypeOf(IntersectAll(dc->state.clip, {DeviceArea(dc)}));
}

extern "C" int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = DcOf(hdc);
  if (!dc) return ERROR;
  const POINT v = dc->state.viewportOrg;
  // The logical rectangle is moved by the viewport origin into device coordinates, matching the
  // stored clip.
  const RECT r = Normalized(left + v.x, top + v.y, right + v.x, bottom + v.y);
  // When no clip is set, the first call starts from the whole device area.
  dc->state.clip = IntersectAll(CurrentClip(dc), {r});
  dc->state.hasClip = true;
  return TypeOf(dc->state.clip);
}

extern "C" int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = DcOf(hdc);
  if (!dc) return ERROR;
  const POINT v = dc->state.viewportOrg;
  const RECT r = Normalized(left + v.x, top + v.y, right + v.x, bottom + v.y);
  // Removing one rectangle from a simple clip can leave up to four rectangles and a COMPLEXREGION
  // result.
  dc->state.clip = Difference(CurrentClip(dc), {r});
  dc->state.hasClip = true;
  return TypeOf(dc->state.clip);
}

extern "C" int GetClipBox(HDC hdc, RECT* box) {
  Dc* dc = DcOf(hdc);
  if (!dc || !box) return ERROR;
  // Only the part of the clip inside the device area is boxed, and the box is then shifted back by
  // the viewport origin into logical coordinates.
  const std::vector<RECT> visible = IntersectAll(CurrentClip(dc), {DeviceArea(dc)});
  RECT b = BoxOf(visible);
  const POINT v = dc->state.viewportOrg;
  *box = RECT{b.left - v.x, b.top - v.y, b.right - v.x, b.bottom - v.y};
  return TypeOf(visible);
}
