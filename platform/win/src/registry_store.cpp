// The registry's hive files.
//
// Layout, little-endian:
//   0   8 bytes  "MFPHIVE" 0x1A
//   8   DWORD    format version, 1
//   12  DWORD    payload length n
//   16  DWORD    FNV-1a checksum of the payload
//   20  8 bytes  the next key id to hand out
//   28  n bytes  payload: the root key record
// Key record:   8 bytes id, WORD name length, name, DWORD value count,
//               values, DWORD subkey count, subkey records
// Value record: WORD name length, name, DWORD type, DWORD data length, data
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ascii_case.h"
#include "registry_internal.h"
#include "win/replace_file.h"
#include "win/windir.h"

namespace mfp::reg {
namespace {

constexpr BYTE kMagic[8] = {'M', 'F', 'P', 'H', 'I', 'V', 'E', 0x1A};
constexpr DWORD kVersion = 1;
constexpr std::size_t kHeaderSize = 28;
// Hives larger than this are refused as damaged rather than read.
constexpr std::size_t kMaxHiveFile = 64u << 20;
// The smallest records, used to bound counts by the bytes left.
constexpr std::size_t kMinKeyRecord = 8 + 2 + 4 + 4;
constexpr std::size_t kMinValueRecord = 2 + 4 + 4;

DWORD Fnv1a(const BYTE* data, std::size_t size) {
  DWORD hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

void Put16(std::vector<BYTE>& out, std::size_t v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void Put64(std::vector<BYTE>& out, ULONGLONG v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void PutBytes(std::vector<BYTE>& out, const void* data, std::size_t size) {
  const auto* p = static_cast<const BYTE*>(data);
  out.insert(out.end(), p, p + size);
}

void EncodeKey(std::vector<BYTE>& out, const Key& key) {
  Put64(out, key.id);
  Put16(out, key.name.size());
  PutBytes(out, key.name.data(), key.name.size());
  Put32(out, static_cast<DWORD>(key.values.size()));
  for (const Value& v : key.values) {
    Put16(out, v.name.size());
    PutBytes(out, v.name.data(), v.name.size());
    Put32(out, v.type);
    Put32(out, static_cast<DWORD>(v.data.size()));
    PutBytes(out, v.data.data(), v.data.size());
  }
  Put32(out, static_cast<DWORD>(key.subkeys.size()));
  for (const Key& sub : key.subkeys) EncodeKey(out, sub);
}

// A bounds-checked reader over the payload: every read either succeeds
// whole or marks the reader failed.
struct Reader {
  const BYTE* p;
  std::size_t left;
  bool ok = true;

  bool Take(std::size_t n, const BYTE** where) {
    if (!ok || n > left) return ok = false;
    *where = p;
    p += n;
    left -= n;
    return true;
  }
  ULONGLONG Le(std::size_t n) {
    const BYTE* b = nullptr;
    if (!Take(n, &b)) return 0;
    ULONGLONG v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<ULONGLONG>(b[i]) << (8 * i);
    return v;
  }
  bool Text(std::size_t n, std::string& out) {
    const BYTE* b = nullptr;
    if (!Take(n, &b)) return false;
    out.assign(reinterpret_cast<const char*>(b), n);
    return true;
  }
};

bool DecodeKey(Reader& in, Key& key, int depth, bool isRoot) {
  if (depth > kMaxDepth) return false;
  key.id = in.Le(8);
  const std::size_t nameLength = in.Le(2);
  if (!in.ok || nameLength > kMaxKeyName || !in.Text(nameLength, key.name)) return false;
  if (isRoot ? !key.name.empty() : (key.name.empty() || key.name.find('\\') != std::string::npos)) return false;
  const std::size_t valueCount = in.Le(4);
  if (!in.ok || valueCount > in.left / kMinValueRecord) return false;
  key.values.resize(valueCount);
  for (Value& v : key.values) {
    const std::size_t n = in.Le(2);
    if (!in.ok || n > kMaxValueName || !in.Text(n, v.name)) return false;
    v.type = static_cast<DWORD>(in.Le(4));
    const std::size_t size = in.Le(4);
    const BYTE* data = nullptr;
    if (!in.ok || size > kMaxValueData || !in.Take(size, &data)) return false;
    v.data.assign(data, data + size);
  }
  const std::size_t subCount = in.Le(4);
  if (!in.ok || subCount > in.left / kMinKeyRecord) return false;
  key.subkeys.resize(subCount);
  for (Key& sub : key.subkeys) {
    if (!DecodeKey(in, sub, depth + 1, false)) return false;
  }
  return in.ok;
}

// Ids must be unique and below the next id, or handles could reach the
// wrong key; names must be unique among siblings.
bool Consistent(const Key& key, ULONGLONG nextId, std::vector<ULONGLONG>& seen) {
  if (key.id == 0 || key.id >= nextId) return false;
  seen.push_back(key.id);
  for (std::size_t i = 0; i < key.subkeys.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j)
      if (SameName(key.subkeys[i].name, key.subkeys[j].name)) return false;
    if (!Consistent(key.subkeys[i], nextId, seen)) return false;
  }
  for (std::size_t i = 0; i < key.values.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (SameName(key.values[i].name, key.values[j].name)) return false;
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<BYTE>& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kMaxHiveFile;
  if (ok) {
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ok = got == out.size();
  }
  close(fd);
  return ok;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string Folder() { return mfp::WindowsRoot() + "/registry"; }

Hive EmptyHive() {
  Hive hive;
  hive.root.id = kRootId;
  return hive;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) { return SameAsciiName(a, b); }

std::string HivePath(HiveIndex hive) { return Folder() + (hive == kMachineHive ? "/machine.dat" : "/user.dat"); }

StoreLock::StoreLock() {
  mfp::MakeDirs(Folder());
  fd_ = open((Folder() + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ >= 0) {
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

std::vector<BYTE> EncodeHive(const Hive& hive) {
  std::vector<BYTE> payload;
  EncodeKey(payload, hive.root);
  std::vector<BYTE> out(kMagic, kMagic + 8);
  Put32(out, kVersion);
  Put32(out, static_cast<DWORD>(payload.size()));
  Put32(out, Fnv1a(payload.data(), payload.size()));
  Put64(out, hive.nextId);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

bool DecodeHive(const BYTE* bytes, std::size_t size, Hive& out) {
  if (size < kHeaderSize || std::memcmp(bytes, kMagic, 8) != 0) return false;
  Reader header{bytes + 8, kHeaderSize - 8};
  const DWORD version = static_cast<DWORD>(header.Le(4));
  const std::size_t length = header.Le(4);
  const DWORD checksum = static_cast<DWORD>(header.Le(4));
  const ULONGLONG nextId = header.Le(8);
  if (version != kVersion || length != size - kHeaderSize ||
      checksum != Fnv1a(bytes + kHeaderSize, length)) {
    return false;
  }
  Hive hive;
  hive.nextId = nextId;
  Reader in{bytes + kHeaderSize, length};
  if (!DecodeKey(in, hive.root, 0, true) || in.left != 0 || hive.root.id != kRootId) return false;
  std::vector<ULONGLONG> ids;
  if (!Consistent(hive.root, nextId, ids)) return false;
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return false;
  out = std::move(hive);
  return true;
}

Hive LoadHive(HiveIndex index) {
  const std::string path = HivePath(index);
  std::vector<BYTE> bytes;
  Hive hive;
  if (ReadWholeFile(path, bytes) && DecodeHive(bytes.data(), bytes.size(), hive)) {
    hive.mainFileGood = true;
    return hive;
  }
  if (ReadWholeFile(path + ".bak", bytes) && DecodeHive(bytes.data(), bytes.size(), hive)) return hive;
  return EmptyHive();
}

bool SaveHive(HiveIndex index, const Hive& hive) {
  const std::string path = HivePath(index);
  if (!mfp::MakeDirs(Folder())) return false;
  const std::vector<BYTE> bytes = EncodeHive(hive);
  // The current file becomes the backup only when it was good: a damaged
  // file must never replace the last good copy. The backup is a second
  // name of the current file, so it is right whether or not the new one
  // lands.
  if (hive.mainFileGood && Exists(path)) {
    const std::string backup = path + ".bak";
    unlink(backup.c_str());
    if (link(path.c_str(), backup.c_str()) != 0) {
      // No backup this time; the new file is still written atomically.
    }
  }
  mfp::win::ReplaceOptions options;
  options.newMode = 0644;
  return mfp::win::ReplaceFileWith(path, bytes.data(), bytes.size(), options) == 0;
}

Key* FindKey(Key& from, ULONGLONG id, Key** parent) {
  if (from.id == id) return &from;
  for (Key& sub : from.subkeys) {
    if (sub.id == id) {
      if (parent) *parent = &from;
      return &sub;
    }
    if (Key* found = FindKey(sub, id, parent)) return found;
  }
  return nullptr;
}

Key* FindSubkey(Key& key, std::string_view name) {
  for (Key& sub : key.subkeys)
    if (SameName(sub.name, name)) return &sub;
  return nullptr;
}

Value* FindValue(Key& key, std::string_view name) {
  for (Value& v : key.values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

}  // namespace mfp::reg
