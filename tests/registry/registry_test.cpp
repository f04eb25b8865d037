/*
 * Tests of the registry functions on a fresh root. Keys are created, opened, enumerated and
 * deleted under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, and the fixture's helpers store and read
 * REG_SZ text. The cases cover names that match regardless of case but keep the case they were
 * created with, the size protocol of queries, the order in which values are enumerated, and the
 * rules for deleting keys and for handles to deleted keys. They also cover argument and access
 * errors, and the machine hive file with its .bak copy, which is read when the main file is
 * damaged.
 */
#include <cstring>
#include <string>
#include <vector>

#include "fresh_root.h"
#include "win/registry.h"

namespace {

class RegistryTest : public mfptest::FreshRoot {
 protected:
  // Failure is recorded with EXPECT rather than ASSERT, so the test goes on and may receive a null
  // key. The disposition is reported only when a pointer is given.
  HKEY Create(HKEY parent, const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, 0, access, nullptr, &key, disposition), ERROR_SUCCESS)
        << path;
    return key;
  }
  static LSTATUS SetText(HKEY key, const char* name, const char* text) {
    // The size given includes the terminator.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
  }
  // Returns "<missing>" or "<wrong type>" so that expectations can compare plain strings. A value
  // larger than the 256-byte buffer fails the query and reads as "<missing>".
  static std::string QueryText(HKEY key, const char* name) {
    char buffer[256] = {};
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
      return "<missing>";
    return type == REG_SZ ? std::string(buffer) : "<wrong type>";
  }
};

