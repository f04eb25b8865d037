// Font objects: a face of a TrueType or OpenType file realized at one
// transform for one device. Files are read once per path and faces opened
// once per member; both stay for the life of the process, as installed fonts
// do, so a driver may keep the file pointer it was given until its job ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <string>
#include <tuple>

#include "font_internal.h"
#include "win/error.h"

#include FT_TRUETYPE_TABLES_H

namespace mfp::ddi {
namespace {

// Largest font file the engine reads; the biggest collections in use stay
// well below it.
constexpr off_t kMaxFontFileBytes = off_t{256} << 20;
// Largest em the engine realizes, in device pixels, either way: beyond it a
// single glyph bitmap would run to hundreds of megabytes.
constexpr double kMaxEmPixels = 32768;

// What makes two realizations draw the same glyphs: the file and member, the
// transform's 2 x 2 part (its offset moves no glyph), the simulations, the
// face name and the resolution.
using RealizationKey = std::tuple<std::string, ULONG, FLOATL, FLOATL, FLOATL, FLOATL, FLONG, std::u16string, LONG>;

// A realization's identifier and the glyphs its font objects share.
struct Realization {
  ULONG uniq = 0;
  GlyphCache* cache = nullptr;
};

struct FontTables {
  std::mutex lock;
  FT_Library library = nullptr;
  FT_Error libraryError = 0;
  std::map<std::string, std::shared_ptr<const std::vector<BYTE>>> files;
  std::map<std::pair<std::string, ULONG>, std::unique_ptr<FontFace>> faces;
  std::map<RealizationKey, Realization> realizations;
  ULONG nextUniq = 1;
  ULONG_PTR nextTTUniq = 1;
  std::set<const EngineFont*> live;
};

FontTables& Tables() {
  static auto* tables = new FontTables;  // never destroyed: faces outlive static destruction order
  return *tables;
}

DWORD ErrorOfErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_READ_FAULT;
  }
}

// Reads the whole file at `path`; 0 or the error code.
DWORD ReadFontFile(const std::string& path, std::shared_ptr<const std::vector<BYTE>>* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrorOfErrno(errno);
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) return ErrorOfErrno(errno);
  if (!S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxFontFileBytes) return ERROR_INVALID_DATA;
  auto bytes = std::make_shared<std::vector<BYTE>>();
  try {
    bytes->resize(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  std::size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? ERROR_INVALID_DATA : ErrorOfErrno(errno);  // the file shrank under us
    done += static_cast<std::size_t>(n);
  }
  *out = std::move(bytes);
  return 0;
}

bool HasTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  return FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0;
}

// The face `member` of the file at canonical path `path`, opened on first
// use. NULL with the error in `*error`. Called with the tables locked.
FontFace* OpenFace(FontTables& t, const std::string& path, ULONG member, DWORD* error) {
  auto found = t.faces.find({path, member});
  if (found != t.faces.end()) return found->second.get();
  if (!t.library && t.libraryError == 0) t.libraryError = FT_Init_FreeType(&t.library);
  if (!t.library) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  std::shared_ptr<const std::vector<BYTE>> file;
  if (auto f = t.files.find(path); f != t.files.end()) {
    file = f->second;
  } else if (const DWORD e = ReadFontFile(path, &file); e != 0) {
    *error = e;
    return nullptr;
  }
  const auto* data = reinterpret_cast<const FT_Byte*>(file->data());
  const auto size = static_cast<FT_Long>(file->size());
  // FreeType reads the top bits of the index as a variation instance; only
  // plain members are offered.
  FT_Face probe = nullptr;
  if (FT_New_Memory_Face(t.library, data, size, -1, &probe) != 0) {
    *error = ERROR_INVALID_DATA;
    return nullptr;
  }
  const FT_Long members = probe->num_faces;
  FT_Done_Face(probe);
  if (member > 0xFFFF || static_cast<FT_Long>(member) >= members) {
    *error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  FT_Face ft = nullptr;
  if (FT_New_Memory_Face(t.library, data, size, static_cast<FT_Long>(member), &ft) != 0) {
    *error = ERROR_INVALID_DATA;
    return nullptr;
  }
  auto face = std::make_unique<FontFace>();
  face->ft = ft;
  face->glyf = HasTable(ft, FT_MAKE_TAG('g', 'l', 'y', 'f')) && HasTable(ft, FT_MAKE_TAG('l', 'o', 'c', 'a'));
  const bool cff = HasTable(ft, FT_MAKE_TAG('C', 'F', 'F', ' ')) || HasTable(ft, FT_MAKE_TAG('C', 'F', 'F', '2'));
  // Only outline faces with a usable em are realized: bitmap-only and
  // non-sfnt files are not what the engine offers drivers.
  if (!FT_IS_SFNT(ft) || !FT_IS_SCALABLE(ft) || (!face->glyf && !cff) || ft->units_per_EM < 16 ||
      ft->units_per_EM > 16384 || ft->num_glyphs <= 0) {
    FT_Done_Face(ft);
    *error = ERROR_INVALID_DATA;
    return nullptr;
  }
  face->vmtx = HasTable(ft, FT_MAKE_TAG('v', 'h', 'e', 'a')) && HasTable(ft, FT_MAKE_TAG('v', 'm', 't', 'x')) &&
               FT_HAS_VERTICAL(ft);
  if (!ft->charmap) FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL);
  face->symbol = ft->charmap && ft->charmap->encoding == FT_ENCODING_MS_SYMBOL;
  if (ft->charmap) {
    FT_UInt glyph = 0;
    FT_ULong c = FT_Get_First_Char(ft, &glyph);
    if (glyph != 0 && c <= 0xFFFF) {
      face->firstChar = face->lastChar = static_cast<WCHAR>(c);
      for (c = FT_Get_Next_Char(ft, c, &glyph); glyph != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(ft, c, &glyph))
        face->lastChar = static_cast<WCHAR>(c);
    }
  }
  face->file = file;
  face->ttUniq = t.nextTTUniq++;
  t.files.emplace(path, std::move(file));
  FontFace* result = face.get();
  t.faces.emplace(std::make_pair(path, member), std::move(face));
  return result;
}

