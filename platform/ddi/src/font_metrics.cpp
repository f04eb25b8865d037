// The IFIMETRICS record of a face: its metrics in design units from the
// 'head', 'hhea', 'OS/2' and 'post' tables, and its names from the 'name'
// table, stored as UTF-16 after the record.
#include <algorithm>
#include <cstring>
#include <string>

#include "font_internal.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

namespace mfp::ddi {
namespace {

constexpr FT_UShort kNameFamily = 1;
constexpr FT_UShort kNameStyle = 2;
constexpr FT_UShort kNameUnique = 3;
constexpr std::size_t kMaxNameChars = 1024;

// Windows character sets by the 'OS/2' code page bit that announces them,
// most preferred first; a face with none of them counts as ANSI.
struct CharSetBit {
  int bit;
  BYTE charSet;
};
constexpr CharSetBit kCharSets[] = {
    {0, 0},     // Latin 1: ANSI_CHARSET
    {17, 128},  // Japanese: SHIFTJIS_CHARSET
    {18, 134},  // Simplified Chinese: GB2312_CHARSET
    {19, 129},  // Korean: HANGUL_CHARSET
    {20, 136},  // Traditional Chinese: CHINESEBIG5_CHARSET
    {31, 2},    // Symbol: SYMBOL_CHARSET
};

FWORD Fw(long v) { return static_cast<FWORD>(std::clamp<long>(v, -32768, 32767)); }

// Ranks a 'name' record for being read as UTF-16: Windows Unicode records in
// US English first, then other Windows Unicode records, then Unicode-platform
// records. 0: not readable as UTF-16.
int NameRank(const FT_SfntName& n) {
  if (n.platform_id == TT_PLATFORM_MICROSOFT && (n.encoding_id == TT_MS_ID_UNICODE_CS || n.encoding_id == TT_MS_ID_UCS_4))
    return n.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 3 : 2;
  if (n.platform_id == TT_PLATFORM_APPLE_UNICODE) return 1;
  return 0;
}

// The face's name `id` as UTF-16 (big-endian in the table); `fallback`
// (ASCII, from FreeType) when the table has no readable record.
std::u16string FaceNameOf(FT_Face ft, FT_UShort id, const char* fallback) {
  int best = 0;
  FT_SfntName chosen{};
  const FT_UInt count = FT_Get_Sfnt_Name_Count(ft);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName n;
    if (FT_Get_Sfnt_Name(ft, i, &n) != 0 || n.name_id != id || !n.string || n.string_len < 2) continue;
    const int rank = NameRank(n);
    if (rank > best) {
      best = rank;
      chosen = n;
    }
  }
  std::u16string name;
  if (best > 0) {
    for (FT_UInt i = 0; i + 1 < chosen.string_len && name.size() < kMaxNameChars; i += 2) {
      const char16_t c = static_cast<char16_t>((chosen.string[i] << 8) | chosen.string[i + 1]);
      if (c == 0) break;
      name += c;
    }
  }
  if (name.empty() && fallback) {
    for (const char* p = fallback; *p && name.size() < kMaxNameChars; ++p)
      name += static_cast<unsigned char>(*p) < 0x80 ? static_cast<char16_t>(*p) : u'?';
  }
  return name;
}

// The top of glyph `c`'s outline in design units, 0 when the face lacks it.
FWORD GlyphTop(FT_Face ft, FT_ULong c) {
  const FT_UInt g = FT_Get_Char_Index(ft, c);
  if (g == 0 || FT_Load_Glyph(ft, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return 0;
  if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return 0;
  FT_BBox box;
  FT_Outline_Get_CBox(&ft->glyph->outline, &box);
  return Fw(box.yMax);
}

BYTE ByteChar(WCHAR c) { return static_cast<BYTE>(std::min<WCHAR>(c, 0xFF)); }

}  // namespace

IFIMETRICS* BuildIfiMetrics(FontFace& face, const WCHAR* faceName, bool vertical,
                            std::unique_ptr<std::uint64_t[]>* storage) {
  FT_Face ft = face.ft;
  const std::u16string family = FaceNameOf(ft, kNameFamily, ft->family_name);
  const std::u16string style = FaceNameOf(ft, kNameStyle, ft->style_name);
  std::u16string unique = FaceNameOf(ft, kNameUnique, nullptr);
  if (unique.empty()) unique = family + u" " + style;
  std::u16string name = vertical ? u"@" : u"";
  name += faceName ? std::u16string(faceName) : family;

  const std::u16string* names[] = {&family, &style, &name, &unique};
  std::size_t bytes = sizeof(IFIMETRICS);
  for (const std::u16string* n : names) bytes += (n->size() + 1) * sizeof(WCHAR);
  storage->reset(new (std::nothrow) std::uint64_t[(bytes + 7) / 8]());
  if (!*storage) return nullptr;
  BYTE* base = reinterpret_cast<BYTE*>(storage->get());
  auto* ifi = reinterpret_cast<IFIMETRICS*>(base);
  PTRDIFF offsets[4];
  std::size_t at = sizeof(IFIMETRICS);
  for (int i = 0; i < 4; ++i) {
    offsets[i] = static_cast<PTRDIFF>(at);
    std::memcpy(base + at, names[i]->c_str(), (names[i]->size() + 1) * sizeof(WCHAR));
    at += (names[i]->size() + 1) * sizeof(WCHAR);
  }
  ifi->cjThis = static_cast<ULONG>(bytes);
  ifi->dpwszFamilyName = offsets[0];
  ifi->dpwszStyleName = offsets[1];
  ifi->dpwszFaceName = offsets[2];
  ifi->dpwszUniqueName = offsets[3];

  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
  const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HEAD));

