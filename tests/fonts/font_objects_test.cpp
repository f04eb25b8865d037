// Font objects: realization, metrics and names, identifiers, the face file,
// and refusals of what cannot be realized.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>


#include "fonts_fixture.h"
#include "win/error.h"

namespace {

// Reads the whole file as raw bytes, giving an empty vector when it cannot be opened.
std::vector<BYTE> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One realization to check: em in pixels, counter-clockwise turn, and the transform class the
// engine should report back.
struct Realization {
  double em;
  double degrees;
  ULONG complexity;  // what XFORMOBJ_iGetXform reports
};

// For each realization the engine's metrics and names are compared with FreeType's own reading of
// the same file, in design units, so they must not change with size or angle.
TEST(FontObjects, DejaVuSansMetricsAndNamesAtSeveralSizesAndAngles) {
  FreeTypeFace ft(kDejaVuSans);
  ASSERT_TRUE(ft.get());
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  // The 2048-pixel em on a 2048-unit face makes a scale of exactly 1, hence GX_IDENTITY; an
  // upright 50 pixels is only a scale, and any turn makes the transform general.
  for (const Realization& r : {Realization{50, 0, GX_SCALE}, Realization{100, 90, GX_GENERAL},
                               Realization{417, 30, GX_GENERAL}, Realization{2048, 0, GX_IDENTITY}}) {
    SCOPED_TRACE(testing::Message() << r.em << " px at " << r.degrees << " degrees");
    const XFORML m = EmXform(r.em, r.degrees);
    FontPtr font = MakeFont(kDejaVuSans, m);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->flFontType, FLONG{FO_TYPE_TRUETYPE});
    // MakeFont asks for 600 dpi unless told otherwise.
    EXPECT_EQ(font->sizLogResPpi.cx, 600);
    EXPECT_EQ(font->sizLogResPpi.cy, 600);
    // The style size in points at 600 dpi: 50 px gives 50 * 72 / 600 = 6, and 417 px gives 50.04,
    // rounded to 50.
    EXPECT_EQ(font->ulStyleSize, static_cast<ULONG>(std::lround(r.em * 72 / 600)));
    // FreeType's maximum advance in design units, scaled to pixels by em / 2048; it must agree
    // within one pixel even when the face is turned.
    EXPECT_NEAR(font->cxMax, ft->max_advance_width * r.em / 2048, 1.0);

    IFIMETRICS* ifi = FONTOBJ_pifi(font.get());
    ASSERT_NE(ifi, nullptr);
    EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
    EXPECT_EQ(IfiName(ifi, ifi->dpwszFaceName), u"DejaVu Sans");
    EXPECT_EQ(IfiName(ifi, ifi->dpwszFamilyName), u"DejaVu Sans");
    EXPECT_EQ(IfiName(ifi, ifi->dpwszStyleName), u"Book");
    EXPECT_FALSE(IfiName(ifi, ifi->dpwszUniqueName).empty());
    // Each name lies past the fixed structure, and its two-byte characters end strictly before
    // cjThis.
    for (PTRDIFF at : {ifi->dpwszFamilyName, ifi->dpwszStyleName, ifi->dpwszFaceName, ifi->dpwszUniqueName}) {
      EXPECT_GE(at, static_cast<PTRDIFF>(sizeof(IFIMETRICS)));
      EXPECT_LT(at + 2 * static_cast<PTRDIFF>(IfiName(ifi, at).size()), static_cast<PTRDIFF>(ifi->cjThis));
    }
    EXPECT_TRUE(ifi->flInfo & FM_INFO_TECH_TRUETYPE);
    EXPECT_FALSE(ifi->flInfo & FM_INFO_CONSTANT_WIDTH);
    EXPECT_EQ(ifi->fsSelection & (FM_SEL_BOLD | FM_SEL_ITALIC), 0);
    // These values are the design-unit values of the OS/2 table and of FreeType's face, unscaled,
    // for every realization.
    EXPECT_EQ(ifi->fwdWinAscender, os2->usWinAscent);
    EXPECT_EQ(ifi->fwdWinDescender, os2->usWinDescent);
    EXPECT_EQ(ifi->fwdTypoAscender, os2->sTypoAscender);
    EXPECT_EQ(ifi->fwdTypoDescender, os2->sTypoDescender);
    EXPECT_EQ(ifi->fwdAveCharWidth, os2->xAvgCharWidth);
    EXPECT_EQ(ifi->fwdMaxCharInc, ft->max_advance_width);
    EXPECT_EQ(ifi->fwdUnderscorePosition, ft->underline_position);
    EXPECT_EQ(ifi->fwdStrikeoutSize, os2->yStrikeoutSize);
    EXPECT_GT(ifi->fwdCapHeight, ifi->fwdXHeight);
    EXPECT_GT(ifi->fwdXHeight, 0);
    EXPECT_EQ(ifi->rclFontBox.left, ft->bbox.xMin);
    EXPECT_EQ(ifi->rclFontBox.top, ft->bbox.yMax);
    // The character range runs from 0x20 to 0xFF, with 0x20 as the break character.
    EXPECT_EQ(ifi->wcFirstChar, 0x20);
    EXPECT_EQ(ifi->chLastChar, 0xFF);
    EXPECT_EQ(ifi->wcBreakChar, 0x20);

    XFORML got{};
    XFORMOBJ* pxo = FONTOBJ_pxoGetXform(font.get());
    ASSERT_NE(pxo, nullptr);
    // The engine reports the requested matrix unchanged, entry by entry, not a recomputed one.
    EXPECT_EQ(XFORMOBJ_iGetXform(pxo, &got), r.complexity);
    EXPECT_EQ(got.eM11, m.eM11);
    EXPECT_EQ(got.eM12, m.eM12);
    EXPECT_EQ(got.eM21, m.eM21);
    EXPECT_EQ(got.eM22, m.eM22);
  }
}

