// The machine's PPD, written from the driver's tables (catalog.h): every
// paper of the paper table and custom sizes, the paper sources, media,
// covers, resolution and output mode, toner save, brightness, contrast and
// render mode, and the filter that turns CUPS raster into the job.
#pragma once

#include <string>
#include <string_view>

namespace mfp::cups {

// The PPD's name as installed.
inline constexpr char kPpdFileName[] = "qorm-z4200-pxl.ppd";
// The filter the PPD names.
inline constexpr char kFilterName[] = "rastertomfp";

// The whole PPD text; `defaultPaper` is a PageSize keyword of the catalog
// (the caller's "A4" or "Letter"), anything else gives A4.
std::string WritePpd(std::string_view defaultPaper);

// The default paper of the user's locale: "Letter" or "A4".
std::string_view LocaleDefaultPaper();

}  // namespace mfp::cups