  ifi->fwdUnitsPerEm = Fw(ft->units_per_EM);
  ifi->fwdLowestPPEm = head ? Fw(head->Lowest_Rec_PPEM) : 0;
  ifi->fwdMacAscender = Fw(hhea ? hhea->Ascender : ft->ascender);
  ifi->fwdMacDescender = Fw(hhea ? hhea->Descender : ft->descender);
  ifi->fwdMacLineGap = Fw(hhea ? hhea->Line_Gap : 0);
  ifi->fwdMaxCharInc = Fw(ft->max_advance_width);
  ifi->fwdUnderscoreSize = Fw(ft->underline_thickness);
  ifi->fwdUnderscorePosition = Fw(ft->underline_position);
  ifi->lItalicAngle = post ? static_cast<LONG>(post->italicAngle * 10 / 65536) : 0;
  ifi->ptlCaret = {0, 1};
  if (hhea && hhea->caret_Slope_Rise != 0) ifi->ptlCaret = {hhea->caret_Slope_Run, hhea->caret_Slope_Rise};
  ifi->rclFontBox = {static_cast<LONG>(ft->bbox.xMin), static_cast<LONG>(ft->bbox.yMax),
                     static_cast<LONG>(ft->bbox.xMax), static_cast<LONG>(ft->bbox.yMin)};
  ifi->ptlBaseline = {1, 0};
  ifi->ptlAspect = {1, 1};

