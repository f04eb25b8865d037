// Emitters of the session, the data source, the driver comment and the page
// operators.
#include <cstring>

#include "emit.h"
#include "pxlwrite.h"
#include "printsettings/papers.h"
#include "printsettings/settings.h"

using pxl::Attr;
using pxl::Op;

namespace {

// Units of CustomMediaSizeUnits.

}  // namespace

// Each emitter writes every attribute value followed by its attribute id, and the operator last;
// here the units pair, the measure and the error-report mode open the session.
void EmitBeginSession(DEVDATA* pdev, WORD unitsX, WORD unitsY, BYTE measure, BYTE errorReport) {
  PutUInt16XY(pdev, unitsX, unitsY);
  PutAttr(pdev, Attr::UnitsPerMeasure);
  PutUByte(pdev, measure);
  PutAttr(pdev, Attr::Measure);
  PutUByte(pdev, errorReport);
  PutAttr(pdev, Attr::ErrorReport);
  PutOp(pdev, Op::BeginSession);
}

void EmitEndSession(DEVDATA* pdev) { PutOp(pdev, Op::EndSession); }

void EmitOpenDataSource(DEVDATA* pdev, BYTE sourceType, BYTE dataOrg) {
  PutUByte(pdev, sourceType);
  PutAttr(pdev, Attr::SourceType);
  PutUByte(pdev, dataOrg);
  PutAttr(pdev, Attr::DataOrg);
  PutOp(pdev, Op::OpenDataSource);
}

void EmitCloseDataSource(DEVDATA* pdev) { PutOp(pdev, Op::CloseDataSource); }

// Text longer than PXL_MAX_ARRAY is dropped whole: the return comes before any write, so the
// stream never holds a partial comment.
void EmitComment(DEVDATA* pdev, const char* text) {
  const std::size_t n = std::strlen(text);
  if (n > PXL_MAX_ARRAY) return;
  PutUByteArray(pdev, reinterpret_cast<const BYTE*>(text), static_cast<ULONG>(n));
  PutAttr(pdev, Attr::CommentData);
  PutOp(pdev, Op::Comment);
}

// A source or type of -1 leaves that attribute out, and size is used only when sizeName is NULL.
// Every check runs before the first byte, so FALSE leaves the stream untouched.
BOOL EmitBeginPage(DEVDATA* pdev, BYTE orientation, LONG source, LONG size, const char* sizeName, LONG type) {
  const auto fitsUByte = [](LONG v) { return v >= 0 && v <= 0xFF; };
  if ((source != -1 && !fitsUByte(source)) || (type != -1 && !fitsUByte(type)) ||
      (!sizeName && !fitsUByte(size)) || (sizeName && std::strlen(sizeName) > PXL_MAX_ARRAY)) {
    return FALSE;
  }
  PutUByte(pdev, orientation);
  PutAttr(pdev, Attr::Orientation);
  if (source != -1) {
    PutUByte(pdev, static_cast<BYTE>(source));
    PutAttr(pdev, Attr::MediaSource);
  }
  if (type != -1) {
    PutUByte(pdev, static_cast<BYTE>(type));
    PutAttr(pdev, Attr::MediaType);
  }
  const PXLPRIVATE& p = pdev->dm.priv;
  // A user paper sends CustomMediaSize in place of sizeName or size. Metric sizes go as a uint16
  // pair in tenths of millimetres; others are divided by 100 and sent as real32 inches, so a
  // stored width of 850 goes out as 8.5.
  if (EffectivePaper(&pdev->dm) >= FIRST_USERPAPER_ID) {
    if (p.wUserPaperMetric) {
      PutUInt16XY(pdev, p.wUserPaperWidth, p.wUserPaperLength);
      PutAttr(pdev, Attr::CustomMediaSize);
      PutUByte(pdev, pxl::kMeasureTenthMillimetre);
    } else {
      PutReal32XY(pdev, p.wUserPaperWidth / 100.0f, p.wUserPaperLength / 100.0f);
      PutAttr(pdev, Attr::CustomMediaSize);
      PutUByte(pdev, pxl::kMeasureInch);
    }
    PutAttr(pdev, Attr::CustomMediaSizeUnits);
  } else if (sizeName) {
    PutUByteArray(pdev, reinterpret_cast<const BYTE*>(sizeName), static_cast<ULONG>(std::strlen(sizeName)));
    PutAttr(pdev, Attr::MediaSize);
  } else {
    PutUByte(pdev, static_cast<BYTE>(size));
    PutAttr(pdev, Attr::MediaSize);
  }
  PutOp(pdev, Op::BeginPage);
  return TRUE;
}

// Clearing the cached font name makes the next EmitSetFont write SetFont, because its cache test
// needs a non-empty name.
void EmitEndPage(DEVDATA* pdev, WORD copies) {
  PutUInt16(pdev, copies);
  PutAttr(pdev, Attr::PageCopies);
  PutOp(pdev, Op::EndPage);
  // A new page starts without a font.
  pdev->szFontName[0] = 0;
}

void EmitSetPageDefaultCTM(DEVDATA* pdev) { PutOp(pdev, Op::SetPageDefaultCTM); }

// Coordinates outside the sint16 range give FALSE with nothing written.
BOOL EmitSetPageOrigin(DEVDATA* pdev, LONG x, LONG y) {
  if (!FitsSInt16(x) || !FitsSInt16(y)) return FALSE;
  PutSInt16XY(pdev, static_cast<SHORT>(x), static_cast<SHORT>(y));
  PutAttr(pdev, Attr::PageOrigin);
  PutOp(pdev, Op::SetPageOrigin);
  return TRUE;
}

void EmitSetPageScale(DEVDATA* pdev, FLOAT sx, FLOAT sy) {
  PutReal32XY(pdev, sx, sy);
  PutAttr(pdev, Attr::PageScale);
  PutOp(pdev, Op::SetPageScale);
}

// The input cache is not checked, so this always writes, then records the space and palette size
// in gs. A palette that is too long, or a size without a pointer, gives FALSE with nothing written
// and the cache unchanged; a zero size sends the space alone.
BOOL EmitSetColorSpace(DEVDATA* pdev, BYTE colorSpace, ULONG cbPalette, const BYTE* palette) {
  if (cbPalette > PXL_MAX_ARRAY || (cbPalette != 0 && !palette)) return FALSE;
  PutUByte(pdev, colorSpace);
  PutAttr(pdev, Attr::ColorSpace);
  if (cbPalette != 0) {
    PutUByte(pdev, pxl::kColorDepth8Bit);
    PutAttr(pdev, Attr::PaletteDepth);
    PutUByteArray(pdev, palette, cbPalette);
    PutAttr(pdev, Attr::PaletteData);
  }
  PutOp(pdev, Op::SetColorSpace);
  pdev->gs.lColorSpace = colorSpace;
  pdev->gs.cbPalette = cbPalette;
  return TRUE;
}
