// The dump's reader: what it accepts, and the offset and operator number of
// every complaint.
#include "pxl_support.h"

namespace {

// Wraps the raw stream bytes with WrapStream; the job it returns ends in kUel, which Cut relies on
// when it strips that ending.
Bytes Job(std::initializer_list<std::uint8_t> stream) { return WrapStream(Bytes(stream)); }

// A job cut off inside its stream: no closing universal exit.
Bytes Cut(std::initializer_list<std::uint8_t> stream) {
  Bytes b = WrapStream(Bytes(stream));
  // Drops exactly the trailing universal exit, so every stream byte stays whole and only the
  // closing exit is missing.
  b.resize(b.size() - kUel.size());
  return b;
}

// Offset of the first stream byte inside a wrapped job.
std::size_t StreamStart() { return WrapStream({}).size() - kUel.size(); }

TEST(DumpReader, AcceptsAWellFormedStream) {
  // Three operators with the attribute, value and data block forms the reader must accept, then
  // one bare operator with no attributes.
  const Bytes job = Job({0xC0, 0x00, 0xF8, 0x05, 0x79,                 // SetPenSource NullPen
                         0xC1, 0x02, 0x00, 0xF8, 0x31, 0x44,           // EndPage
                         0xB1, 0xFB, 0x03, 1, 2, 3,                    // ReadImage
                         0x85});
  pxldump::Job parsed = MustParse(job);
  EXPECT_EQ(parsed.pjl, (std::vector<std::string>{"@PJL ENTER LANGUAGE=PCLXL"}));
  EXPECT_EQ(parsed.streamHeader, ") HP-PCL XL;2;0");
  EXPECT_EQ(parsed.OpNames(), (std::vector<std::string>{"SetPenSource", "EndPage", "ReadImage", "NewPath"}));
  // ops[2] is ReadImage; its size comes from the short data block, whose length byte of 3 is
  // followed by the three bytes 1, 2, 3.
  EXPECT_EQ(parsed.ops[2].dataSize, 3u);
  // FormatOperator gives the sequence number, '@' and an eight-digit hex offset, then the name and
  // attributes. EndPage is operator 2. Its byte sits at stream index 10: five bytes for
  // SetPenSource, then five for the PageCopies value and attribute id. The offset is StreamStart()
  // + 10.
  EXPECT_EQ(pxldump::FormatOperator(parsed.ops[1]), "2 @" + std::string("000000") +
                                                        [] {
                                                          char h[3];
                                                          // Only two hex digits follow the six fixed zeros, so
                                                          // this expectation holds only while StreamStart() +
                                                          // 10 stays below 0x100.
                                                          std::snprintf(h, sizeof h, "%02zX", StreamStart() + 10);
                                                          return std::string(h);
                                                        }() +
                                                        " EndPage PageCopies=uint16 2");
  // A job made of nothing but the universal exit is whole and yields no operators.
  EXPECT_TRUE(MustParse(Bytes(kUel.begin(), kUel.end())).ops.empty());
}

TEST(DumpReader, RefusesMalformedJobsNamingTheOffset) {
  struct Case {
    const char* what;
    Bytes job;
    std::size_t offset;  // relative to the stream start unless absolute
    // Number of the operator the complaint belongs to, counted from 1; 0 for complaints about the
    // PJL header before any stream byte.
    std::size_t sequence;
    std::string message;
    // Set for header complaints, whose offset counts from the first byte of the job rather than
    // from the stream start.
    bool absolute = false;
  };
  // Has the opening exit and a PJL line but never switches language; the expected offset is its
  // full size, the point where the reader runs out.
  const std::string uelOnlyPjl = kUel + "@PJL SET QTY=1\n";
  // A complaint that comes after a complete operator carries the next number: in 'unknown tag',
  // NewPath is operator 1, so the stray byte at offset 1 is reported as sequence 2. Offsets name
  // the byte where reading stopped. For example, 'truncated array' reports offset 4, just past the
  // four-byte array header, where its five elements should start.
  const Case cases[] = {
      {"unknown tag", Job({0x85, 0x40}), 1, 2, "unknown tag 0x40"},
      {"16-bit attribute id", Job({0xC0, 0x00, 0xF9, 0x05, 0x00}), 2, 1, "unknown tag 0xF9"},
      {"unknown attribute", Job({0xC0, 0x00, 0xF8, 0x01, 0x79}), 2, 1, "unknown attribute 0x01"},
      {"truncated value", Cut({0xC1, 0x01}), 1, 1, "truncated value"},
      {"truncated array", Cut({0xC8, 0xC1, 0x05, 0x00, 0x41}), 4, 1, "truncated ubyte_array of 5 elements"},
      {"truncated data", Cut({0xC1, 0x09, 0x00, 0xF8, 0xA7, 0x50, 0xFB, 0x09, 1, 2}), 8, 1,
       "truncated data block of 9 bytes"},
      {"data without operator", Job({0x85, 0xFB, 0x01, 0x00}), 1, 2, "data block without its operator"},
      {"data after a plain operator", Job({0xC0, 0x00, 0xF8, 0x05, 0x79, 0xFB, 0x01, 0x00}), 5, 2,
       "data block without its operator"},
      {"value without attribute", Job({0xC0, 0x00, 0x85}), 0, 1, "value without its attribute"},
      {"attribute of another operator", Job({0xC0, 0x00, 0xF8, 0x05, 0x63}), 0, 1,
       "NullPen is not an attribute of SetBrushSource"},
      {"wrong type", Job({0xC1, 0x00, 0x00, 0xF8, 0x05, 0x79}), 0, 1, "NullPen given as uint16"},
      {"header length differs", Job({0xC1, 0x04, 0x00, 0xF8, 0xA7, 0x50, 0xFB, 0x03, 1, 2, 3}), 5, 1,
       "FontHeaderLength differs from the data block"},
      {"short block in the long form", Job({0xC1, 0x03, 0x00, 0xF8, 0xA7, 0x50, 0xFA, 3, 0, 0, 0, 1, 2, 3}), 6,
       1, "data block of 3 bytes in the long form"},
      {"attributes left at the end", Job({0xC0, 0x00, 0xF8, 0x05}), 4, 1, "attributes without their operator"},
      {"no closing exit", Cut({0x85}), 1, 2, "stream does not end with the universal exit"},
      {"bytes after the exit",
       [] {
         // One stray byte after a complete job: the one-byte stream plus the closing exit puts it
         // at stream offset 1 + kUel.size().
         Bytes b = WrapStream({0x85});
         b.push_back('x');
         return b;
       }(),
       1 + kUel.size(), 2, "bytes after the closing universal exit"},
      {"no exit at the start", Bytes{'@', 'P', 'J', 'L'}, 0, 0, "the job does not start with the universal exit",
       true},
      {"no ENTER LANGUAGE", Bytes(uelOnlyPjl.begin(), uelOnlyPjl.end()), uelOnlyPjl.size(), 0,
       "PJL header without ENTER LANGUAGE", true},
  };
  for (const Case& c : cases) {
    pxldump::Job job;
    pxldump::Error error;
    EXPECT_FALSE(pxldump::ParseJob(c.job, &job, &error)) << c.what;
    // Turns stream-relative offsets into job offsets, so one table covers both header and stream
    // complaints.
    EXPECT_EQ(error.offset, c.absolute ? c.offset : StreamStart() + c.offset) << c.what;
    EXPECT_EQ(error.sequence, c.sequence) << c.what;
    EXPECT_EQ(error.message, c.message) << c.what;
  }
}

}  // namespace

