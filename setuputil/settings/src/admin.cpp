// The administrator's record, the total counters and the machine's own
// name and number.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fields.h"
#include "setupdir/dial_text.h"
#include "setupsettings/codec.h"

using namespace settings_fields;

namespace {

// AdminSetting
constexpr FieldB kAutoShutModeAt{54};  // inverted
// Like the auto shut byte, a stored 0 means the mode is on; decode and encode both invert it.
constexpr FieldB kSectionManageModeAt{55};  // inverted
// Held as a binary number: decode prints it as at least six zero-padded digits (42 reads as
// "000042"), and encode parses the digits back, capped at 0xFFFFFF.
constexpr FieldB kAdminPasswordAt{186, 3};  // 24-bit number
// Counter i starts at 189 + 3 * i, so the last of the twenty starts at 246 and ends at 248.
constexpr FieldB kSectionCountersAt{189, 60};  // twenty 24-bit counters
constexpr FieldB kCounterEndAt{249};  // the byte after the last counter
// Word i at 266 + 2 * i holds section i's access number; 0 stands for no number.
constexpr FieldB kAccessNumbersAt{266, 40};  // twenty words
constexpr BitsA kRemoteMonitor{70, 5, 2};
// This one lies in block C, unlike the block B fields above; it is read as exactly four bytes, and
// written only when remote monitor is full.
constexpr FieldC kRemotePasswordAt{190, 4};  // four characters, no length
constexpr int kRemotePasswordLength = 4;
// The remote monitor value for which encode writes the password bytes.
constexpr BYTE kRemoteFull = 1;

// TotalCounters (block B, 24-bit counters)
constexpr FieldB kCopyPrintAt{99, 3};
constexpr FieldB kPcPrintAt{102, 3};
constexpr FieldB kFaxPrintAt{111, 3};
constexpr FieldB kReportPrintAt{114, 3};
constexpr FieldB kTxPagesAt{117, 3};

// Machine name and number (block C)
constexpr TextC kTelephone{73, 74, 20};
constexpr TextC kMachineName{94, 95, 32};
static_assert(AllFit(kAutoShutModeAt, kSectionManageModeAt, kAdminPasswordAt, kSectionCountersAt, kCounterEndAt,
                     kAccessNumbersAt, kRemoteMonitor, kRemotePasswordAt, kCopyPrintAt, kPcPrintAt, kFaxPrintAt,
                     kReportPrintAt, kTxPagesAt, kTelephone, kMachineName));

// The number a text of decimal digits spells; stops at the first other
// character and never exceeds `limit`.
DWORD DigitsValue(const char* text, DWORD limit) {
  // Example: "123x" with limit 0xFFFF gives 1, then 12, then 123, and stops at 'x'; "70000" passes
  // 65535 at the fifth digit and returns the limit. An empty text gives 0. Checking after each
  // digit keeps the value below limit * 10 + 10, so it stays inside a DWORD for the limits used
  // here.
  DWORD value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<DWORD>(*text - '0');
    if (value > limit) return limit;
  }
  return value;
}

}  // namespace

// Resets the whole record first, so an access number of 0 stays an empty string and anything not
// read keeps its default.
void DecodeAdminSetting(AdminSetting* r, const SettingsBlocks& blocks) {
  const BYTE* b = blocks.b;
  *r = AdminSetting{};
  // Only a stored 0 reads as on; any other byte reads as off.
  r->autoShutMode = b[kAutoShutModeAt] == 0;
  std::snprintf(r->adminPassword, sizeof r->adminPassword, "%06u",
                static_cast<unsigned>(GetCounter24(b + kAdminPasswordAt)));
  r->sectionManageMode = b[kSectionManageModeAt] == 0;
  for (int i = 0; i < kSectionCount; ++i) {
    const WORD number = GetWord(b + kAccessNumbersAt + 2 * i);
    // A zero leaves the slot as an empty string; 7 becomes "007".
    if (number != 0) std::snprintf(r->accessNumber[i], sizeof r->accessNumber[i], "%03u", number);
    r->sectionCounter[i] = GetCounter24(b + kSectionCountersAt + 3 * i);
  }
  r->remoteMonitor = GetBits(blocks.a, kRemoteMonitor);
  // Copies four raw bytes and adds the terminator; a zero byte among them ends the text early.
  std::memcpy(r->remotePassword, blocks.c + kRemotePasswordAt, kRemotePasswordLength);
  r->remotePassword[kRemotePasswordLength] = '\0';
}

// Writes into the caller's blocks in place; bytes not named here keep their contents.
void EncodeAdminSetting(const SettingsBlocks& blocks, const AdminSetting& r) {
  BYTE* b = blocks.b;
  b[kAutoShutModeAt] = r.autoShutMode ? 0 : 1;
  // Characters after the first non-digit are ignored; an empty password stores 0, which decodes as
  // "000000".
  PutCounter24(b + kAdminPasswordAt, DigitsValue(r.adminPassword, 0xFFFFFF));
  b[kSectionManageModeAt] = r.sectionManageMode ? 0 : 1;
  for (int i = 0; i < kSectionCount; ++i) {
    // An empty access number stores 0, which decode turns back into an empty slot; values above
    // 65535 are stored as 65535.
    PutWord(b + kAccessNumbersAt + 2 * i, DigitsValue(r.accessNumber[i], 0xFFFF));
    // Counts above 0xFFFFFF keep only their low 24 bits, so 0x1000001 is written as 1.
    PutCounter24(b + kSectionCountersAt + 3 * i, r.sectionCounter[i] & 0xFFFFFF);
  }
  // The counters are written as four bytes each, so the byte after the last
  // one ends up 0.
  b[kCounterEndAt] = 0;
  SetBits(blocks.a, kRemoteMonitor, r.remoteMonitor);
  // For any other monitor value the stored password bytes stay as they were.
  if (r.remoteMonitor == kRemoteFull) {
    BYTE* at = blocks.c + kRemotePasswordAt;
    // Zeroing first keeps a shorter password from leaving old characters behind: "ab" is stored as
    // 'a', 'b', 0, 0.
    std::memset(at, 0, kRemotePasswordLength);
    std::memcpy(at, r.remotePassword, strnlen(r.remotePassword, kRemotePasswordLength));
  }
}

void DecodeTotalCounters(TotalCounters* r, const BYTE* b) {
  r->copyPrint = GetCounter24(b + kCopyPrintAt);
  r->faxPrint = GetCounter24(b + kFaxPrintAt);
  r->reportPrint = GetCounter24(b + kReportPrintAt);
  r->txPages = GetCounter24(b + kTxPagesAt);
  r->pcPrint = GetCounter24(b + kPcPrintAt);
}

void DecodeMachineName(MachineInfo* info, const BYTE* c) {
  char name[kMachineName.size + 1];
  DecodeText(name, c, kMachineName);
  FromMachineText(name);
  CopyText(info->name, name, kMachineNameLimit);
  char telephone[kTelephone.size + 1];
  DecodeText(telephone, c, kTelephone);
  CopyText(info->telephone, telephone, kMachineTelephoneLimit);
}

void EncodeMachineName(BYTE* c, const MachineInfo& info) {
  char name[kMachineName.size + 1];
  CopyText(name, info.name, kMachineNameLimit);
  ToMachineText(name);
  EncodeText(c, kMachineName, name);
  char telephone[kTelephone.size + 1];
  CopyText(telephone, info.telephone, kMachineTelephoneLimit);
  EncodeText(c, kTelephone, telephone);
}
