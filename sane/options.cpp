// The option table and the checks of every value set through it.
#include "options.h"

#include <sane/saneopts.h>

#include <cstring>

namespace {

// The machine's paper names, in the order of kScanPapers.
const SANE_String_Const kPaperNames[kPaperCount + 1] = {
    "A5C", "A5L", "A4C", "A4L", "A3L", "B4L", "Half Letter C", "Half Letter L",
    "Letter C", "Letter L", "Legal L", "11 X 17", nullptr};
// Indices match MfpValues::mode. The null terminator ends the list for FindString and LongestOf.
const SANE_String_Const kModes[] = {SANE_VALUE_SCAN_MODE_LINEART, SANE_VALUE_SCAN_MODE_HALFTONE, nullptr};
const SANE_String_Const kSources[] = {"Flatbed", "ADF", nullptr};
// As in every SANE word list, the first entry is the count of values that follow. NearestWord
// relies on this.
const SANE_Word kResolutions[] = {3, 100, 200, 300};
const SANE_Word kSpeeds[] = {2, 19200, 38400};
const SANE_Range kBrightnessRange = {-1, 1, 1};
// The scan area covers at most the largest paper, 11 x 17 inches.
const SANE_Range kXRange = {0, SANE_FIX(1170 * 0.254), 0};
const SANE_Range kYRange = {0, SANE_FIX(1700 * 0.254), 0};
// With min and max both 0, any top-left value set is clamped to 0 and reported inexact.
const SANE_Range kOriginRange = {0, 0, 0};  // the machine scans from the sheet's corner

constexpr SANE_Int kSettable = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
constexpr SANE_Int kWord = static_cast<SANE_Int>(sizeof(SANE_Word));

// Returns the longest string's length plus its terminating NUL, the buffer size SANE requires. For
// kPaperNames the longest entry, "Half Letter C", gives 14.
constexpr SANE_Int LongestOf(const SANE_String_Const* list) {
  size_t longest = 0;
  for (; *list; ++list) {
    size_t n = 0;
    while ((*list)[n]) ++n;
    if (n > longest) longest = n;
  }
  return static_cast<SANE_Int>(longest + 1);
}

// Group entries have no SOFT_SELECT capability, so SetOption refuses them, and GetOption refuses
// their type.
SANE_Option_Descriptor Group(const char* title) {
  SANE_Option_Descriptor d{};
  d.name = "";
  d.title = title;
  d.desc = "";
  d.type = SANE_TYPE_GROUP;
  d.constraint_type = SANE_CONSTRAINT_NONE;
  return d;
}

SANE_Option_Descriptor StringList(const char* name, const char* title, const char* desc,
                                  const SANE_String_Const* list, SANE_Int cap) {
  SANE_Option_Descriptor d{};
  d.name = name;
  d.title = title;
  d.desc = desc;
  d.type = SANE_TYPE_STRING;
  d.unit = SANE_UNIT_NONE;
  d.size = LongestOf(list);
  d.cap = cap;
  d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
  d.constraint.string_list = list;
  return d;
}

SANE_Option_Descriptor WordList(const char* name, const char* title, const char* desc, SANE_Unit unit,
                                const SANE_Word* list, SANE_Int cap) {
  SANE_Option_Descriptor d{};
  d.name = name;
  d.title = title;
  d.desc = desc;
  d.type = SANE_TYPE_INT;
  d.unit = unit;
  d.size = kWord;
  d.cap = cap;
  d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
  d.constraint.word_list = list;
  return d;
}

SANE_Option_Descriptor Range(const char* name, const char* title, const char* desc, SANE_Value_Type type,
                             SANE_Unit unit, const SANE_Range* range, SANE_Int cap) {
  SANE_Option_Descriptor d{};
  d.name = name;
  d.title = title;
  d.desc = desc;
  d.type = type;
  d.unit = unit;
  d.size = kWord;
  d.cap = cap;
  d.constraint_type = SANE_CONSTRAINT_RANGE;
  d.constraint.range = range;
  return d;
}

// Only SOFT_DETECT is set, so the option count can be read but SetOption refuses to set it.
SANE_Option_Descriptor Count() {
  SANE_Option_Descriptor d{};
  d.name = "";
  d.title = SANE_TITLE_NUM_OPTIONS;
  d.desc = SANE_DESC_NUM_OPTIONS;
  d.type = SANE_TYPE_INT;
  d.unit = SANE_UNIT_NONE;
  d.size = kWord;
  d.cap = SANE_CAP_SOFT_DETECT;
  d.constraint_type = SANE_CONSTRAINT_NONE;
  return d;
}

// The machine always scans a whole sheet: the scan area is the paper's, and
// setting its bottom-right corner chooses the smallest paper that covers it.
const SANE_Option_Descriptor kOptions[kOptTotal] = {
    Count(),
    Group("Scan Mode"),
    StringList(SANE_NAME_SCAN_MODE, SANE_TITLE_SCAN_MODE,
               "Lineart scans black and white; Halftone renders grey as dots (the machine's photo mode).", kModes,
               kSettable),
    WordList(SANE_NAME_SCAN_RESOLUTION, SANE_TITLE_SCAN_RESOLUTION,
             "Dots per inch; 100 scans 100 lines per inch across 200 dots, each line given twice.",
             SANE_UNIT_DPI, kResolutions, kSettable),
    StringList(SANE_NAME_SCAN_SOURCE, SANE_TITLE_SCAN_SOURCE,
               "Flatbed scans one sheet; ADF scans the sheets in the feeder until it is empty.", kSources,
               kSettable),
    Group("Geometry"),
    StringList("paper-size", "Paper size",
               "The sheet the machine scans: C sheets lie crosswise, L sheets lengthwise.", kPaperNames,
               kSettable),
    Range(SANE_NAME_SCAN_TL_X, SANE_TITLE_SCAN_TL_X, SANE_DESC_SCAN_TL_X, SANE_TYPE_FIXED, SANE_UNIT_MM, &kOriginRange,
          kSettable),
    Range(SANE_NAME_SCAN_TL_Y, SANE_TITLE_SCAN_TL_Y, SANE_DESC_SCAN_TL_Y, SANE_TYPE_FIXED, SANE_UNIT_MM,
          &kOriginRange, kSettable),
    Range(SANE_NAME_SCAN_BR_X, SANE_TITLE_SCAN_BR_X, SANE_DESC_SCAN_BR_X, SANE_TYPE_FIXED, SANE_UNIT_MM, &kXRange,
          kSettable),
    Range(SANE_NAME_SCAN_BR_Y, SANE_TITLE_SCAN_BR_Y, SANE_DESC_SCAN_BR_Y, SANE_TYPE_FIXED, SANE_UNIT_MM, &kYRange,
          kSettable),
    Group("Enhancement"),
    Range(SANE_NAME_BRIGHTNESS, SANE_TITLE_BRIGHTNESS, "-1 darker, 0 normal, 1 lighter.", SANE_TYPE_INT,
          SANE_UNIT_NONE, &kBrightnessRange, kSettable),
    Group("Link"),
    WordList("speed", "Line speed", "Bits per second on the serial line to the machine.", SANE_UNIT_NONE, kSpeeds,
             kSettable | SANE_CAP_ADVANCED),
};

// Uses an exact, case-sensitive match. Returns -1 when the text is not in the list.
int FindString(const SANE_String_Const* list, const char* text) {
  for (int i = 0; list[i]; ++i)
    if (std::strcmp(list[i], text) == 0) return i;
  return -1;
}

// The list entry nearest to `value`.
SANE_Word NearestWord(const SANE_Word* list, SANE_Word value) {
  // The strict comparison keeps the earlier entry on a tie. With {3, 100, 200, 300}, a value of
  // 150 gives 100, and 250 gives 200. Differences are computed in long.
  SANE_Word best = list[1];
  for (SANE_Word i = 1; i <= list[0]; ++i) {
    const long d = static_cast<long>(list[i]) - value;
    const long b = static_cast<long>(best) - value;
    if ((d < 0 ? -d : d) < (b < 0 ? -b : b)) best = list[i];
  }
  return best;
}

// One hundredth of an inch is 0.254 mm. The result is a SANE fixed-point millimetre value.
SANE_Fixed Millimetres(WORD hundredthsOfInch) { return SANE_FIX(hundredthsOfInch * 0.254); }

// The paper whose edge (width when `isWidth`, else length) covers `edge`
// most closely: the current paper when its edge already is `edge`; among
// equals the one whose other edge is nearest the current paper's; without
// any that covers it, the one with the longest edge.
int PaperCovering(int current, bool isWidth, SANE_Fixed edge) {
  // Edges within half a millimetre count as equal, so a value read back through GetOption and set
  // again keeps the current paper.
  const SANE_Fixed slack = SANE_FIX(0.5);
  auto edgeOf = [&](int i) { return Millimetres(isWidth ? kScanPapers[i].width : kScanPapers[i].length); };
  auto otherOf = [&](int i) { return Millimetres(isWidth ? kScanPapers[i].length : kScanPapers[i].width); };
  auto distance = [](SANE_Fixed a, SANE_Fixed b) { return a > b ? a - b : b - a; };
  if (distance(edgeOf(current), edge) <= slack) return current;
  int best = -1;
  // Tracks a fallback for an edge that no paper covers, such as a width above every paper's: the
  // longest edge, ties going to the other edge nearest the current paper's.
  int longest = 0;
  for (int i = 0; i < kPaperCount; ++i) {
    if (edgeOf(i) > edgeOf(longest) ||
        (edgeOf(i) == edgeOf(longest) &&
         distance(otherOf(i), otherOf(current)) < distance(otherOf(longest), otherOf(current))))
      longest = i;
    // A paper whose edge falls short of the request by more than the slack cannot cover it.
    if (edgeOf(i) + slack < edge) continue;
    // Prefers the smallest covering edge. Among equal edges, the paper whose other edge is nearest
    // the current paper's wins, so the other dimension changes as little as possible.
    if (best < 0 || edgeOf(i) < edgeOf(best) ||
        (edgeOf(i) == edgeOf(best) &&
         distance(otherOf(i), otherOf(current)) < distance(otherOf(best), otherOf(current))))
      best = i;
  }
  return best < 0 ? longest : best;
}

}  // namespace

