/*
 * Turns a CUPS job's options into the driver's print settings record. PpdDefaults pulls the
 * "*Default" lines of a PPD into an OptionList, and ReadChoices runs an OptionList through ReadOne
 * into one JobChoices, a later option overriding an earlier one. ChoosePaper then picks a
 * PagePaper for each page from the page header's name, the page's size in points and the job's
 * PageSize. ApplyChoices writes the choices and that paper into a PXLDEVMODE. Sizes are compared
 * in points against the paper table within kSizeTolerance, and custom sizes are kept in tenths of
 * a millimetre.
 */
#include "joboptions.h"

#include <charconv>
#include <cmath>

#include "printsettings/papers.h"

namespace mfp::cups {

namespace {

// Size tolerance when a page's size in points is matched against a paper:
// rasterizers round the size to whole points and pixels.
constexpr double kSizeTolerance = 2.0;
// 72 points per inch over 254 tenths of a millimetre per inch, so a width of 2100 (210 mm) is
// about 595.28 points.
constexpr double kPointsPerMm10 = 72.0 / 254.0;

// Matches without regard to case and leaves *out untouched on any other word, such as "2" or an
// empty value.
bool ReadBool(std::string_view v, bool* out) {
  for (std::string_view yes : {"true", "yes", "on", "1"}) {
    if (EqualsNoCase(v, yes)) return *out = true, true;
  }
  for (std::string_view no : {"false", "no", "off", "0"}) {
    if (EqualsNoCase(v, no)) return *out = false, true;
  }
  return false;
}

// The whole text must be digits with an optional leading '-'; "12abc", " 12" and "+12" all fail,
// and the bounds are inclusive.
bool ReadLong(std::string_view v, LONG min, LONG max, LONG* out) {
  long n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < min || n > max) return false;
  *out = static_cast<LONG>(n);
  return true;
}

// A level option takes a number or, as a PPD custom option sends it,
// "Custom.<number>".
bool ReadLevel(std::string_view v, LONG* out) {
  // The size check keeps a bare "Custom." as it is, so it then fails as a number; "Custom.75"
  // becomes "75".
  if (v.size() > 7 && EqualsNoCase(v.substr(0, 7), "Custom.")) v.remove_prefix(7);
  return ReadLong(v, kLevelMin, kLevelMax, out);
}

bool ReadDouble(std::string_view v, double* out) {
  // std::isfinite turns away "inf" and "nan", which from_chars would otherwise accept.
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), *out);
  return ec == std::errc() && end == v.data() + v.size() && std::isfinite(*out);
}

// "<width>x<length>[unit]" with units pt (the default), in, mm, cm, m or ft,
// as CUPS writes custom sizes; into points.
bool ReadSize(std::string_view v, double* widthPt, double* lengthPt) {
  struct Unit {
    std::string_view name;
    double points;
  };
  // Points per unit; "210x297mm" scales by 72/25.4 to about 595.28 x 841.89 points.
  constexpr Unit kUnits[] = {{"pt", 1.0}, {"in", 72.0}, {"mm", 72.0 / 25.4}, {"cm", 720.0 / 25.4},
                             {"m", 72000.0 / 25.4}, {"ft", 864.0}};
  double scale = 1.0;
  for (const Unit& u : kUnits) {
    // The suffix must leave at least one character before it, and the first unit in table order
    // that matches wins.
    if (v.size() > u.name.size() && EqualsNoCase(v.substr(v.size() - u.name.size()), u.name)) {
      // "mm" and "cm" are tried before "m", which ends them both.
      v.remove_suffix(u.name.size());
      scale = u.points;
      break;
    }
  }
  // The width is the text before the first 'x'; "8.5x11in" gives 8.5 and 11, times 72, so 612 x
  // 792 points.
  const std::size_t x = v.find('x');
  if (x == std::string_view::npos) return false;
  double w = 0, l = 0;
  if (!ReadDouble(v.substr(0, x), &w) || !ReadDouble(v.substr(x + 1), &l)) return false;
  *widthPt = w * scale;
  *lengthPt = l * scale;
  return true;
}

