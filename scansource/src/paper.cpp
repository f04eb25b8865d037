/*
 * Turns the user's choice indices into the scan command. CheckedChoices first replaces any index
 * outside its range with the default. BuildScanCommand then maps each index to the machine's byte
 * through small tables and adds the coding, the paper code and the line length. Finally it hands
 * the 11 data bytes to BuildFrame, which wraps them into the 18-byte command.
 */
#include "machinelink/frame.h"
#include "scanlink/paper.h"

namespace {

constexpr BYTE kResolutionByte[3] = {0, 1, 2};
// The index order differs from the byte values: index 0 ("Normal") sends 2.
constexpr BYTE kBrightnessByte[3] = {2, 1, 3};  // "Normal", "Light", "Dark"
constexpr BYTE kModeByte[2] = {0, 1};

}  // namespace

// Quality 0 and quality 1 both give 200 dpi.
DWORD QualityDpi(int quality) { return quality == 2 ? 300 : 200; }

ScanChoices CheckedChoices(const ScanChoices& c) {
  ScanChoices out = c;
  if (out.paper < 0 || out.paper >= kPaperCount) out.paper = 3;
  if (out.quality < 0 || out.quality > 2) out.quality = 1;
  if (out.brightness < 0 || out.brightness > 2) out.brightness = 0;
  if (out.mode < 0 || out.mode > 1) out.mode = 0;
  return out;
}

void BuildScanCommand(const ScanChoices& choices, BYTE coding, BYTE command[kScanCommandSize]) {
  const ScanChoices c = CheckedChoices(choices);
  const ScanPaper& paper = kScanPapers[c.paper];
  // At 300 dpi the line holds half as many bytes again (216 becomes 324).
  const WORD lineBytes = c.quality == 2 ? static_cast<WORD>(paper.lineBytes * 3 / 2) : paper.lineBytes;
  BYTE data[kScanDataSize] = {};
  data[kScanResolution] = kResolutionByte[c.quality];
  data[kScanBrightness] = kBrightnessByte[c.brightness];
  data[kScanMode] = kModeByte[c.mode];
  data[kScanCoding] = coding;
  data[kScanPaperCode] = paper.code;
  // The line length is sent low byte first: for example, 324 = 0x0144 is sent as 0x44, 0x01.
  data[kScanLineLength] = static_cast<BYTE>(lineBytes & 0xFF);
  data[kScanLineLength + 1] = static_cast<BYTE>(lineBytes >> 8);
  BuildFrame(command, 0x09, 0x00, data, kScanDataSize);
}
