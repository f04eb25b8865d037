// A printer whose port is a file, the driver loaded by the engine stand-in,
// and helpers to draw on pages and read the job back operator by operator.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "ddi/host.h"
#include "ddi/objects.h"
#include "printsettings/pxldevmode.h"
#include "pxl_pages.h"
#include "pxl_support.h"
#include "settings_record.h"

inline PXLDEVMODE DrawRecord(WORD renderMode) {
  PXLDEVMODE dm = A4Record();
  dm.priv.wRenderMode = renderMode;
  return dm;
}

class DrawTest : public PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    driver_ = mfp::ddi::LoadDriver((std::string(MFP_BIN_DIR) + "/libpxlrend.so").c_str());
    ASSERT_NE(driver_, nullptr);
    allocationsBefore_ = mfp::ddi::LiveAllocations();
  }
  void TearDown() override {
    if (device_) mfp::ddi::DisableDevice(device_);
    for (HSURF s : bitmaps_) EngDeleteSurface(s);
    // Image bands, compression buffers, the clip path buffer and the device's
    // heap are all given back.
    EXPECT_EQ(mfp::ddi::LiveAllocations(), allocationsBefore_);
    mfp::ddi::UnloadDriver(driver_);
    PrinterFixture::TearDown();
  }

  // Starts a job and its first page; the page's surface.
  SURFOBJ* Begin(const PXLDEVMODE& dm) {
    EXPECT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm));
    device_ = mfp::ddi::EnableDevice(driver_, printer_, nullptr, kPrinter);
    EXPECT_NE(device_, nullptr);
    EXPECT_TRUE(mfp::ddi::EnableSurface(device_));
    EXPECT_TRUE(mfp::ddi::StartDoc(device_, u"Drawing"));
    EXPECT_TRUE(mfp::ddi::StartPage(device_));
    return mfp::ddi::DeviceSurface(device_);
  }
  void NextPage() {
    EXPECT_TRUE(mfp::ddi::SendPage(device_));
    EXPECT_TRUE(mfp::ddi::StartPage(device_));
  }
  // Ends the job and parses what was written.
  void Finish() {
    EXPECT_TRUE(mfp::ddi::SendPage(device_));
    EXPECT_TRUE(mfp::ddi::EndDoc(device_));
    mfp::ddi::DisableDevice(device_);
    device_ = nullptr;
    bytes_ = ReadFileBytes(outPath_);
    job_ = MustParse(bytes_);
  }

  template <typename F>
  F Entry(ULONG index) {
    return reinterpret_cast<F>(mfp::ddi::DriverEntry(driver_, index));
  }

  // The operators of page `n` (0-based), after its BeginPage and state setup
  // up to its EndPage.
  Ops Page(std::size_t n) const { return PageOps(job_, n); }
  static Ops Only(const Ops& ops, pxl::Op code) { return OnlyOps(ops, code); }
  std::vector<uint8_t> Data(const pxldump::Operator* op) const {
    return std::vector<uint8_t>(bytes_.begin() + op->dataOffset, bytes_.begin() + op->dataOffset + op->dataSize);
  }
  static std::vector<double> Numbers(const pxldump::Operator* op, pxl::Attr a) {
    const auto* attr = op->Find(a);
    return attr ? attr->value.numbers : std::vector<double>{};
  }

  // A top-down bitmap of `format` with the given rows (each `rowBytes` long).
  SURFOBJ* Bitmap(LONG w, LONG h, ULONG format, const std::vector<uint8_t>& rows = {}) {
    HBITMAP hb = EngCreateBitmap({w, h}, 0, format, BMF_TOPDOWN, nullptr);
    EXPECT_NE(hb, nullptr);
    HSURF hs = reinterpret_cast<HSURF>(hb);
    bitmaps_.push_back(hs);
    SURFOBJ* so = EngLockSurface(hs);
    const std::size_t stride = static_cast<std::size_t>(so->lDelta);
    const std::size_t rowBytes = h ? rows.size() / h : 0;
    for (LONG y = 0; y < h && rowBytes; ++y)
      std::memcpy(static_cast<uint8_t*>(so->pvScan0) + y * stride, rows.data() + y * rowBytes, rowBytes);
    return so;
  }

  mfp::ddi::Driver* driver_ = nullptr;
  mfp::ddi::Device* device_ = nullptr;
  std::vector<HSURF> bitmaps_;
  std::size_t allocationsBefore_ = 0;
  Bytes bytes_;
  pxldump::Job job_;
};

using PFN_FillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_StrokePath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
using PFN_LineTo = BOOL (*)(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX);
using PFN_Paint = BOOL (*)(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX);
using PFN_BitBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                            POINTL*, ROP4);
using PFN_StretchBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                                RECTL*, POINTL*, ULONG);
using PFN_CopyBits = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
