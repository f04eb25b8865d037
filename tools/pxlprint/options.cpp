/*
 * Turns the command line into a Request through one table, kOptions, which every lookup, every
 * value check and the help text read from. ParseOptions finds each argument's row by long or short
 * name and hands its value to TakeValue, which matches it against the row's choices, stores it as
 * text, or reads a bounded number. Choice values and most numbers become Settings kept in
 * command-line order. ApplySettings later replays those Settings over a driver settings record, so
 * a later option on the same field overrides an earlier one. ParsePaperSize and ReadScaled turn a
 * custom size into fixed-point tenths of a millimetre or hundredths of an inch.
 */
#include "options.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <string_view>

#include "printsettings/userpaper.h"

namespace pxlprint {

namespace {

// One allowed spelling of an option's value and the number it is stored as.
struct Choice {
  std::string_view name;
  long value;
};

// Shared by --paper and --fit-to, so both accept the same names.
constexpr Choice kPapers[] = {
    {"letter", DMPAPER_LETTER},   {"legal", DMPAPER_LEGAL},       {"tabloid", DMPAPER_TABLOID},
    {"statement", DMPAPER_STATEMENT}, {"executive", DMPAPER_EXECUTIVE}, {"a3", DMPAPER_A3},
    {"a4", DMPAPER_A4},           {"a5", DMPAPER_A5},             {"b4", DMPAPER_B4},
    {"b5", DMPAPER_B5},           {"folio", DMPAPER_FOLIO},       {"a4plus", DMPAPER_A4_PLUS},
    {"env10", DMPAPER_ENV_10},    {"envdl", DMPAPER_ENV_DL},      {"envc5", DMPAPER_ENV_C5},
    {"envmonarch", DMPAPER_ENV_MONARCH}, {"postcard", DMPAPER_JAPANESE_POSTCARD},
    {"11x14", 271},               {"270x390mm", 272},             {"195x270mm", 273},
};
constexpr Choice kOrientations[] = {{"portrait", DMORIENT_PORTRAIT}, {"landscape", DMORIENT_LANDSCAPE}};
constexpr Choice kOnOff[] = {{"on", 1}, {"off", 0}};
constexpr Choice kCollate[] = {{"on", PXL_COLLATED}, {"off", PXL_UNCOLLATED}};
constexpr Choice kNup[] = {{"1", PXL_NUP_1}, {"2", PXL_NUP_2}, {"4", PXL_NUP_4},
                           {"6", PXL_NUP_6}, {"9", PXL_NUP_9}, {"16", PXL_NUP_16}};
constexpr Choice kNupOrders[] = {{"left-to-right", PXL_NUPORDER_RIGHT_DOWN},
                                 {"right-to-left", PXL_NUPORDER_LEFT_DOWN},
                                 {"down-then-right", PXL_NUPORDER_DOWN_RIGHT},
                                 {"down-then-left", PXL_NUPORDER_DOWN_LEFT}};
// Shared by --source and --cover-tray.
constexpr Choice kSources[] = {
    {"auto", DMBIN_AUTO},       {"tray1", DMBIN_UPPER},   {"tray2", DMBIN_MIDDLE},
    {"tray3", DMBIN_LOWER},     {"tray4", DMBIN_SMALLFMT}, {"tray5", DMBIN_LARGECAPACITY},
    {"bypass", DMBIN_MANUAL},   {"tray1-thick", 257},     {"tray1-transparency", 258},
    {"bypass-thick", 259},      {"bypass-transparency", 260},
};
// A cover is left out, a blank sheet, or printed with the first (last) page.
constexpr Choice kCovers[] = {{"none", 0}, {"blank", 1}, {"printed", 2}};
constexpr Choice kRenderModes[] = {{"vector", PXL_RENDER_VECTOR}, {"raster", PXL_RENDER_RASTER}};
constexpr Choice kTextModes[] = {{"bitmap", PXL_TEXT_BITMAP}, {"truetype", PXL_TEXT_OUTLINE}};

// One row of the option table. Which members are set decides how the value is read: non-empty
// choices mean a named value, a non-zero min or max a bounded number, a non-empty argName alone
// free text, and an empty argName a flag.
struct OptionSpec {
  std::string_view longName;
  char shortName;
  Field field;
  std::span<const Choice> choices;  // empty: a number in [min, max] or a text
  long min;
  long max;
  std::string_view argName;         // empty: takes no value
  std::string_view help;
};

// Rows are listed in the order --help prints them. FindLong and FindShort take the first match, so
// each name must appear once.
constexpr std::array kOptions = {
    OptionSpec{"help", 'h', Field::Help, {}, 0, 0, "", "print this help and exit"},
    OptionSpec{"printer", 'p', Field::Printer, {}, 0, 0, "NAME",
               "printer of the store (default: \"Z4200 PCL XL\", created when missing)"},
    OptionSpec{"output", 'o', Field::Output, {}, 0, 0, "TARGET",
               "FILE, - for standard output, or socket://HOST[:PORT] (default: the printer's port)"},
    OptionSpec{"timeout", 0, Field::Timeout, {}, 1, 86400, "SECONDS",
               "give up on a socket printer that takes no data for this long, 1 to 86400 (default 60)"},
    OptionSpec{"pages", 'n', Field::Pages, {}, 0, 9999, "N", "pages to print, 0 to 9999 (default 1)"},
    OptionSpec{"test-page", 0, Field::TestPage, {}, 0, 0, "",
               "draw the built-in test page (lines, dashes, caps, joins, fills, patterns, clipping, gray ramps)"},
    OptionSpec{"image", 'i', Field::Image, {}, 0, 0, "FILE",
               "print a PNM (P1 to P6) or PNG picture, fitted to the printable area and centred"},
    OptionSpec{"text", 'T', Field::Text, {}, 0, 0, "FILE",
               "print a UTF-8 text file (- for standard input): lines wrapped at words, tabs every 8 columns, "
               "form feeds start a page"},
    OptionSpec{"font", 0, Field::Font, {}, 0, 0, "NAME",
               "font of --text: a family name (Courier New, Arial, Times New Roman, DejaVu Sans, ...) or a "
               ".ttf/.otf/.ttc file (default Courier New)"},
    OptionSpec{"font-size", 0, Field::FontSize, {}, 2, 500, "POINTS", "font size of --text, 2 to 500 (default 10)"},
    OptionSpec{"margins", 0, Field::Margins, {}, 0, 100, "MM",
               "margins of --text from the paper's edges, 0 to 100 millimetres (default 15)"},
    OptionSpec{"title", 't', Field::DocName, {}, 0, 0, "TEXT", "document name of the job (default pxlprint)"},
    OptionSpec{"paper", 0, Field::Paper, kPapers, 0, 0, "PAPER", "paper size"},
    OptionSpec{"paper-size", 0, Field::PaperSize, {}, 0, 0, "WxH[mm|in]",
               "a custom paper size, e.g. 100x150mm or 4x6in (millimetres when no unit is given), from "
               "90 x 140 mm to 297 x 432 mm; kept as one of the printer's custom paper sizes"},
    OptionSpec{"preset", 0, Field::Preset, {}, 0, 0, "NAME",
               "start from the printer's Easy Set preset of this name (see pxlopts presets); the other "
               "options change it"},
    OptionSpec{"watermark", 0, Field::Watermark, {}, 0, 0, "TEXT",
               "print the printer's watermark of this text (see pxlopts watermarks), or none"},
    OptionSpec{"orientation", 0, Field::Orientation, kOrientations, 0, 0, "WHICH", "page orientation"},
    OptionSpec{"copies", 'c', Field::Copies, {}, 1, 999, "N", "copies, 1 to 999"},
    OptionSpec{"collate", 0, Field::Collate, kCollate, 0, 0, "ON/OFF", "collate copies"},
    OptionSpec{"nup", 0, Field::Nup, kNup, 0, 0, "N", "pages per sheet"},
    OptionSpec{"nup-order", 0, Field::NupOrder, kNupOrders, 0, 0, "ORDER", "order of the pages on a sheet: rows first (left-to-right, right-to-left) or columns first"},
    OptionSpec{"border", 0, Field::Border, kOnOff, 0, 0, "ON/OFF", "frame each page on an N-up sheet"},
    OptionSpec{"scale", 0, Field::Scale, {}, PXL_SCALE_MIN, PXL_SCALE_MAX, "PERCENT", "page scale, 20 to 400 percent"},
    OptionSpec{"fit-to", 0, Field::FitTo, kPapers, 0, 0, "PAPER", "print on this paper, scaled to fit it"},
    OptionSpec{"source", 0, Field::Source, kSources, 0, 0, "TRAY", "paper source"},
    OptionSpec{"front-cover", 0, Field::FrontCover, kCovers, 0, 0, "KIND", "front cover sheet"},
    OptionSpec{"back-cover", 0, Field::BackCover, kCovers, 0, 0, "KIND", "back cover sheet"},
    OptionSpec{"cover-tray", 0, Field::CoverTray, kSources, 0, 0, "TRAY", "source of the cover sheets"},
    OptionSpec{"toner-save", 0, Field::TonerSave, kOnOff, 0, 0, "ON/OFF", "economy mode"},
    OptionSpec{"render-mode", 0, Field::RenderMode, kRenderModes, 0, 0, "MODE",
               "vector (drawing operators) or raster (one bitmap per page)"},
    OptionSpec{"text-mode", 0, Field::TextMode, kTextModes, 0, 0, "MODE",
               "TrueType text as bitmap characters or as TrueType outlines (N-up and scaled pages use outlines)"},
    OptionSpec{"brightness", 0, Field::Brightness, {}, PXL_LEVEL_MIN, PXL_LEVEL_MAX, "N", "brightness, 1 to 100 (50 unchanged)"},
    OptionSpec{"contrast", 0, Field::Contrast, {}, PXL_LEVEL_MIN, PXL_LEVEL_MAX, "N", "contrast, 1 to 100 (50 unchanged)"},
    OptionSpec{"properties", 0, Field::Properties, {}, 0, 0, "",
               "show the document property sheet on the desktop display, starting from the settings the other "
               "options chose, and print with what OK returns (Cancel prints nothing)"},
};

// Linear search by exact, case-sensitive long name; nullptr when none matches.
const OptionSpec* FindLong(std::string_view name) {
  for (const OptionSpec& o : kOptions) {
    if (o.longName == name) return &o;
  }
  return nullptr;
}

// Rows with shortName 0 have no short form, and the first test keeps them from ever matching.
const OptionSpec* FindShort(char c) {
  for (const OptionSpec& o : kOptions) {
    if (o.shortName && o.shortName == c) return &o;
  }
  return nullptr;
}

// Joins a choice option's names with commas, e.g. "on, off" for --border; empty for options
// without choices.
std::string AllowedValues(const OptionSpec& o) {
  std::string s;
  for (const Choice& c : o.choices) {
    if (!s.empty()) s += ", ";
    s += c.name;
  }
  return s;
}

// A row with no choices, no range and a value name takes free text, e.g. --font; --timeout has a
// range and so is read as a number.
bool IsText(const OptionSpec& o) { return o.choices.empty() && o.min == 0 && o.max == 0 && !o.argName.empty(); }

// Stores one option's value in the request, trying the three kinds in turn. On failure the error
// names the option as --longName, whichever form was typed.
bool TakeValue(const OptionSpec& o, std::string_view value, Request* request, std::string* error) {
  const std::string name = "--" + std::string(o.longName);
  if (!o.choices.empty()) {
    for (const Choice& c : o.choices) {
      if (c.name == value) {
        // Choices are appended, not set, so ApplySettings sees them in command-line order.
        request->settings.push_back({o.field, c.value});
        return true;
      }
    }
    *error = name + ": unknown value \"" + std::string(value) + "\"; allowed values: " + AllowedValues(o);
    return false;
  }
  if (IsText(o)) {
    // Repeating a text option keeps only its last value.
    if (o.field == Field::Printer) request->printer = value;
    if (o.field == Field::Output) request->output = value;
    if (o.field == Field::DocName) request->docName = value;
    if (o.field == Field::Image) request->image = value;
    if (o.field == Field::Text) request->text = value;
    if (o.field == Field::Font) request->font = value;
    if (o.field == Field::Preset) request->preset = value;
    if (o.field == Field::Watermark) request->watermark = value;
    // --paper-size is the only text option that is checked. Its outputs may be written even when
    // it fails, so only paperSizeGiven tells whether they hold a size.
    if (o.field == Field::PaperSize) {
      request->paperSizeGiven = ParsePaperSize(value, &request->paperMetric, &request->paperWidth,
                                               &request->paperLength, error);
      if (!request->paperSizeGiven) *error = name + ": " + *error;
      return request->paperSizeGiven;
    }
    return true;
  }
  // strtol needs a terminated string, so the view is copied.
  const std::string text(value);
  char* end = nullptr;
  // errno is cleared so that a range error is seen only when this call raised it.
  errno = 0;
  const long n = std::strtol(text.c_str(), &end, 10);
  // The empty test matters: strtol on "" leaves end at the terminator and would pass as 0. strtol
  // also skips leading spaces and takes a sign, so " 5" and "+5" are accepted while "5x" is not.
  if (text.empty() || *end != 0 || errno != 0 || n < o.min || n > o.max) {
    *error = name + ": \"" + text + "\" is not a number from " + std::to_string(o.min) + " to " +
             std::to_string(o.max);
    return false;
  }
  // These four numbers belong to the job, not the settings record. pagesGiven lets ParseOptions
  // tell an explicit --pages 1 from the default.
  if (o.field == Field::Pages) {
    request->pages = n;
    request->pagesGiven = true;
  } else if (o.field == Field::Timeout) {
    request->timeout = n;
  } else if (o.field == Field::FontSize) {
    request->fontSize = n;
  } else if (o.field == Field::Margins) {
    request->margins = n;
  } else {
    // Copies, Scale, Brightness and Contrast are the numbers that become settings.
    request->settings.push_back({o.field, n});
  }
  return true;
}

}  // namespace

// Reads the arguments left to right and stops at the first error. A long option takes its value
// after = or from the next argument; a short option only from the next argument, so -c 2 is
// accepted but -c2 is not.
bool ParseOptions(int argc, char** argv, Request* request, std::string* error) {
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const OptionSpec* o = nullptr;
    std::string_view inlineValue;
    bool hasInline = false;
    // "--" alone fails the size test and then finds no short option, so it is reported as unknown,
    // as are a lone "-" and any word without dashes.
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      std::string_view name = arg.substr(2);
      // Only the first = splits, so --title=a=b gives the title "a=b".
      if (const auto eq = name.find('='); eq != std::string_view::npos) {
        inlineValue = name.substr(eq + 1);
        hasInline = true;
        name = name.substr(0, eq);
      }
      o = FindLong(name);
    } else if (arg.size() == 2 && arg[0] == '-') {
      o = FindShort(arg[1]);
    }
    if (!o) {
      *error = "unknown option \"" + std::string(arg) + "\" (see --help)";
      return false;
    }
    // The flag is recorded before the value check, so --help=x still fails with an error.
    if (o->argName.empty()) {
      if (o->field == Field::Help) request->help = true;
      if (o->field == Field::TestPage) request->testPage = true;
      if (o->field == Field::Properties) request->properties = true;
      if (hasInline) {
        *error = "--" + std::string(o->longName) + " takes no value";
        return false;
      }
      continue;
    }
    // A separate value is taken as it is, even when it starts with a dash, so --title -x names the
    // job "-x".
    if (!hasInline) {
      if (i + 1 >= argc) {
        *error = "--" + std::string(o->longName) + " needs a value";
        return false;
      }
      inlineValue = argv[++i];
    }
    if (!TakeValue(*o, inlineValue, request, error)) return false;
  }
  // Checked after all arguments, so the order of the options does not matter.
  const int drawings = (request->testPage ? 1 : 0) + (request->image.empty() ? 0 : 1) + (request->text.empty() ? 0 : 1);
  if (drawings > 1) {
    *error = "--test-page, --image and --text cannot be combined";
    return false;
  }
  // The test uses pagesGiven rather than pages, so an explicit --pages 1 is refused too.
  if (!request->text.empty() && request->pagesGiven) {
    *error = "--pages cannot be combined with --text: the text decides the pages";
    return false;
  }
  return true;
}

