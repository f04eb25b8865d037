// Where a watermark's text goes on a page: one rule for the preview pane, the
// watermark editor's preview and the text printed at the end of each page, so
// that what the pages show is what comes out of the machine.
#pragma once

#include "win/logfont.h"
#include "win/types.h"

// The fields of a stored watermark record that decide its placement.
struct WMPLACEFIELDS {
  LONG lfHeight;      // size in points, stored as a negative character height
  LONG lfEscapement;  // angle in tenths of a degree
  DWORD bCentred;     // 1: centred on the page, offsets ignored
  SHORT sOffsetX;     // tenths of an inch, right is positive
  SHORT sOffsetY;     // tenths of an inch, down is positive
};

// How the text is drawn: the font's character height in device units (negative,
// as a LOGFONTW height), its escapement, and the point the text starts from.
struct WMPLACEMENT {
  LONG lFontHeight;
  LONG lEscapement;
  POINT ptOrigin;
};

// Start point of a text rotated by `angle` tenths of a degree (only whole
// degrees count) so that the text's centre lies at the centre of `box`; at
// angle 0 it is the top-left corner of the text centred in the box.
POINT TextOriginForAngle(const RECT& box, LONG angle, LONG textWidth, LONG textHeight);

// The font height in device units for a record height in points on a page
// drawn at `unitsPerInch` device units per inch, times the preview's fit factor
// (1.0 on printed pages). Truncated towards zero.
LONG WatermarkFontHeight(LONG lfHeightPoints, double unitsPerInch, double fit);

// The start point of the text whose extent (with the font of
// WatermarkFontHeight selected) is `extent`, on `page` in device units: centred
// by TextOriginForAngle, then, unless the record is centred, moved by its
// offsets (a tenth of an inch is unitsPerInch / 10 units, times `fit`).
POINT WatermarkTextOrigin(const WMPLACEFIELDS& fields, const RECT& page, SIZE extent, double unitsPerInch,
                          double fit);

// Both steps on a DC: creates `font` at the computed height and the record's
// angle, measures `text` with it, and fills `out`. The caller creates its own
// font for drawing from out->lFontHeight and out->lEscapement. FALSE when the
// font cannot be made or measured.
BOOL PlaceWatermark(HDC dc, const LOGFONTW& font, const WMPLACEFIELDS& fields, LPCWSTR text, int textLength,
                    const RECT& page, double unitsPerInch, double fit, WMPLACEMENT* out);
