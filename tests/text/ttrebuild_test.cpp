// What a printer makes of a downloaded TrueType font: the tables of the font
// header and the glyphs of the character downloads put back together into a
// font file. FreeType, reading that file as an independent peer, must find
// the original face in it: the same outlines (composites assembled from the
// components sent with them), the same advances and bearings, and, run
// through the face's own instructions, the same hinted bitmaps.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

using pxl::Op;

// A FreeType face over a file or over bytes of the test's own.
class Face {
 public:
  Face() { EXPECT_EQ(FT_Init_FreeType(&lib_), 0); }
  ~Face() {
    if (face_) FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  bool Open(const std::string& path) { return FT_New_Face(lib_, path.c_str(), 0, &face_) == 0; }
  bool Open(const sfnt::Bytes& bytes) {
    bytes_ = bytes;
    return FT_New_Memory_Face(lib_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face_) == 0;
  }

  // The glyph's outline in design units (contour ends, points, tags), its
  // advance and its left bearing; empty when FreeType cannot load it.
  std::vector<long> Outline(unsigned glyph) const {
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0) return {};
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Outline& o = slot->outline;
    std::vector<long> out{slot->advance.x, slot->metrics.horiBearingX, o.n_contours, o.n_points};
    for (int i = 0; i < o.n_contours; ++i) out.push_back(o.contours[i]);
    for (int i = 0; i < o.n_points; ++i) {
      out.push_back(o.points[i].x);
      out.push_back(o.points[i].y);
      out.push_back(o.tags[i] & 3);
    }
    return out;
  }

  // The glyph hinted by the face's instructions and rendered in one bit per
  // pixel at `ppem`: placement, advance and rows; empty when it fails.
  std::vector<long> Hinted(unsigned glyph, unsigned ppem) const {
    if (FT_Set_Pixel_Sizes(face_, 0, ppem) != 0 ||
        FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_AUTOHINT) != 0)
      return {};
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& b = slot->bitmap;
    std::vector<long> out{slot->bitmap_left, slot->bitmap_top, slot->advance.x, b.width, b.rows};
    for (unsigned r = 0; r < b.rows; ++r) {
      const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch;
      for (unsigned x = 0; x < (b.width + 7) / 8; ++x) out.push_back(row[x]);
    }
    return out;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  sfnt::Bytes bytes_;
};

// What the job downloaded for its first TrueType font.
struct Download {
  std::map<std::uint32_t, sfnt::Bytes> tables;  // of the font header, 'gdir' left out
  std::map<unsigned, sfnt::Bytes> glyphs;       // glyph index -> outline data
  std::map<unsigned, std::pair<unsigned, int>> metrics;  // glyph index -> advance, left bearing
};

// A TrueType font file of the downloaded tables and glyphs: every glyph the
// printer was not sent is empty; 'hhea' and 'hmtx' hold what the character
// headers carried.
sfnt::Bytes Rebuild(const Download& d) {
  const sfnt::Bytes& maxp = d.tables.at(sfnt::Tag("maxp"));
  const sfnt::Bytes& head = d.tables.at(sfnt::Tag("head"));
  const unsigned numGlyphs = sfnt::Get16(maxp, 4);
  const int locFormat = static_cast<std::int16_t>(sfnt::Get16(head, 50));
  std::vector<sfnt::Bytes> glyphs(numGlyphs);
  std::vector<std::pair<unsigned, int>> metrics(numGlyphs, {0, 0});
  for (const auto& [g, data] : d.glyphs) {
    if (g < numGlyphs) glyphs[g] = data;
  }
  for (const auto& [g, m] : d.metrics) {
    if (g < numGlyphs) metrics[g] = m;
  }
  std::map<std::uint32_t, sfnt::Bytes> tables = d.tables;
  auto [loca, glyf] = sfnt::LocaGlyf(glyphs, locFormat);
  tables[sfnt::Tag("loca")] = loca;
  tables[sfnt::Tag("glyf")] = glyf;
  tables[sfnt::Tag("hhea")] = sfnt::Hhea(numGlyphs);
  tables[sfnt::Tag("hmtx")] = sfnt::Hmtx(metrics);
  return sfnt::Build(tables);
}

