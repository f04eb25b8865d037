// Image lists: same-sized pictures kept at 32 bits per pixel, one below the
// other in one pixel vector, with the transparency of each pixel in its
// alpha byte (0 transparent, 255 opaque). Drawing composes the picture the
// style asks for and hands it to DrawIconEx, which blends by alpha.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "user/commctrl.h"
#include "user_internal.h"
#include "win/error.h"
#include "win/image.h"
#include "win/module.h"

namespace mfp::user {
namespace {

// The upper bound on picture width and height, checked by ImageList_Create and
// ImageList_SetIconSize.
constexpr int kMaxSide = 2048;
// Pixels a list may hold (256 MiB): a bitmap that would take a list past
// this is refused rather than allocated.
constexpr std::size_t kMaxPixels = std::size_t{64} << 20;

// One instance per handle. The count pictures lie one after another in pixels, picture i starting
// at i*cx*cy. Every change to the pictures calls DropInfo, so the cached info bitmaps are rebuilt
// on the next ImageList_GetImageInfo.
struct ImageListData {
  int cx = 0, cy = 0;
  UINT flags = 0;
  COLORREF bk = CLR_NONE;
  int count = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, count * cy rows of cx
  // Both info bitmaps are owned by the list and released by DropInfo and the destructor.
  HBITMAP infoImage = nullptr;        // made for ImageList_GetImageInfo
  HBITMAP infoMask = nullptr;

