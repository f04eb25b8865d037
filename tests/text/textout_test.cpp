// DrvTextOut through the engine stand-in: which way text takes, what each
// way downloads and sends, the slot and removal rules, and what happens with
// broken fonts and failed allocations. The job is read back with the dump.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

#include "devdata.h"
#include "text_fixture.h"

namespace {

using pxl::Attr;
using pxl::Op;

// Counts the operators in `ops` whose tag is `code`.
int Count(const Ops& ops, Op code) {
  return static_cast<int>(std::count_if(ops.begin(), ops.end(), [&](auto* op) { return op->info->tag == code; }));
}

class TextOutTest : public TextTest {
 protected:
  // Writes a built font to a file and realizes it at a tenth of its design
  // size under the face name "Built"; NULL when the engine refuses it.
  FONTOBJ* BuiltFont(const sfnt::Bytes& file, const char* name) {
    const std::string path = TempPath(name);
    {
      // The stream closes at the end of the block, so the file is complete before CreateFont opens
      // it.
      std::ofstream f(path, std::ios::binary);
      f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    mfp::ddi::FontRequest request{};
    request.path = path.c_str();
    // sfnt::Font gives 1000 units per em, so a factor of 0.1 makes 100 pixels per em.
    request.xform = {0.1f, 0, 0, 0.1f, 0, 0};
    request.faceName = u"Built";
    request.resolution = 600;
    FONTOBJ* pfo = mfp::ddi::CreateFont(request);
    // Only fonts that were made are listed, so TearDown deletes each one once.
    if (pfo) fonts_.push_back(pfo);
    return pfo;
  }
  // The offset of table `tag`'s directory entry in a single font; 0 when absent.
  static std::size_t DirectoryEntry(const sfnt::Bytes& file, const char* tag) {
    // The table count is read from bytes 4 and 5. Records of 16 bytes start at 12, and each tag is
    // compared as a big-endian 32-bit value. Get16 uses at(), so a truncated file throws instead
    // of reading past the end.
    for (unsigned i = 0; i < sfnt::Get16(file, 4); ++i) {
      if (sfnt::Get32(file, 12 + 16 * i) == sfnt::Tag(tag)) return 12 + 16 * i;
    }
    return 0;
  }
};

TEST_F(TextOutTest, AWordPrintedTwiceDownloadsItsLettersOnceInEitherWay) {
  // Each mode is a whole job of its own: Start, print twice, Finish.
  for (BYTE mode : {0, 1}) {
    SCOPED_TRACE(mode ? "TrueType" : "bitmap");
    Start(TextRecord(mode));
    FONTOBJ* pfo = Font(kDejaVuSans, 100);
    ASSERT_TRUE(Print(pfo, u"World"));
    ASSERT_TRUE(Print(pfo, u"World", {600, 1500}));
    Finish();
    const Ops page = Page(0);
    EXPECT_EQ(Count(page, Op::BeginFontHeader), 1);
    // Five distinct letters, each downloaded once even though the word is printed twice.
    EXPECT_EQ(Count(page, Op::ReadChar), 5);
    // One BeginChar/EndChar pair wraps all the first call's downloads.
    EXPECT_EQ(Count(page, Op::BeginChar), 1) << "the second call has nothing to download";
    EXPECT_EQ(Count(page, Op::EndChar), 1);
    const Ops texts = Only(page, Op::Text);
    ASSERT_EQ(texts.size(), 2u);
    const std::vector<double> codes = {'W', 'o', 'r', 'l', 'd'};
    for (auto* text : texts) {
      EXPECT_EQ(TextCodes(text), codes);
      // The advances carry each character to the next one's origin.
      const auto dx = Numbers(text, Attr::XSpacingData);
      ASSERT_EQ(dx.size(), 5u);
      // Each advance is the difference between the rounded origins that Print computed.
      for (std::size_t i = 0; i + 1 < 5; ++i) EXPECT_EQ(dx[i], lastOrigins_[i + 1].x - lastOrigins_[i].x);
      EXPECT_EQ(dx[4], 0);
    }
    const Ops fonts = Only(page, Op::SetFont);
    ASSERT_EQ(fonts.size(), 1u) << "the second Text reuses the selection";
    EXPECT_EQ(fonts[0]->Text(Attr::FontName), "DejaVu Sans:16385");
    EXPECT_EQ(fonts[0]->Number(Attr::SymbolSet), mode ? 2 : 309);
    EXPECT_EQ(fonts[0]->Number(Attr::CharSize), 100);
    // The cursor goes to the first character's origin.
    const Ops cursors = Only(page, Op::SetCursor);
    ASSERT_GE(cursors.size(), 2u);
    // The last cursor is the second Print's origin.
    EXPECT_EQ(Numbers(cursors[cursors.size() - 1], Attr::Point), (std::vector<double>{600, 1500}));
    // The font goes away with the job, before the data source closes.
    const std::size_t remove = IndexOf(Op::RemoveFont);
    // IndexOf gives the operator count when there is no match, hence the bound check before
    // indexing.
    ASSERT_LT(remove, job_.ops.size());
    EXPECT_EQ(job_.ops[remove].Text(Attr::FontName), "DejaVu Sans:16385");
    EXPECT_EQ(job_.ops[remove + 1].info->tag, Op::CloseDataSource);
    // The font is deleted and the list cleared so the next mode gets a fresh font and TearDown
    // does not delete it twice.
    for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
    fonts_.clear();
  }
}

TEST_F(TextOutTest, TheWayFollowsTheTextModeNupAndTheFace) {
  struct Case {
    const char* name;
    BYTE textMode;
    WORD nup;
    FLONG sim;
    const WCHAR* face;
    int technology;  // 1 TrueType, 254 bitmap
    WORD scale = 100;
  };
  // Text mode 1 takes the TrueType way. Mode 0 takes the bitmap way at 1-up and 100% scale, but
  // TrueType at 2-up or a scaled page. An @ face or a vertical face takes the bitmap way in either
  // mode.
  const Case cases[] = {
      {"text mode 1", 1, 0, 0, nullptr, 1},
      {"text mode 0, 1-up", 0, 0, 0, nullptr, 254},
      {"text mode 0, 2-up", 0, 1, 0, nullptr, 1},
      {"text mode 0, scaled page", 0, 0, 0, nullptr, 1, 50},
      {"an @ face", 1, 0, 0, u"@DejaVu Sans", 254},
      {"an @ face 2-up", 0, 1, 0, u"@DejaVu Sans", 254},
      {"a vertical face", 1, 0, FO_VERT_FACE, nullptr, 254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PXLDEVMODE dm = TextRecord(c.textMode, c.nup);
    dm.priv.wScale = c.scale;
    Start(dm);
    FONTOBJ* pfo = Font(kDejaVuSans, 50, c.sim, c.face);
    ASSERT_TRUE(Print(pfo, u"Hi"));
    Finish();
    const std::size_t begin = IndexOf(Op::BeginFontHeader);
    ASSERT_LT(begin, job_.ops.size());
    EXPECT_EQ(job_.ops[begin].Number(Attr::FontFormat), 0);
    const std::vector<Bytes> header = Header(begin);
    ASSERT_FALSE(header.empty());
    // The first header piece is 8 bytes, and its byte 4 holds the technology.
    ASSERT_EQ(header[0].size(), 8u);
    EXPECT_EQ(header[0][4], c.technology);
    for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
    fonts_.clear();
  }
}

TEST_F(TextOutTest, LongFaceNamesGiveWayToTheFontNumber) {
  // The printer takes names of at most 64 bytes; the number keeps them apart.
  const std::u16string face(70, u'F');
  Start(TextRecord(1));
  FONTOBJ* pfo = Font(kDejaVuSans, 40, 0, face.c_str());
  ASSERT_TRUE(Print(pfo, u"z"));
  Finish();
  const Ops headers = job_.All(Op::BeginFontHeader);
  ASSERT_EQ(headers.size(), 1u);
  // 58 bytes of name plus the 6 bytes of ":16385" make 64.
  EXPECT_EQ(headers[0]->Text(Attr::FontName), std::string(58, 'F') + ":16385");
  EXPECT_EQ(job_.All(Op::Text).size(), 1u);
}

TEST_F(TextOutTest, BitmapFontsAreHeadedAndCharactersCarryTheEngineBitmaps) {
  Start(TextRecord(0));
  FONTOBJ* pfo = Font(kLiberationSerif, 100);
  ASSERT_TRUE(Print(pfo, u"g"));
  Finish();
  const std::size_t begin = IndexOf(Op::BeginFontHeader);
  ASSERT_LT(begin, job_.ops.size());
  const std::vector<Bytes> header = Header(begin);
  // Three header pieces, each compared byte for byte.
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(header[0], (Bytes{0x00, 0x00, 0x01, 0x35, 0xFE, 0x00, 0x01, 0x00}));
  EXPECT_EQ(header[1], (Bytes{0x42, 0x52, 0x00, 0x00, 0x00, 0x04, 0x02, 0x58, 0x02, 0x58}));
  EXPECT_EQ(header[2], (Bytes{0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}));
  // The character is the engine's own glyph bitmap.
  HGLYPH hg = FT_UInt(0);
  {
    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, kLiberationSerif.c_str(), 0, &face), 0);
    hg = FT_Get_Char_Index(face, 'g');
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  GLYPHDATA* pgd = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&pgd)), 1u);
  const GLYPHBITS* pgb = pgd->gdf.pgb;
  const LONG w = pgb->sizlBitmap.cx, h = pgb->sizlBitmap.cy;
  // Two zero bytes, then four big-endian 16-bit values (origin x, negated origin y, width,
  // height), then rows of (w + 7) / 8 bytes. A width of 20 gives 3 bytes per row. Negating y turns
  // a top above the baseline, which is negative in the down-running device space, into a positive
  // height.
  Bytes expected = {0, 0};
  for (LONG v : {pgb->ptlOrigin.x, -pgb->ptlOrigin.y, w, h}) {
    expected.push_back(static_cast<uint8_t>(v >> 8));
    expected.push_back(static_cast<uint8_t>(v));
  }
  expected.insert(expected.end(), pgb->aj, pgb->aj + (w + 7) / 8 * h);
  const Ops chars = job_.All(Op::ReadChar);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(CharCode(chars[0]), 'g');
  EXPECT_EQ(Data(chars[0]), expected);
  EXPECT_GT(pgb->ptlOrigin.y + h, 0) << "the descender reaches below the baseline";
  const Ops page = Page(0);
  // Bitmap characters are not scaled by the printer.
  EXPECT_EQ(Numbers(Only(page, Op::SetCharScale).at(0), Attr::CharScale), (std::vector<double>{1, 1}));
}

