// Gray images in vector mode: the gray map of a source, the printer's clip
// for the image, the conversion of source rows into gray bands, and blocks
// sent with ReadImage, PackBits-compressed when that is smaller.
#include <algorithm>
#include <cstring>

#include "draw.h"
#include "emit.h"

// Filled by BuildGrayMap; RgnClipping passes each entry through AdjustGray to build the palette it
// sends.
BYTE g_abGrayMap[256];

namespace {

// A block holds as many padded rows as fit in 8192 bytes: rows of 100 bytes give 81 per block.
constexpr ULONG kBandBytes = 8192;
constexpr ULONG kImageTag = 0x676D696B;  // "kimg"

RECTL Normalised(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}
RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool Empty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// lDelta may be negative for a bottom-up surface, hence the signed offset.
const BYTE* SourceRow(const SURFOBJ* pso, LONG y) {
  return static_cast<const BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(y) * pso->lDelta;
}

// Bits [x0, x0 + w) of a packed row, moved so that bit x0 becomes the top
// bit of out[0]: a byte copy when x0 falls on a byte, else each output byte
// from two source bytes. Bits past the row's end are left 0.
void ShiftBits(const BYTE* row, LONG x0, LONG w, BYTE* out) {
  // Traced for x0 = 3, w = 10: n = 2, shift = 3, and lastSource = 12 / 8 - 0 = 1. Then out[0] =
  // row[0] << 3 | row[1] >> 5, and out[1] = row[1] << 3, since from[2] is not read. The mask then
  // keeps only the top 2 bits of out[1].
  const LONG n = (w + 7) / 8;
  const BYTE* from = row + (x0 >> 3);
  const int shift = static_cast<int>(x0 & 7);
  if (shift == 0) {
    std::memcpy(out, from, static_cast<std::size_t>(n));
  } else {
    // The last source byte that holds a wanted bit; never read past it.
    const LONG lastSource = (x0 + w - 1) / 8 - (x0 >> 3);
    for (LONG i = 0; i < n; ++i) {
      const BYTE next = i + 1 <= lastSource ? from[i + 1] : 0;
      out[i] = static_cast<BYTE>((from[i] << shift) | (next >> (8 - shift)));
    }
  }
  if (w & 7) out[n - 1] &= static_cast<BYTE>(0xFF << (8 - (w & 7)));
}

// One source row from column x0, `w` pixels, into `out` in the sent form.
void ConvertRow(const SURFOBJ* src, LONG y, LONG x0, LONG w, BYTE* out) {
  const BYTE* row = SourceRow(src, y);
  switch (src->iBitmapFormat) {
    case BMF_1BPP: ShiftBits(row, x0, w, out); break;
    // Nibbles are moved as bits, with bit offset x0 * 4 and width w * 4, so they stay packed as
    // 4-bit indices.
    case BMF_4BPP: ShiftBits(row, x0 * 4, w * 4, out); break;
    // 8-bit pixels go out as palette indices, which the sent palette maps to gray.
    case BMF_8BPP: std::memcpy(out, row + x0, static_cast<std::size_t>(w)); break;
    case BMF_16BPP:
      for (LONG i = 0; i < w; ++i) {
        const ULONG p = row[2 * (x0 + i)] | (row[2 * (x0 + i) + 1] << 8);
        // Red and green are moved to the top of a byte (five bits shifted up by 3); blue stays
        // unshifted, so its weight is 11 * 8. White 0x7FFF gives (248*30 + 248*59 + 31*88) / 100 =
        // 248.
        out[i] = static_cast<BYTE>((((p & 0x7C00) >> 7) * 30 + ((p & 0x3E0) >> 2) * 59 + (p & 0x1F) * 88) / 100);
      }
      break;
    case BMF_24BPP: {
      const BYTE* p = row + static_cast<std::ptrdiff_t>(x0) * 3;
      // Pixels are stored blue, green, red and weighted 30, 59 and 11 percent; white gives 255.
      for (LONG i = 0; i < w; ++i, p += 3) out[i] = static_cast<BYTE>((p[2] * 30u + p[1] * 59u + p[0] * 11u) / 100u);
      break;
    }
    // 32-bit pixels use the same byte order, and the fourth byte is skipped.
    default: {
      const BYTE* p = row + static_cast<std::ptrdiff_t>(x0) * 4;
      for (LONG i = 0; i < w; ++i, p += 4) out[i] = static_cast<BYTE>((p[2] * 30u + p[1] * 59u + p[0] * 11u) / 100u);
    }
  }
}

// Requires scan bits, a format from 1 to 32 bits per pixel, and a positive size.
bool Readable(const SURFOBJ* pso) {
  return pso && pso->pvScan0 && pso->iBitmapFormat >= BMF_1BPP && pso->iBitmapFormat <= BMF_32BPP &&
         pso->sizlBitmap.cx > 0 && pso->sizlBitmap.cy > 0;
}

// Converts the source rectangle row by row into gray bands and sends them as
// one image over the destination rectangle.
void RgnClipping(DEVDATA* pdev, SURFOBJ* psoSrc, const RECTL& srcIn, const RECTL& dstIn, BOOL bDefaultMap) {
  if (!Readable(psoSrc)) return;
  RECTL dst = Normalised(dstIn);
  const RECTL src0 = Normalised(srcIn);
  // Only pixels the source has are read; a rectangle reaching past the
  // bitmap is cut, and the destination with it in proportion.
  const RECTL src = Intersect(src0, {0, 0, psoSrc->sizlBitmap.cx, psoSrc->sizlBitmap.cy});
  if (Empty(src) || Empty(dst)) return;
  // A cut source narrows the destination in proportion. A source of 0..200 on a bitmap 100 wide,
  // drawn to 0..400, becomes source 0..100 drawn to 0..200 (100 * 400 / 200).
  if (src.left != src0.left || src.top != src0.top || src.right != src0.right || src.bottom != src0.bottom) {
    const long long sw = src0.right - src0.left, sh = src0.bottom - src0.top;
    const long long dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    dst = {static_cast<LONG>(dst.left + (src.left - src0.left) * dw / sw),
           static_cast<LONG>(dst.top + (src.top - src0.top) * dh / sh),
           static_cast<LONG>(dst.left + (src.right - src0.left) * dw / sw),
           static_cast<LONG>(dst.top + (src.bottom - src0.top) * dh / sh)};
    if (Empty(dst)) return;
  }
  const LONG w = src.right - src.left, h = src.bottom - src.top;
  const LONG dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  // BeginImage carries these sizes as WORD fields.
  if (w > 65535 || h > 65535 || dw > 65535 || dh > 65535) return;

  // Any brightness or contrast away from the midpoint forces the indexed route through the
  // palette.
  if (pdev->dm.priv.wBrightness != PXL_LEVEL_MIDPOINT || pdev->dm.priv.wContrast != PXL_LEVEL_MIDPOINT) bDefaultMap = FALSE;
  BYTE map[256];
  bool identity = true;
  for (int i = 0; i < 256; ++i) {
    map[i] = AdjustGray(g_abGrayMap[i]);
    identity = identity && map[i] == i;
  }
  const ULONG format = psoSrc->iBitmapFormat;
  BYTE mapping = pxl::kColorMappingIndexed, depth = pxl::kColorDepth8Bit;
  ULONG entries = 256, rowUsed = static_cast<ULONG>(w);
  // 1-bit and 4-bit sources are always indexed, with 2 or 16 entries. Deeper sources, already gray
  // bytes, go out direct only when the map is default and changes nothing.
  if (format == BMF_1BPP) {
    depth = pxl::kColorDepth1Bit;
    entries = 2;
    rowUsed = static_cast<ULONG>((w + 7) / 8);
  } else if (format == BMF_4BPP) {
    depth = pxl::kColorDepth4Bit;
    entries = 16;
    rowUsed = static_cast<ULONG>((w + 1) / 2);
  } else if (bDefaultMap && identity) {
    mapping = pxl::kColorMappingDirect;
    entries = 0;
  }
  // Rows are padded to 4 bytes: a 1-bit row 10 pixels wide uses 2 bytes and takes 4.
  const ULONG R = (rowUsed + 3) & ~3u;
  // A padded row of 8192 bytes or more gets a block of its own.
  const ULONG rowsPerBlock = R <= kBandBytes - 1 ? kBandBytes / R : 1;
  auto* band = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, rowsPerBlock * R, kImageTag));
  if (!band) return;
  EmitSetColorSpace(pdev, pxl::kColorSpaceGray, entries, entries ? map : nullptr);
  EmitSetCursor(pdev, dst.left, dst.top);
  EmitBeginImage(pdev, mapping, depth, static_cast<WORD>(w), static_cast<WORD>(h), static_cast<WORD>(dw),
                 static_cast<WORD>(dh));
  // Each row is written over its first rowUsed bytes; the padding after them
  // stays zero from the allocation.
  ULONG inBlock = 0, first = 0;
  for (LONG y = 0; y < h; ++y) {
    ConvertRow(psoSrc, src.top + y, src.left, w, band + inBlock * R);
    if (++inBlock == rowsPerBlock) {
      // `first` is the image row where this block starts.
      BandOutImage(pdev, first, inBlock, R, band);
      first += inBlock;
      inBlock = 0;
    }
  }
  if (inBlock) BandOutImage(pdev, first, inBlock, R, band);
  EmitEndImage(pdev);
  EngFreeMem(band);
  // The cursor is recorded one pixel right of the image's left edge and one pixel below its bottom
  // edge.
  pdev->gs.ptlCursor = {dst.left + 1, dst.bottom + 1};
}

}  // namespace

