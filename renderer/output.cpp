// The device's output buffer and its path to the spooler.
#include "renderer.h"

BOOL FlushOutput(DEVDATA* pdev) {
  if (!pdev->pOutBuf || pdev->cbOutBuf == 0) return TRUE;
  DWORD written = 0;
  const BOOL ok = EngWritePrinter(pdev->hPrinter, pdev->pOutBuf, pdev->cbOutBuf, &written);
  pdev->cbOutBuf = 0;
  return ok && written > 0;
}
