// The engine's own drawing into bitmap surfaces (the raster-mode page).
// Every routine works the same way: the area to mark becomes horizontal spans
// of pixels limited to the target, the surface and the clip (rectangles
// directly, paths rasterised with Cairo, without antialiasing, into an 8-bit
// coverage mask a band of rows at a time); then each span gets the 1-bit
// result of the raster operation on the brush (P), the source (S) and the
// destination (D), eight pixels at a time, gray levels being halftoned with an
// 8 x 8 ordered pattern. Drawing on a device surface marks nothing and
// succeeds, as the engine does for a surface it cannot see.
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ddi/objects.h"
#include "path_internal.h"
#include "win/error.h"

namespace mfp::ddi {
namespace {

// The ROP3 of a binary raster operation, by its low four bits.
constexpr BYTE kRop2To3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                               0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

bool IsBitmap(const SURFOBJ* pso) { return pso && pso->iType == STYPE_BITMAP && pso->pvScan0; }

BYTE* Row(const SURFOBJ* pso, LONG y) {
  return static_cast<BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(y) * pso->lDelta;
}

// Gray of pixel (x, y) of a bitmap, through its colour translation.
int SourceGray(const SURFOBJ* src, XLATEOBJ* pxlo, LONG x, LONG y) {
  const BYTE* row = Row(src, y);
  ULONG index = 0;
  const bool table = pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate;
  switch (src->iBitmapFormat) {
    case BMF_1BPP: index = (row[x >> 3] >> (7 - (x & 7))) & 1; return table ? GrayOfRgb(XLATEOBJ_iXlate(pxlo, index)) : index * 255;
    case BMF_4BPP: index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; return table ? GrayOfRgb(XLATEOBJ_iXlate(pxlo, index)) : index * 17;
    case BMF_8BPP: index = row[x]; return table ? GrayOfRgb(XLATEOBJ_iXlate(pxlo, index)) : index;
    case BMF_16BPP: {
      const ULONG p = row[2 * x] | (row[2 * x + 1] << 8);
      const ULONG r = (p >> 7) & 0xF8, g = (p >> 2) & 0xF8, b = (p << 3) & 0xF8;
      return GrayOfRgb(r | (g << 8) | (b << 16));
    }
    case BMF_24BPP: return GrayOfRgb(row[3 * x + 2] | (row[3 * x + 1] << 8) | (row[3 * x] << 16));
    case BMF_32BPP: return GrayOfRgb(row[4 * x + 2] | (row[4 * x + 1] << 8) | (row[4 * x] << 16));
    default: return 255;
  }
}

bool KnownFormat(ULONG f) { return f >= BMF_1BPP && f <= BMF_32BPP; }

// The bits of the brush over a row: the same byte everywhere for a solid
// colour (the halftone repeats every 8 pixels, in step with the bytes), or
// the pattern's pixels one by one.
struct BrushSampler {
  int gray = 0;
  const EngineBrush* pattern = nullptr;
  POINTL org{0, 0};
  std::vector<BYTE> tile;  // the gray of every pattern pixel, when not too many

