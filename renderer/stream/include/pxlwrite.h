// PCL XL wire encoding: typed values, attribute identifiers, operator tags and
// embedded data, written through the device's output buffer in wire order
// (value, attribute, operator, data). Binary binding, low byte first.
#pragma once

#include "devdata.h"
#include "pxl_tags.h"

// The longest array a value can carry: its length travels as a uint16.
constexpr ULONG PXL_MAX_ARRAY = 0xFFFF;

inline bool FitsSInt16(LONG v) { return v >= -32768 && v <= 32767; }
inline bool FitsUInt16(LONG v) { return v >= 0 && v <= 0xFFFF; }

// Single values and pairs: the type tag, then the value bytes.
void PutUByte(DEVDATA* pdev, BYTE v);
void PutUInt16(DEVDATA* pdev, WORD v);
void PutUInt32(DEVDATA* pdev, DWORD v);
void PutSInt16(DEVDATA* pdev, SHORT v);
void PutReal32(DEVDATA* pdev, FLOAT v);
void PutUInt16XY(DEVDATA* pdev, WORD x, WORD y);
void PutSInt16XY(DEVDATA* pdev, SHORT x, SHORT y);
void PutReal32XY(DEVDATA* pdev, FLOAT x, FLOAT y);
void PutSInt16Box(DEVDATA* pdev, SHORT left, SHORT top, SHORT right, SHORT bottom);

// Arrays: the type tag, the length as a uint16 value, then the elements.
// FALSE, writing nothing, when `n` exceeds PXL_MAX_ARRAY.
BOOL PutUByteArray(DEVDATA* pdev, const BYTE* v, ULONG n);
BOOL PutUInt16Array(DEVDATA* pdev, const WORD* v, ULONG n);
BOOL PutSInt16Array(DEVDATA* pdev, const SHORT* v, ULONG n);

void PutAttr(DEVDATA* pdev, pxl::Attr id);
void PutOp(DEVDATA* pdev, pxl::Op op);

// An embedded data block: the short length form up to 254 bytes, the long
// form from 255 on; a block of zero length writes nothing at all.
void PutData(DEVDATA* pdev, const void* bytes, ULONG n);
