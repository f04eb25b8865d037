/*
 * Computes the size and start point of a watermark's text. PlaceWatermark makes a font at the
 * height WatermarkFontHeight gives and measures the text unrotated on the DC. It then passes that
 * extent to WatermarkTextOrigin, which centres the rotated text with TextOriginForAngle and adds
 * the record's offsets unless the record is centred. The other three functions do arithmetic only
 * and need no DC.
 */
#include "watermark_place.h"

#include <cmath>

#include "gdi/gdi.h"

POINT TextOriginForAngle(const RECT& box, LONG angle, LONG textWidth, LONG textHeight) {
  const double w = textWidth;
  const double h = textHeight;
  // Half the text's diagonal: the start point lies this far from the text's centre at every angle.
  // For a 300 by 400 extent the diagonal is 500 and half is 250.
  const LONG half = static_cast<LONG>(std::sqrt(w * w + h * h) / 2.0);
  // A text with no width has no direction of its own: the diagonal runs straight down.
  const double slope = textWidth != 0 ? std::atan(h / w) : (textHeight >= 0 ? M_PI / 2 : -M_PI / 2);
  // The integer division drops tenths, so 455 counts as 45 degrees. At angle 0, t is pi minus the
  // diagonal's slope, so the start point is the centre moved back along the diagonal. For 300 by
  // 400, cos t is -0.6 and -sin t is -0.8, which gives the centre plus (-150, -200).
  const double t = static_cast<double>(angle / 10) * 3.1415927 / 180.0 + 3.141592653 - slope;
  POINT origin;
  // y is negated because device y grows downwards. At 900 (90 degrees) the same 300 by 400 extent
  // starts at the centre plus (-200, +150).
  origin.x = static_cast<LONG>(std::cos(t) * half) + (box.left + box.right) / 2;
  origin.y = static_cast<LONG>(-std::sin(t) * half) + (box.top + box.bottom) / 2;
  return origin;
}

LONG WatermarkFontHeight(LONG lfHeightPoints, double unitsPerInch, double fit) {
  // For example, -48 points at 600 units per inch with fit 1.0 gives -400. The sign of the record
  // height is kept.
  return static_cast<LONG>(fit * static_cast<double>(lfHeightPoints) * unitsPerInch / 72.0);
}

POINT WatermarkTextOrigin(const WMPLACEFIELDS& fields, const RECT& page, SIZE extent, double unitsPerInch,
                          double fit) {
  POINT origin = TextOriginForAngle(page, fields.lfEscapement, extent.cx, extent.cy);
  if (fields.bCentred == 0) {
    // An offset of 5 tenths at 600 units per inch and fit 1.0 moves the point 300 units.
    origin.x += static_cast<LONG>(fit * unitsPerInch * fields.sOffsetX / 10.0);
    origin.y += static_cast<LONG>(fit * unitsPerInch * fields.sOffsetY / 10.0);
  }
  return origin;
}

BOOL PlaceWatermark(HDC dc, const LOGFONTW& font, const WMPLACEFIELDS& fields, LPCWSTR text, int textLength,
                    const RECT& page, double unitsPerInch, double fit, WMPLACEMENT* out) {
  if (dc == nullptr || out == nullptr || text == nullptr || textLength < 0) return FALSE;
  LOGFONTW sized = font;
  sized.lfHeight = WatermarkFontHeight(fields.lfHeight, unitsPerInch, fit);
  sized.lfEscapement = fields.lfEscapement;
  // The extent is measured along the text's own direction, so measure it unrotated.
  sized.lfEscapement = 0;
  sized.lfOrientation = 0;
  HFONT measureFont = CreateFontIndirectW(&sized);
  if (measureFont == nullptr) return FALSE;
  // The previous object is selected back before DeleteObject, so the font is never deleted while
  // the DC still holds it.
  HGDIOBJ previous = SelectObject(dc, measureFont);
  SIZE extent{};
  const BOOL measured = GetTextExtentPoint32W(dc, text, textLength, &extent);
  SelectObject(dc, previous);
  DeleteObject(measureFont);
  // On failure `out` is left unchanged.
  if (!measured) return FALSE;
  out->lFontHeight = sized.lfHeight;
  out->lEscapement = fields.lfEscapement;
  out->ptOrigin = WatermarkTextOrigin(fields, page, extent, unitsPerInch, fit);
  return TRUE;
}
