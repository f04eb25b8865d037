// Emitters of the graphics state: brush and pen sources, raster operation,
// fill mode, line attributes, cursor and clipping. The cached ones write only
// when the value differs from the one last sent.
#include "emit.h"
#include "pxlwrite.h"

using pxl::Attr;
using pxl::Op;

namespace {

// Engine fill flag: non-zero winding when set, even-odd when clear.
constexpr FLONG kFillWinding = 2;
// EmitSetLineDash sends at most this many lengths and drops the rest.
constexpr ULONG kMaxDashes = 40;

// One source operator (SetBrushSource or SetPenSource) through its cache.
// `value` is the cache form; the null form is written only when the cache
// is not already null.
void SetSource(DEVDATA* pdev, LONG* cache, LONG value, Op op, Attr nullAttr) {
  // A value equal to the cache writes nothing; the cache changes only after the operator is
  // written.
  if (*cache == value) return;
  if (value == 0) {
    PutUByte(pdev, 0);
    PutAttr(pdev, nullAttr);
  } else if (value >= SOURCE_PATTERN) {
    PutSInt16(pdev, static_cast<SHORT>(value - SOURCE_PATTERN));
    PutAttr(pdev, Attr::PatternSelectID);
  } else {
    PutUByte(pdev, static_cast<BYTE>(value - SOURCE_GRAY));
    PutAttr(pdev, Attr::GrayLevel);
  }
  PutOp(pdev, op);
  *cache = value;
}

// Pattern ids are sint16; the cache keeps them as 16-bit unsigned patterns so
// that a negative id still sorts above SOURCE_PATTERN.
LONG PatternValue(SHORT id) { return SOURCE_PATTERN + static_cast<WORD>(id); }

// Writes only the box value, and callers add BoundingBox. Returns FALSE, with nothing written,
// when a coordinate leaves the sint16 range.
BOOL PutBox(DEVDATA* pdev, const RECTL& r) {
  if (!FitsSInt16(r.left) || !FitsSInt16(r.top) || !FitsSInt16(r.right) || !FitsSInt16(r.bottom)) return FALSE;
  PutSInt16Box(pdev, static_cast<SHORT>(r.left), static_cast<SHORT>(r.top), static_cast<SHORT>(r.right),
               static_cast<SHORT>(r.bottom));
  return TRUE;
}

}  // namespace

// Brush and pen keep separate caches in gs, so setting one never suppresses the other.
void EmitSetBrushNull(DEVDATA* pdev) { SetSource(pdev, &pdev->gs.lBrush, 0, Op::SetBrushSource, Attr::NullBrush); }
void EmitSetBrushGray(DEVDATA* pdev, BYTE gray) {
  SetSource(pdev, &pdev->gs.lBrush, SOURCE_GRAY + gray, Op::SetBrushSource, Attr::NullBrush);
}
void EmitSetBrushPattern(DEVDATA* pdev, SHORT patternId) {
  SetSource(pdev, &pdev->gs.lBrush, PatternValue(patternId), Op::SetBrushSource, Attr::NullBrush);
}
void EmitSetPenNull(DEVDATA* pdev) { SetSource(pdev, &pdev->gs.lPen, 0, Op::SetPenSource, Attr::NullPen); }
void EmitSetPenGray(DEVDATA* pdev, BYTE gray) {
  SetSource(pdev, &pdev->gs.lPen, SOURCE_GRAY + gray, Op::SetPenSource, Attr::NullPen);
}
void EmitSetPenPattern(DEVDATA* pdev, SHORT patternId) {
  SetSource(pdev, &pdev->gs.lPen, PatternValue(patternId), Op::SetPenSource, Attr::NullPen);
}

void EmitSetROP(DEVDATA* pdev, BYTE rop3) {
  if (pdev->gs.lRop == rop3) return;
  PutUByte(pdev, rop3);
  PutAttr(pdev, Attr::ROP3);
  PutOp(pdev, Op::SetROP);
  pdev->gs.lRop = rop3;
}

// The cache keeps the whole flag word, so a change in any of its bits writes again, even when the
// winding bit, and with it the mode, stays the same.
void EmitSetFillMode(DEVDATA* pdev, FLONG flFill) {
  if (pdev->gs.lFillMode == static_cast<LONG>(flFill)) return;
  PutUByte(pdev, (flFill & kFillWinding) ? pxl::kFillModeNonZero : pxl::kFillModeEvenOdd);
  PutAttr(pdev, Attr::FillMode);
  PutOp(pdev, Op::SetFillMode);
  pdev->gs.lFillMode = static_cast<LONG>(flFill);
}

// Pen width is not cached. A width of 0 or -3 goes out as 1; one above 65535 gives FALSE with
// nothing written.
BOOL EmitSetPenWidth(DEVDATA* pdev, LONG width) {
  // A zero width would draw nothing; the thinnest visible line is one pixel.
  if (width <= 0) width = 1;
  if (!FitsUInt16(width)) return FALSE;
  PutUInt16(pdev, static_cast<WORD>(width));
  PutAttr(pdev, Attr::PenWidth);
  PutOp(pdev, Op::SetPenWidth);
  return TRUE;
}

