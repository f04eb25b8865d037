// Drawing device-independent bitmaps given as a header, a colour table and
// separate bits (StretchDIBits, SetDIBitsToDevice).
#include <cstring>

#include "gdi_internal.h"
#include "printer_internal.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

// Builds the packed form (header, colour table, bits) that the bitmap
// decoder checks and decodes. The header is checked before its sizes are
// used; the caller vouches for `bits` holding the rows the header names, as
// on the platform.
bool Decode(const BITMAPINFO* info, const void* bits, Image* out) {
  if (!info || !bits) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biPlanes != 1) return false;
  if (h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 || h.biHeight < -32767 || h.biHeight > 32767) return false;
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  std::size_t colors = 0;
  if (bpp <= 8) colors = h.biClrUsed && h.biClrUsed < (1u << bpp) ? h.biClrUsed : (1u << bpp);
  const std::size_t stride = (static_cast<std::size_t>(h.biWidth) * bpp + 31) / 32 * 4;
  const std::size_t rows = static_cast<std::size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  const std::size_t table = colors * sizeof(RGBQUAD);
  std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + table + stride * rows);
  std::memcpy(packed.data(), &h, sizeof h);
  BITMAPINFOHEADER* copy = reinterpret_cast<BITMAPINFOHEADER*>(packed.data());
  copy->biClrUsed = static_cast<DWORD>(colors);
  copy->biSizeImage = 0;
  if (table) std::memcpy(packed.data() + sizeof h, info->bmiColors, table);
  std::memcpy(packed.data() + sizeof h + table, bits, stride * rows);
  return DecodePackedDib(packed.data(), packed.size(), out);
}

}  // namespace
}  // namespace mfp::gdi

using namespace mfp;
using namespace mfp::gdi;

// Coordinates of the source are as in the picture's top-down rows.
extern "C" int StretchDIBits(HDC hdc, int x, int y, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy,
                             const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (Dc* dc = DcOf(hdc); dc && dc->kind == DcKind::kPrinter)
    return PrinterStretchDIBits(dc, x, y, cx, cy, srcX, srcY, srcCx, srcCy, bits, info, usage, rop);
  Image image;
  if (!DcOf(hdc) || usage != DIB_RGB_COLORS || !Decode(info, bits, &image)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int lines = image.height;
  HBITMAP bitmap = NewBitmapHandle(std::move(image));
  if (!bitmap) return 0;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  const BOOL ok = StretchBlt(hdc, x, y, cx, cy, mem, srcX, srcY, srcCx, srcCy, rop);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
  return ok ? lines : 0;
}

// Draws the whole band of scan lines given; bands of a taller picture are
// not offered.
extern "C" int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD cx, DWORD cy, int srcX, int srcY, UINT startScan,
                                 UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  if (!info || startScan != 0 ||
      scanLines != static_cast<UINT>(info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return StretchDIBits(hdc, x, y, static_cast<int>(cx), static_cast<int>(cy), srcX, srcY, static_cast<int>(cx),
                       static_cast<int>(cy), bits, info, usage, SRCCOPY);
}
