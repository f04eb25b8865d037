// The image the source hands over: its description and layout, the scan
// that acquires it, and the native (a packed bitmap in a global block),
// memory (strips in the application's or the source's buffers) and file
// (a BMP file) transfers.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../../resources/mfpscan/mfpscan_ids.h"
#include "scanlink/link.h"
#include "source.h"
#include "user/cursor.h"
#include "user/window.h"
#include "win/file.h"
#include "win/memory.h"
#include "win/sysdir.h"

namespace {

#pragma pack(push, 1)
// The BMP file header, packed to its 14 bytes on disk; only the file transfer writes it.
struct BmpFileHeader {
  BYTE type[2];
  DWORD size;
  WORD reserved1;
  WORD reserved2;
  DWORD offBits;
};
// The bitmap info header, used by both the native block and the BMP file.
struct BmpInfoHeader {
  DWORD size;
  LONG width;
  LONG height;
  WORD planes;
  WORD bitCount;
  DWORD compression;
  DWORD sizeImage;
  LONG xPelsPerMeter;
  LONG yPelsPerMeter;
  DWORD clrUsed;
  DWORD clrImportant;
};
struct BmpPalette {
  BYTE entries[2][4];  // blue, green, red, reserved
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14 && offsetof(BmpFileHeader, offBits) == 10);
static_assert(sizeof(BmpInfoHeader) == 40 && offsetof(BmpInfoHeader, sizeImage) == 20);
static_assert(sizeof(BmpPalette) == 8);
constexpr DWORD kBitsOffset = sizeof(BmpFileHeader) + sizeof(BmpInfoHeader) + sizeof(BmpPalette);  // 62
// The native block starts with the info header and palette but no file header, 48 bytes in all,
// and the rows follow.
constexpr DWORD kPackedHeader = sizeof(BmpInfoHeader) + sizeof(BmpPalette);
// Extra bytes allocated beyond the application's requested length for the source-owned strip
// buffer; they are never counted in memBlockLength.
constexpr DWORD kDsOwnsSlack = 10;

TW_UINT16 Fail(TW_UINT16 condition) {
  g_source.condition = condition;
  return TWRC_FAILURE;
}

// The header and palette of the acquired image: entry 0 black, entry 1
// white.
void FillBitmapHeader(BmpInfoHeader* info, BmpPalette* palette) {
  const ScanImage& image = g_scanImage;
  *info = BmpInfoHeader{};
  info->size = sizeof(BmpInfoHeader);
  info->width = static_cast<LONG>(image.width);
  info->height = static_cast<LONG>(image.height);
  info->planes = 1;
  info->bitCount = 1;
  // Counts the padded rows: a stride of 216 over 2200 rows gives 475200 bytes.
  info->sizeImage = image.stride * image.height;
  // Converts dots per inch to pixels per metre: 200 dpi gives 200*10000/254 = 7874.
  info->xPelsPerMeter = static_cast<LONG>(image.dpi * 10000 / 254);
  info->yPelsPerMeter = info->xPelsPerMeter;
  info->clrUsed = 2;
  *palette = BmpPalette{{{0, 0, 0, 0}, {255, 255, 255, 0}}};
}

// Scans the page unless one is waiting. The scan link has shown its own
// message when this fails.
bool Acquire() {
  // A transfer count of 1 drops to 0 here, so PendingCount reports nothing more after this page.
  if (g_source.caps.xferCount == 1) g_source.caps.xferCount = 0;
  // An image still held from an earlier call is used again rather than scanned again.
  if (g_source.imageAcquired) return true;
  g_source.memRow = 0;
  const SourceChoices& choices = g_source.choices;
  BuildLinkScanCommand(choices.scan);
  const HWND owner = g_source.ui;
  // The profile stores the port from zero and the link numbers it from one; FindScanner may settle
  // on another port, which is stored back as the new choice.
  int com = choices.port + 1;
  const DWORD baud = kSpeeds[choices.speed];
  if (!FindScanner(owner, &com, baud)) return false;
  g_source.choices.port = com - 1;
  const HWND scanning = ShowScanningWindow(owner);
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const int scanned = ScanPage(owner, com, baud);
  if (scanning) DestroyWindow(scanning);
  // The earlier cursor is put back, or the arrow if there was none.
  SetCursor(previous ? previous : LoadCursorW(nullptr, IDC_ARROW));
  if (!scanned) return false;
  g_source.imageAcquired = TRUE;
  return true;
}

}  // namespace

// Runs after each finished or failed transfer, so the next transfer scans a new page and memory
// strips start again at row 0.
void ReleaseImage() {
  FreeScanImage();
  g_source.imageAcquired = FALSE;
  g_source.memRow = 0;
}