  int Bit(LONG x, LONG y) const {
    const SURFOBJ* p = pattern->pattern;
    const LONG w = p->sizlBitmap.cx, h = p->sizlBitmap.cy;
    const LONG px = ((x - org.x) % w + w) % w, py = ((y - org.y) % h + h) % h;
    const int g = tile.empty() ? SourceGray(p, pattern->xlate, px, py) : tile[static_cast<std::size_t>(py * w + px)];
    return Halftone(g, x, y);
  }
  // The solid colour's bits for row y, pixel x at bit 7 - (x & 7).
  BYTE SolidByte(LONG y) const {
    BYTE b = 0;
    for (int i = 0; i < 8; ++i) b = static_cast<BYTE>(b | (Halftone(gray, i, y) << (7 - i)));
    return b;
  }
};

constexpr long long kMaxTile = 1 << 16;

BrushSampler SampleBrush(BRUSHOBJ* pbo, const POINTL* org) {
  BrushSampler s;
  if (!pbo) return s;
  if (pbo->iSolidColor != BR_SOLID_NONE) {
    s.gray = GrayOfRgb(pbo->iSolidColor);
    return s;
  }
  const EngineBrush* b = AsEngineBrush(pbo);
  if (b->pattern && IsBitmap(b->pattern) && KnownFormat(b->pattern->iBitmapFormat) && b->pattern->sizlBitmap.cx > 0 &&
      b->pattern->sizlBitmap.cy > 0) {
    s.pattern = b;
    if (org) s.org = *org;
    const LONG w = b->pattern->sizlBitmap.cx, h = b->pattern->sizlBitmap.cy;
    if (static_cast<long long>(w) * h <= kMaxTile) {
      s.tile.resize(static_cast<std::size_t>(w) * h);
      for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
          s.tile[static_cast<std::size_t>(y * w + x)] = static_cast<BYTE>(SourceGray(b->pattern, b->xlate, x, y));
    }
  }
  return s;
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool Empty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// Bit k of a ROP3 is the result for P = k >> 2, S = (k >> 1) & 1, D = k & 1;
// this applies it to eight pixels at once.
inline BYTE Rop8(BYTE rop3, BYTE p, BYTE s, BYTE d) {
  BYTE r = 0;
  for (int k = 0; k < 8; ++k) {
    if (!((rop3 >> k) & 1)) continue;
    const BYTE mp = (k & 4) ? p : static_cast<BYTE>(~p);
    const BYTE ms = (k & 2) ? s : static_cast<BYTE>(~s);
    const BYTE md = (k & 1) ? d : static_cast<BYTE>(~d);
    r = static_cast<BYTE>(r | (mp & ms & md));
  }
  return r;
}

// The pixels of the bits in byte `i` that lie in [x0, x1).
inline BYTE SpanMask(LONG i, LONG x0, LONG x1) {
  const LONG a = std::max<LONG>(x0 - i * 8, 0), b = std::min<LONG>(x1 - i * 8, 8);
  return static_cast<BYTE>((0xFF >> a) & (0xFF << (8 - b)));
}

// Marks the spans of one device row. `pBits` and `sBits` (either may be
// empty) hold P and S for the row's bytes from byte `byte0` on; otherwise P is
// `pByte` and S is 0.
struct RowPainter {
  SURFOBJ* pso;
  BYTE rop3;
  LONG byte0 = 0;
  BYTE pByte = 0;
  const BYTE* pBits = nullptr;
  const BYTE* sBits = nullptr;

  void Span(BYTE* row, LONG x0, LONG x1) const {
    if (x0 >= x1) return;
    const LONG first = x0 >> 3, last = (x1 - 1) >> 3;
    for (LONG i = first; i <= last; ++i) {
      const BYTE m = (i == first || i == last) ? SpanMask(i, x0, x1) : 0xFF;
      const BYTE p = pBits ? pBits[i - byte0] : pByte;
      const BYTE s = sBits ? sBits[i - byte0] : 0;
      const BYTE d = row[i];
      row[i] = static_cast<BYTE>((d & ~m) | (Rop8(rop3, p, s, d) & m));
    }
  }
};

// Fills `bits` with the bits `bitAt(x)` gives for x in [x0, x1), byte
// positions from x0 >> 3 on.
template <typename BitFn>
void PackRow(std::vector<BYTE>& bits, LONG x0, LONG x1, BitFn bitAt) {
  const LONG byte0 = x0 >> 3;
  bits.assign(static_cast<std::size_t>(((x1 + 7) >> 3) - byte0), 0);
  for (LONG x = x0; x < x1; ++x)
    if (bitAt(x)) bits[static_cast<std::size_t>((x >> 3) - byte0)] |= static_cast<BYTE>(0x80 >> (x & 7));
}

// Paints the spans `spansOf(y, emit)` produces for each row of `box`, with
// the brush and, when `source` is set, S from `sourceRow(y, x0, x1, bits)`.
template <typename SpansFn, typename SourceFn>
void Paint(SURFOBJ* pso, const RECTL& box, BYTE rop3, const BrushSampler& brush, bool source, SpansFn spansOf,
           SourceFn sourceRow) {
  RowPainter painter{pso, rop3};
  painter.byte0 = box.left >> 3;
  std::vector<BYTE> pBits, sBits;
  const bool needBrush = ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F);
  std::vector<std::pair<LONG, LONG>> spans;
  for (LONG y = box.top; y < box.bottom; ++y) {
    spans.clear();
    spansOf(y, [&](LONG a, LONG b) { spans.emplace_back(a, b); });
    if (spans.empty()) continue;
    if (needBrush && brush.pattern) {
      PackRow(pBits, box.left, box.right, [&](LONG x) { return brush.Bit(x, y); });
      painter.pBits = pBits.data();
    } else {
      painter.pByte = brush.pattern ? 0 : brush.SolidByte(y);
    }
    if (source) {
      sourceRow(y, box.left, box.right, sBits);
      painter.sBits = sBits.data();
    }
    BYTE* row = Row(pso, y);
    for (const auto& [a, b] : spans) painter.Span(row, a, b);
  }
}

// The spans of the union of the clip's rectangles (or the whole box for no
// clip) within `box`, rows of equal spans computed once.
struct RectSpans {
  std::vector<RECTL> rects;
  bool all = false;
  std::vector<std::pair<LONG, LONG>> cache;
  LONG cacheTop = 0, cacheBottom = 0;

