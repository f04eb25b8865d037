// The machine's PPD, written from what the driver answers (drivercaps.h):
// its papers with their names and sizes, custom sizes within its limits,
// its paper sources and the media they feed, its resolutions and copies;
// then covers, output mode, toner save, brightness, contrast and render
// mode, and the filter that turns CUPS raster into the job. The choices'
// keywords come from the catalog (catalog.h), matched by the driver's ids,
// so the filter reads back every choice the PPD offers.
#pragma once

#include <string>
#include <string_view>

#include "drivercaps.h"

namespace mfp::cups {

// The PPD's name as installed.
inline constexpr char kPpdFileName[] = "qorm-z4200-pxl.ppd";
// The filter the PPD names.
inline constexpr char kFilterName[] = "rastertomfp";

// The whole PPD text from the driver's answers; `defaultPaper` is a PageSize
// keyword (the caller's "A4" or "Letter"); a paper the driver does not
// offer gives A4, or the driver's first paper.
std::string WritePpd(const DriverCaps& caps, std::string_view defaultPaper);

// The PPD from the built-in printer on the driver files in `driverDir`
// (AskBuiltInPrinter); empty, with `error` set, when the driver cannot be
// asked.
std::string WritePpdFromDriver(const std::string& driverDir, std::string_view defaultPaper,
                               std::string* error = nullptr);

// The same with the driver files beside the running program.
std::string WritePpd(std::string_view defaultPaper);

// The folder of the running program.
std::string ProgramDir();

// The default paper of the user's locale: "Letter" or "A4".
std::string_view LocaleDefaultPaper();

}  // namespace mfp::cups
