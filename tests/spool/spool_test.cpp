/*
 * Checks the printer store and the winspool calls over it. Each test starts from a fresh root with
 * one printer added in SetUp, opens handles to it by name, and reads its fields through
 * GetPrinterW and GetPrinterDriverW with the two-call size protocol, which TwoCalls checks step by
 * step. Other tests cover the stored device-mode record, reconfiguring, names that must stay
 * inside the store, handles that outlive their printer, and per-printer data values, which need
 * administer access to write and read as missing when their files are damaged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "spool/printerstore.h"
#include "spool/winspool.h"
#include "test_env.h"
#include "win/error.h"

namespace {

using mfptest::FreshRoot;

// Name of the printer added in SetUp; lookups elsewhere ignore case.
const std::u16string kName = u"Office Z4200";

// Fills every field the tests read back, so each one can be compared with these values.
mfp::spool::PrinterSetup MakeSetup(const std::u16string& name = kName) {
  mfp::spool::PrinterSetup s;
  s.name = name;
  s.port = u"socket://192.168.1.20:9100";
  s.driverName = u"Z4200 PCL XL";
  s.driverPath = u"/opt/mfp/libpxlrend.so";
  s.configFile = u"/opt/mfp/libpxlui.so";
  s.dataFile = u"/opt/mfp/pxlui.dat";
  s.helpFile = u"/opt/mfp/pxlui.hlp";
  return s;
}

// A device-mode record of dmSize + extra bytes, with a recognisable pattern.
std::vector<BYTE> DevMode(WORD dmSize, WORD extra) {
  // The pattern i*7+3 makes byte positions distinguishable, so a shifted or cut copy fails a
  // memcmp. The size and extra fields of the header are then written over the pattern, so the
  // record declares its own length.
  std::vector<BYTE> bytes(static_cast<std::size_t>(dmSize) + extra);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7 + 3);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = dmSize;
  dm->dmDriverExtra = extra;
  return bytes;
}

class Spool : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    // Every test expects this printer to exist; if adding it fails, the test ends here.
    ASSERT_TRUE(mfp::spool::AddPrinter(MakeSetup()));
  }
  // A nonzero access is passed through PRINTER_DEFAULTSW, while zero passes no defaults at all.
  // The name is copied because OpenPrinterW takes a non-const pointer.
  HANDLE Open(DWORD access = 0, const std::u16string& name = kName) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    std::u16string n = name;
    EXPECT_TRUE(OpenPrinterW(n.data(), &h, access ? &defaults : nullptr));
    return h;
  }
  // Runs the two-call protocol and checks every step of it.
  template <typename Call>
  std::vector<BYTE> TwoCalls(Call call) {
    DWORD needed = 0;
    SetLastError(0);
    // The first call has no buffer, so it must fail and report the size needed.
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Sixteen extra bytes of 0xEE past the needed size guard the write check below.
    std::vector<BYTE> buffer(needed + 16, 0xEE);
    DWORD again = 0;
    SetLastError(0);
    // A buffer one byte short must still fail and report the same size.
    EXPECT_FALSE(call(buffer.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(again, needed);
    EXPECT_TRUE(call(buffer.data(), needed, &again));
    EXPECT_EQ(buffer[needed], 0xEE);  // nothing written past the size given
    // The buffer is trimmed to the needed size, so Inside checks pointers only against the bytes
    // the call was allowed to use.
    buffer.resize(needed);
    return buffer;
  }
  // True when a pointer returned in the buffer points inside it.
  static bool Inside(const std::vector<BYTE>& buffer, const void* p, std::size_t size) {
    // Checks that a pointer and its size lie within the buffer, which the tests require of every
    // string and record the call returns.
    const auto* b = static_cast<const BYTE*>(p);
    return b >= buffer.data() && b + size <= buffer.data() + buffer.size();
  }
  static bool InsideText(const std::vector<BYTE>& buffer, const WCHAR* text) {
    if (!Inside(buffer, text, sizeof(WCHAR))) return false;
    std::size_t n = 0;
    while (Inside(buffer, text + n, sizeof(WCHAR)) && text[n]) ++n;
    return Inside(buffer, text + n, sizeof(WCHAR));
  }
};

TEST_F(Spool, GetPrinterLevel2GivesNamesPortAndStoredRecord) {
  // 220 header bytes plus 200 driver bytes make a 420-byte record.
  const std::vector<BYTE> record = DevMode(220, 200);
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kName, record.data(), static_cast<DWORD>(record.size())));
  HANDLE h = Open(0, u"office z4200");  // names compare without regard to case
  const std::vector<BYTE> buffer =
      TwoCalls([&](LPBYTE b, DWORD n, LPDWORD needed) { return GetPrinterW(h, 2, b, n, needed); });
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  ASSERT_TRUE(InsideText(buffer, info->pPrinterName));
  EXPECT_EQ(std::u16string(info->pPrinterName), kName);
  ASSERT_TRUE(InsideText(buffer, info->pPortName));
  EXPECT_EQ(std::u16string(info->pPortName), u"socket://192.168.1.20:9100");
  EXPECT_EQ(std::u16string(info->pDriverName), u"Z4200 PCL XL");
  // The stored record must come back whole and unchanged inside the same buffer.
  ASSERT_TRUE(Inside(buffer, info->pDevMode, record.size()));
  EXPECT_EQ(0, std::memcmp(info->pDevMode, record.data(), record.size()));
  EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(Spool, StoredRecordIsGivenOnlyWhenComplete) {
  HANDLE h = Open();
  // Reads level 2 into a buffer sized by the first call and returns the record pointer, which is
  // null when no record is given.
  auto devModeOf = [&](std::vector<BYTE>& buffer) -> const DEVMODEW* {
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    buffer.assign(needed, 0);
    EXPECT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
    return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pDevMode;
  };
  std::vector<BYTE> buffer;
  EXPECT_EQ(devModeOf(buffer), nullptr);  // none stored

  std::vector<BYTE> record = DevMode(220, 200);
  std::size_t neededFor420 = 0;
  struct Case {
    std::size_t storedBytes;
    bool given;
  } cases[] = {{420, true}, {419, false}, {300, false}, {71, false}, {430, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedBytes);
    std::vector<BYTE> stored = record;
    stored.resize(c.storedBytes, 0x55);
    ASSERT_TRUE(mfp::spool::SetStoredDevMode(kName, stored.data(), static_cast<DWORD>(stored.size())));
    const DEVMODEW* dm = devModeOf(buffer);
    ASSERT_EQ(dm != nullptr, c.given);
    if (!dm) continue;
    EXPECT_TRUE(Inside(buffer, dm, 420));
    EXPECT_EQ(0, std::memcmp(dm, record.data(), 420));
    // A longer stored record is cut to what its header declares.
    if (neededFor420 == 0) neededFor420 = buffer.size();
    // The 430-byte case must need the same buffer size as the 420-byte one, so its ten extra bytes
    // are not copied.
    EXPECT_EQ(buffer.size(), neededFor420);
  }

  // A damaged file reads as no record.
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kName, record.data(), 420));
  const std::string path = mfp::spool::PrinterFolder(kName) + "/devmode";
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // Changing one byte inside the stored file, at offset 100, is enough to make it read as no
    // record.
    f.seekp(100);
    f.put('\x7F');
  }
  EXPECT_EQ(devModeOf(buffer), nullptr);

  // A null record with zero length removes the stored one.
  ASSERT_TRUE(mfp::spool::SetStoredDevMode(kName, nullptr, 0));  // removed
  EXPECT_EQ(devModeOf(buffer), nullptr);
  ClosePrinter(h);
}

TEST_F(Spool, GetPrinterDriverGivesDataAndHelpFiles) {
  HANDLE h = Open();
  const std::vector<BYTE> two =
      TwoCalls([&](LPBYTE b, DWORD n, LPDWORD needed) { return GetPrinterDriverW(h, nullptr, 2, b, n, needed); });
  const auto* info2 = reinterpret_cast<const DRIVER_INFO_2W*>(two.data());
  ASSERT_TRUE(InsideText(two, info2->pDataFile));
  EXPECT_EQ(std::u16string(info2->pDataFile), u"/opt/mfp/pxlui.dat");
  EXPECT_EQ(std::u16string(info2->pName), u"Z4200 PCL XL");
  EXPECT_EQ(std::u16string(info2->pDriverPath), u"/opt/mfp/libpxlrend.so");

  const std::vector<BYTE> three =
      TwoCalls([&](LPBYTE b, DWORD n, LPDWORD needed) { return GetPrinterDriverW(h, nullptr, 3, b, n, needed); });
  const auto* info3 = reinterpret_cast<const DRIVER_INFO_3W*>(three.data());
  ASSERT_TRUE(InsideText(three, info3->pHelpFile));
  EXPECT_EQ(std::u16string(info3->pHelpFile), u"/opt/mfp/pxlui.hlp");
  EXPECT_EQ(std::u16string(info3->pDataFile), u"/opt/mfp/pxlui.dat");
  EXPECT_EQ(std::u16string(info3->pConfigFile), u"/opt/mfp/libpxlui.so");

  DWORD needed = 0;
  BYTE buffer[8];
  SetLastError(0);
  // Driver level 4 and printer level 1 are not served, and both fail with ERROR_INVALID_LEVEL.
  EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 4, buffer, sizeof buffer, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  SetLastError(0);
  EXPECT_FALSE(GetPrinterW(h, 1, buffer, sizeof buffer, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ClosePrinter(h);
}

TEST_F(Spool, ConfiguringKeepsRecordAndData) {
  // Administer access is needed for the SetPrinterDataW call below.
  HANDLE h = Open(PRINTER_ACCESS_ADMINISTER);
  DWORD value = 7;
  ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"Keep"), REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4),
            static_cast<DWORD>(ERROR_SUCCESS));
  mfp::spool::PrinterSetup s = MakeSetup();
  s.port = u"/tmp/out.prn";
  // Reconfiguring goes through the store, not the handle. The handle opened before still sees the
  // new port, and the value written earlier survives and is found under a name that differs in
  // case.
  ASSERT_TRUE(mfp::spool::ConfigurePrinter(s));
  std::vector<BYTE> buffer(4096);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), 4096, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPortName), u"/tmp/out.prn");
  DWORD type = 0;
  value = 0;
  EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"KEEP"), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(value, 7u);
  ClosePrinter(h);
}

TEST_F(Spool, PrinterNamesAndHandles) {
  // A name that differs only in case counts as the same printer.
  EXPECT_FALSE(mfp::spool::AddPrinter(MakeSetup(u"OFFICE z4200")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
  // An empty name, names with a comma or a backslash, and a 221-character name are refused.
  for (const std::u16string& bad : std::vector<std::u16string>{u"", u"a,b", u"a\\b", std::u16string(221, u'x')}) {
    SetLastError(0);
    EXPECT_FALSE(mfp::spool::AddPrinter(MakeSetup(bad)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  // Names that are not file names stay inside the store.
  ASSERT_TRUE(mfp::spool::AddPrinter(MakeSetup(u"../../Printer / ü")));
  const auto names = mfp::spool::ListPrinters();
  EXPECT_EQ(names.size(), 2u);
  EXPECT_NE(std::find(names.begin(), names.end(), u"../../Printer / ü"), names.end());
  EXPECT_EQ(mfp::spool::PrinterFolder(u"../../Printer / ü").rfind(root_ + "/spool/printers/", 0), 0u);

  HANDLE h = nullptr;
  std::u16string unknown = u"Nobody";
  SetLastError(0);
  EXPECT_FALSE(OpenPrinterW(unknown.data(), &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_FALSE(OpenPrinterW(nullptr, &h, nullptr));

  h = Open();
  // Deleting the printer leaves the handle open but unusable: calls through it fail with
  // ERROR_INVALID_HANDLE, yet it can still be closed once. A second close and a made-up handle
  // fail the same way.
  ASSERT_TRUE(mfp::spool::DeletePrinter(kName));
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));  // its printer is gone
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(ClosePrinter(h));
  SetLastError(0);
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(GetPrinterW(reinterpret_cast<HANDLE>(0x1234), 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

class PrinterData : public Spool {
 protected:
  void SetUp() override {
    Spool::SetUp();
    // Each PrinterData test holds this handle with use and administer access, and Get uses it
    // unless another handle is passed.
    admin_ = Open(PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER);
  }
  void TearDown() override {
    ClosePrinter(admin_);
    Spool::TearDown();
  }
  DWORD Set(const std::u16string& name, DWORD type, const void* data, DWORD size) {
    std::u16string n = name;
    return SetPrinterDataW(admin_, n.data(), type, static_cast<LPBYTE>(const_cast<void*>(data)), size);
  }
  DWORD Get(const std::u16string& name, DWORD* type, void* data, DWORD size, DWORD* needed, HANDLE h = nullptr) {
    std::u16string n = name;
    return GetPrinterDataW(h ? h : admin_, n.data(), type, static_cast<LPBYTE>(data), size, needed);
  }
  HANDLE admin_ = nullptr;
};

TEST_F(PrinterData, ValuesKeepTypeAndSizeAndFollowTheSizeProtocol) {
  const DWORD number = 0xA1B2C3D4;
  const char16_t text[] = u"Draft";
  BYTE binary[128];
  for (int i = 0; i < 128; ++i) binary[i] = static_cast<BYTE>(255 - i);
  struct Case {
    std::u16string name;
    DWORD type;
    const void* data;
    DWORD size;
  } cases[] = {{u"ESN17", REG_SZ, text, sizeof text},
               {u"CPIndices", REG_BINARY, binary, sizeof binary},
               {u"Count", REG_DWORD, &number, 4},
               {u"Empty", REG_BINARY, nullptr, 0}};
  // Four values of different types, one of them empty, are all set before any is read, so the
  // reads also show that the values do not disturb each other.
  for (const Case& c : cases) ASSERT_EQ(Set(c.name, c.type, c.data, c.size), static_cast<DWORD>(ERROR_SUCCESS));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    DWORD type = 99, needed = 0;
    std::vector<BYTE> out(c.size + 8, 0xEE);
    // The too-small check is skipped for the empty value, where size - 1 would wrap around.
    if (c.size > 0) {
      // A buffer one byte short gets ERROR_MORE_DATA with the full size in needed, and the last
      // byte of that buffer stays unwritten. A null buffer gets the same answer.
      EXPECT_EQ(Get(c.name, &type, out.data(), c.size - 1, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
      EXPECT_EQ(needed, c.size);
      EXPECT_EQ(out[c.size - 1], 0xEE);
      EXPECT_EQ(Get(c.name, nullptr, nullptr, 0, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
    }
    EXPECT_EQ(Get(c.name, &type, out.data(), static_cast<DWORD>(out.size()), &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(needed, c.size);
    if (c.size) {
      EXPECT_EQ(0, std::memcmp(out.data(), c.data, c.size));
    }
    // The byte just past the value stays 0xEE, so nothing beyond the value's size is written.
    EXPECT_EQ(out[c.size], 0xEE);
  }
  // Overwriting replaces type and size.
  ASSERT_EQ(Set(u"count", REG_SZ, text, sizeof text), static_cast<DWORD>(ERROR_SUCCESS));
  DWORD type = 0, needed = 0;
  BYTE out[64];
  // Names compare regardless of case, so count and COUNT reach the value first set as Count.
  EXPECT_EQ(Get(u"COUNT", &type, out, sizeof out, &needed), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(needed, sizeof text);
}

TEST_F(PrinterData, MissingDeletedAndDamagedValuesReadAsMissing) {
  DWORD needed = 0, type = 0;
  BYTE out[200];
  EXPECT_EQ(Get(u"WmIndices", &type, out, sizeof out, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Only the first three bytes are given; the other 167 are zero.
  const BYTE record[170] = {1, 2, 3};
  ASSERT_EQ(Set(u"WM1", REG_BINARY, record, sizeof record), static_cast<DWORD>(ERROR_SUCCESS));
  // Delete matches the name regardless of case, and deleting the same value again answers
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(DeletePrinterDataW(admin_, const_cast<LPWSTR>(u"wm1")), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Get(u"WM1", &type, out, sizeof out, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(DeletePrinterDataW(admin_, const_cast<LPWSTR>(u"WM1")), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // Damage the stored file in several ways; each reads as a missing value.
  const std::string path = mfp::spool::PrinterDataPath(kName, u"WM2");
  // The 170-byte value is stored as a 190-byte file, and truncating to 20 leaves the header only,
  // so the header is 20 bytes. The damages cut the file, add a byte, or flip bits at offsets 0, 8
  // and 12, which the labels name magic, type and length, or at 60 in the data.
  struct Damage {
    const char* what;
    std::size_t truncateTo;  // 0: keep the length
    std::size_t flipAt;      // SIZE_MAX: flip nothing
  } damages[] = {{"truncated data", 150, SIZE_MAX}, {"header only", 20, SIZE_MAX}, {"short header", 10, SIZE_MAX},
                 {"data byte", 0, 60},              {"magic", 0, 0},             {"length", 0, 12},
                 {"type", 0, 8},                    {"appended byte", 191, SIZE_MAX}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // The value is written fresh for each damage, so each one starts from a good file.
    ASSERT_EQ(Set(u"WM2", REG_BINARY, record, sizeof record), static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<char> bytes;
    {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(bytes.size(), 190u);
    if (d.truncateTo) bytes.resize(d.truncateTo, 0);
    // XOR with 0x10 flips one bit of the chosen byte.
    if (d.flipAt != SIZE_MAX) bytes[d.flipAt] ^= 0x10;
    {
      std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
      outFile.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(Get(u"WM2", &type, out, sizeof out, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
}

TEST_F(PrinterData, WritingNeedsAdministerAccessAndSaneArguments) {
  HANDLE user = Open();
  const DWORD v = 1;
  std::u16string name = u"X";
  // A handle opened without administer access cannot set or delete values, but it can read them.
  EXPECT_EQ(SetPrinterDataW(user, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&v)), 4),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(DeletePrinterDataW(user, name.data()), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_EQ(Set(u"X", REG_DWORD, &v, 4), static_cast<DWORD>(ERROR_SUCCESS));
  DWORD out = 0, type = 0, needed = 0;
  EXPECT_EQ(Get(u"X", &type, &out, 4, &needed, user), static_cast<DWORD>(ERROR_SUCCESS));  // reading is allowed
  EXPECT_EQ(out, 1u);

  // Each of these is refused: null data with a nonzero size, an empty name, a 300-character name,
  // and a null name.
  EXPECT_EQ(Set(u"Y", REG_BINARY, nullptr, 4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Set(u"", REG_BINARY, &v, 4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Set(std::u16string(300, u'n'), REG_BINARY, &v, 4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetPrinterDataW(admin_, nullptr, REG_DWORD, nullptr, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Value names that are not file names stay inside the printer's folder.
  ASSERT_EQ(Set(u"../../../escape", REG_DWORD, &v, 4), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(Get(u"../../../ESCAPE", &type, &out, 4, &needed), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(mfp::spool::PrinterDataPath(kName, u"../../../escape").rfind(mfp::spool::PrinterFolder(kName) + "/data/", 0),
            0u);
  // A made-up handle fails a read with ERROR_INVALID_HANDLE.
  EXPECT_EQ(Get(u"X", &type, &out, 4, &needed, reinterpret_cast<HANDLE>(0x99)),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ClosePrinter(user);
}

}  // namespace