// The bold face is opened by its path, since the fixture names only the regular faces.
TEST(FontObjects, BoldAndMonospacedFacesSayWhatTheyAre) {
  FontPtr bold = MakeFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", EmXform(100));
  FontPtr mono = MakeFont(kDejaVuMono, EmXform(100));
  ASSERT_TRUE(bold && mono);
  EXPECT_TRUE(FONTOBJ_pifi(bold.get())->fsSelection & FM_SEL_BOLD);
  EXPECT_EQ(FONTOBJ_pifi(bold.get())->usWinWeight, 700);
  EXPECT_TRUE(FONTOBJ_pifi(mono.get())->flInfo & FM_INFO_CONSTANT_WIDTH);
  // The low two bits of the pitch-and-family byte hold 1, the Windows value for fixed pitch.
  EXPECT_EQ(FONTOBJ_pifi(mono.get())->jWinPitchAndFamily & 0x03, 0x01);
}

// iUniq identifies one realization, while iTTUniq identifies the file and its member, whatever the
// realization.
TEST(FontObjects, IdentifiersFollowTheRealizationAndTheFile) {
  const WCHAR arial[] = u"Arial";
  FontPtr a = MakeFont(kDejaVuSans, EmXform(100));
  FontPtr same = MakeFont(kDejaVuSans, EmXform(100));
  ASSERT_TRUE(a && same);
  EXPECT_EQ(a->iUniq, same->iUniq);
  EXPECT_EQ(a->iTTUniq, same->iTTUniq);
  // A realization made again after the first is gone keeps its identifier.
  const ULONG uniq = a->iUniq;
  a.reset();
  a = MakeFont(kDejaVuSans, EmXform(100));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->iUniq, uniq);

  // The transform's offset moves no glyph: the realization is the same.
  XFORML moved = EmXform(100);
  moved.eDx = 250;
  moved.eDy = -40;
  FontPtr offset = MakeFont(kDejaVuSans, moved);
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->iUniq, a->iUniq);

  // Each differs from `a` in one input: em size, angle, bold, italic, face name or resolution.
  FontPtr others[] = {MakeFont(kDejaVuSans, EmXform(101)),
                      MakeFont(kDejaVuSans, EmXform(100, 90)),
                      MakeFont(kDejaVuSans, EmXform(100), FO_SIM_BOLD),
                      MakeFont(kDejaVuSans, EmXform(100), FO_SIM_ITALIC),
                      MakeFont(kDejaVuSans, EmXform(100), 0, 0, arial),
                      MakeFont(kDejaVuSans, EmXform(100), 0, 0, nullptr, 300)};
  for (const FontPtr& other : others) {
    ASSERT_TRUE(other);
    EXPECT_NE(other->iUniq, a->iUniq);
    EXPECT_EQ(other->iTTUniq, a->iTTUniq);  // the same file and member
  }
  // Every pair among them must differ too, not only each from `a`.
  for (std::size_t i = 0; i < std::size(others); ++i)
    for (std::size_t j = i + 1; j < std::size(others); ++j) EXPECT_NE(others[i]->iUniq, others[j]->iUniq);

  FontPtr liberation = MakeFont(kLiberationSans, EmXform(100));
  FontPtr hei0 = MakeFont(kMicroHei, EmXform(100), 0, 0);
  FontPtr hei1 = MakeFont(kMicroHei, EmXform(100), 0, 1);
  ASSERT_TRUE(liberation && hei0 && hei1);
  EXPECT_NE(liberation->iTTUniq, a->iTTUniq);
  // Two members of one collection get different file identifiers even though they share the file.
  EXPECT_NE(hei0->iTTUniq, hei1->iTTUniq);
  EXPECT_NE(hei0->iTTUniq, a->iTTUniq);
}

