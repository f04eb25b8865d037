// The settings model: one record per settings page, each setting held as a
// plain value (a flag, an index, minutes, a text). Decoded from and encoded
// into the machine's settings blocks A, B and C (settings/codec.h).
#pragma once

#include "win/types.h"

struct MachineSetting {
  BYTE autoResetOn;      // Automatic Reset
  BYTE autoResetTime;    // 0..5: "30 Sec", "1 min" .. "5 min"
  DWORD energySaving;    // minutes 1..240
  BYTE autoShutOffOn;    // Auto Shut Off
  INT autoShutOffTime;   // minutes 15..240
  BYTE adfDensityMode;   // 0 Mode1, 1 Mode2
  BYTE printDensity;     // 0..4, Lighter to Darker
  BYTE lcdContrast;      // 0..3, Lighter to Darker
  BYTE buzzerVolume;     // 0 High, 1 Low, 2 Off
  DWORD languageMask;    // bit n: language n is offered (read only)
  BYTE language;         // language number 0..18
  BYTE initialMode;      // 0 Fax, 1 Copy
};

inline constexpr int kTrayCount = 5;      // Tray1..Tray5
inline constexpr int kApsSourceCount = 6;  // Tray1..Tray5 and Multi-Bypass

struct PaperSource {
  BYTE trayUnit[kTrayCount];  // 0 Inch, 1 Metric
  BYTE paperType;             // MP tray: 0 PLAIN, 1 OHP, 2 CARD
  BYTE mpSizeMode;            // 0 Automatic, 1 Custom
  WORD customX;               // mm, 140..432
  WORD customY;               // mm, 90..297
  BYTE apsEnable[kApsSourceCount];
  BYTE apsMode[kApsSourceCount];  // 0 Fixed, 1 Continue
};

// Paper priority values as the block holds them: 0..15 the paper sizes,
// 16 the MP tray, 17..20 Tray 2..Tray 5, 21 Multi-Bypass.
inline constexpr BYTE kPriorityMpTray = 16;
inline constexpr BYTE kPriorityTray2 = 17;
inline constexpr BYTE kPriorityMultiBypass = 21;

struct CopySetting1 {
  BYTE paperPriority;    // block value, or the page's list position
  BYTE densityPriority;  // 0 Auto, 1 Manual, 2 Photo
  BYTE densityLevelA;    // 0 Light, 1 Normal, 2 Dark
  BYTE densityLevelM;    // 1..5
  BYTE bindingPosition;  // 0 Left, 1 Right
  BYTE margin;           // mm, 0..20
  BYTE eraseArea;        // the page's choice (0 Left, 1 Upper, 2 Frame); never stored
  BYTE eraseWidth[3];    // mm, 5..20, for Left, Upper, Frame
};

struct CopySetting2 {
  BYTE mixedOriginal;
  BYTE copyPriority;     // 0 APS, 1 AMS, 2 Manual
  BYTE outputPriority;   // 0 NON, 1 Sort, 2 Group
  BYTE fourInOneOrder;   // 0 Pattern1, 1 Pattern2
  BYTE crisscross;
};

struct TxOperation {
  BYTE scanContrast;  // 0..4
  BYTE resolution;    // 0 STD, 1 FINE, 2 S/F
  BYTE halftone;
  BYTE defaultTx;     // 0 Memory TX, 1 ADF TX
  BYTE header;
  BYTE otDialInCopy;
};

struct RxOperation {
  BYTE memoryRxOn;
  BYTE onTimeSet;
  BYTE offTimeSet;
  BYTE passwordSet;   // decode only: a password is stored
  char password[5];   // Memory RX password: four decimal digits
  BYTE onHour, onMinute;
  BYTE offHour, offMinute;
  BYTE reductionRx;     // 0 ON(1), 1 CUT, 2 OFF(2)
  BYTE rxPrintingMode;  // 0 Memory RX, 1 Print RX
  BYTE rxMode;          // 0 Auto RX, 1 Manual RX
  BYTE forwardMode;     // 0 ON(3), 1 ON(Print), 2 OFF(4); 3 is kept as it is
  BYTE faxTray[kTrayCount];
  BYTE rings;           // 1..16
  BYTE footer;
  BYTE maxRings;        // decode only: the most rings the machine accepts
};

inline constexpr int kForwardNumberLimit = 30;
inline constexpr int kForwardEmailLimit = 64;

struct ForwardDestination {
  BYTE kind;        // 0 fax number, 1 e-mail address
  char number[34];  // up to 30 dial characters
  char email[65];   // up to 64 characters
};

struct CommReport {
  BYTE dialMode;     // 0 Tone, 1 Pulse(10PPS), 2 Pulse(20PPS)
  BYTE lineMonitor;  // 0 High, 1 Low, 2 OFF
  BYTE pbx;          // 0 PSTN, 1 PBX
  BYTE activityReport;
  BYTE reservationReport;
  BYTE txResultReport;
  BYTE rxResultReport;
  char prefix[5];    // PRE-FIX for PBX, up to 4 digits
};

struct EmailSetting1 {
  char senderName[22];  // machine's character code; the page converts it
  char emailAddress[66];
  char smtpServer[66];
  BYTE textInsert;
  char defaultSubject[22];
};

struct EmailSetting2 {
  char pop3Server[66];
  char pop3Account[66];
  char pop3Password[34];
  BYTE autoReceptionOn;
  BYTE autoReceptionMinutes;  // 1..60
  char replyAddress[66];
  BYTE headerPrint;
};

// IPv4 addresses are kept with the first octet in the most significant byte.
struct NetworkFax {
  BYTE addressMode;  // 0 DHCP, 1 Specify IP address
  DWORD ipAddress;
  DWORD subnetMask;
  DWORD gateway;
  BYTE dnsOn;
  DWORD dnsAddress;
  BYTE serverTimeout;  // seconds, 5..120
};

struct NetworkPrinter {
  BYTE addressMode;  // 0 DHCP, 1 Specify IP address
  DWORD ipAddress;
  DWORD subnetMask;
  DWORD gateway;
};

struct ScannerSetting {
  BYTE resolution;    // 0 200 DPI, 1 300 DPI, 2 600 DPI
  BYTE imageFormat;   // 0 TIFF, 1 PDF
  BYTE codingMethod;  // 0 MH, 1 MR, 2 MMR
};

inline constexpr int kSectionCount = 20;

struct AdminSetting {
  BYTE autoShutMode;
  // Six decimal digits ("%06d") of a 24-bit number. The buffer holds the
  // widest 24-bit number, so a stored value above 999999 travels back
  // unchanged.
  char adminPassword[9];
  BYTE sectionManageMode;
  // "%03d" of a 16-bit number, empty for none; wide enough for any stored
  // number, so values above 999 travel back unchanged.
  char accessNumber[kSectionCount][6];
  DWORD sectionCounter[kSectionCount];  // 24-bit counters
  BYTE remoteMonitor;  // 0 Limit, 1 Full, 2 Off; 3 is kept as it is
  char remotePassword[5];
};

struct TotalCounters {
  DWORD copyPrint;
  DWORD faxPrint;
  DWORD reportPrint;
  DWORD txPages;
  DWORD pcPrint;
};