TEST_F(TextOutTest, SimulatedBoldPrintsTheBitmapTextAgainAlongTheLine) {
  struct Case {
    double pixels;
    double degrees;
    int passes;
    POINTL step;
  };
  // 100 pixels are 120 decipoints: 1.8 + 0.5 gives 2 passes; 300 pixels 5.
  const Case cases[] = {{100, 0, 2, {1, 0}}, {300, 0, 5, {1, 0}}, {20, 0, 1, {0, 0}}, {100, 90, 2, {0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    Start(TextRecord(0));
    FONTOBJ* pfo = Font(kDejaVuSans, c.pixels, FO_SIM_BOLD, nullptr, 0, c.degrees);
    ASSERT_TRUE(Print(pfo, u"Bo"));
    Finish();
    const Ops page = Page(0);
    const Ops texts = Only(page, Op::Text);
    ASSERT_EQ(static_cast<int>(texts.size()), c.passes);
    const Ops cursors = Only(page, Op::SetCursor);
    ASSERT_EQ(cursors.size(), texts.size());
    for (std::size_t p = 0; p < cursors.size(); ++p) {
      // Pass p sits p steps from the origin, so at 300 pixels the cursor x runs from 600 to 604.
      EXPECT_EQ(Numbers(cursors[p], Attr::Point),
                (std::vector<double>{600.0 + static_cast<double>(p) * c.step.x,
                                     1200.0 + static_cast<double>(p) * c.step.y}));
    }
    for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
    fonts_.clear();
  }
}

TEST_F(TextOutTest, TrueTypeFontsCarryTheirTablesAndGlyphs) {
  Start(TextRecord(1));
  FONTOBJ* pfo = Font(kDejaVuSans, 100, FO_SIM_ITALIC);
  ASSERT_TRUE(Print(pfo, u"A"));
  Finish();
  const sfnt::Bytes file = sfnt::ReadFile(kDejaVuSans);
  const std::size_t begin = IndexOf(Op::BeginFontHeader);
  ASSERT_LT(begin, job_.ops.size());
  const std::vector<Bytes> header = Header(begin);
  ASSERT_GE(header.size(), 6u);
  TTTABLES t{};
  // Reads the file's tables into t; FreeTTTables releases them once the glyph is located.
  ASSERT_TRUE(LoadTTTables(file.data(), static_cast<ULONG>(file.size()), 0, &t));
  // The glyph count goes big-endian into the last two bytes of the first piece.
  EXPECT_EQ(header[0], (Bytes{0, 0, 0, 2, 1, 0, static_cast<uint8_t>(t.numGlyphs >> 8),
                              static_cast<uint8_t>(t.numGlyphs)}));
  // "GT", then the tables in pieces: they add up to the size it gives.
  ASSERT_EQ(header[1].size(), 6u);
  EXPECT_EQ(header[1][0], 'G');
  EXPECT_EQ(header[1][1], 'T');
  const std::uint32_t gtSize = sfnt::Get32(header[1], 2);
  Bytes gt;
  // The pieces between the "GT" piece and the last two hold the table data; with eight pieces that
  // is indices 2 to 5.
  for (std::size_t i = 2; i + 2 < header.size(); ++i) gt.insert(gt.end(), header[i].begin(), header[i].end());
  EXPECT_EQ(header[2].size(), 12u) << "the offset table on its own";
  ASSERT_EQ(gt.size(), gtSize);
  // The driver's own table builder, run on the same file, must give exactly the bytes that were
  // sent.
  Bytes own(TTHeaderTablesSize(file.data(), static_cast<ULONG>(file.size()), 0));
  ASSERT_TRUE(BuildTTHeaderTables(file.data(), static_cast<ULONG>(file.size()), 0, own.data(),
                                  static_cast<ULONG>(own.size())));
  EXPECT_EQ(gt, own);
  EXPECT_EQ(header[header.size() - 2], (Bytes{0x47, 0x43, 0, 0, 0, 6, 0, 0, 0xFF, 0xFF, 0, 0}));
  EXPECT_EQ(header.back(), (Bytes{0xFF, 0xFF, 0, 0, 0, 0}));
  // The glyph: class-1 header with the metrics from 'hmtx', then 'glyf' data.
  const WORD glyph = GetTTIndex(&t, 'A');
  ULONG off = 0, len = 0;
  ASSERT_TRUE(LocateTTGlyph(&t, static_cast<ULONG>(file.size()), glyph, &off, &len));
  SHORT lsb = 0;
  WORD aw = 0;
  GetTTMetrics(&t, glyph, &lsb, &aw);
  // After 1, 1 come four 16-bit values: the length of what follows (glyf length + 8 for these four
  // words, so 100 gives 108), lsb in two's complement, the advance and the glyph index. The raw
  // 'glyf' bytes follow.
  Bytes expected = {1, 1};
  for (unsigned v : {static_cast<unsigned>(len + 8), static_cast<unsigned>(static_cast<WORD>(lsb)),
                     static_cast<unsigned>(aw), static_cast<unsigned>(glyph)})
    sfnt::Put16(expected, v);
  expected.insert(expected.end(), file.begin() + off, file.begin() + off + len);
  FreeTTTables(&t);
  const Ops chars = job_.All(Op::ReadChar);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(CharCode(chars[0]), 'A');
  EXPECT_EQ(Data(chars[0]), expected);
  const Ops page = Page(0);
  EXPECT_EQ(Only(page, Op::SetCharShear).size(), 1u) << "simulated italic";
  const Ops angles = Only(page, Op::SetCharAngle);
  ASSERT_FALSE(angles.empty());
  EXPECT_EQ(angles[0]->Number(Attr::CharAngle), 0);
}

TEST_F(TextOutTest, TrueTypeSizeAngleAndScaleFollowTheFontTransform) {
  struct Case {
    double degrees;
    double widen;
    int angle;
    double scale;
  };
  // A turn gives a text angle equal to the degrees, and a widening of 2 gives a character scale of
  // 2.
  const Case cases[] = {{90, 1, 90, 1}, {180, 1, 180, 1}, {270, 1, 270, 1}, {0, 2, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    Start(TextRecord(1));
    // `widen` multiplies only the baseline column of the transform, so CharSize stays at 100.
    FONTOBJ* pfo = Font(kDejaVuSans, 100, 0, nullptr, 0, c.degrees, c.widen);
    ASSERT_TRUE(Print(pfo, u"T"));
    Finish();
    const Ops page = Page(0);
    const Ops fonts = Only(page, Op::SetFont);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->Number(Attr::CharSize), 100) << "the em across the text";
    // The text's angle; the page end puts 0 back.
    const Ops angles = Only(page, Op::SetCharAngle);
    ASSERT_FALSE(angles.empty());
    EXPECT_EQ(angles[0]->Number(Attr::CharAngle), c.angle);
    const Ops scales = Only(page, Op::SetCharScale);
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_NEAR(Numbers(scales[0], Attr::CharScale).at(0), c.scale, 1e-5);
    for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
    fonts_.clear();
  }
}

TEST_F(TextOutTest, ASpaceIsNotDownloadedButAdvances) {
  for (BYTE mode : {0, 1}) {
    SCOPED_TRACE(mode ? "TrueType" : "bitmap");
    Start(TextRecord(mode));
    FONTOBJ* pfo = Font(kDejaVuSans, 60);
    ASSERT_TRUE(Print(pfo, u"a b"));
    Finish();
    const Ops chars = job_.All(Op::ReadChar);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(CharCode(chars[0]), 'a');
    EXPECT_EQ(CharCode(chars[1]), 'b');
    const Ops texts = job_.All(Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    // The space is in the text even though it is never downloaded.
    EXPECT_EQ(TextCodes(texts[0]), (std::vector<double>{'a', ' ', 'b'}));
    const auto dx = Numbers(texts[0], Attr::XSpacingData);
    ASSERT_EQ(dx.size(), 3u);
    EXPECT_GT(dx[1], 10) << "the space moves the next letter on";
    // Its advance is the gap between the origins of the space and the 'b'.
    EXPECT_EQ(dx[1], lastOrigins_[2].x - lastOrigins_[1].x);
    for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
    fonts_.clear();
  }
}

TEST_F(TextOutTest, AnsiCodesWithoutACharacterMapToGlyphZero) {
  Start(TextRecord(1));
  FONTOBJ* pfo = Font(kDejaVuSans, 60);
  ASSERT_TRUE(Print(pfo, u"\u0080"));
  ASSERT_TRUE(Print(pfo, u"\u0093"));
  Finish();
  const Ops chars = job_.All(Op::ReadChar);
  ASSERT_EQ(chars.size(), 2u);
  const Bytes notdef = Data(chars[0]);
  ASSERT_GE(notdef.size(), 10u);
  // 0x80 has no character in the code page, so glyph 0 is sent under that code.
  EXPECT_EQ(CharCode(chars[0]), 0x80);
  EXPECT_EQ(sfnt::Get16(notdef, 8), 0) << "glyph 0";
  // 0x93 is the left double quotation mark of the code page.
  const Bytes quote = Data(chars[1]);
  FT_Library lib;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, kDejaVuSans.c_str(), 0, &face), 0);
  // The glyph index at offset 8 must be FreeType's glyph for U+201C.
  EXPECT_EQ(sfnt::Get16(quote, 8), FT_Get_Char_Index(face, 0x201C));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

// The glyph of `code` and its components, as FreeType reads them.
struct GlyphParts {
  // FreeType's index for the code; 0 when it is unmapped or the face failed to open.
  unsigned glyph = 0;
  // The direct components in the order the composite lists them.
  std::vector<unsigned> components;
  bool nested = false;  // a component is itself a composite
};
// FT_LOAD_NO_RECURSE keeps a composite whole so its subglyphs can be listed. FT_LOAD_NO_SCALE
// avoids needing a character size. Nesting is checked one level deep only.
GlyphParts Parts(const std::string& path, unsigned code) {
  GlyphParts parts;
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) != 0) return parts;
  if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
    parts.glyph = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, parts.glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE) {
      for (FT_UInt i = 0; i < face->glyph->num_subglyphs; ++i) {
        FT_Int index = 0, a1 = 0, a2 = 0;
        FT_UInt flags = 0;
        FT_Matrix m{};
        FT_Get_SubGlyph_Info(face->glyph, i, &index, &flags, &a1, &a2, &m);
        parts.components.push_back(static_cast<unsigned>(index));
      }
      // Loading a component replaces face->glyph, which is why this runs only after every index
      // has been copied out.
      for (unsigned c : parts.components) {
        if (FT_Load_Glyph(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) == 0 &&
            face->glyph->format == FT_GLYPH_FORMAT_COMPOSITE)
          parts.nested = true;
      }
    }
    // The face is released only when it was opened; the library is released on every path after a
    // successful init.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return parts;
}

