// The fax records: TxOperation, RxOperation with its forward destination,
// and CommReport.
#include <cstring>
#include <vector>

#include "fields.h"
#include "setupdir/codec.h"
#include "setupdir/dial_text.h"
#include "setupsettings/codec.h"

using namespace settings_fields;

namespace {

// TxOperation (block A)
constexpr BitsA kResolution{64, 0, 2};  // 0 STD, 1 FINE, 2 S/F; 3 reads as 0
// One bit each; decode takes these as stored, with no range check.
constexpr BitsA kHalftone{64, 2, 1};
constexpr BitsA kScanContrast{64, 3, 3};  // 0..4; 5..7 read as 2
constexpr BitsA kOtDialInCopy{64, 6, 1};
constexpr BitsA kHeader{45, 1, 1};
constexpr BitsA kDefaultTx{45, 2, 1};

// RxOperation
constexpr BitsA kMemoryRx{64, 7, 1};
constexpr BitsA kRxPrintingMode{45, 3, 1};
constexpr BitsA kFooter{46, 4, 1};
constexpr BitsA kRxMode{46, 5, 1};
// Decode adds 1 and caps the result at the maximum; encode stores rings - 1 for 1..16 and 1 (two
// rings) for anything else.
constexpr BitsA kRings{48, 0, 4};  // rings - 1
constexpr BitsA kMaxRings{60, 0, 4};  // largest rings - 1, read only
// Decode spreads the five bits into faxTray[0..4]: 0b00101 marks Tray1 and Tray3.
constexpr BitsA kFaxTrays{65, 0, 5};  // bit 0 Tray1 .. bit 4 Tray5
constexpr BitsA kForwardMode{65, 5, 2};
constexpr BitsA kReductionRx{71, 0, 2};  // 00 ON(1), 10 CUT, 01 OFF(2)
constexpr FieldC kPasswordLengthAt{626};
// Encode rebuilds this byte from scratch, so every bit other than 5..7 is cleared on each save.
constexpr FieldC kRxFlagsAt{627};  // bit 5 password, 6 On Time, 7 Off Time
constexpr FieldC kPasswordAt{628, 4};  // four characters
constexpr int kPasswordLength = 4;
constexpr BYTE kPasswordSetBit = 0x20;
constexpr BYTE kOnTimeSetBit = 0x40;
constexpr BYTE kOffTimeSetBit = 0x80;
// Example: 8:30 is stored as (8 * 64 + 30) * 32 = 17344.
constexpr FieldC kOnTimeAt{632, 2};  // time word
constexpr FieldC kOffTimeAt{634, 2};  // time word

// Forward destination (block C)
constexpr FieldC kForwardLengthAt{1226};  // length, or the referenced entry number
constexpr FieldC kForwardFormAt{1227};
constexpr FieldC kForwardDataAt{1228, 64};
// Bits of the form byte select the kind of destination; encode only ever writes the two direct
// forms below.
constexpr BYTE kFormEmail = 0x01;
constexpr BYTE kFormSpeedDial = 0x20;
constexpr BYTE kFormOneTouch = 0x40;
constexpr BYTE kDirectFax = 0x10;
constexpr BYTE kDirectEmail = 0x11;

// CommReport
constexpr BitsA kPulse20{4, 3, 1};
constexpr BitsA kPulse{6, 4, 1};
constexpr BitsA kPbx{6, 6, 1};
constexpr BitsA kRxResultReport{47, 4, 1};
constexpr BitsA kTxResultReport{47, 5, 1};
constexpr BitsA kReservationReport{47, 6, 1};
constexpr BitsA kActivityReport{47, 7, 1};
constexpr BitsA kLineMonitor{68, 4, 2};
constexpr TextC kPrefix{670, 671, 4};
static_assert(AllFit(kResolution, kHalftone, kScanContrast, kOtDialInCopy, kHeader, kDefaultTx, kMemoryRx,
                     kRxPrintingMode, kFooter, kRxMode, kRings, kMaxRings, kFaxTrays, kForwardMode, kReductionRx,
                     kPasswordLengthAt, kRxFlagsAt, kPasswordAt, kOnTimeAt, kOffTimeAt, kForwardLengthAt,
                     kForwardFormAt, kForwardDataAt, kPulse20, kPulse, kPbx, kRxResultReport, kTxResultReport,
                     kReservationReport, kActivityReport, kLineMonitor, kPrefix));

// Reduction RX choice by its two bits, and back.
constexpr BYTE kReductionByBits[4] = {0, 2, 1, 0};
constexpr BYTE kBitsByReduction[3] = {0, 2, 1};

// Speed dial wins when both reference bits are set. Entry numbers are 1-based: a stored 3 reads
// record index 2. Each early return leaves the cleared record, kind 0 with empty texts.
void DecodeForward(ForwardDestination* f, const BYTE* c, const BYTE* oneTouchTable, const BYTE* speedDialTable) {
  *f = ForwardDestination{};
  const BYTE form = c[kForwardFormAt];
  const int length = c[kForwardLengthAt];
  if (form & (kFormSpeedDial | kFormOneTouch)) {
    // A reference: the destination is what that directory entry holds.
    // The directory's decoder may repair a broken record in its table, so
    // it works on a copy: reading the settings never changes the directory.
    DialEntry entry{};
    if (form & kFormSpeedDial) {
      // An entry number of 0, one past the table's end, or a missing table leaves the destination
      // empty.
      if (length < 1 || length > kSpeedDialRecords || !speedDialTable) return;
      std::vector<BYTE> table(speedDialTable, speedDialTable + kSpeedDialRecords * kSpeedDialRecordSize);
      DecodeSpeedDial(&entry, table.data(), length - 1);
    } else {
      if (length < 1 || length > kOneTouchRecords || !oneTouchTable) return;
      std::vector<BYTE> table(oneTouchTable, oneTouchTable + kOneTouchRecords * kOneTouchRecordSize);
      DecodeOneTouch(&entry, table.data(), length - 1);
    }
    // An unregistered entry also gives an empty destination.
    if (!entry.registered) return;
    // Both the entry's phone and its address are copied; only kind tells which one applies.
    f->kind = entry.kind == kKindEmail ? 1 : 0;
    CopyText(f->number, entry.phone, kForwardNumberLimit);
    CopyText(f->email, entry.address, kForwardEmailLimit);
    return;
  }
  if (form & kFormEmail) {
    f->kind = 1;
    // A length up to the limit still fits, since the buffer holds limit + 1 bytes for the
    // terminator written below.
    if (length > kForwardEmailLimit) return;  // beyond the field: no destination
    std::memcpy(f->email, c + kForwardDataAt, static_cast<size_t>(length));
    f->email[length] = '\0';
  } else {
    f->kind = 0;
    if (length > kForwardNumberLimit) return;
    // Fax numbers are packed; the length byte gives the digit count to unpack.
    UnpackDigits(f->number, c + kForwardDataAt, length);
  }
}

// An empty text writes nothing, so the block keeps the destination it held before.
void EncodeForward(BYTE* c, const ForwardDestination& f) {
  if (f.kind == 0) {
    // strnlen caps the count at the limit, so the length byte never exceeds it.
    const int length = static_cast<int>(strnlen(f.number, kForwardNumberLimit));
    if (length == 0) return;
    c[kForwardFormAt] = kDirectFax;
    c[kForwardLengthAt] = static_cast<BYTE>(length);
    PackDigits(c + kForwardDataAt, f.number, length);
  } else {
    const int length = static_cast<int>(strnlen(f.email, kForwardEmailLimit));
    if (length == 0) return;
    c[kForwardFormAt] = kDirectEmail;
    c[kForwardLengthAt] = static_cast<BYTE>(length);
    std::memcpy(c + kForwardDataAt, f.email, static_cast<size_t>(length));
  }
}

}  // namespace

