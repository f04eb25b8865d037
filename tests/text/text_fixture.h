// A job through the driver module with fonts and strings made by the engine
// stand-in, and helpers to read the text operators back.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "ddi/text.h"
#include "draw_fixture.h"
#include "sfnt_builder.h"
#include "ttfont.h"

using PFN_TextOut = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                             MIX);

inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kLiberationSerif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
inline const std::string kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The units per em of a face file's first face.
inline unsigned UnitsPerEm(const std::string& path) {
  const sfnt::Bytes file = sfnt::ReadFile(path);
  ULONG member = 0, off = 0, len = 0;
  if (!ChooseTTFace(file.data(), static_cast<ULONG>(file.size()), nullptr, 0, &member) ||
      !FindTTTable(file.data(), static_cast<ULONG>(file.size()), member, sfnt::Tag("head"), &off, &len) || len < 20)
    return 0;
  return sfnt::Get16(file, off + 18);
}

class TextTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    textOut_ = Entry<PFN_TextOut>(INDEX_DrvTextOut);
    ASSERT_NE(textOut_, nullptr);
    black_ = mfp::ddi::CreateSolidBrush(0x000000);
    white_ = mfp::ddi::CreateSolidBrush(0xFFFFFF);
  }
  void TearDown() override {
    for (FONTOBJ* f : fonts_) mfp::ddi::DeleteFont(f);
    mfp::ddi::DeleteBrush(black_);
    mfp::ddi::DeleteBrush(white_);
    DrawTest::TearDown();
  }

  static PXLDEVMODE TextRecord(BYTE textMode, WORD nup = 0, WORD renderMode = 0) {
    PXLDEVMODE dm = DrawRecord(renderMode);
    dm.priv.bTextMode = textMode;
    dm.priv.w2Up4Up = nup;
    return dm;
  }

  // A face at `pixels` per em, turned by `degrees` (counter-clockwise on the
  // page) and widened by `widen`.
  FONTOBJ* Font(const std::string& path, double pixels, FLONG sim = 0, const WCHAR* face = nullptr, ULONG member = 0,
                double degrees = 0, double widen = 1) {
    const double s = pixels / UnitsPerEm(path);
    const double c = std::cos(degrees * M_PI / 180), n = std::sin(degrees * M_PI / 180);
    mfp::ddi::FontRequest request{};
    request.path = path.c_str();
    request.member = member;
    // Design x runs along the baseline, design y up the glyph; device y runs
    // down the page.
    request.xform = {static_cast<FLOAT>(widen * s * c), static_cast<FLOAT>(-widen * s * n), static_cast<FLOAT>(s * n),
                     static_cast<FLOAT>(s * c), 0, 0};
    request.flSim = sim;
    request.faceName = face;
    request.resolution = 600;
    FONTOBJ* pfo = mfp::ddi::CreateFont(request);
    EXPECT_NE(pfo, nullptr) << path;
    if (pfo) fonts_.push_back(pfo);
    return pfo;
  }

  // Prints `text` from `origin` with the font's own advances; the call's answer.
  BOOL Print(FONTOBJ* pfo, const std::u16string& text, POINTL origin = {600, 1200}, FLONG accel = 0,
             ULONG batch = 0, RECTL* opaque = nullptr, CLIPOBJ* clip = nullptr) {
    const auto n = static_cast<ULONG>(text.size());
    std::vector<POINTFIX> advances(n);
    EXPECT_TRUE(mfp::ddi::GetAdvances(pfo, text.data(), n, (accel & SO_GLYPHINDEX_TEXTOUT) != 0, advances.data()));
    std::vector<POINTL> origins(n);
    double x = origin.x * 16.0, y = origin.y * 16.0;
    for (ULONG i = 0; i < n; ++i) {
      origins[i] = {static_cast<LONG>(std::lround(x / 16)), static_cast<LONG>(std::lround(y / 16))};
      x += advances[i].x;
      y += advances[i].y;
    }
    STROBJ* pstro = mfp::ddi::CreateString(pfo, text.data(), n, origins.data(), accel, FALSE, batch);
    EXPECT_NE(pstro, nullptr);
    if (!pstro) return FALSE;
    lastOrigins_ = origins;
    POINTL org{0, 0};
    const BOOL ok = textOut_(surface_, pstro, pfo, clip, nullptr, opaque, black_, white_, &org, 0x0D0D);
    mfp::ddi::DeleteString(pstro);
    return ok;
  }

  SURFOBJ* Start(const PXLDEVMODE& dm) { return surface_ = Begin(dm); }

  Ops All() const {
    Ops out;
    for (const auto& op : job_.ops) out.push_back(&op);
    return out;
  }
  std::vector<double> TextCodes(const pxldump::Operator* text) const { return Numbers(text, pxl::Attr::TextData); }
  // The code of a ReadChar and its data.
  static int CharCode(const pxldump::Operator* op) { return static_cast<int>(op->Number(pxl::Attr::CharCode)); }
  // The index of the `nth` operator `code` of the job; the operator count
  // when there is none.
  std::size_t IndexOf(pxl::Op code, int nth = 0) const {
    for (std::size_t i = 0; i < job_.ops.size(); ++i) {
      if (job_.ops[i].info->tag == code && nth-- == 0) return i;
    }
    return job_.ops.size();
  }
  // The bytes of every ReadFontHeader after the operator at `begin`, up to
  // EndFontHeader.
  std::vector<Bytes> Header(std::size_t begin) const {
    std::vector<Bytes> pieces;
    for (std::size_t i = begin + 1; i < job_.ops.size() && job_.ops[i].info->tag != pxl::Op::EndFontHeader; ++i) {
      if (job_.ops[i].info->tag == pxl::Op::ReadFontHeader) pieces.push_back(Data(&job_.ops[i]));
    }
    return pieces;
  }

  PFN_TextOut textOut_ = nullptr;
  SURFOBJ* surface_ = nullptr;
  BRUSHOBJ* black_ = nullptr;
  BRUSHOBJ* white_ = nullptr;
  std::vector<FONTOBJ*> fonts_;
  std::vector<POINTL> lastOrigins_;
};
