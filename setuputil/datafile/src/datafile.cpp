#include "setupdata/datafile.h"

#include <cstring>

#include "replace_file.h"
#include "setupdata/machine_info.h"
#include "setuplink/tables.h"
#include "win/file.h"

namespace {

struct Section {
  DWORD offset;
  BYTE* data;
  DWORD size;
};

// The file's sections after the signature, in file order.
constexpr int kSectionCount = 8;
const Section* Sections() {
  static const Section kSections[kSectionCount] = {
      {kFileMachineInfo, reinterpret_cast<BYTE*>(&g_machineInfo), sizeof g_machineInfo},
      {kFileOneTouch, g_oneTouchTable, kOneTouchTableSize},
      {kFileSpeedDial, g_speedDialTable, kFileSpeedDialBytes},
      {kFileSettingsA, g_storedBlockA, kSettingsASize},
      {kFileSettingsB, g_storedBlockB, kSettingsBSize},
      {kFileSettingsC, g_storedBlockC, kSettingsCSize},
      {kFileMachineRecord, g_machineRecordBlock, kRecordBlockSize},
      {kFileOptionStatus, g_optionStatusBlock, kRecordBlockSize},
  };
  return kSections;
}

static_assert(kFileMachineInfo + sizeof(MachineInfo) == kFileOneTouch);
static_assert(kFileOneTouch + kOneTouchTableSize == kFileSpeedDial);
static_assert(kFileSpeedDial + kFileSpeedDialBytes == kFileSettingsA);
static_assert(kFileSettingsA + kSettingsASize == kFileSettingsB);
static_assert(kFileSettingsB + kSettingsBSize == kFileSettingsC);
static_assert(kFileSettingsC + kSettingsCSize == kFileMachineRecord);
static_assert(kFileMachineRecord + kRecordBlockSize == kFileOptionStatus);
static_assert(kFileOptionStatus + kRecordBlockSize == kDataFileSize);

template <size_t N>
void Terminate(char (&field)[N]) {
  field[N - 1] = '\0';
}

void TerminateTexts() {
  MachineInfo& m = g_machineInfo;
  Terminate(m.name);
  Terminate(m.telephone);
  Terminate(m.month);
  Terminate(m.day);
  Terminate(m.year);
  Terminate(m.hour);
  Terminate(m.minute);
  Terminate(m.second);
}

constexpr char kSignature[3] = {'C', 'M', 'C'};

}  // namespace

int WriteDataFile(LPCSTR path) {
  static BYTE image[kDataFileSize];
  std::memcpy(image + kFileSignature, kSignature, sizeof kSignature);
  const Section* sections = Sections();
  for (int i = 0; i < kSectionCount; ++i) std::memcpy(image + sections[i].offset, sections[i].data, sections[i].size);
  return ReplaceFileContents(path, image, kDataFileSize);
}

int ReadDataFile(LPCSTR path) {
  // The whole file is read into a staging copy first; the tables change
  // only when all of it arrived, so a damaged or foreign file never leaves
  // them half one machine's and half another's.
  static BYTE staging[kDataFileSize];
  HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD got = 0;
  const BOOL read = ReadFile(file, staging, kDataFileSize, &got, nullptr);
  CloseHandle(file);
  if (!read || got != kDataFileSize || std::memcmp(staging, kSignature, sizeof kSignature) != 0) return 0;
  const Section* sections = Sections();
  for (int i = 0; i < kSectionCount; ++i) std::memcpy(sections[i].data, staging + sections[i].offset, sections[i].size);
  // The record's texts are used as terminated texts; a file whose fields
  // run to their last byte is cut there rather than read past its field.
  TerminateTexts();
  return 1;
}