// Out-of-range values are mapped: contrast 5..7 reads as 2 and resolution 3 reads as 0.
void DecodeTxOperation(TxOperation* r, const BYTE* a) {
  *r = TxOperation{};
  const BYTE contrast = GetBits(a, kScanContrast);
  r->scanContrast = contrast <= 4 ? contrast : 2;
  const BYTE resolution = GetBits(a, kResolution);
  r->resolution = resolution == 3 ? 0 : resolution;
  r->halftone = GetBits(a, kHalftone);
  r->defaultTx = GetBits(a, kDefaultTx);
  r->header = GetBits(a, kHeader);
  r->otDialInCopy = GetBits(a, kOtDialInCopy);
}

// Writes each value as given; SetBits masks off any bits that do not fit the field.
void EncodeTxOperation(BYTE* a, const TxOperation& r) {
  SetBits(a, kScanContrast, r.scanContrast);
  SetBits(a, kResolution, r.resolution);
  SetBits(a, kHalftone, r.halftone);
  SetBits(a, kDefaultTx, r.defaultTx);
  SetBits(a, kHeader, r.header);
  SetBits(a, kOtDialInCopy, r.otDialInCopy);
}

void DecodeRxOperation(RxOperation* r, ForwardDestination* forward, const SettingsBlocks& blocks,
                       const BYTE* oneTouchTable, const BYTE* speedDialTable) {
  const BYTE* a = blocks.a;
  const BYTE* c = blocks.c;
  *r = RxOperation{};
  r->memoryRxOn = GetBits(a, kMemoryRx);
  const BYTE flags = c[kRxFlagsAt];
  r->onTimeSet = (flags & kOnTimeSetBit) != 0;
  r->offTimeSet = (flags & kOffTimeSetBit) != 0;
  r->passwordSet = (flags & kPasswordSetBit) != 0;
  if (r->passwordSet) {
    // A stored length above four is capped at four, so a 6 copies four characters.
    const int length = c[kPasswordLengthAt] < kPasswordLength ? c[kPasswordLengthAt] : kPasswordLength;
    std::memcpy(r->password, c + kPasswordAt, static_cast<size_t>(length));
    r->password[length] = '\0';
  }
  GetTime(c + kOnTimeAt, &r->onHour, &r->onMinute);
  GetTime(c + kOffTimeAt, &r->offHour, &r->offMinute);
  r->reductionRx = kReductionByBits[GetBits(a, kReductionRx)];
  r->rxPrintingMode = GetBits(a, kRxPrintingMode);
  r->rxMode = GetBits(a, kRxMode);
  r->forwardMode = GetBits(a, kForwardMode);
  const BYTE trays = GetBits(a, kFaxTrays);
  for (int i = 0; i < kTrayCount; ++i) r->faxTray[i] = (trays >> i) & 1;
  r->footer = GetBits(a, kFooter);
  // Both ring counts are stored minus one: a stored 5 gives a maximum of 6 rings.
  r->maxRings = static_cast<BYTE>(GetBits(a, kMaxRings) + 1);
  r->rings = static_cast<BYTE>(GetBits(a, kRings) + 1);
  // Keeps rings within the maximum even when the stored value is larger.
  if (r->rings > r->maxRings) r->rings = r->maxRings;
  DecodeForward(forward, c, oneTouchTable, speedDialTable);
}

