// The TWAIN data source's state and the functions its files share: the
// entry and state machine (source_entry.cpp), the capabilities
// (source_caps.cpp), the image description and the three transfers
// (source_xfer.cpp), the profile and language library (source_profile.cpp)
// and the dialogs (source_dialogs.cpp).
#pragma once

#include "scanlink/paper.h"
#include "twain/twain.h"
#include "win/types.h"

// TWAIN states as the source keeps them (state number x 100).
inline constexpr int kState3 = 300;
inline constexpr int kState4 = 400;
inline constexpr int kState5 = 500;
inline constexpr int kState6 = 600;
inline constexpr int kState7 = 700;

// Brightness codes sent to the scanner for the brightness choices 0..2
// ("Normal", "Light", "Dark"); also the order of ICAP_BRIGHTNESS's list.
inline constexpr TW_UINT16 kBrightnessCodes[3] = {2, 1, 3};

// The condition code of a file that cannot be written (no TWCC_ name).
inline constexpr TW_UINT16 kConditionDiskError = 7;

inline constexpr int kPortCount = 4;
inline constexpr int kSpeedCount = 2;
inline constexpr DWORD kSpeeds[kSpeedCount] = {19200, 38400};

// The user's choices: paper, quality, brightness and scan type (the scan
// link's ScanChoices) with the port and the line speed.
struct SourceChoices {
  ScanChoices scan;
  int port = 1;   // 0..3 = COM1..COM4
  int speed = 1;  // 0 = 19200, 1 = 38400
};

// Bi-level image geometry derived from the choices.
struct ImageGeometry {
  DWORD dpi;
  DWORD width;   // pixels
  DWORD height;  // lines
  DWORD stride;  // bytes of a row, a multiple of 4
};

// Capability values the application can change.
struct CapabilityValues {
  TW_INT16 xferCount = -1;
  TW_UINT16 xferMech = TWSX_NATIVE;
  TW_UINT16 brightnessCode = 2;  // 1..3, the code sent to the scanner
  TW_UINT16 resolution = 200;
  TW_UINT16 pixelFlavor = TWPF_CHOCOLATE;
  TW_UINT32 bitDepthIndex = 0;
};

inline constexpr size_t kProductNameSize = 34;
inline constexpr size_t kMaxPath = 260;

struct SourceState {
  HINSTANCE self = nullptr;        // the source's own module
  HINSTANCE language = nullptr;    // the optional language library while open
  int state = kState3;
  TW_IDENTITY identity{};
  TW_IDENTITY application{};
  TW_UINT16 condition = TWCC_SUCCESS;
  HWND ui = nullptr;               // the main dialog
  HWND parent = nullptr;           // hParent of the last MSG_ENABLEDS
  SourceChoices choices;
  CapabilityValues caps;
  BOOL imageAcquired = FALSE;
  DWORD memRow = 0;                // rows of the image sent by memory transfer
  HGLOBAL memBlock = nullptr;      // the source-owned memory transfer buffer
  DWORD memBlockLength = 0;        // bytes usable in it (the Length it was made for)
  BOOL scanFromFeeder = FALSE;     // the last scan began with documents in the feeder
  char fileName[kMaxPath] = "TWAIN.TMP";
  TW_UINT16 fileFormat = TWFF_BMP;
  char productName[kProductNameSize] = {};  // message box caption
  char displayName[64] = {};
  char section[kProductNameSize] = {};      // profile section
  char keys[6][20] = {};                    // profile keys
  int screenWidth = 0;
  int screenHeight = 0;
};
extern SourceState g_source;

// The open latch, in a 4-byte data section of its own.
extern DWORD g_openLatch;

// The resource instance for strings and dialogs: the language library
// when one is loaded, else the source itself.
HINSTANCE SourceResources();

// Shows the failure message `messageId` followed by the text of the current
// condition code, owned by the parent window; nothing when the message is
// missing.
void ShowFailure(UINT messageId);

// Sends `msg` (MSG_XFERREADY, MSG_CLOSEDSREQ) to the source manager.
void NotifyManager(TW_UINT16 msg);

// The geometry of the current choices.
ImageGeometry CurrentGeometry();

// Capabilities (source_caps.cpp).
TW_UINT16 CapabilityRequest(TW_UINT16 msg, TW_CAPABILITY* cap);

// Image description, layout and transfers (source_xfer.cpp).
TW_UINT16 ImageInfo(TW_IMAGEINFO* info);
TW_UINT16 ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT* layout);
TW_UINT16 NativeTransfer(TW_HANDLE* handle);
TW_UINT16 MemoryTransfer(TW_IMAGEMEMXFER* xfer);
TW_UINT16 FileTransfer();
void ReleaseImage();
void FreeMemoryBlock();

// Profile and language library (source_profile.cpp).
void ReadProfile();
void WriteProfile();
void LoadLanguageLibrary();
void UnloadLanguageLibrary();
void LoadIdentity();

// The exported dialog procedures.
extern "C" {
INT_PTR Setting(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR Diagnostic(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR WaitMess(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AboutDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
}

// Dialogs (source_dialogs.cpp).
HWND CreateMainDialog();
HWND ShowInitializingWindow();
HWND ShowScanningWindow(HWND owner);
void CenterOnScreen(HWND window);