const SANE_Option_Descriptor* OptionDescriptor(int n) {
  if (n < 0 || n >= kOptTotal) return nullptr;
  return &kOptions[n];
}

SANE_Status GetOption(const MfpValues& v, int n, void* value) {
  // The value buffer must be non-null, and group entries hold no value.
  if (n < 0 || n >= kOptTotal || !value || kOptions[n].type == SANE_TYPE_GROUP) return SANE_STATUS_INVAL;
  auto* word = static_cast<SANE_Word*>(value);
  // `v.paper` must be a valid kScanPapers index. SetOption stores only such indices.
  const ScanPaper& paper = kScanPapers[v.paper];
  switch (n) {
    case kOptCount: *word = kOptTotal; break;
    // The caller's buffer must hold the descriptor's size, which LongestOf sized to the longest
    // entry plus NUL.
    case kOptMode: std::strcpy(static_cast<char*>(value), kModes[v.mode]); break;
    case kOptResolution: *word = v.resolution; break;
    case kOptSource: std::strcpy(static_cast<char*>(value), kSources[v.source]); break;
    case kOptPaper: std::strcpy(static_cast<char*>(value), kPaperNames[v.paper]); break;
    case kOptTlX:
    case kOptTlY: *word = 0; break;
    // Bottom-right is not stored. It is always read back as the current paper's edges.
    case kOptBrX: *word = Millimetres(paper.width); break;
    case kOptBrY: *word = Millimetres(paper.length); break;
    case kOptBrightness: *word = v.brightness; break;
    case kOptSpeed: *word = v.speed; break;
    default: return SANE_STATUS_INVAL;
  }
  return SANE_STATUS_GOOD;
}

