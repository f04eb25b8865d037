// The decoders against pages coded by the independent encoders: jbigkit for
// JBIG, libtiff for Modified Huffman.
#include <gtest/gtest.h>

#include <vector>

#include "pages.h"
#include "scan_codec.h"
#include "scan_side.h"
#include "scanlink/decode.h"

namespace {

using Bytes = std::vector<BYTE>;

// Fills the output with the 0xEE sentinel plus 64 spare bytes so any write past the page shows.
// Byte 19 of the header gives the template, and the decoder gets only the data after the header. A
// lines value of 0 asks for the whole page.
LONG Jbig(const Bytes& coded, const SimBitmap& page, WORD flavor, Bytes* out, DWORD lines = 0) {
  out->assign(page.bits.size() + 64, 0xEE);
  const bool twoLine = (coded[19] & kJbigLrlTwo) != 0;
  return DecodeJbig(coded.data() + kJbigHeaderSize, static_cast<DWORD>(coded.size() - kJbigHeaderSize), page.width,
                    lines ? lines : page.height, twoLine, flavor, out->data(), static_cast<DWORD>(page.bits.size()));
}

// Each page is checked in both templates and both flavors. A full decode must return the byte
// count of the whole page and match the source as WithFlavor turns it.
TEST(ScanDecodeJbig, PagesCodedByJbigkitDecodeToTheSourceInBothTemplatesAndFlavors) {
  for (const TestPage& p : DecoderPages()) {
    for (bool twoLine : {false, true}) {
      const Bytes coded = SimEncodeJbig(p.bitmap, twoLine);
      ASSERT_GT(coded.size(), kJbigHeaderSize);
      for (WORD flavor : {kFlavorVanilla, kFlavorChocolate}) {
        Bytes out;
        const LONG n = Jbig(coded, p.bitmap, flavor, &out);
        ASSERT_EQ(n, static_cast<LONG>(p.bitmap.bits.size())) << p.name;
        out.resize(p.bitmap.bits.size());
        EXPECT_EQ(out, WithFlavor(p.bitmap, flavor == kFlavorChocolate)) << p.name << " two-line " << twoLine;
      }
    }
  }
}

TEST(ScanDecodeJbig, LineCountAndOutputLimitStopDecoding) {
  const SimBitmap page = MakePage("text", 200, 64);
  const Bytes coded = SimEncodeJbig(page, false);
  const DWORD bytes = page.lineBytes;
  Bytes out;
  // Asking for 10 lines returns 10 whole lines, and the sentinel just after them shows the decoder
  // stopped there.
  EXPECT_EQ(Jbig(coded, page, kFlavorVanilla, &out, 10), static_cast<LONG>(10 * bytes));
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 10 * bytes, page.bits.begin()));
  EXPECT_EQ(out[10 * bytes], 0xEE) << "nothing written past the lines asked for";

  // Room for 5.5 lines: 5 whole lines.
  Bytes small(bytes * 11 / 2 + 8, 0xEE);
  // For 200 pixels, a line is (200+7)/8 = 25 bytes. The room is 25*11/2 = 137 bytes, so 5 lines
  // (125 bytes) fit and the sixth is not started.
  EXPECT_EQ(DecodeJbig(coded.data() + 20, static_cast<DWORD>(coded.size() - 20), 200, 64, FALSE, kFlavorVanilla,
                       small.data(), bytes * 11 / 2),
            static_cast<LONG>(5 * bytes));
  EXPECT_EQ(small[5 * bytes], 0xEE);
}

// Width 0 and one past kJbigMaxWidth are refused with -1 before the data is looked at.
TEST(ScanDecodeJbig, RefusesWidthsOutsideTheLineLimit) {
  BYTE data[4] = {};
  BYTE out[8];
  EXPECT_EQ(DecodeJbig(data, 4, 0, 1, FALSE, kFlavorVanilla, out, sizeof out), -1);
  EXPECT_EQ(DecodeJbig(data, 4, kJbigMaxWidth + 1, 1, FALSE, kFlavorVanilla, out, sizeof out), -1);
}

TEST(ScanDecodeJbig, DataCutShortKeepsOnlyTheLinesBeforeTheCut) {
  const SimBitmap page = MakePage("noise", 64, 40);
  Bytes coded = SimEncodeJbig(page, false);
  // Keeps the header and half the data, so decoding runs out partway down the page.
  coded.resize(kJbigHeaderSize + (coded.size() - kJbigHeaderSize) / 2);
  Bytes out;
  const LONG n = Jbig(coded, page, kFlavorVanilla, &out);
  ASSERT_GT(n, 0);
  ASSERT_LT(n, static_cast<LONG>(page.bits.size()));
  // The result must be a whole number of lines, and those lines must equal the source.
  EXPECT_EQ(n % page.lineBytes, 0);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, page.bits.begin())) << "every kept line is right";
}

// Where the EOLs of a page coded with fill bits end: 0x80 after a byte whose
// four high bits are 0.
std::vector<size_t> EolEnds(const Bytes& coded) {
  // The returned index is that of the 0x80 byte, so inserting at index+1 puts bytes right after an
  // EOL.
  std::vector<size_t> ends;
  for (size_t i = 1; i < coded.size(); ++i)
    if ((coded[i - 1] & 0xF0) == 0 && coded[i] == 0x80) ends.push_back(i);
  return ends;
}

// Like Jbig, but the output room is given explicitly and the same sentinel fill is used.
LONG Mh(const Bytes& coded, DWORD width, WORD flavor, Bytes* out, DWORD room) {
  out->assign(room + 64, 0xEE);
  return DecodeMh(coded.data(), static_cast<DWORD>(coded.size()), width, flavor, out->data(), room);
}