TEST(FontObjects, SimulationsAndFaceNames) {
  const WCHAR arial[] = u"Arial";
  FontPtr styled = MakeFont(kDejaVuSans, EmXform(100), FO_SIM_BOLD | FO_SIM_ITALIC | FO_EM_HEIGHT, 0, arial);
  FontPtr vertical = MakeFont(kDejaVuSans, EmXform(100), FO_VERT_FACE);
  FontPtr verticalNamed = MakeFont(kDejaVuSans, EmXform(100), FO_VERT_FACE, 0, arial);
  ASSERT_TRUE(styled && vertical && verticalNamed);
  // Only the simulations and the vertical flag reach the font type.
  EXPECT_EQ(styled->flFontType, FLONG{FO_TYPE_TRUETYPE | FO_SIM_BOLD | FO_SIM_ITALIC});
  EXPECT_EQ(vertical->flFontType, FLONG{FO_TYPE_TRUETYPE | FO_VERT_FACE});
  const IFIMETRICS* ifi = FONTOBJ_pifi(styled.get());
  EXPECT_EQ(IfiName(ifi, ifi->dpwszFaceName), u"Arial");
  EXPECT_EQ(IfiName(ifi, ifi->dpwszFamilyName), u"DejaVu Sans");
  ifi = FONTOBJ_pifi(vertical.get());
  // A vertical face gets an '@' before its face name, whether that name is its own or the one
  // requested; the family name stays plain.
  EXPECT_EQ(IfiName(ifi, ifi->dpwszFaceName), u"@DejaVu Sans");
  EXPECT_EQ(IfiName(ifi, ifi->dpwszFamilyName), u"DejaVu Sans");
  ifi = FONTOBJ_pifi(verticalNamed.get());
  EXPECT_EQ(IfiName(ifi, ifi->dpwszFaceName), u"@Arial");
}

TEST(FontObjects, TrueTypeFileIsTheWholeFileCollectionsIncluded) {
  const std::vector<BYTE> ttc = FileBytes(kMicroHei);
  const std::vector<BYTE> ttf = FileBytes(kDejaVuSans);
  ASSERT_GT(ttc.size(), 12u);
  FontPtr member1 = MakeFont(kMicroHei, EmXform(100), 0, 1);
  FontPtr member0 = MakeFont(kMicroHei, EmXform(50), 0, 0);
  FontPtr single = MakeFont(kDejaVuSans, EmXform(100));
  ASSERT_TRUE(member1 && member0 && single);

  ULONG size = 0;
  auto* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(member1.get(), &size));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(size, ttc.size());
  // The bytes begin with the collection's own tag, so the whole collection is handed out, not the
  // slice of the requested member.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file), 4), "ttcf");
  EXPECT_TRUE(std::equal(ttc.begin(), ttc.end(), file));
  // The file is read once: both members hand out the same bytes.
  ULONG size0 = 0;
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(member0.get(), &size0), file);
  EXPECT_EQ(size0, size);

  const IFIMETRICS* ifi0 = FONTOBJ_pifi(member0.get());
  const IFIMETRICS* ifi1 = FONTOBJ_pifi(member1.get());
  // The two members have different face names, and member 1's is the family name FreeType reads
  // for index 1.
  EXPECT_NE(IfiName(ifi0, ifi0->dpwszFaceName), IfiName(ifi1, ifi1->dpwszFaceName));
  FreeTypeFace ft1(kMicroHei, 1);
  ASSERT_TRUE(ft1.get());
  std::u16string family;
  // Widens each byte to one UTF-16 unit, which gives the right name only for an ASCII family name.
  for (const char* p = ft1->family_name; *p; ++p) family += static_cast<char16_t>(*p);
  EXPECT_EQ(IfiName(ifi1, ifi1->dpwszFaceName), family);

  ULONG single_size = 0;
  auto* single_file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(single.get(), &single_size));
  ASSERT_NE(single_file, nullptr);
  // A single face hands out exactly its file's bytes too.
  ASSERT_EQ(single_size, ttf.size());
  EXPECT_TRUE(std::equal(ttf.begin(), ttf.end(), single_file));

  // A driver keeps the pointer for its whole job, past the font object.
  member1.reset();
  member0.reset();
  // The bytes must still read back equal after both font objects sharing them are deleted.
  EXPECT_TRUE(std::equal(ttc.begin(), ttc.end(), file));
}