SANE_Status SetOption(MfpValues* v, int n, void* value, SANE_Int* info) {
  if (n < 0 || n >= kOptTotal || !value) return SANE_STATUS_INVAL;
  const SANE_Option_Descriptor& d = kOptions[n];
  // Refuses the count and group entries, which lack SOFT_SELECT.
  if (!(d.cap & SANE_CAP_SOFT_SELECT)) return SANE_STATUS_INVAL;
  SANE_Int flags = 0;
  if (d.type == SANE_TYPE_STRING) {
    // A string longer than the option's size cannot be one of its values.
    const char* text = static_cast<const char*>(value);
    // strnlen is bounded by the option size, so an unterminated buffer is not read past it. A
    // length equal to the size or longer is refused.
    if (strnlen(text, static_cast<size_t>(d.size)) >= static_cast<size_t>(d.size)) return SANE_STATUS_INVAL;
    const int index = FindString(d.constraint.string_list, text);
    if (index < 0) return SANE_STATUS_INVAL;
    if (n == kOptMode) v->mode = index;
    if (n == kOptSource) v->source = index;
    if (n == kOptPaper) {
      // Reload flags are raised only on a real change. Geometry and picture size both follow from
      // the paper.
      if (v->paper != index) flags |= SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS;
      v->paper = index;
    }
  } else {
    SANE_Word word = *static_cast<const SANE_Word*>(value);
    SANE_Word allowed = word;
    if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
      // A value outside the list snaps to the nearest entry. For example, resolution 250 becomes
      // 200, is written back to the caller and is flagged inexact.
      allowed = NearestWord(d.constraint.word_list, word);
    } else if (d.constraint_type == SANE_CONSTRAINT_RANGE) {
      const SANE_Range& r = *d.constraint.range;
      // Values are clamped without regard to the quantisation step. Brightness 5 becomes 1, and
      // any top-left value becomes 0.
      allowed = word < r.min ? r.min : word > r.max ? r.max : word;
    }
    if (allowed != word) {
      flags |= SANE_INFO_INEXACT;
      *static_cast<SANE_Word*>(value) = allowed;
    }
    if (n == kOptResolution) {
      if (v->resolution != allowed) flags |= SANE_INFO_RELOAD_PARAMS;
      v->resolution = allowed;
    }
    if (n == kOptBrX || n == kOptBrY) {
      // A bottom-right value picks a paper. The caller then gets that paper's exact edge, flagged
      // inexact whenever it differs from the clamped request.
      const int paper = PaperCovering(v->paper, n == kOptBrX, allowed);
      if (paper != v->paper) flags |= SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS;
      v->paper = paper;
      const SANE_Fixed edge = n == kOptBrX ? Millimetres(kScanPapers[paper].width) : Millimetres(kScanPapers[paper].length);
      if (edge != allowed) flags |= SANE_INFO_INEXACT;
      *static_cast<SANE_Word*>(value) = edge;
    }
    if (n == kOptBrightness) v->brightness = allowed;
    if (n == kOptSpeed) v->speed = allowed;
  }
  // `info` is optional. When it is given, it is written on every successful set, with 0 when
  // nothing changed.
  if (info) *info = flags;
  return SANE_STATUS_GOOD;
}