void FreeMemoryBlock() {
  if (g_source.memBlock) GlobalFree(g_source.memBlock);
  g_source.memBlock = nullptr;
  g_source.memBlockLength = 0;
}

// Built from the current choices through CurrentGeometry rather than from a scanned page, so it
// can be answered before anything is scanned.
TW_UINT16 ImageInfo(TW_IMAGEINFO* info) {
  const ImageGeometry g = CurrentGeometry();
  *info = TW_IMAGEINFO{};
  info->XResolution = TwainFix32(static_cast<int>(g.dpi));
  info->YResolution = info->XResolution;
  info->ImageWidth = static_cast<TW_INT32>(g.width);
  info->ImageLength = static_cast<TW_INT32>(g.height);
  info->SamplesPerPixel = 1;
  info->BitsPerSample[0] = 1;
  info->BitsPerPixel = 1;
  info->Planar = FALSE;
  info->PixelType = TWPT_BW;
  info->Compression = TWCP_NONE;
  return TWRC_SUCCESS;
}

TW_UINT16 ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT* layout) {
  // Set and reset accept any frame and keep none of it.
  if (msg == MSG_SET || msg == MSG_RESET) return TWRC_SUCCESS;
  // The default frame is that of the A4 sheet; the choice is not changed.
  const ScanPaper& paper = msg == MSG_GETDEFAULT ? kScanPapers[3] : kScanPapers[CheckedChoices(g_source.choices.scan).paper];
  *layout = TW_IMAGELAYOUT{};
  layout->Frame.Left = TwainFix32(0);
  layout->Frame.Top = TwainFix32(0);
  // Paper sizes in hundredths are converted to the fixed-point frame, which always starts at the
  // origin.
  layout->Frame.Right = TwainFix32FromHundredths(paper.width + 1);
  layout->Frame.Bottom = TwainFix32FromHundredths(paper.length + 3);
  return TWRC_SUCCESS;
}

TW_UINT16 NativeTransfer(TW_HANDLE* handle) {
  if (!Acquire()) {
    ReleaseImage();
    return Fail(TWCC_OPERATIONERROR);
  }
  const ScanImage& image = g_scanImage;
  // For example, 48 header bytes + 216*2200 = 475248 bytes.
  const SIZE_T bytes = SIZE_T{kPackedHeader} + SIZE_T{image.stride} * image.height;
  const HGLOBAL block = GlobalAlloc(GHND, bytes);
  BYTE* out = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  if (!out) {
    if (block) GlobalFree(block);
    ReleaseImage();
    g_source.condition = TWCC_LOWMEMORY;
    ShowFailure(IDS_FAIL_IMAGENATIVEXFER);
    return TWRC_FAILURE;
  }
  BmpInfoHeader info;
  BmpPalette palette;
  FillBitmapHeader(&info, &palette);
  std::memcpy(out, &info, sizeof info);
  std::memcpy(out + sizeof info, &palette, sizeof palette);
  BYTE* rows = out + kPackedHeader;
  // The scan holds its rows top first and a bitmap stores them bottom first, so row y is copied to
  // row height-1-y.
  for (DWORD y = 0; y < image.height; ++y)
    std::memcpy(rows + SIZE_T{image.height - 1 - y} * image.stride, image.bits + SIZE_T{y} * image.stride,
                image.stride);
  GlobalUnlock(block);
  *handle = block;
  ReleaseImage();
  return TWRC_XFERDONE;
}

