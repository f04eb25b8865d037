// The print command's options: one table of every option with its allowed
// values, parsed into the job's choices and the settings to change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "printsettings/pxldevmode.h"

namespace pxlprint {

// The settings an option changes.
enum class Field {
  Printer, Output, Timeout, Pages, DocName, Help, TestPage, Image, Text, Font, FontSize, Margins,
  Paper, Orientation, Copies, Collate, Nup, NupOrder, Border, Scale, FitTo, Source,
  FrontCover, BackCover, CoverTray, TonerSave, RenderMode, TextMode, Brightness, Contrast,
  Preset, Watermark, PaperSize, Properties,
};

struct Setting {
  Field field;
  long value;
};

struct Request {
  std::string printer;   // empty: the embedded default printer
  std::string output;    // empty: the printer's port
  long timeout = 60;     // seconds a printer socket may take no data
  std::string docName = "pxlprint";
  long pages = 1;
  bool pagesGiven = false;
  bool help = false;
  bool testPage = false;  // draw the built-in test page on every page
  std::string image;      // a picture to print on every page
  std::string text;       // a UTF-8 text file to print ("-": standard input)
  std::string font;       // its font: a family name or a font file; empty: Courier New
  long fontSize = 10;     // points
  long margins = 15;      // millimetres on every side
  std::string preset;     // an Easy Set preset of the printer, applied before the other settings
  std::string watermark;  // a watermark of the printer by its text, or "none"
  bool paperSizeGiven = false;  // a custom paper size, kept as one of the printer's UserPapers
  bool paperMetric = true;      // paperWidth and paperLength in tenths of a millimetre, else hundredths of an inch
  long paperWidth = 0;
  long paperLength = 0;
  std::vector<Setting> settings;  // in command-line order
  bool properties = false;        // the document property sheet chooses the job's settings last
};

// Parses the arguments after the program name. FALSE with `error` set when
// an option or value is refused; an unknown value's message lists the
// allowed values.
bool ParseOptions(int argc, char** argv, Request* request, std::string* error);

// Reads "WxH", "WxHmm" or "WxHin" (decimals allowed) into tenths of a
// millimetre or hundredths of an inch, within the sizes a UserPaper may have.
// FALSE with `error` set otherwise.
bool ParsePaperSize(std::string_view text, bool* metric, long* width, long* length, std::string* error);

// Applies the settings to a valid settings record, in order.
void ApplySettings(const std::vector<Setting>& settings, PXLDEVMODE* record);

// Every option with its allowed values.
std::string HelpText();

}  // namespace pxlprint
