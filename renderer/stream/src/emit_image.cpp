// Emitters of images and raster patterns.
#include "emit.h"
#include "pxlwrite.h"

using pxl::Attr;
using pxl::Op;

namespace {

// Shared by ReadImage and ReadRastPattern, which list these three attributes in this order.
// Callers write the operator before PutData because the data block must follow the operator tag.
void PutBlockHead(DEVDATA* pdev, WORD startLine, WORD blockHeight, BYTE compress) {
  PutUInt16(pdev, startLine);
  PutAttr(pdev, Attr::StartLine);
  PutUInt16(pdev, blockHeight);
  PutAttr(pdev, Attr::BlockHeight);
  PutUByte(pdev, compress);
  PutAttr(pdev, Attr::CompressMode);
}

// ColorMapping precedes ColorDepth, the order in which both BeginImage and BeginRastPattern list
// them in kOps.
void PutImageHead(DEVDATA* pdev, BYTE colorMapping, BYTE colorDepth) {
  PutUByte(pdev, colorMapping);
  PutAttr(pdev, Attr::ColorMapping);
  PutUByte(pdev, colorDepth);
  PutAttr(pdev, Attr::ColorDepth);
}

// The source size goes out as two separate uint16 values, the destination size as one uint16_xy
// pair.
void PutSizes(DEVDATA* pdev, WORD srcWidth, WORD srcHeight, WORD dstWidth, WORD dstHeight) {
  PutUInt16(pdev, srcWidth);
  PutAttr(pdev, Attr::SourceWidth);
  PutUInt16(pdev, srcHeight);
  PutAttr(pdev, Attr::SourceHeight);
  PutUInt16XY(pdev, dstWidth, dstHeight);
  PutAttr(pdev, Attr::DestinationSize);
}

}  // namespace

// Every argument already has its wire width, so nothing is range-checked and nothing can fail.
void EmitBeginImage(DEVDATA* pdev, BYTE colorMapping, BYTE colorDepth, WORD srcWidth, WORD srcHeight,
                    WORD dstWidth, WORD dstHeight) {
  PutImageHead(pdev, colorMapping, colorDepth);
  PutSizes(pdev, srcWidth, srcHeight, dstWidth, dstHeight);
  PutOp(pdev, Op::BeginImage);
}

// With cb of 0 the operator goes out with no data block, since PutData writes nothing for zero
// length.
void EmitReadImage(DEVDATA* pdev, WORD startLine, WORD blockHeight, BYTE compress, const BYTE* data, ULONG cb) {
  PutBlockHead(pdev, startLine, blockHeight, compress);
  PutOp(pdev, Op::ReadImage);
  PutData(pdev, data, cb);
}

void EmitEndImage(DEVDATA* pdev) { PutOp(pdev, Op::EndImage); }

// PatternPersistence sits between the shared head and the sizes, and PatternDefineID comes last,
// matching BeginRastPattern's wire order.
void EmitBeginRastPattern(DEVDATA* pdev, BYTE colorMapping, BYTE colorDepth, BYTE persistence, WORD srcWidth,
                          WORD srcHeight, WORD dstWidth, WORD dstHeight, SHORT patternId) {
  PutImageHead(pdev, colorMapping, colorDepth);
  PutUByte(pdev, persistence);
  PutAttr(pdev, Attr::PatternPersistence);
  PutSizes(pdev, srcWidth, srcHeight, dstWidth, dstHeight);
  PutSInt16(pdev, patternId);
  PutAttr(pdev, Attr::PatternDefineID);
  PutOp(pdev, Op::BeginRastPattern);
}

void EmitReadRastPattern(DEVDATA* pdev, WORD startLine, WORD blockHeight, BYTE compress, const BYTE* data,
                         ULONG cb) {
  PutBlockHead(pdev, startLine, blockHeight, compress);
  PutOp(pdev, Op::ReadRastPattern);
  PutData(pdev, data, cb);
}

void EmitEndRastPattern(DEVDATA* pdev) { PutOp(pdev, Op::EndRastPattern); }
