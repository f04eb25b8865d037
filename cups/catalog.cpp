/*
 * Holds the constant tables that pair each option's keyword and dialog text with a driver value,
 * and looks entries up by value, by keyword (ASCII case ignored) or by paper size. A paper carries
 * only a driver paper id. SizeOf reads that id's dimensions from g_PaperTable and converts them to
 * points, so FindPaperBySize converts every paper as it scans. BinFor combines a slot and a media
 * type into one bin value: plain media keep the slot, and thick or transparent media go through
 * kMediaBins. Every lookup is a linear scan that returns the first match, as a pointer into static
 * storage, or nullptr.
 */
#include "catalog.h"

#include <cmath>
#include <iterator>

#include "win/devmode.h"

namespace mfp::cups {

namespace {

// Keywords are the standard PPD names where one exists (B4 and B5 are the
// JIS sizes there, as in the driver's table).
constexpr PaperChoice kPapers[] = {
    {"Letter", "Letter", DMPAPER_LETTER},
    {"Tabloid", "Tabloid", DMPAPER_TABLOID},
    {"Legal", "Legal", DMPAPER_LEGAL},
    {"Statement", "Statement", DMPAPER_STATEMENT},
    {"Executive", "Executive", DMPAPER_EXECUTIVE},
    {"A3", "A3", DMPAPER_A3},
    {"A4", "A4", DMPAPER_A4},
    {"A5", "A5", DMPAPER_A5},
    {"B4", "B4 (JIS)", DMPAPER_B4},
    {"B5", "B5 (JIS)", DMPAPER_B5},
    {"Folio", "Folio", DMPAPER_FOLIO},
    {"Env10", "Envelope #10", DMPAPER_ENV_10},
    {"EnvDL", "Envelope DL", DMPAPER_ENV_DL},
    {"EnvC5", "Envelope C5", DMPAPER_ENV_C5},
    {"EnvMonarch", "Envelope Monarch", DMPAPER_ENV_MONARCH},
    {"Postcard", "Japanese Postcard", DMPAPER_JAPANESE_POSTCARD},
    {"A4Plus", "A4 Plus", DMPAPER_A4_PLUS},
    {"11x14", "11 x 14 in", 271},
    {"270x390mm", "270 x 390 mm", 272},
    {"195x270mm", "195 x 270 mm", 273},
};
// Every row of the paper table but the end mark and the user-size row.
static_assert(std::size(kPapers) == PAPER_TABLE_SIZE - 2);

// The values are the DMBIN ids found in a settings record, so ChoiceByValue can turn a record's
// bin back into its InputSlot keyword.
constexpr NamedValue kSlots[] = {
    {"Auto", "Automatic", DMBIN_AUTO},          {"Tray1", "Tray 1", DMBIN_UPPER},
    {"Tray2", "Tray 2", DMBIN_MIDDLE},          {"Tray3", "Tray 3", DMBIN_LOWER},
    {"Tray4", "Tray 4", DMBIN_SMALLFMT},        {"Tray5", "Tray 5", DMBIN_LARGECAPACITY},
    {"Bypass", "Bypass", DMBIN_MANUAL},
};

constexpr NamedValue kMediaTypes[] = {
    {"Plain", "Plain Paper", kMediaPlain},
    {"Thick", "Thick Paper", kMediaThick},
    {"Transparency", "Transparency", kMediaTransparency},
};

constexpr NamedValue kCovers[] = {
    {"None", "None", 0},
    {"Blank", "Blank Sheet", 1},
    {"Printed", "Printed", 2},
};

// "Auto" carries 0 here rather than DMBIN_AUTO. The last four values are the same ones kMediaBins
// yields, so a bin that BinFor gives for thick or transparent media also has a CoverTray keyword.
constexpr NamedValue kCoverTrays[] = {
    {"Auto", "Printer's Choice", 0},
    {"Tray1", "Tray 1", DMBIN_UPPER},
    {"Tray2", "Tray 2", DMBIN_MIDDLE},
    {"Tray3", "Tray 3", DMBIN_LOWER},
    {"Tray4", "Tray 4", DMBIN_SMALLFMT},
    {"Tray5", "Tray 5", DMBIN_LARGECAPACITY},
    {"Bypass", "Bypass", DMBIN_MANUAL},
    {"Tray1Thick", "Tray 1, Thick Paper", 257},
    {"Tray1Transparency", "Tray 1, Transparency", 258},
    {"BypassThick", "Bypass, Thick Paper", 259},
    {"BypassTransparency", "Bypass, Transparency", 260},
};

constexpr NamedValue kRenderModes[] = {
    {"Vector", "Vector", PXL_RENDER_VECTOR},
    {"Raster", "Raster", PXL_RENDER_RASTER},
};

// Thick and transparent media by the slot that feeds them.
struct MediaBin {
  LONG slot;
  LONG mediaType;
  LONG bin;
};
// Automatic selection gets the same bins as Tray 1 (257, 258). Tray 2 to Tray 5 have no rows, so
// BinFor gives no bin for thick or transparent media from them.
constexpr MediaBin kMediaBins[] = {
    {DMBIN_UPPER, kMediaThick, 257},  {DMBIN_UPPER, kMediaTransparency, 258},
    {DMBIN_AUTO, kMediaThick, 257},   {DMBIN_AUTO, kMediaTransparency, 258},
    {DMBIN_MANUAL, kMediaThick, 259}, {DMBIN_MANUAL, kMediaTransparency, 260},
};

// Returns the first g_PaperTable row with this id, or nullptr when the driver table lacks it.
const PAPERRECORD* TableRow(SHORT paperId) {
  for (const PAPERRECORD& row : g_PaperTable) {
    if (row.sPaperId == paperId) return &row;
  }
  return nullptr;
}

// Folds only ASCII A to Z. Every other byte, including each byte of a UTF-8 sequence, compares
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The length check comes first, so "env10" equals "Env10" but "Env10 " does not.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::span<const PaperChoice> Papers() { return kPapers; }
std::span<const NamedValue> Slots() { return kSlots; }
std::span<const NamedValue> MediaTypes() { return kMediaTypes; }
std::span<const NamedValue> Covers() { return kCovers; }
std::span<const NamedValue> CoverTrays() { return kCoverTrays; }
std::span<const NamedValue> RenderModes() { return kRenderModes; }

// Converts 600-dpi dots to points at 72/PAPER_TABLE_DPI each, so a width of 5100 dots becomes 612
// points. A paper with no table row gets an all-zero size.
PaperSize SizeOf(const PaperChoice& paper) {
  const PAPERRECORD* row = TableRow(paper.paperId);
  if (!row) return {};
  constexpr double kPointsPerDot = 72.0 / PAPER_TABLE_DPI;
  return {row->lWidth * kPointsPerDot, row->lLength * kPointsPerDot, row->lLeftMargin * kPointsPerDot};
}

const PaperChoice* PaperById(LONG paperId) {
  for (const PaperChoice& p : kPapers) {
    if (p.paperId == paperId) return &p;
  }
  return nullptr;
}

const NamedValue* ChoiceByValue(std::span<const NamedValue> table, LONG value) {
  for (const NamedValue& v : table) {
    if (v.value == value) return &v;
  }
  return nullptr;
}

const PaperChoice* FindPaper(std::string_view name) {
  for (const PaperChoice& p : kPapers) {
    if (EqualsNoCase(p.name, name)) return &p;
  }
  return nullptr;
}

// The tolerance is an absolute, inclusive distance in points on each side. Papers are tried in
// table order, and a paper without a table row only matches a request within tolerance of 0 x 0.
const PaperChoice* FindPaperBySize(double width, double length, double tolerance) {
  for (const PaperChoice& p : kPapers) {
    const PaperSize s = SizeOf(p);
    if (std::fabs(s.width - width) <= tolerance && std::fabs(s.length - length) <= tolerance) return &p;
  }
  return nullptr;
}

const NamedValue* FindChoice(std::span<const NamedValue> table, std::string_view name) {
  for (const NamedValue& v : table) {
    if (EqualsNoCase(v.name, name)) return &v;
  }
  return nullptr;
}

// Plain media return the slot unchanged, even a slot not in kSlots. For example, (DMBIN_MANUAL,
// kMediaThick) gives 259, while (DMBIN_LOWER, kMediaThick), or any unlisted media type, gives
// nullopt.
std::optional<LONG> BinFor(LONG slot, LONG mediaType) {
  if (mediaType == kMediaPlain) return slot;
  for (const MediaBin& m : kMediaBins) {
    if (m.slot == slot && m.mediaType == mediaType) return m.bin;
  }
  return std::nullopt;
}

}  // namespace mfp::cups