  bool Masked() const { return (flags & ILC_MASK) != 0; }
  // No bounds check: callers validate the index against count first.
  std::uint32_t* Picture(int index) { return pixels.data() + static_cast<std::size_t>(index) * cx * cy; }
  void DropInfo() {
    if (infoImage) ReleaseBitmap(infoImage);
    if (infoMask) ReleaseBitmap(infoMask);
    infoImage = infoMask = nullptr;
  }
  ~ImageListData() { DropInfo(); }
};

// Guards the handle table and the handle counter only.
std::mutex g_lock;
// Handles are counter values stepped by 0x10 from this start; they are only looked up in Table,
// never dereferenced.
std::uintptr_t g_next = 0x11A0000;

// Allocated once and never destroyed, so the map stays valid for lookups at any point during
// process exit.
std::map<HIMAGELIST, std::unique_ptr<ImageListData>>& Table() {
  static auto* table = new std::map<HIMAGELIST, std::unique_ptr<ImageListData>>;
  return *table;
}

// An unknown handle sets ERROR_INVALID_HANDLE and yields null; every public entry point relies on
// this.
ImageListData* ListOf(HIMAGELIST list) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = Table().find(list);
  if (it == Table().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

// For example, Argb(255,1,2,3) gives 0xFF010203.
std::uint32_t Argb(BYTE a, BYTE r, BYTE g, BYTE b) {
  return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}
// Drops the alpha byte and repacks the colour as a COLORREF, so it can be compared with a mask
// colour.
COLORREF ColorOfPixel(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// True when `count` more pictures fit.
bool Room(const ImageListData* l, long long count) {
  // Computed in size_t, so a large count cannot overflow int. For example, a 32x32 list holding
  // 100 pictures asked for 10 more needs 112640 pixels, well under the limit. A negative count is
  // refused.
  return count >= 0 && (static_cast<std::size_t>(l->count) + static_cast<std::size_t>(count)) *
                               static_cast<std::size_t>(l->cx) * static_cast<std::size_t>(l->cy) <=
                           kMaxPixels;
}

// Copies the picture at column `column` of `image` (cx wide) into `out`,
// with transparency from `mask` (1 = transparent) or, when the list keeps
// no mask, opaque unless the bitmap carries alpha.
void CopyPicture(const ImageListData* l, const Image& image, const Image* mask, int column, std::uint32_t* out) {
  // Alpha is read only from 32-bit bitmaps marked as carrying it; all other pixels start opaque.
  const bool alpha = image.bitsPerPixel == 32 && image.hasAlpha;
  for (int y = 0; y < l->cy; ++y) {
    for (int x = 0; x < l->cx; ++x) {
      std::uint32_t& p = out[static_cast<std::size_t>(y) * l->cx + x];
      // Picture `column` takes source columns column*cx onward; with cx=16, column 2 and x=3, sx
      // is 35.
      const int sx = column * l->cx + x;
      // Pixels beyond the source bitmap become 0, which is fully transparent black.
      if (y >= image.height || sx >= image.width) {
        p = 0;
        continue;
      }
      const RgbQuad q = PixelColor(image, sx, y);
      BYTE a = 0xFF;
      if (alpha) a = image.bits[static_cast<std::size_t>(y) * image.stride + static_cast<std::size_t>(sx) * 4 + 3];
      // A mask counts only for ILC_MASK lists. Any non-black mask pixel makes the pixel
      // transparent, overriding the bitmap's own alpha.
      if (l->Masked() && mask && y < mask->height && sx < mask->width) {
        const RgbQuad m = PixelColor(*mask, sx, y);
        if (m.red | m.green | m.blue) a = 0;
      }
      p = Argb(a, q.red, q.green, q.blue);
    }
  }
}

// Adds the pictures of a bitmap (or replaces picture `at` with its first).
int AddBitmap(ImageListData* l, HBITMAP bitmap, HBITMAP maskBitmap, int at) {
  const Image* image = BitmapOf(bitmap);
  if (!image) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  const Image* mask = maskBitmap ? BitmapOf(maskBitmap) : nullptr;
  if (maskBitmap && !mask) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  // Replacing takes only column 0. Adding splits the width into cx-wide pictures and drops the
  // remainder: a 50-pixel bitmap with cx=16 gives 3 pictures, and its last 2 columns are ignored.
  const int pictures = at >= 0 ? 1 : image->width / l->cx;
  if (pictures <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Room is checked only when appending; a replacement reuses its slot.
  if (at < 0 && !Room(l, pictures)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  l->DropInfo();
  const int first = at >= 0 ? at : l->count;
  if (at < 0) {
    l->count += pictures;
    l->pixels.resize(static_cast<std::size_t>(l->count) * l->cx * l->cy);
  }
  for (int i = 0; i < pictures; ++i) CopyPicture(l, *image, mask, i, l->Picture(first + i));
  // Returns the index of the first new picture, or the replaced index.
  return first;
}

// The picture as the style asks for it, ready to be blended by alpha.
Image Compose(const ImageListData* l, int index, int width, int height, COLORREF bk, COLORREF fg, UINT style) {
  Image out;
  out.width = width;
  out.height = height;
  out.bitsPerPixel = 32;
  out.stride = static_cast<std::size_t>(width) * 4;
  out.hasAlpha = true;
  out.bits.assign(out.stride * height, 0);
  // Reads rows with the list's cx stride, so a smaller width or height takes the top-left part of
  // the picture.
  const std::uint32_t* src = l->pixels.data() + static_cast<std::size_t>(index) * l->cx * l->cy;
  // CLR_DEFAULT means the list's own background for bk and the highlight colour for fg.
  if (bk == CLR_DEFAULT) bk = l->bk;
  if (fg == CLR_DEFAULT) fg = GetSysColor(COLOR_HIGHLIGHT);
  // ILD_BLEND50 wins when both blend flags are set.
  const int blend = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
  // Partly transparent pixels are flattened onto bk only for a masked list with a real background
  // that was not asked to be transparent.
  const bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE || !l->Masked();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = src[static_cast<std::size_t>(y) * l->cx + x];
      unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (style & ILD_MASK) {
        // The mask itself: black where the picture is, white around it.
        r = g = b = a >= 128 ? 0 : 255;
        a = 255;
      } else {
        if (blend && fg != CLR_NONE) {
          // For example, a red of 200 blended 50% toward a foreground red of 0 gives 100.
          r = (r * (100 - blend) + GetRValue(fg) * blend) / 100;
          g = (g * (100 - blend) + GetGValue(fg) * blend) / 100;
          b = (b * (100 - blend) + GetBValue(fg) * blend) / 100;
        }
        if (!transparent && a < 255) {
          // For example, a red of 255 at alpha 128 over a background red of 0 gives 128, and the
          // pixel becomes opaque.
          r = (r * a + GetRValue(bk) * (255 - a)) / 255;
          g = (g * a + GetGValue(bk) * (255 - a)) / 255;
          b = (b * a + GetBValue(bk) * (255 - a)) / 255;
          a = 255;
        }
      }
      BYTE* q = out.bits.data() + static_cast<std::size_t>(y) * out.stride + static_cast<std::size_t>(x) * 4;
      // Stored blue, green, red, alpha, the byte order of 32-bit Image rows.
      q[0] = static_cast<BYTE>(b);
      q[1] = static_cast<BYTE>(g);
      q[2] = static_cast<BYTE>(r);
      q[3] = static_cast<BYTE>(a);
    }
  }
  return out;
}

// Wraps the picture in a temporary icon, draws it at its own size with DrawIconEx, which blends by
// alpha, and releases the icon whether or not drawing succeeded.
BOOL DrawComposed(HDC hdc, int x, int y, Image image) {
  const int w = image.width, h = image.height;
  HICON icon = NewIconHandle(std::move(image));
  if (!icon) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  const BOOL ok = DrawIconEx(hdc, x, y, icon, w, h, 0, nullptr, DI_NORMAL);
  ReleaseIcon(icon);
  return ok;
}

// Only bitmaps are loaded. cx must be positive and no wider than the bitmap; the picture height is
// the bitmap's height.
HIMAGELIST LoadImageList(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask, UINT type) {
  if (type != IMAGE_BITMAP) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  HBITMAP bitmap = LoadBitmapW(instance, name);
  if (!bitmap) return nullptr;
  const Image* image = BitmapOf(bitmap);
  HIMAGELIST list = nullptr;
  if (image && cx > 0 && image->width >= cx) {
    list = ImageList_Create(cx, image->height, mask == CLR_NONE ? ILC_COLOR32 : ILC_COLOR32 | ILC_MASK,
                            image->width / cx, grow);
    if (list) {
      // CLR_DEFAULT takes the colour of the bitmap's top-left pixel as the mask colour.
      if (mask == CLR_DEFAULT) {
        const RgbQuad q = PixelColor(*image, 0, 0);
        mask = RGB(q.red, q.green, q.blue);
      }
      // With CLR_NONE the list has no ILC_MASK and the bitmap is added without colour keying.
      const int added = mask == CLR_NONE ? ImageList_Add(list, bitmap, nullptr) : ImageList_AddMasked(list, bitmap, mask);
      if (added < 0) {
        ImageList_Destroy(list);
        list = nullptr;
      }
    }
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  // The loaded bitmap is deleted on every path once loaded; the list keeps its own copy of the
  // pixels.
  DeleteObject(bitmap);
  return list;
}

}  // namespace

BOOL DrawImageDisabled(HIMAGELIST list, int index, HDC hdc, int x, int y) {
  ImageListData* l = ListOf(list);
  if (!l) return FALSE;
  if (index < 0 || index >= l->count || !hdc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Dark opaque pixels make the shape; it is drawn twice, in the highlight
  // colour offset by one pixel and in the shadow colour on top.
  const std::uint32_t* src = l->Picture(index);
  auto shape = [&](COLORREF color) {
    Image out;
    out.width = l->cx;
    out.height = l->cy;
    out.bitsPerPixel = 32;
    out.stride = static_cast<std::size_t>(l->cx) * 4;
    out.hasAlpha = true;
    out.bits.assign(out.stride * l->cy, 0);
    for (int i = 0; i < l->cx * l->cy; ++i) {
      const std::uint32_t p = src[i];
      // Luma uses weights 30/59/11. White (luma 255) and pixels with alpha below 128 are left out
      // of the shape; mid grey (luma 128) is kept.
      const unsigned luma = (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
      if ((p >> 24) < 128 || luma >= 192) continue;
      BYTE* q = out.bits.data() + static_cast<std::size_t>(i) * 4;
      q[0] = GetBValue(color);
      q[1] = GetGValue(color);
      q[2] = GetRValue(color);
      q[3] = 0xFF;
    }
    return out;
  };
  // The shadow is drawn only if the highlight pass succeeded.
  return DrawComposed(hdc, x + 1, y + 1, shape(GetSysColor(COLOR_BTNHIGHLIGHT))) &&
         DrawComposed(hdc, x, y, shape(GetSysColor(COLOR_BTNSHADOW)));
}

}  // namespace mfp::user

using namespace mfp;
using namespace mfp::user;

// The initial and grow counts are ignored, since the pixel vector grows as needed. Of the flags,
// only ILC_MASK is consulted here.
extern "C" HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto data = std::make_unique<ImageListData>();
  data->cx = cx;
  data->cy = cy;
  data->flags = flags;
  std::lock_guard<std::mutex> hold(g_lock);
  // Handles are never reused, so a stale one can never reach a new list.
  g_next += 0x10;
  auto handle = reinterpret_cast<HIMAGELIST>(g_next);
  Table()[handle] = std::move(data);
  return handle;
}

// The data is moved out under the lock, so its destructor, which releases the info bitmaps, runs
// after the lock is released, when `doomed` leaves scope.
extern "C" BOOL ImageList_Destroy(HIMAGELIST list) {
  std::unique_ptr<ImageListData> doomed;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Table().find(list);
    if (it == Table().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    doomed = std::move(it->second);
    Table().erase(it);
  }
  return TRUE;
}

// An unknown handle yields 0, which only the last error tells apart from an empty list.
extern "C" int ImageList_GetImageCount(HIMAGELIST list) {
  ImageListData* l = ListOf(list);
  return l ? l->count : 0;
}

extern "C" BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count) {
  ImageListData* l = ListOf(list);
  if (!l) return FALSE;
  // Only growth is checked against Room, for the difference alone. Shrinking always succeeds, and
  // new pictures are zero, fully transparent.
  if (count > static_cast<UINT>(l->count) && !Room(l, static_cast<long long>(count) - l->count)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  l->DropInfo();
  l->count = static_cast<int>(count);
  l->pixels.resize(static_cast<std::size_t>(l->count) * l->cx * l->cy, 0);
  return TRUE;
}

extern "C" BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  ImageListData* l = ListOf(list);
  if (!l) return FALSE;
  if (!cx || !cy) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

extern "C" BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy) {
  ImageListData* l = ListOf(list);
  if (!l) return FALSE;
  if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  l->DropInfo();
  l->cx = cx;
  l->cy = cy;
  // Changing the size discards every picture.
  l->count = 0;
  l->pixels.clear();
  return TRUE;
}

// Returns the previous colour, or CLR_NONE for an unknown handle.
extern "C" COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  ImageListData* l = ListOf(list);
  if (!l) return CLR_NONE;
  const COLORREF old = l->bk;
  l->bk = color;
  return old;
}

extern "C" COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  ImageListData* l = ListOf(list);
  return l ? l->bk : CLR_NONE;
}

extern "C" int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  ImageListData* l = ListOf(list);
  return l ? AddBitmap(l, image, mask, -1) : -1;
}

