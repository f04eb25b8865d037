// Damaged font files: truncated copies, copies with bytes flipped at random,
// and copies whose table directory or key header fields lie. The engine
// either refuses them with an error or realizes them and keeps every answer
// within bounds; it never crashes or reads outside what it was given.
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "fonts_fixture.h"
#include "win/error.h"

namespace {

// Reads the whole file as raw bytes; a path that cannot be opened gives an empty vector, which the
// size assertions in the tests then catch.
std::vector<BYTE> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes at `at` as one big-endian value, so bytes 00 01 02 03 give 0x00010203; nothing
// here checks that `at + 3` lies inside the vector.
ULONG Big32(const std::vector<BYTE>& b, std::size_t at) {
  return (ULONG{b[at]} << 24) | (ULONG{b[at + 1]} << 16) | (ULONG{b[at + 2]} << 8) | b[at + 3];
}
// Writes `v` big-endian over four existing bytes; the vector is indexed, not grown, so it must
// already reach `at + 3`.
void PutBig32(std::vector<BYTE>* b, std::size_t at, ULONG v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<BYTE>(v >> (24 - 8 * i));
}
void PutBig16(std::vector<BYTE>* b, std::size_t at, USHORT v) {
  (*b)[at] = static_cast<BYTE>(v >> 8);
  (*b)[at + 1] = static_cast<BYTE>(v);
}

// One record of the table directory, with the offset and length the file states, which a damaged
// copy may not honour.
struct Table {
  std::string tag;
  std::size_t record;  // where its directory record starts
  ULONG offset;
  ULONG length;
};

// The table count is the big-endian value at bytes 4-5, and the 16-byte records start at byte 12;
// the loop stops at the first record that would run past the file, so a count of 0xFFFF on a short
// file reads only the whole records present.
std::vector<Table> Directory(const std::vector<BYTE>& font) {
  std::vector<Table> tables;
  const std::size_t count = (std::size_t{font[4]} << 8) | font[5];
  for (std::size_t i = 0; i < count && 12 + 16 * (i + 1) <= font.size(); ++i) {
    const std::size_t r = 12 + 16 * i;
    tables.push_back({std::string(reinterpret_cast<const char*>(&font[r]), 4), r, Big32(font, r + 8),
                      Big32(font, r + 12)});
  }
  return tables;
}

struct Variant {
  std::string what;
  std::vector<BYTE> bytes;
};

// Builds three kinds of damage from one intact file: prefixes, random byte flips, and lies in each
// table's directory record or header fields; the fixed truncation lengths need a file longer than
// 1000 bytes.
std::vector<Variant> Damaged(const std::vector<BYTE>& font) {
  std::vector<Variant> out;
  // For a 300,000-byte file the lengths that depend on its size are 37500, 150000, 299900 and
  // 299999, the last cutting a single byte.
  for (std::size_t length : {std::size_t{4}, std::size_t{12}, std::size_t{100}, std::size_t{300}, std::size_t{1000},
                             font.size() / 8, font.size() / 2, font.size() - 100, font.size() - 1})
    out.push_back({"truncated to " + std::to_string(length), std::vector<BYTE>(font.begin(), font.begin() + length)});

  // A fixed seed builds the same flips on every run, so a failing variant named in the trace can
  // be rebuilt.
  std::mt19937 random(20261215);
  for (int v = 0; v < 24; ++v) {
    Variant d{"random flips " + std::to_string(v), font};
    // Each variant gets 8 plus 0 to 55 flips, so 8 to 63.
    const int flips = 8 + static_cast<int>(random() % 56);
    // Half the variants hit the headers and tables near the front hard.
    const std::size_t span = v % 2 ? font.size() : std::min<std::size_t>(font.size(), 4096);
    // XOR with 1 to 255 changes every chosen byte, though one byte may be picked more than once.
    for (int i = 0; i < flips; ++i) d.bytes[random() % span] ^= static_cast<BYTE>(1 + random() % 255);
    out.push_back(std::move(d));
  }

  for (const Table& t : Directory(font)) {
    Variant longer{t.tag + " length past the end", font};
    // A length near the 32-bit maximum, so offset plus length passes the end of any real file or
    // wraps around.
    PutBig32(&longer.bytes, t.record + 12, 0xFFFFFFF0u);
    out.push_back(std::move(longer));
    Variant moved{t.tag + " offset at the end", font};
    // Moves the table to the file's last two bytes, so no more than two bytes of it can be read.
    PutBig32(&moved.bytes, t.record + 8, static_cast<ULONG>(font.size() - 2));
    out.push_back(std::move(moved));
    Variant filled{t.tag + " filled with ones", font};
    // Overwrites the table's stated extent, stopping at the file's end so an oversized length
    // cannot write outside the copy.
    for (ULONG i = 0; i < t.length && t.offset + i < font.size(); ++i) filled.bytes[t.offset + i] = 0xFF;
    out.push_back(std::move(filled));
    // Header fields that size what the reader allocates or walks.
    struct Field {
      const char* tag;
      std::size_t at;
      USHORT value;
    };
    for (const Field& f : {Field{"head", 18, 0}, Field{"head", 18, 0xFFFF}, Field{"head", 50, 7},
                           Field{"maxp", 4, 0xFFFF}, Field{"maxp", 4, 0}, Field{"hhea", 34, 0},
                           Field{"hhea", 34, 0xFFFF}}) {
      if (t.tag != f.tag) continue;
      Variant d{t.tag + " field at " + std::to_string(f.at) + " = " + std::to_string(f.value), font};
      // Written at the table's offset from the intact directory; each field is a big-endian 16-bit
      // value at byte `at` of that table, set to zero, all ones or another value.
      PutBig16(&d.bytes, t.offset + f.at, f.value);
      out.push_back(std::move(d));
    }
  }
  return out;
}

// Uses every service on `font` and checks the answers stay within bounds.
void Exercise(FONTOBJ* font, std::size_t fileSize) {
  // Whatever the damage, a realized font must have metrics at least as large as the fixed
  // structure.
  IFIMETRICS* ifi = FONTOBJ_pifi(font);
  ASSERT_NE(ifi, nullptr);
  EXPECT_GE(ifi->cjThis, sizeof(IFIMETRICS));
  ULONG size = 0;
  // The file may be withheld, but when it is handed out its size is that of the damaged copy, not
  // the original.
  if (FONTOBJ_pvTrueTypeFontFile(font, &size)) {
    EXPECT_EQ(size, fileSize);
  }
  for (HGLYPH hg = 0; hg < 120; ++hg) {
    PVOID out = nullptr;
    // A glyph handle may be refused with a zero count; any bitmap that is handed out must have a
    // sane size.
    if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, &out) == 0) continue;
    const GLYPHBITS* gb = static_cast<GLYPHDATA*>(out)->gdf.pgb;
    ASSERT_NE(gb, nullptr);
    EXPECT_GE(gb->sizlBitmap.cx, 0);
    EXPECT_GE(gb->sizlBitmap.cy, 0);
    // Bytes of a 1-bit bitmap whose rows are padded to whole bytes, capped at 32 MiB; 100 by 40
    // pixels gives 13 * 40 = 520. The sum is taken in long long, so huge sizes cannot overflow it.
    EXPECT_LE((gb->sizlBitmap.cx + 7) / 8 * static_cast<long long>(gb->sizlBitmap.cy), 32LL << 20);
  }
  const WCHAR text[] = u"Hamburgefonstiv";
  POINTFIX advances[15];
  EXPECT_TRUE(mfp::ddi::GetAdvances(font, text, 15, FALSE, advances));
  std::vector<POINTL> at;
  // Origins 9 pixels apart on row 40, so the last one, at x 131, still falls on the 160-pixel
  // page.
  for (LONG i = 0; i < 15; ++i) at.push_back({5 + 9 * i, 40});
  StringPtr s(mfp::ddi::CreateString(font, text, 15, at.data(), 0, TRUE, 4));
  ASSERT_TRUE(s);
  const SIZEL pageSize{160, 64};
  HBITMAP bitmap = EngCreateBitmap(pageSize, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* page = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0);
  // Only success is checked, not what the page shows.
  EXPECT_TRUE(EngTextOut(page, s.get(), font, nullptr, nullptr, nullptr, black, nullptr, nullptr, R2_COPYPEN));
  mfp::ddi::DeleteBrush(black);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

