// The buffered writer and the emitters, byte by byte where the encoding is
// fixed, and read back through the dump's parser elsewhere.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "ddi/host.h"
#include "emit.h"
#include "pxl_support.h"
#include "pxlwrite.h"
#include "renderer.h"

namespace {

// Each test gets an open spooler document on the fixture's file printer and a DEVDATA whose buffer
// and graphics cache start empty, so emitted bytes can be read back from the port file.
class WriterTest : public PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    DOC_INFO_1W info{};
    std::u16string doc = u"writer";
    // The name string is a local; it only has to live through the StartDocPrinterW call.
    info.pDocName = doc.data();
    ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    // Zeroing the whole DEVDATA leaves cbOutBuf at 0 and every other field cleared before the ones
    // the writer checks are set.
    std::memset(&dev_, 0, sizeof dev_);
    dev_.dwSignature = dev_.dwSignature2 = DEVDATA_SIGNATURE;
    dev_.hPrinter = printer_;
    // The buffer holds OUTPUT_BUFFER_SIZE bytes and is freed in TearDown; a test may free it
    // early, provided it sets the pointer null.
    dev_.pOutBuf = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, OUTPUT_BUFFER_SIZE, 0));
    // An empty cache makes the first brush, pen, font or clip call of a test go out.
    ResetGraphicsCache(&dev_);
    // The write counters start over for each test, so the counts checked cover only that test's
    // writes.
    mfp::ddi::ResetPrinterWriteStats(OUTPUT_BUFFER_SIZE);
  }
  void TearDown() override {
    // Output may already have ended the document, and ended_ keeps it from being ended twice.
    if (!ended_) EndDocPrinter(printer_);
    if (dev_.pOutBuf) EngFreeMem(dev_.pOutBuf);
    PrinterFixture::TearDown();
  }
  // Everything written, after a flush.
  Bytes Output() {
    // Buffered bytes must reach the spooler before the document ends, and the port file is read
    // only after the end.
    FlushOutput(&dev_);
    EXPECT_TRUE(EndDocPrinter(printer_));
    ended_ = true;
    return ReadFileBytes(outPath_);
  }
  // Operators are read one by one, out of the context a font check needs.
  pxldump::Job Parsed() { return MustParse(WrapStream(Output()), {.checkFonts = false}); }

  DEVDATA dev_;
  bool ended_ = false;
};

// A write that exactly fills the buffer does not send it; sending waits for a byte that does not
// fit, so no spooler call has happened yet.
TEST_F(WriterTest, AWriteThatFillsTheBufferStaysUntilTheNextByte) {
  Bytes block(OUTPUT_BUFFER_SIZE, 0x5A);
  EXPECT_EQ(WriteOutput(&dev_, block.data(), OUTPUT_BUFFER_SIZE), OUTPUT_BUFFER_SIZE);
  EXPECT_EQ(mfp::ddi::GetPrinterWriteStats().calls, 0u);
  EXPECT_EQ(dev_.cbOutBuf, OUTPUT_BUFFER_SIZE);
  const BYTE one = 0x11;
  // The one extra byte sends the full buffer in a single call and then sits alone in the emptied
  // buffer.
  WriteOutput(&dev_, &one, 1);
  EXPECT_EQ(mfp::ddi::GetPrinterWriteStats().calls, 1u);
  EXPECT_EQ(mfp::ddi::GetPrinterWriteStats().lastBytes, OUTPUT_BUFFER_SIZE);
  EXPECT_EQ(dev_.cbOutBuf, 1u);
  const Bytes out = Output();
  ASSERT_EQ(out.size(), OUTPUT_BUFFER_SIZE + 1);
  EXPECT_EQ(out.back(), 0x11);
}