  RectSpans(CLIPOBJ* pco, const RECTL& box) {
    if (!pco || pco->iDComplexity == DC_TRIVIAL) {
      all = true;
      return;
    }
    for (const RECTL& r : AsEngineClip(pco)->rects) {
      const RECTL c = Intersect(r, box);
      if (!Empty(c)) rects.push_back(c);
    }
  }
  template <typename Emit>
  void operator()(LONG y, LONG left, LONG right, Emit emit) {
    if (all) {
      emit(left, right);
      return;
    }
    if (y < cacheTop || y >= cacheBottom) {
      // Recompute the spans for the rows up to the next rectangle edge.
      cache.clear();
      cacheTop = y;
      cacheBottom = INT32_MAX;
      for (const RECTL& r : rects) {
        if (y >= r.top && y < r.bottom) {
          cache.emplace_back(r.left, r.right);
          cacheBottom = std::min(cacheBottom, r.bottom);
        } else if (r.top > y) {
          cacheBottom = std::min(cacheBottom, r.top);
        }
      }
      std::sort(cache.begin(), cache.end());
      std::size_t n = 0;
      for (const auto& s : cache) {
        if (n && s.first <= cache[n - 1].second) cache[n - 1].second = std::max(cache[n - 1].second, s.second);
        else cache[n++] = s;
      }
      cache.resize(n);
    }
    for (const auto& [a, b] : cache) emit(a, b);
  }
};

// The box of `area` that can be marked on `pso` under `pco`; empty for none.
RECTL MarkBox(const SURFOBJ* pso, CLIPOBJ* pco, const RECTL& area) {
  RECTL box = Intersect(area, {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy});
  if (pco && pco->iDComplexity != DC_TRIVIAL) box = Intersect(box, pco->rclBounds);
  return box;
}

// Pixel i of a row of Cairo's 1-bit coverage is bit i % 32 of 32-bit word
// i / 32, counted from the low bit on little-endian machines and from the
// high bit on big-endian ones. Calls `emit(a, b)` for each run [a, b) of
// covered pixels among the first `w`.
inline bool CoveredAt(uint32_t word, int bit) {
  if constexpr (std::endian::native == std::endian::little) return (word >> bit) & 1;
  else return (word >> (31 - bit)) & 1;
}

template <typename EmitFn>
void CoveredRuns(const uint32_t* words, LONG w, EmitFn emit) {
  LONG start = -1;
  for (LONG base = 0; base < w; base += 32) {
    const uint32_t word = words[base >> 5];
    const int bits = static_cast<int>(std::min<LONG>(32, w - base));
    // Whole words of one kind extend or skip a run at once.
    if (word == 0 || (word == 0xFFFFFFFFu && bits == 32)) {
      if (word == 0 && start >= 0) {
        emit(start, base);
        start = -1;
      } else if (word != 0 && start < 0) {
        start = base;
      }
      continue;
    }
    for (int i = 0; i < bits; ++i) {
      const bool on = CoveredAt(word, i);
      if (on && start < 0) start = base + i;
      if (!on && start >= 0) {
        emit(start, base + i);
        start = -1;
      }
    }
  }
  if (start >= 0) emit(start, w);
}

// Rasterises a path with Cairo a band of rows at a time: `draw(cr)` adds the
// path and fills or strokes it; the covered pixels are painted.
constexpr LONG kMaskBandRows = 256;

template <typename DrawFn>
bool PaintCoverage(SURFOBJ* pso, CLIPOBJ* pco, const RECTL& box, BYTE rop3, const BrushSampler& brush, DrawFn draw) {
  const int w = box.right - box.left;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A1, w);
  if (stride <= 0) return false;
  const LONG bandRows = std::min<LONG>(kMaskBandRows, box.bottom - box.top);
  // Rows of whole 32-bit words (Cairo's A1 stride is a multiple of 4).
  std::vector<uint32_t> cov(static_cast<std::size_t>(stride / 4) * bandRows);
  const EngineClip* clip = pco && pco->iDComplexity != DC_TRIVIAL ? AsEngineClip(pco) : nullptr;
  for (LONG top = box.top; top < box.bottom; top += bandRows) {
    const LONG rows = std::min<LONG>(bandRows, box.bottom - top);
    std::memset(cov.data(), 0, static_cast<std::size_t>(stride) * rows);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(cov.data()),
                                                                   CAIRO_FORMAT_A1, w, rows, stride);
    cairo_t* cr = cairo_create(surface);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    bool drawn = false;
    if (ok) {
      cairo_translate(cr, -box.left, -top);
      if (clip) {
        for (const RECTL& r : clip->rects) {
          if (Empty(r)) continue;
          cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        cairo_clip(cr);
      }
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      drawn = draw(cr);
      cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!ok) return false;
    if (!drawn) return true;
    const RECTL band = {box.left, top, box.right, top + rows};
    Paint(
        pso, band, rop3, brush, false,
        [&](LONG y, auto emit) {
          const uint32_t* c = cov.data() + static_cast<std::size_t>(y - top) * (stride / 4);
          CoveredRuns(c, w, [&](LONG a, LONG b) { emit(box.left + a, box.left + b); });
        },
        [](LONG, LONG, LONG, std::vector<BYTE>&) {});
  }
  return true;
}

RECTL Normalised(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Copies `src` scaled from `srcRect` onto `dstRect` of `dst` with `rop3`.
BOOL Blt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* pxlo, const RECTL& dstRect, const RECTL& srcRect,
         BRUSHOBJ* pbo, const POINTL* brushOrg, BYTE rop3) {
  if (!dst) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsBitmap(dst)) return TRUE;
  if (dst->iBitmapFormat != BMF_1BPP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool needSource = ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
  const RECTL d = Normalised(dstRect);
  RECTL s = Normalised(srcRect);
  if (needSource) {
    if (!IsBitmap(src) || !KnownFormat(src->iBitmapFormat)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    s = Intersect(s, {0, 0, src->sizlBitmap.cx, src->sizlBitmap.cy});
    if (Empty(s) || Empty(d)) return TRUE;
  }
  const RECTL box = MarkBox(dst, pco, d);
  if (Empty(box)) return TRUE;
  const BrushSampler brush = SampleBrush(pbo, brushOrg);
  RectSpans spans(pco, box);
  auto spansOf = [&](LONG y, auto emit) { spans(y, box.left, box.right, emit); };
  if (!needSource) {
    Paint(dst, box, rop3, brush, false, spansOf, [](LONG, LONG, LONG, std::vector<BYTE>&) {});
    return TRUE;
  }
  // The source column of every target column, and the gray of every index
  // of an indexed source, worked out once.
  const int64_t dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  std::vector<LONG> column(static_cast<std::size_t>(box.right - box.left));
  for (LONG x = box.left; x < box.right; ++x)
    column[static_cast<std::size_t>(x - box.left)] = static_cast<LONG>(s.left + (x - d.left) * sw / dw);
  const ULONG format = src->iBitmapFormat;
  const bool indexed = format == BMF_1BPP || format == BMF_4BPP || format == BMF_8BPP;
  BYTE grays[256] = {};
  if (indexed) {
    const bool table = pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate;
    const ULONG n = format == BMF_1BPP ? 2 : format == BMF_4BPP ? 16 : 256;
    for (ULONG i = 0; i < n; ++i)
      grays[i] = static_cast<BYTE>(table ? GrayOfRgb(XLATEOBJ_iXlate(pxlo, i))
                                         : (format == BMF_1BPP ? i * 255 : format == BMF_4BPP ? i * 17 : i));
  }
  // A 1-bit source copied at its size whose two colours are black and white
  // (in either order) or one of them is moved eight pixels at a time.
  const int bit0 = UniformHalftoneBit(grays[0]), bit1 = UniformHalftoneBit(grays[1]);
  if (format == BMF_1BPP && sw == dw && bit0 >= 0 && bit1 >= 0) {
    const LONG offset = s.left - d.left;  // source column minus target column
    const LONG rowBytes = (src->sizlBitmap.cx + 7) / 8;
    Paint(dst, box, rop3, brush, true, spansOf, [&](LONG y, LONG x0, LONG x1, std::vector<BYTE>& bits) {
      const BYTE* row = Row(src, static_cast<LONG>(s.top + (y - d.top) * sh / dh));
      const auto byteAt = [&](LONG k) -> unsigned { return k >= 0 && k < rowBytes ? row[k] : 0u; };
      const LONG first = x0 >> 3, last = (x1 - 1) >> 3;
      bits.resize(static_cast<std::size_t>(last - first + 1));
      for (LONG i = first; i <= last; ++i) {
        // Bits outside the source only meet pixels outside the spans.
        const LONG start = i * 8 + offset;
        const LONG q = start >= 0 ? start / 8 : -((7 - start) / 8);
        const int r = static_cast<int>(start - q * 8);
        const BYTE v = static_cast<BYTE>(((byteAt(q) << 8) | byteAt(q + 1)) >> (8 - r));
        bits[static_cast<std::size_t>(i - first)] =
            bit0 == bit1 ? static_cast<BYTE>(bit0 ? 0xFF : 0) : bit1 ? v : static_cast<BYTE>(~v);
      }
    });
    return TRUE;
  }
  std::vector<BYTE> gray(column.size());
  Paint(dst, box, rop3, brush, true, spansOf, [&](LONG y, LONG x0, LONG x1, std::vector<BYTE>& bits) {
    const LONG sy = static_cast<LONG>(s.top + (y - d.top) * sh / dh);
    const BYTE* row = Row(src, sy);
    for (LONG x = x0; x < x1; ++x) {
      const LONG sx = column[static_cast<std::size_t>(x - box.left)];
      BYTE g;
      switch (format) {
        case BMF_1BPP: g = grays[(row[sx >> 3] >> (7 - (sx & 7))) & 1]; break;
        case BMF_4BPP: g = grays[(row[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 15]; break;
        case BMF_8BPP: g = grays[row[sx]]; break;
        default: g = static_cast<BYTE>(SourceGray(src, pxlo, sx, sy));
      }
      gray[static_cast<std::size_t>(x - box.left)] = g;
    }
    PackRow(bits, x0, x1, [&](LONG x) { return Halftone(gray[static_cast<std::size_t>(x - box.left)], x, y); });
  });
  return TRUE;
}

// Adds the path's records to the Cairo path, in pixels.
bool AddPath(cairo_t* cr, PATHOBJ* ppo, bool* malformed) {
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd;
  BOOL more;
  bool any = false;
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    ULONG i = 0;
    if (pd.count == 0) continue;
    any = true;
    if (pd.flags & PD_BEGINSUBPATH) {
      cairo_move_to(cr, pd.pptfx[0].x / 16.0, pd.pptfx[0].y / 16.0);
      i = 1;
    } else if (!cairo_has_current_point(cr)) {
      cairo_move_to(cr, pd.pptfx[0].x / 16.0, pd.pptfx[0].y / 16.0);
    }
    if (pd.flags & PD_BEZIERS) {
      if ((pd.count - i) % 3 != 0) {
        *malformed = true;
        return false;
      }
      for (; i + 2 < pd.count; i += 3)
        cairo_curve_to(cr, pd.pptfx[i].x / 16.0, pd.pptfx[i].y / 16.0, pd.pptfx[i + 1].x / 16.0,
                       pd.pptfx[i + 1].y / 16.0, pd.pptfx[i + 2].x / 16.0, pd.pptfx[i + 2].y / 16.0);
    } else {
      for (; i < pd.count; ++i) cairo_line_to(cr, pd.pptfx[i].x / 16.0, pd.pptfx[i].y / 16.0);
    }
    if ((pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE)) cairo_close_path(cr);
  } while (more);
  return any;
}

RECTL PathArea(PATHOBJ* ppo, LONG grow) {
  RECTFX b;
  PATHOBJ_vGetBounds(ppo, &b);
  return {(b.xLeft >> 4) - grow, (b.yTop >> 4) - grow, (b.xRight >> 4) + grow + 2, (b.yBottom >> 4) + grow + 2};
}

// FALSE for an empty path (`malformed` clear) or one whose curve records do
// not come in threes (`malformed` set).
bool CheckPath(PATHOBJ* ppo, bool* malformed) {
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd;
  BOOL more;
  bool any = false;
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    if (pd.count == 0) continue;
    any = true;
    const ULONG i = (pd.flags & PD_BEGINSUBPATH) ? 1 : 0;
    if ((pd.flags & PD_BEZIERS) && (pd.count - i) % 3 != 0) {
      *malformed = true;
      return false;
    }
  } while (more);
  return any;
}

// TRUE with `*rc` for a path that is one closed axis-aligned rectangle with
// corners on whole pixels.
bool IntegerRectangle(PATHOBJ* ppo, RECTL* rc) {
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd;
  POINTFIX pts[5];
  ULONG n = 0;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    if (pd.count == 0) continue;
    if ((pd.flags & PD_BEZIERS) || ((pd.flags & PD_BEGINSUBPATH) && n) || n + pd.count > 5) return false;
    for (ULONG i = 0; i < pd.count; ++i) pts[n++] = pd.pptfx[i];
  } while (more);
  if (n == 5 && pts[4].x == pts[0].x && pts[4].y == pts[0].y) n = 4;
  if (n != 4) return false;
  for (ULONG i = 0; i < 4; ++i)
    if ((pts[i].x & 15) || (pts[i].y & 15)) return false;
  const bool horizontalFirst = pts[0].y == pts[1].y && pts[1].x == pts[2].x && pts[2].y == pts[3].y &&
                               pts[3].x == pts[0].x;
  const bool verticalFirst = pts[0].x == pts[1].x && pts[1].y == pts[2].y && pts[2].x == pts[3].x &&
                             pts[3].y == pts[0].y;
  if (!horizontalFirst && !verticalFirst) return false;
  *rc = {std::min(pts[0].x, pts[2].x) >> 4, std::min(pts[0].y, pts[2].y) >> 4, std::max(pts[0].x, pts[2].x) >> 4,
         std::max(pts[0].y, pts[2].y) >> 4};
  return true;
}

}  // namespace
}  // namespace mfp::ddi

