// Emitters of fonts, characters and text, with the cached character
// attributes.
#include <cstring>

#include "emit.h"
#include "pxlwrite.h"

using pxl::Attr;
using pxl::Op;

namespace {

// Text of at most this many codes, all below 256, goes out as bytes.
constexpr ULONG kMaxByteText = 1024;
// EmitSetCharBoldValue and EmitSetCharShear write these when the effect is on; turning it off
// writes 0.
constexpr FLOAT kBoldValue = 0.015f;
constexpr FLOAT kShearX = 0.31623f;
// A font header longer than this goes out in several pieces.
constexpr ULONG kMaxHeaderPiece = 0xFFFF;

// Writes only the FontName attribute; a NULL or over-long name gives FALSE with nothing written.
BOOL PutFontName(DEVDATA* pdev, const BYTE* name, ULONG cbName) {
  if (!name || cbName > PXL_FONT_NAME_MAX) return FALSE;
  PutUByteArray(pdev, name, cbName);
  PutAttr(pdev, Attr::FontName);
  return TRUE;
}

// A NULL array counts as all zero, so EmitText then leaves that spacing attribute out.
bool AnyNonZero(const SHORT* v, ULONG n) {
  for (ULONG i = 0; v && i < n; ++i) {
    if (v[i] != 0) return true;
  }
  return false;
}

}  // namespace

// The zero-padded copy lets a 2-byte name match a cache holding those 2 bytes followed by zeros.
// An empty cache (first byte 0, as after EmitEndPage) always writes, and a change of name, size or
// symbol set writes all three.
BOOL EmitSetFont(DEVDATA* pdev, const BYTE* name, ULONG cbName, double charSize, WORD symbolSet) {
  if (!name || cbName > PXL_FONT_NAME_MAX) return FALSE;
  // The cache holds the name zero-padded to its full 64 bytes.
  char padded[sizeof pdev->szFontName] = {};
  std::memcpy(padded, name, cbName);
  if (pdev->szFontName[0] != 0 && std::memcmp(padded, pdev->szFontName, sizeof padded) == 0 &&
      pdev->dCharSize == charSize && pdev->wSymbolSet == symbolSet) {
    return TRUE;
  }
  PutFontName(pdev, name, cbName);
  PutReal32(pdev, static_cast<FLOAT>(charSize));
  PutAttr(pdev, Attr::CharSize);
  PutUInt16(pdev, symbolSet);
  PutAttr(pdev, Attr::SymbolSet);
  PutOp(pdev, Op::SetFont);
  std::memcpy(pdev->szFontName, padded, sizeof padded);
  pdev->dCharSize = charSize;
  pdev->wSymbolSet = symbolSet;
  return TRUE;
}

// The cache holds only 0 or 1, so repeating the same state writes nothing.
void EmitSetCharBoldValue(DEVDATA* pdev, BOOL bold) {
  const LONG value = bold ? 1 : 0;
  if (pdev->gs.lCharBold == value) return;
  PutReal32(pdev, bold ? kBoldValue : 0.0f);
  PutAttr(pdev, Attr::CharBoldValue);
  PutOp(pdev, Op::SetCharBoldValue);
  pdev->gs.lCharBold = value;
}

void EmitSetCharShear(DEVDATA* pdev, BOOL sheared) {
  const LONG value = sheared ? 1 : 0;
  if (pdev->gs.lCharShear == value) return;
  PutReal32XY(pdev, sheared ? kShearX : 0.0f, 0.0f);
  PutAttr(pdev, Attr::CharShear);
  PutOp(pdev, Op::SetCharShear);
  pdev->gs.lCharShear = value;
}

void EmitSetCharAngle(DEVDATA* pdev, SHORT angle) {
  // A non-zero angle is always sent again: text at an angle is placed
  // relative to it.
  if (pdev->gs.lCharAngle == angle && angle == 0) return;
  PutSInt16(pdev, angle);
  PutAttr(pdev, Attr::CharAngle);
  PutOp(pdev, Op::SetCharAngle);
  // The angle is cached so that a return to 0 after a non-zero angle is still written.
  pdev->gs.lCharAngle = angle;
}

