/*
 * Holds one table row for each setting the command line can show or change, and the functions that
 * work over it. Each row gives the field's page, its name, its kind, where it lives inside a
 * CliModel (offset, width, element count, stride), its range or labels, its flags and an optional
 * extra check. FindField turns a typed "page.field[.N]" into a row and an element index.
 * GetNumber, SetNumber and TextOf then read or write that element at offset + index × stride. The
 * check functions apply rules that reach beyond one value: the installed hardware in
 * g_machineConfig, other settings in the model, and the access-number uniqueness rule that
 * g_overwriteAccessNumbers switches off.
 */
#include "fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mfpsetup_ids.h"
#include "settings_ids.h"
#include "setupdir/filters.h"
#include "setupdir/texts.h"

// When true, AccessNumber runs no duplicate search at all, so any well-formed number is accepted
// whatever the other sections hold.
bool g_overwriteAccessNumbers = false;

// Compares the two numbers by value through atoi, so "007" and "7" count as the same section
// number; an empty text on either side never matches.
bool SameAccessNumber(const char* a, const char* b) { return *a && *b && std::atoi(a) == std::atoi(b); }

namespace {

// Byte offset of a settings member from the start of a CliModel; ElementOf adds it to the model's
// address.
#define AT(member) offsetof(CliModel, settings.member)
// Fills four consecutive row members (offset, width, count, stride), with width and stride both
// set to one element's size so the elements sit back to back; for a text array the width is each
// entry's buffer size.
#define ARRAY(member, n) \
  AT(member), static_cast<int>(sizeof(CliModel::settings.member[0])), n, static_cast<int>(sizeof(CliModel::settings.member[0]))
// Size in bytes of a whole member, used as a text field's buffer width.
#define N(member) static_cast<int>(sizeof(CliModel::settings.member))

// A message of the string table with the range filled in.
std::string RangeMessage(unsigned id, int lo, int hi) {
  // The result is cut to 255 characters; the string-table text is the format and receives lo, then
  // hi.
  char text[256];
  std::snprintf(text, sizeof text, SetupText(id), lo, hi);
  return text;
}

// An empty text passes, so every caller that needs at least one digit also tests the length.
bool AllDigits(const char* text) {
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

std::string NotOffered(const char* what) { return std::string(what) + " is not installed on this machine"; }

// Trays 2..5 exist as the option trays say; Tray1 always.
std::string TrayInstalled(const FieldSpec&, int index, const char*, const CliModel&) {
  // Index 5 exists only in the six-element APS arrays and means the Multi-Bypass. Indices 1..4
  // stand for Tray2..Tray5 and pass when that many option trays are installed. With two option
  // trays, for example, indices 0 to 2 pass and 3 is refused.
  if (index == 5) return g_machineConfig.multiBypass ? "" : NotOffered("The Multi-Bypass");
  return index <= InstalledOptionTrays(g_machineConfig.optionTrays) ? "" : NotOffered("That tray");
}

std::string NeedsAdf(const FieldSpec&, int, const char*, const CliModel&) {
  return g_machineConfig.adfInstalled ? "" : NotOffered("The ADF unit");
}

std::string AdfTxNeedsAdf(const FieldSpec&, int, const char* text, const CliModel&) {
  // Value 0 (Memory TX) is always accepted; only ADF TX needs the ADF unit.
  return g_machineConfig.adfInstalled || std::atoi(text) == 0 ? "" : NotOffered("The ADF unit");
}

std::string CrisscrossWithoutShift(const FieldSpec&, int, const char*, const CliModel&) {
  return g_machineConfig.shift ? "Crisscross is not available with the Shift unit installed" : "";
}

std::string PrinterNeedsNic(const FieldSpec&, int, const char*, const CliModel&) {
  return g_machineConfig.pclNicKit ? "" : NotOffered("The PCL NIC Kit");
}

std::string EmailNeedsFnic(const FieldSpec&, int, const char* text, const CliModel&) {
  // Forwarding to Fax (0) is always accepted; E-Mail (1) needs the FNIC Kit.
  return g_machineConfig.fnicKit || std::atoi(text) == 0 ? "" : NotOffered("The FNIC Kit");
}

// The administrator's Auto Shut Mode off keeps Auto Shut Off on.
std::string AutoShutOffAllowed(const FieldSpec&, int, const char* text, const CliModel& model) {
  // Refuses only the value 0 (off), and only while admin.autoShutMode is 0 in the model the check
  // is given; turning it on is always accepted.
  if (std::atoi(text) == 0 && !model.settings.admin.autoShutMode)
    return "Auto Shut Off stays on while the administrator's Auto Shut Mode is off";
  return "";
}

std::string LanguageOffered(const FieldSpec&, int, const char* text, const CliModel& model) {
  const int language = std::atoi(text);
  // Accepted when bit `language` of the mask is set: language 3 needs bit value 8.
  return (model.settings.machine.languageMask >> language) & 1 ? "" : "The machine does not offer that language";
}

std::string PriorityOffered(const FieldSpec&, int, const char* text, const CliModel&) {
  const int value = std::atoi(text);
  // Values from kPriorityTray2 upward name option trays starting at zero. With two option trays,
  // kPriorityTray2 + 0 and + 1 pass and + 2 is refused. Values below kPriorityTray2, other than
  // the Multi-Bypass, pass.
  if (value == kPriorityMultiBypass) return g_machineConfig.multiBypass ? "" : NotOffered("The Multi-Bypass");
  if (value >= kPriorityTray2 && value - kPriorityTray2 >= InstalledOptionTrays(g_machineConfig.optionTrays))
    return NotOffered("That tray");
  return "";
}

std::string RingsAllowed(const FieldSpec&, int, const char* text, const CliModel& model) {
  const int rings = std::atoi(text);
  // The upper bound comes from the model's rx.maxRings rather than the row's 16. With maxRings 10,
  // an entry of 12 is refused with the range 1..10.
  const int most = model.settings.rx.maxRings;
  return rings <= most ? "" : RangeMessage(IDS_SETTING_RANGE, 1, most);
}

// Four digits or none; one to three digits are refused.
std::string MemoryRxPassword(const FieldSpec&, int, const char* text, const CliModel&) {
  // "" and "1234" pass; "123" and "12a4" are refused.
  const size_t length = std::strlen(text);
  return AllDigits(text) && (length == 0 || length == 4) ? "" : SetupText(IDS_PASSWORD_RANGE);
}

std::string RemotePassword(const FieldSpec&, int, const char* text, const CliModel&) {
  // Exactly four digits; unlike the Memory RX password, an empty text is refused.
  return AllDigits(text) && std::strlen(text) == 4 ? "" : SetupText(IDS_PASSWORD_RANGE);
}

std::string AdminPassword(const FieldSpec&, int, const char* text, const CliModel&) {
  // *text rules out the empty text that AllDigits alone would accept, giving 1 to 6 digits.
  return AllDigits(text) && *text && std::strlen(text) <= 6 ? "" : "The administration password is 1 to 6 digits";
}

std::string Prefix(const FieldSpec&, int, const char* text, const CliModel&) {
  // An empty prefix gets the not-an-integer message rather than the range. "12345" gets the
  // 0..9999 range message, and leading zeros survive because the value is kept as text.
  if (!*text) return SetupText(IDS_NOT_AN_INTEGER);
  return AllDigits(text) && std::strlen(text) <= 4 ? "" : RangeMessage(IDS_SETTING_RANGE, 0, 9999);
}

// Empty, or three digits other than "000" that no other section uses
// (unless the other section is to lose it: g_overwriteAccessNumbers).
std::string AccessNumber(const FieldSpec&, int index, const char* text, const CliModel& model) {
  // An empty text clears this section's number and needs no further check.
  if (!*text) return "";
  // The text must be exactly three digits: "12" and "000" are both refused.
  if (std::strlen(text) != 3 || !AllDigits(text) || std::strcmp(text, "000") == 0)
    return SetupText(IDS_ACCESS_NUMBER_RANGE);
  // The flag sits in the loop condition, so once it is set no section is compared.
  for (int i = 0; i < kSectionCount && !g_overwriteAccessNumbers; ++i) {
    // The section's own slot is skipped, so re-entering its current number is accepted; the
    // comparison is numeric through SameAccessNumber.
    if (i != index && SameAccessNumber(model.settings.admin.accessNumber[i], text)) {
      char message[256];
      // The section is reported counting from 1: a clash at i = 2 names section 3.
      std::snprintf(message, sizeof message, SetupText(IDS_ACCESS_NUMBER_TAKEN), i + 1);
      return message;
    }
  }
  return "";
}

std::string CounterClearOnly(const FieldSpec&, int, const char* text, const CliModel&) {
  // An exact text match, so "00" or "0 " is refused even though it reads as zero.
  return std::strcmp(text, "0") == 0 ? "" : "A section counter can only be cleared (0)";
}

std::string Email(const FieldSpec&, int, const char* text, const CliModel&) {
  // An empty address is accepted; any other text must pass CheckEmail.
  return !*text || CheckEmail(text) ? "" : SetupText(IDS_ADDRESS_INVALID);
}

// The field's input filter must leave the text as it is.
std::string Filtered(int (*filter)(char*, int*), const char* text, const char* what) {
  // The text is copied into a local 256-byte buffer, truncating longer input, because the filter
  // may edit the text it is given; a true result from FilterFully refuses the text.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s", text);
  return FilterFully(filter, buffer) ? std::string("The ") + what + " does not take that text" : "";
}

std::string ForwardNumber(const FieldSpec&, int, const char* text, const CliModel&) {
  // A lambda without captures converts to the plain function pointer that Filtered takes, binding
  // the kDialPhone argument.
  return Filtered([](char* t, int* c) { return FilterDialString(t, c, kDialPhone); }, text, "phone number");
}

std::string ForwardEmail(const FieldSpec& f, int i, const char* text, const CliModel& m) {
  // The filter runs first and its message wins; only filter-clean text goes on to the e-mail
  // syntax check.
  const std::string filtered = Filtered(FilterAddress, text, "address");
  return filtered.empty() ? Email(f, i, text, m) : filtered;
}

std::string SenderName(const FieldSpec&, int, const char* text, const CliModel&) {
  // The filter's limit of 20 is the same as the table's max for email1.sender Name.
  return Filtered([](char* t, int* c) { return FilterName(t, c, 20); }, text, "sender name");
}

std::string Telephone(const FieldSpec&, int, const char* text, const CliModel&) {
  return Filtered(FilterTelephone, text, "telephone number");
}

// Shorthand for the generic range message, used in the message column of the number rows.
constexpr unsigned kRange = IDS_SETTING_RANGE;

// The rows are listed in page order. For choices, max is the last index: labels must then hold max
// + 1 entries separated by '|', or labelsId is the string id of choice 0, as with Automatic Reset
// time running from IDS_RESET_30_SEC + 0 to + 5. Address rows are four bytes wide, and the
// counters rows use offsetof on the counters part directly because AT only reaches into settings.
const FieldSpec kFields[] = {
    // page, name, label, kind, offset, width, count, stride, min, max, labels, labelsId, message, flags, check
    {kPageMachine, "machine.autoReset", "Automatic Reset", kFieldFlag, AT(machine.autoResetOn), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageMachine, "machine.autoResetTime", "Automatic Reset time", kFieldChoice, AT(machine.autoResetTime), 1, 1, 0, 0, 5, nullptr, IDS_RESET_30_SEC, 0, 0, nullptr},
    {kPageMachine, "machine.energySaving", "Energy Saving (min)", kFieldNumber, AT(machine.energySaving), 4, 1, 0, 1, 240, nullptr, 0, kRange, 0, nullptr},
    {kPageMachine, "machine.autoShutOff", "Auto Shut Off", kFieldFlag, AT(machine.autoShutOffOn), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, AutoShutOffAllowed},
    {kPageMachine, "machine.autoShutOffTime", "Auto Shut Off (min)", kFieldNumber, AT(machine.autoShutOffTime), 4, 1, 0, 15, 240, nullptr, 0, kRange, 0, nullptr},
    {kPageMachine, "machine.adfDensity", "Density(ADF)", kFieldChoice, AT(machine.adfDensityMode), 1, 1, 0, 0, 1, "Mode1|Mode2", 0, 0, 0, NeedsAdf},
    {kPageMachine, "machine.printDensity", "Print Density (Lighter 0 .. 4 Darker)", kFieldNumber, AT(machine.printDensity), 1, 1, 0, 0, 4, nullptr, 0, kRange, 0, nullptr},
    {kPageMachine, "machine.lcdContrast", "LCD Contrast (Lighter 0 .. 3 Darker)", kFieldNumber, AT(machine.lcdContrast), 1, 1, 0, 0, 3, nullptr, 0, kRange, 0, nullptr},
    {kPageMachine, "machine.buzzerVolume", "Buzzer Volume", kFieldChoice, AT(machine.buzzerVolume), 1, 1, 0, 0, 2, "High|Low|Off", 0, 0, 0, nullptr},
    {kPageMachine, "machine.language", "Language", kFieldChoice, AT(machine.language), 1, 1, 0, 0, 18, nullptr, IDS_LANGUAGE_FIRST, 0, 0, LanguageOffered},
    {kPageMachine, "machine.initialMode", "Initial Mode", kFieldChoice, AT(machine.initialMode), 1, 1, 0, 0, 1, "Fax|Copy", 0, 0, 0, nullptr},

    {kPagePaper, "paper.trayUnit", "Inch/Metric,", kFieldChoice, ARRAY(paper.trayUnit, 5), 0, 1, "Inch|Metric", 0, 0, 0, TrayInstalled},
    {kPagePaper, "paper.paperType", "Paper Type", kFieldChoice, AT(paper.paperType), 1, 1, 0, 0, 2, "PLAIN|OHP|CARD", 0, 0, 0, nullptr},
    {kPagePaper, "paper.mpSize", "MP Tray paper size", kFieldChoice, AT(paper.mpSizeMode), 1, 1, 0, 0, 1, "Automatic|Custom", 0, 0, 0, nullptr},
    {kPagePaper, "paper.customX", "X (mm)", kFieldNumber, AT(paper.customX), 2, 1, 0, 140, 432, nullptr, 0, kRange, 0, nullptr},
    {kPagePaper, "paper.customY", "Y (mm)", kFieldNumber, AT(paper.customY), 2, 1, 0, 90, 297, nullptr, 0, kRange, 0, nullptr},
    {kPagePaper, "paper.apsEnable", "APS Enable,", kFieldFlag, ARRAY(paper.apsEnable, 6), 0, 1, nullptr, 0, 0, 0, TrayInstalled},
    {kPagePaper, "paper.apsMode", "Fixed/Continue,", kFieldChoice, ARRAY(paper.apsMode, 6), 0, 1, "Fixed|Continue", 0, 0, 0, TrayInstalled},

    {kPageCopy1, "copy1.paperPriority", "Paper Priority", kFieldChoice, AT(copy1.paperPriority), 1, 1, 0, 0, 21, nullptr, IDS_PAPER_FIRST, 0, 0, PriorityOffered},
    {kPageCopy1, "copy1.densityPriority", "Density Priority", kFieldChoice, AT(copy1.densityPriority), 1, 1, 0, 0, 2, "Auto|Manual|Photo", 0, 0, 0, nullptr},
    {kPageCopy1, "copy1.densityLevelA", "Density Level(A)", kFieldChoice, AT(copy1.densityLevelA), 1, 1, 0, 0, 2, "Light|Normal|Dark", 0, 0, 0, nullptr},
    {kPageCopy1, "copy1.densityLevelM", "Density Level(M) (Lighter 1 .. 5 Darker)", kFieldNumber, AT(copy1.densityLevelM), 1, 1, 0, 1, 5, nullptr, 0, kRange, 0, nullptr},
    {kPageCopy1, "copy1.bindingPosition", "Binding Position", kFieldChoice, AT(copy1.bindingPosition), 1, 1, 0, 0, 1, "Left|Right", 0, 0, 0, nullptr},
    {kPageCopy1, "copy1.margin", "Margin Setting (mm)", kFieldNumber, AT(copy1.margin), 1, 1, 0, 0, 20, nullptr, 0, kRange, 0, nullptr},
    {kPageCopy1, "copy1.eraseWidth", "Erase Width (mm),", kFieldNumber, ARRAY(copy1.eraseWidth, 3), 5, 20, nullptr, 0, kRange, 0, nullptr},

    {kPageCopy2, "copy2.mixedOriginal", "Mixed Original", kFieldFlag, AT(copy2.mixedOriginal), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageCopy2, "copy2.copyPriority", "Copy Priority", kFieldChoice, AT(copy2.copyPriority), 1, 1, 0, 0, 2, "APS|AMS|Manual", 0, 0, 0, nullptr},
    {kPageCopy2, "copy2.outputPriority", "Output Priority", kFieldChoice, AT(copy2.outputPriority), 1, 1, 0, 0, 2, "NON|Sort|Group", 0, 0, 0, nullptr},
    {kPageCopy2, "copy2.fourInOneOrder", "4-IN1 Copy Order", kFieldChoice, AT(copy2.fourInOneOrder), 1, 1, 0, 0, 1, "Pattern1|Pattern2", 0, 0, 0, nullptr},
    {kPageCopy2, "copy2.crisscross", "Crisscross", kFieldFlag, AT(copy2.crisscross), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, CrisscrossWithoutShift},

    {kPageTx, "tx.scanContrast", "Scan Contrast (Lighter 0 .. 4 Darker)", kFieldNumber, AT(tx.scanContrast), 1, 1, 0, 0, 4, nullptr, 0, kRange, 0, nullptr},
    {kPageTx, "tx.resolution", "Resolution", kFieldChoice, AT(tx.resolution), 1, 1, 0, 0, 2, nullptr, IDS_RESOLUTION_STD, 0, 0, nullptr},
    {kPageTx, "tx.halftone", "H/T", kFieldFlag, AT(tx.halftone), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageTx, "tx.defaultTx", "Default TX", kFieldChoice, AT(tx.defaultTx), 1, 1, 0, 0, 1, "Memory TX|ADF TX", 0, 0, 0, AdfTxNeedsAdf},
    {kPageTx, "tx.header", "Header", kFieldFlag, AT(tx.header), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageTx, "tx.otDialInCopy", "OT-Dial in Copy", kFieldFlag, AT(tx.otDialInCopy), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},

    {kPageRx, "rx.memoryRx", "Memory RX Mode", kFieldChoice, AT(rx.memoryRxOn), 1, 1, 0, 0, 1, "OFF|ON", 0, 0, 0, nullptr},
    {kPageRx, "rx.password", "Memory RX password", kFieldText, AT(rx.password), N(rx.password), 1, 0, 0, 4, nullptr, 0, 0, kFieldSecret, MemoryRxPassword},
    {kPageRx, "rx.onTimeSet", "On Time set", kFieldFlag, AT(rx.onTimeSet), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageRx, "rx.onHour", "On Time, hours", kFieldNumber, AT(rx.onHour), 1, 1, 0, 0, 23, nullptr, 0, IDS_BATCH_HOUR_RANGE, 0, nullptr},
    {kPageRx, "rx.onMinute", "On Time, minutes", kFieldNumber, AT(rx.onMinute), 1, 1, 0, 0, 59, nullptr, 0, IDS_BATCH_MINUTE_RANGE, 0, nullptr},
    {kPageRx, "rx.offTimeSet", "Off Time set", kFieldFlag, AT(rx.offTimeSet), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageRx, "rx.offHour", "Off Time, hours", kFieldNumber, AT(rx.offHour), 1, 1, 0, 0, 23, nullptr, 0, IDS_BATCH_HOUR_RANGE, 0, nullptr},
    {kPageRx, "rx.offMinute", "Off Time, minutes", kFieldNumber, AT(rx.offMinute), 1, 1, 0, 0, 59, nullptr, 0, IDS_BATCH_MINUTE_RANGE, 0, nullptr},
    {kPageRx, "rx.reductionRx", "Reduction RX", kFieldChoice, AT(rx.reductionRx), 1, 1, 0, 0, 2, "ON(1)|CUT|OFF(2)", 0, 0, 0, nullptr},
    {kPageRx, "rx.rxPrintingMode", "RX Printing Mode", kFieldChoice, AT(rx.rxPrintingMode), 1, 1, 0, 0, 1, "Memory RX|Print RX", 0, 0, 0, nullptr},
    {kPageRx, "rx.rxMode", "RX Mode", kFieldChoice, AT(rx.rxMode), 1, 1, 0, 0, 1, "Auto RX|Manual RX", 0, 0, 0, nullptr},
    {kPageRx, "rx.forwardMode", "Forward Mode", kFieldChoice, AT(rx.forwardMode), 1, 1, 0, 0, 2, "ON(3)|ON(Print)|OFF(4)", 0, 0, 0, nullptr},
    {kPageRx, "rx.faxTray", "Tray for FAX Receiving,", kFieldChoice, ARRAY(rx.faxTray, 5), 0, 1, "Disable|Enable", 0, 0, 0, TrayInstalled},
    {kPageRx, "rx.rings", "No. of rings", kFieldNumber, AT(rx.rings), 1, 1, 0, 1, 16, nullptr, 0, kRange, 0, RingsAllowed},
    {kPageRx, "rx.footer", "Footer", kFieldFlag, AT(rx.footer), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageRx, "forward.kind", "Forward Location", kFieldChoice, AT(forward.kind), 1, 1, 0, 0, 1, "Fax|E-Mail", 0, 0, 0, EmailNeedsFnic},
    {kPageRx, "forward.number", "Forward phone number", kFieldText, AT(forward.number), N(forward.number), 1, 0, 0, kForwardNumberLimit, nullptr, 0, 0, 0, ForwardNumber},
    {kPageRx, "forward.email", "Forward e-mail address", kFieldText, AT(forward.email), N(forward.email), 1, 0, 0, kForwardEmailLimit, nullptr, 0, 0, 0, ForwardEmail},

    {kPageComm, "comm.dialMode", "Tone/Pulse", kFieldChoice, AT(comm.dialMode), 1, 1, 0, 0, 2, "Tone|Pulse(10PPS)|Pulse(20PPS)", 0, 0, 0, nullptr},
    {kPageComm, "comm.lineMonitor", "Line Monitor", kFieldChoice, AT(comm.lineMonitor), 1, 1, 0, 0, 2, "High|Low|OFF", 0, 0, 0, nullptr},
    {kPageComm, "comm.pbx", "PSTN/PBX", kFieldChoice, AT(comm.pbx), 1, 1, 0, 0, 1, "PSTN|PBX", 0, 0, 0, nullptr},
    {kPageComm, "comm.prefix", "PRE-FIX", kFieldText, AT(comm.prefix), N(comm.prefix), 1, 0, 0, 4, nullptr, 0, 0, 0, Prefix},
    {kPageComm, "comm.activityReport", "Activity Report", kFieldFlag, AT(comm.activityReport), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageComm, "comm.reservationReport", "Reservation Report", kFieldFlag, AT(comm.reservationReport), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageComm, "comm.txResultReport", "TX Result Report", kFieldFlag, AT(comm.txResultReport), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageComm, "comm.rxResultReport", "RX Result Report", kFieldFlag, AT(comm.rxResultReport), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},

    {kPageEmail1, "email1.senderName", "Sender Name", kFieldText, AT(email1.senderName), N(email1.senderName), 1, 0, 0, 20, nullptr, 0, 0, kFieldMachineText, SenderName},
    {kPageEmail1, "email1.emailAddress", "E-Mail Address", kFieldText, AT(email1.emailAddress), N(email1.emailAddress), 1, 0, 0, 64, nullptr, 0, 0, 0, Email},
    {kPageEmail1, "email1.smtpServer", "SMTP Server IP", kFieldText, AT(email1.smtpServer), N(email1.smtpServer), 1, 0, 0, 64, nullptr, 0, 0, 0, nullptr},
    {kPageEmail1, "email1.textInsert", "TEXT Insert", kFieldFlag, AT(email1.textInsert), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageEmail1, "email1.defaultSubject", "Default Subject", kFieldText, AT(email1.defaultSubject), N(email1.defaultSubject), 1, 0, 0, 20, nullptr, 0, 0, 0, nullptr},

    {kPageEmail2, "email2.pop3Server", "POP3 Server IP", kFieldText, AT(email2.pop3Server), N(email2.pop3Server), 1, 0, 0, 64, nullptr, 0, 0, 0, nullptr},
    {kPageEmail2, "email2.pop3Account", "POP3 Account", kFieldText, AT(email2.pop3Account), N(email2.pop3Account), 1, 0, 0, 64, nullptr, 0, 0, 0, nullptr},
    {kPageEmail2, "email2.pop3Password", "POP3 Password", kFieldText, AT(email2.pop3Password), N(email2.pop3Password), 1, 0, 0, 32, nullptr, 0, 0, kFieldSecret, nullptr},
    {kPageEmail2, "email2.autoReception", "Auto reception", kFieldFlag, AT(email2.autoReceptionOn), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageEmail2, "email2.autoReceptionMinutes", "Auto reception (min)", kFieldNumber, AT(email2.autoReceptionMinutes), 1, 1, 0, 1, 60, nullptr, 0, IDS_BATCH_MINUTE_RANGE, 0, nullptr},
    {kPageEmail2, "email2.replyAddress", "Reply Address", kFieldText, AT(email2.replyAddress), N(email2.replyAddress), 1, 0, 0, 64, nullptr, 0, 0, 0, nullptr},
    {kPageEmail2, "email2.headerPrint", "Header Print", kFieldFlag, AT(email2.headerPrint), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},

    {kPageIfax, "ifax.addressMode", "Address", kFieldChoice, AT(networkFax.addressMode), 1, 1, 0, 0, 1, "DHCP|Specify IP address", 0, 0, 0, nullptr},
    {kPageIfax, "ifax.ipAddress", "IP Address", kFieldAddress, AT(networkFax.ipAddress), 4, 1, 0, 0, 0, nullptr, 0, 0, 0, nullptr},
    {kPageIfax, "ifax.subnetMask", "Subnet Mask", kFieldAddress, AT(networkFax.subnetMask), 4, 1, 0, 0, 0, nullptr, 0, 0, 0, nullptr},
    {kPageIfax, "ifax.gateway", "GateWay", kFieldAddress, AT(networkFax.gateway), 4, 1, 0, 0, 0, nullptr, 0, 0, 0, nullptr},
    {kPageIfax, "ifax.dns", "DNS Configuration", kFieldChoice, AT(networkFax.dnsOn), 1, 1, 0, 0, 1, "OFF|ON", 0, 0, 0, nullptr},
    {kPageIfax, "ifax.dnsAddress", "DNS IP Address", kFieldAddress, AT(networkFax.dnsAddress), 4, 1, 0, 0, 0, nullptr, 0, 0, 0, nullptr},
    {kPageIfax, "ifax.serverTimeout", "Server Timeout (s)", kFieldNumber, AT(networkFax.serverTimeout), 1, 1, 0, 5, 120, nullptr, 0, IDS_RANGE_48, 0, nullptr},

    {kPagePrinter, "printer.addressMode", "Address", kFieldChoice, AT(networkPrinter.addressMode), 1, 1, 0, 0, 1, "DHCP|Specify IP address", 0, 0, 0, PrinterNeedsNic},
    {kPagePrinter, "printer.ipAddress", "IP Address", kFieldAddress, AT(networkPrinter.ipAddress), 4, 1, 0, 0, 0, nullptr, 0, 0, 0, PrinterNeedsNic},
    {kPagePrinter, "printer.subnetMask", "Subnet Mask", kFieldAddress, AT(networkPrinter.subnetMask), 4, 1, 0, 0, 0, nullptr, 0, 0, 0, PrinterNeedsNic},
    {kPagePrinter, "printer.gateway", "GateWay", kFieldAddress, AT(networkPrinter.gateway), 4, 1, 0, 0, 0, nullptr, 0, 0, 0, PrinterNeedsNic},

    {kPageScanner, "scanner.resolution", "Resolution", kFieldChoice, AT(scanner.resolution), 1, 1, 0, 0, 2, "200 DPI|300 DPI|600 DPI", 0, 0, 0, nullptr},
    {kPageScanner, "scanner.imageFormat", "Image Format", kFieldChoice, AT(scanner.imageFormat), 1, 1, 0, 0, 1, "TIFF|PDF", 0, 0, 0, nullptr},
    {kPageScanner, "scanner.codingMethod", "Coding Method", kFieldChoice, AT(scanner.codingMethod), 1, 1, 0, 0, 2, "MH|MR|MMR", 0, 0, 0, nullptr},

    {kPageAdmin, "admin.autoShutMode", "Auto Shut Mode", kFieldFlag, AT(admin.autoShutMode), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageAdmin, "admin.password", "Administration password", kFieldText, AT(admin.adminPassword), N(admin.adminPassword), 1, 0, 0, 6, nullptr, 0, 0, kFieldSecret, AdminPassword},
    {kPageAdmin, "admin.remoteMonitor", "Remote Monitor", kFieldChoice, AT(admin.remoteMonitor), 1, 1, 0, 0, 2, "Limit|Full|Off", 0, 0, 0, nullptr},
    {kPageAdmin, "admin.remotePassword", "Remote Password", kFieldText, AT(admin.remotePassword), N(admin.remotePassword), 1, 0, 0, 4, nullptr, 0, 0, kFieldSecret, RemotePassword},
    {kPageAdmin, "admin.sectionManage", "Section Manage Mode", kFieldFlag, AT(admin.sectionManageMode), 1, 1, 0, 0, 1, nullptr, 0, 0, 0, nullptr},
    {kPageAdmin, "admin.accessNumber", "Access No., ID", kFieldText, ARRAY(admin.accessNumber, kSectionCount), 0, 3, nullptr, 0, 0, 0, AccessNumber},
    {kPageAdmin, "admin.sectionCounter", "Counter, ID", kFieldNumber, ARRAY(admin.sectionCounter, kSectionCount), 0, 0xFFFFFF, nullptr, 0, 0, 0, CounterClearOnly},

    {kPageCounters, "counters.copyPrint", "Copy Print", kFieldNumber, offsetof(CliModel, counters.copyPrint), 4, 1, 0, 0, 0xFFFFFF, nullptr, 0, 0, kFieldReadOnly, nullptr},
    {kPageCounters, "counters.faxPrint", "FAX Print", kFieldNumber, offsetof(CliModel, counters.faxPrint), 4, 1, 0, 0, 0xFFFFFF, nullptr, 0, 0, kFieldReadOnly, nullptr},
    {kPageCounters, "counters.reportPrint", "Report Print", kFieldNumber, offsetof(CliModel, counters.reportPrint), 4, 1, 0, 0, 0xFFFFFF, nullptr, 0, 0, kFieldReadOnly, nullptr},
    {kPageCounters, "counters.pcPrint", "PC Print", kFieldNumber, offsetof(CliModel, counters.pcPrint), 4, 1, 0, 0, 0xFFFFFF, nullptr, 0, 0, kFieldReadOnly, nullptr},
    {kPageCounters, "counters.txPages", "TX Pages", kFieldNumber, offsetof(CliModel, counters.txPages), 4, 1, 0, 0, 0xFFFFFF, nullptr, 0, 0, kFieldReadOnly, nullptr},

    {kPageInfo, "info.name", "Machine name", kFieldText, AT(machineInfo.name), N(machineInfo.name), 1, 0, 0, kMachineNameLimit, nullptr, 0, 0, 0, nullptr},
    {kPageInfo, "info.telephone", "Telephone", kFieldText, AT(machineInfo.telephone), N(machineInfo.telephone), 1, 0, 0, kMachineTelephoneLimit, nullptr, 0, 0, 0, Telephone},
};

// A page's command-line key, which is also the prefix of its field names, together with its title.
struct PageEntry {
  const char* key;
  unsigned titleId;      // string table, or 0
  const char* title;     // when there is no string
};

// Indexed by PageId, so the entries must keep the enum's order; the first twelve titles are
// consecutive string ids starting at IDS_PAGE_FIRST.
constexpr PageEntry kPages[kPageCount] = {
    {"machine", IDS_PAGE_FIRST + 0, nullptr},  {"paper", IDS_PAGE_FIRST + 1, nullptr},
    {"copy1", IDS_PAGE_FIRST + 2, nullptr},    {"copy2", IDS_PAGE_FIRST + 3, nullptr},
    {"tx", IDS_PAGE_FIRST + 4, nullptr},       {"rx", IDS_PAGE_FIRST + 5, nullptr},
    {"comm", IDS_PAGE_FIRST + 6, nullptr},     {"email1", IDS_PAGE_FIRST + 7, nullptr},
    {"email2", IDS_PAGE_FIRST + 8, nullptr},   {"ifax", IDS_PAGE_FIRST + 9, nullptr},
    {"printer", IDS_PAGE_FIRST + 10, nullptr}, {"scanner", IDS_PAGE_FIRST + 11, nullptr},
    {"admin", 0, "Administrator Mode"},        {"counters", 0, "Total Counter"},
    {"info", 0, "Machine Information"},
};

}  // namespace

// The count is taken from the array size, so a new row needs no other change here.
const FieldSpec* Fields(int* count) {
  *count = static_cast<int>(sizeof kFields / sizeof kFields[0]);
  return kFields;
}

// page must be below kPageCount, since it indexes kPages directly; a titleId of 0 selects the
// literal title.
const char* PageTitle(PageId page) {
  const PageEntry& p = kPages[page];
  return p.titleId ? SetupText(p.titleId) : p.title;
}

const char* PageKey(PageId page) { return kPages[page].key; }

// Copy2 needs the ADF, and the e-mail, iFax and scanner pages need the FNIC Kit. The printer page
// is always offered, and its rows refuse changes through PrinterNeedsNic instead.
bool PageOffered(PageId page, const MachineConfiguration& config) {
  switch (page) {
    case kPageCopy2: return config.adfInstalled;
    case kPageEmail1:
    case kPageEmail2:
    case kPageIfax:
    case kPageScanner: return config.fnicKit;
    default: return true;
  }
}

// A linear search over the table. A name matches a row only when the row's whole name is a prefix
// of it and the rest is empty, for a single field, or ".N", for an array.
const FieldSpec* FindField(const std::string& name, int* index) {
  int count = 0;
  const FieldSpec* fields = Fields(&count);
  for (int i = 0; i < count; ++i) {
    const FieldSpec& f = fields[i];
    const size_t length = std::strlen(f.name);
    if (name.compare(0, length, f.name) != 0) continue;
    // The exact-length test keeps "machine.autoResetTime" from matching the "machine.autoReset"
    // row, whose name is its prefix.
    if (f.count == 1 && name.size() == length) {
      *index = 0;
      return &f;
    }
    // An array field named without ".N" matches nothing, because a length of exactly `length`
    // fails this test.
    if (f.count > 1 && name.size() > length + 1 && name[length] == '.') {
      const std::string number = name.substr(length + 1);
      // One or two digits only. A malformed index ends the whole search with nullptr instead of
      // trying the later rows.
      if (number.size() > 2 || !AllDigits(number.c_str())) return nullptr;
      const int n = std::atoi(number.c_str());
      // "paper.apsEnable.6" gives index 5, and "admin.accessNumber.0" is refused.
      if (n < 1 || n > f.count) return nullptr;
      *index = n - 1;
      return &f;
    }
  }
  return nullptr;
}

namespace {

// Base address plus offset plus index × stride; single fields have stride 0 and index 0, so only
// the offset counts.
const BYTE* ElementOf(const FieldSpec& f, int index, const CliModel& model) {
  return reinterpret_cast<const BYTE*>(&model) + f.offset + static_cast<size_t>(index) * f.stride;
}

}  // namespace

// Width 1 reads one byte and width 2 two bytes; any other width reads four. memcpy avoids
// alignment assumptions, and the bytes are taken in host order.
unsigned GetNumber(const FieldSpec& f, int index, const CliModel& model) {
  const BYTE* at = ElementOf(f, index, model);
  switch (f.width) {
    case 1: return *at;
    case 2: {
      WORD v;
      std::memcpy(&v, at, 2);
      return v;
    }
    default: {
      DWORD v;
      std::memcpy(&v, at, 4);
      return v;
    }
  }
}

// The value is truncated to the field's width: 300 stored in a one-byte field becomes 44.
void SetNumber(const FieldSpec& f, int index, CliModel* model, unsigned value) {
  BYTE* at = const_cast<BYTE*>(ElementOf(f, index, *model));
  switch (f.width) {
    case 1: *at = static_cast<BYTE>(value); break;
    case 2: {
      const WORD v = static_cast<WORD>(value);
      std::memcpy(at, &v, 2);
      break;
    }
    default: {
      const DWORD v = value;
      std::memcpy(at, &v, 4);
    }
  }
}

// The const_cast is sound here because the model itself was passed non-const.
char* TextOf(const FieldSpec& f, int index, CliModel* model) {
  return reinterpret_cast<char*>(const_cast<BYTE*>(ElementOf(f, index, *model)));
}

const char* TextOf(const FieldSpec& f, int index, const CliModel& model) {
  return reinterpret_cast<const char*>(ElementOf(f, index, model));
}

// max is the last choice's index, so "High|Low|Off" with max 2 gives 3.
int ChoiceCount(const FieldSpec& f) { return f.max + 1; }

// Values beyond max yield the empty text that callers treat as having no label.
std::string ChoiceLabel(const FieldSpec& f, unsigned value) {
  if (value > static_cast<unsigned>(f.max)) return "";
  // Without a literal list, label i is the string-table entry labelsId + i.
  if (!f.labels) return SetupText(f.labelsId + value);
  const char* at = f.labels;
  // Skips `value` separators, which relies on the list holding at least max + 1 labels. For
  // "Fixed|Continue" with value 1 this stops after the '|' and, with no further '|', returns the
  // rest: "Continue".
  for (unsigned i = 0; i < value; ++i) at = std::strchr(at, '|') + 1;
  const char* end = std::strchr(at, '|');
  return end ? std::string(at, end) : std::string(at);
}