extern "C" int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
  ImageListData* l = ListOf(list);
  if (!l) return -1;
  const int first = AddBitmap(l, image, nullptr, -1);
  // On an unmasked list the colour key is skipped and the pictures stay as added.
  if (first < 0 || !l->Masked()) return first;
  std::uint32_t* p = l->Picture(first);
  const std::uint32_t* end = l->pixels.data() + l->pixels.size();
  // The pictures just added are the last in the vector, so scanning from `first` to the end
  // touches only them. The comparison ignores alpha, and a matching pixel becomes fully
  // transparent.
  for (; p < end; ++p)
    if (ColorOfPixel(*p) == maskColor) *p = 0;
  return first;
}

extern "C" BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
  ImageListData* l = ListOf(list);
  if (!l) return FALSE;
  if (index < 0 || index >= l->count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The index is checked here because AddBitmap does not check it in replace mode.
  return AddBitmap(l, image, mask, index) >= 0;
}

extern "C" int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  ImageListData* l = ListOf(list);
  if (!l) return -1;
  const Image* image = IconOf(icon);
  if (!image) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  // -1 appends a picture; any other valid index overwrites that one.
  if (index < -1 || index >= l->count || image->width <= 0 || image->height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (index == -1) {
    if (!Room(l, 1)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return -1;
    }
    index = l->count++;
    l->pixels.resize(static_cast<std::size_t>(l->count) * l->cx * l->cy);
  }
  l->DropInfo();
  const bool alpha = image->bitsPerPixel == 32 && image->hasAlpha;
  std::uint32_t* out = l->Picture(index);
  for (int y = 0; y < l->cy; ++y) {
    for (int x = 0; x < l->cx; ++x) {
      // Nearest-neighbour scaling to cx by cy: a 32-wide icon in a 16-wide list samples sx=10 for
      // x=5.
      const int sx = x * image->width / l->cx, sy = y * image->height / l->cy;
      const RgbQuad q = PixelColor(*image, sx, sy);
      BYTE a = 0xFF;
      if (alpha) a = image->bits[static_cast<std::size_t>(sy) * image->stride + static_cast<std::size_t>(sx) * 4 + 3];
      out[static_cast<std::size_t>(y) * l->cx + x] = Argb(a, q.red, q.green, q.blue);
    }
  }
  return index;
}

