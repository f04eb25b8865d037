#include "ppdwriter.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "catalog.h"
#include "printsettings/papers.h"
#include "win/devmode.h"
#include "win/module.h"

namespace mfp::cups {

namespace {

constexpr double kPointsPerMm10 = 72.0 / 254.0;

// A number in points as PPDs write them: at most two decimals, no trailing zeros.
std::string Pt(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

class PpdText {
 public:
  void Line(const std::string& line) { text_ += line + "\n"; }

  void OpenUI(std::string_view keyword, std::string_view text, std::string_view type, int order,
              std::string_view defaultChoice) {
    const std::string k(keyword);
    Line("*OpenUI *" + k + "/" + std::string(text) + ": " + std::string(type));
    Line("*OrderDependency: " + std::to_string(order) + " AnySetup *" + k);
    Line("*Default" + k + ": " + std::string(defaultChoice));
  }
  void Choice(std::string_view keyword, std::string_view name, std::string_view text, const std::string& code) {
    Line("*" + std::string(keyword) + " " + std::string(name) + "/" + std::string(text) + ": \"" + code + "\"");
  }
  void CloseUI(std::string_view keyword) { Line("*CloseUI: *" + std::string(keyword)); }

  // A pick-one option over a table; the job's choice reaches the filter as
  // an option, so the choices carry no PostScript code.
  void TableOption(std::string_view keyword, std::string_view text, int order, std::span<const NamedValue> table,
                   std::string_view defaultChoice) {
    OpenUI(keyword, text, "PickOne", order, defaultChoice);
    for (const NamedValue& v : table) Choice(keyword, v.name, v.text, "");
    CloseUI(keyword);
  }
  void BooleanOption(std::string_view keyword, std::string_view text, int order, bool on) {
    OpenUI(keyword, text, "Boolean", order, on ? "True" : "False");
    Choice(keyword, "True", "On", "");
    Choice(keyword, "False", "Off", "");
    CloseUI(keyword);
  }
  // 1 to 100 in steps of ten, 50 unchanged, and any whole number as a
  // custom value.
  void LevelOption(std::string_view keyword, std::string_view text, int order) {
    OpenUI(keyword, text, "PickOne", order, "50");
    for (int level = 10; level <= 90; level += 10) {
      const std::string n = std::to_string(level);
      Choice(keyword, n, level == kLevelNeutral ? "50 (Normal)" : n, "");
    }
    CloseUI(keyword);
    Line("*Custom" + std::string(keyword) + " True: \"\"");
    Line("*ParamCustom" + std::string(keyword) + " Level/Level: 1 int " + std::to_string(kLevelMin) + " " +
         std::to_string(kLevelMax));
  }

  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

void WriteHeader(PpdText& ppd, const DriverCaps& caps) {
  ppd.Line("*PPD-Adobe: \"4.3\"");
  ppd.Line("*% The QORM Z4200 on its PCL XL driver: CUPS raster pages printed by rastertomfp.");
  ppd.Line("*FormatVersion: \"4.3\"");
  ppd.Line("*FileVersion: \"1.10.19\"");
  ppd.Line("*LanguageVersion: English");
  ppd.Line("*LanguageEncoding: ISOLatin1");
  ppd.Line("*PCFileName: \"Z4200PXL.PPD\"");
  ppd.Line("*Product: \"(Z4200)\"");
  ppd.Line("*Manufacturer: \"QORM\"");
  ppd.Line("*ModelName: \"QORM Z4200 PCL XL\"");
  ppd.Line("*ShortNickName: \"QORM Z4200 PCL XL\"");
  ppd.Line("*NickName: \"QORM Z4200 PCL XL, rastertomfp\"");
  ppd.Line("*1284DeviceID: \"MFG:QORM;MDL:Z4200;CMD:PJL,PCLXL;\"");
  ppd.Line("*PSVersion: \"(3010.000) 0\"");
  ppd.Line("*LanguageLevel: \"3\"");
  ppd.Line("*ColorDevice: False");
  ppd.Line("*DefaultColorSpace: Gray");
  ppd.Line("*FileSystem: False");
  ppd.Line("*Throughput: \"20\"");
  ppd.Line("*LandscapeOrientation: Plus90");
  ppd.Line("*TTRasterizer: Type42");
  ppd.Line("*cupsVersion: 2.4");
  ppd.Line("*cupsModelNumber: 0");
  // A machine that makes the copies (and collates them) gets them asked for
  // in the job, so CUPS sends each page once; otherwise CUPS repeats pages.
  ppd.Line(caps.maxCopies > 1 ? "*cupsManualCopies: False" : "*cupsManualCopies: True");
  ppd.Line(std::string("*cupsFilter: \"application/vnd.cups-raster 100 ") + kFilterName + "\"");
}

double Points(LONG mm10) { return mm10 * kPointsPerMm10; }

// The driver's papers that have a PageSize keyword, in the driver's order.
// Papers without one (the printer's own custom sizes) print as custom sizes.
struct NamedPaper {
  const PaperChoice* choice;
  const DriverPaper* paper;
};
std::vector<NamedPaper> KnownPapers(const DriverCaps& caps) {
  std::vector<NamedPaper> known;
  for (const DriverPaper& p : caps.papers) {
    if (const PaperChoice* c = PaperById(p.id)) known.push_back({c, &p});
  }
  return known;
}

// A translation string: the driver's name, or the keyword when it has none.
std::string_view TextOr(const std::string& text, std::string_view keyword) {
  return text.empty() ? keyword : std::string_view(text);
}

void WritePapers(PpdText& ppd, const DriverCaps& caps, std::string_view defaultPaper) {
  const std::vector<NamedPaper> papers = KnownPapers(caps);
  const double margin = PAPER_MARGIN_DOTS * 72.0 / PAPER_TABLE_DPI;
  for (std::string_view keyword : {"PageSize", "PageRegion"}) {
    ppd.OpenUI(keyword, "Media Size", "PickOne", 10, defaultPaper);
    for (const NamedPaper& p : papers) {
      ppd.Choice(keyword, p.choice->name, TextOr(p.paper->name, p.choice->name),
                 "<</PageSize[" + Pt(Points(p.paper->widthMm10)) + " " + Pt(Points(p.paper->lengthMm10)) +
                     "]/ImagingBBox null>>setpagedevice");
    }
    ppd.CloseUI(keyword);
  }
  // Every paper has the same unprintable band on each side.
  ppd.Line("*DefaultImageableArea: " + std::string(defaultPaper));
  for (const NamedPaper& p : papers) {
    ppd.Choice("ImageableArea", p.choice->name, TextOr(p.paper->name, p.choice->name),
               Pt(margin) + " " + Pt(margin) + " " + Pt(Points(p.paper->widthMm10) - margin) + " " +
                   Pt(Points(p.paper->lengthMm10) - margin));
  }
  ppd.Line("*DefaultPaperDimension: " + std::string(defaultPaper));
  for (const NamedPaper& p : papers) {
    ppd.Choice("PaperDimension", p.choice->name, TextOr(p.paper->name, p.choice->name),
               Pt(Points(p.paper->widthMm10)) + " " + Pt(Points(p.paper->lengthMm10)));
  }
  // Custom sizes: the range the driver gives, with the same margins.
  ppd.Line("*VariablePaperSize: True");
  ppd.Line("*MaxMediaWidth: \"" + Pt(Points(caps.maxWidthMm10)) + "\"");
  ppd.Line("*MaxMediaHeight: \"" + Pt(Points(caps.maxLengthMm10)) + "\"");
  ppd.Line("*HWMargins: " + Pt(margin) + " " + Pt(margin) + " " + Pt(margin) + " " + Pt(margin));
  ppd.Line("*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"");
  ppd.Line("*ParamCustomPageSize Width: 1 points " + Pt(Points(caps.minWidthMm10)) + " " +
           Pt(Points(caps.maxWidthMm10)));
  ppd.Line("*ParamCustomPageSize Height: 2 points " + Pt(Points(caps.minLengthMm10)) + " " +
           Pt(Points(caps.maxLengthMm10)));
  ppd.Line("*ParamCustomPageSize WidthOffset: 3 points 0 0");
  ppd.Line("*ParamCustomPageSize HeightOffset: 4 points 0 0");
  ppd.Line("*ParamCustomPageSize Orientation: 5 int 0 0");
}

bool HasBin(const DriverCaps& caps, LONG id) {
  for (const DriverBin& b : caps.bins) {
    if (b.id == id) return true;
  }
  return false;
}

// The driver's bins that are paper sources of their own (not a source fed
// with thick paper or transparencies), with their keywords.
struct NamedBin {
  const NamedValue* choice;
  const DriverBin* bin;
};
std::vector<NamedBin> SourceBins(const DriverCaps& caps) {
  std::vector<NamedBin> sources;
  for (const DriverBin& b : caps.bins) {
    if (const NamedValue* slot = ChoiceByValue(Slots(), b.id)) sources.push_back({slot, &b});
  }
  return sources;
}

// The media a source feeds: its bin for that media is one the driver has.
bool Feeds(const DriverCaps& caps, LONG slot, LONG mediaType) {
  const std::optional<LONG> bin = BinFor(slot, mediaType);
  return bin && HasBin(caps, *bin);
}

// A media the PPD offers: plain paper, and any media some source feeds.
bool OfferedMedia(const DriverCaps& caps, LONG mediaType) {
  for (const NamedBin& slot : SourceBins(caps)) {
    if (Feeds(caps, slot.choice->value, mediaType)) return true;
  }
  return mediaType == kMediaPlain;
}

std::string DpiKeyword(LONG x, LONG y) {
  return x == y ? std::to_string(x) + "dpi" : std::to_string(x) + "x" + std::to_string(y) + "dpi";
}
std::string DpiText(LONG x, LONG y) {
  return x == y ? std::to_string(x) + " dpi" : std::to_string(x) + " x " + std::to_string(y) + " dpi";
}

// The driver's resolutions, the first the default; then a draft resolution
// at half the first, which the computer rasterizes and the filter prints at
// the driver's.
void WriteResolutions(PpdText& ppd, const DriverCaps& caps) {
  if (caps.resolutions.empty()) return;
  const auto [x0, y0] = caps.resolutions.front();
  ppd.OpenUI("Resolution", "Resolution", "PickOne", 10, DpiKeyword(x0, y0));
  bool hasDraft = false;
  for (const auto& [x, y] : caps.resolutions) {
    hasDraft = hasDraft || (x == x0 / 2 && y == y0 / 2);
    ppd.Choice("Resolution", DpiKeyword(x, y), DpiText(x, y),
               "<</HWResolution[" + std::to_string(x) + " " + std::to_string(y) + "]>>setpagedevice");
  }
  if (!hasDraft && x0 >= 150 && y0 >= 150) {
    ppd.Choice("Resolution", DpiKeyword(x0 / 2, y0 / 2), DpiText(x0 / 2, y0 / 2),
               "<</HWResolution[" + std::to_string(x0 / 2) + " " + std::to_string(y0 / 2) + "]>>setpagedevice");
  }
  ppd.CloseUI("Resolution");
}

// Thick paper and transparencies feed only from the sources that have a
// bin for them.
void WriteMediaConstraints(PpdText& ppd, const DriverCaps& caps) {
  for (const NamedBin& slot : SourceBins(caps)) {
    for (const NamedValue& type : MediaTypes()) {
      if (!OfferedMedia(caps, type.value) || Feeds(caps, slot.choice->value, type.value)) continue;
      const std::string a = "*InputSlot " + std::string(slot.choice->name),
                        b = "*MediaType " + std::string(type.name);
      ppd.Line("*UIConstraints: " + a + " " + b);
      ppd.Line("*UIConstraints: " + b + " " + a);
    }
  }
}

}  // namespace

std::string_view ChoosePpdDefault(const DriverCaps& caps, std::string_view asked) {
  const std::vector<NamedPaper> papers = KnownPapers(caps);
  for (std::string_view wanted : {asked, std::string_view("A4")}) {
    for (const NamedPaper& p : papers) {
      if (EqualsNoCase(p.choice->name, wanted)) return p.choice->name;
    }
  }
  return papers.empty() ? std::string_view() : papers.front().choice->name;
}

std::string WritePpd(const DriverCaps& caps, std::string_view defaultPaper) {
  defaultPaper = ChoosePpdDefault(caps, defaultPaper);
  PpdText ppd;
  WriteHeader(ppd, caps);

  ppd.Line("*OpenGroup: General/General");
  WritePapers(ppd, caps, defaultPaper);
  const std::vector<NamedBin> sources = SourceBins(caps);
  const bool autoSource = HasBin(caps, DMBIN_AUTO) && ChoiceByValue(Slots(), DMBIN_AUTO);
  ppd.OpenUI("InputSlot", "Paper Source", "PickOne", 20,
             autoSource ? ChoiceByValue(Slots(), DMBIN_AUTO)->name
                        : (sources.empty() ? std::string_view("Auto") : sources.front().choice->name));
  for (const NamedBin& b : sources) {
    ppd.Choice("InputSlot", b.choice->name, TextOr(b.bin->name, b.choice->name),
               "<</MediaPosition " + std::to_string(b.bin->id) + ">>setpagedevice");
  }
  ppd.CloseUI("InputSlot");
  ppd.OpenUI("MediaType", "Media Type", "PickOne", 20, "Plain");
  for (const NamedValue& v : MediaTypes()) {
    if (!OfferedMedia(caps, v.value)) continue;
    ppd.Choice("MediaType", v.name, v.text, "<</MediaType(" + std::string(v.name) + ")>>setpagedevice");
  }
  ppd.CloseUI("MediaType");
  ppd.BooleanOption("Collate", "Collate Copies", 30, true);
  ppd.Line("*CloseGroup: General");

  ppd.Line("*OpenGroup: Quality/Print Quality");
  WriteResolutions(ppd, caps);
  // 1-bit pages halftoned by the rasterizer are the default: a fraction of
  // the data of 8-bit gray, which the machine halftones itself. There is no
  // "Gray" choice, so CUPS maps no colour-mode preset over the default.
  ppd.OpenUI("ColorModel", "Output Mode", "PickOne", 10, "Black");
  ppd.Choice("ColorModel", "Black", "Black and White (halftoned by the computer)",
             "<</cupsColorSpace 3/cupsColorOrder 0/cupsBitsPerColor 1>>setpagedevice");
  ppd.Choice("ColorModel", "Grayscale", "Grayscale (halftoned by the printer)",
             "<</cupsColorSpace 18/cupsColorOrder 0/cupsBitsPerColor 8>>setpagedevice");
  ppd.CloseUI("ColorModel");
  ppd.BooleanOption("TonerSave", "Toner Save", 40, false);
  ppd.LevelOption("Brightness", "Brightness", 40);
  ppd.LevelOption("Contrast", "Contrast", 40);
  ppd.TableOption("RenderMode", "Render Mode", 40, RenderModes(), "Vector");
  ppd.Line("*CloseGroup: Quality");

  ppd.Line("*OpenGroup: Covers/Cover Sheets");
  ppd.TableOption("FrontCover", "Front Cover", 50, Covers(), "None");
  ppd.TableOption("BackCover", "Back Cover", 50, Covers(), "None");
  // The printer's choice, then every bin of the driver but automatic selection.
  const NamedValue& anyTray = CoverTrays().front();
  ppd.OpenUI("CoverTray", "Cover Tray", "PickOne", 50, anyTray.name);
  ppd.Choice("CoverTray", anyTray.name, anyTray.text, "");
  for (const DriverBin& b : caps.bins) {
    const NamedValue* tray = b.id == DMBIN_AUTO ? nullptr : ChoiceByValue(CoverTrays(), b.id);
    if (tray) ppd.Choice("CoverTray", tray->name, TextOr(b.name, tray->name), "");
  }
  ppd.CloseUI("CoverTray");
  ppd.Line("*CloseGroup: Covers");

  WriteMediaConstraints(ppd, caps);
  ppd.Line("*DefaultFont: Courier");
  ppd.Line("*Font Courier: Standard \"(002.004S)\" Standard ROM");
  ppd.Line("*% End of " + std::string(kPpdFileName));
  return ppd.Take();
}

std::string WritePpdFromDriver(const std::string& driverDir, std::string_view defaultPaper, std::string* error) {
  DriverCaps caps;
  std::string why;
  if (!AskBuiltInPrinter(driverDir, &caps, &why)) {
    if (error) *error = why;
    return {};
  }
  return WritePpd(caps, defaultPaper);
}

std::string ProgramDir() {
  char self[PATH_MAX] = {};
  const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  const std::string path = n > 0 && n < sizeof self ? std::string(self, n) : std::string("./x");
  return path.substr(0, path.find_last_of('/'));
}

std::string WritePpd(std::string_view defaultPaper) { return WritePpdFromDriver(ProgramDir(), defaultPaper); }

std::string_view LocaleDefaultPaper() { return DefaultPaperId() == DMPAPER_LETTER ? "Letter" : "A4"; }

}  // namespace mfp::cups