TEST_F(TextOutTest, CompositeGlyphsSendTheComponentsNotYetSent) {
  // A with acute, then E with acute: the acute goes out once.
  const GlyphParts aacute = Parts(kDejaVuSans, 0xC1), eacute = Parts(kDejaVuSans, 0xC9);
  ASSERT_GE(aacute.components.size(), 2u);
  ASSERT_GE(eacute.components.size(), 2u);
  // Nested composites are excluded because the expected list follows only one level of components.
  ASSERT_FALSE(aacute.nested || eacute.nested);
  std::vector<unsigned> fresh;
  for (unsigned c : eacute.components)
    if (std::find(aacute.components.begin(), aacute.components.end(), c) == aacute.components.end())
      fresh.push_back(c);
  ASSERT_LT(fresh.size(), eacute.components.size()) << "the two share a component";
  Start(TextRecord(1));
  FONTOBJ* pfo = Font(kDejaVuSans, 60);
  ASSERT_TRUE(Print(pfo, u"\u00C1"));
  ASSERT_TRUE(Print(pfo, u"\u00C9"));
  Finish();
  const Ops chars = job_.All(Op::ReadChar);
  std::vector<std::pair<int, unsigned>> sent;  // code, glyph
  // The glyph index sits at offset 8 of the character data, after the two leading bytes and the
  // length, lsb and advance words.
  for (auto* op : chars) sent.push_back({CharCode(op), sfnt::Get16(Data(op), 8)});
  std::vector<std::pair<int, unsigned>> expected = {{0xC1, aacute.glyph}};
  for (unsigned c : aacute.components) expected.push_back({0xFFFF, c});
  expected.push_back({0xC9, eacute.glyph});
  for (unsigned c : fresh) expected.push_back({0xFFFF, c});
  EXPECT_EQ(sent, expected);
}