TEST_F(RegistryTest, CreatedKeysAndValuesPersistAndNamesIgnoreCase) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Vendor\\Product", KEY_ALL_ACCESS, &disposition);
  // Only the last key is asked for, yet the Vendor key above it exists afterwards, as its later
  // opening shows.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  EXPECT_EQ(SetText(key, "DisplayName", "Linkway Port"), ERROR_SUCCESS);
  // A null name sets the key's default value, which is read back later under the empty name "".
  EXPECT_EQ(SetText(key, nullptr, "default"), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // A second opening, spelled in another case, sees the same key and values.
  HKEY again = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\vendor\\PRODUCT", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(QueryText(again, "displayname"), "Linkway Port");
  EXPECT_EQ(QueryText(again, ""), "default");
  RegCloseKey(again);

  // The key keeps the case it was created with.
  HKEY vendor = nullptr;
  // A trailing backslash is accepted when opening.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\VENDOR\\", 0, KEY_READ, &vendor), ERROR_SUCCESS);
  char name[32];
  DWORD length = sizeof name;
  // Index 0 returns the subkey's name as it was first spelled, and the length excludes the
  // terminator: "Product" gives 7. Index 1 ends the list because Vendor has a single subkey.
  ASSERT_EQ(RegEnumKeyExA(vendor, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Product");
  EXPECT_EQ(length, 7u);
  length = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(vendor, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(vendor);

  // The two hives are apart.
  HKEY user = nullptr;
  // A failed opening also sets the returned handle to null.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vendor", 0, KEY_READ, &user), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(user, nullptr);
}

TEST_F(RegistryTest, QueryFollowsTheSizeProtocol) {
  HKEY key = Create(HKEY_CURRENT_USER, "Software\\Test");
  const BYTE data[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, data, sizeof data), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // Null data with a size pointer reports the type and size without copying anything.
  EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(size, 5u);

  BYTE small[4] = {9, 9, 9, 9};
  size = sizeof small;
  // A buffer that is too small gets ERROR_MORE_DATA and the needed size, and its bytes are left
  // untouched.
  EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(small[0], 9);  // nothing copied

  BYTE exact[5] = {};
  size = sizeof exact;
  EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, nullptr, exact, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(exact, data, 5), 0);

  // Data without a size pointer is refused.
  EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, nullptr, exact, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // Setting again replaces the value in place.
  ASSERT_EQ(RegSetValueExA(key, "BLOB", 0, REG_DWORD, data, 4), ERROR_SUCCESS);
  // Setting the value again under another case changes its type and size and adds no second value.
  EXPECT_EQ(RegQueryValueExA(key, "blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesEnumerateInTheOrderFirstSet) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Order");
  for (const char* name : {"Zeta", "alpha", "Mid"}) ASSERT_EQ(SetText(key, name, name), ERROR_SUCCESS);
  // Setting "ALPHA" changes the data of "alpha" but keeps that value's spelling and its place in
  // the order.
  ASSERT_EQ(SetText(key, "ALPHA", "changed"), ERROR_SUCCESS);

  std::vector<std::string> names;
  // Enumeration runs until ERROR_NO_MORE_ITEMS; each returned length must equal the name's length
  // without its terminator.
  for (DWORD i = 0;; ++i) {
    char name[16];
    DWORD length = sizeof name;
    char data[16];
    DWORD size = sizeof data;
    const LSTATUS status =
        RegEnumValueA(key, i, name, &length, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(length, std::strlen(name));
    names.push_back(std::string(name) + "=" + data);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta=Zeta", "alpha=changed", "Mid=Mid"}));

  char tiny[4];
  DWORD length = sizeof tiny;  // "Zeta" needs five with its terminator
  // A name buffer that is too small fails with ERROR_MORE_DATA even when no data is asked for.
  EXPECT_EQ(RegEnumValueA(key, 0, tiny, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingKeys) {
  HKEY parent = Create(HKEY_LOCAL_MACHINE, "Uninstall");
  HKEY child = Create(parent, "Product\\Inner");
  RegCloseKey(child);

  // A key that still has a subkey cannot be deleted, and neither can a root given with an empty
  // path.
  EXPECT_EQ(RegDeleteKeyA(parent, "Product"), ERROR_ACCESS_DENIED);  // it still has a subkey
  EXPECT_EQ(RegDeleteKeyA(parent, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);

  HKEY product = nullptr;
  // The handle opened here is used after the deletions to check how a deleted key behaves.
  ASSERT_EQ(RegOpenKeyExA(parent, "product", 0, KEY_ALL_ACCESS, &product), ERROR_SUCCESS);
  // A path of two names, in another case, deletes only the last key named.
  EXPECT_EQ(RegDeleteKeyA(parent, "PRODUCT\\INNER"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(parent, "Product"), ERROR_SUCCESS);

  // A handle to a deleted key stays deleted, even once the name is used again.
  EXPECT_EQ(SetText(product, "x", "y"), ERROR_KEY_DELETED);
  // Creating the same name again makes a new key, and the old handle keeps reporting
  // ERROR_KEY_DELETED.
  RegCloseKey(Create(parent, "Product"));
  EXPECT_EQ(SetText(product, "x", "y"), ERROR_KEY_DELETED);
  // A handle to a deleted key closes once; the second close finds it already invalid.
  EXPECT_EQ(RegCloseKey(product), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(product), ERROR_INVALID_HANDLE);
  RegCloseKey(parent);
}

TEST_F(RegistryTest, BadArgumentsAndAccess) {
  HKEY key = nullptr;
  struct Case {
    const char* path;
    LSTATUS status;
  };
  const std::string longName(256, 'k');
  // A leading backslash and an empty name between two separators are bad paths, and a
  // 256-character name is a bad parameter. Opening and creating give the same status for each
  // case.
  for (const Case& c : {Case{"\\Software", ERROR_BAD_PATHNAME}, Case{"Software\\\\Vendor", ERROR_BAD_PATHNAME},
                        Case{longName.c_str(), ERROR_INVALID_PARAMETER}}) {
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, c.path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              c.status)
        << c.path;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path, 0, KEY_READ, &key), c.status) << c.path;
  }
  // A null result pointer and a handle value that was never issued are refused. Closing a root key
  // succeeds, and the root stays usable by the later creations.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x1234), "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

  // Created with KEY_READ, the handle may neither set values nor create subkeys, though the key
  // itself now exists.
  HKEY readOnly = Create(HKEY_LOCAL_MACHINE, "Locked", KEY_READ);
  EXPECT_EQ(SetText(readOnly, "v", "w"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExA(readOnly, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(readOnly);

  // Reopened with KEY_SET_VALUE only, the same key can be written to but not queried, not even for
  // a size.
  HKEY writeOnly = Create(HKEY_LOCAL_MACHINE, "Locked", KEY_SET_VALUE);
  EXPECT_EQ(SetText(writeOnly, "v", "w"), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(writeOnly, "v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(writeOnly);
}

TEST_F(RegistryTest, DamagedHiveFallsBackToTheLastGoodCopy) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, "Kept");
  // Two sets mean two saves, which leaves a backup one change older, holding "first", while the
  // main file holds "second".
  ASSERT_EQ(SetText(key, "v", "first"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, "v", "second"), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string hive = Path("registry/machine.dat");
  const std::string good = ReadFile(hive);

  // One changed byte anywhere, or a cut file: the backup (one change older) is read.
  for (std::size_t at : {std::size_t{3}, std::size_t{14}, good.size() / 2, good.size() - 1}) {
    // Each damaged copy flips bit 0x40 of one byte. Positions 3, 14, the middle and the last byte
    // all make the next read come from the backup. This needs a hive longer than 14 bytes.
    std::string damaged = good;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
    WriteFile(hive, damaged);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Kept", 0, KEY_READ, &key), ERROR_SUCCESS) << at;
    EXPECT_EQ(QueryText(key, "v"), "first") << at;
    RegCloseKey(key);
  }
  for (std::size_t length : {std::size_t{0}, std::size_t{10}, good.size() - 1}) {
    // Cut files of 0 bytes, 10 bytes and one byte short can still be opened through the backup;
    // here only the opening is checked.
    WriteFile(hive, good.substr(0, length));
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Kept", 0, KEY_READ, &key), ERROR_SUCCESS) << length;
    RegCloseKey(key);
  }

  // Writing over a damaged hive keeps the good backup and works on from it.
  key = Create(HKEY_LOCAL_MACHINE, "Kept");
  // The main file still holds the last cut copy at this point. The write starts from the backup's
  // "first" and adds "w".
  ASSERT_EQ(SetText(key, "w", "third"), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key, "v"), "first");
  EXPECT_EQ(QueryText(key, "w"), "third");
  RegCloseKey(key);

  // Both copies damaged: an empty registry that can be written again.
  WriteFile(hive, "garbage");
  // With both copies unreadable, the key is not found, and the registry starts empty but can be
  // written again.
  WriteFile(hive + ".bak", "garbage");
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Kept", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  key = Create(HKEY_LOCAL_MACHINE, "Fresh");
  EXPECT_EQ(SetText(key, "v", "x"), ERROR_SUCCESS);
  EXPECT_EQ(QueryText(key, "v"), "x");
  RegCloseKey(key);
}

}  // namespace