void EncodeRxOperation(const SettingsBlocks& blocks, const RxOperation& r, const ForwardDestination& forward) {
  BYTE* a = blocks.a;
  BYTE* c = blocks.c;
  SetBits(a, kMemoryRx, r.memoryRxOn);
  // Only a whole four-character password is stored; anything else clears
  // it. The flags byte is rebuilt whole.
  BYTE flags = 0;
  if (strnlen(r.password, sizeof r.password) == kPasswordLength) {
    flags = kPasswordSetBit;
    c[kPasswordLengthAt] = kPasswordLength;
    std::memcpy(c + kPasswordAt, r.password, kPasswordLength);
  } else {
    c[kPasswordLengthAt] = 0;
    std::memset(c + kPasswordAt, 0, kPasswordLength);
  }
  if (r.onTimeSet) flags |= kOnTimeSetBit;
  if (r.offTimeSet) flags |= kOffTimeSetBit;
  c[kRxFlagsAt] = flags;
  // Both times are written even when their flags are clear.
  PutTime(c + kOnTimeAt, r.onHour, r.onMinute);
  PutTime(c + kOffTimeAt, r.offHour, r.offMinute);
  // A choice above 2 stores the bits for choice 0.
  SetBits(a, kReductionRx, r.reductionRx < 3 ? kBitsByReduction[r.reductionRx] : 0);
  SetBits(a, kRxPrintingMode, r.rxPrintingMode);
  SetBits(a, kRxMode, r.rxMode);
  SetBits(a, kForwardMode, r.forwardMode);
  BYTE trays = 0;
  // Only bit 0 of each tray flag is used.
  for (int i = 0; i < kTrayCount; ++i) trays |= static_cast<BYTE>((r.faxTray[i] & 1) << i);
  SetBits(a, kFaxTrays, trays);
  // Out-of-range rings store 1, which decodes as two rings.
  SetBits(a, kRings, r.rings >= 1 && r.rings <= 16 ? r.rings - 1 : 1);
  SetBits(a, kFooter, r.footer);
  // The destination is written only for forward modes 0 and 1; other modes leave its bytes in
  // block C untouched.
  if (r.forwardMode == 0 || r.forwardMode == 1) EncodeForward(c, forward);
}

void DecodeCommReport(CommReport* r, const SettingsBlocks& blocks) {
  const BYTE* a = blocks.a;
  *r = CommReport{};
  // A clear pulse bit gives 0, meaning tone; a set one gives 1, or 2 when the 20 PPS bit is also
  // set.
  if (!GetBits(a, kPulse)) r->dialMode = 0;
  else r->dialMode = GetBits(a, kPulse20) ? 2 : 1;
  r->lineMonitor = GetBits(a, kLineMonitor);
  r->pbx = GetBits(a, kPbx);
  r->activityReport = GetBits(a, kActivityReport);
  r->reservationReport = GetBits(a, kReservationReport);
  r->txResultReport = GetBits(a, kTxResultReport);
  r->rxResultReport = GetBits(a, kRxResultReport);
  // With PSTN the prefix bytes are not the record's.
  if (r->pbx) DecodeText(r->prefix, blocks.c, kPrefix);
}

void EncodeCommReport(const SettingsBlocks& blocks, const CommReport& r) {
  BYTE* a = blocks.a;
  // Tone leaves the 20 PPS bit as it was.
  SetBits(a, kPulse, r.dialMode != 0);
  if (r.dialMode != 0) SetBits(a, kPulse20, r.dialMode == 2);
  SetBits(a, kLineMonitor, r.lineMonitor);
  SetBits(a, kPbx, r.pbx);
  SetBits(a, kActivityReport, r.activityReport);
  SetBits(a, kReservationReport, r.reservationReport);
  SetBits(a, kTxResultReport, r.txResultReport);
  SetBits(a, kRxResultReport, r.rxResultReport);
  // The prefix is written only with PBX, matching decode, which reads it only then.
  if (r.pbx) EncodeText(blocks.c, kPrefix, r.prefix);
}
