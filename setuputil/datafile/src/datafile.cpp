#include "setupdata/datafile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "replace_file.h"
#include "setupdata/machine_info.h"
#include "setuplink/tables.h"
#include "win/error.h"
#include "win/read_file.h"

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

constexpr DWORD kErrorDiskFull = 112;  // ERROR_DISK_FULL

int g_lastError = 0;

DWORD WindowsError(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case ENOSPC: return kErrorDiskFull;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

int Fail(int error, DWORD windowsError) {
  g_lastError = error;
  SetLastError(windowsError);
  return 0;
}

}  // namespace

int WriteDataFile(LPCSTR path) {
  static BYTE image[kDataFileSize];
  std::memcpy(image + kFileSignature, kSignature, sizeof kSignature);
  const Section* sections = Sections();
  for (int i = 0; i < kSectionCount; ++i) std::memcpy(image + sections[i].offset, sections[i].data, sections[i].size);
  if (ReplaceFileContents(path, image, kDataFileSize)) return 1;
  const int error = errno;
  return Fail(error, WindowsError(error));
}

int ReadDataFile(LPCSTR path) {
  // The whole file is read into a staging copy first; the tables change
  // only when all of it arrived, so a damaged or foreign file never leaves
  // them half one machine's and half another's.
  // Only a regular file is read, opened without blocking so that a FIFO or
  // a device never holds the program, and never more than one byte past a
  // data file's size.
  if (!path || !*path) return Fail(EINVAL, ERROR_INVALID_PARAMETER);
  std::vector<unsigned char> staging;
  if (const int error = mfp::win::ReadRegularFile(path, kDataFileSize, &staging)) {
    if (error == EFBIG) return Fail(0, ERROR_BAD_FORMAT);
    return Fail(error, WindowsError(error));
  }
  if (staging.size() != kDataFileSize || std::memcmp(staging.data(), kSignature, sizeof kSignature) != 0)
    return Fail(0, ERROR_BAD_FORMAT);
  const Section* sections = Sections();
  for (int i = 0; i < kSectionCount; ++i)
    std::memcpy(sections[i].data, staging.data() + sections[i].offset, sections[i].size);
  // The record's texts are used as terminated texts; a file whose fields
  // run to their last byte is cut there rather than read past its field.
  TerminateTexts();
  g_lastError = 0;
  return 1;
}

int DataFileErrno() { return g_lastError; }
