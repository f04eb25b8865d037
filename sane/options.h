// The backend's options: their descriptors, their values and the scan
// choices and picture size they stand for.
#pragma once

#include <sane/sane.h>

#include "scanlink/paper.h"
#include "win/types.h"

enum MfpOption : int {
  kOptCount = 0,
  kOptModeGroup,
  kOptMode,
  kOptResolution,
  kOptSource,
  kOptGeometryGroup,
  kOptPaper,
  kOptTlX,
  kOptTlY,
  kOptBrX,
  kOptBrY,
  kOptEnhancementGroup,
  kOptBrightness,
  kOptLinkGroup,
  kOptSpeed,
  kOptTotal
};

inline constexpr int kSourceFlatbed = 0;
inline constexpr int kSourceAdf = 1;

// The values behind the options, as indices and numbers.
struct MfpValues {
  int mode = 0;           // 0 Lineart, 1 Halftone (the machine's photo mode)
  SANE_Int resolution = 200;  // 100 (200 x 100 lines doubled), 200 or 300
  int source = kSourceFlatbed;
  int paper = 3;          // index into kScanPapers, "A4L"
  SANE_Int brightness = 0;  // -1 dark, 0 normal, 1 light
  SANE_Int speed = 38400;
};

// The descriptor of option `n`, or null outside 0..kOptTotal-1.
const SANE_Option_Descriptor* OptionDescriptor(int n);

// SANE_ACTION_GET_VALUE and SANE_ACTION_SET_VALUE of option `n` on `values`.
// A set value outside its constraint is brought to the nearest allowed one
// (SANE_INFO_INEXACT); a string not in its list is refused. `*info` gets the
// reload flags the change needs.
SANE_Status GetOption(const MfpValues& values, int n, void* value);
SANE_Status SetOption(MfpValues* values, int n, void* value, SANE_Int* info);

// The scan choices the values stand for.
ScanChoices ChoicesOf(const MfpValues& values);

// The picture of a scan with these values: 1-bit lines of the paper's
// width at the image resolution, as the decoded page will have them.
SANE_Parameters ParametersOf(const MfpValues& values);