TEST_F(TextOutTest, ACompositeWhoseComponentsWereSentSendsOnlyItself) {
  // Built: glyphs 3 and 4 are both made of glyphs 1 and 2.
  const std::vector<sfnt::Bytes> glyphs = {sfnt::BoxGlyph(100, 100), sfnt::BoxGlyph(200, 300),
                                           sfnt::BoxGlyph(50, 50), sfnt::CompositeGlyph({1, 2}),
                                           sfnt::CompositeGlyph({2, 1}, true, true)};
  // Platform 3, encoding 1, format 6 from 0x41: 'A' maps to glyph 3 and 'B' to glyph 4. Glyph 4
  // uses word arguments and a scale, while glyph 3 uses byte arguments.
  const sfnt::Bytes file = sfnt::Font(glyphs, sfnt::Cmap({{3, 1, sfnt::Format6(0x41, {3, 4})}}));
  Start(TextRecord(1));
  FONTOBJ* pfo = BuiltFont(file, "composite.ttf");
  ASSERT_NE(pfo, nullptr);
  ASSERT_TRUE(Print(pfo, u"A"));
  ASSERT_TRUE(Print(pfo, u"B"));
  Finish();
  std::vector<std::pair<int, unsigned>> sent;
  for (auto* op : job_.All(Op::ReadChar)) sent.push_back({CharCode(op), sfnt::Get16(Data(op), 8)});
  // B's components 2 and 1 were already sent with A, so B brings nothing but itself.
  EXPECT_EQ(sent, (std::vector<std::pair<int, unsigned>>{{'A', 3}, {0xFFFF, 1}, {0xFFFF, 2}, {'B', 4}}));
}