TEST_F(WriterTest, OverflowFillsTheBufferExactlyAndKeepsTheOrder) {
  // 10000 + 50000 bytes: three full buffers go out, the rest waits.
  Bytes first(10000), second(50000);
  // Each block gets its own byte pattern, wrapping every 256, so a reordered or lost piece changes
  // the output.
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<BYTE>(i);
  for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<BYTE>(i * 7 + 3);
  WriteOutput(&dev_, first.data(), static_cast<ULONG>(first.size()));
  // The return value counts every byte taken, whether it went to the spooler or stays buffered.
  EXPECT_EQ(WriteOutput(&dev_, second.data(), static_cast<ULONG>(second.size())), second.size());
  const auto stats = mfp::ddi::GetPrinterWriteStats();
  EXPECT_EQ(stats.calls, 3u);
  EXPECT_EQ(stats.callsOfSize[1], 0u) << "every piece is a full buffer";
  EXPECT_EQ(dev_.cbOutBuf, 60000u - 3 * OUTPUT_BUFFER_SIZE);
  Bytes expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(Output(), expected);
}

TEST_F(WriterTest, WithoutABufferBytesGoStraightToTheSpooler) {
  // Freeing the buffer and nulling the pointer selects the unbuffered path.
  EngFreeMem(dev_.pOutBuf);
  dev_.pOutBuf = nullptr;
  const char text[] = "abc";
  EXPECT_EQ(WriteOutput(&dev_, text, 3), 3u);
  EXPECT_EQ(mfp::ddi::GetPrinterWriteStats().calls, 1u);
  EXPECT_EQ(AsText(Output()), "abc");
}

// Lengths below 255 use the one-byte form after 0xFB; from 255 up the 0xFA form carries four
// bytes, least significant first: 70000 is 0x00011170, written 70 11 01 00.
TEST_F(WriterTest, EmbeddedDataLengthForms) {
  struct Case {
    ULONG size;
    Bytes head;
  };
  const Case cases[] = {
      {1, {0xFB, 0x01}},
      {254, {0xFB, 0xFE}},
      {255, {0xFA, 0xFF, 0x00, 0x00, 0x00}},
      {70000, {0xFA, 0x70, 0x11, 0x01, 0x00}},
  };
  Bytes expected;
  for (const Case& c : cases) {
    // Each block is filled with its size cut to a byte, so neighbouring blocks differ.
    Bytes data(c.size, static_cast<BYTE>(c.size));
    PutData(&dev_, data.data(), c.size);
    expected.insert(expected.end(), c.head.begin(), c.head.end());
    expected.insert(expected.end(), data.begin(), data.end());
  }
  PutData(&dev_, "x", 0);  // an empty block writes nothing
  EXPECT_EQ(Output(), expected);
}

// The four operators are written back to back with no stream header, so the raw port file is
// compared whole against the expected bytes.
TEST_F(WriterTest, SessionAndPageOperatorsAreByteExact) {
  EmitBeginSession(&dev_, 600, 600, 0, 3);
  EmitOpenDataSource(&dev_, 0, 1);
  EmitEndPage(&dev_, 3);
  EmitSetPageScale(&dev_, 1.0f, 0.5f);
  const Bytes expected = {
      0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8, 0x8F, 0x41,  // BeginSession
      0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48,                                      // OpenDataSource
      0xC1, 0x03, 0x00, 0xF8, 0x31, 0x44,                                                        // EndPage
      0xD5, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0xF8, 0x2B, 0x77,                    // SetPageScale
  };
  EXPECT_EQ(Output(), expected);
}

// One table of edge values through the writer and back through the dump.
TEST_F(WriterTest, EdgeValuesSurviveTheRoundTrip) {
  // Zero, negative zero and FLT_MAX are checked by bit pattern below, since a float equality test
  // would take -0.0 for 0.0.
  const float reals[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, FLT_MAX};
  for (float r : reals) EmitSetPageScale(&dev_, r, -r);
  const WORD words[] = {0, 1, 65535};
  for (WORD w : words) EmitEndPage(&dev_, w);
  const SHORT shorts[] = {-32768, -1, 0, 32767};
  for (SHORT s : shorts) {
    EmitSetBrushPattern(&dev_, s);
  }
  // The refused calls below write nothing, as the operator count shows.
  EXPECT_TRUE(EmitSetPenWidth(&dev_, 65535));
  EXPECT_FALSE(EmitSetPenWidth(&dev_, 65536)) << "a width beyond uint16 is refused, not truncated";
  // 32768 is one past the signed 16-bit maximum and -32769 one below its minimum.
  EXPECT_FALSE(EmitSetPageOrigin(&dev_, 32768, 0));
  EXPECT_FALSE(EmitSetCursor(&dev_, 0, -32769));
  const pxldump::Job job = Parsed();
  // 6 scales, 3 end pages, 4 patterns and 1 pen width make 14 operators; none of the three refused
  // calls adds one.
  ASSERT_EQ(job.ops.size(), std::size(reals) + std::size(words) + std::size(shorts) + 1);
  std::size_t i = 0;
  for (float r : reals) {
    // The dump keeps numbers as doubles, so each is cast back to float before its bits are
    // compared.
    const auto& v = job.ops[i++].Find(pxl::Attr::PageScale)->value.numbers;
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(v[0])), std::bit_cast<uint32_t>(r));
    EXPECT_EQ(std::bit_cast<uint32_t>(static_cast<float>(v[1])), std::bit_cast<uint32_t>(-r));
  }
  for (WORD w : words) EXPECT_EQ(job.ops[i++].Number(pxl::Attr::PageCopies), w);
  for (SHORT s : shorts) EXPECT_EQ(job.ops[i++].Number(pxl::Attr::PatternSelectID), s);
  EXPECT_EQ(job.ops[i].Number(pxl::Attr::PenWidth), 65535);
}

