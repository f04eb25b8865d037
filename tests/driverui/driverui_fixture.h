// A printer of the store with the PCL XL driver, the interface library and
// its data file, in a Windows root of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driverui/entries.h"
#include "driverui/storage.h"
#include "fresh_root.h"
#include "printsettings/pxldevmode.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"
#include "win/error.h"

class DriverUiTest : public mfptest::FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    AddTestPrinter(std::string(MFP_BIN_DIR) + "/pxlui.dat");
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    mfp::spool::DeletePrinter(kPrinter);
    FreshRoot::TearDown();
  }

  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

  // (Re)creates the printer with `dataFile` as its data file and opens it.
  void AddTestPrinter(const std::string& dataFile) {
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
    mfp::spool::DeletePrinter(kPrinter);
    outPath_ = Path("job.prn");
    mfp::spool::PrinterSetup setup;
    setup.name = kPrinter;
    setup.port = Wide("FILE:" + outPath_);
    setup.driverName = u"PCL XL";
    setup.driverPath = Wide(std::string(MFP_BIN_DIR) + "/libpxlrend.so");
    setup.configFile = Wide(std::string(MFP_BIN_DIR) + "/libpxlui.so");
    setup.dataFile = Wide(dataFile);
    ASSERT_TRUE(mfp::spool::AddPrinter(setup));
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &admin));
  }

  // The driver defaults, as the library gives them.
  PXLDEVMODE Defaults() {
    PXLDEVMODE dm{};
    LONG size = sizeof dm;
    EXPECT_TRUE(DrvConvertDevMode(const_cast<LPWSTR>(kPrinter), nullptr, &dm.dm, &size, CDM_DRIVER_DEFAULT));
    return dm;
  }

  // Stores `dm` as the printer's default settings record.
  void StoreSettings(const PXLDEVMODE& dm) { ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm)); }

  // The raw bytes of a printer data value, empty when missing.
  std::string RawValue(const char16_t* name) {
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
    std::string bytes(needed, '\0');
    if (needed == 0 ||
        GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(bytes.data()), needed,
                        &needed) != ERROR_SUCCESS) {
      return {};
    }
    return bytes;
  }
  void SetValue(const char16_t* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), type,
                              static_cast<LPBYTE>(const_cast<void*>(data)), size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  public:
  static constexpr const char16_t* kPrinter = u"Driver UI Test";

 protected:
  HANDLE printer_ = nullptr;
  std::string outPath_;
};
