/*
 * Builds the row texts and column headings of the three directory lists from the decoded tables.
 * FormatListRow decodes one record and fills only the columns its kind uses, leaving the rest
 * empty. FormatMemberRow labels one Group member word. ListColumns returns the headings in the
 * same order as the row fields.
 */
#include "setupdir/list_rows.h"

#include <cstdio>
#include <cstdlib>

#include "setupdir/codec.h"
#include "setupdir/texts.h"
#include "setuplink/tables.h"

namespace {

template <size_t N>
void Put(char (&out)[N], const char* text) {
  // snprintf with "%s" truncates to the field and never treats the text as a format.
  std::snprintf(out, N, "%s", text);
}

// Speed codes and encode methods the lists have no name for are shown as
// their number in brackets.
template <size_t N>
void PutSpeed(char (&out)[N], BYTE speed) {
  // Codes 0 up to kSpeed33600 have names counted from IDS_SPEED_9600; a larger code is shown plus
  // 2, so 5 appears as "(7)".
  if (speed <= kSpeed33600) Put(out, SetupText(IDS_SPEED_9600 + speed));
  else std::snprintf(out, N, "(%d)", speed + 2);
}

template <size_t N>
void PutEncode(char (&out)[N], BYTE method) {
  // Methods 0..3 are named; 4 appears as "(4)".
  if (method <= 3) Put(out, SetupText(IDS_ENCODE_MH + method));
  else std::snprintf(out, N, "(%d)", method);
}

template <size_t N>
void PutBatchTime(char (&out)[N], const DialEntry& e) {
  // Shown only when both hour and minute are set. The % 100 keeps each part to two digits, so "7"
  // and "5" give "07:05".
  if (e.batchHour[0] && e.batchMinute[0])
    std::snprintf(out, N, "%02d:%02d", std::atoi(e.batchHour) % 100, std::atoi(e.batchMinute) % 100);
}

}  // namespace

void FormatListRow(ListView view, int index, ListRow* row) {
  *row = ListRow{};
  const bool speedDial = view == kListSpeedDial;
  // The number column is 1-based: index 0 shows as "001" in Speed Dial and "01" elsewhere.
  std::snprintf(row->number, sizeof row->number, speedDial ? "%03d" : "%02d", index + 1);
  DialEntry e;
  if (speedDial) DecodeSpeedDial(&e, g_speedDialTable, index);
  else if (view == kListGroup) DecodeGroup(&e, g_oneTouchTable, index);
  else DecodeOneTouch(&e, g_oneTouchTable, index);
  // An unregistered record shows only its number.
  if (!e.registered) return;
  if (view == kListGroup) {
    Put(row->name, e.programDial ? SetupText(IDS_PROGRAM_DIAL) : e.name);
    return;
  }
  if (e.programDial) {
    Put(row->name, SetupText(IDS_PROGRAM_DIAL));
    if (!speedDial) return;  // the machine's own key: nothing else is known
  } else if (e.type == kTypeGroup) {
    Put(row->name, e.name);
    return;
  }
  // A combination key shows only its number or address, with no name.
  if (e.combination) {
    Put(row->address, e.kind == kKindEmail ? e.address : e.phone);
    return;
  }
  // A Speed Dial Program Dial record keeps the Program Dial label set above instead of a name.
  if (!e.programDial) Put(row->name, e.name);
  if (e.kind == kKindEmail) {
    Put(row->address, e.address);
    PutEncode(row->subOrEncode, e.encodeMethod);
    return;
  }
  Put(row->address, e.phone);
  Put(row->subOrEncode, e.sub);
  Put(row->sid, e.sid);
  // Only One Touch records keep a batch time.
  if (!speedDial) PutBatchTime(row->batchTime, e);
  PutSpeed(row->speed, e.speed);
}

void FormatMemberRow(WORD member, char* text, int size) {
  // The low byte of a member word is the index and the kMemberSpeedDial bit selects the table.
  const int index = member & 0xFF;
  DialEntry e;
  if (member & kMemberSpeedDial) DecodeSpeedDial(&e, g_speedDialTable, index);
  else DecodeOneTouch(&e, g_oneTouchTable, index);
  const char* name = e.programDial ? SetupText(IDS_PROGRAM_DIAL) : e.name;
  // The index is printed with three digits whichever table the member is in.
  std::snprintf(text, static_cast<size_t>(size), "%03d  %s", index + 1, name);
}

// Returns the full column count even when room is smaller and writes only the first room titles,
// so a call with room 0 just counts.
int ListColumns(ListView view, LPCSTR* titles, int room) {
  static constexpr UINT kOneTouch[] = {IDS_COLUMN_NUMBER, IDS_COLUMN_NAME,       IDS_COLUMN_ADDRESS,
                                       IDS_COLUMN_SUB_OR_ENCODE, IDS_COLUMN_SID, IDS_COLUMN_BATCH_TIME,
                                       IDS_COLUMN_SPEED};
  int count = 0;
  for (UINT id : kOneTouch) {
    if (view == kListSpeedDial && id == IDS_COLUMN_BATCH_TIME) continue;
    // The Group view keeps only the Number and Name columns.
    if (view == kListGroup && id != IDS_COLUMN_NUMBER && id != IDS_COLUMN_NAME) continue;
    if (count < room) titles[count] = SetupText(id);
    ++count;
  }
  return count;
}