// Fonts are made from paths, so each variant is written to its own file named by stem and index;
// `realized` counts the ones that open.
void CheckVariants(const std::vector<Variant>& variants, const std::string& stem, ULONG member, int* realized) {
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const Variant& v = variants[i];
    SCOPED_TRACE(v.what);
    const std::string path = ScratchDir() + "/" + stem + std::to_string(i) + ".ttf";
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(v.bytes.data()), static_cast<std::streamsize>(v.bytes.size()));
    }
    // Cleared so that after a refusal the last error is the one this creation set.
    SetLastError(0);
    // Every third variant is realized as a vertical face, which walks the cmap.
    const FLONG sims = (i % 2 ? FO_SIM_BOLD | FO_SIM_ITALIC : 0) | (i % 3 == 1 ? FO_VERT_FACE : 0);
    FontPtr font = MakeFont(path.c_str(), EmXform(24, i % 3 ? 0 : 30), sims, member);
    if (!font) {
      const DWORD error = GetLastError();
      // A refusal is accepted only with one of these two errors.
      EXPECT_TRUE(error == ERROR_INVALID_DATA || error == ERROR_INVALID_PARAMETER) << "error " << error;
      continue;
    }
    ++*realized;
    Exercise(font.get(), v.bytes.size());
  }
}

TEST(DamagedFonts, NeverCrashTheEngine) {
  const std::vector<BYTE> font = FileBytes(kLiberationSans);
  // Keeps the truncation lengths of Damaged within the file and catches a missing file.
  ASSERT_GT(font.size(), 10000u);
  int realized = 0;
  CheckVariants(Damaged(font), "damaged_", 0, &realized);
  // Enough of them still open as faces for the glyph paths to be tried.
  EXPECT_GT(realized, 20);
}

// The copies lie in the collection header: the member count at byte 8 set to all ones or zero, and
// a member offset at byte 16 moved past the end.
TEST(DamagedFonts, CollectionHeadersThatLie) {
  const std::vector<BYTE> ttc = FileBytes(kMicroHei);
  ASSERT_GT(ttc.size(), 64u * 1024);
  std::vector<Variant> variants;
  variants.push_back({"first 64 KB", std::vector<BYTE>(ttc.begin(), ttc.begin() + 64 * 1024)});
  Variant many{"four billion members", ttc};
  PutBig32(&many.bytes, 8, 0xFFFFFFFFu);
  variants.push_back(std::move(many));
  Variant far{"member beyond the end", ttc};
  PutBig32(&far.bytes, 16, 0x7FFFFFF0u);
  variants.push_back(std::move(far));
  Variant none{"no members", ttc};
  PutBig32(&none.bytes, 8, 0);
  variants.push_back(std::move(none));
  int realized = 0;
  // Every variant asks for member 1.
  CheckVariants(variants, "damaged_ttc_", 1, &realized);
  EXPECT_LE(realized, 1);  // only the copy whose member 1 is intact may open
}

}  // namespace
