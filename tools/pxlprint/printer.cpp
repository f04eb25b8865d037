// Choosing the printer of a job.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driverui/storage.h"
#include "printjob.h"
#include "printsettings/settings.h"
#include "spool/printui.h"
#include "user/dialog.h"
#include "textdoc.h"
#include "win/codepage.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"
#include "win/error.h"

namespace pxlprint {

namespace {

std::u16string Widen(const std::string& s) { return DecodeUtf8(s); }

// The driver module, interface library and data file the stored printer
// names, joined; empty when they cannot be read.
std::u16string StoredDriverFiles(HANDLE printer) {
  // This is the usual two-call pattern: a sizing call with no buffer, then the real read. A size
  // too small for DRIVER_INFO_2W, or a failed read, gives an empty string. An empty string never
  // equals SetupFiles, which always holds three '|', so the default printer then gets
  // reconfigured.
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  std::u16string files;
  // Each path, with a null one read as empty, is followed by '|': "a|b|c|". This is exactly the
  // form SetupFiles builds, so the two compare as plain strings.
  for (const WCHAR* f : {info->pDriverPath, info->pConfigFile, info->pDataFile}) {
    files += f ? std::u16string(f) : std::u16string();
    files += u'|';
  }
  return files;
}

// The default printer's setup: the driver, its interface library and its
// data file, all beside this program.
mfp::spool::PrinterSetup DefaultSetup(const std::u16string& name, const std::string& driverPath,
                                      const std::u16string& port) {
  // The directory keeps its trailing slash: "/opt/pxl/libpxl.so" gives "/opt/pxl/". With no slash,
  // find_last_of returns npos, npos + 1 wraps to 0, and the companion files are named bare.
  const std::string dir = driverPath.substr(0, driverPath.find_last_of('/') + 1);
  mfp::spool::PrinterSetup setup;
  setup.name = name;
  setup.port = port;
  setup.driverName = kDefaultPrinter;
  setup.driverPath = Widen(driverPath);
  setup.configFile = Widen(dir + "libpxlui.so");
  setup.dataFile = Widen(dir + "pxlui.dat");
  return setup;
}

// This is compared exactly with StoredDriverFiles. Any difference in spelling of a path, not just
// a different file, counts as a mismatch.
std::u16string SetupFiles(const mfp::spool::PrinterSetup& setup) {
  return setup.driverPath + u'|' + setup.configFile + u'|' + setup.dataFile + u'|';
}

// The port the stored printer prints to, or the default port.
std::u16string StoredPort(HANDLE printer) {
  // A failed read or an empty port name falls back to kDefaultPort. Reconfiguring then still gives
  // the printer a port.
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return kDefaultPort;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return kDefaultPort;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return info->pPortName && *info->pPortName ? std::u16string(info->pPortName) : std::u16string(kDefaultPort);
}

}  // namespace

// A named printer is only opened, never created or changed. The default printer is added when the
// store lacks it, and repointed at the driver files beside driverPath when its stored files
// differ.
bool OpenJobPrinter(const Request& request, const std::string& driverPath, HANDLE* printer,
                    std::u16string* name, std::string* error) {
  *name = request.printer.empty() ? std::u16string(kDefaultPrinter) : Widen(request.printer);
  if (request.printer.empty()) {
    const std::vector<std::u16string> known = mfp::spool::ListPrinters();
    // AddPrinter runs only when the name is missing, so an existing default printer keeps its
    // stored data.
    if (std::find(known.begin(), known.end(), *name) == known.end()) {
      const mfp::spool::PrinterSetup setup = DefaultSetup(*name, driverPath, kDefaultPort);
      if (!mfp::spool::AddPrinter(setup)) {
        *error = "cannot create the default printer (error " + std::to_string(GetLastError()) + ")";
        return false;
      }
    }
  }
  if (!OpenPrinterW(name->data(), printer, nullptr)) {
    *error = "no printer \"" + request.printer + "\" in the printer store";
    return false;
  }
  // The built-in default printer always uses the driver files beside this
  // program: one stored by an earlier build, moved or removed since, would
  // otherwise name modules that are gone. Its port and printer data are kept.
  if (request.printer.empty() &&
      StoredDriverFiles(*printer) != SetupFiles(DefaultSetup(*name, driverPath, kDefaultPort))) {
    // The port is read while the handle is still open, since StoredPort needs it. The handle is
    // then closed and reset to nullptr, so a failed reopen leaves the caller no stale handle.
    const mfp::spool::PrinterSetup setup = DefaultSetup(*name, driverPath, StoredPort(*printer));
    ClosePrinter(*printer);
    *printer = nullptr;
    // Short-circuit: when ConfigurePrinter fails, no reopen is tried, and GetLastError reports the
    // configure failure.
    if (!mfp::spool::ConfigurePrinter(setup) || !OpenPrinterW(name->data(), printer, nullptr)) {
      *error = "cannot update the default printer (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
  }
  return true;
}

std::string ToUtf8(const std::u16string& text) {
  // Empty input returns early, since a zero-length conversion returns 0. That 0 would read as
  // failure.
  if (text.empty()) return {};
  const int n = static_cast<int>(text.size());
  // The first call only measures the UTF-8 length. The second fills a string of exactly that size.
  // A failed measure gives an empty string.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), n, out.data(), bytes, nullptr, nullptr);
  return out;
}

namespace {

// The UserPaper of this size and unit, made and stored when the printer has
// none yet. 0 with `error` set when it cannot be.
LONG CustomPaper(const Request& request, HANDLE printer, const std::u16string& name, std::string* error) {
  const WORD metric = request.paperMetric ? 1 : 0;
  // A stored paper matching unit, width and length exactly is reused by id, so repeated jobs with
  // one size add nothing.
  const int count = ReadUserPapers(printer);
  for (int i = 0; i < count; ++i) {
    const USERPAPER* p = UserPaperAt(i);
    if (p->wMetric == metric && p->dwWidth == static_cast<DWORD>(request.paperWidth) &&
        p->dwLength == static_cast<DWORD>(request.paperLength)) {
      return p->wPaperId;
    }
  }
  // Sizes are whole units of 1/10 mm or 1/100 inch. The lambda splits them into whole and
  // fractional parts.
  const long unit = metric ? 10 : 100;
  const auto number = [&](long v) {
    std::string s = std::to_string(v / unit);
    if (v % unit) {
      // Adding unit before substr(1) keeps leading zeros: 805 hundredths gives "105", then "05",
      // so "8.05". For 850: "8.50" becomes "8.5" after trailing zeros are dropped. 1100 gives
      // "11".
      s += '.' + std::to_string(v % unit + unit).substr(1);
      while (s.back() == '0') s.pop_back();
    }
    return s;
  };
  const std::string label =
      number(request.paperWidth) + " x " + number(request.paperLength) + (metric ? " mm" : " in");
  LONG id = 0;
  const int added = AddUserPaper(Widen(label).c_str(), metric, static_cast<DWORD>(request.paperWidth),
                                 static_cast<DWORD>(request.paperLength), &id);
  // STORE_FULL is told apart from other refusals. The code reports any other refusal as a clash of
  // names.
  if (added == STORE_FULL) {
    *error = "the printer already keeps 32 custom paper sizes, the most it can; remove one with pxlopts paper-delete";
    return 0;
  }
  if (added != STORE_OK) {
    *error = "cannot add the custom paper size \"" + label + "\" (another custom size has that name)";
    return 0;
  }
  // The new paper is only kept for later jobs once SaveUserPapers writes it to the printer's data.
  if (!SaveUserPapers(printer, name.c_str())) {
    *error = "cannot store the custom paper size in the printer's data (error " + std::to_string(GetLastError()) + ")";
    return 0;
  }
  return id;
}

}  // namespace

bool ResolveSettings(const Request& request, HANDLE printer, const std::u16string& name, PXLDEVMODE* record,
                     std::string* error) {
  // This is a mutable copy, because DocumentPropertiesW takes a non-const name pointer.
  std::u16string printerName = name;
  PXLDEVMODE start{};
  // With DM_OUT_BUFFER alone, this only fills `start` with the printer's record. Both IDOK and a
  // valid record are needed to treat the interface library as present.
  const bool library = DocumentPropertiesW(nullptr, printer, printerName.data(), &start.dm, nullptr,
                                           DM_OUT_BUFFER) == IDOK &&
                       IsValidSettings(&start.dm);
  if (!library) {
    if (request.properties) {
      *error = "the printer has no interface library (configuration file), so it has no property sheet";
      return false;
    }
    if (!request.preset.empty() || !request.watermark.empty() || request.paperSizeGiven) {
      *error = "the printer has no interface library (configuration file), so it keeps no presets, watermarks "
               "or custom paper sizes";
      return false;
    }
    // The stored record is used first, and driver defaults only when none can be read.
    if (!GetPrinterSettings(printer, &start)) SetDefaultSettings(printer, name.c_str(), &start);
    ApplySettings(request.settings, &start);
    *record = start;
    return true;
  }
  if (!request.preset.empty()) {
    const DWORD id = FindPreset(printer, Widen(request.preset).c_str());
    // The preset loads into `start` before ApplySettings. Options from the command line therefore
    // override the preset's values.
    if (id == 0 || ChoosePreset(printer, name.c_str(), id, &start) != STORE_OK) {
      *error = "the printer has no preset \"" + request.preset + "\" (see pxlopts presets)";
      return false;
    }
  }
  ApplySettings(request.settings, &start);
  if (!request.watermark.empty()) {
    // "none" clears both the watermark id and its text.
    if (request.watermark == "none") {
      start.priv.wWatermark = 0;
      std::memset(start.priv.szWatermark, 0, sizeof start.priv.szWatermark);
    } else {
      const std::u16string text = Widen(request.watermark);
      LoadWatermarks(printer, name.c_str());
      int found = -1;
      for (int i = 0; i < g_WatermarkCount && found < 0; ++i) {
        if (text == g_Watermarks[i].szText) found = i;
      }
      if (found < 0) {
        *error = "the printer has no watermark \"" + request.watermark + "\" (see pxlopts watermarks)";
        return false;
      }
      // The id comes from g_WatermarkIds at the same index as the matched text, the first exact
      // match.
      start.priv.wWatermark = static_cast<WORD>(g_WatermarkIds[found]);
      std::memcpy(start.priv.szWatermark, g_Watermarks[found].szText, sizeof start.priv.szWatermark);
    }
  }
  if (request.paperSizeGiven) {
    const LONG id = CustomPaper(request, printer, name, error);
    if (id == 0) return false;
    // DM_PAPERSIZE is set so the library takes dmPaperSize into account. lOutputPaper is set only
    // when bOutputPaper is zero, leaving a set value in place.
    start.dm.dmPaperSize = static_cast<SHORT>(id);
    start.dm.dmFields |= DM_PAPERSIZE;
    if (!start.priv.bOutputPaper) start.priv.lOutputPaper = id;
  }
  // Back through the library, which checks the record and fills in what
  // follows from it (a custom paper's size).
  PXLDEVMODE merged{};
  // The edited record goes in and a checked one comes out into `merged`. A refusal stops the job
  // before any output.
  if (DocumentPropertiesW(nullptr, printer, printerName.data(), &merged.dm, &start.dm,
                          DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK ||
      !IsValidSettings(&merged.dm)) {
    *error = "the printer's interface library refused the settings";
    return false;
  }
  if (request.properties) {
    // The person at the sheet has the last word on this job's settings.
    PXLDEVMODE chosen{};
    // DM_PROMPT shows the sheet, starting from the merged record. Cancel is reported apart from
    // other failures, and only a valid answer replaces `merged`.
    const LONG answer = DocumentPropertiesW(nullptr, printer, printerName.data(), &chosen.dm, &merged.dm,
                                            DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT);
    if (answer == IDCANCEL) {
      *error = "the property sheet was cancelled; nothing was printed";
      return false;
    }
    if (answer != IDOK || !IsValidSettings(&chosen.dm)) {
      *error = "the printer's interface library could not show its property sheet";
      return false;
    }
    merged = chosen;
  }
  *record = merged;
  return true;
}

}  // namespace pxlprint
