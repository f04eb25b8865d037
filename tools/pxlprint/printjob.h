// Running one job through the driver as the graphics engine would.
#pragma once

#include <string>

#include "options.h"
#include "printsettings/pxldevmode.h"

namespace pxlprint {

// The name of the embedded default printer.
inline constexpr char16_t kDefaultPrinter[] = u"Z4200 PCL XL";
// Its port: a file in the current directory.
inline constexpr char16_t kDefaultPort[] = u"FILE:z4200.prn";

// Opens the requested printer, or the default printer (creating it when it is
// missing). FALSE with `error` set.
bool OpenJobPrinter(const Request& request, const std::string& driverPath, HANDLE* printer,
                    std::u16string* name, std::string* error);

// The job's settings record, as an application gets it: the printer's record
// from its interface library (DocumentPropertiesW), the preset, the options,
// the watermark and the custom paper size, merged back through the library.
// A printer without an interface library gives its stored record or the
// driver defaults, and cannot take a preset, watermark or custom size.
// FALSE with `error` set.
bool ResolveSettings(const Request& request, HANDLE printer, const std::u16string& name, PXLDEVMODE* record,
                     std::string* error);

// UTF-16 text as UTF-8, for the terminal.
std::string ToUtf8(const std::u16string& text);

// Prints the request's pages on an open printer; `pages` is the number of
// pages of the document (the text's own for a text file). FALSE with
// `error` set; a failed job leaves an existing output file as it was.
bool PrintJob(const Request& request, HANDLE printer, const std::u16string& name, const std::string& driverPath,
              long* pages, std::string* error);

}  // namespace pxlprint
