// The registration dialogs' model: choosing whether a record may be edited,
// the entry form and the Group form with their confirmation rules. The
// dialogs (and the command line) fill the forms through the input filters
// and call the confirmations on OK; messages go through the installed
// message box function.
#pragma once

#include "setupdir/codec.h"
#include "setupdir/entry.h"
#include "setuplink/transfer.h"  // ListView

// Before a registration dialog opens on record `index` of `view`: a One
// Touch key holding a Group (One Touch view) or a One Touch entry (Group
// view) is overwritten only when the warning is answered Yes, which first
// deletes what the key held. Returns 1 when the dialog may open; 0 when the
// user said No or the record is a PROGRAM DIAL (which may have been deleted
// by then, in the Group view).
int PrepareRegistration(HWND owner, ListView view, int index);

// The field that a failed confirmation puts the focus on.
enum FormField : int { kFieldNone, kFieldName, kFieldPhone, kFieldAddress, kFieldHour, kFieldMinute, kFieldGroupName,
                       kFieldMembers };

// Dialog 212's state: the entry as the fields hold it, and the combination
// flag that follows a phone number ending in '+'.
struct EntryForm {
  DialEntry entry;
  BYTE combination;
};

// Opens the form on record `index` of the One Touch or Speed Dial view; an
// empty record starts as a fax entry at 33.6K.
void OpenEntryForm(ListView view, int index, EntryForm* form);
// Sets the phone number and the combination flag with it.
void SetFormPhone(EntryForm* form, const char* phone);
// Switches between fax and e-mail: the other kind's address field empties.
void SetFormKind(EntryForm* form, BYTE kind);

// OK: checks the batch time, the address or phone number and the e-mail
// rules in the dialog's order; a failure shows its message and returns the
// field to focus. Success stores the record (registered, today's date,
// type One Touch or Speed Dial) and returns kFieldNone. A combination key
// keeps only its number and leaves every Group.
FormField ConfirmEntryForm(HWND owner, ListView view, int index, EntryForm* form);

// Dialog 242's state.
inline constexpr int kGroupFormPlaces = 64;
struct GroupForm {
  char name[kNameLimit + 1];
  GroupMember oneTouch[kGroupFormPlaces];
  int oneTouchCount;
  GroupMember speedDial[kGroupFormPlaces];
  int speedDialCount;
};

// Opens the form on One Touch record `index` as a Group.
void OpenGroupForm(int index, GroupForm* form);
// Candidates: registered entries that are not combination keys and not
// members yet; One Touch candidates are neither PROGRAM DIAL keys nor the
// Group's own key.
int IsOneTouchCandidate(const GroupForm* form, int groupIndex, int candidate);
int IsSpeedDialCandidate(const GroupForm* form, int candidate);
// "&>>" for one One Touch candidate: an entry is appended; a Group adds
// those of its members that are not members yet. Never past 50 members.
// Returns the number of members added.
int AddOneTouchCandidate(GroupForm* form, int groupIndex, int candidate);
// "&<<" for one Speed Dial candidate. Returns 1 when it was added.
int AddSpeedDialCandidate(GroupForm* form, int candidate);
// "&Delete Selected" for one member. Returns 1 when it was a member.
int RemoveFormMember(GroupForm* form, bool speedDial, int index);

// OK: a name and at least one member are required; then the record's old
// entry leaves every Group and the record becomes the Group, registered
// today. Returns kFieldNone on success.
FormField ConfirmGroupForm(HWND owner, int index, GroupForm* form);
