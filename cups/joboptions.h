// A CUPS job's options (the PPD's defaults, then what the job asked for)
// turned into the settings of the print settings record.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog.h"
#include "printsettings/pxldevmode.h"

namespace mfp::cups {

using OptionList = std::vector<std::pair<std::string, std::string>>;

// The defaults a PPD states ("*DefaultPageSize: A4"), in its order. Lines
// that are not defaults, and defaults without a value, are skipped.
OptionList PpdDefaults(std::string_view ppdText);

// What the options choose. Paper is chosen per page (see ChoosePaper).
struct JobChoices {
  std::string pageSize;  // PageSize keyword or "Custom.WxH"; empty: the page's own size
  LONG slot = DMBIN_AUTO;
  LONG mediaType = kMediaPlain;
  bool collate = true;
  LONG frontCover = 0;  // 0 none, 1 blank, 2 printed
  LONG backCover = 0;
  LONG coverTray = 0;   // bin id, 0: the printer's choice
  bool tonerSave = false;
  LONG brightness = kLevelNeutral;
  LONG contrast = kLevelNeutral;
  LONG renderMode = PXL_RENDER_VECTOR;
  LONG copies = 1;      // 1..999
};

// Reads the options in order, a later one overriding an earlier one. Options
// this driver does not know are left to the other filters; a known option
// with a value it does not take is refused: FALSE with `error` naming it.
bool ReadChoices(const OptionList& options, JobChoices* choices, std::string* error);

// Copies as CUPS hands them to a filter (its fourth argument). FALSE unless
// a whole number from 1 to 999.
bool ReadCopies(std::string_view text, LONG* copies);

// A page's paper: the driver's paper id, or a custom size in tenths of a
// millimetre (paperId FIRST_USERPAPER_ID).
struct PagePaper {
  SHORT paperId = 0;
  LONG widthMm10 = 0;
  LONG lengthMm10 = 0;
  bool operator==(const PagePaper&) const = default;
};

// The paper of a page. The name the rasterizer wrote into the page's header
// wins; then a table paper of the page's size in points; then the job's
// PageSize (which must be known even when the page's size decides); then a
// custom size of the page's size. FALSE with `error` for an unknown name, a
// zero size or a size the machine cannot feed.
bool ChoosePaper(std::string_view headerName, std::string_view jobPageSize, double widthPt, double lengthPt,
                 PagePaper* paper, std::string* error);

// Writes the choices and the paper into a valid settings record. Papers
// that the record's country list does not offer go as custom sizes of the
// same size, which the driver prints on every list.
void ApplyChoices(const JobChoices& choices, const PagePaper& paper, PXLDEVMODE* record);

}  // namespace mfp::cups
