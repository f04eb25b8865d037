/*
 * Encodes typed values, attribute ids, operators and embedded data as little-endian bytes, and
 * passes each piece to WriteOutput. Scalar writers build a type tag and its value in a Wire and
 * send them in one write. Array writers send a head made of the type tag, a uint16 tag and the
 * count, then the element bytes. Emitters write each value, then its attribute through PutAttr,
 * and end with the one-byte operator from PutOp.
 */
#include "pxlwrite.h"

#include <bit>
#include <cstdint>

#include "renderer.h"

namespace {

using pxl::Type;

// Up to one tag and a box of four 16-bit values, or a tag and two floats.
struct Wire {
  BYTE bytes[9];
  // n counts the bytes filled so far. Byte does no bounds check, so one Wire must take at most 9
  // bytes.
  ULONG n = 0;
  void Byte(BYTE b) { bytes[n++] = b; }
  void Tag(Type t) { Byte(static_cast<BYTE>(t)); }
  void U16(WORD v) {
    Byte(static_cast<BYTE>(v));
    Byte(static_cast<BYTE>(v >> 8));
  }
  // The low half goes first, so 0x12345678 goes out as 78 56 34 12.
  void U32(DWORD v) {
    U16(static_cast<WORD>(v));
    U16(static_cast<WORD>(v >> 16));
  }
  // Sends the float's bit pattern, so 1.0f goes out as 00 00 80 3F.
  void F32(FLOAT v) { U32(std::bit_cast<uint32_t>(v)); }
  void Send(DEVDATA* pdev) const { WriteOutput(pdev, bytes, n); }
};

static_assert(sizeof(FLOAT) == 4 && sizeof(uint32_t) == 4);

// Writes the array head (type tag and uint16 length) of an array of `n` elements.
BOOL PutArrayHead(DEVDATA* pdev, Type t, ULONG n) {
  // An over-long array fails before its head is written, so the array writers return FALSE with
  // nothing written.
  if (n > PXL_MAX_ARRAY) return FALSE;
  Wire w;
  w.Tag(t);
  w.Tag(Type::UInt16);
  w.U16(static_cast<WORD>(n));
  w.Send(pdev);
  return TRUE;
}

// 16-bit elements, low byte first, in pieces that fit a small stack buffer.
void PutWords(DEVDATA* pdev, const WORD* v, ULONG n) {
  BYTE chunk[256];
  while (n > 0) {
    // Each write holds at most 128 elements, so 300 elements go out as 128, 128 and 44.
    const ULONG take = n < sizeof chunk / 2 ? n : sizeof chunk / 2;
    for (ULONG i = 0; i < take; ++i) {
      chunk[2 * i] = static_cast<BYTE>(v[i]);
      chunk[2 * i + 1] = static_cast<BYTE>(v[i] >> 8);
    }
    WriteOutput(pdev, chunk, take * 2);
    v += take;
    n -= take;
  }
}

}  // namespace

void PutUByte(DEVDATA* pdev, BYTE v) {
  Wire w;
  w.Tag(Type::UByte);
  w.Byte(v);
  w.Send(pdev);
}

void PutUInt16(DEVDATA* pdev, WORD v) {
  Wire w;
  w.Tag(Type::UInt16);
  w.U16(v);
  w.Send(pdev);
}

void PutUInt32(DEVDATA* pdev, DWORD v) {
  Wire w;
  w.Tag(Type::UInt32);
  w.U32(v);
  w.Send(pdev);
}

void PutSInt16(DEVDATA* pdev, SHORT v) {
  Wire w;
  w.Tag(Type::SInt16);
  w.U16(static_cast<WORD>(v));
  w.Send(pdev);
}

void PutReal32(DEVDATA* pdev, FLOAT v) {
  Wire w;
  w.Tag(Type::Real32);
  w.F32(v);
  w.Send(pdev);
}

void PutUInt16XY(DEVDATA* pdev, WORD x, WORD y) {
  Wire w;
  w.Tag(Type::UInt16XY);
  w.U16(x);
  w.U16(y);
  w.Send(pdev);
}

void PutSInt16XY(DEVDATA* pdev, SHORT x, SHORT y) {
  Wire w;
  w.Tag(Type::SInt16XY);
  w.U16(static_cast<WORD>(x));
  w.U16(static_cast<WORD>(y));
  w.Send(pdev);
}

void PutReal32XY(DEVDATA* pdev, FLOAT x, FLOAT y) {
  Wire w;
  w.Tag(Type::Real32XY);
  w.F32(x);
  w.F32(y);
  w.Send(pdev);
}

void PutSInt16Box(DEVDATA* pdev, SHORT left, SHORT top, SHORT right, SHORT bottom) {
  Wire w;
  w.Tag(Type::SInt16Box);
  w.U16(static_cast<WORD>(left));
  w.U16(static_cast<WORD>(top));
  w.U16(static_cast<WORD>(right));
  w.U16(static_cast<WORD>(bottom));
  w.Send(pdev);
}

BOOL PutUByteArray(DEVDATA* pdev, const BYTE* v, ULONG n) {
  if (!PutArrayHead(pdev, Type::UByteArray, n)) return FALSE;
  WriteOutput(pdev, v, n);
  return TRUE;
}

BOOL PutUInt16Array(DEVDATA* pdev, const WORD* v, ULONG n) {
  if (!PutArrayHead(pdev, Type::UInt16Array, n)) return FALSE;
  PutWords(pdev, v, n);
  return TRUE;
}

BOOL PutSInt16Array(DEVDATA* pdev, const SHORT* v, ULONG n) {
  if (!PutArrayHead(pdev, Type::SInt16Array, n)) return FALSE;
  // The reinterpretation keeps the two's-complement bits, so -2 goes out as FE FF.
  PutWords(pdev, reinterpret_cast<const WORD*>(v), n);
  return TRUE;
}

void PutAttr(DEVDATA* pdev, pxl::Attr id) {
  const BYTE bytes[2] = {pxl::kAttrTag, static_cast<BYTE>(id)};
  WriteOutput(pdev, bytes, 2);
}

void PutOp(DEVDATA* pdev, pxl::Op op) {
  const BYTE tag = static_cast<BYTE>(op);
  WriteOutput(pdev, &tag, 1);
}

void PutData(DEVDATA* pdev, const void* bytes, ULONG n) {
  if (n == 0 || !bytes) return;
  Wire w;
  // Lengths up to kShortDataMax take a one-byte length after kDataShort; longer ones take a 4-byte
  // length after kDataLong.
  if (n <= pxl::kShortDataMax) {
    w.Byte(pxl::kDataShort);
    w.Byte(static_cast<BYTE>(n));
  } else {
    w.Byte(pxl::kDataLong);
    w.U32(n);
  }
  w.Send(pdev);
  WriteOutput(pdev, bytes, n);
}