using namespace mfp::ddi;

extern "C" BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* /*psoMask*/, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          RECTL* prclTrg, POINTL* pptlSrc, POINTL* /*pptlMask*/, BRUSHOBJ* pbo, POINTL* pptlBrush,
                          ROP4 rop4) {
  if (!prclTrg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECTL d = Normalised(*prclTrg);
  RECTL s = {0, 0, 0, 0};
  if (pptlSrc) s = {pptlSrc->x, pptlSrc->y, pptlSrc->x + (d.right - d.left), pptlSrc->y + (d.bottom - d.top)};
  return Blt(psoTrg, psoSrc, pco, pxlo, d, s, pbo, pptlBrush, static_cast<BYTE>(rop4 & 0xFF));
}

extern "C" BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                            POINTL* pptlSrc) {
  if (!prclDest || !pptlSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECTL d = Normalised(*prclDest);
  const RECTL s = {pptlSrc->x, pptlSrc->y, pptlSrc->x + (d.right - d.left), pptlSrc->y + (d.bottom - d.top)};
  return Blt(psoDest, psoSrc, pco, pxlo, d, s, nullptr, nullptr, 0xCC);
}

extern "C" BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* /*psoMask*/, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* /*pca*/, POINTL* /*pptlHTOrg*/, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* /*pptlMask*/, ULONG /*iMode*/) {
  if (!prclDest || !prclSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return Blt(psoDest, psoSrc, pco, pxlo, *prclDest, *prclSrc, nullptr, nullptr, 0xCC);
}

extern "C" BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (!pso) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECTL all = pco && pco->iDComplexity != DC_TRIVIAL ? pco->rclBounds
                                                           : RECTL{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  return Blt(pso, nullptr, pco, nullptr, all, all, pbo, pptlBrushOrg, kRop2To3[mix & 15]);
}

extern "C" BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                            FLONG flOptions) {
  if (!pso || !ppo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsBitmap(pso)) return TRUE;
  if (pso->iBitmapFormat != BMF_1BPP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECTL box = MarkBox(pso, pco, PathArea(ppo, 1));
  if (Empty(box)) return TRUE;
  bool malformed = false;
  if (!CheckPath(ppo, &malformed)) {
    if (!malformed) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BYTE rop3 = kRop2To3[mix & 15];
  const BrushSampler brush = SampleBrush(pbo, pptlBrushOrg);
  RECTL rect;
  if (IntegerRectangle(ppo, &rect)) {
    // Pixel centres inside an axis-aligned rectangle on whole pixels: the
    // rectangle itself, without rasterising.
    const RECTL area = Intersect(box, rect);
    if (Empty(area)) return TRUE;
    RectSpans spans(pco, area);
    Paint(
        pso, area, rop3, brush, false, [&](LONG y, auto emit) { spans(y, area.left, area.right, emit); },
        [](LONG, LONG, LONG, std::vector<BYTE>&) {});
    return TRUE;
  }
  PaintCoverage(pso, pco, box, rop3, brush, [&](cairo_t* cr) {
    bool bad = false;
    if (!AddPath(cr, ppo, &bad)) return false;
    cairo_set_fill_rule(cr, (flOptions & FP_WINDINGMODE) ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    return true;
  });
  return TRUE;
}

extern "C" BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* /*pxo*/, BRUSHOBJ* pbo,
                              POINTL* pptlBrushOrg, LINEATTRS* pla, MIX mix) {
  if (!pso || !ppo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!IsBitmap(pso)) return TRUE;
  if (pso->iBitmapFormat != BMF_1BPP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  double width = 1.0;
  if (pla && (pla->fl & LA_GEOMETRIC) && std::isfinite(pla->elWidth.e)) width = std::clamp<double>(pla->elWidth.e, 1.0, 10000.0);
  const RECTL box = MarkBox(pso, pco, PathArea(ppo, static_cast<LONG>(width) + 2));
  if (Empty(box)) return TRUE;
  bool malformed = false;
  if (!CheckPath(ppo, &malformed)) {
    if (!malformed) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PaintCoverage(pso, pco, box, kRop2To3[mix & 15], SampleBrush(pbo, pptlBrushOrg), [&](cairo_t* cr) {
    bool bad = false;
    if (!AddPath(cr, ppo, &bad)) return false;
    cairo_set_line_width(cr, width);
    if (pla && (pla->fl & LA_GEOMETRIC)) {
      cairo_set_line_cap(cr, pla->iEndCap == ENDCAP_ROUND    ? CAIRO_LINE_CAP_ROUND
                               : pla->iEndCap == ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                               : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, pla->iJoin == JOIN_ROUND   ? CAIRO_LINE_JOIN_ROUND
                                : pla->iJoin == JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_MITER);
    }
    if (pla && pla->pstyle && pla->cstyle > 0 && pla->cstyle <= 64) {
      double dashes[64];
      bool positive = false;
      for (ULONG i = 0; i < pla->cstyle; ++i) {
        const double v = (pla->fl & LA_GEOMETRIC) ? pla->pstyle[i].e : pla->pstyle[i].l;
        dashes[i] = std::isfinite(v) && v > 0 ? v : 0;
        positive = positive || dashes[i] > 0;
      }
      if (positive) cairo_set_dash(cr, dashes, static_cast<int>(pla->cstyle), 0);
    }
    cairo_stroke(cr);
    return true;
  });
  return TRUE;
}
