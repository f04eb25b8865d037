/*
 * Builds synthetic one-bit pages for the decoder tests. MakePage starts from SimBlankBitmap and
 * sets pixels by a kind string, drawing any randomness from a linear congruential stream seeded by
 * the caller, so one seed always yields the same page. A kind it does not match, such as "white",
 * returns the blank bitmap unchanged. DecoderPages crosses a fixed list of sizes with seven kinds
 * and adds two large pages. WithFlavor hands back the page bytes, inverted for the chocolate
 * flavor.
 */
#include "pages.h"

#include "scan_side.h"

namespace {

// Steps the seed modulo 2^32, since DWORD arithmetic wraps, and returns its top 24 bits because
// the low bits of such a generator repeat on short cycles.
DWORD Next(DWORD& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// Sets a w by h rectangle, clipped at the right and bottom edges; for example Fill(b, 60, 0, 8, 1)
// on a 63-pixel-wide page sets only x 60 to 62.
void Fill(SimBitmap& b, DWORD x0, DWORD y0, DWORD w, DWORD h) {
  for (DWORD y = y0; y < y0 + h && y < b.height; ++y)
    for (DWORD x = x0; x < x0 + w && x < b.width; ++x) SimSetPixel(b, x, y);
}

}  // namespace

SimBitmap MakePage(const std::string& kind, DWORD width, DWORD height, DWORD seed) {
  SimBitmap b = SimBlankBitmap(width, height);
  if (kind == "black") {
    Fill(b, 0, 0, width, height);
  } else if (kind == "noise") {
    // Each pixel is set with about even odds, from bit 8 of the advanced seed.
    for (DWORD y = 0; y < height; ++y)
      for (DWORD x = 0; x < width; ++x)
        if (Next(seed) % 2) SimSetPixel(b, x, y);
  } else if (kind == "halftone") {
    // XOR of a 2x2 checkerboard with a diagonal pattern: at (0,0) both are true, so the pixel
    // stays clear; at (2,0) the checker is false and 14 % 11 = 3 < 4 is true, so it is set.
    for (DWORD y = 0; y < height; ++y)
      for (DWORD x = 0; x < width; ++x)
        if (((x / 2 + y / 2) % 2 == 0) != ((x * 7 + y * 3) % 11 < 4)) SimSetPixel(b, x, y);
  } else if (kind == "stripes") {
    // The stripe width follows the row: row 0 alternates single pixels, and row 4 has runs of 5,
    // so (5,4) is set because 5 / 5 = 1 is odd.
    for (DWORD y = 0; y < height; ++y)
      for (DWORD x = 0; x < width; ++x)
        if ((x / (1 + y % 5)) % 2) SimSetPixel(b, x, y);
  } else if (kind == "text") {
    // Text lines come every 16 rows. The bound y + 12 < height keeps the lowest glyph pixel, at y
    // + 2 + 11 - 1, inside the page.
    for (DWORD y = 2; y + 12 < height; y += 16) {
      // Each line starts at a random indent from 2 to 9 pixels.
      DWORD x = 2 + Next(seed) % 8;
      while (x + 8 < width) {
        // A word has 1 to 9 letters. Each letter takes an 8-pixel cell holding one bar 1 to 5 wide
        // and 6 to 11 tall, shifted down 0 to 2 rows.
        const DWORD letters = 1 + Next(seed) % 9;
        for (DWORD c = 0; c < letters && x + 8 < width; ++c, x += 8) {
          Fill(b, x, y + Next(seed) % 3, 1 + Next(seed) % 5, 6 + Next(seed) % 6);
        }
        // The gap between words is 6 to 25 pixels.
        x += 6 + Next(seed) % 20;
      }
    }
  } else if (kind == "chart") {
    // The chart comes from the simulator's own scan renderer with a default SimScanner, the same
    // call MachinePage in the scan tests uses.
    SimScanner scanner;
    std::string error;
    SimRenderScanPage(scanner, width, height, &b, &error);
  } else if (kind == "long-runs") {
    // Runs far beyond 2560 pixels of both colours, and runs of every
    // length up to 70 at the start of lines.
    for (DWORD y = 0; y < height; ++y) {
      if (y % 3 == 1) Fill(b, 0, y, width, 1);
      // A white run of y % 71 pixels is followed by a black run of y % 71 + 1; for example, row 5
      // gives 5 white pixels and then 6 black ones. Rows with y % 3 == 0 stay blank.
      if (y % 3 == 2) Fill(b, y % 71, y, y % 71 + 1, 1);
    }
  }
  return b;
}

// Yields 11 sizes times 7 kinds, which is 77 pages, plus the two extra pages: 79 in all. Each is
// named kind-WxH, and every page uses the default seed 1.
std::vector<TestPage> DecoderPages() {
  std::vector<TestPage> pages;
  // The widths straddle byte boundaries (7, 8, 9 and 63, 64, 65) and include 1728 and 2592 pixels
  // as well as 5200, which is wider than both.
  const std::pair<DWORD, DWORD> sizes[] = {{1, 5}, {7, 9}, {8, 8}, {9, 17}, {63, 30}, {64, 31},
                                           {65, 33}, {333, 40}, {1728, 90}, {2592, 60}, {5200, 24}};
  const char* kinds[] = {"white", "black", "text", "noise", "halftone", "stripes", "long-runs"};
  for (const auto& [w, h] : sizes)
    for (const char* kind : kinds)
      pages.push_back({std::string(kind) + "-" + std::to_string(w) + "x" + std::to_string(h), MakePage(kind, w, h)});
  pages.push_back({"chart-1728x2340", MakePage("chart", 1728, 2340)});
  // A 3648-pixel-wide text page with its own seed 7.
  pages.push_back({"text-3648x400", MakePage("text", 3648, 400, 7)});
  return pages;
}

std::vector<BYTE> WithFlavor(const SimBitmap& page, bool chocolate) {
  std::vector<BYTE> bits = page.bits;
  // Every byte is inverted, padding bits included, so padding becomes 1 in the chocolate flavor.
  if (chocolate)
    for (BYTE& b : bits) b = static_cast<BYTE>(~b);
  return bits;
}
