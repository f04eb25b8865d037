// Driver escapes: not built yet. A foreign device gets
// ERROR_INVALID_PARAMETER, a device of ours ERROR_CALL_NOT_IMPLEMENTED.
#include "devdata.h"
#include "entries.h"
#include "win/error.h"

extern "C" ULONG DrvEscape(SURFOBJ* pso, ULONG, ULONG, PVOID, ULONG, PVOID) {
  const DEVDATA* pdev = pso ? AsDevData(pso->dhpdev) : nullptr;
  EngSetLastError(IsValidDevData(pdev) ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_PARAMETER);
  return FALSE;
}
