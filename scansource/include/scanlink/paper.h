// The scanner's paper table and the scan command built from the user's
// choices.
#pragma once

#include "win/types.h"

struct ScanPaper {
  BYTE code;        // scanner code sent in the scan command
  WORD lineBytes;   // bytes of a line at 200 dpi, sent in the scan command
  WORD width;       // hundredths of an inch
  WORD length;      // hundredths of an inch
};

// Index 0..11 is the paper size choice of the dialog and the profile; the
// name of entry i is string kStrPaperFirst + i.
inline constexpr int kPaperCount = 12;
inline constexpr ScanPaper kScanPapers[kPaperCount] = {
    {8, 216, 826, 582},   // "A5C"
    {9, 148, 582, 826},   // "A5L"
    {10, 304, 1170, 826}, // "A4C"
    {1, 216, 826, 1170},  // "A4L"
    {0, 304, 1170, 1654}, // "A3L"
    {7, 256, 1010, 1432}, // "B4L"
    {4, 216, 850, 550},   // "Half Letter C"
    {11, 140, 550, 850},  // "Half Letter L"
    {6, 304, 1100, 850},  // "Letter C"
    {2, 216, 850, 1100},  // "Letter L"
    {3, 216, 850, 1400},  // "Legal L"
    {5, 304, 1100, 1700}, // "11 X 17"
};

// The user's choices as indices (Part of the source's profile).
struct ScanChoices {
  int paper = 3;       // 0..11, "A4L"
  int quality = 1;     // 0 "200dpi x 100dpi", 1 "200dpi x 200dpi", 2 "300dpi x 300dpi"
  int brightness = 0;  // 0 "Normal", 1 "Light", 2 "Dark"
  int mode = 0;        // 0 "B/W", 1 "Photo"
};

inline constexpr BYTE kCodingJbig = 3;
inline constexpr BYTE kCodingMh = 0;

inline constexpr DWORD kScanCommandSize = 18;  // 01 01 02 09 00 0B, 11 data bytes, 03
inline constexpr DWORD kScanDataSize = 11;

// Scan command data offsets.
inline constexpr DWORD kScanResolution = 0;
inline constexpr DWORD kScanBrightness = 1;
inline constexpr DWORD kScanMode = 2;
inline constexpr DWORD kScanCoding = 3;
inline constexpr DWORD kScanPaperCode = 4;
inline constexpr DWORD kScanLineLength = 5;  // u16, low byte first

// Dots per inch of the image for a quality index (the 100 dpi lines of
// quality 0 are doubled).
DWORD QualityDpi(int quality);

// Builds the 18-byte scan command for `choices` (indices outside their
// ranges are taken as the defaults above) and `coding`.
void BuildScanCommand(const ScanChoices& choices, BYTE coding, BYTE command[kScanCommandSize]);

// The choices with every index inside its range.
ScanChoices CheckedChoices(const ScanChoices& choices);