TEST_F(WriterTest, BrushAndPenSendOnlyChanges) {
  // The graphics cache drops a call that repeats the brush, pen, ROP or fill mode already sent.
  EmitSetBrushGray(&dev_, 128);
  EmitSetBrushGray(&dev_, 128);  // same gray: nothing
  EmitSetBrushNull(&dev_);
  EmitSetBrushNull(&dev_);       // already null: nothing
  // The cache tells a pattern from a gray of the same number, so this call is sent.
  EmitSetBrushPattern(&dev_, 128);  // pattern 128 is not gray 128
  EmitSetPenNull(&dev_);
  EmitSetPenGray(&dev_, 0);
  EmitSetROP(&dev_, 252);
  EmitSetROP(&dev_, 252);
  // Input 2 comes out as FillMode 0 and input 1 as FillMode 1, so the change from 2 to 1 is sent.
  EmitSetFillMode(&dev_, 2);
  EmitSetFillMode(&dev_, 2);
  EmitSetFillMode(&dev_, 1);
  // After a reset nothing is remembered, so the same pattern is sent again.
  ResetGraphicsCache(&dev_);
  EmitSetBrushPattern(&dev_, 128);  // forgotten at page end: sent again
  const pxldump::Job job = Parsed();
  EXPECT_EQ(job.OpNames(), (std::vector<std::string>{"SetBrushSource", "SetBrushSource", "SetBrushSource",
                                                     "SetPenSource", "SetPenSource", "SetROP", "SetFillMode",
                                                     "SetFillMode", "SetBrushSource"}));
  EXPECT_EQ(job.ops[0].Number(pxl::Attr::GrayLevel), 128);
  EXPECT_TRUE(job.ops[1].Find(pxl::Attr::NullBrush));
  EXPECT_EQ(job.ops[2].Number(pxl::Attr::PatternSelectID), 128);
  EXPECT_EQ(job.ops[6].Number(pxl::Attr::FillMode), 0) << "winding";
  EXPECT_EQ(job.ops[7].Number(pxl::Attr::FillMode), 1) << "even-odd";
}

TEST_F(WriterTest, PenWidthAndMiterLimit) {
  // Widths of zero and below are raised to 1, as the first two operators show.
  EmitSetPenWidth(&dev_, 0);
  EmitSetPenWidth(&dev_, -5);
  EmitSetPenWidth(&dev_, 7);
  // 5.9 reaches the job as 5: the limit is cut, not rounded.
  EmitSetMiterLimit(&dev_, 5.9f);
  const pxldump::Job job = Parsed();
  ASSERT_EQ(job.ops.size(), 4u);
  EXPECT_EQ(job.ops[0].Number(pxl::Attr::PenWidth), 1);
  EXPECT_EQ(job.ops[1].Number(pxl::Attr::PenWidth), 1);
  EXPECT_EQ(job.ops[2].Number(pxl::Attr::PenWidth), 7);
  EXPECT_EQ(job.ops[3].Number(pxl::Attr::MiterLength), 5);
}

