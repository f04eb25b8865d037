#include "ppdwriter.h"

#include <cstdio>
#include <span>

#include "catalog.h"
#include "printsettings/papers.h"
#include "win/devmode.h"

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

void WriteHeader(PpdText& ppd) {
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
  // The machine makes the copies and collates them: the filter asks for
  // them in the job, so CUPS sends each page once.
  ppd.Line("*cupsManualCopies: False");
  ppd.Line(std::string("*cupsFilter: \"application/vnd.cups-raster 100 ") + kFilterName + "\"");
}

void WritePapers(PpdText& ppd, std::string_view defaultPaper) {
  for (std::string_view keyword : {"PageSize", "PageRegion"}) {
    ppd.OpenUI(keyword, "Media Size", "PickOne", 10, defaultPaper);
    for (const PaperChoice& p : Papers()) {
      const PaperSize s = SizeOf(p);
      ppd.Choice(keyword, p.name, p.text,
                 "<</PageSize[" + Pt(s.width) + " " + Pt(s.length) + "]/ImagingBBox null>>setpagedevice");
    }
    ppd.CloseUI(keyword);
  }
  ppd.Line("*DefaultImageableArea: " + std::string(defaultPaper));
  for (const PaperChoice& p : Papers()) {
    const PaperSize s = SizeOf(p);
    ppd.Choice("ImageableArea", p.name, p.text,
               Pt(s.margin) + " " + Pt(s.margin) + " " + Pt(s.width - s.margin) + " " + Pt(s.length - s.margin));
  }
  ppd.Line("*DefaultPaperDimension: " + std::string(defaultPaper));
  for (const PaperChoice& p : Papers()) {
    const PaperSize s = SizeOf(p);
    ppd.Choice("PaperDimension", p.name, p.text, Pt(s.width) + " " + Pt(s.length));
  }
  // Custom sizes: the range the machine feeds, with the table's margins.
  const double margin = PAPER_MARGIN_DOTS * 72.0 / PAPER_TABLE_DPI;
  ppd.Line("*VariablePaperSize: True");
  ppd.Line("*MaxMediaWidth: \"" + Pt(kCustomMaxWidth * kPointsPerMm10) + "\"");
  ppd.Line("*MaxMediaHeight: \"" + Pt(kCustomMaxLength * kPointsPerMm10) + "\"");
  ppd.Line("*HWMargins: " + Pt(margin) + " " + Pt(margin) + " " + Pt(margin) + " " + Pt(margin));
  ppd.Line("*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"");
  ppd.Line("*ParamCustomPageSize Width: 1 points " + Pt(kCustomMinWidth * kPointsPerMm10) + " " +
           Pt(kCustomMaxWidth * kPointsPerMm10));
  ppd.Line("*ParamCustomPageSize Height: 2 points " + Pt(kCustomMinLength * kPointsPerMm10) + " " +
           Pt(kCustomMaxLength * kPointsPerMm10));
  ppd.Line("*ParamCustomPageSize WidthOffset: 3 points 0 0");
  ppd.Line("*ParamCustomPageSize HeightOffset: 4 points 0 0");
  ppd.Line("*ParamCustomPageSize Orientation: 5 int 0 0");
}

// Thick paper and transparencies feed from Tray 1 or the bypass only.
void WriteMediaConstraints(PpdText& ppd) {
  for (const NamedValue& slot : Slots()) {
    for (const NamedValue& type : MediaTypes()) {
      if (BinFor(slot.value, type.value)) continue;
      const std::string a = "*InputSlot " + std::string(slot.name), b = "*MediaType " + std::string(type.name);
      ppd.Line("*UIConstraints: " + a + " " + b);
      ppd.Line("*UIConstraints: " + b + " " + a);
    }
  }
}

}  // namespace

std::string WritePpd(std::string_view defaultPaper) {
  if (!FindPaper(defaultPaper)) defaultPaper = "A4";
  defaultPaper = FindPaper(defaultPaper)->name;
  PpdText ppd;
  WriteHeader(ppd);

  ppd.Line("*OpenGroup: General/General");
  WritePapers(ppd, defaultPaper);
  ppd.OpenUI("InputSlot", "Paper Source", "PickOne", 20, "Auto");
  for (const NamedValue& v : Slots()) {
    ppd.Choice("InputSlot", v.name, v.text, "<</MediaPosition " + std::to_string(v.value) + ">>setpagedevice");
  }
  ppd.CloseUI("InputSlot");
  ppd.OpenUI("MediaType", "Media Type", "PickOne", 20, "Plain");
  for (const NamedValue& v : MediaTypes()) {
    ppd.Choice("MediaType", v.name, v.text, "<</MediaType(" + std::string(v.name) + ")>>setpagedevice");
  }
  ppd.CloseUI("MediaType");
  ppd.BooleanOption("Collate", "Collate Copies", 30, true);
  ppd.Line("*CloseGroup: General");

  ppd.Line("*OpenGroup: Quality/Print Quality");
  ppd.OpenUI("Resolution", "Resolution", "PickOne", 10, "600dpi");
  ppd.Choice("Resolution", "600dpi", "600 dpi", "<</HWResolution[600 600]>>setpagedevice");
  ppd.Choice("Resolution", "300dpi", "300 dpi", "<</HWResolution[300 300]>>setpagedevice");
  ppd.CloseUI("Resolution");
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
  ppd.TableOption("CoverTray", "Cover Tray", 50, CoverTrays(), "Auto");
  ppd.Line("*CloseGroup: Covers");

  WriteMediaConstraints(ppd);
  ppd.Line("*DefaultFont: Courier");
  ppd.Line("*Font Courier: Standard \"(002.004S)\" Standard ROM");
  ppd.Line("*% End of " + std::string(kPpdFileName));
  return ppd.Take();
}

std::string_view LocaleDefaultPaper() { return DefaultPaperId() == DMPAPER_LETTER ? "Letter" : "A4"; }

}  // namespace mfp::cups
