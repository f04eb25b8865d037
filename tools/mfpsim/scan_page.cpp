// The page under the machine's lid and its coding.
#include <cstring>

#include "scan_side.h"

namespace {

struct PaperLength {
  BYTE code;
  WORD length;  // hundredths of an inch
};
constexpr PaperLength kPaperLengths[] = {
    {8, 582}, {9, 826}, {10, 826}, {1, 1170}, {0, 1654}, {7, 1432},
    {4, 550}, {11, 850}, {6, 850}, {2, 1100}, {3, 1400}, {5, 1700},
};

void FillRect(SimBitmap& page, DWORD x0, DWORD y0, DWORD w, DWORD h) {
  for (DWORD y = y0; y < y0 + h && y < page.height; ++y)
    for (DWORD x = x0; x < x0 + w && x < page.width; ++x) SimSetPixel(page, x, y);
}

// A border, the line number of every line in binary, "text" blocks, a
// diagonal, and a halftone patch.
void DrawChart(SimBitmap& page) {
  const DWORD w = page.width;
  const DWORD h = page.height;
  FillRect(page, 0, 0, w, 3);
  FillRect(page, 0, h > 3 ? h - 3 : 0, w, 3);
  FillRect(page, 0, 0, 3, h);
  FillRect(page, w > 3 ? w - 3 : 0, 0, 3, h);
  for (DWORD y = 0; y < h; ++y) {
    for (DWORD bit = 0; bit < 13; ++bit)
      if (y >> bit & 1) FillRect(page, 16 + bit * 8, y, 6, 1);
  }
  DWORD seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (DWORD y = 40; y + 20 < h; y += 28) {
    DWORD x = 140;
    while (x + 40 < w) {
      const DWORD word = 6 + next() % 30;
      for (DWORD c = 0; c < word && x + 12 < w; c += 9) {
        FillRect(page, x + c, y + next() % 3, 2 + next() % 6, 10 + next() % 8);
      }
      x += word + 10 + next() % 12;
    }
  }
  for (DWORD y = 0; y < h; ++y) {
    const DWORD x = y * w / (h ? h : 1);
    FillRect(page, x, y, 2, 1);
  }
  for (DWORD y = h / 2; y < h / 2 + h / 8 && y < h; ++y)
    for (DWORD x = w / 2; x < w / 2 + w / 4 && x < w; ++x)
      if ((x + y) % 3 == 0 || (x * y) % 7 == 1) SimSetPixel(page, x, y);
}

// Replaces line `line` of a page coded with fill bits by a line whose runs
// pass the line's end without ever ending on it.
void DamageLine(std::vector<BYTE>* coded, DWORD width, int line) {
  // With fill bits every EOL ends a byte: 0x80 after a byte whose four high
  // bits are 0 (eleven zero bits and a one, which no line data holds).
  std::vector<size_t> ends;
  for (size_t i = 1; i < coded->size(); ++i)
    if (((*coded)[i - 1] & 0xF0) == 0x00 && (*coded)[i] == 0x80) ends.push_back(i);
  if (static_cast<size_t>(line) + 1 >= ends.size()) return;
  const size_t from = ends[static_cast<size_t>(line)] + 1;
  const size_t to = ends[static_cast<size_t>(line) + 1] - 1;  // the byte holding the next EOL's first bits
  std::vector<BYTE> bad;
  DWORD acc = 0;
  DWORD bits = 0;
  auto put = [&](const char* code) {
    for (const char* c = code; *c; ++c) {
      acc |= static_cast<DWORD>(*c == '1') << bits;
      if (++bits == 8) {
        bad.push_back(static_cast<BYTE>(acc));
        acc = 0;
        bits = 0;
      }
    }
  };
  // Runs of 61 (no line width of the machine is a multiple of 61).
  for (DWORD x = 0; x <= width; x += 122) {
    put("00110010");      // white 61
    put("000001011010");  // black 61
  }
  if (bits) bad.push_back(static_cast<BYTE>(acc));
  bad.push_back(0x00);
  coded->erase(coded->begin() + static_cast<std::ptrdiff_t>(from), coded->begin() + static_cast<std::ptrdiff_t>(to));
  coded->insert(coded->begin() + static_cast<std::ptrdiff_t>(from), bad.begin(), bad.end());
}

}  // namespace

void SimSetScanStatus(BYTE* record, bool jbig, bool feeder, bool jam, bool notReady) {
  record[0] = static_cast<BYTE>((record[0] & ~(kSimStatus0Jbig | kSimStatus0Feeder)) | (jbig ? kSimStatus0Jbig : 0) |
                                (feeder ? kSimStatus0Feeder : 0));
  record[1] = static_cast<BYTE>((record[1] & ~(kSimStatus1Feeder | kSimStatus1Jam | kSimStatus1NotReady)) |
                                (feeder ? kSimStatus1Feeder : 0) | (jam ? kSimStatus1Jam : 0) |
                                (notReady ? kSimStatus1NotReady : 0));
}

DWORD SimScanLines(BYTE resolution, BYTE paperCode) {
  const DWORD dpi = resolution == 0 ? 100 : resolution == 1 ? 200 : 300;
  for (const PaperLength& p : kPaperLengths)
    if (p.code == paperCode) return dpi * p.length / 100;
  return 0;
}

bool SimRenderScanPage(const SimScanner& scanner, DWORD width, DWORD lines, SimBitmap* page, std::string* error) {
  *page = SimBlankBitmap(width, lines);
  if (scanner.pbmPath.empty()) {
    DrawChart(*page);
    return true;
  }
  SimBitmap source;
  if (!SimReadPbm(scanner.pbmPath, &source, error)) return false;
  for (DWORD y = 0; y < lines && y < source.height; ++y)
    for (DWORD x = 0; x < width && x < source.width; ++x)
      if (SimPixel(source, x, y)) SimSetPixel(*page, x, y);
  return true;
}

std::vector<BYTE> SimCodeScanPage(const SimScanner& scanner, const SimBitmap& page, BYTE coding) {
  if (coding == 3) return SimEncodeJbig(page, scanner.twoLine);
  const bool damage = scanner.damageMhLine >= 0;
  std::vector<BYTE> coded = SimEncodeMh(page, damage, true);
  if (damage) DamageLine(&coded, page.width, scanner.damageMhLine);
  return coded;
}
