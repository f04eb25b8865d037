/*
 * Lists the seven raw area files of a download, each tying a file name to the table in memory that
 * it fills or is saved from, and moves one area between a folder and memory. Writing replaces the
 * file in one step, and reading accepts a file only when it is exactly the area's size.
 */
#include "areafiles.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "machinelink/commands.h"
#include "setuplink/tables.h"
#include "win/read_file.h"
#include "win/replace_file.h"

const AreaFile* AreaFiles() {
  // Built once, on the first call; callers index it by transfer step, so entry i must match step
  // bit i of the transfer report.
  static const AreaFile kFiles[kAreaFileCount] = {
      {"onetouch.bin", g_oneTouchTable, kOneTouchTableSize},
      {"speeddial.bin", g_speedDialTable, kSpeedDialTableSize},
      {"settings-a.bin", g_storedBlockA, kSettingsASize},
      {"settings-b.bin", g_storedBlockB, kSettingsBSize},
      {"settings-c.bin", g_storedBlockC, kSettingsCSize},
      {"options.bin", g_optionStatusBlock, kOptionsDataSize + 1},
      {"machine.bin", g_machineRecordBlock, kMachineRecordDataSize + 1},
  };
  return kFiles;
}

bool WriteAreaFile(const std::string& folder, const char* name, const BYTE* data, DWORD size, std::string* error) {
  const std::string path = folder + "/" + name;
  // Owner-only, like the data file: the settings areas hold the encoded
  // administration password.
  const int result = mfp::win::ReplaceFileWith(path, data, size);
  if (result == 0) return true;
  *error = "cannot write " + path + ": " + (result == ENOTSUP ? "not a regular file" : std::strerror(result));
  return false;
}

bool ReadAreaFile(const std::string& folder, const char* name, BYTE* data, DWORD size, std::string* error) {
  const std::string path = folder + "/" + name;
  std::vector<unsigned char> bytes;
  const int result = mfp::win::ReadRegularFile(path, size, &bytes);
  // EFBIG passes this check, so a file over size bytes is reported as being of the wrong length
  // below, the same as a short one.
  if (result != 0 && result != EFBIG) {
    *error = "cannot read " + path + ": " + (result == ENOTSUP ? "not a regular file" : std::strerror(result));
    return false;
  }
  if (result == EFBIG || bytes.size() != size) {
    *error = path + " is not " + std::to_string(size) + " bytes long";
    return false;
  }
  // data is touched only after the length is confirmed, so a refused file leaves it unchanged.
  std::memcpy(data, bytes.data(), size);
  return true;
}