TW_UINT16 MemoryTransfer(TW_IMAGEMEMXFER* xfer) {
  // Preset so that a failure from an unsupported memory form reports TWCC_BUMMER.
  g_source.condition = TWCC_BUMMER;
  // The page is scanned only for the first strip; later calls carry on from memRow.
  if (g_source.memRow == 0) {
    if (!Acquire()) {
      ReleaseImage();
      return Fail(TWCC_OPERATIONERROR);
    }
  }
  const ScanImage& image = g_scanImage;
  TW_MEMORY& memory = xfer->Memory;
  const TW_UINT32 kind = memory.Flags & (TWMF_APPOWNS | TWMF_DSMOWNS | TWMF_DSOWNS);
  const TW_UINT32 form = memory.Flags & (TWMF_POINTER | TWMF_HANDLE);
  // Exactly one of the pointer and handle bits must be set.
  if (form != TWMF_POINTER && form != TWMF_HANDLE) return TWRC_FAILURE;
  BYTE* buffer = nullptr;
  DWORD length = memory.Length;
  HGLOBAL locked = nullptr;
  if (kind == TWMF_APPOWNS || kind == TWMF_DSMOWNS) {
    if (form == TWMF_POINTER) {
      buffer = static_cast<BYTE*>(memory.TheMem);
    } else {
      locked = static_cast<HGLOBAL>(memory.TheMem);
      buffer = locked ? static_cast<BYTE*>(GlobalLock(locked)) : nullptr;
      // A handle tells its block's size: never write past it.
      if (buffer) length = static_cast<DWORD>(std::min<SIZE_T>(length, GlobalSize(locked)));
    }
  } else if (kind == TWMF_DSOWNS) {
    if (!g_source.memBlock) {
      // Sized by the first call's length and kept across strips and images until FreeMemoryBlock
      // runs from Close or detach.
      g_source.memBlock = GlobalAlloc(GHND, SIZE_T{memory.Length} + kDsOwnsSlack);
      g_source.memBlockLength = g_source.memBlock ? memory.Length : 0;
    }
    // The block keeps the size of the first call of the image.
    length = std::min(length, g_source.memBlockLength);
    locked = g_source.memBlock;
    buffer = locked ? static_cast<BYTE*>(GlobalLock(locked)) : nullptr;
    // The application gets the source's block back in the form it asked for.
    memory.TheMem = form == TWMF_POINTER ? static_cast<TW_MEMREF>(buffer) : static_cast<TW_MEMREF>(locked);
  }
  // As many whole rows as fit, capped at those left: with a stride of 216 and a length of 65000
  // that is 300 rows, so 2200 rows take seven strips of 300 and an eighth of 100.
  const DWORD rows = buffer && image.stride ? std::min(image.height - g_source.memRow, length / image.stride) : 0;
  if (rows == 0) {
    // No buffer, or one too small for a single row: nothing can move.
    if (locked && buffer) GlobalUnlock(locked);
    return TWRC_FAILURE;
  }
  std::memcpy(buffer, image.bits + SIZE_T{g_source.memRow} * image.stride, SIZE_T{rows} * image.stride);
  xfer->Compression = TWCP_NONE;
  xfer->BytesPerRow = image.stride;
  xfer->Columns = image.width;
  xfer->Rows = rows;
  xfer->XOffset = 0;
  xfer->YOffset = g_source.memRow;
  xfer->BytesWritten = rows * image.stride;
  if (locked) GlobalUnlock(locked);
  g_source.memRow += rows;
  // While rows remain, success keeps the image for the next call; the last strip releases it and
  // ends the transfer.
  if (g_source.memRow < image.height) return TWRC_SUCCESS;
  ReleaseImage();
  return TWRC_XFERDONE;
}

TW_UINT16 FileTransfer() {
  if (!Acquire()) {
    ReleaseImage();
    return Fail(TWCC_OPERATIONERROR);
  }
  // The page has already been scanned by this point, and it is discarded when the format is
  // refused.
  if (g_source.fileFormat != TWFF_BMP) {
    ReleaseImage();
    return Fail(TWCC_BADCAP);
  }
  const ScanImage& image = g_scanImage;
  // The file size is the 62 header bytes plus the padded rows.
  BmpFileHeader file{{'B', 'M'}, kBitsOffset + image.stride * image.height, 0, 0, kBitsOffset};
  BmpInfoHeader info;
  BmpPalette palette;
  FillBitmapHeader(&info, &palette);
  const HANDLE out =
      CreateFileA(g_source.fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = out != INVALID_HANDLE_VALUE;
  // After a failed or short write, no further writes are made and the transfer is marked failed.
  auto put = [&](const void* data, DWORD size) {
    DWORD written = 0;
    ok = ok && WriteFile(out, data, size, &written, nullptr) && written == size;
  };
  put(&file, sizeof file);
  put(&info, sizeof info);
  put(&palette, sizeof palette);
  // Rows go from last to first because BMP files store the bottom row first; y-- runs y from
  // height-1 down to 0.
  for (DWORD y = image.height; ok && y-- > 0;) put(image.bits + SIZE_T{y} * image.stride, image.stride);
  if (out != INVALID_HANDLE_VALUE && !CloseHandle(out)) ok = false;
  ReleaseImage();
  if (!ok) {
    // A partly written file is deleted before the disk error is reported.
    if (out != INVALID_HANDLE_VALUE) std::remove(mfp::ResolveFileName(g_source.fileName, false).c_str());
    g_source.condition = kConditionDiskError;
    ShowFailure(IDS_FAIL_IMAGEFILEXFER);
    return TWRC_FAILURE;
  }
  return TWRC_XFERDONE;
}
