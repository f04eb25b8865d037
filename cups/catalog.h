// The keywords of the CUPS driver's choices: papers, paper sources, media
// kinds, covers, and the number options. One table per option, each entry
// carrying the driver's id. The PPD writer names the papers and bins the
// driver offers by these entries (matched by id), and the filter maps a
// job's choice back to the settings record through the same entries, so
// the two can never disagree. The tables keep every keyword a PPD of this
// driver has used, so queues set up with an older PPD keep printing.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "printsettings/papers.h"
#include "printsettings/pxldevmode.h"
#include "win/types.h"

namespace mfp::cups {

// A paper of the driver's paper table under the name CUPS users know it by.
struct PaperChoice {
  std::string_view name;  // the PPD's PageSize keyword
  std::string_view text;  // what dialogs show
  SHORT paperId;          // the driver's paper id
};

// Every paper of the driver's table, in the table's order.
std::span<const PaperChoice> Papers();

// Size of a paper in PostScript points, from the table's 600-dpi dots.
struct PaperSize {
  double width = 0;
  double length = 0;
  double margin = 0;  // the same unprintable band on every side
};
PaperSize SizeOf(const PaperChoice& paper);

// The paper of a driver paper id, or nullptr.
const PaperChoice* PaperById(LONG paperId);
// The paper of a PageSize keyword (ASCII case ignored), or nullptr.
const PaperChoice* FindPaper(std::string_view name);
// The paper whose size is within `tolerance` points of width x length.
const PaperChoice* FindPaperBySize(double width, double length, double tolerance);

// Custom sizes the machine feeds, in tenths of a millimetre (the driver's
// limits; the filter checks pages against them).
constexpr LONG kCustomMinWidth = 900, kCustomMaxWidth = 2970;
constexpr LONG kCustomMinLength = 1400, kCustomMaxLength = 4320;

// A named choice with the number it stands for.
struct NamedValue {
  std::string_view name;
  std::string_view text;
  LONG value;
};

// InputSlot: where the paper comes from (bin ids of the bin table).
std::span<const NamedValue> Slots();
// MediaType: plain, thick or transparency (0, 1, 2).
std::span<const NamedValue> MediaTypes();
// FrontCover and BackCover: none, blank sheet, printed with the first (last)
// page (0, 1, 2).
std::span<const NamedValue> Covers();
// CoverTray: the printer's choice (0), then every bin of the bin table but
// automatic selection.
std::span<const NamedValue> CoverTrays();
// RenderMode: vector (0) or raster (1).
std::span<const NamedValue> RenderModes();

constexpr LONG kMediaPlain = 0, kMediaThick = 1, kMediaTransparency = 2;

// The choice of `value` in `table`, or nullptr.
const NamedValue* ChoiceByValue(std::span<const NamedValue> table, LONG value);
// The choice of `name` in `table` (ASCII case ignored), or nullptr.
const NamedValue* FindChoice(std::span<const NamedValue> table, std::string_view name);

// The bin that feeds `mediaType` from `slot`: thick and transparent media
// feed from Tray 1 or the bypass only, automatic selection taking Tray 1.
// Empty when the slot cannot feed that media.
std::optional<LONG> BinFor(LONG slot, LONG mediaType);

// Brightness and contrast: 1 to 100, 50 leaves the page as it is.
constexpr LONG kLevelMin = PXL_LEVEL_MIN, kLevelMax = PXL_LEVEL_MAX, kLevelNeutral = PXL_LEVEL_MIDPOINT;

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace mfp::cups
