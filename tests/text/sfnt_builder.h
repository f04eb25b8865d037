// Small TrueType files made in the tests, for the cases real fonts do not
// show: cmap formats 0, 2 and 6, symbol subtables, composites built to order,
// broken directories.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace sfnt {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}
inline std::uint16_t Get16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>((b.at(at) << 8) | b.at(at + 1));
}
inline std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return (static_cast<std::uint32_t>(Get16(b, at)) << 16) | Get16(b, at + 2);
}
inline std::uint32_t Tag(const char* t) {
  return (static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[2])) << 8) | static_cast<std::uint8_t>(t[3]);
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A font file: tables by tag (kept in tag order), laid out after the
// directory, each padded to 4 bytes.
inline Bytes Build(const std::map<std::uint32_t, Bytes>& tables) {
  Bytes out;
  Put32(out, 0x00010000);
  const unsigned n = static_cast<unsigned>(tables.size());
  unsigned range = 1, selector = 0;
  while (range * 2 <= n) {
    range *= 2;
    ++selector;
  }
  Put16(out, n);
  Put16(out, 16 * range);
  Put16(out, selector);
  Put16(out, 16 * n - 16 * range);
  std::uint32_t at = 12 + 16 * n;
  for (const auto& [tag, data] : tables) {
    Put32(out, tag);
    Put32(out, 0);  // checksum: not read by the renderer
    Put32(out, at);
    Put32(out, static_cast<std::uint32_t>(data.size()));
    at += static_cast<std::uint32_t>((data.size() + 3) & ~std::size_t{3});
  }
  for (const auto& [tag, data] : tables) {
    out.insert(out.end(), data.begin(), data.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

inline Bytes Head(unsigned unitsPerEm, int locFormat) {
  Bytes b(54, 0);
  b[0] = 0x00, b[1] = 0x01;                          // version 1.0
  b[12] = 0x5F, b[13] = 0x0F, b[14] = 0x3C, b[15] = 0xF5;  // magic
  b[18] = static_cast<std::uint8_t>(unitsPerEm >> 8), b[19] = static_cast<std::uint8_t>(unitsPerEm);
  b[51] = static_cast<std::uint8_t>(locFormat);
  return b;
}
inline Bytes Hhea(unsigned numberOfHMetrics) {
  Bytes b(36, 0);
  b[1] = 1;
  b[4] = 0x03, b[5] = 0x20;   // ascender 800
  b[6] = 0xFF, b[7] = 0x38;   // descender -200
  b[34] = static_cast<std::uint8_t>(numberOfHMetrics >> 8), b[35] = static_cast<std::uint8_t>(numberOfHMetrics);
  return b;
}
inline Bytes Maxp(unsigned numGlyphs) {
  Bytes b(32, 0);
  b[1] = 1;
  b[4] = static_cast<std::uint8_t>(numGlyphs >> 8), b[5] = static_cast<std::uint8_t>(numGlyphs);
  b[7] = 64;   // maxPoints
  b[9] = 8;    // maxContours
  b[15] = 2;   // maxZones
  b[29] = 8;   // maxComponentElements
  b[31] = 4;   // maxComponentDepth
  return b;
}
inline Bytes Hmtx(const std::vector<std::pair<unsigned, int>>& metrics) {
  Bytes b;
  for (auto [aw, lsb] : metrics) {
    Put16(b, aw);
    Put16(b, static_cast<unsigned>(lsb) & 0xFFFF);
  }
  return b;
}

// A one-contour glyph: a box from (0,0) to (w,h).
inline Bytes BoxGlyph(int w, int h) {
  Bytes g;
  Put16(g, 1);  // contours
  Put16(g, 0), Put16(g, 0), Put16(g, static_cast<unsigned>(w)), Put16(g, static_cast<unsigned>(h));
  Put16(g, 3);  // last point of the contour
  Put16(g, 0);  // no instructions
  // Four on-curve points with 16-bit deltas.
  for (int i = 0; i < 4; ++i) g.push_back(0x01);
  const int xs[4] = {0, 0, w, 0}, ys[4] = {0, h, 0, -h};
  for (int x : xs) Put16(g, static_cast<unsigned>(x) & 0xFFFF);
  for (int y : ys) Put16(g, static_cast<unsigned>(y) & 0xFFFF);
  return g;
}

// A composite of the given components, each placed with byte offsets
// (`words` adds ARG_1_AND_2_ARE_WORDS, `scale` a WE_HAVE_A_SCALE).
inline Bytes CompositeGlyph(const std::vector<unsigned>& components, bool words = false, bool scale = false) {
  Bytes g;
  Put16(g, 0xFFFF);  // -1 contours
  Put16(g, 0), Put16(g, 0), Put16(g, 500), Put16(g, 500);
  for (std::size_t i = 0; i < components.size(); ++i) {
    unsigned flags = (words ? 0x0001 : 0) | 0x0002 | (scale ? 0x0008 : 0);
    if (i + 1 < components.size()) flags |= 0x0020;
    Put16(g, flags);
    Put16(g, components[i]);
    if (words) {
      Put16(g, 10), Put16(g, 20);
    } else {
      g.push_back(10), g.push_back(20);
    }
    if (scale) Put16(g, 0x4000);
  }
  return g;
}

// 'loca' and 'glyf' of the given glyphs (short offsets when `locFormat` 0).
inline std::pair<Bytes, Bytes> LocaGlyf(const std::vector<Bytes>& glyphs, int locFormat) {
  Bytes loca, glyf;
  auto put = [&](std::size_t at) { locFormat == 0 ? Put16(loca, static_cast<unsigned>(at / 2)) : Put32(loca, static_cast<std::uint32_t>(at)); };
  for (const Bytes& g : glyphs) {
    put(glyf.size());
    glyf.insert(glyf.end(), g.begin(), g.end());
    while (glyf.size() % 4) glyf.push_back(0);
  }
  put(glyf.size());
  return {loca, glyf};
}

// A 'cmap' with the given (platform, encoding, subtable) records.
inline Bytes Cmap(const std::vector<std::tuple<unsigned, unsigned, Bytes>>& subtables) {
  Bytes b;
  Put16(b, 0);
  Put16(b, static_cast<unsigned>(subtables.size()));
  std::uint32_t at = 4 + 8 * static_cast<std::uint32_t>(subtables.size());
  for (const auto& [platform, encoding, data] : subtables) {
    Put16(b, platform);
    Put16(b, encoding);
    Put32(b, at);
    at += static_cast<std::uint32_t>(data.size());
  }
  for (const auto& s : subtables) b.insert(b.end(), std::get<2>(s).begin(), std::get<2>(s).end());
  return b;
}

inline Bytes Format0(const std::map<unsigned, unsigned>& map) {
  Bytes b;
  Put16(b, 0), Put16(b, 262), Put16(b, 0);
  for (unsigned c = 0; c < 256; ++c) b.push_back(static_cast<std::uint8_t>(map.count(c) ? map.at(c) : 0));
  return b;
}

inline Bytes Format6(unsigned first, const std::vector<unsigned>& glyphs) {
  Bytes b;
  Put16(b, 6), Put16(b, static_cast<unsigned>(10 + 2 * glyphs.size())), Put16(b, 0);
  Put16(b, first), Put16(b, static_cast<unsigned>(glyphs.size()));
  for (unsigned g : glyphs) Put16(b, g);
  return b;
}

// Segments (start, end, delta, glyphs): with glyphs, the segment maps
// through the glyph array (range offset), else by delta. The final 0xFFFF
// segment is added.
struct Segment {
  unsigned start, end;
  int delta;
  std::vector<unsigned> glyphs;
};
inline Bytes Format4(std::vector<Segment> segs) {
  segs.push_back({0xFFFF, 0xFFFF, 1, {}});
  const unsigned n = static_cast<unsigned>(segs.size());
  Bytes body;
  for (const auto& s : segs) Put16(body, s.end);
  Put16(body, 0);
  for (const auto& s : segs) Put16(body, s.start);
  for (const auto& s : segs) Put16(body, static_cast<unsigned>(s.delta) & 0xFFFF);
  // Range offsets count from their own place to the glyph array entries.
  Bytes array;
  for (unsigned i = 0; i < n; ++i) {
    if (segs[i].glyphs.empty()) {
      Put16(body, 0);
      continue;
    }
    const std::size_t fromHere = 2 * (n - i) + array.size();
    Put16(body, static_cast<unsigned>(fromHere));
    for (unsigned g : segs[i].glyphs) Put16(array, g);
  }
  Bytes b;
  Put16(b, 4), Put16(b, static_cast<unsigned>(14 + body.size() + array.size())), Put16(b, 0);
  Put16(b, 2 * n), Put16(b, 0), Put16(b, 0), Put16(b, 0);
  b.insert(b.end(), body.begin(), body.end());
  b.insert(b.end(), array.begin(), array.end());
  return b;
}

// Format 2: one-byte codes below 0x80 by sub-header 0 (identity glyphs
// `code - 0x1F` for 0x20..0x7E), and two-byte codes with high byte 0x81 and
// low bytes 0x40..0x42 mapped to glyphs `g0`, `g0 + 1`, `g0 + 2` through a
// delta of `delta`.
inline Bytes Format2(unsigned g0, int delta) {
  Bytes keys;
  for (unsigned h = 0; h < 256; ++h) Put16(keys, h == 0x81 ? 8 : 0);
  // Sub-header 0: codes 0x20..0x7E; sub-header 1: low bytes 0x40..0x42.
  Bytes arr0, arr1;
  for (unsigned c = 0x20; c <= 0x7E; ++c) Put16(arr0, c - 0x1F);
  for (unsigned i = 0; i < 3; ++i) Put16(arr1, (g0 + i - static_cast<unsigned>(delta)) & 0xFFFF);
  Bytes subs;
  // idRangeOffset counts from the field itself: sub-header k's field sits at
  // 8k + 6 of the sub-header array, the glyph arrays right after both.
  const unsigned arraysAt = 16;
  Put16(subs, 0x20), Put16(subs, 0x7E - 0x20 + 1), Put16(subs, 0), Put16(subs, arraysAt - 6);
  Put16(subs, 0x40), Put16(subs, 3), Put16(subs, static_cast<unsigned>(delta) & 0xFFFF),
      Put16(subs, static_cast<unsigned>(arraysAt + arr0.size() - 14));
  Bytes b;
  Put16(b, 2), Put16(b, static_cast<unsigned>(6 + keys.size() + subs.size() + arr0.size() + arr1.size())), Put16(b, 0);
  b.insert(b.end(), keys.begin(), keys.end());
  b.insert(b.end(), subs.begin(), subs.end());
  b.insert(b.end(), arr0.begin(), arr0.end());
  b.insert(b.end(), arr1.begin(), arr1.end());
  return b;
}

// A complete small font: `glyphs` (glyph 0 first), advances 500 + 10 x
// index, and the given cmap.
inline Bytes Font(const std::vector<Bytes>& glyphs, const Bytes& cmap, int locFormat = 0,
                  const std::map<std::uint32_t, Bytes>& extra = {}) {
  std::vector<std::pair<unsigned, int>> metrics;
  for (std::size_t i = 0; i < glyphs.size(); ++i) metrics.push_back({500 + 10 * static_cast<unsigned>(i), static_cast<int>(i)});
  auto [loca, glyf] = LocaGlyf(glyphs, locFormat);
  std::map<std::uint32_t, Bytes> tables = extra;
  tables[Tag("head")] = Head(1000, locFormat);
  tables[Tag("hhea")] = Hhea(static_cast<unsigned>(glyphs.size()));
  tables[Tag("maxp")] = Maxp(static_cast<unsigned>(glyphs.size()));
  tables[Tag("hmtx")] = Hmtx(metrics);
  tables[Tag("loca")] = loca;
  tables[Tag("glyf")] = glyf;
  tables[Tag("cmap")] = cmap;
  return Build(tables);
}

}  // namespace sfnt
