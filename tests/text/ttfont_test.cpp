// The TrueType reading of the renderer: face choice in collections, table
// loading, the cmap lookup of every subtable kind, the font header's tables
// and glyph data, checked against FreeType on real fonts and against small
// built fonts where real ones do not show the case.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "ddi/host.h"
#include "sfnt_builder.h"
#include "ttfont.h"

namespace {

using sfnt::Bytes;

// Real fonts that the FreeType comparisons read from these fixed system paths; kWqy is a
// collection, and the collection test needs at least two members in it.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
const std::string kWqy = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A file's bytes with the tables of its (first or chosen) face loaded.
struct Loaded {
  Bytes file;
  // Value-initialized so that when the file is empty and LoadTTTables is never called, the
  // destructor still hands FreeTTTables a zeroed struct.
  TTTABLES t{};
  bool ok = false;
  explicit Loaded(Bytes bytes, ULONG member = 0) : file(std::move(bytes)) {
    // An empty file short-circuits to ok = false without calling the loader; member selects the
    // collection face and is 0 for a single font.
    ok = !file.empty() && LoadTTTables(file.data(), static_cast<ULONG>(file.size()), member, &t);
  }
  // Tables are freed whether or not loading succeeded, and the fixture's TearDown then checks that
  // the allocation count is back where it started.
  ~Loaded() { FreeTTTables(&t); }
  // The file length is passed on to LocateTTGlyph, which checks glyph bounds against it.
  ULONG size() const { return static_cast<ULONG>(file.size()); }
};

// A FreeType face used as the reference reader. Failures go through EXPECT because a constructor
// cannot use ASSERT, and the destructor releases face_ only when it is non-null.
class FreeTypeFace {
 public:
  explicit FreeTypeFace(const std::string& path, long index = 0) {
    EXPECT_EQ(FT_Init_FreeType(&lib_), 0);
    EXPECT_EQ(FT_New_Face(lib_, path.c_str(), index, &face_), 0) << path;
  }
  ~FreeTypeFace() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  FT_Face operator->() const { return face_; }
  FT_Face get() const { return face_; }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
};

class TTFontTest : public ::testing::Test {
 protected:
  // Records the live allocation count so that TearDown can tell whether the table copies were
  // given back.
  void SetUp() override { before_ = mfp::ddi::LiveAllocations(); }
  void TearDown() override {
    // Clears any injected allocation failure before counting, so that a test which set one cannot
    // disturb the check or the next test.
    mfp::ddi::FailAllocationAt(0);
    EXPECT_EQ(mfp::ddi::LiveAllocations(), before_) << "table copies are given back";
  }
  std::size_t before_ = 0;
};

// Every 16-bit code from 1 to 0xFFFF is compared with FreeType's Unicode charmap, so each cmap
// branch of the three real fonts is exercised.
TEST_F(TTFontTest, RealFontsMapCharactersAsFreeTypeDoes) {
  for (const std::string& path : {kDejaVu, kDejaVuMono, kLiberation}) {
    SCOPED_TRACE(path);
    Loaded font(sfnt::ReadFile(path));
    ASSERT_TRUE(font.ok);
    EXPECT_TRUE(font.t.bUnicode);
    EXPECT_EQ(font.t.wCmapFormat, 4);
    FreeTypeFace ft(path);
    ASSERT_EQ(FT_Select_Charmap(ft.get(), FT_ENCODING_UNICODE), 0);
    EXPECT_EQ(font.t.numGlyphs, ft->num_glyphs);
    EXPECT_EQ(font.t.unitsPerEm, ft->units_per_EM);
    int mismatches = 0;
    for (ULONG c = 1; c <= 0xFFFF; ++c) {
      // Codes below 256 are ANSI codes for the renderer.
      const ULONG unicode = c < 256 ? g_awCodePage[c] : c;
      // A code page slot of 0 has no Unicode character, so the glyph expected for it is 0.
      const ULONG expected = unicode ? FT_Get_Char_Index(ft.get(), unicode) : 0;
      // Every mismatch is counted, but only the first four are reported; the final EXPECT still
      // fails on any count above zero.
      if (GetTTIndex(&font.t, static_cast<WORD>(c)) != expected && ++mismatches < 5) {
        ADD_FAILURE() << "code " << c;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(TTFontTest, AnsiCodesOfAUnicodeFontGoThroughTheCodePage) {
  Loaded font(sfnt::ReadFile(kDejaVu));
  ASSERT_TRUE(font.ok);
  FreeTypeFace ft(kDejaVu);
  struct Case {
    WORD code;
    ULONG unicode;  // 0: glyph 0
  };
  // A unicode of 0 means glyph 0 is expected (0x7F, 0x80 and 0x81 here). Codes below 256 pass
  // through the code page, so 0x93 must find the glyph of U+201C, while 0x201C itself is looked up
  // directly.
  const Case cases[] = {{0x41, 0x41}, {0x80, 0}, {0x81, 0}, {0x7F, 0}, {0x93, 0x201C}, {0x99, 0x2122},
                        {0xB7, 0x2219}, {0xE9, 0xE9}, {0x9F, 0x178}, {0x201C, 0x201C}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const WORD glyph = GetTTIndex(&font.t, c.code);
    if (c.unicode == 0) {
      EXPECT_EQ(glyph, 0);
    } else {
      EXPECT_NE(glyph, 0);
      EXPECT_EQ(glyph, FT_Get_Char_Index(ft.get(), c.unicode));
    }
  }
}

// One built font per subtable; each row a code and the glyph it must give.
struct CmapCase {
  const char* name;
  Bytes cmap;
  std::vector<std::pair<WORD, WORD>> lookups;
};

// In the symbol case a code is moved into 0xF000 + code and the delta is applied: 0x41 becomes
// 0xF041, and 0xF041 - 0xF020 + 1 = 0x22. 0x2022 is expected to act as ANSI 0x95, giving 0xF095 -
// 0xF020 + 1 = 0x76, which equals 0x95 - 0x1F. 0xF041 itself gives 0.
TEST_F(TTFontTest, EverySubtableFormatAndEncodingLooksUpItsGlyph) {
  using sfnt::Cmap;
  // Format 6 starts at 0x100 with three glyphs, so 0xFF and 0x103 fall outside it. In the
  // range-offset segment the glyph array {11, 0, 13} gets the delta 100 added, giving 111 and 113,
  // while its 0 entry stays 0. The platform-1 subtable is ignored, and the first platform-3
  // subtable (symbol) answers 0x41 with 5.
  const std::vector<CmapCase> cases = {
      {"format 0, Unicode", Cmap({{3, 1, sfnt::Format0({{0x41, 3}, {0x42, 4}, {0x80, 5}})}}),
       {{0x41, 3}, {0x42, 4}, {0x43, 0}, {0x80, 0}, {0x141, 0}}},
      {"format 6, Unicode", Cmap({{3, 1, sfnt::Format6(0x100, {7, 8, 9})}}),
       {{0x100, 7}, {0x101, 8}, {0x102, 9}, {0x103, 0}, {0xFF, 0}}},
      {"format 2, two-byte codes", Cmap({{3, 2, sfnt::Format2(20, 5)}}),
       {{0x41, 0x22}, {0x20, 1}, {0x7F, 0}, {0x8140, 20}, {0x8142, 22}, {0x8143, 0}, {0x81, 0}, {0x8240, 0}}},
      // PRC: a code of 256 and above first becomes the code page's byte
      // (the euro sign is 0x80 there).
      {"format 0, PRC", Cmap({{3, 3, sfnt::Format0({{0x80, 9}, {0x41, 2}})}}),
       {{0x20AC, 9}, {0x41, 2}, {0x80, 9}}},
      {"format 4, symbol", Cmap({{3, 0, sfnt::Format4({{0xF020, 0xF0FF, -0xF020 + 1, {}}})}}),
       // A code of 256 and above counts only as the Unicode value of an ANSI code.
       {{0x20, 1}, {0x41, 0x22}, {0x2022, 0x95 - 0x1F}, {0xF041, 0}, {0x4E00, 0}}},
      {"format 4, range offsets", Cmap({{3, 1, sfnt::Format4({{0x41, 0x43, 0, {}}, {0x400, 0x402, 100, {11, 0, 13}}})}}),
       {{0x41, 0x41}, {0x44, 0}, {0x400, 111}, {0x401, 0}, {0x402, 113}, {0x3FF, 0}}},
      {"the first platform-3 subtable wins",
       Cmap({{1, 0, sfnt::Format0({{0x41, 7}})}, {3, 0, sfnt::Format4({{0xF041, 0xF041, 5 - 0xF041, {}}})},
             {3, 1, sfnt::Format6(0x41, {6})}}),
       {{0x41, 5}}},
      {"no platform-3 subtable", Cmap({{1, 0, sfnt::Format0({{0x41, 7}})}}), {{0x41, 0}}},
  };
  for (const CmapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each font holds a single box glyph, yet lookups expect indices such as 0x22, so GetTTIndex
    // returns the subtable's glyph number without checking it against numGlyphs.
    Loaded font(sfnt::Font({sfnt::BoxGlyph(100, 100)}, c.cmap));
    ASSERT_TRUE(font.ok);
    for (auto [code, glyph] : c.lookups) EXPECT_EQ(GetTTIndex(&font.t, code), glyph) << "code " << code;
  }
}

TEST_F(TTFontTest, CollectionsChooseTheMemberByItsFullName) {
  const Bytes file = sfnt::ReadFile(kWqy);
  ASSERT_GT(file.size(), 20u);
  // The collection header holds the 'ttcf' tag at offset 0, the member count at offset 8, and one
  // 32-bit directory offset per member from offset 12 on.
  ASSERT_EQ(sfnt::Get32(file, 0), sfnt::Tag("ttcf"));
  const std::uint32_t members = sfnt::Get32(file, 8);
  ASSERT_GE(members, 2u);
  const std::uint32_t first = sfnt::Get32(file, 12), second = sfnt::Get32(file, 16);
  const std::uint32_t last = sfnt::Get32(file, 12 + 4 * (members - 1));
  FreeTypeFace mono(kWqy, 1);
  const std::u16string monoName = u"WenQuanYi Micro Hei Mono";
  ASSERT_EQ(std::string(mono->family_name), "WenQuanYi Micro Hei Mono");
  struct Case {
    std::u16string face;
    std::uint32_t member;
  };
  // An exact family name picks its member; a name that matches nothing, or an empty name, falls to
  // the last member.
  for (const Case& c : {Case{u"WenQuanYi Micro Hei", first}, Case{monoName, second}, Case{u"Nothing Like It", last},
                        Case{u"", last}}) {
    // Preset to a value no member has, so the check shows that ChooseTTFace wrote the result.
    ULONG member = 0xFFFFFFFF;
    EXPECT_TRUE(ChooseTTFace(file.data(), static_cast<ULONG>(file.size()), c.face.data(),
                             static_cast<ULONG>(c.face.size()), &member));
    // The member is answered as its table-directory offset from the collection header, not as an
    // index.
    EXPECT_EQ(member, c.member);
  }
  // The chosen member's tables are its own.
  Loaded chosen(file, second);
  ASSERT_TRUE(chosen.ok);
  EXPECT_EQ(chosen.t.numGlyphs, mono->num_glyphs);
  EXPECT_EQ(GetTTIndex(&chosen.t, 0x4E2D), FT_Get_Char_Index(mono.get(), 0x4E2D));
  // A single font is its own member.
  const Bytes single = sfnt::ReadFile(kDejaVu);
  ULONG member = 7;
  EXPECT_TRUE(ChooseTTFace(single.data(), static_cast<ULONG>(single.size()), nullptr, 0, &member));
  // A single font's answer is offset 0, where its own directory starts.
  EXPECT_EQ(member, 0u);
}

// Reads the header tables back: offset table, directory, table bytes.
void CheckHeaderTables(const Bytes& file, const Bytes& gt, const std::vector<std::string>& expectedTags) {
  // The count includes the leading 'gdir' entry, hence the expected tags plus one.
  const unsigned count = sfnt::Get16(gt, 4);
  ASSERT_EQ(count, expectedTags.size() + 1);
  EXPECT_EQ(sfnt::Get32(gt, 0), 0x00010000u);
  // These are the binary-search fields of the offset table. For example, 6 tables give range 4 and
  // selector 2, so searchRange is 64 and rangeShift is 96 - 64 = 32.
  unsigned range = 1, selector = 0;
  while (range * 2 <= count) range *= 2, ++selector;
  EXPECT_EQ(sfnt::Get16(gt, 6), 16 * range);
  EXPECT_EQ(sfnt::Get16(gt, 8), selector);
  EXPECT_EQ(sfnt::Get16(gt, 10), 16 * count - 16 * range);
  EXPECT_EQ(sfnt::Get32(gt, 12), sfnt::Tag("gdir"));
  // The 'gdir' entry has zero checksum, offset and length; its data lies in the downloaded glyphs,
  // not here.
  EXPECT_EQ(sfnt::Get32(gt, 16) | sfnt::Get32(gt, 20) | sfnt::Get32(gt, 24), 0u);
  // Table data follows the directory directly, in directory order.
  std::size_t at = 12 + 16 * count;
  for (unsigned i = 0; i < expectedTags.size(); ++i) {
    SCOPED_TRACE(expectedTags[i]);
    const std::size_t e = 12 + 16 * (i + 1);
    EXPECT_EQ(sfnt::Get32(gt, e), sfnt::Tag(expectedTags[i].c_str()));
    EXPECT_EQ(sfnt::Get32(gt, e + 8), at);
    const std::uint32_t len = sfnt::Get32(gt, e + 12);
    ULONG off = 0, fileLen = 0;
    ASSERT_TRUE(FindTTTable(file.data(), static_cast<ULONG>(file.size()), 0, sfnt::Get32(gt, e), &off, &fileLen));
    ASSERT_EQ(len, fileLen);
    ASSERT_LE(at + len, gt.size());
    EXPECT_TRUE(std::equal(gt.begin() + at, gt.begin() + at + len, file.begin() + off));
    // The checksum is the sum of big-endian 32-bit words, with the last word zero-padded: a 6-byte
    // table adds bytes 0 to 3, then bytes 4, 5, 0, 0.
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < len; k += 4) {
      std::uint32_t word = 0;
      for (std::size_t b = 0; b < 4; ++b) word = (word << 8) | (k + b < len ? file[off + k + b] : 0);
      sum += word;
    }
    EXPECT_EQ(sfnt::Get32(gt, e + 4), sum);
    // Each table starts on a 4-byte boundary, so a 54-byte table takes 56 bytes and its two pad
    // bytes must be zero.
    const std::size_t padded = (len + 3) & ~std::size_t{3};
    for (std::size_t k = len; k < padded; ++k) EXPECT_EQ(gt[at + k], 0);
    at += padded;
  }
  // Nothing may follow the last padded table.
  EXPECT_EQ(at, gt.size());
}

TEST_F(TTFontTest, HeaderTablesCarryTheInstructionTablesWithDirectoryAndChecksums) {
  const Bytes file = sfnt::ReadFile(kDejaVu);
  // The caller asks for the size first and then builds into a buffer of exactly that size.
  const ULONG size = TTHeaderTablesSize(file.data(), static_cast<ULONG>(file.size()), 0);
  ASSERT_GT(size, 0u);
  Bytes gt(size);
  ASSERT_TRUE(BuildTTHeaderTables(file.data(), static_cast<ULONG>(file.size()), 0, gt.data(), size));
  // Tags come in ascending order after 'gdir'.
  CheckHeaderTables(file, gt, {"cvt ", "fpgm", "head", "maxp", "prep"});
  // The file's own checksums agree for the tables that do not depend on the
  // whole file ('head' holds the file's checksum adjustment).
  for (unsigned i = 1; i < sfnt::Get16(gt, 4); ++i) {
    const std::uint32_t tag = sfnt::Get32(gt, 12 + 16 * i);
    if (tag == sfnt::Tag("head")) continue;
    for (unsigned k = 0; k < sfnt::Get16(file, 4); ++k) {
      if (sfnt::Get32(file, 12 + 16 * k) == tag) {
        EXPECT_EQ(sfnt::Get32(gt, 16 + 16 * i), sfnt::Get32(file, 16 + 16 * k));
      }
    }
  }
  // A font without instructions: 'gdir', 'head', 'maxp'.
  const Bytes small = sfnt::Font({sfnt::BoxGlyph(10, 10)}, sfnt::Cmap({{3, 1, sfnt::Format6(0x41, {0})}}));
  const ULONG smallSize = TTHeaderTablesSize(small.data(), static_cast<ULONG>(small.size()), 0);
  // Offset table, three directory entries ('gdir', 'head', 'maxp'), then 'head' padded to 56 bytes
  // and a 32-byte 'maxp'.
  EXPECT_EQ(smallSize, 12u + 3 * 16 + 56 + 32);
  Bytes smallGt(smallSize);
  ASSERT_TRUE(BuildTTHeaderTables(small.data(), static_cast<ULONG>(small.size()), 0, smallGt.data(), smallSize));
  CheckHeaderTables(small, smallGt, {"head", "maxp"});
  // A buffer one byte short of the size TTHeaderTablesSize reported is refused.
  EXPECT_FALSE(BuildTTHeaderTables(small.data(), static_cast<ULONG>(small.size()), 0, smallGt.data(), smallSize - 1));
}

TEST_F(TTFontTest, GlyphsMetricsAndComponentsMatchFreeType) {
  Loaded font(sfnt::ReadFile(kDejaVu));
  ASSERT_TRUE(font.ok);
  FreeTypeFace ft(kDejaVu);
  int composites = 0;
  for (WORD g = 0; g < font.t.numGlyphs; ++g) {
    ULONG off = 0, len = 0;
    ASSERT_TRUE(LocateTTGlyph(&font.t, font.size(), g, &off, &len)) << g;
    // FT_LOAD_NO_RECURSE keeps composites unexpanded, so FreeType reports direct components only,
    // as TTGlyphComponents does.
    ASSERT_EQ(FT_Load_Glyph(ft.get(), g, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE), 0);
    SHORT lsb = 0;
    WORD advance = 0;
    GetTTMetrics(&font.t, g, &lsb, &advance);
    EXPECT_EQ(advance, ft->glyph->metrics.horiAdvance) << g;
    // 64 slots are enough for this font's composites; a glyph with more would return -1 and fail
    // the count check.
    WORD components[64];
    const LONG n = TTGlyphComponents(font.file.data() + off, len, components, 64);
    if (ft->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) {
      EXPECT_EQ(n, 0) << g;
      continue;
    }
    ++composites;
    ASSERT_EQ(n, static_cast<LONG>(ft->glyph->num_subglyphs)) << g;
    for (LONG i = 0; i < n; ++i) {
      FT_Int index = 0, a1 = 0, a2 = 0;
      FT_UInt flags = 0;
      FT_Matrix m{};
      ASSERT_EQ(FT_Get_SubGlyph_Info(ft->glyph, static_cast<FT_UInt>(i), &index, &flags, &a1, &a2, &m), 0);
      EXPECT_EQ(components[i], index) << g;
    }
  }
  // Checks that the composite path was actually exercised, not just the simple-glyph case.
  EXPECT_GT(composites, 100);
}

TEST_F(TTFontTest, ComponentRecordsOfEveryFlagKindAreWalked) {
  struct Case {
    Bytes glyph;
    LONG expected;
  };
  Bytes cut = sfnt::CompositeGlyph({1, 2}, true, true);
  cut.resize(cut.size() - 1);
  // Three plain components give 3, components with the extra argument flags give 2, simple and
  // empty glyphs give 0. A record cut by one byte, and a composite header (-1 contours) in a
  // record shorter than a glyph header, give -1.
  const Case cases[] = {{sfnt::CompositeGlyph({4, 5, 6}), 3},
                        {sfnt::CompositeGlyph({4, 5}, true, true), 2},
                        {sfnt::BoxGlyph(5, 5), 0},
                        {Bytes{}, 0},
                        {cut, -1},
                        {Bytes{0xFF, 0xFF, 0, 0}, -1}};
  for (const Case& c : cases) {
    WORD out[4] = {};
    EXPECT_EQ(TTGlyphComponents(c.glyph.data(), static_cast<ULONG>(c.glyph.size()), out, 4), c.expected);
  }
  // x-and-y scales and two-by-two matrices: 4 and 8 bytes after the offsets.
  Bytes g = sfnt::CompositeGlyph({});
  // Two records with word arguments (two zero bytes here): flags 0x0040|0x0020 carry an x and a y
  // scale and announce a further component, while 0x0080 carries a 2x2 matrix and ends the list.
  // 0x4000 is 1.0 in 2.14 form.
  for (unsigned flags : {0x0040u | 0x0020u, 0x0080u}) {
    sfnt::Put16(g, flags);
    sfnt::Put16(g, flags == 0x0080u ? 9 : 8);
    g.push_back(0), g.push_back(0);
    for (unsigned k = 0; k < (flags & 0x0040u ? 2u : 4u); ++k) sfnt::Put16(g, 0x4000);
  }
  WORD out[4] = {};
  ASSERT_EQ(TTGlyphComponents(g.data(), static_cast<ULONG>(g.size()), out, 4), 2);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[1], 9);
  // One byte short of the last matrix entry fails the whole walk.
  EXPECT_EQ(TTGlyphComponents(g.data(), static_cast<ULONG>(g.size()) - 1, out, 4), -1);
  // Two components with room for one also fails rather than truncating.
  EXPECT_EQ(TTGlyphComponents(g.data(), static_cast<ULONG>(g.size()), out, 1), -1) << "more than there is room for";
}

// A well-formed small font with one thing broken, by the table it breaks.
Bytes BrokenFont(const char* what) {
  const std::vector<Bytes> glyphs = {sfnt::BoxGlyph(10, 10), sfnt::BoxGlyph(20, 20)};
  const Bytes cmap = sfnt::Cmap({{3, 1, sfnt::Format6(0x41, {1})}});
  Bytes font = sfnt::Font(glyphs, cmap);
  const unsigned n = sfnt::Get16(font, 4);
  // Returns the directory entry of a tag; an entry holds tag, checksum, offset and length at +0,
  // +4, +8 and +12.
  auto entry = [&](const char* tag) -> std::size_t {
    for (unsigned i = 0; i < n; ++i)
      if (sfnt::Get32(font, 12 + 16 * i) == sfnt::Tag(tag)) return 12 + 16 * i;
    return 0;
  };
  auto set32 = [&](std::size_t at, std::uint32_t v) {
    // Writes v big-endian.
    for (int b = 0; b < 4; ++b) font[at + b] = static_cast<std::uint8_t>(v >> (24 - 8 * b));
  };
  const std::string w = what;
  // 'cmap' now starts 4 bytes before the end, so its length runs past the file.
  if (w == "cmap past the end") set32(entry("cmap") + 8, static_cast<std::uint32_t>(font.size()) - 4);
  if (w == "hmtx missing") set32(entry("hmtx"), sfnt::Tag("xxxx"));
  if (w == "loca empty") set32(entry("loca") + 12, 0);
  if (w == "head short") set32(entry("head") + 12, 20);
  // An offset near 2^32, so offset plus length overflows 32 bits.
  if (w == "huge offset") set32(entry("hhea") + 8, 0xFFFFFFF0u);
  // Raises the low byte of numTables, so the directory claims more entries than the file holds.
  if (w == "table count beyond the file") font[5] = 200;
  // The file ends in the middle of the second directory entry.
  if (w == "cut in the directory") font.resize(30);
  return font;
}

TEST_F(TTFontTest, MalformedFilesAreRefusedWithoutReadingPastThem) {
  for (const char* what : {"cmap past the end", "hmtx missing", "loca empty", "head short", "huge offset",
                           "table count beyond the file", "cut in the directory"}) {
    SCOPED_TRACE(what);
    const Bytes font = BrokenFont(what);
    // An exact-size copy, so that the sanitizer sees any read past the end.
    std::unique_ptr<BYTE[]> exact(new BYTE[font.size()]);
    std::memcpy(exact.get(), font.data(), font.size());
    // Left uninitialized: the checks below need LoadTTTables itself to null the table pointers
    // when it fails.
    TTTABLES t;
    EXPECT_FALSE(LoadTTTables(exact.get(), static_cast<ULONG>(font.size()), 0, &t));
    EXPECT_EQ(t.pCmap, nullptr);
    EXPECT_EQ(t.pHmtx, nullptr);
  }
  // Collections whose member offsets lie outside the file.
  Bytes ttc;
  sfnt::Put32(ttc, sfnt::Tag("ttcf"));
  sfnt::Put32(ttc, 0x00010000);
  // The member count is far beyond the file's room, and the first member offset lies past its end.
  sfnt::Put32(ttc, 0x40000000);  // members far beyond the file
  sfnt::Put32(ttc, 0xFFFFFF00u);
  ULONG member = 0;
  EXPECT_FALSE(ChooseTTFace(ttc.data(), static_cast<ULONG>(ttc.size()), u"x", 1, &member));
  // A length of 4 covers only the tag, so not even the member count can be read.
  EXPECT_FALSE(ChooseTTFace(ttc.data(), 4, u"x", 1, &member));
}

TEST_F(TTFontTest, BrokenGlyphLocationsAndMetricCountsStayInsideTheTables) {
  const std::vector<Bytes> glyphs = {sfnt::BoxGlyph(10, 10), sfnt::BoxGlyph(20, 20), Bytes{}};
  Loaded font(sfnt::Font(glyphs, sfnt::Cmap({{3, 1, sfnt::Format6(0x41, {1})}})));
  ASSERT_TRUE(font.ok);
  ULONG off = 0, len = 0;
  EXPECT_TRUE(LocateTTGlyph(&font.t, font.size(), 1, &off, &len));
  // LocaGlyf pads each glyph to 4 bytes, so a glyph's loca span includes its padding.
  EXPECT_EQ(len, (sfnt::BoxGlyph(20, 20).size() + 3) & ~std::size_t{3}) << "glyphs are laid out padded";
  EXPECT_TRUE(LocateTTGlyph(&font.t, font.size(), 2, &off, &len));
  EXPECT_EQ(len, 0u) << "an empty glyph";
  // Glyph 3 lies past 'loca', since the font has three glyphs.
  EXPECT_FALSE(LocateTTGlyph(&font.t, font.size(), 3, &off, &len)) << "past 'loca'";
  // The file size is given again on each call, and glyph bounds are checked against it, not only
  // against the loaded tables.
  EXPECT_FALSE(LocateTTGlyph(&font.t, 100, 1, &off, &len)) << "a shorter file than the tables were loaded from";
  // Offsets running backwards or past 'glyf'.
  font.t.pLoca[2] = 0x7F;
  EXPECT_FALSE(LocateTTGlyph(&font.t, font.size(), 1, &off, &len));
  EXPECT_FALSE(LocateTTGlyph(&font.t, font.size(), 0, &off, &len));
  // More metrics claimed than 'hmtx' holds: the count is cut to the table.
  Bytes many = sfnt::Font(glyphs, sfnt::Cmap({{3, 1, sfnt::Format6(0x41, {1})}}));
  for (unsigned i = 0; i < sfnt::Get16(many, 4); ++i) {
    if (sfnt::Get32(many, 12 + 16 * i) != sfnt::Tag("hhea")) continue;
    const std::uint32_t at = sfnt::Get32(many, 12 + 16 * i + 8);
    // 'hhea' offset 34 holds numberOfHMetrics; 0x7F in its high byte claims far more metrics than
    // 'hmtx' holds.
    many[at + 34] = 0x7F;
  }
  Loaded clamped(many);
  ASSERT_TRUE(clamped.ok);
  // The claimed count is cut to the three entries 'hmtx' actually has.
  EXPECT_EQ(clamped.t.numberOfHMetrics, 3);
  // Preset to a nonzero value so the check shows GetTTMetrics wrote it.
  SHORT lsb = 1;
  WORD advance = 0;
  // Glyph 1000 is past every metric entry and gets the last advance with a left bearing of 0.
  GetTTMetrics(&clamped.t, 1000, &lsb, &advance);
  EXPECT_EQ(advance, 520) << "the last advance";
  EXPECT_EQ(lsb, 0);
}

TEST_F(TTFontTest, AFailedAllocationLoadsNothingAndLeaksNothing) {
  const Bytes file = sfnt::ReadFile(kDejaVu);
  // Fails the first, second and third allocation in turn; each load must fail, and TearDown checks
  // that nothing stayed allocated.
  for (unsigned n = 1; n <= 3; ++n) {
    mfp::ddi::FailAllocationAt(n);
    TTTABLES t;
    EXPECT_FALSE(LoadTTTables(file.data(), static_cast<ULONG>(file.size()), 0, &t)) << n;
  }
  mfp::ddi::FailAllocationAt(0);
}

}  // namespace