// For example, (20, 10) after (40, 20) gives ratio 2 both times and writes nothing. The ratio is
// stored even when nothing goes out, and a zero height stores 0.
void EmitSetCharScale(DEVDATA* pdev, FLOAT sx, FLOAT sy) {
  // Only the ratio matters; the size itself travels with SetFont. A zero
  // height has no ratio and is always sent.
  const bool hasRatio = sy != 0.0f;
  const FLOAT ratio = hasRatio ? sx / sy : 0.0f;
  const bool changed = !hasRatio || ratio != pdev->gs.eCharScaleRatio;
  pdev->gs.eCharScaleRatio = ratio;
  if (!changed) return;
  PutReal32XY(pdev, sx, sy);
  PutAttr(pdev, Attr::CharScale);
  PutOp(pdev, Op::SetCharScale);
}

// Opens a header that EmitReadFontHeader fills in pieces and EmitEndFontHeader closes; a bad name
// gives FALSE with nothing written.
BOOL EmitBeginFontHeader(DEVDATA* pdev, const BYTE* name, ULONG cbName, BYTE format) {
  if (!PutFontName(pdev, name, cbName)) return FALSE;
  PutUByte(pdev, format);
  PutAttr(pdev, Attr::FontFormat);
  PutOp(pdev, Op::BeginFontHeader);
  return TRUE;
}

// Each piece carries its own length, operator and data, so 150000 bytes go out as 65535, 65535 and
// 18930. NULL data or a zero length writes nothing.
void EmitReadFontHeader(DEVDATA* pdev, const BYTE* data, ULONG cb) {
  while (data && cb > 0) {
    const ULONG piece = cb < kMaxHeaderPiece ? cb : kMaxHeaderPiece;
    PutUInt16(pdev, static_cast<WORD>(piece));
    PutAttr(pdev, Attr::FontHeaderLength);
    PutOp(pdev, Op::ReadFontHeader);
    PutData(pdev, data, piece);
    data += piece;
    cb -= piece;
  }
}

void EmitEndFontHeader(DEVDATA* pdev) { PutOp(pdev, Op::EndFontHeader); }

BOOL EmitBeginChar(DEVDATA* pdev, const BYTE* name, ULONG cbName) {
  if (!PutFontName(pdev, name, cbName)) return FALSE;
  PutOp(pdev, Op::BeginChar);
  return TRUE;
}

// With NULL data the declared size is 0 and PutData writes nothing, so the declared size always
// matches the bytes that follow.
void EmitReadChar(DEVDATA* pdev, WORD charCode, const BYTE* data, ULONG cb) {
  PutUInt16(pdev, charCode);
  PutAttr(pdev, Attr::CharCode);
  PutUInt32(pdev, data ? cb : 0);
  PutAttr(pdev, Attr::CharDataSize);
  PutOp(pdev, Op::ReadChar);
  PutData(pdev, data, cb);
}

void EmitEndChar(DEVDATA* pdev) { PutOp(pdev, Op::EndChar); }

BOOL EmitRemoveFont(DEVDATA* pdev, const BYTE* name, ULONG cbName) {
  if (!PutFontName(pdev, name, cbName)) return FALSE;
  PutOp(pdev, Op::RemoveFont);
  return TRUE;
}

// Codes go as bytes when there are at most 1024 and all are below 256, otherwise as uint16. Codes
// 65 and 66 take 2 bytes, while adding 300 makes all three 16-bit. A spacing array goes out only
// when one of its entries is non-zero.
BOOL EmitText(DEVDATA* pdev, ULONG count, const WORD* codes, const SHORT* dx, const SHORT* dy) {
  if (!codes || count == 0 || count > PXL_MAX_ARRAY) return FALSE;
  bool bytes = count <= kMaxByteText;
  for (ULONG i = 0; bytes && i < count; ++i) bytes = codes[i] < 256;
  if (bytes) {
    // The byte path runs only for counts up to kMaxByteText, so this buffer holds every code.
    BYTE low[kMaxByteText];
    for (ULONG i = 0; i < count; ++i) low[i] = static_cast<BYTE>(codes[i]);
    PutUByteArray(pdev, low, count);
  } else {
    PutUInt16Array(pdev, codes, count);
  }
  PutAttr(pdev, Attr::TextData);
  if (AnyNonZero(dx, count)) {
    PutSInt16Array(pdev, dx, count);
    PutAttr(pdev, Attr::XSpacingData);
  }
  if (AnyNonZero(dy, count)) {
    PutSInt16Array(pdev, dy, count);
    PutAttr(pdev, Attr::YSpacingData);
  }
  PutOp(pdev, Op::Text);
  return TRUE;
}
