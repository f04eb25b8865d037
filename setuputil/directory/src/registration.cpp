/*
 * Drives the registration dialogs: the entry form for One Touch and Speed Dial records and the
 * Group form, writing confirmed forms into the shared tables. PrepareRegistration runs first and,
 * after a warning, clears a slot held by the other kind of record. The Open functions decode a
 * slot into a form, and the Set, Add and Remove functions edit that form. The Confirm functions
 * validate it, stamp the date, encode it and update Group membership. A Group form keeps its One
 * Touch and Speed Dial members in two separate lists whose combined size stays within
 * kGroupMemberLimit.
 */
#include "setupdir/registration.h"

#include <cstdio>
#include <cstring>

#include "setupdir/edit.h"
#include "setupdir/filters.h"
#include "setupdir/groups.h"
#include "setupdir/texts.h"
#include "layout.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"

namespace {

constexpr BYTE kProgramDialFlag = layout::kFlagProgramDial;

// Reads the flag byte straight from the raw table without decoding, using the One Touch table for
// the Group view; an index out of range gives 0.
BYTE FlagByte(ListView view, int index) {
  if (index < 0 || index >= ViewRecordCount(view)) return 0;
  return view == kListSpeedDial ? g_speedDialTable[index * kSpeedDialRecordSize + layout::kFlags]
                                : g_oneTouchTable[index * kOneTouchRecordSize + layout::kFlags];
}

// True only for a Yes answer; any other result counts as No.
bool Warn(HWND owner, UINT textId) {
  return ShowMessage(owner, SetupText(textId), SetupText(IDS_WARNING), kMessageYesNo) == kAnswerYes;
}

int MemberTotal(const GroupForm* form) { return form->oneTouchCount + form->speedDialCount; }

bool HasMember(const GroupMember* list, int count, int index) {
  for (int k = 0; k < count; ++k)
    if (list[k].index == index) return true;
  return false;
}

}  // namespace

int PrepareRegistration(HWND owner, ListView view, int index) {
  if (index < 0 || index >= ViewRecordCount(view)) return 0;
  const BYTE flags = FlagByte(view, index);  // read before any Delete
  DialEntry entry;
  if (view == kListOneTouch) {
    DecodeOneTouch(&entry, g_oneTouchTable, index);
    if (entry.type == kTypeGroup) {
      // A Group in a One Touch slot has to be cleared before a plain record can take the slot; a
      // No answer leaves it and refuses.
      if (!Warn(owner, IDS_KEY_HOLDS_GROUP)) return 0;
      // A Group is deleted with the Group codec, as the Group view does.
      DeleteRecord(kListGroup, index);
    }
  } else if (view == kListGroup) {
    DecodeGroup(&entry, g_oneTouchTable, index);
    if (entry.type == kTypeOneTouch) {
      if (!Warn(owner, IDS_KEY_HOLDS_ONE_TOUCH)) return 0;
      // Likewise, a One Touch record in a Group slot is deleted through its own codec before a
      // Group is written there.
      DeleteRecord(kListOneTouch, index);
    }
  }
  // Uses the flags from before any deletion, so a slot whose old record carried the Program Dial
  // flag is refused.
  return (flags & kProgramDialFlag) ? 0 : 1;
}

void OpenEntryForm(ListView view, int index, EntryForm* form) {
  *form = EntryForm{};
  DecodeForView(view, index, &form->entry);
  // An empty slot opens with the highest speed preselected.
  if (!form->entry.registered) {
    form->entry.speed = kSpeed33600;
    return;
  }
  const size_t length = std::strlen(form->entry.phone);
  // A fax number ending in '+' marks a combination key.
  if (form->entry.kind == kKindFax && length > 0 && form->entry.phone[length - 1] == '+') form->combination = 1;
}

void SetFormPhone(EntryForm* form, const char* phone) {
  std::snprintf(form->entry.phone, sizeof form->entry.phone, "%s", phone);
  const size_t length = std::strlen(form->entry.phone);
  // The combination flag follows the last character of the number as entered, so "123+" sets it
  // and "123" clears it.
  form->combination = length > 0 && form->entry.phone[length - 1] == '+';
}

