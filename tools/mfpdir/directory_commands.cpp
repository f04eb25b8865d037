// The directory commands: listing, and editing through the registration
// forms with the dialogs' filters, checks and messages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "setupdata/datafile.h"
#include "setupdata/machine_info.h"
#include "setupdoc/setupdoc.h"
#include "setupdir/codec.h"
#include "setupdir/edit.h"
#include "setupdir/filters.h"
#include "setupdir/list_rows.h"
#include "setupdir/registration.h"
#include "setupdir/texts.h"
#include "setuplink/tables.h"
#include "setupsettings/codec.h"
#include "terminal_text.h"
#include "tool.h"

namespace {

// Prints ANSI cells padded to their widths.
void PrintCells(const char* const* cells, const int* widths, int count) {
  // Pads every cell but the last to its width plus two, and always by at least one space. For
  // example, a 3-wide cell holding "01" gets 3-2+2 = 3 spaces. Trailing spaces from empty last
  // cells are removed.
  std::string line;
  for (int i = 0; i < count; ++i) {
    line += FromAnsi(cells[i]);
    if (i + 1 < count) line.append(static_cast<size_t>(std::max(1, widths[i] - AnsiWidth(cells[i]) + 2)), ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::printf("%s\n", line.c_str());
}

// Passes a value typed on the command line through the field's filter, as
// the dialog does on every change. A value the filter would change is
// refused, with what the field would have kept.
bool Filtered(const std::string& option, const std::string& typed, int (*filter)(char*, int*), char* out,
              size_t size) {
  // Checks run in this order: ANSI conversion, then the filter, then length. A value the filter
  // rejects is reported as such even when it is also too long.
  std::string ansi;
  if (!ToAnsi(typed, &ansi)) {
    Complain("--%s: \"%s\" holds characters the machine cannot keep", option.c_str(), typed.c_str());
    return false;
  }
  std::string buffer = ansi;
  // Adds room for a terminating null, because the filter works on a C string in place.
  buffer.resize(ansi.size() + 1);
  // The filter runs on a copy, so ansi still holds exactly what was typed when it is copied out.
  if (FilterFully(filter, buffer.data())) {
    Complain("--%s: the field does not take \"%s\" (it keeps \"%s\")", option.c_str(), typed.c_str(),
             FromAnsi(buffer.c_str()).c_str());
    return false;
  }
  // size includes the terminator. For example, a 21-byte field takes at most 20 characters.
  if (ansi.size() >= size) {
    Complain("--%s: \"%s\" is too long", option.c_str(), typed.c_str());
    return false;
  }
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
  return true;
}

// These adapt filters that take an extra limit or dial kind to the two-argument signature that
// Filtered accepts.
int Name20(char* t, int* c) { return FilterName(t, c, kNameLimit); }
int Name32(char* t, int* c) { return FilterName(t, c, kMachineNameLimit); }
int Phone(char* t, int* c) { return FilterDialString(t, c, kDialPhone); }
int SubSid(char* t, int* c) { return FilterDialString(t, c, kDialSubSid); }

// Accepts "onetouch:N" or "speeddial:N"; the group view cannot be a member. N is checked against
// that view's record count.
bool ParseMember(const std::string& text, bool* speedDial, int* index) {
  const size_t colon = text.find(':');
  ListView view;
  if (colon == std::string::npos || !ParseView(text.substr(0, colon), &view) || view == kListGroup) {
    Complain("a member is onetouch:N or speeddial:N, not \"%s\"", text.c_str());
    return false;
  }
  *speedDial = view == kListSpeedDial;
  return ParseRecord(text.substr(colon + 1), *speedDial ? kSpeedDialRecords : kOneTouchRecords, index);
}

// Returns a static buffer that the next call overwrites. Speed Dial uses three digits and One
// Touch two, so index 4 gives "005" or "05".
const char* Number(bool speedDial, int index) {
  static char text[12];
  std::snprintf(text, sizeof text, speedDial ? "%03d" : "%02d", index + 1);
  return text;
}

// Fails when the word is missing or ParseRecord refuses it for the view's record count.
bool RecordArgument(const Arguments& a, size_t word, ListView view, int* index) {
  return a.words.size() > word && ParseRecord(a.words[word], ViewRecordCount(view), index);
}

}  // namespace

int CommandList(const Arguments& a) {
  ListView view;
  if (a.words.size() != 1 || !a.options.empty() || !ParseView(a.words[0], &view)) {
    Complain("list FILE onetouch|speeddial|group");
    return kExitRefused;
  }
  if (!OpenFile(FilePath())) return kExitFile;
  LPCSTR titles[8];
  const int columns = ListColumns(view, titles, 8);
  // Column widths in characters. Speed Dial has no batch-time column, so its array is one entry
  // shorter.
  const int oneTouchWidths[] = {3, 20, 30, 18, 20, 10, 5};
  const int speedDialWidths[] = {3, 20, 30, 18, 20, 5};
  const int* widths = view == kListSpeedDial ? speedDialWidths : oneTouchWidths;
  PrintCells(titles, widths, columns);
  for (int i = 0; i < ViewRecordCount(view); ++i) {
    ListRow row;
    FormatListRow(view, i, &row);
    // The cell order must match the titles that ListColumns returns for the view.
    const char* oneTouch[] = {row.number, row.name, row.address, row.subOrEncode, row.sid, row.batchTime, row.speed};
    const char* speedDial[] = {row.number, row.name, row.address, row.subOrEncode, row.sid, row.speed};
    PrintCells(view == kListSpeedDial ? speedDial : oneTouch, widths, columns);
  }
  return kExitOk;
}

int CommandMembers(const Arguments& a) {
  int index;
  if (a.words.size() != 1 || !a.options.empty()) {
    Complain("members FILE N");
    return kExitRefused;
  }
  if (!RecordArgument(a, 0, kListGroup, &index)) return kExitRefused;
  if (!OpenFile(FilePath())) return kExitFile;
  DialEntry group;
  // A Group lives in a One Touch record, so the record is decoded from the One Touch table and its
  // type is checked.
  DecodeGroup(&group, g_oneTouchTable, index);
  if (group.type != kTypeGroup) {
    Complain("One Touch %s holds no Group", Number(false, index));
    return kExitRefused;
  }
  std::printf("%s\n", FromAnsi(SetupText(IDS_GROUP_ITEMS)).c_str());
  for (int k = 0; k < group.memberCount; ++k) {
    char text[64];
    FormatMemberRow(group.members[k], text, sizeof text);
    // The kMemberSpeedDial bit in a member tells a Speed Dial member from a One Touch one.
    const char* kind = (group.members[k] & kMemberSpeedDial) ? SetupText(IDS_SPEED_DIAL) : SetupText(IDS_ONE_TOUCH);
    std::printf("%s  (%s)\n", FromAnsi(text).c_str(), FromAnsi(kind).c_str());
  }
  return kExitOk;
}

int CommandSet(const Arguments& a) {
  ListView view;
  int index;
  if (a.words.size() != 2 || !ParseView(a.words[0], &view) || view == kListGroup) {
    Complain("set FILE onetouch|speeddial N [field options] (Groups: the group command)");
    return kExitRefused;
  }
  if (!RecordArgument(a, 1, view, &index)) return kExitRefused;
  // An entry is a fax number or an e-mail address, never both; one option
  // given twice would keep only the last. Either is a mistake to refuse.
  std::vector<std::string> seen;
  for (const auto& option : a.options) {
    // --email counts as the same kind as --fax, so giving both is caught as a duplicate.
    const std::string kind = option.first == "email" ? "fax" : option.first;
    if (std::find(seen.begin(), seen.end(), kind) != seen.end()) {
      if (option.first == "fax" || option.first == "email")
        Complain("--fax and --email: an entry holds one number or one address; give one of them once");
      else
        Complain("--%s given twice", option.first.c_str());
      return kExitRefused;
    }
    seen.push_back(kind);
  }
  // Option mistakes are refused above, before the file is opened.
  if (!OpenFile(FilePath())) return kExitFile;
  // Byte 1 of the record is read to choose the refusal message: bit 0x08 marks a PROGRAM DIAL
  // record.
  const BYTE flags = (view == kListSpeedDial ? g_speedDialTable + index * kSpeedDialRecordBytes
                                             : g_oneTouchTable + index * kOneTouchRecordBytes)[1];
  if (!PrepareRegistration(nullptr, view, index)) {
    if (flags & 0x08) Complain("%s is a PROGRAM DIAL record: only the machine edits it", Number(view == kListSpeedDial, index));
    else Complain("nothing was changed");
    return kExitRefused;
  }
  EntryForm form;
  OpenEntryForm(view, index, &form);
  DialEntry& e = form.entry;
  // Options are applied in the order given. The first refusal returns before SaveFile, so nothing
  // is written.
  for (const auto& [option, value] : a.options) {
    bool ok = true;
    if (option == "fax") {
      char phone[kPhoneLimit + 1];
      ok = Filtered(option, value, Phone, phone, sizeof phone);
      if (ok) {
        // The kind is set before the number, so the form treats the entry as a fax.
        SetFormKind(&form, kKindFax);
        SetFormPhone(&form, phone);
      }
    } else if (option == "email") {
      char address[kAddressLimit + 1];
      ok = Filtered(option, value, FilterAddress, address, sizeof address);
      if (ok) {
        SetFormKind(&form, kKindEmail);
        std::memcpy(e.address, address, sizeof address);
      }
    } else if (option == "name") {
      ok = Filtered(option, value, Name20, e.name, sizeof e.name);
    } else if (option == "sub") {
      ok = Filtered(option, value, SubSid, e.sub, sizeof e.sub);
    } else if (option == "sid") {
      ok = Filtered(option, value, SubSid, e.sid, sizeof e.sid);
    } else if ((option == "hour" || option == "minute") && view == kListOneTouch) {
      // Hour and minute reach here only for One Touch. On Speed Dial they fall to the last branch,
      // which adds a hint.
      ok = Filtered(option, value, FilterDigits, option == "hour" ? e.batchHour : e.batchMinute, sizeof e.batchHour);
    } else if (option == "speed") {
      ok = false;
      // Matches the value against the dialog's own speed texts and stores the index of the one
      // that matches.
      for (BYTE s = 0; s <= kSpeed33600; ++s) {
        if (value == SetupText(IDS_SPEED_9600 + s)) {
          e.speed = s;
          ok = true;
        }
      }
      if (!ok) Complain("--speed: 9.6K, 14.4K or 33.6K");
    } else if (option == "encode") {
      // The dialog offers MH, MR and MMR.
      ok = false;
      // Indexes 0 to 2 follow the three encode texts, starting at IDS_ENCODE_MH.
      for (BYTE m = 0; m <= 2; ++m) {
        if (value == SetupText(IDS_ENCODE_MH + m)) {
          e.encodeMethod = m;
          ok = true;
        }
      }
      if (!ok) Complain("--encode: MH, MR or MMR");
    } else {
      Complain("set does not take --%s%s", option.c_str(),
               view == kListSpeedDial && (option == "hour" || option == "minute") ? " (Speed Dial has no batch time)"
                                                                                    : "");
      ok = false;
    }
    if (!ok) return kExitRefused;
  }
  // Only a note: the command still goes on to confirm and save.
  if (form.combination && (e.name[0] || e.sub[0] || e.sid[0] || e.batchHour[0] || e.batchMinute[0]))
    Complain("note: a combination key keeps only its number");
  // Any result other than kFieldNone is a refusal from the form's checks, and the file is left
  // unsaved.
  if (ConfirmEntryForm(nullptr, view, index, &form) != kFieldNone) return kExitRefused;
  return SaveFile() ? kExitOk : kExitFile;
}

int CommandGroup(const Arguments& a) {
  int index;
  if (a.words.size() != 1) {
    Complain("group FILE N [--name TEXT] [--add MEMBER]... [--remove MEMBER]...");
    return kExitRefused;
  }
  if (!RecordArgument(a, 0, kListGroup, &index)) return kExitRefused;
  if (!OpenFile(FilePath())) return kExitFile;
  // Groups are One Touch records, so the flags come from the One Touch table.
  const BYTE flags = g_oneTouchTable[index * kOneTouchRecordBytes + 1];
  if (!PrepareRegistration(nullptr, kListGroup, index)) {
    if (flags & 0x08) {
      // The Group view offers a PROGRAM DIAL key for deletion only.
      if (g_run.yes) return SaveFile() ? kExitOk : kExitFile;
      Complain("%s is a PROGRAM DIAL key: only the machine edits it", Number(false, index));
    } else {
      Complain("nothing was changed");
    }
    return kExitRefused;
  }
  GroupForm form;
  OpenGroupForm(index, &form);
  for (const auto& [option, value] : a.options) {
    bool speedDial;
    int member;
    if (option == "name") {
      if (!Filtered(option, value, Name20, form.name, sizeof form.name)) return kExitRefused;
    } else if (option == "add" || option == "remove") {
      if (!ParseMember(value, &speedDial, &member)) return kExitRefused;
      int changed;
      // Removing matches the member as given. Adding One Touch also passes this Group's own index.
      // A zero result refuses the whole command.
      if (option == "remove") changed = RemoveFormMember(&form, speedDial, member);
      else if (speedDial) changed = AddSpeedDialCandidate(&form, member);
      else changed = AddOneTouchCandidate(&form, index, member);
      if (!changed) {
        Complain("--%s %s: %s", option.c_str(), value.c_str(),
                 option == "remove" ? "not a member"
                                    : "not a candidate (empty, a combination key, a PROGRAM DIAL key, this "
                                      "Group, already a member, or the Group is full at 50)");
        return kExitRefused;
      }
    } else {
      Complain("group does not take --%s", option.c_str());
      return kExitRefused;
    }
  }
  if (ConfirmGroupForm(nullptr, index, &form) != kFieldNone) return kExitRefused;
  return SaveFile() ? kExitOk : kExitFile;
}

int CommandDelete(const Arguments& a) {
  ListView view;
  int index;
  if (a.words.size() != 2 || !a.options.empty() || !ParseView(a.words[0], &view)) {
    Complain("delete FILE onetouch|speeddial|group N");
    return kExitRefused;
  }
  if (!RecordArgument(a, 1, view, &index)) return kExitRefused;
  if (!OpenFile(FilePath())) return kExitFile;
  // Only records the list view would offer Delete for can be deleted.
  if (!EditOffered(view, index)) {
    Complain("%s %s: Delete is not offered for this record%s", a.words[0].c_str(), a.words[1].c_str(),
             view == kListOneTouch ? " (Groups are deleted in the group view)" : "");
    return kExitRefused;
  }
  DeleteRecord(view, index);
  return SaveFile() ? kExitOk : kExitFile;
}

int CommandCopy(const Arguments& a, bool cut) {
  ListView view;
  int from, to;
  if (a.words.size() != 3 || !a.options.empty() || !ParseView(a.words[0], &view)) {
    Complain("%s FILE onetouch|speeddial|group FROM TO", cut ? "cut" : "copy");
    return kExitRefused;
  }
  // FROM and TO are both checked against the same view's record count.
  if (!RecordArgument(a, 1, view, &from) || !RecordArgument(a, 2, view, &to)) return kExitRefused;
  if (!OpenFile(FilePath())) return kExitFile;
  if (!EditOffered(view, from)) {
    Complain("%s %s: %s is not offered for this record", a.words[0].c_str(), a.words[1].c_str(),
             cut ? "Cut" : "Copy");
    return kExitRefused;
  }
  // Cut or Copy loads the clipboard from FROM, then Paste writes it to TO before a single save.
  if (cut) CutRecord(view, from);
  else CopyRecord(view, from);
  PasteRecord(view, to);
  return SaveFile() ? kExitOk : kExitFile;
}

int CommandInfo(const Arguments& a) {
  if (!a.words.empty()) {
    Complain("info FILE [--name TEXT] [--phone NUMBER] [--port COMn] [--speed BAUD]");
    return kExitRefused;
  }
  if (!OpenFile(FilePath())) return kExitFile;
  // Edits go to a copy, so a refused option leaves g_machineInfo as it was.
  MachineInfo work = g_machineInfo;
  for (const auto& [option, value] : a.options) {
    bool ok = false;
    if (option == "name") {
      ok = Filtered(option, value, Name32, work.name, sizeof work.name);
    } else if (option == "phone") {
      ok = Filtered(option, value, FilterTelephone, work.telephone, sizeof work.telephone);
    } else if (option == "port") {
      for (BYTE p = 0; p < 4; ++p) {
        if (value == SetupText(IDS_COM1 + p)) {
          work.portIndex = p;
          ok = true;
        }
      }
      if (!ok) Complain("--port: COM1, COM2, COM3 or COM4");
    } else if (option == "speed") {
      for (BYTE b = 0; b < 2; ++b) {
        if (value == SetupText(IDS_BAUD_19200 + b)) {
          work.baudIndex = b;
          ok = true;
        }
      }
      if (!ok) Complain("--speed: 19200 or 38400");
    } else {
      Complain("info does not take --%s", option.c_str());
    }
    if (!ok) return kExitRefused;
  }
  // The file is written only when options were given; without options the command just prints.
  if (!a.options.empty()) {
    // The name and telephone go into block C too, where the machine keeps them.
    g_machineInfo.portIndex = work.portIndex;
    g_machineInfo.baudIndex = work.baudIndex;
    SetMachineIdentity(work.name, work.telephone);
    if (!SaveFile()) return kExitFile;
  }
  const MachineInfo& m = g_machineInfo;
  std::printf("Name: %s\n", FromAnsi(m.name).c_str());
  std::printf("Telephone: %s\n", FromAnsi(m.telephone).c_str());
  // The masks keep the text ids inside COM1 to COM4 and the two baud texts, even for stored values
  // out of range.
  std::printf("%s\n", FromAnsi(SetupText(IDS_COM1 + (m.portIndex & 3))).c_str());
  std::printf("%s\n", FromAnsi(SetupText(IDS_BAUD_19200 + (m.baudIndex & 1))).c_str());
  return kExitOk;
}