// 70000 bytes go out as 65535, the most one piece holds, then the remaining 4465.
TEST_F(WriterTest, FontHeaderOf70000BytesGoesOutInTwoPieces) {
  Bytes header(70000);
  // The fill repeats every 251 bytes, which does not divide 65535, so swapped or shifted pieces
  // would not match.
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<BYTE>(i % 251);
  EmitReadFontHeader(&dev_, header.data(), static_cast<ULONG>(header.size()));
  const Bytes out = Output();
  const pxldump::Job job = MustParse(WrapStream(out), {.checkFonts = false});
  ASSERT_EQ(job.ops.size(), 2u);
  EXPECT_EQ(job.ops[0].Number(pxl::Attr::FontHeaderLength), 65535);
  EXPECT_EQ(job.ops[0].dataSize, 65535u);
  EXPECT_EQ(job.ops[1].Number(pxl::Attr::FontHeaderLength), 4465);
  EXPECT_EQ(job.ops[1].dataSize, 4465u);
  // The pieces together are the header (offsets are within the wrapped job).
  const std::size_t wrapHead = WrapStream({}).size() - kUel.size();
  Bytes joined(out.begin() + (job.ops[0].dataOffset - wrapHead),
               out.begin() + (job.ops[0].dataOffset - wrapHead + 65535));
  joined.insert(joined.end(), out.begin() + (job.ops[1].dataOffset - wrapHead),
                out.begin() + (job.ops[1].dataOffset - wrapHead + 4465));
  EXPECT_EQ(joined, header);
}

TEST_F(WriterTest, TextFormsAndSpacing) {
  // 1024 byte-sized codes keep the byte-array form; 1025 codes take the 16-bit form though 'B'
  // fits a byte, and a code of 0x100 forces it too.
  std::vector<WORD> small(1024, 'A');
  std::vector<WORD> large(1025, 'B');
  std::vector<WORD> wide = {0x41, 0x100};
  // 1025 zeros cover the longest string; advances that are all zero are not written.
  std::vector<SHORT> zero(1025, 0);
  std::vector<SHORT> dx = {0, 12};
  EXPECT_TRUE(EmitText(&dev_, 1024, small.data(), zero.data(), zero.data()));
  EXPECT_TRUE(EmitText(&dev_, 1025, large.data(), zero.data(), nullptr));
  EXPECT_TRUE(EmitText(&dev_, 2, wide.data(), dx.data(), nullptr));
  // A string of zero characters is refused and writes nothing.
  EXPECT_FALSE(EmitText(&dev_, 0, wide.data(), nullptr, nullptr));
  const pxldump::Job job = Parsed();
  ASSERT_EQ(job.ops.size(), 3u);
  EXPECT_EQ(job.ops[0].Find(pxl::Attr::TextData)->value.type, pxl::Type::UByteArray);
  EXPECT_FALSE(job.ops[0].Find(pxl::Attr::XSpacingData)) << "all-zero advances are left out";
  EXPECT_FALSE(job.ops[0].Find(pxl::Attr::YSpacingData));
  EXPECT_EQ(job.ops[1].Find(pxl::Attr::TextData)->value.type, pxl::Type::UInt16Array);
  EXPECT_EQ(job.ops[1].Find(pxl::Attr::TextData)->value.numbers.size(), 1025u);
  EXPECT_EQ(job.ops[2].Find(pxl::Attr::TextData)->value.type, pxl::Type::UInt16Array);
  EXPECT_EQ(job.ops[2].Find(pxl::Attr::XSpacingData)->value.numbers, (std::vector<double>{0, 12}));
}

