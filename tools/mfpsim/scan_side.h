// The machine's scanning side: the page it scans, how it codes it, and the
// answers to the scan command and to the acknowledgements and repeat
// requests of the data frames. The scanner's status bits are bytes 0 and 1
// of the machine record (SimImage::machineRecord), which the status request
// returns.
#pragma once

#include <string>
#include <vector>

#include "scan_codec.h"
#include "win/types.h"

// Status bits in the machine record.
inline constexpr BYTE kSimStatus0Feeder = 0x01;  // with kSimStatus1Feeder: documents in the feeder
inline constexpr BYTE kSimStatus0Jbig = 0x20;    // the machine codes with JBIG
inline constexpr BYTE kSimStatus1Feeder = 0x01;
inline constexpr BYTE kSimStatus1Jam = 0x02;
inline constexpr BYTE kSimStatus1NotReady = 0x80;

struct SimScanner {
  std::string pbmPath;     // the page scanned; empty: the built-in test chart
  bool twoLine = false;    // JBIG with the two-line template
  DWORD frameSize = 4096;  // coded bytes per data frame
  DWORD pageLines = 0;     // when not 0, the page ends after this many lines (a short page)
  int refuseCode = -1;     // when 0..255, the scan command is refused with this code
  BYTE endCode = 0;        // status of the end frame
  int damageMhLine = -1;   // when >= 0, this line of a Modified Huffman page is damaged
  int widthDelta = 0;      // bytes added to the line length announced when the scan starts
};

// Sets the status bits of `record` (the 47-byte machine record).
void SimSetScanStatus(BYTE* record, bool jbig, bool feeder, bool jam, bool notReady);

// The page the machine scans for a line of `width` pixels and `lines`
// lines: the PBM file placed at the top left (cut or padded with white), or
// the test chart, every line of which differs from its neighbours.
bool SimRenderScanPage(const SimScanner& scanner, DWORD width, DWORD lines, SimBitmap* page, std::string* error);

// Lines of the page the machine sends for a scan command's resolution byte
// and paper code: 100, 200 or 300 lines per inch over the paper's length.
// 0 for an unknown paper code.
DWORD SimScanLines(BYTE resolution, BYTE paperCode);

// The coded page as the machine sends it, for `coding` 3 (JBIG) or else
// Modified Huffman.
std::vector<BYTE> SimCodeScanPage(const SimScanner& scanner, const SimBitmap& page, BYTE coding);

// A scan in progress (null when none).
struct SimScanSession;
// Answers a frame of command 0x09 (scan command, acknowledgement, repeat
// request); false when the machine says nothing.
bool SimScanAnswer(SimScanSession** session, const SimScanner& scanner, const BYTE* frame, DWORD size,
                   std::vector<BYTE>* reply);
void SimScanFree(SimScanSession* session);
