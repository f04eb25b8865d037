// What the PCL XL driver says the machine can do, asked of its
// user-interface library through DeviceCapabilitiesW: the PPD is written
// from these answers, so it offers what the driver's own dialogs offer.
#pragma once

#include <string>
#include <vector>

#include "printsettings/pxldevmode.h"
#include "win/types.h"

namespace mfp::cups {

struct DriverPaper {
  WORD id = 0;           // the driver's paper id
  std::string name;      // the driver's name for it (Latin-1 text)
  LONG widthMm10 = 0;    // size in tenths of a millimetre
  LONG lengthMm10 = 0;
};

struct DriverBin {
  WORD id = 0;        // the driver's bin id
  std::string name;   // the driver's name for it (Latin-1 text)
};

struct DriverCaps {
  std::vector<DriverPaper> papers;           // in the driver's order
  std::vector<DriverBin> bins;               // every tray the machine can have installed
  std::vector<std::pair<LONG, LONG>> resolutions;  // dots per inch, x and y
  LONG maxCopies = 1;                        // copies the machine makes of a page
  LONG minWidthMm10 = 0, minLengthMm10 = 0;  // custom size limits
  LONG maxWidthMm10 = 0, maxLengthMm10 = 0;
};

// The highest number of trays the machine takes, the standard tray included.
constexpr WORD kMostTrays = PXL_TRAYS_MAX;

// Asks the printer `name` of the current printer store, with every optional
// tray installed. FALSE with `error` set when the driver cannot answer or
// answers something unusable.
bool AskPrinter(const std::u16string& name, DriverCaps* caps, std::string* error);

// Asks the built-in printer ("Z4200 PCL XL" on the driver, its interface
// library and its data file in `driverDir`), created in a printer store of
// its own under a fresh Windows root in the temporary folder; the root is
// removed afterwards and MFP_WINDIR is put back as it was.
bool AskBuiltInPrinter(const std::string& driverDir, DriverCaps* caps, std::string* error);

// UTF-16 text as Latin-1 for a PPD's translation strings: characters
// outside Latin-1, controls, ':' and '"' become '?', and the text ends at
// the first zero.
std::string PpdLatin1(const char16_t* text, std::size_t maxChars);

}  // namespace mfp::cups