// The limit is truncated to a whole byte, so 4.7 goes out as 4. Negative values, 256 and above,
// and NaN (every comparison is false) give FALSE.
BOOL EmitSetMiterLimit(DEVDATA* pdev, FLOAT limit) {
  if (!(limit >= 0.0f && limit < 256.0f)) return FALSE;
  PutUByte(pdev, static_cast<BYTE>(limit));
  PutAttr(pdev, Attr::MiterLength);
  PutOp(pdev, Op::SetMiterLimit);
  return TRUE;
}

void EmitSetLineCap(DEVDATA* pdev, BYTE cap) {
  PutUByte(pdev, cap);
  PutAttr(pdev, Attr::LineCapStyle);
  PutOp(pdev, Op::SetLineCap);
}

void EmitSetLineJoin(DEVDATA* pdev, BYTE join) {
  PutUByte(pdev, join);
  PutAttr(pdev, Attr::LineJoinStyle);
  PutOp(pdev, Op::SetLineJoin);
}

// A NULL or empty list becomes a solid line; a list of 50 sends only its first 40 lengths.
void EmitSetLineDash(DEVDATA* pdev, const SHORT* lengths, ULONG count) {
  if (!lengths || count == 0) {
    EmitSetLineSolid(pdev);
    return;
  }
  PutSInt16Array(pdev, lengths, count < kMaxDashes ? count : kMaxDashes);
  PutAttr(pdev, Attr::LineDashStyle);
  PutOp(pdev, Op::SetLineDash);
}

void EmitSetLineSolid(DEVDATA* pdev) {
  PutUByte(pdev, 0);
  PutAttr(pdev, Attr::SolidLine);
  PutOp(pdev, Op::SetLineDash);
}

// The cursor is recorded in gs only after a successful write.
BOOL EmitSetCursor(DEVDATA* pdev, LONG x, LONG y) {
  if (!FitsSInt16(x) || !FitsSInt16(y)) return FALSE;
  PutSInt16XY(pdev, static_cast<SHORT>(x), static_cast<SHORT>(y));
  PutAttr(pdev, Attr::Point);
  PutOp(pdev, Op::SetCursor);
  pdev->gs.ptlCursor = {x, y};
  return TRUE;
}

// Forgetting the cached rectangle makes the next EmitClipRect with a box write it again.
void EmitSetClipToPage(DEVDATA* pdev) {
  PutOp(pdev, Op::SetClipToPage);
  pdev->rclLastClip = {-1, -1, -1, -1};
  pdev->bClipCached = FALSE;
}

void EmitSetClipMode(DEVDATA* pdev, BYTE mode) {
  PutUByte(pdev, mode);
  PutAttr(pdev, Attr::ClipMode);
  PutOp(pdev, Op::SetClipMode);
}

// The range is checked here, before ClipRegion is written, so PutBox cannot fail partway through
// the operator's attributes.
BOOL EmitSetClipRectangle(DEVDATA* pdev, BYTE region, const RECTL& box) {
  if (!FitsSInt16(box.left) || !FitsSInt16(box.top) || !FitsSInt16(box.right) || !FitsSInt16(box.bottom)) {
    return FALSE;
  }
  PutUByte(pdev, region);
  PutAttr(pdev, Attr::ClipRegion);
  PutBox(pdev, box);
  PutAttr(pdev, Attr::BoundingBox);
  PutOp(pdev, Op::SetClipRectangle);
  return TRUE;
}

void EmitSetClipReplace(DEVDATA* pdev, BYTE region) {
  PutUByte(pdev, region);
  PutAttr(pdev, Attr::ClipRegion);
  PutOp(pdev, Op::SetClipReplace);
}

// A NULL box resets to the page only when a rectangle is cached. An empty or inverted box, such as
// left 10 and right 10, always resets. A box equal to the cached one writes nothing.
BOOL EmitClipRect(DEVDATA* pdev, const RECTL* box) {
  if (!box) {
    if (pdev->bClipCached) EmitSetClipToPage(pdev);
    return TRUE;
  }
  if (box->left >= box->right || box->top >= box->bottom) {
    EmitSetClipToPage(pdev);
    return TRUE;
  }
  const RECTL& last = pdev->rclLastClip;
  if (pdev->bClipCached && last.left == box->left && last.top == box->top && last.right == box->right &&
      last.bottom == box->bottom) {
    return TRUE;
  }
  // A box outside the sint16 range gives FALSE with nothing written and the cache unchanged.
  if (!FitsSInt16(box->left) || !FitsSInt16(box->top) || !FitsSInt16(box->right) || !FitsSInt16(box->bottom)) {
    return FALSE;
  }
  // The mode goes out before the rectangle, and the box is cached only after both are written.
  EmitSetClipMode(pdev, pxl::kClipModeEvenOdd);
  EmitSetClipRectangle(pdev, pxl::kClipRegionInterior, *box);
  pdev->rclLastClip = *box;
  pdev->bClipCached = TRUE;
  return TRUE;
}

// Rectangle and RectanglePath differ only in the operator; both fail with nothing written on an
// out-of-range box.
BOOL EmitRectangle(DEVDATA* pdev, const RECTL& box) {
  if (!PutBox(pdev, box)) return FALSE;
  PutAttr(pdev, Attr::BoundingBox);
  PutOp(pdev, Op::Rectangle);
  return TRUE;
}

BOOL EmitRectanglePath(DEVDATA* pdev, const RECTL& box) {
  if (!PutBox(pdev, box)) return FALSE;
  PutAttr(pdev, Attr::BoundingBox);
  PutOp(pdev, Op::RectanglePath);
  return TRUE;
}
