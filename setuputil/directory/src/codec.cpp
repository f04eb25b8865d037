/*
 * Converts records of the One Touch and Speed Dial tables to and from DialEntry. Each operation
 * first finds its record through a bounds-checked lookup. Decoding clears the entry, chooses
 * PROGRAM DIAL, e-mail, Group or fax from the flags byte, and checks the length bytes against the
 * field limits before copying any text. The e-mail and fax helpers are templates over the table's
 * layout. Encoding clears the whole record and rebuilds it from the entry. WriteGroupRecord builds
 * its member words from the members' own records before it overwrites the Group's record.
 */
#include "setupdir/codec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "layout.h"
#include "setupdir/dial_text.h"

using namespace layout;

namespace {

// Null for a null table or an index outside the table; every "index outside the table" case of the
// public functions starts here.
BYTE* OneTouchRecord(BYTE* table, int index) {
  if (!table || index < 0 || index >= kOneTouchRecords) return nullptr;
  return table + index * kOneTouchRecordSize;
}

BYTE* SpeedDialRecord(BYTE* table, int index) {
  if (!table || index < 0 || index >= kSpeedDialRecords) return nullptr;
  return table + index * kSpeedDialRecordSize;
}

// Copies `length` machine characters (at most the field's room) into a
// terminated PC text.
void CopyMachineText(char* out, const BYTE* from, int length) {
  // The callers' limit checks have already bounded `length` by the field's room, so the terminator
  // stays inside `out`; the text is then turned into PC characters in place.
  std::memcpy(out, from, static_cast<size_t>(length));
  out[length] = '\0';
  FromMachineText(out);
}

// Writes a PC text as length byte and machine characters.
void PutMachineText(BYTE* lengthAt, BYTE* textAt, const char* text, int limit) {
  char converted[kAddressLimit + 1];
  // strnlen stops at `limit` (at most 64), so the 65-byte buffer always holds the copy. The
  // conversion works on the copy, so the caller's text keeps its PC characters.
  const int length = static_cast<int>(strnlen(text, static_cast<size_t>(limit)));
  std::memcpy(converted, text, static_cast<size_t>(length));
  converted[length] = '\0';
  ToMachineText(converted);
  *lengthAt = static_cast<BYTE>(length);
  std::memcpy(textAt, converted, static_cast<size_t>(length));
}

int TextLength(const char* text, int limit) { return static_cast<int>(strnlen(text, static_cast<size_t>(limit))); }

// strtol gives 0 for an empty text, so an unset batch hour or minute encodes as 0.
int Decimal(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

// E-mail fields. Returns 0 when the address holds a zero byte: the entry and
// the record are then erased.
template <int kSize>
int DecodeEmail(DialEntry* e, BYTE* r, const EmailLayout<kSize>& at) {
  // An e-mail record keeps its address length in the shared length byte, not in a layout field.
  const int length = r[kLength];
  e->kind = kKindEmail;
  e->combination = (r[kFlags] & kFlagCombination) ? 1 : 0;
  CopyMachineText(e->address, r + at.address, length);
  // A zero byte inside the address makes strlen shorter than the stored length. For example, with
  // length 10 and a zero at byte 4, strlen gives 4, so the entry and all kSize bytes of the record
  // are cleared. The callers ignore the return value.
  if (static_cast<int>(std::strlen(e->address)) != length) {
    *e = DialEntry{};
    std::memset(r, 0, static_cast<size_t>(kSize));
    return 0;
  }
  // A combination e-mail key keeps no name.
  if (!e->combination) CopyMachineText(e->name, r + at.name, r[at.nameLength]);
  e->encodeMethod = r[at.encodeMethod];
  e->date = GetWord(r + at.date);
  return 1;
}

template <int kSize>
void DecodeFax(DialEntry* e, const BYTE* r, const FaxLayout<kSize>& at) {
  const BYTE flags = r[kFlags];
  e->kind = kKindFax;
  e->combination = (flags & kFlagCombination) ? 1 : 0;
  // For a fax, the length byte counts phone digits, and UnpackDigits writes exactly that many
  // characters.
  UnpackDigits(e->phone, r + at.phone, r[kLength]);
  e->date = GetWord(r + at.date);
  // A combination fax key keeps only its number and date.
  if (e->combination) return;
  CopyMachineText(e->name, r + at.name, r[at.nameLength]);
  // A negative batchTime offset marks a layout without a batch time field. Without the flag, the
  // word is not read at all.
  if (at.batchTime >= 0 && (flags & kFlagBatchTime)) {
    const WORD batch = GetWord(r + at.batchTime);
    std::snprintf(e->batchHour, sizeof e->batchHour, "%d", batch >> 11);
    std::snprintf(e->batchMinute, sizeof e->batchMinute, "%d", (batch >> 5) & 0x3F);
  }
  UnpackDigits(e->sub, r + at.sub, r[at.subLength]);
  UnpackDigits(e->sid, r + at.sid, r[at.sidLength]);
  const BYTE code = r[at.speed];
  // Codes below kSpeedCodeBase decode as 33.6K. Other codes decode as the code minus the base,
  // which EncodeFax adds back.
  e->speed = code >= kSpeedCodeBase ? static_cast<BYTE>(code - kSpeedCodeBase) : static_cast<BYTE>(kSpeed33600);
}

template <int kSize>
bool FaxLimitsBroken(const BYTE* r, const FaxLayout<kSize>& at) {
  // These checks run before any copy, so an oversized length byte can never write past a DialEntry
  // field.
  return r[kLength] > kPhoneLimit || r[at.nameLength] > kNameLimit || r[at.subLength] > kSubSidLimit ||
         r[at.sidLength] > kSubSidLimit;
}

template <int kSize>
void EncodeEmail(BYTE* r, const DialEntry* e, const EmailLayout<kSize>& at) {
  BYTE length;
  // PutMachineText writes the length into a local first, because for e-mail the address length
  // belongs in the shared length byte.
  PutMachineText(&length, r + at.address, e->address, kAddressLimit);
  r[kLength] = length;
  PutMachineText(r + at.nameLength, r + at.name, e->name, kNameLimit);
  r[at.encodeMethod] = e->encodeMethod;
  PutWord(r + at.date, e->date);
}

template <int kSize>
void EncodeFax(BYTE* r, DialEntry* e, const FaxLayout<kSize>& at) {
  // A phone longer than 30 characters is cut to 30 digits.
  const int phone = TextLength(e->phone, kPhoneLimit);
  r[kLength] = static_cast<BYTE>(phone);
  PackDigits(r + at.phone, e->phone, phone);
  // Hour in bits 11..15, minute in bits 5..10. For example, 9:42 gives (9*64 + 42)*32 = 19776, and
  // decoding gives 19776>>11 = 9 and (19776>>5)&0x3F = 42.
  if (at.batchTime >= 0) {
    // The word is written even when the flag says there is no batch time.
    PutWord(r + at.batchTime,
            static_cast<WORD>((Decimal(e->batchHour) * 64 + Decimal(e->batchMinute)) * 32));
  }
  const int sid = TextLength(e->sid, kSubSidLimit);
  const int sub = TextLength(e->sub, kSubSidLimit);
  r[at.sidLength] = static_cast<BYTE>(sid);
  PackDigits(r + at.sid, e->sid, sid);
  r[at.subLength] = static_cast<BYTE>(sub);
  PackDigits(r + at.sub, e->sub, sub);
  if (sub == 0) {
    // A SID means nothing without a SUB: the packed bytes stay, the length
    // says there is none.
    r[at.sidLength] = 0;
    e->sid[0] = '\0';
  }
  PutMachineText(r + at.nameLength, r + at.name, e->name, kNameLimit);
  // Stores the speed offset by kSpeedCodeBase, the reverse of DecodeFax.
  r[at.speed] = static_cast<BYTE>(e->speed + kSpeedCodeBase);
  PutWord(r + at.date, e->date);
}

}  // namespace

// The entry starts empty, so every early return below leaves an unregistered entry.
void DecodeOneTouch(DialEntry* entry, BYTE* table, int index) {
  *entry = DialEntry{};
  BYTE* r = OneTouchRecord(table, index);
  if (!r) return;
  const BYTE flags = r[kFlags];
  const BYTE b0 = r[kLength];
  if (flags & kFlagProgramDial) {
    // The machine owns the record; only its place is known. The index is
    // kept so that deleting the key never touches another key's memberships.
    entry->programDial = 1;
    entry->type = kTypeOneTouch;
    entry->registered = 1;
    entry->index = static_cast<BYTE>(index);
    return;
  }
  // A zero length byte or zero flags means an empty key.
  if (b0 == 0 || flags == 0) return;
  const bool email = flags & kFlagEmail;
  // E-mail takes precedence over the Group flag, and the One Touch registered flag also rules out
  // a Group.
  const bool group = !email && (flags & kFlagGroup) && !(flags & kFlagOneTouchRegistered);
  if (email) {
    if (b0 > kAddressLimit || r[kOneTouchEmail.nameLength] > kNameLimit) return;
  } else if (group) {
    if (b0 > kGroupMemberLimit || r[kGroupNameLength] > kNameLimit) return;
  } else if (FaxLimitsBroken(r, kOneTouchFax)) {
    return;
  }
  // Without the registered flag, a fax or e-mail entry is still marked registered but keeps type
  // kTypeNone.
  if (flags & kFlagOneTouchRegistered) entry->type = kTypeOneTouch;
  entry->registered = 1;
  entry->index = static_cast<BYTE>(index);
  if (group) {
    // The One Touch list shows a Group by its name alone.
    entry->type = kTypeGroup;
    entry->groupFlag = 1;
    // The member count comes from the length byte. This view does not read the member words; only
    // DecodeGroup reads them.
    entry->memberCount = b0;
    CopyMachineText(entry->name, r + kGroupName, r[kGroupNameLength]);
    entry->date = GetWord(r + kGroupDate);
    return;
  }
  if (email) {
    DecodeEmail(entry, r, kOneTouchEmail);
    return;
  }
  DecodeFax(entry, r, kOneTouchFax);
}

void DecodeSpeedDial(DialEntry* entry, BYTE* table, int index) {
  *entry = DialEntry{};
  BYTE* r = SpeedDialRecord(table, index);
  if (!r) return;
  const BYTE flags = r[kFlags];
  const BYTE b0 = r[kLength];
  // Unlike One Touch, the PROGRAM DIAL flag is not short-circuited here: such a record is decoded
  // fully and the flag is only copied.
  if (b0 == 0 || flags == 0) return;
  const bool email = flags & kFlagEmail;
  if (email) {
    if (b0 > kAddressLimit || r[kSpeedDialEmail.nameLength] > kNameLimit) return;
  } else if (FaxLimitsBroken(r, kSpeedDialFax)) {
    return;
  }
  if (flags & kFlagSpeedDialRegistered) entry->type = kTypeSpeedDial;
  entry->groupFlag = (flags & kFlagGroup) ? 1 : 0;
  entry->programDial = (flags & kFlagProgramDial) ? 1 : 0;
  entry->registered = 1;
  entry->index = static_cast<BYTE>(index);
  if (email) {
    // The erase of a broken address takes every field with it, the
    // PROGRAM DIAL mark included.
    DecodeEmail(entry, r, kSpeedDialEmail);
    return;
  }
  DecodeFax(entry, r, kSpeedDialFax);
}

void DecodeGroup(DialEntry* entry, BYTE* table, int index) {
  *entry = DialEntry{};
  BYTE* r = OneTouchRecord(table, index);
  if (!r) return;
  const BYTE flags = r[kFlags];
  // A PROGRAM DIAL key or a registered One Touch entry is shown in the Group view exactly as the
  // One Touch view shows it.
  if (flags & (kFlagProgramDial | kFlagOneTouchRegistered)) {
    DecodeOneTouch(entry, table, index);
    return;
  }
  const BYTE b0 = r[kLength];
  if (b0 < 1 || b0 > kGroupMemberLimit || flags == 0 || r[kGroupNameLength] > kNameLimit ||
      !(flags & kFlagGroup))
    return;
  entry->type = kTypeGroup;
  entry->groupFlag = 1;
  entry->memberCount = b0;
  entry->registered = 1;
  entry->index = static_cast<BYTE>(index);
  entry->kind = kKindFax;
  entry->combination = (flags & kFlagCombination) ? 1 : 0;
  CopyMachineText(entry->name, r + kGroupName, r[kGroupNameLength]);
  entry->date = GetWord(r + kGroupDate);
  // Subtracting 1 turns the stored low byte (index + 1) back into the index. For example, stored
  // 0x2106 (Speed Dial, e-mail, index 5) becomes 0x2105.
  for (int k = 0; k < b0; ++k) entry->members[k] = static_cast<WORD>(GetWord(r + kGroupMembers + 2 * k) - 1);
}

void EncodeOneTouch(BYTE* table, DialEntry* entry, int index) {
  BYTE* r = OneTouchRecord(table, index);
  // A PROGRAM DIAL entry returns before the clear, so its record keeps every byte.
  if (!r || entry->programDial) return;
  // The record is cleared first, so bytes left by an earlier, longer field never remain, and an
  // unregistered entry leaves the record empty.
  std::memset(r, 0, kOneTouchRecordSize);
  if (!entry->registered) return;
  BYTE flags = entry->type == kTypeOneTouch ? kFlagOneTouchRegistered : 0;
  if (entry->combination) flags |= kFlagCombination;
  if (entry->kind == kKindEmail) {
    r[kFlags] = flags | kFlagEmail;
    EncodeEmail(r, entry, kOneTouchEmail);
    return;
  }
  if (entry->groupFlag) flags |= kFlagGroup;
  // The batch flag is set only when both hour and minute are non-empty.
  if (entry->batchHour[0] && entry->batchMinute[0]) flags |= kFlagBatchTime;
  r[kFlags] = flags;
  EncodeFax(r, entry, kOneTouchFax);
}

void EncodeSpeedDial(BYTE* table, DialEntry* entry, int index) {
  BYTE* r = SpeedDialRecord(table, index);
  if (!r) return;
  std::memset(r, 0, kSpeedDialRecordSize);
  if (!entry->registered) return;
  BYTE flags = kFlagSpeedDialRegistered;
  if (entry->combination) flags |= kFlagCombination;
  // An e-mail Speed Dial record gets neither the PROGRAM DIAL flag nor the Group flag.
  if (entry->kind == kKindEmail) {
    r[kFlags] = flags | kFlagEmail;
    EncodeEmail(r, entry, kSpeedDialEmail);
    return;
  }
  if (entry->programDial) flags |= kFlagProgramDial;
  if (entry->groupFlag) flags |= kFlagGroup;
  r[kFlags] = flags;
  EncodeFax(r, entry, kSpeedDialFax);
}

void EncodeGroup(BYTE* table, const DialEntry* entry, int index) {
  BYTE* r = OneTouchRecord(table, index);
  if (!r) return;
  std::memset(r, 0, kOneTouchRecordSize);
  if (!entry->registered) return;
  // Capping at 50 keeps the member words inside the record.
  const int count = entry->memberCount > kGroupMemberLimit ? kGroupMemberLimit : entry->memberCount;
  r[kLength] = static_cast<BYTE>(count);
  r[kFlags] = kFlagGroup;
  PutMachineText(r + kGroupNameLength, r + kGroupName, entry->name, kNameLimit);
  PutWord(r + kGroupDate, entry->date);
  for (int k = 0; k < count; ++k) PutWord(r + kGroupMembers + 2 * k, static_cast<WORD>(entry->members[k] + 1));
}

int WriteGroupRecord(BYTE* oneTouchTable, BYTE* speedDialTable, int index, const char* name, WORD date,
                     const GroupMember* oneTouchMembers, int oneTouchCount, const GroupMember* speedDialMembers,
                     int speedDialCount) {
  BYTE* r = OneTouchRecord(oneTouchTable, index);
  const int total = oneTouchCount + speedDialCount;
  // Every check runs before anything is written, so a refusal leaves the record untouched.
  if (!r || oneTouchCount < 0 || speedDialCount < 0 || total < 1 || total > kGroupMemberLimit) return 0;
  for (int k = 0; k < oneTouchCount; ++k)
    if (oneTouchMembers[k].index >= kOneTouchRecords) return 0;
  for (int k = 0; k < speedDialCount; ++k)
    if (speedDialMembers[k].index >= kSpeedDialRecords) return 0;
  // Each member's kind comes from its own record, read before this record
  // is cleared (a Group never lists itself).
  WORD words[kGroupMemberLimit];
  DialEntry member;
  for (int k = 0; k < oneTouchCount; ++k) {
    DecodeOneTouch(&member, oneTouchTable, oneTouchMembers[k].index);
    // For example, a fax member at One Touch index 3 gives 0x4000 | 4 = 0x4004.
    words[k] = static_cast<WORD>(kMemberOneTouch | (member.kind == kKindEmail ? kMemberEmail : 0) |
                                 (oneTouchMembers[k].index + 1));
  }
  for (int k = 0; k < speedDialCount; ++k) {
    DecodeSpeedDial(&member, speedDialTable, speedDialMembers[k].index);
    words[oneTouchCount + k] = static_cast<WORD>(kMemberSpeedDial | (member.kind == kKindEmail ? kMemberEmail : 0) |
                                                 (speedDialMembers[k].index + 1));
  }
  std::memset(r, 0, kOneTouchRecordSize);
  r[kLength] = static_cast<BYTE>(total);
  // Only the Group flag is set, so DecodeOneTouch and DecodeGroup both read the record back as a
  // Group.
  r[kFlags] = kFlagGroup;
  PutMachineText(r + kGroupNameLength, r + kGroupName, name, kNameLimit);
  PutWord(r + kGroupDate, date);
  for (int k = 0; k < total; ++k) PutWord(r + kGroupMembers + 2 * k, words[k]);
  return 1;
}