TEST(ScanDecodeMh, PagesCodedByLibtiffDecodeToTheSourceWithAndWithoutFillBits) {
  for (const TestPage& p : DecoderPages()) {
    for (bool fill : {false, true}) {
      const Bytes coded = SimEncodeMh(p.bitmap, fill, true);
      ASSERT_FALSE(coded.empty()) << p.name;
      for (WORD flavor : {kFlavorVanilla, kFlavorChocolate}) {
        Bytes out;
        // The room is twice the page, so only the data, not the buffer, ends decoding.
        const LONG n = Mh(coded, p.bitmap.width, flavor, &out, static_cast<DWORD>(p.bitmap.bits.size() * 2));
        ASSERT_EQ(n, static_cast<LONG>(p.bitmap.bits.size())) << p.name << " fill " << fill;
        out.resize(p.bitmap.bits.size());
        Bytes expected = WithFlavor(p.bitmap, flavor == kFlavorChocolate);
        // Example: width 13 leaves 13 % 8 = 5 pixels in the last byte, and 0xFF >> 5 = 0x07 sets
        // its 3 padding bits in the output before comparing.
        if (flavor == kFlavorChocolate && p.bitmap.width % 8) {
          // Padding bits past the line's end are white (set) in a chocolate image.
          for (DWORD y = 0; y < p.bitmap.height; ++y) {
            out[(y + 1) * p.bitmap.lineBytes - 1] |= static_cast<BYTE>(0xFF >> (p.bitmap.width % 8));
          }
        }
        EXPECT_EQ(out, expected) << p.name << " fill " << fill;
      }
    }
  }
}

TEST(ScanDecodeMh, PageEndsAtTheReturnToControlOrWithoutIt) {
  const SimBitmap page = MakePage("text", 1728, 50);
  // Without RTC: the end of the data ends the page.
  Bytes out;
  const Bytes noRtc = SimEncodeMh(page, false, false);
  // Width 1728 means 216 bytes a line. Without an RTC, all 50 lines still come back when the data
  // ends.
  EXPECT_EQ(Mh(noRtc, 1728, kFlavorVanilla, &out, 1 << 20), static_cast<LONG>(page.bits.size()));
  // Anything after the RTC is not decoded.
  Bytes twice = SimEncodeMh(page, true, true);
  const Bytes again = twice;
  twice.insert(twice.end(), again.begin(), again.end());
  EXPECT_EQ(Mh(twice, 1728, kFlavorVanilla, &out, 1 << 20), static_cast<LONG>(page.bits.size()));
}

TEST(ScanDecodeMh, FullOutputBufferKeepsWholeLinesOnly) {
  const SimBitmap page = MakePage("text", 1728, 50);
  const Bytes coded = SimEncodeMh(page, false, true);
  Bytes out;
  // The room is 7 lines plus 100 bytes: 1512 bytes come back, and byte 1512 still holds the
  // sentinel.
  EXPECT_EQ(Mh(coded, 1728, kFlavorVanilla, &out, 216 * 7 + 100), 216 * 7);
  EXPECT_EQ(out[216 * 7], 0xEE);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 216 * 7, page.bits.begin()));
}

TEST(ScanDecodeMh, DamagedLinesAreDroppedAndDecodingPicksUpAtTheNextEol) {
  const SimBitmap page = MakePage("chart", 1728, 40);
  SimScanner scanner;
  scanner.damageMhLine = 12;
  const Bytes coded = SimCodeScanPage(scanner, page, 0);
  Bytes out;
  const LONG n = Mh(coded, 1728, kFlavorVanilla, &out, 1 << 20);
  ASSERT_EQ(n, 39 * 216);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 12 * 216, page.bits.begin()));
  EXPECT_TRUE(std::equal(out.begin() + 12 * 216, out.begin() + 39 * 216, page.bits.begin() + 13 * 216));

  // A line cut short by an EOL (white 0, black 2, EOL) is dropped alone: the
  // EOL that cut it starts the next line.
  Bytes cut = SimEncodeMh(page, true, true);
  const std::vector<size_t> eolEnds = EolEnds(cut);
  ASSERT_GT(eolEnds.size(), 30u);
  // The three bytes go right after the 21st EOL found. All 40 lines still come out equal to the
  // page, so only the inserted fragment was lost.
  cut.insert(cut.begin() + static_cast<std::ptrdiff_t>(eolEnds[20] + 1), {0xAC, 0x03, 0x80});
  ASSERT_EQ(Mh(cut, 1728, kFlavorVanilla, &out, 1 << 20), 40 * 216);
  out.resize(page.bits.size());
  EXPECT_EQ(out, page.bits);
}

TEST(ScanDecodeMh, LongZeroRunWhileWaitingForAnEolEndsThePage) {
  const SimBitmap page = MakePage("text", 64, 20);
  Bytes coded = SimEncodeMh(page, true, false);
  const std::vector<size_t> eolEnds = EolEnds(coded);
  ASSERT_EQ(eolEnds.size(), 20u);
  // After the EOL of line 10: 32 zero bits.
  coded.insert(coded.begin() + static_cast<std::ptrdiff_t>(eolEnds[10] + 1), {0, 0, 0, 0});
  Bytes out;
  EXPECT_EQ(Mh(coded, 64, kFlavorVanilla, &out, 1 << 16), 10 * 8);
}

// Width 0 is refused with -1 regardless of the data.
TEST(ScanDecodeMh, RefusesWidthZero) {
  BYTE data[4] = {};
  BYTE out[8];
  EXPECT_EQ(DecodeMh(data, 4, 0, kFlavorVanilla, out, sizeof out), -1);
}

}  // namespace
