// Internals of the registry: the in-memory form of a hive and its file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace mfp::reg {

constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;
constexpr DWORD kMaxValueData = 1u << 20;
constexpr int kMaxDepth = 512;
constexpr ULONGLONG kRootId = 1;

enum HiveIndex { kMachineHive = 0, kUserHive = 1, kHiveCount = 2 };

struct Value {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Every key carries an id unique within its hive, never reused, so that a
// handle to a deleted key is told from one to a key created again later
// under the same name.
struct Key {
  ULONGLONG id = 0;
  std::string name;
  std::vector<Value> values;
  std::vector<Key> subkeys;
};

struct Hive {
  ULONGLONG nextId = kRootId + 1;
  Key root;
  bool mainFileGood = false;  // the hive came from its own file, not the backup
};

// Names compare without regard to ASCII case, as the registry's do.
bool SameName(std::string_view a, std::string_view b);

// Holds the registry's lock file for the life of the object: one reader or
// writer of the hive files at a time, across processes.
class StoreLock {
 public:
  StoreLock();
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_ = -1;
};

// Reads a hive (call with the lock held). A missing file gives an empty
// hive; a damaged one the backup, else an empty hive.
Hive LoadHive(HiveIndex hive);
// Writes a hive whole; false when it could not be written (the old file is
// then untouched).
bool SaveHive(HiveIndex hive, const Hive& data);

// File form of a hive, for the loader and for tests.
std::vector<BYTE> EncodeHive(const Hive& hive);
bool DecodeHive(const BYTE* bytes, std::size_t size, Hive& out);

std::string HivePath(HiveIndex hive);

// Finds the key with `id` below (or at) `from`; null when it is gone.
Key* FindKey(Key& from, ULONGLONG id, Key** parent = nullptr);
Key* FindSubkey(Key& key, std::string_view name);
Value* FindValue(Key& key, std::string_view name);

}  // namespace mfp::reg