  WCHAR defaultChar = 0, breakChar = 0x20;
  if (os2) {
    // A face whose Windows ascent and descent are both zero takes them from 'hhea'.
    const bool winMetrics = os2->usWinAscent + os2->usWinDescent > 0;
    ifi->fwdWinAscender = Fw(winMetrics ? os2->usWinAscent : ifi->fwdMacAscender);
    ifi->fwdWinDescender = Fw(winMetrics ? os2->usWinDescent : -ifi->fwdMacDescender);
    ifi->fwdTypoAscender = Fw(os2->sTypoAscender);
    ifi->fwdTypoDescender = Fw(os2->sTypoDescender);
    ifi->fwdTypoLineGap = Fw(os2->sTypoLineGap);
    ifi->fwdAveCharWidth = Fw(os2->xAvgCharWidth);
    ifi->fwdSubscriptXSize = Fw(os2->ySubscriptXSize);
    ifi->fwdSubscriptYSize = Fw(os2->ySubscriptYSize);
    ifi->fwdSubscriptXOffset = Fw(os2->ySubscriptXOffset);
    ifi->fwdSubscriptYOffset = Fw(os2->ySubscriptYOffset);
    ifi->fwdSuperscriptXSize = Fw(os2->ySuperscriptXSize);
    ifi->fwdSuperscriptYSize = Fw(os2->ySuperscriptYSize);
    ifi->fwdSuperscriptXOffset = Fw(os2->ySuperscriptXOffset);
    ifi->fwdSuperscriptYOffset = Fw(os2->ySuperscriptYOffset);
    ifi->fwdStrikeoutSize = Fw(os2->yStrikeoutSize);
    ifi->fwdStrikeoutPosition = Fw(os2->yStrikeoutPosition);
    ifi->usWinWeight = os2->usWeightClass;
    ifi->fsType = os2->fsType;
    if (os2->fsSelection & 0x0001) ifi->fsSelection |= FM_SEL_ITALIC;
    if (os2->fsSelection & 0x0020) ifi->fsSelection |= FM_SEL_BOLD;
    if (os2->fsSelection & 0x0040) ifi->fsSelection |= FM_SEL_REGULAR;
    std::memcpy(ifi->achVendId, os2->achVendID, 4);
    std::memcpy(&ifi->panose, os2->panose, sizeof(ifi->panose));
    if (os2->version >= 1) {
      for (const CharSetBit& cs : kCharSets) {
        if (os2->ulCodePageRange1 & (1UL << cs.bit)) {
          ifi->jWinCharSet = cs.charSet;
          break;
        }
      }
    }
    if (os2->version >= 2) {
      ifi->fwdCapHeight = Fw(os2->sCapHeight);
      ifi->fwdXHeight = Fw(os2->sxHeight);
      defaultChar = os2->usDefaultChar;
      breakChar = os2->usBreakChar;
    }
  } else {
    ifi->fwdWinAscender = ifi->fwdTypoAscender = ifi->fwdMacAscender;
    ifi->fwdWinDescender = Fw(-ifi->fwdMacDescender);
    ifi->fwdTypoDescender = ifi->fwdMacDescender;
    ifi->fwdAveCharWidth = Fw(ft->max_advance_width / 2);
    ifi->fwdStrikeoutSize = ifi->fwdUnderscoreSize;
    ifi->fwdStrikeoutPosition = Fw(ifi->fwdWinAscender / 3);
    ifi->usWinWeight = (ft->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    if (ft->style_flags & FT_STYLE_FLAG_ITALIC) ifi->fsSelection |= FM_SEL_ITALIC;
    if (ft->style_flags & FT_STYLE_FLAG_BOLD) ifi->fsSelection |= FM_SEL_BOLD;
    if (ifi->fsSelection == 0) ifi->fsSelection = FM_SEL_REGULAR;
  }
  // Older 'OS/2' tables carry no cap and x heights: measure 'H' and 'x'.
  if (ifi->fwdCapHeight == 0) ifi->fwdCapHeight = GlyphTop(ft, 'H');
  if (ifi->fwdXHeight == 0) ifi->fwdXHeight = GlyphTop(ft, 'x');

  ifi->wcFirstChar = face.firstChar;
  ifi->wcLastChar = face.lastChar;
  ifi->wcDefaultChar = defaultChar;
  ifi->wcBreakChar = breakChar;
  ifi->chFirstChar = ByteChar(face.firstChar);
  ifi->chLastChar = ByteChar(face.lastChar);
  ifi->chDefaultChar = ByteChar(defaultChar);
  ifi->chBreakChar = ByteChar(breakChar);

  const bool fixed = FT_IS_FIXED_WIDTH(ft);
  // FIXED_PITCH or VARIABLE_PITCH, with the family the PANOSE serif style tells.
  ifi->jWinPitchAndFamily = fixed ? 0x01 | 0x30 : 0x02;
  if (!fixed && ifi->panose.bFamilyType == 2) {
    if (ifi->panose.bSerifStyle >= 11 && ifi->panose.bSerifStyle <= 13) ifi->jWinPitchAndFamily |= 0x20;  // FF_SWISS
    else if (ifi->panose.bSerifStyle >= 2) ifi->jWinPitchAndFamily |= 0x10;                              // FF_ROMAN
  }
  ifi->flInfo = (face.glyf ? FM_INFO_TECH_TRUETYPE : FM_INFO_TECH_OUTLINE_NOT_TRUETYPE) | FM_INFO_ARB_XFORMS |
                FM_INFO_1BPP | FM_INFO_RETURNS_BITMAPS | FM_INFO_UNICODE_COMPLIANT | FM_INFO_RIGHT_HANDED |
                (fixed ? FM_INFO_CONSTANT_WIDTH : 0);
  return ifi;
}

}  // namespace mfp::ddi