class TTRebuildTest : public TextTest {
 protected:
  // Reads the font header's "GT" segment and the class-1 characters of the
  // job; fails the test when they are not as a printer could read them.
  void ReadDownload(Download* d) {
    const std::size_t begin = IndexOf(Op::BeginFontHeader);
    ASSERT_LT(begin, job_.ops.size());
    const std::vector<Bytes> header = Header(begin);
    ASSERT_GE(header.size(), 5u);
    ASSERT_EQ(header[1].size(), 6u);
    ASSERT_EQ(header[1][0], 'G');
    sfnt::Bytes gt;
    for (std::size_t i = 2; i + 2 < header.size(); ++i) gt.insert(gt.end(), header[i].begin(), header[i].end());
    ASSERT_EQ(gt.size(), sfnt::Get32(header[1], 2));
    ASSERT_GE(gt.size(), 12u);
    const unsigned count = sfnt::Get16(gt, 4);
    ASSERT_GE(gt.size(), 12u + 16u * count);
    for (unsigned i = 0; i < count; ++i) {
      const std::size_t entry = 12 + 16 * i;
      const std::uint32_t tag = sfnt::Get32(gt, entry), off = sfnt::Get32(gt, entry + 8),
                          len = sfnt::Get32(gt, entry + 12);
      if (tag == sfnt::Tag("gdir")) continue;
      ASSERT_LE(std::size_t{off} + len, gt.size());
      d->tables[tag].assign(gt.begin() + off, gt.begin() + off + len);
    }
    for (const pxldump::Operator* op : job_.All(Op::ReadChar)) {
      const Bytes data = Data(op);
      ASSERT_GE(data.size(), 10u);
      ASSERT_EQ(data[0], 1);  // format
      ASSERT_EQ(data[1], 1);  // class
      ASSERT_EQ(sfnt::Get16(data, 2), data.size() - 2);
      const unsigned glyph = sfnt::Get16(data, 8);
      d->metrics[glyph] = {sfnt::Get16(data, 6), static_cast<std::int16_t>(sfnt::Get16(data, 4))};
      d->glyphs[glyph].assign(data.begin() + 10, data.end());
    }
  }
};

TEST_F(TTRebuildTest, FreeTypeFindsTheOriginalFaceInWhatWasDownloaded) {
  const struct {
    std::string path;
    std::u16string text;
  } cases[] = {
      // Composite accented letters; a face with more glyphs than metrics.
      {kDejaVuSans, u"Qu\u00e9 \u00c5ngstr\u00f6m \u0174 \u01fa fj 0123"},
      // Hinted by its own instructions.
      {kLiberationSerif, u"Hamburgefonstiv \u00e7\u00e0 \u00d1 1234"},
      // Monospaced: the metrics of all but the first glyphs are the last
      // advance with bearings of their own.
      {"/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf", u"mono() {i < 10;} \u00fc\u00e9"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", u"Il1|O0 #include <x> \u00e2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Face original;
    if (!original.Open(c.path)) {
      ADD_FAILURE() << "not installed";
      continue;
    }
    Start(TextRecord(1));
    FONTOBJ* pfo = Font(c.path, 100);
    ASSERT_TRUE(Print(pfo, c.text));
    Finish();
    Download d;
    ReadDownload(&d);
    if (HasFatalFailure()) return;
    for (const char* tag : {"head", "maxp"}) EXPECT_TRUE(d.tables.count(sfnt::Tag(tag))) << tag;
    ASSERT_GE(d.glyphs.size(), 10u);

    Face rebuilt;
    ASSERT_TRUE(rebuilt.Open(Rebuild(d)));
    for (const auto& [glyph, data] : d.glyphs) {
      SCOPED_TRACE(glyph);
      const std::vector<long> outline = original.Outline(glyph);
      ASSERT_FALSE(outline.empty());
      EXPECT_EQ(rebuilt.Outline(glyph), outline);
      for (unsigned ppem : {13u, 42u}) {
        const std::vector<long> hinted = original.Hinted(glyph, ppem);
        ASSERT_FALSE(hinted.empty());
        EXPECT_EQ(rebuilt.Hinted(glyph, ppem), hinted) << ppem << " pixels per em";
      }
    }
    for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
    fonts_.clear();
  }
}

}  // namespace