TEST_F(TextOutTest, PastAThousandAndTwentyFourCharactersTheNextCallRemovesTheFonts) {
  // 1024 downloaded characters keep the fonts; 1025 remove them at the next
  // call, which then starts a new printer font. (Bitmap characters: each one
  // is one download, where TrueType glyphs bring their components.)
  for (ULONG n : {1024u, 1025u}) {
    SCOPED_TRACE(n);
    Start(TextRecord(0));
    FONTOBJ* pfo = Font(kMicroHei, 30);
    std::u16string text;
    // n consecutive ideographs from U+4E00, each a distinct bitmap download.
    for (ULONG i = 0; i < n; ++i) text.push_back(static_cast<char16_t>(0x4E00 + i));
    ASSERT_TRUE(Print(pfo, text));
    // U+4E00 was already sent. With 1024 nothing new is downloaded. With 1025, this call removes
    // the font and downloads it again, giving 1026 characters in all.
    ASSERT_TRUE(Print(pfo, u"\u4E00"));
    Finish();
    const Ops page = Page(0);
    EXPECT_EQ(Count(page, Op::ReadChar), static_cast<int>(n) + (n > 1024 ? 1 : 0));
    const Ops removes = Only(page, Op::RemoveFont);
    const Ops headers = Only(page, Op::BeginFontHeader);
    if (n > 1024) {
      ASSERT_EQ(removes.size(), 1u);
      EXPECT_EQ(removes[0]->Text(Attr::FontName), "WenQuanYi Micro Hei:16385");
      ASSERT_EQ(headers.size(), 2u);
      // The new printer font takes the next number after the removed one.
      EXPECT_EQ(headers[1]->Text(Attr::FontName), "WenQuanYi Micro Hei:16386");
      // Sequence numbers order the operators on the page, so the removal comes before the new
      // header.
      EXPECT_LT(removes[0]->sequence, headers[1]->sequence);
    } else {
      EXPECT_TRUE(removes.empty());
      EXPECT_EQ(headers.size(), 1u);
    }
    for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
    fonts_.clear();
  }
}

TEST_F(TextOutTest, LongStringsAreSplitAtTheWorkingArrays) {
  Start(TextRecord(1));
  FONTOBJ* pfo = Font(kDejaVuSans, 20);
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
  // Batch 0 means the engine gives all 3000 characters in one go; the split comes from the driver
  // alone.
  ASSERT_TRUE(Print(pfo, text, {10, 200}, 0, 0));
  Finish();
  const Ops texts = job_.All(Op::Text);
  ASSERT_EQ(texts.size(), 3u);
  std::vector<double> codes;
  for (auto* t : texts) {
    const auto c = TextCodes(t);
    // 3000 characters split as 1366 + 1366 + 268.
    EXPECT_LE(c.size(), 1366u);
    codes.insert(codes.end(), c.begin(), c.end());
  }
  ASSERT_EQ(codes.size(), 3000u);
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(codes[i], u'a' + i % 26);
  // Only the 26 distinct letters are downloaded, however often each repeats.
  EXPECT_EQ(job_.All(Op::ReadChar).size(), 26u);
  // Each piece starts at its first character.
  const Ops cursors = job_.All(Op::SetCursor);
  ASSERT_GE(cursors.size(), 3u);
  // The third piece starts at character 2732, so its cursor is that character's origin.
  EXPECT_EQ(Numbers(cursors[cursors.size() - 1], Attr::Point).at(0), lastOrigins_[2 * 1366].x);
}

TEST_F(TextOutTest, TheEnginesBatchesEachEndWithTheirOwnText) {
  Start(TextRecord(1));
  FONTOBJ* pfo = Font(kDejaVuSans, 40);
  // A batch of 3 splits seven characters into 3, 3 and 1, and each batch becomes its own Text.
  ASSERT_TRUE(Print(pfo, u"abcdefg", {600, 1200}, 0, 3));
  Finish();
  const Ops texts = job_.All(Op::Text);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(TextCodes(texts[0]), (std::vector<double>{'a', 'b', 'c'}));
  EXPECT_EQ(TextCodes(texts[2]), (std::vector<double>{'g'}));
  EXPECT_EQ(Numbers(texts[0], Attr::XSpacingData).back(), 0) << "a batch's last character has no advance";
}

