// The dump's font checks: downloaded font headers, characters, font
// selection and text, each accepted when sound and refused, at the right byte,
// when not.
#include <functional>

#include "pxl_support.h"

namespace {

using pxl::Attr;
using pxl::Op;

// Font header and character data are big-endian, unlike the stream's own values below, which
// Stream writes low byte first.
void Be16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void Be32(Bytes& b, std::uint32_t v) {
  Be16(b, v >> 16);
  Be16(b, v & 0xFFFF);
}

// A PCL XL stream written token by token; remembers where the last operator
// and the last data block went (offsets from the stream start).
struct Stream {
  // b holds the stream bytes. lastOp is the offset of the latest operator byte, lastData the first
  // payload byte of the latest data block (after its length), and lastReadChar the ReadChar of the
  // latest Char.
  Bytes b;
  std::size_t lastOp = 0;
  std::size_t lastData = 0;
  std::size_t lastReadChar = 0;

  // Every value is written first and followed by the tag and the attribute it belongs to.
  Stream& Attribute(Attr a) {
    b.push_back(pxl::kAttrTag);
    b.push_back(static_cast<std::uint8_t>(a));
    return *this;
  }
  Stream& UByte(unsigned v, Attr a) {
    b.insert(b.end(), {0xC0, static_cast<std::uint8_t>(v)});
    return Attribute(a);
  }
  // 0xC1 marks a 16-bit value, written low byte first; 0xC0 and 0xC2 do the same for 8-bit and
  // 32-bit values.
  Stream& UInt16(unsigned v, Attr a) {
    b.insert(b.end(), {0xC1, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    return Attribute(a);
  }
  Stream& UInt32(std::uint32_t v, Attr a) {
    b.insert(b.end(), {0xC2, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
    return Attribute(a);
  }
  // Writes the array type, a 16-bit element count under 0xC1, then each element in one byte, or in
  // two bytes low first when elementSize is 2.
  Stream& Array(std::uint8_t type, const std::vector<unsigned>& v, unsigned elementSize, Attr a) {
    b.insert(b.end(), {type, 0xC1, static_cast<std::uint8_t>(v.size()), static_cast<std::uint8_t>(v.size() >> 8)});
    for (unsigned x : v) {
      b.push_back(static_cast<std::uint8_t>(x));
      if (elementSize == 2) b.push_back(static_cast<std::uint8_t>(x >> 8));
    }
    return Attribute(a);
  }
  Stream& Name(const std::string& name) {
    return Array(0xC8, std::vector<unsigned>(name.begin(), name.end()), 1, Attr::FontName);
  }
  // The offset is recorded before the byte is written, so lastOp points at the operator itself.
  Stream& Operator(Op op) {
    lastOp = b.size();
    b.push_back(static_cast<std::uint8_t>(op));
    return *this;
  }
  // Blocks up to kShortDataMax bytes get the short tag and a one-byte length; longer ones get
  // kDataLong and a 32-bit little-endian length. lastData is set after the length so it points at
  // the first payload byte.
  Stream& Data(const Bytes& data) {
    if (data.size() <= pxl::kShortDataMax) {
      b.insert(b.end(), {pxl::kDataShort, static_cast<std::uint8_t>(data.size())});
    } else {
      b.push_back(pxl::kDataLong);
      const auto n = static_cast<std::uint32_t>(data.size());
      b.insert(b.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                         static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)});
    }
    lastData = b.size();
    b.insert(b.end(), data.begin(), data.end());
    return *this;
  }

  // A whole font: BeginFontHeader, the header in pieces of `piece` bytes,
  // EndFontHeader. `dataAt` receives where each piece's bytes begin.
  Stream& Font(const std::string& name, const Bytes& header, std::size_t piece = 65535,
               std::vector<std::size_t>* dataAt = nullptr) {
    Name(name).UByte(0, Attr::FontFormat).Operator(Op::BeginFontHeader);
    // Each piece gets its own FontHeaderLength, ReadFontHeader and data block. A 60-byte header in
    // pieces of 50 becomes 50 and 10 bytes; an empty header sends no ReadFontHeader.
    for (std::size_t at = 0; at < header.size(); at += piece) {
      const Bytes part(header.begin() + at, header.begin() + std::min(header.size(), at + piece));
      UInt16(static_cast<unsigned>(part.size()), Attr::FontHeaderLength).Operator(Op::ReadFontHeader).Data(part);
      if (dataAt) dataAt->push_back(lastData);
    }
    return Operator(Op::EndFontHeader);
  }
  Stream& Char(const std::string& name, unsigned code, const Bytes& data) {
    Name(name).Operator(Op::BeginChar);
    UInt16(code, Attr::CharCode).UInt32(static_cast<std::uint32_t>(data.size()), Attr::CharDataSize);
    Operator(Op::ReadChar).Data(data);
    // This is kept here because the EndChar written next overwrites lastOp.
    lastReadChar = lastOp;
    return Operator(Op::EndChar);
  }
  Stream& SetFont(const std::string& name) {
    Name(name);
    b.insert(b.end(), {0xC5, 0x00, 0x00, 0x40, 0x41});  // 12.0
    Attribute(Attr::CharSize);
    // Selects the font with the CharSize written just above and symbol set 2.
    return UInt16(2, Attr::SymbolSet).Operator(Op::SetFont);
  }
  Stream& Text(const std::vector<unsigned>& codes) {
    Array(0xC9, codes, 2, Attr::TextData);
    // Each code gets an X spacing of 30, so the two arrays always have the same length.
    return Array(0xCB, std::vector<unsigned>(codes.size(), 30), 2, Attr::XSpacingData).Operator(Op::Text);
  }
  Stream& Remove(const std::string& name) { return Name(name).Operator(Op::RemoveFont); }
  Stream& Plain(Op op) { return Operator(op); }
};

// The bitmap font header this renderer sends.
Bytes BitmapHeader() {
  // 24 bytes: an 8-byte descriptor, one segment, and a closing segment in the last six bytes,
  // which the "no null segment" case cuts off.
  return {0x00, 0x00, 0x01, 0x35, 0xFE, 0x00, 0x01, 0x00,             // descriptor
          0x42, 0x52, 0x00, 0x00, 0x00, 0x04, 0x02, 0x58, 0x02, 0x58,  // BR 600 x 600
          0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
}

// A bitmap character: header and rows of (w + 7) / 8 bytes.
Bytes BitmapChar(unsigned w, unsigned h) {
  // A 10-byte header, then h rows of (w + 7) / 8 bytes. For 9 by 3 that is 2 bytes a row, 6 bytes
  // of rows and 16 in all, the count the "bitmap character size" refusal names.
  Bytes c = {0, 0};
  Be16(c, 1);
  Be16(c, 0xFFF0);
  Be16(c, w);
  Be16(c, h);
  c.insert(c.end(), h * ((w + 7) / 8), 0x5A);
  return c;
}

struct Table {
  std::uint32_t tag;
  Bytes bytes;
};

// Sums big-endian 32-bit words, zero-padding the last one and wrapping past 2^32. For the cvt
// bytes 00 10 FF F0 01 00 this gives 0x0010FFF0 + 0x01000000 = 0x0110FFF0.
std::uint32_t Checksum(const Bytes& t) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    std::uint32_t w = 0;
    for (std::size_t k = 0; k < 4; ++k) w = w << 8 | (i + k < t.size() ? t[i + k] : 0);
    sum += w;
  }
  return sum;
}

// Table tags as big-endian words; the refusal messages print kCvt, kHead and kMaxp as 'cvt ',
// 'head' and 'maxp'.
constexpr std::uint32_t kHead = 0x68656164, kMaxp = 0x6D617870, kCvt = 0x63767420, kGdir = 0x67646972;

// The tables of a small TrueType font of `glyphs` glyphs.
std::vector<Table> SmallTables(unsigned glyphs) {
  // All 54 bytes are zero except the marked ones. The non-zero checkSumAdjustment makes the
  // full-table checksum differ from one taken with those four bytes cleared.
  Bytes head(54, 0);
  head[1] = 1;                                          // version 1.0
  head[8] = 0x12, head[9] = 0x34, head[10] = 0x56, head[11] = 0x78;  // checkSumAdjustment
  head[18] = 0x08;                                      // units per em 2048
  Bytes maxp = {0x00, 0x00, 0x50, 0x00};
  Be16(maxp, glyphs);
  // This order makes directory entry 1 'cvt ', entry 2 'head' and entry 3 'maxp', since entry 0 is
  // 'gdir'.
  return {{kCvt, {0x00, 0x10, 0xFF, 0xF0, 0x01, 0x00}}, {kHead, head}, {kMaxp, maxp}};
}

// The GT segment's data: offset table, directory ('gdir' first, empty) and
// the tables padded to four bytes.
Bytes GlobalTrueType(const std::vector<Table>& tables) {
  // n counts the empty 'gdir' entry as well. power is the largest power of two not above n: for 3
  // tables, n = 4, power = 4, log2 = 2, the search range is 64 and the range shift 0.
  const unsigned n = static_cast<unsigned>(tables.size()) + 1;
  unsigned power = 1, log2 = 0;
  while (power * 2 <= n) power *= 2, ++log2;
  Bytes gt;
  Be32(gt, 0x00010000);
  Be16(gt, n);
  Be16(gt, 16 * power);
  Be16(gt, log2);
  Be16(gt, 16 * n - 16 * power);
  Be32(gt, kGdir);
  Be32(gt, 0);
  Be32(gt, 0);
  Be32(gt, 0);
  // Tables begin after the 12-byte offset table and 16 bytes per entry: 76 for four entries. That
  // puts cvt at 76 (padded to 8), head at 84 (54 padded to 56), and maxp at 140.
  std::uint32_t offset = 12 + 16 * n;
  for (const Table& t : tables) {
    Be32(gt, t.tag);
    Be32(gt, Checksum(t.bytes));
    Be32(gt, offset);
    Be32(gt, static_cast<std::uint32_t>(t.bytes.size()));
    // Each offset advances by the padded length, to match the zero padding appended below.
    offset += static_cast<std::uint32_t>((t.bytes.size() + 3) / 4 * 4);
  }
  for (const Table& t : tables) {
    gt.insert(gt.end(), t.bytes.begin(), t.bytes.end());
    gt.resize((gt.size() + 3) / 4 * 4, 0);
  }
  return gt;
}

Bytes TrueTypeHeader(unsigned glyphs, const Bytes& gt) {
  // The descriptor is these six bytes plus the glyph count, then the GT segment's two id bytes,
  // its 32-bit length and its data, a further fixed segment, and a six-byte closing segment.
  Bytes h = {0x00, 0x00, 0x00, 0x02, 0x01, 0x00};
  Be16(h, glyphs);
  h.insert(h.end(), {0x47, 0x54});
  Be32(h, static_cast<std::uint32_t>(gt.size()));
  h.insert(h.end(), gt.begin(), gt.end());
  h.insert(h.end(), {0x47, 0x43, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00});
  h.insert(h.end(), {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00});
  return h;
}
Bytes TrueTypeHeader(unsigned glyphs = 40) { return TrueTypeHeader(glyphs, GlobalTrueType(SmallTables(glyphs))); }
// Where the GT data begins inside a TrueType header.
constexpr std::size_t kGtData = 8 + 6;

// A class 1 TrueType character of glyph `glyph` with `length` bytes of glyph data.
Bytes TrueTypeChar(unsigned glyph, unsigned length = 12) {
  // Format 1, class 1. The 16-bit size field holds length + 8 (20 for the default 12), and the
  // whole character is 22 bytes. The glyph index sits at bytes 8 and 9, followed by length bytes
  // of glyph data.
  Bytes c = {1, 1};
  Be16(c, length + 8);
  Be16(c, 20);
  Be16(c, 1000);
  Be16(c, glyph);
  c.insert(c.end(), length, 0x11);
  return c;
}

// The offset at which the stream starts inside a wrapped job: the wrapped empty stream minus its
// trailing kUel.
std::size_t StreamStart() { return WrapStream({}).size() - kUel.size(); }

struct Refusal {
  std::size_t offset;  // from the stream start
  std::string message;
};

// Expects the parse to fail and turns the error offset into one counted from the stream start. If
// the parse succeeds, it returns "<accepted>" at 0 so the caller's message check also fails.
Refusal Refused(const Stream& s) {
  pxldump::Job job;
  pxldump::Error error;
  const bool ok = pxldump::ParseJob(WrapStream(s.b), &job, &error);
  EXPECT_FALSE(ok);
  if (ok) return {0, "<accepted>"};
  EXPECT_GE(error.offset, StreamStart());
  return {error.offset - StreamStart(), error.message};
}

// Two fonts, characters, text on two pages, removal and a second definition
// of a removed name.
Stream GoodStream() {
  Stream s;
  // Bm:16385 ends with three characters: 'A', 'B' and 0x4E2D.
  s.Font("Bm:16385", BitmapHeader()).Char("Bm:16385", 'A', BitmapChar(9, 3)).Char("Bm:16385", 'B', BitmapChar(8, 2));
  s.Char("Bm:16385", 0x4E2D, BitmapChar(16, 16));
  s.Plain(Op::BeginPage).SetFont("Bm:16385").Text({'A', ' ', 'B', 0x00A0, 'A', 0x3000, 0x4E2D});
  // The TrueType header in two pieces, cut inside the GT segment.
  s.Font("Tt:16386", TrueTypeHeader(), 50).Char("Tt:16386", 'x', TrueTypeChar(7)).Char("Tt:16386", 0xFFFF, TrueTypeChar(8));
  s.Char("Tt:16386", 0xFFFF, TrueTypeChar(9)).Char("Tt:16386", 'x', TrueTypeChar(7));
  s.SetFont("Tt:16386").Text({'x', 'x'}).Plain(Op::EndPage);
  s.Plain(Op::BeginPage).SetFont("Bm:16385").Text({'B'}).Plain(Op::EndPage);
  // Both fonts are removed, and the name Bm:16385 is then defined again; this third font is never
  // removed.
  s.Remove("Bm:16385").Remove("Tt:16386");
  s.Font("Bm:16385", BitmapHeader());
  return s;
}

TEST(DumpFonts, AcceptsSoundFontsAndListsThem) {
  const pxldump::Job job = MustParse(WrapStream(GoodStream().b));
  ASSERT_EQ(job.fonts.size(), 3u);
  EXPECT_EQ(job.fonts[0].type, pxldump::FontType::Bitmap);
  EXPECT_EQ(job.fonts[0].characters, 3u);
  EXPECT_TRUE(job.fonts[0].removed);
  EXPECT_EQ(job.fonts[1].type, pxldump::FontType::TrueType);
  EXPECT_EQ(job.fonts[1].declared, 40u);
  EXPECT_EQ(job.fonts[1].characters, 1u) << "a code downloaded twice counts once";
  EXPECT_EQ(job.fonts[1].components, 2u);
  EXPECT_FALSE(job.fonts[2].removed);
  EXPECT_EQ(pxldump::FormatFont(job.fonts[0]), "FONT \"Bm:16385\" bitmap 3 of 256 characters");
  EXPECT_EQ(pxldump::FormatFont(job.fonts[1]), "FONT \"Tt:16386\" TrueType 1 of 40 characters, 2 components");
  EXPECT_EQ(pxldump::FormatFont(job.fonts[2]), "FONT \"Bm:16385\" bitmap 0 of 256 characters, not removed");
  const std::string listing = pxldump::FormatJob(job);
  EXPECT_NE(listing.find(pxldump::FormatFont(job.fonts[1]) + "\n"), std::string::npos);
  // The session's end ends its fonts, so the next session may define the
  // names again.
  Stream s;
  // EndSession ends the first F, so the second definition is no redefinition and two fonts are
  // listed.
  s.Font("F", BitmapHeader()).Plain(Op::EndSession).Font("F", BitmapHeader());
  EXPECT_EQ(MustParse(WrapStream(s.b)).fonts.size(), 2u);
  // The font checks can be left out for operators read out of context.
  Stream loose;
  loose.SetFont("nowhere").Text({'A'});
  // Without font checks, the SetFont of an undefined name and the Text are accepted as two
  // operators.
  EXPECT_EQ(MustParse(WrapStream(loose.b), {.checkFonts = false}).ops.size(), 2u);
}

TEST(DumpFonts, RefusesMalformedFontHeadersAtTheFaultyByte) {
  struct Case {
    const char* what;
    std::function<Bytes()> header;
    // Counted from the start of the header's first data block.
    std::size_t pos;  // byte of the header named; SIZE_MAX: the EndFontHeader
    std::string message;
  };
  const Bytes good = TrueTypeHeader();
  auto changed = [](Bytes h, std::size_t at, std::uint8_t v) {
    h[at] = v;
    return h;
  };
  // Directory entry i (0 is 'gdir') of the GT segment.
  auto entry = [](std::size_t i) { return kGtData + 12 + 16 * i; };
  const Case cases[] = {
      {"no descriptor", [] { return Bytes{0, 0, 1, 0x35, 0xFE, 0, 1}; }, SIZE_MAX,
       "font header of 7 bytes has no 8-byte descriptor"},
      {"format", [&] { return changed(BitmapHeader(), 0, 2); }, 0, "font header format 2"},
      {"technology", [&] { return changed(BitmapHeader(), 4, 3); }, 4, "font technology 3"},
      {"no characters", [&] { return changed(BitmapHeader(), 6, 0); }, 6, "font header declares no characters"},
      {"no null segment",
       [] {
         Bytes h = BitmapHeader();
         h.resize(h.size() - 6);
         return h;
       },
       SIZE_MAX, "font header without its null segment"},
      {"bytes after the null segment",
       [] {
         Bytes h = BitmapHeader();
         h.push_back(0);
         return h;
       },
       24, "1 bytes after the null segment"},
      {"segment overruns", [&] { return changed(BitmapHeader(), 13, 0x40); }, 8,
       "segment 'BR' of 64 bytes overruns the header"},
      {"unknown segment", [&] { return changed(BitmapHeader(), 9, 'X'); }, 8, "unknown font header segment 'BX'"},
      {"BR resolution", [&] { return changed(changed(BitmapHeader(), 14, 0), 15, 0); }, 8,
       "BR segment is not two non-zero resolutions"},
      {"bitmap without BR", [] { return Bytes{0, 0, 1, 0x35, 0xFE, 0, 1, 0, 0xFF, 0xFF, 0, 0, 0, 0}; }, 8,
       "bitmap font header without its BR segment"},
      {"BR in a TrueType font", [&] { return changed(BitmapHeader(), 4, 1); }, 8,
       "segment 'BR' in a TrueType font"},
      {"GT in a bitmap font", [&] { return changed(good, 4, 254); }, 8, "segment 'GT' in a bitmap font"},
      {"second segment",
       [] {
         Bytes h = BitmapHeader();
         // Copies the 10-byte segment at bytes 8 to 17 right after itself, so the duplicate starts
         // at byte 18.
         h.insert(h.begin() + 18, h.begin() + 8, h.begin() + 18);
         return h;
       },
       18, "second 'BR' segment"},
      {"TrueType without GT", [] { return Bytes{0, 0, 0, 2, 1, 0, 0, 40, 0xFF, 0xFF, 0, 0, 0, 0}; }, 8,
       "TrueType font header without its GT segment"},
      {"GT version", [&] { return changed(good, kGtData + 1, 2); }, kGtData, "GT offset table version 0x00020000"},
      {"GT search fields", [&] { return changed(good, kGtData + 7, 0x30); }, kGtData + 6,
       "GT offset table search fields do not match 4 tables"},
      {"table checksum", [&] { return changed(good, entry(1) + 7, 0x99); }, entry(1) + 4,
       "GT table 'cvt ' checksum 0x0110FF99 does not match its bytes (0x0110FFF0)"},
      {"table changed after its checksum", [&] { return changed(good, kGtData + 12 + 16 * 4 + 2, 0); },
       entry(1) + 4, "GT table 'cvt ' checksum 0x0110FFF0 does not match its bytes (0x011000F0)"},
      {"table outside the segment", [&] { return changed(good, entry(3) + 10, 0x40); }, entry(3),
       "GT table 'maxp' at 16524 of 6 bytes lies outside the segment's tables"},
      {"table inside the directory", [&] { return changed(good, entry(2) + 11, 0x10); }, entry(2),
       "GT table 'head' at 16 of 54 bytes lies outside the segment's tables"},
      {"maxp disagrees",
       [] { return TrueTypeHeader(41, GlobalTrueType(SmallTables(40))); }, kGtData + 12 + 16 * 4 + 8 + 56 + 4,
       "'maxp' counts 40 glyphs, the font header 41"},
      {"table listed twice",
       [] {
         std::vector<Table> t = SmallTables(40);
         t[0].tag = kHead;
         return TrueTypeHeader(40, GlobalTrueType(t));
       },
       entry(2), "GT table 'head' listed twice"},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> dataAt;
    Stream s;
    s.Font("F", c.header(), 65535, &dataAt);
    const Refusal r = Refused(s);
    EXPECT_EQ(r.message, "font F: " + c.message) << c.what;
    // Header faults are named at the byte inside the data block, or at the EndFontHeader for
    // faults found only when the header ends.
    EXPECT_EQ(r.offset, c.pos == SIZE_MAX ? s.lastOp : dataAt[0] + c.pos) << c.what;
  }
  // A fault in a later piece is named at its byte in that piece.
  std::vector<std::size_t> dataAt;
  Stream s;
  // Pieces of 40 bytes with a changed maxp checksum byte. entry(3) is 74, so the fault is named at
  // the checksum field's start, byte 78, which is byte 38 of piece 1.
  s.Font("F", changed(good, entry(3) + 5, 0x77), 40, &dataAt);
  ASSERT_GE(dataAt.size(), 3u);
  EXPECT_EQ(Refused(s).offset, dataAt[entry(3) / 40] + (entry(3) + 4) % 40);
  // 'head' may carry the checksum TrueType files give it, without its
  // checkSumAdjustment.
  std::vector<Table> tables = SmallTables(40);
  Bytes gt = GlobalTrueType(tables);
  Bytes head = tables[1].bytes;
  // The checksum of 'head' is taken with its checkSumAdjustment cleared.
  head[8] = head[9] = head[10] = head[11] = 0;
  const std::uint32_t fileSum = Checksum(head);
  // Byte 12 + 16 * 2 + 4 of the GT data is the checksum field of directory entry 2, 'head'. The GT
  // data is indexed directly here, so kGtData is not added.
  for (int i = 0; i < 4; ++i) gt[12 + 16 * 2 + 4 + i] = static_cast<std::uint8_t>(fileSum >> (24 - 8 * i));
  Stream headSum;
  headSum.Font("F", TrueTypeHeader(40, gt));
  MustParse(WrapStream(headSum.b));
}

TEST(DumpFonts, RefusesFontAndTextOperatorsOutOfOrder) {
  struct Case {
    const char* what;
    std::function<void(Stream&)> build;  // appends to a stream that defines "B" (bitmap, 'A') and "T" (TrueType, 'x')
    std::string message;
    // LastOp names the latest operator, ReadChar the latest Char's ReadChar, and Data the byte
    // dataPos into the latest data block.
    enum { LastOp, ReadChar, Data } where = LastOp;  // where the fault is named
    std::size_t dataPos = 0;                         // byte of the last data block
  };
  const Case cases[] = {
      {"header piece outside a header",
       [](Stream& s) { s.UInt16(1, Attr::FontHeaderLength).Operator(Op::ReadFontHeader).Data({0}); },
       "ReadFontHeader outside a font header"},
      {"end without begin", [](Stream& s) { s.Plain(Op::EndFontHeader); }, "EndFontHeader without BeginFontHeader"},
      {"format 1", [](Stream& s) { s.Name("N").UByte(1, Attr::FontFormat).Operator(Op::BeginFontHeader); },
       "FontFormat 1"},
      {"no format", [](Stream& s) { s.Name("N").Operator(Op::BeginFontHeader); },
       "BeginFontHeader without FontFormat"},
      {"defined twice", [](Stream& s) { s.Name("B").UByte(0, Attr::FontFormat).Operator(Op::BeginFontHeader); },
       "font B defined again without RemoveFont"},
      {"other operator in a header",
       [](Stream& s) { s.Name("N").UByte(0, Attr::FontFormat).Operator(Op::BeginFontHeader).Plain(Op::NewPath); },
       "NewPath inside the font header of N"},
      {"character into a font being defined",
       [](Stream& s) { s.Name("N").UByte(0, Attr::FontFormat).Operator(Op::BeginFontHeader).Name("N").Operator(Op::BeginChar); },
       "BeginChar inside the font header of N"},
      {"character into an undefined font", [](Stream& s) { s.Name("N").Operator(Op::BeginChar); },
       "BeginChar into undefined font N"},
      {"character outside a download",
       [](Stream& s) {
         s.UInt16('A', Attr::CharCode).UInt32(10, Attr::CharDataSize).Operator(Op::ReadChar).Data(BitmapChar(0, 0));
       },
       "ReadChar outside a character download"},
      {"end char without begin", [](Stream& s) { s.Plain(Op::EndChar); }, "EndChar without BeginChar"},
      {"other operator in a download", [](Stream& s) { s.Name("B").Operator(Op::BeginChar).Plain(Op::EndPage); },
       "EndPage inside a character download into B"},
      {"bitmap character size", [](Stream& s) { Bytes c = BitmapChar(9, 3); c.pop_back(); s.Char("B", 'C', c); },
       "character 0x0043 of font B: 9 by 3 needs 16 bytes, not 15", Case::Data, 6},
      {"short character", [](Stream& s) { s.Char("B", 'C', {0, 0, 0, 0}); },
       "character 0x0043 of font B: 4 bytes hold no character header", Case::ReadChar},
      {"TrueType character in a bitmap font", [](Stream& s) { s.Char("B", 'C', TrueTypeChar(3)); },
       "character 0x0043 of font B: format 1 class 1 in a bitmap font", Case::Data, 0},
      {"bitmap character in a TrueType font", [](Stream& s) { s.Char("T", 'y', BitmapChar(8, 1)); },
       "character 0x0079 of font T: format 0 class 0 in a TrueType font", Case::Data, 0},
      {"TrueType header size", [](Stream& s) { Bytes c = TrueTypeChar(3); c[3] += 1; s.Char("T", 'y', c); },
       "character 0x0079 of font T: header size 21 for 22 bytes of data", Case::Data, 2},
      {"glyph beyond the font", [](Stream& s) { s.Char("T", 'y', TrueTypeChar(40)); },
       "character 0x0079 of font T: glyph 40 beyond the 40 glyphs of the font", Case::Data, 8},
      {"no glyph data", [](Stream& s) { s.Char("T", 'y', TrueTypeChar(3, 0)); },
       "character 0x0079 of font T: no glyph data", Case::Data, 0},
      {"undefined font selected", [](Stream& s) { s.SetFont("N"); }, "SetFont of undefined font N"},
      {"undefined font removed", [](Stream& s) { s.Remove("N"); }, "RemoveFont of undefined font N"},
      {"font removed twice", [](Stream& s) { s.Remove("B").Remove("B"); }, "RemoveFont of undefined font B"},
      {"text without a font", [](Stream& s) { s.Text({'A'}); }, "Text without a font set on this page"},
      {"text on a new page without SetFont",
       [](Stream& s) { s.SetFont("B").Text({'A'}).Plain(Op::EndPage).Plain(Op::BeginPage).Text({'A'}); },
       "Text without a font set on this page"},
      {"text after its font's removal", [](Stream& s) { s.SetFont("B").Remove("B").Text({'A'}); },
       "Text without a font set on this page"},
      {"code never downloaded", [](Stream& s) { s.SetFont("B").Text({'A', 'Z'}); },
       "Text code 0x005A was not downloaded into font B"},
      {"code downloaded into another font", [](Stream& s) { s.SetFont("T").Text({'x', 'A'}); },
       "Text code 0x0041 was not downloaded into font T"},
      {"component code is no character",
       [](Stream& s) { s.Char("T", 0xFFFF, TrueTypeChar(5)).SetFont("T").Text({0xFFFF}); },
       "Text code 0xFFFF was not downloaded into font T"},
      {"character of a removed and defined again font",
       [](Stream& s) { s.Remove("B").Font("B", BitmapHeader()).SetFont("B").Text({'A'}); },
       "Text code 0x0041 was not downloaded into font B"},
  };
  for (const Case& c : cases) {
    Stream s;
    // Every case builds on "B" (bitmap, 'A') and "T" (TrueType, 'x'), with a page already begun.
    s.Font("B", BitmapHeader()).Char("B", 'A', BitmapChar(9, 3));
    s.Font("T", TrueTypeHeader()).Char("T", 'x', TrueTypeChar(7));
    s.Plain(Op::BeginPage);
    c.build(s);
    const Refusal r = Refused(s);
    EXPECT_EQ(r.message, c.message) << c.what;
    // The expected offset depends on where the case says its fault is named.
    const std::size_t at = c.where == Case::Data ? s.lastData + c.dataPos
                           : c.where == Case::ReadChar ? s.lastReadChar
                                                       : s.lastOp;
    EXPECT_EQ(r.offset, at) << c.what;
  }
}

TEST(DumpFonts, DownloadsLeftOpenAndSpacingOfTheWrongLengthAreRefused) {
  Stream header;
  header.Name("N").UByte(0, Attr::FontFormat).Operator(Op::BeginFontHeader);
  // A header still open at the end of the stream is named at the stream's end.
  Refusal r = Refused(header);
  EXPECT_EQ(r.message, "font header of N not ended");
  EXPECT_EQ(r.offset, header.b.size());
  Stream character;
  character.Font("N", BitmapHeader()).Name("N").Operator(Op::BeginChar);
  r = Refused(character);
  EXPECT_EQ(r.message, "character download into N not ended");
  EXPECT_EQ(r.offset, character.b.size());
  Stream spacing;
  spacing.Font("N", BitmapHeader()).Char("N", 'A', BitmapChar(1, 1)).SetFont("N");
  spacing.Array(0xC8, {'A', 'A'}, 1, Attr::TextData);
  // A spacing array of the wrong length is named at the array's first byte, here 3 entries against
  // 2 text codes.
  const std::size_t yAt = spacing.b.size();
  spacing.Array(0xCB, {1, 2, 3}, 2, Attr::YSpacingData).Operator(Op::Text);
  r = Refused(spacing);
  EXPECT_EQ(r.message, "YSpacingData of 3 for 2 characters");
  EXPECT_EQ(r.offset, yAt);
}

TEST(DumpFonts, NoChangedByteOfAFontStreamBreaksTheReader) {
  const Bytes job = WrapStream(GoodStream().b);
  // Changed bytes may or may not make a valid job; the reader must stay
  // inside the bytes and answer either way (the sanitizer build checks).
  for (std::size_t i = StreamStart(); i < job.size() - kUel.size(); ++i) {
    for (std::uint8_t v : {0x00, 0x01, 0x7F, 0xFE, 0xFF}) {
      Bytes changed = job;
      changed[i] ^= v;
      pxldump::Job parsed;
      pxldump::Error error;
      if (!pxldump::ParseJob(changed, &parsed, &error)) {
        // When the changed job is refused, the error must point inside it or at its end.
        EXPECT_LE(error.offset, changed.size());
      }
    }
  }
}

}  // namespace