void SetFormKind(EntryForm* form, BYTE kind) {
  form->entry.kind = kind;
  // Switching kind clears the other kind's field, and an e-mail entry never combines.
  if (kind == kKindEmail) {
    form->combination = 0;
    form->entry.phone[0] = '\0';
  } else {
    form->entry.address[0] = '\0';
  }
}

FormField ConfirmEntryForm(HWND owner, ListView view, int index, EntryForm* form) {
  DialEntry& e = form->entry;
  // Group slots are confirmed through ConfirmGroupForm; a wrong view or index reports the name
  // field without a message.
  if (view == kListGroup || index < 0 || index >= ViewRecordCount(view)) return kFieldName;
  // Empty hour or minute text reads as 0 and passes both ranges.
  if (!CheckRange(owner, e.batchHour, 0, 23, IDS_BATCH_HOUR_RANGE)) return kFieldHour;
  if (!CheckRange(owner, e.batchMinute, 0, 59, IDS_BATCH_MINUTE_RANGE)) return kFieldMinute;
  if (e.kind == kKindEmail && !e.address[0]) {
    ShowSetupMessage(owner, IDS_ADDRESS_REQUIRED, kMessageOk);
    return kFieldAddress;
  }
  if (e.kind == kKindFax) {
    if (!e.phone[0]) {
      ShowSetupMessage(owner, IDS_PHONE_REQUIRED, kMessageOk);
      return kFieldPhone;
    }
    // Only fax entries take the form's combination choice.
    e.combination = form->combination;
  } else {
    if (!CheckEmail(e.address)) {
      ShowSetupMessage(owner, IDS_ADDRESS_INVALID, kMessageOk);
      return kFieldAddress;
    }
    e.combination = 0;
  }
  if (e.combination) {
    // A combination key is its number alone.
    e.name[0] = e.sub[0] = e.sid[0] = e.batchHour[0] = e.batchMinute[0] = '\0';
    e.speed = kSpeed33600;
  }
  e.registered = 1;
  // The slot index and kind are written into the entry because RemoveFromGroups below matches on
  // both.
  e.index = static_cast<BYTE>(index);
  e.date = TodayRegistrationDate();
  if (view == kListSpeedDial) {
    e.type = kTypeSpeedDial;
    EncodeSpeedDial(g_speedDialTable, &e, index);
  } else {
    e.type = kTypeOneTouch;
    EncodeOneTouch(g_oneTouchTable, &e, index);
  }
  // A record that has just become a combination key can no longer be a Group member.
  if (e.combination) RemoveFromGroups(g_oneTouchTable, &e);
  return kFieldNone;
}

void OpenGroupForm(int index, GroupForm* form) {
  *form = GroupForm{};
  DialEntry group;
  DecodeGroup(&group, g_oneTouchTable, index);
  // A slot that does not hold a Group opens an empty form.
  if (group.type != kTypeGroup) return;
  std::snprintf(form->name, sizeof form->name, "%s", group.name);
  for (int k = 0; k < group.memberCount; ++k) {
    const WORD member = group.members[k];
    const int at = member & 0xFF;
    // Words that point outside their table are dropped here, so that the
    // Group written back holds only real members.
    if (member & kMemberSpeedDial) {
      // Duplicates are dropped too, so each record appears at most once in its list.
      if (at < kSpeedDialRecords && !HasMember(form->speedDial, form->speedDialCount, at))
        form->speedDial[form->speedDialCount++] = GroupMember{1, static_cast<BYTE>(at)};
    } else if (at < kOneTouchRecords && !HasMember(form->oneTouch, form->oneTouchCount, at)) {
      form->oneTouch[form->oneTouchCount++] = GroupMember{0, static_cast<BYTE>(at)};
    }
  }
}

int IsOneTouchCandidate(const GroupForm* form, int groupIndex, int candidate) {
  // The Group being edited cannot contain its own slot.
  if (candidate < 0 || candidate >= kOneTouchRecords || candidate == groupIndex) return 0;
  DialEntry e;
  // Decoded with the Group codec so that a Group in the candidate slot comes with its members.
  DecodeGroup(&e, g_oneTouchTable, candidate);
  // Candidates must be registered, not Program Dial, not combination keys, and not already in the
  // list.
  return e.registered && !e.programDial && !e.combination &&
         !HasMember(form->oneTouch, form->oneTouchCount, candidate);
}

