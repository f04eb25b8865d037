// The scanner source's side of the serial link: the status exchange, the
// port search and the scan of one page, over the port layer with the scan
// link's line settings and pace (kScanLine, kScanPace). The port is open
// only inside these calls; every path closes it before returning.
//
// The exchanges show nothing: each returns a ScanStatus, and the caller
// decides whether and how to tell the user (messages.h).
#pragma once

#include "machinelink/port.h"
#include "scanlink/messages.h"
#include "scanlink/paper.h"
#include "win/types.h"

// The outcome of an exchange: kScanOk, or the number of the string that
// tells the user what failed (messages.h).
using ScanStatus = UINT;
inline constexpr ScanStatus kScanOk = 0;

// Results of CheckScanner.
enum ScanCheck : int {
  kScanNoAnswer = 0,
  kScanAnswered = 1,  // the port is left open in g_scanLink.port
  kScanJam = 2,
};

// Called after every data frame that arrived intact (and after every damaged
// one): the coded bytes kept so far, the frames kept and the repeats asked.
using ScanProgressFunction = void (*)(void* context, DWORD bytes, DWORD frames, DWORD repeats);

// The link's state for the loaded source.
struct ScanLink {
  HANDLE port = nullptr;         // open port, or null
  BYTE coding = 3;               // kCodingJbig until a status reply asks for Modified Huffman
  BOOL adfPending = FALSE;       // documents wait in the feeder
  int emptyReads = 20;           // the empty-read allowance of the status exchange
  ScanChoices choices{};         // of the last BuildLinkScanCommand
  BYTE scanCommand[kScanCommandSize] = {};
  WORD pixelFlavor = 0;          // kFlavorChocolate or kFlavorVanilla
  DWORD startWaitMs = 2000;      // pause between the scan command and its reply
  ScanProgressFunction progress = nullptr;
  void* progressContext = nullptr;
};
extern ScanLink g_scanLink;

// The decoded page: `width` pixels by `height` rows of `stride` bytes, top
// row first, set bits as the pixel flavour says.
struct ScanImage {
  BYTE* bits = nullptr;
  DWORD width = 0;
  DWORD height = 0;
  DWORD stride = 0;
  DWORD dpi = 0;
  DWORD linesDecoded = 0;  // lines the decoder produced (after doubling for quality 0)
};
extern ScanImage g_scanImage;
void FreeScanImage();

// Statistics of the last ScanPage, for front ends and tests.
struct ScanStats {
  DWORD codedBytes;
  DWORD frames;
  DWORD repeats;
  DWORD lineWidth;  // pixels, from the scan-started reply
};
extern ScanStats g_scanStats;

// Remembers `choices` and builds the scan command with the current coding.
void BuildLinkScanCommand(const ScanChoices& choices);

// Closes g_scanLink.port when it is open.
void CloseScanPort();

// The status exchange with the current empty-read allowance: opens
// "COM<comNumber>" with kScanLine, sets `baud`, asks for the status and
// reads the reply. Sets the ADF pending flag and switches the coding to
// Modified Huffman when the reply says so. Returns kScanAnswered with the
// port open in g_scanLink.port, kScanJam or kScanNoAnswer with it closed.
int CheckScanner(int comNumber, DWORD baud);

// Finds the machine: the chosen port twice, then COM1..COM4 without it.
// `*comNumber` becomes the port that answered. kScanOk, kStrNotReady or
// kStrJam. Leaves the port closed.
ScanStatus LocateScanner(int* comNumber, DWORD baud);

// Scans and decodes one page with the scan command in g_scanLink into
// g_scanImage. kScanOk, or the failure's message: kStrNotReady, kStrJam,
// kStrReadDataError, kStrNoMemory, an error code's message (ErrorCodeMessage)
// or the decoder's.
ScanStatus ScanOnePage(int comNumber, DWORD baud);

// The interactive forms: each runs its exchange and, when it fails, shows
// the failure's message owned by `owner` at once (ShowScanStatus). 1 on
// success, else 0.
int FindScanner(HWND owner, int* comNumber, DWORD baud);
int ScanPage(HWND owner, int comNumber, DWORD baud);