TEST_F(TextOutTest, GlyphIndexTextDownloadsTheGlyphsNamed) {
  Start(TextRecord(1));
  FONTOBJ* pfo = Font(kDejaVuSans, 40);
  // With SO_GLYPHINDEX_TEXTOUT these values are glyph indices, not character codes.
  const std::u16string glyphs = {36, 37};  // two glyph indices
  ASSERT_TRUE(Print(pfo, glyphs, {600, 1200}, SO_GLYPHINDEX_TEXTOUT));
  ASSERT_TRUE(Print(pfo, u"AB"));
  Finish();
  const Ops chars = job_.All(Op::ReadChar);
  // "AB" maps to glyphs too, but it goes to a separate printer font, so four downloads are made.
  ASSERT_EQ(chars.size(), 4u) << "glyph-index text is a font of its own";
  EXPECT_EQ(sfnt::Get16(Data(chars[0]), 8), 36);
  EXPECT_EQ(sfnt::Get16(Data(chars[1]), 8), 37);
  EXPECT_EQ(job_.All(Op::BeginFontHeader).size(), 2u);
  // Each of the two printer fonts gets its own header and removal.
  EXPECT_EQ(job_.All(Op::RemoveFont).size(), 2u);
}

TEST_F(TextOutTest, GlyphIndexTextInTheBitmapWayIsAFontOfItsOwn) {
  // "$" is code 36 as text; glyph index 36 is another glyph. Sharing one
  // printer font would print the "$" for both.
  Start(TextRecord(0));
  FONTOBJ* pfo = Font(kDejaVuSans, 40);
  ASSERT_TRUE(Print(pfo, u"$"));
  // Same code 36 as before, but taken as a glyph index.
  ASSERT_TRUE(Print(pfo, std::u16string{36}, {600, 1400}, SO_GLYPHINDEX_TEXTOUT));
  Finish();
  const Ops chars = job_.All(Op::ReadChar);
  ASSERT_EQ(chars.size(), 2u) << "the glyph index is downloaded too";
  EXPECT_EQ(CharCode(chars[0]), 36);
  EXPECT_EQ(CharCode(chars[1]), 36);
  EXPECT_NE(Data(chars[0]), Data(chars[1])) << "two different characters";
  EXPECT_EQ(job_.All(Op::BeginFontHeader).size(), 2u);
  const Ops fonts = job_.All(Op::SetFont);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_NE(fonts[0]->Text(Attr::FontName), fonts[1]->Text(Attr::FontName));
}

TEST_F(TextOutTest, BitmapTextAfterBoldTrueTypeTextIsNotEmboldenedByThePrinter) {
  Start(TextRecord(1));
  FONTOBJ* bold = Font(kDejaVuSans, 50, FO_SIM_BOLD);
  // The @ face is sent as a bitmap even in text mode 1.
  FONTOBJ* vertical = Font(kDejaVuSans, 50, 0, u"@DejaVu Sans");  // takes the bitmap way
  ASSERT_TRUE(Print(bold, u"Hi"));
  ASSERT_TRUE(Print(vertical, u"Hi", {600, 1600}));
  ASSERT_TRUE(Print(vertical, u"Hi", {600, 2000}));
  Finish();
  const Ops page = Page(0);
  // The bold value most recently sent before each Text; -1 until one is seen.
  double boldValue = -1;
  std::vector<double> atText;
  for (auto* op : page) {
    if (op->info->tag == Op::SetCharBoldValue) boldValue = op->Number(Attr::CharBoldValue);
    if (op->info->tag == Op::Text) atText.push_back(boldValue);
  }
  ASSERT_EQ(atText.size(), 3u);
  EXPECT_GT(atText[0], 0) << "the TrueType run is emboldened by the printer";
  EXPECT_EQ(atText[1], 0) << "the bitmap run is not";
  EXPECT_EQ(atText[2], 0);
  // The first Text gets a nonzero value and the second gets 0; the third reuses the 0 without a
  // new operator.
  EXPECT_EQ(Count(page, Op::SetCharBoldValue), 2) << "sent only when it changes";
}