namespace {

// A decimal number with at most `decimals` places, times 10^decimals.
bool ReadScaled(std::string_view text, int decimals, long* out) {
  // Example with decimals 1: "12.5" gives whole 12, fraction 5 and scale 10, so 125; "12" gives
  // 120 once fraction is padded with one zero.
  long whole = 0;
  std::size_t i = 0;
  if (text.empty()) return false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + (text[i] - '0');
    // Whole parts above 100000 are refused as soon as they are read, which also keeps whole *
    // scale small.
    if (whole > 100000) return false;
  }
  // At least one digit must come first, so ".5" is refused.
  if (i == 0) return false;
  long fraction = 0;
  int places = 0;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      // More places than decimals fail, e.g. "4.125" in inches, which allow two.
      if (places == decimals) return false;
      fraction = fraction * 10 + (text[i] - '0');
      ++places;
    }
    // A trailing point, as in "12.", is refused.
    if (places == 0) return false;
  }
  // Anything left over, such as a second point or a letter, fails.
  if (i != text.size()) return false;
  for (; places < decimals; ++places) fraction *= 10;
  long scale = 1;
  for (int d = 0; d < decimals; ++d) scale *= 10;
  *out = whole * scale + fraction;
  return true;
}

}  // namespace

// The unit is read from the end first; without mm or in the size is metric. Example: "4x6in" drops
// "in", splits at x and reads 400 and 600 hundredths of an inch, while "100x150" gives 1000 and
// 1500 tenths of a millimetre.
bool ParsePaperSize(std::string_view text, bool* metric, long* width, long* length, std::string* error) {
  *metric = true;
  // The size > 2 test keeps a bare "in" or "mm" from being stripped to nothing.
  if (text.size() > 2 && text.substr(text.size() - 2) == "in") {
    *metric = false;
    text.remove_suffix(2);
  } else if (text.size() > 2 && text.substr(text.size() - 2) == "mm") {
    text.remove_suffix(2);
  }
  // find takes the first x, so a second x ends up in the length and fails ReadScaled there.
  const auto x = text.find('x');
  const int decimals = *metric ? 1 : 2;
  if (x == std::string_view::npos || !ReadScaled(text.substr(0, x), decimals, width) ||
      !ReadScaled(text.substr(x + 1), decimals, length)) {
    *error = "\"" + std::string(text) + "\" is not a size WxH in millimetres (one decimal) or inches (two decimals)";
    return false;
  }
  // The range check is given the unit as 1 for metric and 0 for inches, with the scaled values as
  // read.
  if (!IsAllowedUserPaperSize(*metric ? 1 : 0, static_cast<DWORD>(*width), static_cast<DWORD>(*length))) {
    *error = *metric ? "the size must lie between 90.0 x 140.0 mm and 297.0 x 432.0 mm"
                     : "the size must lie between 3.54 x 5.51 in and 11.69 x 17.00 in";
    return false;
  }
  return true;
}

