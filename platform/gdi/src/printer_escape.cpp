// Escapes: ExtEscape hands the application's buffers to the printer
// driver's DrvEscape with the device surface; Escape offers the support
// query only.
#include "gdi/printdc.h"
#include "printer_internal.h"
#include "win/error.h"

namespace {

using PFN_DrvEscape = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

}  // namespace

using namespace mfp;
using namespace mfp::gdi;

// A buffer that is missing is handed over with a size of 0, so that the
// driver never reads or writes through a null pointer.
extern "C" int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  Dc* dc = DcOf(hdc);
  if (!dc || dc->kind != DcKind::kPrinter || !dc->printer) return 0;
  if (cjInput < 0 || cjOutput < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ddi::Device* device = dc->printer->device;
  auto drv = reinterpret_cast<PFN_DrvEscape>(ddi::DriverEntry(device->driver, INDEX_DrvEscape));
  SURFOBJ* so = ddi::DeviceSurface(device);
  if (!drv || !so) return 0;
  const ULONG cjIn = lpInData ? static_cast<ULONG>(cjInput) : 0;
  const ULONG cjOut = lpOutData ? static_cast<ULONG>(cjOutput) : 0;
  return static_cast<int>(drv(so, static_cast<ULONG>(iEscape), cjIn, const_cast<char*>(lpInData), cjOut, lpOutData));
}

extern "C" int Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID /*pvOut*/) {
  if (iEscape != QUERYESCSUPPORT) return 0;
  return ExtEscape(hdc, iEscape, cjIn, pvIn, 0, nullptr);
}