// Fills a 256-byte table with the default gray for each index. Returns TRUE when those defaults
// stand: no translation object, a direct format, or more than 256 entries. Any other translation
// object gives FALSE, even one without a table.
BOOL BuildGrayMap(XLATEOBJ* pxlo, BYTE* table, ULONG iBitmapFormat) {
  if (iBitmapFormat == BMF_1BPP) {
    table[0] = 0;
    table[1] = 255;
    std::memset(table + 2, 0, 254);
  } else if (iBitmapFormat == BMF_4BPP) {
    for (int i = 0; i < 16; ++i) table[i] = static_cast<BYTE>(i * 17);
    std::memset(table + 16, 0, 240);
  } else {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(i);
  }
  const bool direct = iBitmapFormat == BMF_16BPP || iBitmapFormat == BMF_24BPP || iBitmapFormat == BMF_32BPP;
  if (!pxlo || direct || pxlo->cEntries > 256) return TRUE;
  // Each table entry is a colour, converted to gray by ImageGray.
  if ((pxlo->flXlate & XO_TABLE) && pxlo->pulXlate)
    for (ULONG i = 0; i < pxlo->cEntries; ++i) table[i] = ImageGray(pxlo->pulXlate[i]);
  return FALSE;
}

// Packs each row with PackBits into a buffer of min(2B, B + 2 * rowBytes) bytes: 10 rows of 100
// bytes give B = 1000 and a buffer of 1200. The compressed form is sent only when it is strictly
// smaller than B. A failed allocation or an overflowing row sends the raw block.
void BandOutImage(DEVDATA* pdev, ULONG startLine, ULONG rows, ULONG rowBytes, const BYTE* block) {
  const ULONG B = rows * rowBytes;
  const ULONG cap = std::min(2 * B, B + 2 * rowBytes);
  auto* comp = static_cast<BYTE*>(EngAllocMem(0, cap, kImageTag));
  if (!comp) {
    EmitReadImage(pdev, static_cast<WORD>(startLine), static_cast<WORD>(rows), pxl::kCompressNone, block, B);
    return;
  }
  ULONG total = 0;
  // The loop stops once the total reaches B, because from then on the raw block is chosen anyway.
  for (ULONG r = 0; r < rows && total < B; ++r) {
    const ULONG n = PackBits(block + r * rowBytes, rowBytes, comp + total, cap - total);
    if (n > cap - total) {
      total = B;
      break;
    }
    total += n;
  }
  if (total < B) EmitReadImage(pdev, static_cast<WORD>(startLine), static_cast<WORD>(rows), pxl::kCompressRLE, comp, total);
  else EmitReadImage(pdev, static_cast<WORD>(startLine), static_cast<WORD>(rows), pxl::kCompressNone, block, B);
  EngFreeMem(comp);
}

