// Fonts and strings of the engine made from the faces installed here, with
// FreeType opened on its own beside them to say what the faces hold.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ddi/text.h"

inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
inline const char* const kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A folder of this test process alone (its fresh Windows root), for font
// files the tests write.
inline std::string ScratchDir() {
  const char* root = std::getenv("MFP_WINDIR");
  return root && *root ? root : testing::TempDir();
}

struct FontDeleter {
  void operator()(FONTOBJ* pfo) const { mfp::ddi::DeleteFont(pfo); }
};
struct StringDeleter {
  void operator()(STROBJ* pstro) const { mfp::ddi::DeleteString(pstro); }
};
using FontPtr = std::unique_ptr<FONTOBJ, FontDeleter>;
using StringPtr = std::unique_ptr<STROBJ, StringDeleter>;

// The transform of an em of `em` device pixels turned `degrees`
// counter-clockwise on the page, for a face of `upem` design units.
inline XFORML EmXform(double em, double degrees = 0, double upem = 2048) {
  const double s = em / upem, a = degrees * 3.14159265358979323846 / 180;
  const double c = std::abs(std::cos(a)) < 1e-12 ? 0 : std::cos(a), n = std::abs(std::sin(a)) < 1e-12 ? 0 : std::sin(a);
  return XFORML{static_cast<FLOATL>(s * c), static_cast<FLOATL>(-s * n), static_cast<FLOATL>(s * n),
                static_cast<FLOATL>(s * c), 0, 0};
}

inline FontPtr MakeFont(const char* path, const XFORML& xform, FLONG sims = 0, ULONG member = 0,
                        const WCHAR* faceName = nullptr, LONG resolution = 600) {
  return FontPtr(mfp::ddi::CreateFont({path, member, xform, sims, faceName, resolution}));
}

inline std::u16string IfiName(const IFIMETRICS* ifi, PTRDIFF offset) {
  return std::u16string(reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + offset));
}

inline GLYPHDATA* Glyph(FONTOBJ* pfo, HGLYPH hg) {
  PVOID out = nullptr;
  if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &out) != 1) return nullptr;
  return static_cast<GLYPHDATA*>(out);
}

inline bool Ink(const GLYPHBITS* gb, LONG x, LONG y) {
  const LONG row = (gb->sizlBitmap.cx + 7) / 8;
  return (gb->aj[y * row + x / 8] >> (7 - x % 8)) & 1;
}

// A FreeType face of its own for the test, closed with the fixture.
class FreeTypeFace {
 public:
  explicit FreeTypeFace(const char* path, FT_Long member = 0) {
    if (FT_Init_FreeType(&library_) == 0) FT_New_Face(library_, path, member, &face_);
  }
  ~FreeTypeFace() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  FT_Face get() const { return face_; }
  FT_Face operator->() const { return face_; }
  HGLYPH Index(FT_ULong c) const { return FT_Get_Char_Index(face_, c); }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// A white 1-bit page (or another format) for the engine to draw text on.
class Page {
 public:
  Page(LONG cx, LONG cy, ULONG format = BMF_1BPP) {
    bitmap_ = EngCreateBitmap({cx, cy}, 0, format, BMF_TOPDOWN, nullptr);
    so_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap_));
    if (so_) std::memset(so_->pvBits, 0xFF, so_->cjBits);
  }
  ~Page() { EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_)); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  SURFOBJ* so() const { return so_; }
  // 1-bit pages: the pixel at (x, y) is black.
  bool Black(LONG x, LONG y) const {
    const BYTE* row = static_cast<const BYTE*>(so_->pvScan0) + y * so_->lDelta;
    return !((row[x >> 3] >> (7 - (x & 7))) & 1);
  }
  // The bounds of the ink within rows [top, bottom); empty when there is none.
  RECTL InkBox(LONG top, LONG bottom) const {
    RECTL r{so_->sizlBitmap.cx, bottom, 0, top};
    for (LONG y = top; y < bottom; ++y)
      for (LONG x = 0; x < so_->sizlBitmap.cx; ++x)
        if (Black(x, y)) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r;
  }

 private:
  HBITMAP bitmap_ = nullptr;
  SURFOBJ* so_ = nullptr;
};
