// Valid settings records for the tests and benchmarks that drive the printer
// driver, as the user interface would store them.
#pragma once

#include "printsettings/pxldevmode.h"

// Metric A4 in country 49: one copy, automatic source, vector mode, 1 bit
// per pixel, normal brightness and contrast.
inline PXLDEVMODE A4Record() {
  PXLDEVMODE dm{};
  dm.dm.dmSpecVersion = 0x0401;
  dm.dm.dmDriverVersion = 0x0A16;
  dm.dm.dmSize = 220;
  dm.dm.dmDriverExtra = 200;
  dm.dm.dmFields = 0x0F03 | DM_YRESOLUTION;
  dm.dm.dmOrientation = 1;
  dm.dm.dmPaperSize = 9;
  dm.dm.dmCopies = 1;
  dm.dm.dmDefaultSource = 7;
  dm.dm.dmPrintQuality = -4;
  dm.priv.lOutputPaper = 9;
  dm.priv.wScale = 100;
  dm.priv.wCollate = 1;
  dm.priv.wBitsPerPixel = 1;
  dm.priv.wOptionCassette = 1;
  dm.priv.wBrightness = 50;
  dm.priv.wContrast = 50;
  dm.priv.bMetric = 1;
  dm.priv.dwCountry = 49;
  return dm;
}

// The same record on US Letter in country 1, in inches.
inline PXLDEVMODE LetterRecord() {
  PXLDEVMODE dm = A4Record();
  dm.dm.dmPaperSize = 1;
  dm.priv.lOutputPaper = 1;
  dm.priv.bMetric = 0;
  dm.priv.dwCountry = 1;
  return dm;
}
