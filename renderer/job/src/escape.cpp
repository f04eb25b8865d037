// Driver escapes: three standard ones (escape support, copy count,
// technology) and the user interface's four private ones (a range of the
// settings record, the watermark bracket, the user name for the job header).
//
// Every buffer comes from outside the renderer, so each size is checked before
// a byte is read or written: an input too short for what an escape reads
// counts as no input, and an output too small for the answer is not touched.
#include <cstring>

#include "devdata.h"
#include "entries.h"
#include "win/error.h"

namespace {

constexpr ULONG QUERYESCSUPPORT = 8;
constexpr ULONG SETCOPYCOUNT = 17;
constexpr ULONG GETTECHNOLOGY = 20;
constexpr ULONG ESCAPE_GETDEVMODE = 8200;
constexpr ULONG ESCAPE_WATERMARK_BEGIN = 8201;
constexpr ULONG ESCAPE_WATERMARK_END = 8202;
constexpr ULONG ESCAPE_USERNAME = 8203;

constexpr ULONG kSupported[] = {QUERYESCSUPPORT,        SETCOPYCOUNT,         GETTECHNOLOGY, ESCAPE_GETDEVMODE,
                                ESCAPE_WATERMARK_BEGIN, ESCAPE_WATERMARK_END, ESCAPE_USERNAME};

// The answers besides 0 (not supported, or nothing done).
constexpr ULONG kDone = 1;
constexpr ULONG kRefused = 0xFFFFFFFF;  // -1
// The largest copy count, which is also the answer to QUERYESCSUPPORT for
// SETCOPYCOUNT.
constexpr DWORD kMaxCopies = 999;

constexpr char kTechnology[] = "PCL";
static_assert(sizeof kTechnology == 4);

// ESCAPE_GETDEVMODE reads two 32-bit values: offset, then count.
struct GETDEVMODEIN {
  DWORD dwOffset;
  DWORD dwCount;
};
static_assert(sizeof(GETDEVMODEIN) == 8);
static_assert(offsetof(GETDEVMODEIN, dwCount) == 4);

// The user name is kept with its terminator in DEVDATA.
constexpr ULONG kMaxUserName = sizeof(DEVDATA::szUserName) - 1;
static_assert(kMaxUserName == 31);

ULONG QueryEscSupport(ULONG cjIn, const void* pvIn) {
  WORD code = 0;
  if (!pvIn || cjIn < sizeof code) return 0;
  std::memcpy(&code, pvIn, sizeof code);
  if (code == SETCOPYCOUNT) return kMaxCopies;
  for (ULONG supported : kSupported) {
    if (supported == code) return kDone;
  }
  return 0;
}

ULONG SetCopyCount(DEVDATA* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  DWORD copies = 0;
  if (!pvIn || cjIn < sizeof copies) return kRefused;
  std::memcpy(&copies, pvIn, sizeof copies);
  if (copies > kMaxCopies) copies = kMaxCopies;
  if (copies == 0) copies = 1;
  pdev->dm.dm.dmCopies = static_cast<SHORT>(copies);
  if (pvOut && cjOut >= sizeof copies) std::memcpy(pvOut, &copies, sizeof copies);
  return kDone;
}

ULONG GetTechnology(ULONG cjOut, void* pvOut) {
  if (!pvOut || cjOut <= 3) return 0;
  std::memcpy(pvOut, kTechnology, sizeof kTechnology);
  return kDone;
}

// Copies a byte range of the device's settings record. The whole record asked
// for after the first page of a job whose watermark prints on the first page
// only goes out without its watermark, so the user interface draws none.
ULONG GetDevMode(const DEVDATA* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  GETDEVMODEIN in{};
  if (!pvIn || cjIn < sizeof in || !pvOut) return kRefused;
  std::memcpy(&in, pvIn, sizeof in);
  constexpr DWORD kRecord = sizeof(PXLDEVMODE);
  if (in.dwOffset > kRecord || in.dwCount > kRecord - in.dwOffset || in.dwCount > cjOut) return kRefused;
  std::memcpy(pvOut, reinterpret_cast<const BYTE*>(&pdev->dm) + in.dwOffset, in.dwCount);
  if (in.dwOffset == 0 && in.dwCount == kRecord && pdev->dm.priv.bWmFirstPageOnly && pdev->dwPageCount > 1) {
    const WORD none = PXL_WATERMARK_NONE;
    std::memcpy(static_cast<BYTE*>(pvOut) + offsetof(PXLDEVMODE, priv) + offsetof(PXLPRIVATE, wWatermark), &none,
                sizeof none);
  }
  return kDone;
}

// Takes the name up to its terminator, the end of the input or 31 bytes,
// whichever comes first. No input leaves an empty name.
ULONG SetUserName(DEVDATA* pdev, ULONG cjIn, const void* pvIn) {
  const auto* name = static_cast<const char*>(pvIn);
  const ULONG limit = name ? (cjIn < kMaxUserName ? cjIn : kMaxUserName) : 0;
  ULONG n = 0;
  while (n < limit && name[n]) ++n;
  if (n) std::memcpy(pdev->szUserName, name, n);
  std::memset(pdev->szUserName + n, 0, sizeof pdev->szUserName - n);
  return kDone;
}

}  // namespace

extern "C" ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  DEVDATA* pdev = pso ? AsDevData(pso->dhpdev) : nullptr;
  if (!IsValidDevData(pdev)) {
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (iEsc) {
    case QUERYESCSUPPORT:
      return QueryEscSupport(cjIn, pvIn);
    case SETCOPYCOUNT:
      return SetCopyCount(pdev, cjIn, pvIn, cjOut, pvOut);
    case GETTECHNOLOGY:
      return GetTechnology(cjOut, pvOut);
    case ESCAPE_GETDEVMODE:
      return GetDevMode(pdev, cjIn, pvIn, cjOut, pvOut);
    case ESCAPE_WATERMARK_BEGIN:
      pdev->bWatermarkPass = 1;
      return kDone;
    case ESCAPE_WATERMARK_END:
      pdev->bWatermarkPass = 0;
      return kDone;
    case ESCAPE_USERNAME:
      return SetUserName(pdev, cjIn, pvIn);
    default:
      return 0;
  }
}