TEST_F(WriterTest, CharacterAttributesAndFontCache) {
  const BYTE name[] = "Font0001";
  // SetFont goes out only when name, size or the last argument differ from the cached font.
  EmitSetFont(&dev_, name, 8, 12.0, 590);
  EmitSetFont(&dev_, name, 8, 12.0, 590);  // unchanged
  EmitSetFont(&dev_, name, 8, 14.0, 590);  // new size
  // Bold TRUE is written as 0.015, and only once while unchanged.
  EmitSetCharBoldValue(&dev_, TRUE);
  EmitSetCharBoldValue(&dev_, TRUE);
  EmitSetCharAngle(&dev_, 90);
  EmitSetCharAngle(&dev_, 90);   // a non-zero angle is always sent
  // The first zero after an angle of 90 is sent and the repeated zero is dropped, which gives
  // three SetCharAngle operators.
  EmitSetCharAngle(&dev_, 0);
  EmitSetCharAngle(&dev_, 0);
  // Shear TRUE is written once, with 0.31623 as its first value.
  EmitSetCharShear(&dev_, TRUE);
  EmitSetCharShear(&dev_, TRUE);
  // Scale is compared by the ratio of its two factors, so 3 by 3 after 2 by 2 sends nothing.
  EmitSetCharScale(&dev_, 2.0f, 2.0f);
  EmitSetCharScale(&dev_, 3.0f, 3.0f);  // same ratio
  // EndPage clears the cached font, so the next SetFont goes out though it repeats.
  EmitEndPage(&dev_, 1);
  EmitSetFont(&dev_, name, 8, 14.0, 590);  // a new page needs the font again
  const pxldump::Job job = Parsed();
  EXPECT_EQ(job.OpNames(), (std::vector<std::string>{"SetFont", "SetFont", "SetCharBoldValue", "SetCharAngle",
                                                     "SetCharAngle", "SetCharAngle", "SetCharShear",
                                                     "SetCharScale", "EndPage", "SetFont"}));
  EXPECT_EQ(job.ops[0].Text(pxl::Attr::FontName), "Font0001");
  EXPECT_FLOAT_EQ(static_cast<float>(job.ops[2].Number(pxl::Attr::CharBoldValue)), 0.015f);
  EXPECT_FLOAT_EQ(static_cast<float>(job.ops[6].Find(pxl::Attr::CharShear)->value.numbers[0]), 0.31623f);
}

TEST_F(WriterTest, ClipRectangleCompound) {
  const RECTL r = {10, 20, 300, 400};
  const RECTL empty = {50, 50, 50, 60};
  EmitClipRect(&dev_, nullptr);  // nothing cached: nothing to undo
  // A new rectangle writes SetClipMode then SetClipRectangle; the same rectangle again writes
  // nothing.
  EmitClipRect(&dev_, &r);
  EmitClipRect(&dev_, &r);       // unchanged
  EmitClipRect(&dev_, nullptr);
  // A rectangle whose left equals its right has no width and, like clearing the clip, writes
  // SetClipToPage.
  EmitClipRect(&dev_, &empty);
  const pxldump::Job job = Parsed();
  EXPECT_EQ(job.OpNames(),
            (std::vector<std::string>{"SetClipMode", "SetClipRectangle", "SetClipToPage", "SetClipToPage"}));
  EXPECT_EQ(job.ops[1].Find(pxl::Attr::BoundingBox)->value.numbers, (std::vector<double>{10, 20, 300, 400}));
}

TEST_F(WriterTest, PathPointsAreRoundedFromFixedPoint) {
  // POINTFIX counts sixteenths: 16 * 10 + 8 is 10.5, which rounds to 11.
  const POINTFIX pts[] = {{16 * 10 + 8, 16 * 20 + 7}, {-16 * 3 - 9, 0}};
  EXPECT_TRUE(EmitLinePathPoints(&dev_, pts, 2));
  EXPECT_TRUE(EmitLinePathTo(&dev_, pts[0]));
  EXPECT_TRUE(EmitBezierPathTo(&dev_, pts[0], pts[1], pts[0]));
  // 40000 is beyond the signed 16-bit range, so the call is refused and writes nothing.
  const POINTFIX far[] = {{16 * 40000, 0}};
  EXPECT_FALSE(EmitLinePathPoints(&dev_, far, 1));
  const Bytes out = Output();
  const pxldump::Job job = MustParse(WrapStream(out));
  ASSERT_EQ(job.ops.size(), 3u);
  // Two points of two 16-bit coordinates make 8 data bytes, each least significant first, so -4 is
  // FC FF.
  EXPECT_EQ(job.ops[0].dataSize, 8u);
  // (10.5 -> 11, 20.4375 -> 20), (-3.5625 -> -4, 0)
  const std::size_t at = job.ops[0].dataOffset - (WrapStream({}).size() - kUel.size());
  EXPECT_EQ(Bytes(out.begin() + at, out.begin() + at + 8), (Bytes{11, 0, 20, 0, 0xFC, 0xFF, 0, 0}));
  EXPECT_EQ(job.ops[1].Find(pxl::Attr::EndPoint)->value.numbers, (std::vector<double>{11, 20}));
  EXPECT_EQ(job.ops[2].Find(pxl::Attr::ControlPoint2)->value.numbers, (std::vector<double>{-4, 0}));
}