TEST_F(TextOutTest, CodeZeroIsDownloadedOncePerFont) {
  for (BYTE mode : {0, 1}) {
    SCOPED_TRACE(mode ? "TrueType" : "bitmap");
    Start(TextRecord(mode));
    FONTOBJ* pfo = Font(kDejaVuSans, 40);
    // Glyph 0 appears twice in each call and in both calls, yet it is downloaded only once.
    const std::u16string glyphs = {0, 36, 0};
    ASSERT_TRUE(Print(pfo, glyphs, {600, 1200}, SO_GLYPHINDEX_TEXTOUT));
    ASSERT_TRUE(Print(pfo, glyphs, {600, 1400}, SO_GLYPHINDEX_TEXTOUT));
    Finish();
    std::map<int, int> downloads;
    for (auto* op : job_.All(Op::ReadChar)) ++downloads[CharCode(op)];
    EXPECT_EQ(downloads, (std::map<int, int>{{0, 1}, {36, 1}}));
    const Ops texts = job_.All(Op::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(TextCodes(texts[1]), (std::vector<double>{0, 36, 0}));
    for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
    fonts_.clear();
  }
}

TEST_F(TextOutTest, OpaqueBoxAndTextRasterOperations) {
  Start(TextRecord(1));
  FONTOBJ* pfo = Font(kDejaVuSans, 40);
  RECTL box{500, 1100, 900, 1300};
  ASSERT_TRUE(Print(pfo, u"x", {600, 1200}, 0, 0, &box));
  Finish();
  const Ops page = Page(0);
  // The first value goes with the opaque box and the second with the text, as the page order
  // shows.
  const Ops rops = Only(page, Op::SetROP);
  ASSERT_EQ(rops.size(), 2u);
  EXPECT_EQ(rops[0]->Number(Attr::ROP3), 240);
  EXPECT_EQ(rops[1]->Number(Attr::ROP3), 252);
  const Ops rects = Only(page, Op::Rectangle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(Numbers(rects[0], Attr::BoundingBox), (std::vector<double>{500, 1100, 900, 1300}));
  // The box is filled before the text is drawn over it.
  EXPECT_LT(rects[0]->sequence, Only(page, Op::Text).at(0)->sequence);
}

TEST_F(TextOutTest, RasterPagesDrawTextThemselvesExceptTheWatermark) {
  // A render mode of 1 makes a raster page; text is drawn into the surface bitmap instead of the
  // stream.
  SURFOBJ* so = Start(TextRecord(1, 0, 1));
  FONTOBJ* pfo = Font(kDejaVuSans, 80);
  ASSERT_TRUE(Print(pfo, u"Ink"));
  // The page bitmap got the ink; nothing went to the stream.
  const auto* bits = static_cast<const uint8_t*>(so->pvBits);
  // The page starts all white, so any byte other than 0xFF is ink from the text.
  EXPECT_TRUE(std::any_of(bits, bits + so->cjBits, [](uint8_t b) { return b != 0xFF; }));
  auto* dev = reinterpret_cast<DEVDATA*>(so->dhpdev);
  // While the watermark flag is set, text goes to the stream even on a raster page. The flag is
  // cleared before Finish so later output is not affected.
  dev->bWatermarkPass = 1;
  ASSERT_TRUE(Print(pfo, u"WM", {600, 2400}));
  dev->bWatermarkPass = 0;
  Finish();
  const Ops texts = job_.All(Op::Text);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(TextCodes(texts[0]), (std::vector<double>{'W', 'M'}));
  const pxldump::Operator* rop = nullptr;
  // Keeps the last SetROP before the watermark Text, which is the one in force for it.
  for (auto* op : job_.All(Op::SetROP))
    if (op->sequence < texts[0]->sequence) rop = op;
  ASSERT_NE(rop, nullptr);
  EXPECT_EQ(rop->Number(Attr::ROP3), 168);
}

TEST_F(TextOutTest, AResetDeviceKeepsTheFontsAndNamesNewOnesApart) {
  const PXLDEVMODE dm = TextRecord(1);
  Start(dm);
  FONTOBJ* sans = Font(kDejaVuSans, 40);
  ASSERT_TRUE(Print(sans, u"abc"));
  // The page is sent before the reset, so "abc" stays on page 0.
  EXPECT_TRUE(mfp::ddi::SendPage(device_));
  PXLDEVMODE again = dm;
  // The same settings are passed again. The surface is fetched anew afterwards because it belongs
  // to the device the reset returns.
  device_ = mfp::ddi::ResetDevice(device_, &again.dm, kPrinter);
  ASSERT_NE(device_, nullptr);
  EXPECT_TRUE(mfp::ddi::StartPage(device_));
  surface_ = mfp::ddi::DeviceSurface(device_);
  // a, b and c are still held by the printer from before the reset, so "cab" downloads nothing.
  ASSERT_TRUE(Print(sans, u"cab"));
  FONTOBJ* serif = Font(kLiberationSerif, 40);
  ASSERT_TRUE(Print(serif, u"a"));
  Finish();
  const Ops headers = job_.All(Op::BeginFontHeader);
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0]->Text(Attr::FontName), "DejaVu Sans:16385");
  // The new device counts from 0x4000 again; the number still in use is
  // passed over.
  EXPECT_EQ(headers[1]->Text(Attr::FontName), "Liberation Serif:16386");
  EXPECT_EQ(Count(Page(1), Op::ReadChar), 1) << "only the serif 'a' is new";
  const Ops removes = job_.All(Op::RemoveFont);
  // One removal for each printer font, both at the end of the job.
  ASSERT_EQ(removes.size(), 2u);
}

TEST_F(TextOutTest, ReleasingADeviceInMidJobRemovesItsFonts) {
  Start(TextRecord(1));
  FONTOBJ* pfo = Font(kDejaVuSans, 40);
  ASSERT_TRUE(Print(pfo, u"q"));
  // The device is released while the job is still open; it is set to null so the fixture does not
  // use it again.
  mfp::ddi::DisableDevice(device_);
  device_ = nullptr;
  // The job never ended; what reached the spooler ends with the removal.
  const Bytes out = ReadFileBytes(outPath_);
  const std::string name = "DejaVu Sans:16385";
  // Two fixed bytes, then a one-byte name length (17 for "DejaVu Sans:16385") and a zero byte,
  // then the name and three fixed bytes.
  Bytes remove = {0xC8, 0xC1, static_cast<uint8_t>(name.size()), 0};
  remove.insert(remove.end(), name.begin(), name.end());
  remove.insert(remove.end(), {0xF8, 0xA8, 0x55});
  ASSERT_GE(out.size(), remove.size());
  // The expected bytes must be the very end of the spool file.
  EXPECT_TRUE(std::equal(remove.begin(), remove.end(), out.end() - remove.size()));
}

TEST_F(TextOutTest, AFontWithoutACharacterMapPrintsNothingAndSucceeds) {
  // FreeType opens a font without 'cmap'; the renderer cannot download it.
  const std::vector<sfnt::Bytes> glyphs = {sfnt::BoxGlyph(100, 100), sfnt::BoxGlyph(200, 300)};
  sfnt::Bytes file = sfnt::Font(glyphs, sfnt::Cmap({{3, 1, sfnt::Format6(0x41, {1})}}));
  const std::size_t entry = DirectoryEntry(file, "cmap");
  ASSERT_NE(entry, 0u);
  // Renames the directory tag in place; the table stays, but no 'cmap' can be found any more.
  for (int b = 0; b < 4; ++b) file[entry + b] = "cmaq"[b];
  Start(TextRecord(1));
  FONTOBJ* pfo = BuiltFont(file, "nocmap.ttf");
  ASSERT_NE(pfo, nullptr);
  // Glyph index 1 is a box the file holds; the call still returns TRUE with nothing sent.
  ASSERT_TRUE(Print(pfo, std::u16string{1}, {600, 1200}, SO_GLYPHINDEX_TEXTOUT));
  Finish();
  EXPECT_TRUE(job_.All(Op::BeginFontHeader).empty());
  EXPECT_TRUE(job_.All(Op::Text).empty());
}