int IsSpeedDialCandidate(const GroupForm* form, int candidate) {
  if (candidate < 0 || candidate >= kSpeedDialRecords) return 0;
  DialEntry e;
  DecodeSpeedDial(&e, g_speedDialTable, candidate);
  return e.registered && !e.combination && !HasMember(form->speedDial, form->speedDialCount, candidate);
}

int AddOneTouchCandidate(GroupForm* form, int groupIndex, int candidate) {
  // The limit is checked before anything is added, but a Group candidate can still add fewer than
  // all its members when the limit is reached part-way.
  if (MemberTotal(form) >= kGroupMemberLimit || !IsOneTouchCandidate(form, groupIndex, candidate)) return 0;
  DialEntry e;
  DecodeGroup(&e, g_oneTouchTable, candidate);
  // A plain One Touch record joins as itself and counts as 1.
  if (e.type != kTypeGroup) {
    form->oneTouch[form->oneTouchCount++] = GroupMember{0, static_cast<BYTE>(candidate)};
    return 1;
  }
  // A Group brings its members, not itself; the Group under construction
  // stops at 50 members.
  int added = 0;
  for (int k = 0; k < e.memberCount && MemberTotal(form) < kGroupMemberLimit; ++k) {
    const WORD member = e.members[k];
    const int at = member & 0xFF;
    if (member & kMemberSpeedDial) {
      if (at < kSpeedDialRecords && !HasMember(form->speedDial, form->speedDialCount, at)) {
        form->speedDial[form->speedDialCount++] = GroupMember{1, static_cast<BYTE>(at)};
        ++added;
      }
    } else if (at < kOneTouchRecords && at != groupIndex && !HasMember(form->oneTouch, form->oneTouchCount, at)) {
      form->oneTouch[form->oneTouchCount++] = GroupMember{0, static_cast<BYTE>(at)};
      ++added;
    }
  }
  // The number added; 0 when every member was already present.
  return added;
}

int AddSpeedDialCandidate(GroupForm* form, int candidate) {
  if (MemberTotal(form) >= kGroupMemberLimit || !IsSpeedDialCandidate(form, candidate)) return 0;
  form->speedDial[form->speedDialCount++] = GroupMember{1, static_cast<BYTE>(candidate)};
  return 1;
}

// Keeps the order of the remaining members; returns 0 when the index is not in the list.
int RemoveFormMember(GroupForm* form, bool speedDial, int index) {
  GroupMember* list = speedDial ? form->speedDial : form->oneTouch;
  int& count = speedDial ? form->speedDialCount : form->oneTouchCount;
  for (int k = 0; k < count; ++k) {
    if (list[k].index != index) continue;
    for (int j = k; j + 1 < count; ++j) list[j] = list[j + 1];
    --count;
    return 1;
  }
  return 0;
}

FormField ConfirmGroupForm(HWND owner, int index, GroupForm* form) {
  // An out-of-range slot reports the name field without a message.
  if (index < 0 || index >= kOneTouchRecords) return kFieldGroupName;
  if (!form->name[0]) {
    ShowSetupMessage(owner, IDS_GROUP_NAME_REQUIRED, kMessageOk);
    return kFieldGroupName;
  }
  if (MemberTotal(form) == 0) {
    ShowSetupMessage(owner, IDS_MEMBERS_REQUIRED, kMessageOk);
    return kFieldMembers;
  }
  DialEntry old;
  DecodeOneTouch(&old, g_oneTouchTable, index);
  // Zeroing the slot first means the scan in RemoveFromGroups finds no Group here. A One Touch
  // record that stood in the slot is then dropped from the other Groups before WriteGroupRecord
  // fills the slot.
  std::memset(g_oneTouchTable + index * kOneTouchRecordSize, 0, kOneTouchRecordSize);
  RemoveFromGroups(g_oneTouchTable, &old);
  WriteGroupRecord(g_oneTouchTable, g_speedDialTable, index, form->name, TodayRegistrationDate(), form->oneTouch,
                   form->oneTouchCount, form->speedDial, form->speedDialCount);
  return kFieldNone;
}
