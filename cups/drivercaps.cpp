/*
 * Reads a printer driver's capabilities through DeviceCapabilitiesW and DocumentPropertiesW and
 * gathers them into a DriverCaps: papers with names and sizes, bins with names, resolutions, a
 * copy limit and custom size limits. AskPrinter first fetches the printer's settings record with
 * every optional tray switched on and passes that record to every query, so the bin lists cover
 * all trays. Each list is read through Ask, which asks once for the count and again for the items.
 * AskBuiltInPrinter adds a printer while MFP_WINDIR points at a fresh temporary folder, asks it
 * through AskPrinter, then restores the variable and removes the folder.
 */
#include "drivercaps.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "printsettings/pxldevmode.h"
#include "spool/printerstore.h"
#include "spool/printui.h"
#include "spool/winspool.h"
#include "win/error.h"

namespace mfp::cups {

namespace {

// The capabilities asked for (Windows DC_ codes).
constexpr WORD kDcMinExtent = 4, kDcMaxExtent = 5, kDcPapers = 2, kDcPaperSize = 3, kDcBins = 6,
               kDcBinNames = 12, kDcEnumResolutions = 13, kDcPaperNames = 16, kDcCopies = 18;
// These are the widths, in char16_t, of one name item. Name<N> gives the output buffer that exact
// stride.
constexpr std::size_t kBinNameChars = 24, kPaperNameChars = 64;

// No driver lists more than this many papers or bins; a larger count is a
// fault, not an allocation to make.
constexpr int kMostItems = 256;

// Used as both the printer name and the driver name of the built-in printer.
constexpr char16_t kBuiltInPrinter[] = u"Z4200 PCL XL";

// One answer: the count (from a first call without output), then the items.
// Empty when the driver cannot answer, answers a count outside 0..kMostItems
// or a different count the second time.
template <typename Item>
std::optional<std::vector<Item>> Ask(const std::u16string& printer, WORD capability, const PXLDEVMODE* record) {
  // Without a record the queries get a null devmode.
  const DEVMODEW* dm = record ? &record->dm : nullptr;
  const int count = DeviceCapabilitiesW(printer.c_str(), nullptr, capability, nullptr, dm);
  // A negative count also covers a failing call.
  if (count < 0 || count > kMostItems) return std::nullopt;
  // One spare item: a driver that writes one too many still writes into the buffer.
  std::vector<Item> items(static_cast<std::size_t>(count) + 1);
  const int again = DeviceCapabilitiesW(printer.c_str(), nullptr, capability,
                                        reinterpret_cast<LPWSTR>(items.data()), dm);
  if (again != count) return std::nullopt;
  // Drops the spare item. A count of 0 yields an empty vector, not nullopt; AskPrinter rejects an
  // empty resolution list separately.
  items.resize(static_cast<std::size_t>(count));
  return items;
}

// A resolution item: x then y dots per inch.
struct Resolution {
  LONG x;
  LONG y;
};
// The driver's resolution list is read as consecutive pairs of 4-byte values, so the struct must
// have no padding.
static_assert(sizeof(Resolution) == 8);

template <std::size_t N>
struct Name {
  char16_t text[N];
};

std::string Capability(WORD capability) { return "capability " + std::to_string(capability); }

// The printer's own record with every optional tray installed, so that the
// bins answer lists every tray the machine can have. Empty when the driver
// gives no record of the size it is known by.
std::optional<PXLDEVMODE> RecordWithAllTrays(const std::u16string& printer) {
  std::u16string name = printer;
  // The first call, without output, gives the record size. It must equal PXLDEVMODE exactly,
  // because the private part is written into below.
  const LONG size = DocumentPropertiesW(nullptr, nullptr, name.data(), nullptr, nullptr, 0);
  if (size != static_cast<LONG>(sizeof(PXLDEVMODE))) return std::nullopt;
  PXLDEVMODE record{};
  if (DocumentPropertiesW(nullptr, nullptr, name.data(), &record.dm, nullptr, DM_OUT_BUFFER) <= 0) {
    return std::nullopt;
  }
  record.priv.wOptionCassette = kMostTrays;
  return record;
}

}  // namespace

// Stops at the first NUL or at maxChars, so a name that fills its whole field is still read within
// bounds. Printable ASCII other than ':' and '"', plus 0xA0 to 0xFF, is kept; anything else
// becomes '?', so u"Tray:1" gives "Tray?1".
std::string PpdLatin1(const char16_t* text, std::size_t maxChars) {
  std::string out;
  for (std::size_t i = 0; i < maxChars && text[i]; ++i) {
    const char16_t c = text[i];
    const bool usable = (c >= 0x20 && c < 0x7F && c != ':' && c != '"') || (c >= 0xA0 && c <= 0xFF);
    out += usable ? static_cast<char>(c) : '?';
  }
  return out;
}

// All six lists are fetched before any is checked, and the error names the first unanswered one in
// this order. *caps is assigned only at the end, so it is unchanged on any failure.
bool AskPrinter(const std::u16string& printer, DriverCaps* caps, std::string* error) {
  const std::optional<PXLDEVMODE> record = RecordWithAllTrays(printer);
  if (!record) {
    *error = "the driver gives no settings record for the printer";
    return false;
  }
  const PXLDEVMODE* rec = &*record;
  auto papers = Ask<WORD>(printer, kDcPapers, rec);
  auto sizes = Ask<POINT>(printer, kDcPaperSize, rec);
  auto paperNames = Ask<Name<kPaperNameChars>>(printer, kDcPaperNames, rec);
  auto bins = Ask<WORD>(printer, kDcBins, rec);
  auto binNames = Ask<Name<kBinNameChars>>(printer, kDcBinNames, rec);
  auto resolutions = Ask<Resolution>(printer, kDcEnumResolutions, rec);
  for (const auto& [answered, capability] :
       {std::pair{papers.has_value(), kDcPapers}, std::pair{sizes.has_value(), kDcPaperSize},
        std::pair{paperNames.has_value(), kDcPaperNames}, std::pair{bins.has_value(), kDcBins},
        std::pair{binNames.has_value(), kDcBinNames}, std::pair{resolutions.has_value(), kDcEnumResolutions}}) {
    if (!answered) {
      *error = "the driver does not answer " + Capability(capability);
      return false;
    }
  }
  // Sizes and names are parallel to their id lists and are indexed together below.
  if (sizes->size() != papers->size() || paperNames->size() != papers->size() ||
      binNames->size() != bins->size()) {
    *error = "the driver's papers or bins do not match their sizes and names";
    return false;
  }
  if (resolutions->empty()) {
    *error = "the driver names no resolution";
    return false;
  }

  DriverCaps out;
  for (std::size_t i = 0; i < papers->size(); ++i) {
    const POINT size = (*sizes)[i];
    if (size.x <= 0 || size.y <= 0) {
      *error = "the driver gives paper " + std::to_string((*papers)[i]) + " no size";
      return false;
    }
    out.papers.push_back({(*papers)[i], PpdLatin1((*paperNames)[i].text, kPaperNameChars), size.x, size.y});
  }
  for (std::size_t i = 0; i < bins->size(); ++i) {
    out.bins.push_back({(*bins)[i], PpdLatin1((*binNames)[i].text, kBinNameChars)});
  }
  for (const Resolution& r : *resolutions) {
    if (r.x <= 0 || r.y <= 0) {
      *error = "the driver names a resolution of no dots";
      return false;
    }
    out.resolutions.emplace_back(r.x, r.y);
  }
  // A failing call or a count of 1 or less both give 1.
  const int copies = DeviceCapabilitiesW(printer.c_str(), nullptr, kDcCopies, nullptr, &rec->dm);
  out.maxCopies = copies > 1 ? copies : 1;
  const int least = DeviceCapabilitiesW(printer.c_str(), nullptr, kDcMinExtent, nullptr, &rec->dm);
  const int most = DeviceCapabilitiesW(printer.c_str(), nullptr, kDcMaxExtent, nullptr, &rec->dm);
  if (least <= 0 || most <= 0) {
    *error = "the driver gives no custom size limits";
    return false;
  }
  // An extent packs the width into the low word and the length into the high.
  out.minWidthMm10 = static_cast<DWORD>(least) & 0xFFFF;
  out.minLengthMm10 = static_cast<DWORD>(least) >> 16;
  out.maxWidthMm10 = static_cast<DWORD>(most) & 0xFFFF;
  out.maxLengthMm10 = static_cast<DWORD>(most) >> 16;
  if (out.minWidthMm10 > out.maxWidthMm10 || out.minLengthMm10 > out.maxLengthMm10) {
    *error = "the driver's custom size limits are crossed";
    return false;
  }
  *caps = std::move(out);
  return true;
}

bool AskBuiltInPrinter(const std::string& driverDir, DriverCaps* caps, std::string* error) {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR is treated as unset.
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/mfpppd-XXXXXX";
  if (!mkdtemp(root.data())) {
    *error = "cannot create a working folder in " + root.substr(0, root.rfind('/'));
    return false;
  }
  const char* before = std::getenv("MFP_WINDIR");
  // The earlier value is kept so it can be put back, or the variable unset, once the printer has
  // been asked.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("MFP_WINDIR", root.c_str(), 1);

  // Appends '/' unless the path is empty or already ends in one. An empty path leaves the file
  // names relative.
  const std::string dir = driverDir.empty() || driverDir.back() == '/' ? driverDir : driverDir + "/";
  // Widens byte by byte, each byte becoming one char16_t.
  auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
  mfp::spool::PrinterSetup setup;
  setup.name = kBuiltInPrinter;
  setup.port = u"FILE:";
  setup.driverName = kBuiltInPrinter;
  setup.driverPath = wide(dir + "libpxlrend.so");
  setup.configFile = wide(dir + "libpxlui.so");
  setup.dataFile = wide(dir + "pxlui.dat");
  bool asked = false;
  if (!mfp::spool::AddPrinter(setup)) {
    *error = "cannot create the printer (error " + std::to_string(GetLastError()) + ")";
  } else {
    asked = AskPrinter(kBuiltInPrinter, caps, error);
    if (!asked) *error += " (driver files in " + (dir.empty() ? std::string("./") : dir) + ")";
  }

  // Runs whether or not the printer was added or answered.
  if (saved) setenv("MFP_WINDIR", saved->c_str(), 1);
  else unsetenv("MFP_WINDIR");
  std::error_code ignored;
  // Removal errors are ignored; the result depends only on whether the printer answered.
  std::filesystem::remove_all(root, ignored);
  return asked;
}

}  // namespace mfp::cups