ScanChoices ChoicesOf(const MfpValues& v) {
  ScanChoices c;
  c.paper = v.paper;
  // Resolution maps to quality: 100 gives 0, 300 gives 2, and anything else, normally 200, gives
  // 1.
  c.quality = v.resolution == 100 ? 0 : v.resolution == 300 ? 2 : 1;
  // The order differs from the sign: positive gives 1, negative gives 2 and zero gives 0.
  c.brightness = v.brightness > 0 ? 1 : v.brightness < 0 ? 2 : 0;
  c.mode = v.mode;
  return CheckedChoices(c);
}

SANE_Parameters ParametersOf(const MfpValues& v) {
  const ScanChoices c = ChoicesOf(v);
  // The picture uses the checked choices' paper rather than `v.paper` directly.
  const ScanPaper& paper = kScanPapers[c.paper];
  const DWORD dpi = QualityDpi(c.quality);
  SANE_Parameters p{};
  p.format = SANE_FRAME_GRAY;
  p.last_frame = SANE_TRUE;
  p.depth = 1;
  // Paper edges are in hundredths of an inch, so 200 dpi across a width of 850 gives 1700 pixels,
  // truncating any fraction.
  p.pixels_per_line = static_cast<SANE_Int>(dpi * paper.width / 100);
  p.lines = static_cast<SANE_Int>(dpi * paper.length / 100);
  // With 1-bit depth, lines round up to whole bytes: 1700 pixels take 213 bytes.
  p.bytes_per_line = (p.pixels_per_line + 7) / 8;
  return p;
}
