// The pattern result of a realized brush: a solid gray when the pattern is
// uniform, else a raster pattern downloaded to the printer. Small monochrome
// patterns are kept in a ring of 32 slots per page (ids 512 to 543); larger
// ones always go out again under id 768.
#include <cstring>
#include <vector>

#include "draw.h"
#include "emit.h"

namespace {

constexpr WORD kVectorPatternSize = 32;
constexpr ULONG kSlotBytes = 10;

struct PatternView {
  const REALIZEDBRUSH* prb;
  const BYTE* bits;
  const BYTE* palette;
  ULONG rowBytes;

  // Memory row of visual row v.
  const BYTE* VisualRow(LONG v) const {
    const LONG memRow = (prb->fl & RB_TOPDOWN_FLAG) ? v : prb->lHeight - 1 - v;
    return bits + static_cast<std::size_t>(memRow) * rowBytes;
  }
  ULONG PaletteColor(ULONG i) const {
    if (i >= prb->cPalette) return 0;
    const BYTE* p = palette + 4 * i;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  BYTE PaletteGray(ULONG i) const {
    const ULONG c = PaletteColor(i);
    return PatternGray(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  }
};

ULONG FormatBits(ULONG f) { return f == BMF_1BPP ? 1 : f == BMF_4BPP ? 4 : f == BMF_8BPP ? 8 : f == BMF_24BPP ? 24 : 0; }

// The pattern as seen from the origin: 1 bit per pixel for a 1-bit pattern,
// else one gray byte per pixel.
void BuildData(const PatternView& v, LONG ox, LONG oy, std::vector<BYTE>& data, ULONG* dataRow) {
  const REALIZEDBRUSH* prb = v.prb;
  const LONG w = prb->lWidth, h = prb->lHeight;
  const bool mono = prb->iFormat == BMF_1BPP;
  *dataRow = mono ? static_cast<ULONG>((w + 7) / 8) : static_cast<ULONG>(w);
  data.assign(static_cast<std::size_t>(*dataRow) * h, 0);
  for (LONG y = 0; y < h; ++y) {
    const BYTE* row = v.VisualRow((oy + y) % h);
    BYTE* out = data.data() + static_cast<std::size_t>(y) * *dataRow;
    for (LONG x = 0; x < w; ++x) {
      const LONG sx = (ox + x) % w;
      switch (prb->iFormat) {
        case BMF_1BPP:
          if ((row[sx >> 3] >> (7 - (sx & 7))) & 1) out[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
          break;
        case BMF_4BPP: out[x] = v.PaletteGray((row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 15); break;
        case BMF_8BPP: out[x] = v.PaletteGray(row[sx]); break;
        default: {
          const BYTE* p = row + 3 * sx;
          // Widened pixels are stored red first, copied ones blue first.
          out[x] = (prb->fl & RB_CONVERTED) ? PatternGray(p[0], p[1], p[2]) : PatternGray(p[2], p[1], p[0]);
        }
      }
    }
  }
}

// Rows re-padded to 4 bytes.
std::vector<BYTE> PadRows(const std::vector<BYTE>& data, ULONG dataRow, LONG rows) {
  const ULONG padded = (dataRow + 3) & ~3u;
  std::vector<BYTE> out(static_cast<std::size_t>(padded) * rows, 0);
  for (LONG y = 0; y < rows; ++y) std::memcpy(out.data() + y * padded, data.data() + y * dataRow, dataRow);
  return out;
}

void SendPattern(DEVDATA* pdev, const std::vector<BYTE>& rows, BYTE mapping, BYTE depth, LONG w, LONG h, WORD dw,
                 WORD dh, LONG id) {
  EmitBeginRastPattern(pdev, mapping, depth, pxl::kPatternPersistSession, static_cast<WORD>(w), static_cast<WORD>(h), dw, dh,
                       static_cast<SHORT>(id));
  EmitReadRastPattern(pdev, 0, static_cast<WORD>(h), 0, rows.data(), static_cast<ULONG>(rows.size()));
  EmitEndRastPattern(pdev);
}

}  // namespace

LONG PatternResult(DEVDATA* pdev, REALIZEDBRUSH* prb, const POINTL* org) {
  if (!prb || prb->lWidth <= 0 || prb->lHeight <= 0) return -1;
  const ULONG bpp = FormatBits(prb->iFormat);
  if (bpp == 0) return -1;
  const LONG w = prb->lWidth, h = prb->lHeight;
  LONG ox = org ? org->x : 0, oy = org ? org->y : 0;
  if (ox < 0 || ox >= w) ox = 0;
  if (oy < 0 || oy >= h) oy = 0;
  const ULONG rowBytes = ((static_cast<ULONG>(w) * bpp + 31) / 32) * 4;
  const BYTE* base = reinterpret_cast<const BYTE*>(prb);
  const PatternView view{prb, base + sizeof(REALIZEDBRUSH), base + prb->dpPalette, rowBytes};
  std::vector<BYTE> data;
  ULONG dataRow = 0;
  BuildData(view, ox, oy, data, &dataRow);
  const bool mono = prb->iFormat == BMF_1BPP;

  bool allZero = true, allOnes = true;
  for (BYTE b : data) {
    allZero = allZero && b == 0;
    allOnes = allOnes && b == 0xFF;
  }
  // A 1-bit row whose width is not a multiple of 8 has padding bits that are
  // never ones: compare with the bits that exist.
  if (mono && (w & 7) && !allZero) {
    allOnes = true;
    const BYTE last = static_cast<BYTE>(0xFF << (8 - (w & 7)));
    for (LONG y = 0; y < h && allOnes; ++y)
      for (ULONG i = 0; i < dataRow; ++i) {
        const BYTE want = i + 1 == dataRow ? last : 0xFF;
        if (data[y * dataRow + i] != want) allOnes = false;
      }
  }
  if (allZero || allOnes) {
    prb->lSolid = allZero ? 0 : 1;
    // A monochrome pattern paints its palette colours, which need not be
    // black and white.
    if (mono && prb->cPalette >= 2) return AdjustGray(ImageGray(view.PaletteColor(allZero ? 0 : 1)));
    return allZero ? 0 : 255;
  }

  const bool raster = RasterMode(pdev);
  if (mono && data.size() <= 8) {
    const BYTE g0 = ImageGray(view.PaletteColor(0));
    const BYTE g1 = ImageGray(view.PaletteColor(1));
    BYTE key[kSlotBytes] = {};
    std::memcpy(key, data.data(), data.size());
    key[8] = g0;
    key[9] = g1;
    BYTE* cache = pdev->pPatternCache;
    const ULONG used = pdev->cPatternUsed < PATTERN_CACHE_CAPACITY ? pdev->cPatternUsed : PATTERN_CACHE_CAPACITY;
    for (ULONG s = 0; cache && s < used; ++s)
      if (std::memcmp(cache + s * kSlotBytes, key, kSlotBytes) == 0) return PATTERN_ID_FIRST + static_cast<LONG>(s);
    const ULONG slot = pdev->cPatternUsed % PATTERN_CACHE_CAPACITY;
    const LONG id = PATTERN_ID_FIRST + static_cast<LONG>(slot);
    const std::vector<BYTE> rows = PadRows(data, dataRow, h);
    if (raster) {
      SendPattern(pdev, rows, pxl::kColorMappingDirect, pxl::kColorDepth1Bit, w, h, static_cast<WORD>(w), static_cast<WORD>(h), id);
    } else {
      const BYTE palette[2] = {g0, g1};
      EmitSetColorSpace(pdev, pxl::kColorSpaceGray, 2, palette);
      SendPattern(pdev, rows, pxl::kColorMappingIndexed, pxl::kColorDepth1Bit, w, h, kVectorPatternSize, kVectorPatternSize, id);
    }
    if (cache) {
      std::memcpy(cache + slot * kSlotBytes, key, kSlotBytes);
      ++pdev->cPatternUsed;
    }
    prb->lPatternId = id;
    return id;
  }

  // A large pattern, sent again on every use.
  const ULONG sourceSize = rowBytes * static_cast<ULONG>(h);
  if (data.size() > sourceSize) return -1;
  const std::vector<BYTE> rows = PadRows(data, dataRow, h);
  if (mono) {
    SendPattern(pdev, rows, pxl::kColorMappingDirect, pxl::kColorDepth1Bit, w, h, kVectorPatternSize, kVectorPatternSize, PATTERN_ID_LARGE);
  } else {
    // The data is already gray: the palette only applies the curves.
    BYTE palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = AdjustGray(static_cast<BYTE>(i));
    EmitSetColorSpace(pdev, pxl::kColorSpaceGray, 256, palette);
    SendPattern(pdev, rows, pxl::kColorMappingIndexed, pxl::kColorDepth8Bit, w, h, kVectorPatternSize, kVectorPatternSize, PATTERN_ID_LARGE);
  }
  prb->lPatternId = PATTERN_ID_LARGE;
  return PATTERN_ID_LARGE;
}