extern "C" int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }

extern "C" BOOL ImageList_Remove(HIMAGELIST list, int index) {
  ImageListData* l = ListOf(list);
  if (!l) return FALSE;
  // -1 removes everything; any other valid index is removed alone.
  if (index < -1 || index >= l->count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  l->DropInfo();
  if (index == -1) {
    l->count = 0;
    l->pixels.clear();
    return TRUE;
  }
  const std::size_t size = static_cast<std::size_t>(l->cx) * l->cy;
  // Erasing the picture's block shifts every later picture down one index.
  l->pixels.erase(l->pixels.begin() + static_cast<std::ptrdiff_t>(size * index),
                  l->pixels.begin() + static_cast<std::ptrdiff_t>(size * (index + 1)));
  --l->count;
  return TRUE;
}

extern "C" BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
  ImageListData* l = ListOf(list);
  if (!l) return FALSE;
  if (index < 0 || index >= l->count || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // One strip of all pictures is built on demand and reused until the pictures change.
  if (!l->infoImage) {
    Image strip;
    strip.width = l->cx;
    strip.height = l->cy * l->count;
    strip.bitsPerPixel = 32;
    strip.stride = static_cast<std::size_t>(l->cx) * 4;
    strip.hasAlpha = true;
    strip.bits.resize(strip.stride * strip.height);
    for (std::size_t i = 0; i < l->pixels.size(); ++i) {
      const std::uint32_t p = l->pixels[i];
      // The strip's stride is cx*4, so pixel i of the vector maps straight to byte i*4.
      BYTE* q = strip.bits.data() + i * 4;
      q[0] = p & 0xFF;
      q[1] = (p >> 8) & 0xFF;
      q[2] = (p >> 16) & 0xFF;
      q[3] = static_cast<BYTE>(p >> 24);
    }
    l->infoImage = NewBitmapHandle(std::move(strip));
    if (l->Masked()) {
      Image mask;
      mask.width = l->cx;
      mask.height = l->cy * l->count;
      mask.bitsPerPixel = 1;
      mask.palette = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
      // Rows are padded to 32 bits: cx=16 gives 4 bytes per row, cx=33 gives 8.
      mask.stride = ((static_cast<std::size_t>(l->cx) + 31) / 32) * 4;
      mask.bits.assign(mask.stride * mask.height, 0);
      // A bit is set (white, palette entry 1) where alpha is below 128. Bits are packed high bit
      // first, so x=9 sets 0x40 in byte 1.
      for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < l->cx; ++x)
          if ((l->pixels[static_cast<std::size_t>(y) * l->cx + x] >> 24) < 128)
            mask.bits[static_cast<std::size_t>(y) * mask.stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      l->infoMask = NewBitmapHandle(std::move(mask));
    }
  }
  info->hbmImage = l->infoImage;
  info->hbmMask = l->infoMask;
  info->Unused1 = info->Unused2 = 0;
  // Locates the picture in the strip: with cy=16, index 2 spans rows 32 to 48.
  info->rcImage = RECT{0, index * l->cy, l->cx, (index + 1) * l->cy};
  return TRUE;
}

extern "C" BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int dx, int dy, COLORREF bk,
                                 COLORREF fg, UINT style) {
  ImageListData* l = ListOf(list);
  if (!l) return FALSE;
  if (index < 0 || index >= l->count || !hdc || dx < 0 || dy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A dx or dy of 0 means the full picture; larger values are clipped to the picture size.
  const int width = dx ? std::min(dx, l->cx) : l->cx, height = dy ? std::min(dy, l->cy) : l->cy;
  return DrawComposed(hdc, x, y, Compose(l, index, width, height, bk, fg, style));
}

extern "C" BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
  // Uses the list's background colour and the highlight colour as foreground.
  return ImageList_DrawEx(list, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

extern "C" HIMAGELIST ImageList_LoadImageW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask,
                                           UINT type, UINT) {
  return LoadImageList(instance, name, cx, grow, mask, type);
}

extern "C" HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask,
                                           UINT type, UINT flags) {
  // A resource ordinal is passed through unchanged; only a string name is widened.
  if (IS_INTRESOURCE(name))
    return ImageList_LoadImageW(instance, reinterpret_cast<LPCWSTR>(name), cx, grow, mask, type, flags);
  const std::u16string wide = Widen(name);
  return ImageList_LoadImageW(instance, wide.c_str(), cx, grow, mask, type, flags);
}

extern "C" HIMAGELIST ImageList_LoadBitmapW(HINSTANCE instance, LPCWSTR name, int cx, int grow, COLORREF mask) {
  return ImageList_LoadImageW(instance, name, cx, grow, mask, IMAGE_BITMAP, 0);
}

extern "C" HIMAGELIST ImageList_LoadBitmapA(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask) {
  return ImageList_LoadImageA(instance, name, cx, grow, mask, IMAGE_BITMAP, 0);
}
