#include "areafiles.h"

#include <cstdio>
#include <vector>

#include "machinelink/commands.h"
#include "setuplink/tables.h"

const AreaFile* AreaFiles() {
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
  const std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    *error = "cannot write " + path;
    return false;
  }
  const bool written = std::fwrite(data, 1, size, f) == size;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool ReadAreaFile(const std::string& folder, const char* name, BYTE* data, DWORD size, std::string* error) {
  const std::string path = folder + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot read " + path;
    return false;
  }
  std::vector<BYTE> bytes(size + 1u);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (got != size) {
    *error = path + " is not " + std::to_string(size) + " bytes long";
    return false;
  }
  for (DWORD i = 0; i < size; ++i) data[i] = bytes[i];
  return true;
}