// A PWG self-describing media name ("iso_a4_210x297mm") ends in its size.
bool ReadPwgSize(std::string_view v, double* widthPt, double* lengthPt) {
  const std::size_t last = v.rfind('_');
  // At least two underscores are needed, so "a4_210x297mm" is refused while "iso_a4_210x297mm" is
  // read.
  if (last == std::string_view::npos || v.find('_') == last) return false;
  const std::string_view size = v.substr(last + 1);
  // Only mm and in sizes are taken, so a bare "210x297" is refused here.
  const bool units = size.ends_with("mm") || size.ends_with("in");
  return units && ReadSize(size, widthPt, lengthPt);
}

// Always returns false, so callers can return its result directly.
bool Refuse(std::string_view name, std::string_view value, std::string* error) {
  *error = "the option " + std::string(name) + " does not take the value \"" + std::string(value) + "\"";
  return false;
}

bool ReadTableValue(std::span<const NamedValue> table, std::string_view name, std::string_view value, LONG* out,
                    std::string* error) {
  const NamedValue* v = FindChoice(table, value);
  if (!v) return Refuse(name, value, error);
  *out = v->value;
  return true;
}

// "media" carries comma-separated paper, source and type names in any order.
bool ReadMedia(std::string_view value, JobChoices* c, std::string* error) {
  // Tokens are read left to right, so a later token of the same kind overrides an earlier one; the
  // last branch skips empty tokens such as those in "A4,,Tray1".
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view token = value.substr(0, comma);
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    double w = 0, l = 0;
    if (FindPaper(token) || (token.size() > 7 && EqualsNoCase(token.substr(0, 7), "Custom."))) {
      c->pageSize = token;
    } else if (const NamedValue* slot = FindChoice(Slots(), token)) {
      c->slot = slot->value;
    } else if (const NamedValue* type = FindChoice(MediaTypes(), token)) {
      c->mediaType = type->value;
    } else if (ReadPwgSize(token, &w, &l)) {
      const PaperChoice* p = FindPaperBySize(w, l, kSizeTolerance);
      // A PWG size within tolerance of a table paper takes that paper's keyword; otherwise
      // "custom_x_100x150mm" becomes "Custom.100x150mm", which PaperOfName later reads with
      // ReadSize.
      c->pageSize = p ? std::string(p->name) : "Custom." + std::string(token.substr(token.rfind('_') + 1));
    } else if (!token.empty()) {
      return Refuse("media", token, error);
    }
  }
  return true;
}

// Names not matched below fall through to true, and a PageSize value is stored unchecked;
// ChoosePaper checks it for each page.
bool ReadOne(std::string_view name, std::string_view value, JobChoices* c, std::string* error) {
  LONG n = 0;
  bool b = false;
  if (EqualsNoCase(name, "PageSize") || EqualsNoCase(name, "PageRegion")) {
    c->pageSize = value;
  } else if (EqualsNoCase(name, "media")) {
    return ReadMedia(value, c, error);
  } else if (EqualsNoCase(name, "InputSlot")) {
    return ReadTableValue(Slots(), name, value, &c->slot, error);
  } else if (EqualsNoCase(name, "MediaType")) {
    return ReadTableValue(MediaTypes(), name, value, &c->mediaType, error);
  } else if (EqualsNoCase(name, "FrontCover")) {
    return ReadTableValue(Covers(), name, value, &c->frontCover, error);
  } else if (EqualsNoCase(name, "BackCover")) {
    return ReadTableValue(Covers(), name, value, &c->backCover, error);
  } else if (EqualsNoCase(name, "CoverTray")) {
    return ReadTableValue(CoverTrays(), name, value, &c->coverTray, error);
  } else if (EqualsNoCase(name, "RenderMode")) {
    return ReadTableValue(RenderModes(), name, value, &c->renderMode, error);
  } else if (EqualsNoCase(name, "Collate")) {
    if (!ReadBool(value, &b)) return Refuse(name, value, error);
    c->collate = b;
  } else if (EqualsNoCase(name, "multiple-document-handling")) {
    // The IPP form of the same choice; single-document keeps the collation.
    if (value == "separate-documents-uncollated-copies") c->collate = false;
    else if (value == "separate-documents-collated-copies") c->collate = true;
  } else if (EqualsNoCase(name, "TonerSave")) {
    if (!ReadBool(value, &b)) return Refuse(name, value, error);
    c->tonerSave = b;
  } else if (EqualsNoCase(name, "Brightness")) {
    if (!ReadLevel(value, &n)) return Refuse(name, value, error);
    c->brightness = n;
  } else if (EqualsNoCase(name, "Contrast")) {
    if (!ReadLevel(value, &n)) return Refuse(name, value, error);
    c->contrast = n;
  }
  return true;
}