namespace {

// A small job with every kind of token: PJL, arrays, pairs, boxes, floats and
// data blocks in both length forms.
Bytes SampleJob() {
  // Each kind of token named above appears at least once, so the cut and change loops below hit
  // every branch of the reader.
  Bytes stream = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8, 0x8F, 0x41,
                  0xC8, 0xC1, 0x02, 0x00, 'h', 'i', 0xF8, 0x81, 0x47,
                  0xD5, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0x2B, 0x77,
                  0xE3, 1, 0, 2, 0, 3, 0, 4, 0, 0xF8, 0x42, 0xA0,
                  0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x03, 0xF8, 0x50, 0x9B, 0xFB, 0x08, 1, 0, 2, 0, 3, 0, 4, 0,
                  0xB1, 0xFA, 0xFF, 0x00, 0x00, 0x00};
  // Supplies the 255 bytes of the final long-form data block, so the sample parses whole before it
  // is cut.
  stream.insert(stream.end(), 255, 0x33);
  const std::string pjl = "@PJL SET QTY=1\n";
  Bytes job = WrapStream(stream);
  // Puts the PJL line just after the first kUel.size() bytes, the opening universal exit.
  job.insert(job.begin() + static_cast<std::ptrdiff_t>(kUel.size()), pjl.begin(), pjl.end());
  return job;
}

TEST(DumpReader, EveryCutIsRefusedAndNoChangedByteBreaksTheReader) {
  const Bytes job = SampleJob();
  // Checks the sample itself is whole; otherwise every refusal below would prove nothing.
  ASSERT_EQ(MustParse(job).ops.size(), 6u);
  // Every proper prefix, from zero bytes up to one short of the job, is tried.
  for (std::size_t n = 0; n < job.size(); ++n) {
    pxldump::Job parsed;
    pxldump::Error error;
    const bool ok = pxldump::ParseJob(std::span(job.data(), n), &parsed, &error);
    // Only the universal exit alone is a whole job.
    EXPECT_EQ(ok, n == kUel.size()) << "cut at " << n;
    if (!ok) {
      // The reader must never name an offset beyond the bytes it was given.
      EXPECT_LE(error.offset, n) << "cut at " << n;
    }
  }
  // Changed bytes may or may not make a valid job; the reader must stay
  // inside the bytes and answer either way (the sanitizer build checks).
  for (std::size_t i = 0; i < job.size(); ++i) {
    // Each byte of the job is replaced in turn by each of these five values; only the offset of
    // any refusal is checked.
    for (std::uint8_t v : {0x00, 0x7F, 0xC8, 0xFA, 0xFF}) {
      Bytes changed = job;
      changed[i] = v;
      pxldump::Job parsed;
      pxldump::Error error;
      if (!pxldump::ParseJob(changed, &parsed, &error)) {
        EXPECT_LE(error.offset, changed.size());
      }
    }
  }
}

}  // namespace
