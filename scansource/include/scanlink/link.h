// The scanner source's side of the serial link: its own port set-up and
// receive rule, the status exchange, the port search and the scan of one
// page. The port is open only inside these calls; every path closes it
// before returning.
#pragma once

#include "scanlink/paper.h"
#include "win/types.h"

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

// Opens "COM<comNumber>" and sets it up (queues, purge, hardware handshake,
// 8N1 at 38400, the link's timeouts). Returns the handle or
// INVALID_HANDLE_VALUE.
HANDLE OpenScanPort(int comNumber, DWORD baud);
void CloseScanPort();

// The status exchange with the current empty-read allowance: opens the port
// at `baud`, asks for the status and reads the reply. Sets the ADF pending
// flag and switches the coding to Modified Huffman when the reply says so.
// Returns kScanAnswered with the port open, kScanJam or kScanNoAnswer with
// it closed. Shows nothing.
int CheckScanner(HWND owner, int comNumber, DWORD baud);

// Finds the machine: the chosen port twice, then COM1..COM4 without it.
// `*comNumber` becomes the port that answered. Returns 1, or 0 after showing
// its message. Leaves the port closed.
int FindScanner(HWND owner, int* comNumber, DWORD baud);

// Scans and decodes one page with the scan command in g_scanLink into
// g_scanImage. Returns 1, or 0 after showing its message.
int ScanPage(HWND owner, int comNumber, DWORD baud);