TEST_F(TextOutTest, GlyphsOutsideTheFileAreLeftOutOfTheText) {
  // Glyph 1 starts after it ends; glyph 2 is sound.
  const std::vector<sfnt::Bytes> glyphs = {sfnt::BoxGlyph(100, 100), sfnt::BoxGlyph(200, 300),
                                           sfnt::BoxGlyph(50, 50)};
  sfnt::Bytes file = sfnt::Font(glyphs, sfnt::Cmap({{3, 1, sfnt::Format6(0x41, {1, 2})}}));
  const std::size_t entry = DirectoryEntry(file, "loca");
  ASSERT_NE(entry, 0u);
  // The 'loca' offset is read from the directory record. With short entries, glyph 1's entry is at
  // +2, and setting its high byte to 0x7F makes the offset at least 0x7F00 × 2 = 65024, far past
  // the small 'glyf' table.
  file[sfnt::Get32(file, entry + 8) + 2] = 0x7F;  // glyph 1 starts far past the table
  Start(TextRecord(1));
  FONTOBJ* pfo = BuiltFont(file, "badloca.ttf");
  ASSERT_NE(pfo, nullptr);
  ASSERT_TRUE(Print(pfo, u"ABA"));
  Finish();
  const Ops chars = job_.All(Op::ReadChar);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(CharCode(chars[0]), 'B');
  const Ops texts = job_.All(Op::Text);
  ASSERT_EQ(texts.size(), 1u);
  // Both A's are dropped from the text, not only from the downloads.
  EXPECT_EQ(TextCodes(texts[0]), (std::vector<double>{'B'}));
}

TEST_F(TextOutTest, GlyphsEmptiedByDamagedLocationsAreLeftOutOfTheText) {
  // Glyph 2's location is glyph 1's: glyph 1 ('A') is empty, glyph 2 ('B')
  // holds data.
  const std::vector<sfnt::Bytes> glyphs = {sfnt::BoxGlyph(100, 100), sfnt::BoxGlyph(200, 300),
                                           sfnt::BoxGlyph(50, 50)};
  sfnt::Bytes file = sfnt::Font(glyphs, sfnt::Cmap({{3, 1, sfnt::Format6(0x41, {1, 2})}}));
  const std::size_t entry = DirectoryEntry(file, "loca");
  ASSERT_NE(entry, 0u);
  const std::size_t loca = sfnt::Get32(file, entry + 8);
  // Each box glyph takes 34 bytes, padded to 36, so the short entries are 0, 18, 36 and 54.
  // Afterwards they read 0, 18, 18 and 54: glyph 1 spans 18 to 18 and is empty, while glyph 2
  // spans 18 to 54.
  file[loca + 4] = file[loca + 2];  // short locations: glyph 2 starts where glyph 1 does
  file[loca + 5] = file[loca + 3];
  for (BYTE mode : {0, 1}) {
    SCOPED_TRACE(mode ? "TrueType" : "bitmap");
    Start(TextRecord(mode));
    // Each mode writes the file again and realizes a font of its own from it.
    FONTOBJ* pfo = BuiltFont(file, "emptyloca.ttf");
    ASSERT_NE(pfo, nullptr);
    ASSERT_TRUE(Print(pfo, u"ABA"));
    // The job is read back with the font checks: every code of the text
    // was downloaded.
    Finish();
    // A must not be downloaded in either mode.
    for (const pxldump::Operator* c : job_.All(Op::ReadChar)) EXPECT_NE(CharCode(c), 'A');
    const Ops texts = job_.All(Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(TextCodes(texts[0]), (std::vector<double>{'B'}));
  }
}

TEST_F(TextOutTest, FailedAllocationsLoseCharactersButNeverTheJob) {
  // Á must be a composite so that the component path of the TrueType way is reached.
  ASSERT_FALSE(Parts(kDejaVuSans, 0xC1).components.empty());
  for (BYTE mode : {0, 1}) {
    for (unsigned n = 1; n <= 10; ++n) {
      SCOPED_TRACE(std::to_string(mode) + " allocation " + std::to_string(n));
      Start(TextRecord(mode));
      FONTOBJ* pfo = Font(kDejaVuSans, 40);
      const std::u16string text = {u'x', 0xC1, u'y', 0x4E00};
      std::vector<POINTFIX> adv(text.size());
      ASSERT_TRUE(mfp::ddi::GetAdvances(pfo, text.data(), static_cast<ULONG>(text.size()), FALSE, adv.data()));
      std::vector<POINTL> origins(text.size());
      // Origins are fixed 30 apart rather than taken from the advances; GetAdvances is still
      // called and must succeed.
      for (std::size_t i = 0; i < text.size(); ++i) origins[i] = {600 + 30 * static_cast<LONG>(i), 1200};
      STROBJ* pstro = mfp::ddi::CreateString(pfo, text.data(), static_cast<ULONG>(text.size()), origins.data(), 0,
                                             FALSE, 0);
      ASSERT_NE(pstro, nullptr);
      POINTL org{0, 0};
      // The value set is n only for the DrvTextOut call and goes back to 0 before the string is
      // deleted and the job is finished.
      mfp::ddi::FailAllocationAt(n);
      // Each failure point in turn must still leave the call returning TRUE.
      EXPECT_TRUE(textOut_(surface_, pstro, pfo, nullptr, nullptr, nullptr, black_, white_, &org, 0x0D0D));
      mfp::ddi::FailAllocationAt(0);
      mfp::ddi::DeleteString(pstro);
      Finish();  // the stream still parses
      for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
      fonts_.clear();
    }
  }
}

}  // namespace
