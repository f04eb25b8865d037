// A printer in a fresh store and the renderer loaded by the engine stand-in.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ddi/host.h"
#include "devdata.h"
#include "printsettings/pxldevmode.h"
#include "settings_record.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"

inline std::string DriverPath() { return std::string(MFP_BIN_DIR) + "/libpxlrend.so"; }

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mfp::spool::DeletePrinter(kPrinter);
    mfp::spool::PrinterSetup setup;
    setup.name = kPrinter;
    setup.port = u"FILE:/dev/null";
    setup.driverName = u"PCL XL";
    ASSERT_TRUE(mfp::spool::AddPrinter(setup));
    std::u16string name(kPrinter);
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
    driver_ = mfp::ddi::LoadDriver(DriverPath().c_str());
    ASSERT_NE(driver_, nullptr);
    allocationsBefore_ = mfp::ddi::LiveAllocations();
    surfacesBefore_ = mfp::ddi::LiveSurfaces();
    palettesBefore_ = mfp::ddi::LivePalettes();
  }

  void TearDown() override {
    mfp::ddi::FailAllocationAt(0);
    // Every device the test created is released by now: nothing may be left.
    EXPECT_EQ(mfp::ddi::LiveAllocations(), allocationsBefore_);
    EXPECT_EQ(mfp::ddi::LiveSurfaces(), surfacesBefore_);
    EXPECT_EQ(mfp::ddi::LivePalettes(), palettesBefore_);
    mfp::ddi::UnloadDriver(driver_);
    ClosePrinter(printer_);
    mfp::spool::DeletePrinter(kPrinter);
  }

  void StoreSettings(const PXLDEVMODE& dm) {
    ASSERT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm));
  }

  mfp::ddi::Device* Enable(const DEVMODEW* pdm = nullptr) {
    return mfp::ddi::EnableDevice(driver_, printer_, pdm, kPrinter);
  }

  static const DEVDATA* Dev(const mfp::ddi::Device* d) { return reinterpret_cast<const DEVDATA*>(d->dhpdev); }

  static constexpr const char16_t* kPrinter = u"Test PCL XL";
  HANDLE printer_ = nullptr;
  mfp::ddi::Driver* driver_ = nullptr;
  std::size_t allocationsBefore_ = 0;
  std::size_t surfacesBefore_ = 0;
  std::size_t palettesBefore_ = 0;
};

// A valid record as the user interface would store it: metric A4 in
// country 49 unless changed.
inline PXLDEVMODE StoredRecord() { return A4Record(); }
