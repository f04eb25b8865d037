/*
 * Drives JbigEncodeLine32 over a whole image in 64-line bands, the way a printer driver does. Each
 * band is copied into a buffer of JBIGLINE_BUFFER_SIZE bytes, and the bytes each call writes back
 * are kept. EncodeOurs joins those outputs and drops them all if any call failed. SplitStripes
 * cuts a joined stream after each 0xFF 0x02 pair.
 */
#include "ours.h"

#include <algorithm>
#include <cstring>

#include "jbigline.h"
#include "win/error.h"

std::vector<BandResult> EncodeBands(const TestImage& img, bool& ok) {
  std::vector<BandResult> results;
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  ok = true;
  const std::uint32_t n = img.LineBytes();
  for (std::uint32_t start = 0; start < img.height; start += 64) {
    const std::uint32_t end = std::min(start + 64, img.height);
    std::memcpy(buffer.data(), img.Line(start), std::size_t{end - start} * n);
    SetLastError(0xDEAD);
    const DWORD count = JbigEncodeLine32(static_cast<LONG>(end), buffer.data(), img.width, img.height);
    // Presetting the last error means zero bytes with ERROR_SUCCESS is an accepted band with no
    // output, while a call that leaves 0xDEAD in place counts as failed.
    if (count == 0 && GetLastError() != ERROR_SUCCESS) ok = false;
    results.push_back({static_cast<std::int32_t>(end), {buffer.begin(), buffer.begin() + count}});
  }
  return results;
}

std::vector<std::uint8_t> EncodeOurs(const TestImage& img) {
  bool ok = false;
  std::vector<std::uint8_t> all;
  for (const BandResult& r : EncodeBands(img, ok)) all.insert(all.end(), r.bytes.begin(), r.bytes.end());
  if (!ok) all.clear();
  return all;
}

std::vector<std::vector<std::uint8_t>> SplitStripes(const std::vector<std::uint8_t>& pscd) {
  std::vector<std::vector<std::uint8_t>> stripes(1);
  for (std::size_t i = 0; i < pscd.size(); ++i) {
    stripes.back().push_back(pscd[i]);
    // A 0xFF always takes the byte after it, so a stuffed 0xFF 0x00 is never split; only 0xFF 0x02
    // opens a new stripe, and a lone trailing 0xFF stays as data.
    if (pscd[i] == 0xFF && i + 1 < pscd.size()) {
      stripes.back().push_back(pscd[++i]);
      if (pscd[i] == 0x02) stripes.emplace_back();
    }
  }
  // Drops the empty stripe that a final marker opened, so an empty input gives no stripes at all.
  if (stripes.back().empty()) stripes.pop_back();
  return stripes;
}
