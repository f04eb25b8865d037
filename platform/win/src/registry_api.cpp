// The registry entry points over the hive files of registry_store.cpp.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "registry_internal.h"
#include "win/error.h"
#include "win/registry.h"

using namespace mfp::reg;

namespace {

// Every right a handle can carry; Rights never grants a bit outside this mask.
constexpr REGSAM kAllKeyRights = 0x3F;
constexpr REGSAM kMaximumAllowed = 0x02000000;
constexpr REGSAM kGenericAll = 0x10000000;

// What a key handle refers to.
struct KeyRef {
  // A handle stores the key's id rather than a pointer, because each call reloads the hive from
  // disk and only the id survives between loads.
  HiveIndex hive = kMachineHive;
  ULONGLONG id = 0;
  // Fixed when the handle is made; later calls check these bits, not anything in the hive file.
  REGSAM rights = 0;
};

// Maps handle values to key references for the whole process; every access takes lock.
struct HandleTable {
  std::mutex lock;
  std::map<ULONG_PTR, KeyRef> keys;
  // Only ever grows, by 4 per handle, so a closed handle's value is not handed out again by a
  // later open.
  ULONG_PTR next = 0x1000;
};

HandleTable& Handles() {
  // Built on first use; C++ makes this local static's initialization thread-safe.
  static HandleTable table;
  return table;
}

// The key rights a requested access mask grants (generic rights mapped as
// the registry maps them).
REGSAM Rights(REGSAM desired) {
  // Maximum-allowed or generic-all grants every right. Otherwise the key-specific bits pass
  // through, and GENERIC_READ or GENERIC_WRITE add KEY_READ or KEY_WRITE cut to the mask; bits
  // outside the mask, such as standard rights, are dropped.
  if (desired & (kMaximumAllowed | kGenericAll)) return kAllKeyRights;
  REGSAM rights = desired & kAllKeyRights;
  if (desired & GENERIC_READ) rights |= KEY_READ & kAllKeyRights;
  if (desired & GENERIC_WRITE) rights |= KEY_WRITE & kAllKeyRights;
  return rights;
}

LSTATUS Resolve(HKEY key, KeyRef& out) {
  // The two predefined handles are never in the table: they stand for their hive's root with every
  // right.
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
    out.hive = key == HKEY_LOCAL_MACHINE ? kMachineHive : kUserHive;
    out.id = kRootId;
    out.rights = kAllKeyRights;
    return ERROR_SUCCESS;
  }
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.keys.find(reinterpret_cast<ULONG_PTR>(key));
  if (it == table.keys.end()) return ERROR_INVALID_HANDLE;
  // A copy is returned, so the table lock is released before any hive work starts.
  out = it->second;
  return ERROR_SUCCESS;
}

HKEY AddHandle(const KeyRef& ref) {
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  const ULONG_PTR value = table.next;
  table.next += 4;
  table.keys.emplace(value, ref);
  return reinterpret_cast<HKEY>(value);
}