// Returns 0 when a rectangle is null or nothing of the destination lies inside the clip, and 1
// otherwise. A trivial clip clears the printer clip; a rectangle clip is cut to the page first; a
// complex clip is sent as a path. A complex clip with no path, or of an unknown kind, returns 1
// without drawing.
BOOL HalftoneToDevice(DEVDATA* pdev, SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* /*pxlo*/,
                      const RECTL* prclDest, const RECTL* prclSrc, BOOL bDefaultMap) {
  if (!prclDest || !prclSrc) return 0;
  const BYTE complexity = pco ? pco->iDComplexity : DC_TRIVIAL;
  const RECTL dest = Normalised(*prclDest);
  // A complex clip has no usable bounding box here, so the destination stands in for it.
  const RECTL bounds = (pco && (complexity == DC_RECT || complexity == DC_TRIVIAL)) ? pco->rclBounds : dest;
  const RECTL clipped = Intersect(bounds, dest);
  if (Empty(clipped)) return 0;
  const RECTL surface = {0, 0, psoDest ? psoDest->sizlBitmap.cx : pdev->lPageWidth,
                         psoDest ? psoDest->sizlBitmap.cy : pdev->lPageHeight};
  const RECTL onPage = Intersect(dest, surface);
  switch (complexity) {
    case DC_TRIVIAL:
      EmitClipRect(pdev, nullptr);
      ForgetClipPath(pdev);
      RgnClipping(pdev, psoSrc, *prclSrc, *prclDest, bDefaultMap);
      return 1;
    case DC_RECT: {
      const RECTL box = Intersect(clipped, onPage);
      if (Empty(box)) return 0;
      EmitClipRect(pdev, &box);
      ForgetClipPath(pdev);
      RgnClipping(pdev, psoSrc, *prclSrc, *prclDest, bDefaultMap);
      return 1;
    }
    case DC_COMPLEX: {
      PATHOBJ* ppo = CLIPOBJ_ppoGetPath(pco);
      if (!ppo) return 1;
      // The path's own bounds are recorded, not the destination's.
      pdev->rclLastClip = PathBounds(ppo);
      pdev->bClipCached = FALSE;
      EmitSetFillMode(pdev, FP_WINDINGMODE);
      EmitSetClipMode(pdev, pxl::kClipModeEvenOdd);
      bool failed = false;
      // SendClipPath also returns FALSE for an unchanged path; the clip already in place is then
      // kept, and the image is still drawn.
      if (SendClipPath(pdev, ppo, &failed)) EmitSetClipReplace(pdev, pxl::kClipRegionInterior);
      // The image is skipped when sending the path failed, or when the clipped destination lies
      // off the surface.
      if (!failed && !Empty(Intersect(clipped, onPage))) RgnClipping(pdev, psoSrc, *prclSrc, *prclDest, bDefaultMap);
      EngDeletePath(ppo);
      return 1;
    }
    default: return 1;
  }
}
