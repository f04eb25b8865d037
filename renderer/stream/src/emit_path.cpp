// Emitters of path construction and painting. Points arrive from the engine
// in 28.4 fixed point and go out as whole device pixels.
#include <vector>

#include "emit.h"
#include "pxlwrite.h"

using pxl::Attr;
using pxl::Op;

namespace {

// PointType of a point list: sint16 pairs.

// Rounds a 28.4 value to the nearest pixel (halves up).
LONG FixToPixel(FIX v) { return (v + 8) >> 4; }

bool ToPixels(POINTFIX p, SHORT* x, SHORT* y) {
  const LONG px = FixToPixel(p.x);
  const LONG py = FixToPixel(p.y);
  if (!FitsSInt16(px) || !FitsSInt16(py)) return false;
  *x = static_cast<SHORT>(px);
  *y = static_cast<SHORT>(py);
  return true;
}

BOOL PutPoint(DEVDATA* pdev, POINTFIX p, Attr attr) {
  SHORT x = 0;
  SHORT y = 0;
  if (!ToPixels(p, &x, &y)) return FALSE;
  PutSInt16XY(pdev, x, y);
  PutAttr(pdev, attr);
  return TRUE;
}

// NumberOfPoints, PointType, the operator and the points as embedded data.
// Every point is converted before anything is written.
BOOL PutPointList(DEVDATA* pdev, const POINTFIX* points, ULONG count, Op op) {
  if (!points || count == 0 || count > PXL_MAX_ARRAY) return FALSE;
  std::vector<BYTE> data(static_cast<std::size_t>(count) * 4);
  for (ULONG i = 0; i < count; ++i) {
    SHORT x = 0;
    SHORT y = 0;
    if (!ToPixels(points[i], &x, &y)) return FALSE;
    data[4 * i] = static_cast<BYTE>(x);
    data[4 * i + 1] = static_cast<BYTE>(static_cast<WORD>(x) >> 8);
    data[4 * i + 2] = static_cast<BYTE>(y);
    data[4 * i + 3] = static_cast<BYTE>(static_cast<WORD>(y) >> 8);
  }
  PutUInt16(pdev, static_cast<WORD>(count));
  PutAttr(pdev, Attr::NumberOfPoints);
  PutUByte(pdev, pxl::kPointTypeSInt16);
  PutAttr(pdev, Attr::PointType);
  PutOp(pdev, op);
  PutData(pdev, data.data(), static_cast<ULONG>(data.size()));
  return TRUE;
}

}  // namespace

void EmitNewPath(DEVDATA* pdev) { PutOp(pdev, Op::NewPath); }
void EmitPaintPath(DEVDATA* pdev) { PutOp(pdev, Op::PaintPath); }
void EmitCloseSubPath(DEVDATA* pdev) { PutOp(pdev, Op::CloseSubPath); }

BOOL EmitLinePathTo(DEVDATA* pdev, POINTFIX end) {
  if (!PutPoint(pdev, end, Attr::EndPoint)) return FALSE;
  PutOp(pdev, Op::LinePath);
  return TRUE;
}

BOOL EmitLinePathPoints(DEVDATA* pdev, const POINTFIX* points, ULONG count) {
  return PutPointList(pdev, points, count, Op::LinePath);
}

BOOL EmitBezierPathTo(DEVDATA* pdev, POINTFIX c1, POINTFIX c2, POINTFIX end) {
  SHORT x = 0;
  SHORT y = 0;
  if (!ToPixels(c1, &x, &y) || !ToPixels(c2, &x, &y) || !ToPixels(end, &x, &y)) return FALSE;
  PutPoint(pdev, c1, Attr::ControlPoint1);
  PutPoint(pdev, c2, Attr::ControlPoint2);
  PutPoint(pdev, end, Attr::EndPoint);
  PutOp(pdev, Op::BezierPath);
  return TRUE;
}

BOOL EmitBezierPathPoints(DEVDATA* pdev, const POINTFIX* points, ULONG count) {
  return PutPointList(pdev, points, count, Op::BezierPath);
}
