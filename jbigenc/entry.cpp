// Entry points of the line encoder: JbigEncodeLine32 (band selection, checks
// of the caller's values, copy of the coded bytes) and the thunk data with
// its connection at load and unload.
#include <cstring>

#include "jbigline.h"
#include "lines.h"
#include "state.h"
#include "win/error.h"

using namespace jbigline;

namespace {

constexpr char kThunkName16[] = "thk_ThunkData16";
constexpr char kModule16[] = "jbigline16.dll";
constexpr char kModule32[] = "libjbigline.so";

const THUNKTARGET kThunkTargets[] = {reinterpret_cast<THUNKTARGET>(&JbigEncodeLine32)};

bool g_connected = false;

static_assert(JBIGLINE_BUFFER_SIZE == kStagingBytes, "one call writes at most the staging area");
static_assert(JBIGLINE_MAX_WIDTH == 8 * kMaxLineBytes, "the widest line fills a history slot");
static_assert(kBandLines * kMaxLineBytes <= JBIGLINE_BUFFER_SIZE, "a band of the widest lines fits the buffer");

// The first line of the band that ends before `lineEnd` (lineEnd >= 1).
DWORD BandStart(DWORD lineEnd) { return (lineEnd - 1) / kBandLines * kBandLines; }

// Answer to values that cannot be coded: nothing is written, the state is
// left as it is.
DWORD Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

}  // namespace

extern "C" {

THUNKDATA32 thk_ThunkData32 = {sizeof(THUNKDATA32), 1, kThunkTargets, 0};

DWORD JbigEncodeLine32(LONG lineEnd, BYTE* buffer, DWORD width, DWORD totalLines) {
  const DWORD lineBytes = LOWORD(width) / 8u;
  const DWORD height = LOWORD(totalLines);
  if (!g_connected || buffer == nullptr || lineEnd <= 0 || lineBytes == 0 ||
      lineBytes > kMaxLineBytes || height == 0)
    return Refuse();

  const DWORD end = static_cast<DWORD>(lineEnd);
  const DWORD start = BandStart(end);
  if (start >= height) return Refuse();
  if (start != 0) {
    const bool continues = g_image.active && start == g_image.nextLine &&
                           lineBytes == g_image.lineBytes && height == g_image.height;
    if (!continues) return Refuse();
  } else {
    StartImage(lineBytes, height);
  }

  // Lines past the image's last one are not coded: the last stripe has
  // already ended with line totalLines - 1.
  const DWORD last = end < height ? end : height;
  g_output.pos = 0;
  for (DWORD y = start; y < last; ++y) {
    if (!EncodeLine(y, buffer + (y - start) * lineBytes)) {
      g_image.active = false;
      SetLastError(g_output.error);
      return 0;
    }
  }
  g_image.nextLine = last;
  if (last == height) g_image.active = false;
  std::memcpy(buffer, g_staging, g_output.pos);
  SetLastError(ERROR_SUCCESS);
  return g_output.pos;
}

}  // extern "C"

// Process attach and detach of the module. The attach fails when the thunk
// connection fails: the loader cannot refuse a shared object here, so the
// encoder answers 0 to every call instead.
__attribute__((constructor)) static void AttachProcess() {
  g_connected = ThunkConnect32(&thk_ThunkData32, kThunkName16, kModule16, kModule32, nullptr,
                               DLL_PROCESS_ATTACH) != FALSE;
}

__attribute__((destructor)) static void DetachProcess() {
  if (g_connected)
    ThunkConnect32(&thk_ThunkData32, kThunkName16, kModule16, kModule32, nullptr, DLL_PROCESS_DETACH);
  g_connected = false;
}