// Replays the settings in order over the record's public DEVMODE part and the driver's private
// part. Public members also get their dmFields bit so the record marks them as set. Fields without
// a case, such as Printer, are ignored.
void ApplySettings(const std::vector<Setting>& settings, PXLDEVMODE* record) {
  DEVMODEW& dm = record->dm;
  PXLPRIVATE& p = record->priv;
  for (const Setting& s : settings) {
    switch (s.field) {
      case Field::Paper:
        dm.dmPaperSize = static_cast<SHORT>(s.value);
        dm.dmFields |= DM_PAPERSIZE;
        // The output paper follows the paper size unless it is already chosen, e.g. by --fit-to,
        // so --fit-to a4 --paper letter still prints on a4, whichever of the two comes first.
        if (!p.bOutputPaper) p.lOutputPaper = s.value;
        break;
      case Field::Orientation:
        dm.dmOrientation = static_cast<SHORT>(s.value);
        dm.dmFields |= DM_ORIENTATION;
        break;
      case Field::Copies:
        dm.dmCopies = static_cast<SHORT>(s.value);
        dm.dmFields |= DM_COPIES;
        break;
      case Field::Collate: p.wCollate = static_cast<WORD>(s.value); break;
      case Field::Nup: p.w2Up4Up = static_cast<WORD>(s.value); break;
      case Field::NupOrder: p.dwNupOrder = static_cast<DWORD>(s.value); break;
      case Field::Border: p.bNupBorder = static_cast<DWORD>(s.value); break;
      // Scale and fit-to overwrite each other's bFitToPaper, so the later one decides: --fit-to a4
      // --scale 80 prints at 80 percent, though bOutputPaper stays set.
      case Field::Scale:
        p.wScale = static_cast<WORD>(s.value);
        p.bFitToPaper = 0;
        break;
      case Field::FitTo:
        p.bOutputPaper = 1;
        p.lOutputPaper = s.value;
        p.bFitToPaper = 1;
        break;
      case Field::Source:
        dm.dmDefaultSource = static_cast<SHORT>(s.value);
        dm.dmFields |= DM_DEFAULTSOURCE;
        break;
      // Cover values 0, 1 and 2 mean no cover, a blank sheet and a printed sheet: the first flag
      // says a cover is used, the second that it is printed on.
      case Field::FrontCover:
        p.bFrontCover = s.value != 0;
        p.bFrontCoverPrinted = s.value == 2;
        break;
      case Field::BackCover:
        p.bBackCover = s.value != 0;
        p.bBackCoverPrinted = s.value == 2;
        break;
      // The auto tray is stored as 0 here; other trays keep their bin number.
      case Field::CoverTray: p.iCoverTray = s.value == DMBIN_AUTO ? 0 : s.value; break;
      case Field::TonerSave: p.wTonerSave = static_cast<WORD>(s.value); break;
      case Field::RenderMode: p.wRenderMode = static_cast<WORD>(s.value); break;
      case Field::TextMode: p.bTextMode = static_cast<BYTE>(s.value); break;
      case Field::Brightness: p.wBrightness = static_cast<WORD>(s.value); break;
      case Field::Contrast: p.wContrast = static_cast<WORD>(s.value); break;
      default: break;
    }
  }
}