// TRUE when the record's country list offers the paper, so the driver
// prints it under its own id.
bool Offered(SHORT paperId, const PXLDEVMODE& record) {
  // The list holds row indices into g_PaperTable and ends at the first row with a negative paper
  // id, or after PAPER_TABLE_SIZE rows.
  const BYTE* rows = ChoosePaperList(record.priv.dwCountry, record.priv.bMetric);
  for (int i = 0; i < PAPER_TABLE_SIZE && g_PaperTable[rows[i]].sPaperId >= 0; ++i) {
    if (g_PaperTable[rows[i]].sPaperId == paperId) return true;
  }
  return false;
}

// Rounds to the nearest tenth, so 595.28 points gives 2100.
LONG Mm10(double points) { return std::lround(points / kPointsPerMm10); }

bool CustomPaper(double widthPt, double lengthPt, PagePaper* paper, std::string* error) {
  const LONG w = Mm10(widthPt), l = Mm10(lengthPt);
  // The limits are in tenths of a millimetre; the message divides by 10 and drops the remainder,
  // so 2105 shows as 210.
  if (w < kCustomMinWidth || w > kCustomMaxWidth || l < kCustomMinLength || l > kCustomMaxLength) {
    *error = "the page size " + std::to_string(w / 10) + " x " + std::to_string(l / 10) +
             " mm is outside what the machine feeds (90 x 140 to 297 x 432 mm)";
    return false;
  }
  *paper = {FIRST_USERPAPER_ID, w, l};
  return true;
}

}  // namespace

// "*DefaultPageSize: A4\r" gives ("PageSize", "A4"); the value is trimmed of spaces and tabs, but
// the keyword is not.
OptionList PpdDefaults(std::string_view text) {
  OptionList list;
  constexpr std::string_view kDefault = "*Default";
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.starts_with(kDefault)) continue;
    const std::size_t colon = line.find(':');
    // A colon right after "*Default" means there is no keyword, so the line is skipped.
    if (colon == std::string_view::npos || colon == kDefault.size()) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.empty()) continue;
    list.emplace_back(line.substr(kDefault.size(), colon - kDefault.size()), value);
  }
  return list;
}

// Stops at the first refused option, so choices may already hold the options read before it.
bool ReadChoices(const OptionList& options, JobChoices* choices, std::string* error) {
  for (const auto& [name, value] : options) {
    if (!ReadOne(name, value, choices, error)) return false;
  }
  return true;
}

bool ReadCopies(std::string_view text, LONG* copies) { return ReadLong(text, 1, 999, copies); }

namespace {

// The paper a PageSize name stands for: a table paper, or a custom size
// ("Custom.WxH", or a table paper when it has that size).
bool PaperOfName(std::string_view name, PagePaper* paper, std::string* error) {
  // "A4.Fullbleed" and the like print as their base size.
  const std::string_view base = name.substr(0, name.find('.'));
  // The check is on the text before the first '.', so "Custom.100x150mm" gets here and
  // name.substr(7) is the size after "Custom.".
  if (EqualsNoCase(base, "Custom")) {
    double w = 0, l = 0;
    if (name.size() <= 7 || !ReadSize(name.substr(7), &w, &l)) {
      *error = "unreadable custom page size \"" + std::string(name) + "\"";
      return false;
    }
    // A custom size within tolerance of a table paper prints as that paper, so "Custom.210x297mm"
    // becomes the table's 210 x 297 mm paper.
    if (const PaperChoice* p = FindPaperBySize(w, l, kSizeTolerance)) {
      *paper = {p->paperId, 0, 0};
      return true;
    }
    return CustomPaper(w, l, paper, error);
  }
  const PaperChoice* p = FindPaper(base);
  if (!p) {
    *error = "unknown page size \"" + std::string(name) + "\"";
    return false;
  }
  *paper = {p->paperId, 0, 0};
  return true;
}

}  // namespace