bool Finite(const XFORML& m) {
  return std::isfinite(m.eM11) && std::isfinite(m.eM12) && std::isfinite(m.eM21) && std::isfinite(m.eM22) &&
         std::isfinite(m.eDx) && std::isfinite(m.eDy);
}

FT_Fixed Fixed16(double v) { return static_cast<FT_Fixed>(std::llround(v * 65536.0)); }

void Fail(DWORD error) { SetLastError(error); }

}  // namespace

EngineFont* FindFont(FONTOBJ* pfo) {
  if (!pfo) return nullptr;
  FontTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  auto* font = reinterpret_cast<EngineFont*>(pfo);
  return t.live.count(font) ? font : nullptr;
}

FONTOBJ* CreateFont(const FontRequest& request) {
  if (!request.path || !*request.path || request.resolution <= 0 || !Finite(request.xform)) {
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  char* resolved = realpath(request.path, nullptr);
  if (!resolved) {
    Fail(ErrorOfErrno(errno));
    return nullptr;
  }
  const std::string path(resolved);
  std::free(resolved);

  const XFORML& m = request.xform;
  const FLONG sims = request.flSim & (FO_SIM_BOLD | FO_SIM_ITALIC | FO_VERT_FACE);
  std::u16string faceName;
  for (const WCHAR* p = request.faceName; p && *p && faceName.size() < 1024; ++p) faceName += *p;

  FontTables& t = Tables();
  std::unique_lock<std::mutex> hold(t.lock);
  DWORD error = 0;
  FontFace* face = OpenFace(t, path, request.member, &error);
  if (!face) {
    hold.unlock();
    Fail(error);
    return nullptr;
  }
  const double upem = face->ft->units_per_EM;
  // Images of the design x and y axes, in device pixels per em.
  const double emWidth = std::hypot(double{m.eM11}, double{m.eM12}) * upem;
  const double emHeight = std::hypot(double{m.eM21}, double{m.eM22}) * upem;
  if (emWidth > kMaxEmPixels || emHeight > kMaxEmPixels) {
    hold.unlock();
    Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const RealizationKey key{path, request.member, m.eM11, m.eM12, m.eM21, m.eM22, sims, faceName, request.resolution};
  auto [slot, fresh] = t.realizations.try_emplace(key);
  if (fresh) {
    GlyphCache* cache = NewGlyphCache(face);
    if (!cache) {
      t.realizations.erase(slot);
      hold.unlock();
      Fail(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    slot->second = {t.nextUniq++, cache};
  }
  const Realization realization = slot->second;
  hold.unlock();

  auto font = std::unique_ptr<EngineFont>(new (std::nothrow) EngineFont());
  if (!font) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  font->face = face;
  font->cache = realization.cache;
  font->xform = m;
  font->bold = sims & FO_SIM_BOLD;
  font->italic = sims & FO_SIM_ITALIC;
  font->vertical = sims & FO_VERT_FACE;
  // Outlines are loaded at a whole pixel size near the larger em side and
  // carried to the device by what is left of the transform; an upright
  // font of a whole pixel size needs no transform at all.
  font->ppem = std::max<FT_Long>(1, std::lround(std::max(emWidth, emHeight)));
  const double s = upem / static_cast<double>(font->ppem);
  font->matrix.xx = Fixed16(s * m.eM11);
  font->matrix.xy = Fixed16(-s * m.eM21);
  font->matrix.yx = Fixed16(-s * m.eM12);
  font->matrix.yy = Fixed16(s * m.eM22);
  font->baselineScale = s * std::hypot(double{m.eM11}, double{m.eM12});
  font->ascentScale = s * std::hypot(double{m.eM21}, double{m.eM22});

  {
    std::lock_guard<std::mutex> faceHold(face->lock);
    if (!BuildIfiMetrics(*face, faceName.empty() ? nullptr : faceName.c_str(), sims & FO_VERT_FACE, &font->ifi)) {
      Fail(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  if (font->vertical) {
    // The em box sits in the middle of the face's ascent and descent; with
    // an ascent and descent that add up to the em, its top is the ascent.
    const auto* ifi = reinterpret_cast<const IFIMETRICS*>(font->ifi.get());
    font->emTop = (static_cast<double>(ifi->fwdWinAscender) - ifi->fwdWinDescender + upem) / 2;
    font->cellHeight = static_cast<double>(ifi->fwdWinAscender) + ifi->fwdWinDescender;
  }
  font->pxo = CreateXform(m);
  if (!font->pxo) {
    Fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  FT_Face ft = face->ft;
  FONTOBJ& fo = font->obj;
  fo.iUniq = realization.uniq;
  fo.iFace = request.member + 1;
  double maxAdvance = ft->max_advance_width;
  if (font->vertical) {
    // Turned glyphs advance by the face's vertical advances, or by its
    // ascent and descent.
    const auto* vhea = static_cast<const TT_VertHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_VHEA));
    if (face->vmtx && vhea) maxAdvance = std::max(maxAdvance, static_cast<double>(vhea->advance_Height_Max));
    else maxAdvance = std::max(maxAdvance, font->cellHeight);
  }
  maxAdvance += font->bold ? upem / 32 : 0;
  fo.cxMax = static_cast<ULONG>(std::ceil(maxAdvance * emWidth / upem));
  fo.flFontType = (face->glyf ? FO_TYPE_TRUETYPE : FO_TYPE_OPENTYPE) | sims;
  fo.iTTUniq = face->ttUniq;
  fo.iFile = face->ttUniq;
  fo.sizLogResPpi = {request.resolution, request.resolution};
  fo.ulStyleSize = static_cast<ULONG>(std::lround(emHeight * 72.0 / request.resolution));
  fo.pvProducer = font.get();

  hold.lock();
  t.live.insert(font.get());
  return &font.release()->obj;
}

void DeleteFont(FONTOBJ* pfo) {
  if (!pfo) return;
  FontTables& t = Tables();
  {
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.live.erase(reinterpret_cast<EngineFont*>(pfo)) == 0) return;
  }
  auto* font = reinterpret_cast<EngineFont*>(pfo);
  DeleteXform(font->pxo);
  delete font;
}

}  // namespace mfp::ddi

using mfp::ddi::EngineFont;
using mfp::ddi::FindFont;

extern "C" IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo) {
  EngineFont* font = FindFont(pfo);
  return font ? reinterpret_cast<IFIMETRICS*>(font->ifi.get()) : nullptr;
}

extern "C" XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  EngineFont* font = FindFont(pfo);
  return font ? font->pxo : nullptr;
}

extern "C" PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  if (pcjFile) *pcjFile = 0;
  EngineFont* font = FindFont(pfo);
  // An OpenType face with PostScript outlines has no TrueType file to give.
  if (!font || !font->face->glyf) return nullptr;
  const std::vector<BYTE>& file = *font->face->file;
  if (pcjFile) *pcjFile = static_cast<ULONG>(file.size());
  return const_cast<BYTE*>(file.data());
}