// Each option line is padded to 30 columns so the help starts in column 31; longer lines get one
// space only. Value lists are indented by 31 so they line up under the help.
std::string HelpText() {
  std::string s =
      "Usage: pxlprint [OPTION]...\n"
      "Prints a job through the PCL XL printer driver, as an application and\n"
      "the graphics engine would, to the printer's output: blank pages, or with\n"
      "--test-page or --image the drawing on every page, or with --text a text\n"
      "file, made through a printer device context (in vector or raster mode, as\n"
      "--render-mode says).\n\n";
  for (const OptionSpec& o : kOptions) {
    std::string line = "  ";
    // Options without a short form get four spaces in its place, so the long names line up.
    line += o.shortName ? std::string("-") + o.shortName + ", " : "    ";
    line += "--" + std::string(o.longName);
    if (!o.argName.empty()) line += " " + std::string(o.argName);
    if (line.size() < 30) line.resize(30, ' ');
    s += line + " " + std::string(o.help) + "\n";
    if (!o.choices.empty()) s += std::string(31, ' ') + "values: " + AllowedValues(o) + "\n";
  }
  s += "\nSettings not given come from the printer's stored settings, else the\n"
       "driver's defaults. A failed job exits non-zero and leaves an existing output\n"
       "file as it was: a job to a file is written beside it and takes its place\n"
       "only when complete, so a full disk loses nothing. A socket printer that\n"
       "takes no data for --timeout seconds fails the job, and the connection is\n"
       "reset so that no partial job is printed.\n";
  return s;
}

}  // namespace pxlprint