// The negated test also turns away NaN sizes.
bool ChoosePaper(std::string_view headerName, std::string_view jobPageSize, double widthPt, double lengthPt,
                 PagePaper* paper, std::string* error) {
  if (!(widthPt >= 1.0 && lengthPt >= 1.0)) {
    *error = "the page has no size";
    return false;
  }
  // The header's name decides alone, even when it does not match the page's size.
  if (!headerName.empty()) return PaperOfName(headerName, paper, error);
  PagePaper asked;
  // The job's PageSize is read first only so that an unknown name fails the page; for a Letter
  // job, a 595 x 842 point page still takes the table paper of that size.
  if (!jobPageSize.empty() && !PaperOfName(jobPageSize, &asked, error)) return false;
  if (const PaperChoice* p = FindPaperBySize(widthPt, lengthPt, kSizeTolerance)) {
    *paper = {p->paperId, 0, 0};
    return true;
  }
  if (!jobPageSize.empty()) {
    *paper = asked;
    return true;
  }
  return CustomPaper(widthPt, lengthPt, paper, error);
}

void ApplyChoices(const JobChoices& c, const PagePaper& paper, PXLDEVMODE* record) {
  DEVMODEW& dm = record->dm;
  PXLPRIVATE& p = record->priv;
  PagePaper sent = paper;
  // Table ids missing from the record's country list are resent as a custom size from the table's
  // size in points; if no table entry has that id, the paper goes unchanged.
  if (paper.paperId < FIRST_USERPAPER_ID && !Offered(paper.paperId, *record)) {
    for (const PaperChoice& choice : Papers()) {
      if (choice.paperId != paper.paperId) continue;
      const PaperSize s = SizeOf(choice);
      sent = {FIRST_USERPAPER_ID, Mm10(s.width), Mm10(s.length)};
    }
  }
  dm.dmPaperSize = sent.paperId;
  dm.dmFields |= DM_PAPERSIZE;
  // A custom size goes both into the public fields and into the private user-paper fields, in
  // metric units.
  if (sent.paperId >= FIRST_USERPAPER_ID) {
    dm.dmPaperWidth = static_cast<SHORT>(sent.widthMm10);
    dm.dmPaperLength = static_cast<SHORT>(sent.lengthMm10);
    dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    p.wUserPaperMetric = PXL_USERPAPER_METRIC;
    p.wUserPaperWidth = static_cast<WORD>(sent.widthMm10);
    p.wUserPaperLength = static_cast<WORD>(sent.lengthMm10);
  } else {
    // For a table paper the width and length bits are cleared, so only dmPaperSize describes it.
    dm.dmFields &= ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
  }
  // The output paper is set to the sent paper, with fit-to-paper off, full scale and one page per
  // sheet.
  p.bOutputPaper = 0;
  p.lOutputPaper = sent.paperId;
  p.bFitToPaper = 0;
  p.wScale = PXL_SCALE_FULL;
  p.w2Up4Up = PXL_NUP_1;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmFields |= DM_ORIENTATION;
  dm.dmCopies = static_cast<SHORT>(c.copies);
  dm.dmFields |= DM_COPIES;
  // BinFor gives the slot's bin for that media type; when it has none, the slot id is used as the
  // bin.
  dm.dmDefaultSource = static_cast<SHORT>(BinFor(c.slot, c.mediaType).value_or(c.slot));
  dm.dmFields |= DM_DEFAULTSOURCE;
  p.wCollate = c.collate ? PXL_COLLATED : PXL_UNCOLLATED;
  // The cover codes are 0 none, 1 blank and 2 printed, so 1 sets the cover without printing on it.
  p.bFrontCover = c.frontCover != 0;
  p.bFrontCoverPrinted = c.frontCover == 2;
  p.bBackCover = c.backCover != 0;
  p.bBackCoverPrinted = c.backCover == 2;
  p.iCoverTray = c.coverTray;
  p.wTonerSave = c.tonerSave ? 1 : 0;
  p.wRenderMode = static_cast<WORD>(c.renderMode);
  p.wBrightness = static_cast<WORD>(c.brightness);
  p.wContrast = static_cast<WORD>(c.contrast);
}

}  // namespace mfp::cups