TEST_F(WriterTest, BeginPageForms) {
  // The second argument is the media source, left out when -1; a non-null name goes out as a text
  // MediaSize and the last argument as MediaType.
  EXPECT_TRUE(EmitBeginPage(&dev_, 1, -1, 0, "LETTER", 3));
  // Without a name the size number is sent as a byte MediaSize, and a MediaType of -1 is left out.
  EXPECT_TRUE(EmitBeginPage(&dev_, 0, 4, 2, nullptr, -1));
  // A source of 256 does not fit a byte, and a size of 0x10000 is refused as well; neither call
  // writes an operator.
  EXPECT_FALSE(EmitBeginPage(&dev_, 0, 256, 2, nullptr, -1));
  EXPECT_FALSE(EmitBeginPage(&dev_, 0, 1, 0x10000, nullptr, -1));
  const pxldump::Job job = Parsed();
  ASSERT_EQ(job.ops.size(), 2u);
  EXPECT_FALSE(job.ops[0].Find(pxl::Attr::MediaSource));
  EXPECT_EQ(job.ops[0].Number(pxl::Attr::MediaType), 3);
  EXPECT_EQ(job.ops[0].Text(pxl::Attr::MediaSize), "LETTER");
  EXPECT_EQ(job.ops[1].Number(pxl::Attr::MediaSource), 4);
  EXPECT_EQ(job.ops[1].Find(pxl::Attr::MediaSize)->value.type, pxl::Type::UByte);
  EXPECT_FALSE(job.ops[1].Find(pxl::Attr::MediaType));
}

TEST_F(WriterTest, ImagesPatternsAndCharacters) {
  const Bytes data(300, 0xAA);
  EmitBeginImage(&dev_, 0, 0, 100, 3, 200, 6);
  EmitReadImage(&dev_, 0, 3, 0, data.data(), 300);
  EmitEndImage(&dev_);
  // The pattern id -2 reaches the job as a signed value.
  EmitBeginRastPattern(&dev_, 0, 0, 0, 8, 8, 8, 8, -2);
  EmitReadRastPattern(&dev_, 0, 8, 0, data.data(), 8);
  EmitEndRastPattern(&dev_);
  const BYTE font[] = "F1";
  // The font name is passed with its length, 2, which leaves out the terminating zero.
  EXPECT_TRUE(EmitBeginFontHeader(&dev_, font, 2, 0));
  EmitEndFontHeader(&dev_);
  EXPECT_TRUE(EmitBeginChar(&dev_, font, 2));
  EmitReadChar(&dev_, 65, data.data(), 20);
  EmitEndChar(&dev_);
  EXPECT_TRUE(EmitRemoveFont(&dev_, font, 2));
  const BYTE palette[2] = {0, 255};
  EmitSetColorSpace(&dev_, 1, 2, palette);
  EmitComment(&dev_, "hello");
  const pxldump::Job job = Parsed();
  EXPECT_EQ(job.OpNames(),
            (std::vector<std::string>{"BeginImage", "ReadImage", "EndImage", "BeginRastPattern", "ReadRastPattern",
                                      "EndRastPattern", "BeginFontHeader", "EndFontHeader", "BeginChar", "ReadChar",
                                      "EndChar", "RemoveFont", "SetColorSpace", "Comment"}));
  EXPECT_EQ(job.ops[1].dataSize, 300u);
  EXPECT_EQ(job.ops[3].Number(pxl::Attr::PatternDefineID), -2);
  EXPECT_EQ(job.ops[9].Number(pxl::Attr::CharDataSize), 20);
  EXPECT_EQ(job.ops[12].Number(pxl::Attr::PaletteDepth), 2);
  EXPECT_EQ(job.ops[13].Text(pxl::Attr::CommentData), "hello");
}

}  // namespace
