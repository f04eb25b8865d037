// A printer of the store with the PCL XL driver and a file port, a printer
// device context on it, and the job read back operator by operator.
#pragma once

#include <string>
#include <vector>

#include "ddi/host.h"
#include "draw_fixture.h"
#include "gdi/printdc.h"

class PrintDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outPath_ = TempPath("printdc.prn");
    std::remove(outPath_.c_str());
    mfp::spool::DeletePrinter(kPrinter);
    mfp::spool::PrinterSetup setup;
    setup.name = kPrinter;
    setup.port = Wide("FILE:" + outPath_);
    setup.driverName = u"PCL XL";
    setup.driverPath = Wide(std::string(MFP_BIN_DIR) + "/libpxlrend.so");
    ASSERT_TRUE(mfp::spool::AddPrinter(setup));
    allocations_ = mfp::ddi::LiveAllocations();
    surfaces_ = mfp::ddi::LiveSurfaces();
  }
  void TearDown() override {
    if (hdc_) DeleteDC(hdc_);
    // The DC gives back the driver's pool memory and every surface it made.
    EXPECT_EQ(mfp::ddi::LiveAllocations(), allocations_);
    EXPECT_EQ(mfp::ddi::LiveSurfaces(), surfaces_);
    mfp::spool::DeletePrinter(kPrinter);
  }

  // A printer DC in `renderMode` with its job and first page started.
  HDC Begin(WORD renderMode) { return Begin(DrawRecord(renderMode)); }
  // The same with the settings record `dm`.
  HDC Begin(const PXLDEVMODE& dm) {
    EXPECT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm));
    hdc_ = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    EXPECT_NE(hdc_, nullptr);
    DOCINFOW info{sizeof(DOCINFOW), u"Printer DC", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(hdc_, &info), 0);
    EXPECT_GT(StartPage(hdc_), 0);
    return hdc_;
  }
  // Ends the page and the job, releases the DC and parses the output.
  void Finish() {
    EXPECT_GT(EndPage(hdc_), 0);
    EXPECT_GT(EndDoc(hdc_), 0);
    EXPECT_TRUE(DeleteDC(hdc_));
    hdc_ = nullptr;
    bytes_ = ReadFileBytes(outPath_);
    job_ = MustParse(bytes_);
  }

  // The operators between BeginPage and EndPage of page `n` (0-based).
  Ops Page(std::size_t n) const { return PageOps(job_, n); }
  static Ops Only(const Ops& ops, pxl::Op code) { return OnlyOps(ops, code); }
  // The number of pages of the job.
  std::size_t PageCount() const { return CountPages(job_); }
  // The operator names of `ops`, as one text.
  static std::string Names(const Ops& ops) { return OpNames(ops); }

  static constexpr const char16_t* kPrinter = u"Printer DC Test";
  HDC hdc_ = nullptr;
  std::string outPath_;
  std::size_t allocations_ = 0;
  std::size_t surfaces_ = 0;
  Bytes bytes_;
  pxldump::Job job_;
};
