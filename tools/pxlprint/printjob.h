// Running one job through the driver as the graphics engine would.
#pragma once

#include <string>

#include "options.h"

namespace pxlprint {

// The name of the embedded default printer.
inline constexpr char16_t kDefaultPrinter[] = u"Z4200 PCL XL";
// Its port: a file in the current directory.
inline constexpr char16_t kDefaultPort[] = u"FILE:z4200.prn";

// Opens the requested printer, or the default printer (creating it when it is
// missing). FALSE with `error` set.
bool OpenJobPrinter(const Request& request, const std::string& driverPath, HANDLE* printer,
                    std::u16string* name, std::string* error);

// Prints the request's pages on an open printer; `pages` is the number of
// pages of the document (the text's own for a text file). FALSE with
// `error` set; a failed job leaves an existing output file as it was.
bool PrintJob(const Request& request, HANDLE printer, const std::u16string& name, const std::string& driverPath,
              long* pages, std::string* error);

}  // namespace pxlprint