// Splits a path into key names. One trailing backslash is allowed; a
// leading or doubled one is ERROR_BAD_PATHNAME, an overlong name
// ERROR_INVALID_PARAMETER.
LSTATUS SplitPath(LPCSTR path, std::vector<std::string>& parts) {
  // A null or empty path gives no parts, meaning the key the handle already names. "Software\Run\"
  // gives two parts; "\Software" is refused at once, and an empty part between two backslashes is
  // refused too.
  parts.clear();
  if (!path || !*path) return ERROR_SUCCESS;
  std::string_view rest(path);
  if (rest.front() == '\\') return ERROR_BAD_PATHNAME;
  if (rest.back() == '\\') rest.remove_suffix(1);
  while (!rest.empty()) {
    const std::size_t cut = rest.find('\\');
    const std::string_view part = rest.substr(0, cut);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
    parts.emplace_back(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  // More than kMaxDepth parts are refused before any hive is loaded.
  if (parts.size() > static_cast<std::size_t>(kMaxDepth)) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

// The key a reference stands for in a freshly loaded hive.
LSTATUS KeyOf(Hive& hive, const KeyRef& ref, Key** key, Key** parent = nullptr) {
  *key = FindKey(hive.root, ref.id, parent);
  // ERROR_KEY_DELETED when no key in the hive carries the id, as after another handle deleted that
  // key.
  return *key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

bool IsPredefined(HKEY key) { return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER; }

// Copies a value's data under the size protocol shared by RegQueryValueExA
// and RegEnumValueA.
LSTATUS DeliverData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
  // Data without a size is refused, and the type is reported whenever asked. Size always receives
  // the needed byte count; with no data buffer that makes a size query. A 10-byte value with *size
  // 4 gives *size 10 and ERROR_MORE_DATA, copying nothing.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (type) *type = v.type;
  if (!size) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(v.data.size());
  const DWORD room = *size;
  *size = needed;
  if (!data) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  if (needed > 0) std::memcpy(data, v.data.data(), needed);
  return ERROR_SUCCESS;
}

// Copies a name under the character-count protocol of the enumerations.
LSTATUS DeliverName(const std::string& name, LPSTR out, LPDWORD length) {
  if (!out || !length) return ERROR_INVALID_PARAMETER;
  // *length counts room including the zero on the way in and the name without it on the way out:
  // "Run" needs at least 4 and leaves 3. On ERROR_MORE_DATA *length is left as it was.
  if (*length < name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), name.size() + 1);
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM desired, PHKEY result) {
  // A null result is refused; otherwise it is cleared first, so every later failure leaves a null
  // handle.
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  if (LSTATUS status = Resolve(key, ref)) return status;
  std::vector<std::string> parts;
  if (LSTATUS status = SplitPath(subKey, parts)) return status;
  // The store lock spans the load and any save; nothing is cached, so every call sees the hive
  // files as they are now.
  StoreLock lock;
  Hive hive = LoadHive(ref.hive);
  Key* at = nullptr;
  if (LSTATUS status = KeyOf(hive, ref, &at)) return status;
  // Each part is looked up without regard to ASCII case, and an empty path opens a second handle
  // to the same key. The new handle's rights come from desired alone, not from those of the handle
  // it was opened through.
  for (const std::string& part : parts) {
    at = FindSubkey(*at, part);
    if (!at) return ERROR_FILE_NOT_FOUND;
  }
  *result = AddHandle(KeyRef{ref.hive, at->id, Rights(desired)});
  return ERROR_SUCCESS;
}

extern "C" LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*className*/,
                                   DWORD /*options*/, REGSAM desired, LPSECURITY_ATTRIBUTES /*security*/,
                                   PHKEY result, LPDWORD disposition) {
  // subKey must not be null, though it may be empty, which opens the handle's own key.
  if (!result || !subKey) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef ref;
  if (LSTATUS status = Resolve(key, ref)) return status;
  std::vector<std::string> parts;
  if (LSTATUS status = SplitPath(subKey, parts)) return status;
  StoreLock lock;
  Hive hive = LoadHive(ref.hive);
  Key* at = nullptr;
  if (LSTATUS status = KeyOf(hive, ref, &at)) return status;
  bool created = false;
  for (const std::string& part : parts) {
    if (Key* next = FindSubkey(*at, part)) {
      at = next;
      continue;
    }
    // The parent handle's KEY_CREATE_SUB_KEY is checked only before the first missing key; keys
    // made below a fresh key need no further check, and walking through existing keys needs none.
    if (!created && !(ref.rights & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    Key fresh;
    // Ids come from nextId, which is saved with the hive, so a key made again under an old name
    // gets a new id.
    fresh.id = hive.nextId++;
    fresh.name = part;
    at->subkeys.push_back(std::move(fresh));
    at = &at->subkeys.back();
    created = true;
  }
  // The hive is written only when a key was made; if that write fails, no handle is returned.
  if (created && !SaveHive(ref.hive, hive)) return ERROR_CANTWRITE;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = AddHandle(KeyRef{ref.hive, at->id, Rights(desired)});
  return ERROR_SUCCESS;
}

extern "C" LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                                  DWORD size) {
  KeyRef ref;
  if (LSTATUS status = Resolve(key, ref)) return status;
  // Rights are checked before the hive is loaded.
  if (!(ref.rights & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  const std::string name = valueName ? valueName : "";
  // A null name is the default value "". A null data pointer is accepted only with size 0, which
  // stores an empty value.
  if (name.size() > kMaxValueName || size > kMaxValueData || (size > 0 && !data)) return ERROR_INVALID_PARAMETER;
  StoreLock lock;
  Hive hive = LoadHive(ref.hive);
  Key* at = nullptr;
  if (LSTATUS status = KeyOf(hive, ref, &at)) return status;
  Value* v = FindValue(*at, name);
  if (!v) {
    // New values are appended, so enumeration shows values in order of creation.
    at->values.push_back(Value{name, 0, {}});
    v = &at->values.back();
  }
  v->type = type;
  v->data.assign(data, data + size);
  return SaveHive(ref.hive, hive) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

extern "C" LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                                    LPDWORD size) {
  KeyRef ref;
  if (LSTATUS status = Resolve(key, ref)) return status;
  if (!(ref.rights & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  StoreLock lock;
  Hive hive = LoadHive(ref.hive);
  Key* at = nullptr;
  if (LSTATUS status = KeyOf(hive, ref, &at)) return status;
  // A null name asks for the default value "".
  const Value* v = FindValue(*at, valueName ? valueName : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  return DeliverData(*v, type, data, size);
}

extern "C" LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD /*reserved*/,
                                 LPDWORD type, LPBYTE data, LPDWORD size) {
  KeyRef ref;
  if (LSTATUS status = Resolve(key, ref)) return status;
  if (!(ref.rights & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  StoreLock lock;
  Hive hive = LoadHive(ref.hive);
  Key* at = nullptr;
  if (LSTATUS status = KeyOf(hive, ref, &at)) return status;
  // Values are enumerated in stored order; an index past the end ends the enumeration.
  if (index >= at->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = at->values[index];
  // The name goes first; when it does not fit, no type or data is delivered.
  if (LSTATUS status = DeliverName(v.name, name, nameLength)) return status;
  return DeliverData(v, type, data, size);
}

extern "C" LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD /*reserved*/,
                                 LPSTR className, LPDWORD classLength, void* /*lastWriteTime*/) {
  KeyRef ref;
  if (LSTATUS status = Resolve(key, ref)) return status;
  if (!(ref.rights & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  StoreLock lock;
  Hive hive = LoadHive(ref.hive);
  Key* at = nullptr;
  if (LSTATUS status = KeyOf(hive, ref, &at)) return status;
  if (index >= at->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  // Subkeys come in stored order, which is the order they were made in.
  if (LSTATUS status = DeliverName(at->subkeys[index].name, name, nameLength)) return status;
  // Keys carry no class: an empty one is told.
  if (className && classLength && *classLength > 0) {
    className[0] = 0;
    *classLength = 0;
  }
  return ERROR_SUCCESS;
}

extern "C" LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  // subKey must not be null; an empty one names the handle's own key, which is then the key
  // deleted.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  KeyRef ref;
  if (LSTATUS status = Resolve(key, ref)) return status;
  std::vector<std::string> parts;
  if (LSTATUS status = SplitPath(subKey, parts)) return status;
  // An empty path on a predefined handle would name the root and is refused.
  if (parts.empty() && IsPredefined(key)) return ERROR_ACCESS_DENIED;
  StoreLock lock;
  Hive hive = LoadHive(ref.hive);
  Key* parent = nullptr;
  Key* at = nullptr;
  // parent is set only when the handle's key is found below the root; for the root it stays null.
  if (LSTATUS status = KeyOf(hive, ref, &at, &parent)) return status;
  for (const std::string& part : parts) {
    // parent follows one step behind at along the path.
    parent = at;
    at = FindSubkey(*at, part);
    if (!at) return ERROR_FILE_NOT_FOUND;
  }
  // The root has no parent and is never deleted.
  if (!parent || at->id == kRootId) return ERROR_ACCESS_DENIED;
  // Only a key without subkeys can be deleted; its values go with it.
  if (!at->subkeys.empty()) return ERROR_ACCESS_DENIED;
  const ULONGLONG id = at->id;
  // Handles to the deleted key stay in the table; later calls through them get ERROR_KEY_DELETED
  // from KeyOf.
  std::erase_if(parent->subkeys, [id](const Key& k) { return k.id == id; });
  return SaveHive(ref.hive, hive) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

extern "C" LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
  KeyRef ref;
  if (LSTATUS status = Resolve(key, ref)) return status;
  if (!(ref.rights & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  StoreLock lock;
  Hive hive = LoadHive(ref.hive);
  Key* at = nullptr;
  if (LSTATUS status = KeyOf(hive, ref, &at)) return status;
  const std::string name = valueName ? valueName : "";
  const std::size_t before = at->values.size();
  // Names match without regard to ASCII case, and every match is removed.
  std::erase_if(at->values, [&name](const Value& v) { return SameName(v.name, name); });
  if (at->values.size() == before) return ERROR_FILE_NOT_FOUND;
  return SaveHive(ref.hive, hive) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

extern "C" LSTATUS RegCloseKey(HKEY key) {
  // Predefined handles are not in the table, so closing them does nothing.
  if (IsPredefined(key)) return ERROR_SUCCESS;
  HandleTable& table = Handles();
  std::lock_guard<std::mutex> guard(table.lock);
  // An unknown or already closed handle gives ERROR_INVALID_HANDLE.
  return table.keys.erase(reinterpret_cast<ULONG_PTR>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