// Each request is refused with a null object and its own last error, cleared first so no earlier
// error is seen.
TEST(FontObjects, RefusalsSetTheLastError) {
  const std::string dir = ScratchDir();
  const std::string text = dir + "/not_a_font.ttf";
  {
    std::ofstream out(text);
    out << "This is a letter, not a font file.\n";
  }
  const std::string empty = dir + "/empty_font.ttf";
  { std::ofstream out(empty); }
  // A NaN matrix entry, for the non-finite transform.
  const FLOATL nan = std::nanf("");
  struct Refusal {
    const char* what;
    mfp::ddi::FontRequest request;
    DWORD error;
  };
  // The em limit holds per axis: the wide case scales x by 40000 / 2048, an em of 40000 pixels
  // across, while its 0.05 in y gives only 102.4 pixels; 32769 pixels is refused while 32768 is
  // realized.
  const Refusal refusals[] = {
      {"missing file", {"/usr/share/fonts/truetype/none/Missing.ttf", 0, EmXform(100), 0, nullptr, 600},
       ERROR_FILE_NOT_FOUND},
      {"no path", {nullptr, 0, EmXform(100), 0, nullptr, 600}, ERROR_INVALID_PARAMETER},
      {"text file", {text.c_str(), 0, EmXform(100), 0, nullptr, 600}, ERROR_INVALID_DATA},
      {"empty file", {empty.c_str(), 0, EmXform(100), 0, nullptr, 600}, ERROR_INVALID_DATA},
      {"directory", {"/usr/share/fonts", 0, EmXform(100), 0, nullptr, 600}, ERROR_INVALID_DATA},
      {"member beyond the collection", {kMicroHei, 2, EmXform(100), 0, nullptr, 600}, ERROR_INVALID_PARAMETER},
      {"member of a single face", {kDejaVuSans, 1, EmXform(100), 0, nullptr, 600}, ERROR_INVALID_PARAMETER},
      {"em above 32768 pixels", {kDejaVuSans, 0, EmXform(32769), 0, nullptr, 600}, ERROR_INVALID_PARAMETER},
      {"wide em above 32768 pixels", {kDejaVuSans, 0, {40000.0f / 2048, 0, 0, 0.05f, 0, 0}, 0, nullptr, 600},
       ERROR_INVALID_PARAMETER},
      {"transform not finite", {kDejaVuSans, 0, {nan, 0, 0, 0.05f, 0, 0}, 0, nullptr, 600}, ERROR_INVALID_PARAMETER},
      {"no resolution", {kDejaVuSans, 0, EmXform(100), 0, nullptr, 0}, ERROR_INVALID_PARAMETER},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    SetLastError(0);
    // CreateFont is called directly so that each request can carry a null path or zero resolution.
    FontPtr font(mfp::ddi::CreateFont(r.request));
    EXPECT_FALSE(font);
    EXPECT_EQ(GetLastError(), r.error);
  }
  // The largest em offered is realized.
  EXPECT_TRUE(MakeFont(kDejaVuSans, EmXform(32768)));
}

TEST(FontObjects, ForeignObjectsAreRefused) {
  // A zeroed object the engine never made; every service must refuse it.
  FONTOBJ foreign{};
  HGLYPH hg = 36;
  PVOID glyph = nullptr;
  // Starts at 77 so the check below shows the refusal sets it to zero.
  ULONG size = 77;
  POINTFIX advance{};
  const WCHAR text[] = u"A";
  const POINTL origin{0, 0};
  EXPECT_EQ(FONTOBJ_pifi(&foreign), nullptr);
  EXPECT_EQ(FONTOBJ_pifi(nullptr), nullptr);
  EXPECT_EQ(FONTOBJ_pxoGetXform(&foreign), nullptr);
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(&foreign, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(FONTOBJ_cGetGlyphs(&foreign, FO_GLYPHBITS, 1, &hg, &glyph), 0u);
  EXPECT_FALSE(mfp::ddi::GetAdvances(&foreign, text, 1, FALSE, &advance));
  EXPECT_EQ(mfp::ddi::CreateString(&foreign, text, 1, &origin, 0, FALSE), nullptr);
  // Deleting an object the engine did not make must leave it untouched.
  mfp::ddi::DeleteFont(&foreign);  // not ours: left alone
  // A deleted font is foreign from then on.
  FONTOBJ* gone = mfp::ddi::CreateFont({kDejaVuSans, 0, EmXform(100), 0, nullptr, 600});
  ASSERT_NE(gone, nullptr);
  mfp::ddi::DeleteFont(gone);
  // The pointer once held a live font, yet the metrics call now refuses it.
  EXPECT_EQ(FONTOBJ_pifi(gone), nullptr);
}

}  // namespace
