// Surfaces in both render modes, and a device reset in the middle of a job.
#include "engine_fixture.h"

namespace {

using SurfaceTest = EngineTest;

// The stored record is used unchanged, so this is the default render mode: the surface must be a
// device surface in 24-bit format, tied to the device's engine handle.
TEST_F(SurfaceTest, VectorModeDeviceSurface) {
  StoreSettings(StoredRecord());
  mfp::ddi::Device* d = Enable();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(mfp::ddi::EnableSurface(d));
  mfp::ddi::SurfaceInfo info{};
  ASSERT_TRUE(mfp::ddi::QuerySurface(d->hsurf, &info));
  EXPECT_EQ(info.type, static_cast<ULONG>(STYPE_DEVICE));
  EXPECT_EQ(info.format, static_cast<ULONG>(BMF_24BPP));
  EXPECT_EQ(info.size.cx, 4760);
  EXPECT_EQ(info.size.cy, 6814);
  // The surface's owner is the same pointer that Dev() reads as DEVDATA, so the surface and the
  // per-device block are one object.
  EXPECT_EQ(info.owner, reinterpret_cast<DHSURF>(d->dhpdev));
  EXPECT_EQ(info.device, d->hdev);
  EXPECT_EQ(info.hooks, 0x57Bu);
  ULONG mode = 0, count = 0;
  // A null colour buffer with zero entries asks only for the palette mode.
  ASSERT_TRUE(mfp::ddi::QueryPalette(d->devInfo.hpalDefault, &mode, nullptr, 0, &count));
  EXPECT_EQ(mode, static_cast<ULONG>(PAL_RGB));
  EXPECT_EQ(Dev(d)->gs.wFontNumber, 0x4000);
  // The device must be disabled inside the test, because TearDown expects the live allocation,
  // surface and palette counts to be back at their SetUp values.
  mfp::ddi::DisableDevice(d);
}

// Setting wRenderMode to 1 in the stored record switches the device to raster output: two colours,
// a 1-bpp dither format, an indexed black-and-white palette and a plain bitmap as the page
// surface.
TEST_F(SurfaceTest, RasterModePageBitmap) {
  PXLDEVMODE stored = StoredRecord();
  stored.priv.wRenderMode = 1;
  StoreSettings(stored);
  mfp::ddi::Device* d = Enable();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->gdiInfo.ulNumColors, 2u);
  EXPECT_EQ(d->gdiInfo.ulHTOutputFormat, 0u);
  EXPECT_EQ(d->gdiInfo.ciDevice.Red.x, 6810);
  EXPECT_EQ(d->gdiInfo.ciDevice.MagentaInYellowDye, 248);
  EXPECT_EQ(d->devInfo.iDitherFormat, static_cast<ULONG>(BMF_1BPP));
  EXPECT_EQ(d->devInfo.cxDither, 8);
  // Both entries are preset to 1 so that the checks below see each one overwritten by
  // QueryPalette.
  ULONG mode = 0, count = 0, colors[2] = {1, 1};
  ASSERT_TRUE(mfp::ddi::QueryPalette(d->devInfo.hpalDefault, &mode, colors, 2, &count));
  EXPECT_EQ(mode, static_cast<ULONG>(PAL_INDEXED));
  // ASSERT rather than EXPECT, so entries that were not returned are never compared.
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(colors[0], 0x000000u);
  EXPECT_EQ(colors[1], 0xFFFFFFu);

  ASSERT_TRUE(mfp::ddi::EnableSurface(d));
  mfp::ddi::SurfaceInfo info{};
  ASSERT_TRUE(mfp::ddi::QuerySurface(d->hsurf, &info));
  EXPECT_EQ(info.type, static_cast<ULONG>(STYPE_BITMAP));
  EXPECT_EQ(info.format, static_cast<ULONG>(BMF_1BPP));
  // Example: 4760 pixels need (4760 + 7) / 8 = 595 bytes, which round up to the next multiple of
  // 4, 596.
  EXPECT_EQ(info.delta, ((4760 + 7) / 8 + 3) / 4 * 4) << "top-down rows padded to 32 bits";
  EXPECT_EQ(info.hooks, 0x44Au);
  mfp::ddi::DisableDevice(d);
}

// Each reset builds a new device from the old one. Page count, n-up slot, document name and user
// name must move across, and bSettingsChanged is set only when paper source or paper size differ
// from the device being replaced.
TEST_F(SurfaceTest, ResetCarriesTheJobAndNotesPaperChanges) {
  StoreSettings(StoredRecord());
  mfp::ddi::Device* old = Enable();
  ASSERT_NE(old, nullptr);
  ASSERT_TRUE(mfp::ddi::EnableSurface(old));
  // Dev() returns const, so const_cast is used to plant job state on the old device as if a job
  // were part-way through.
  auto* oldDev = const_cast<DEVDATA*>(Dev(old));
  oldDev->dwPageCount = 3;
  oldDev->dwNupSlot = 2;
  oldDev->szDocName[0] = u'J';
  std::snprintf(oldDev->szUserName, sizeof oldDev->szUserName, "%s", "alice");

  // Same paper and source: nothing changed.
  PXLDEVMODE same = StoredRecord();
  // Each reset is fed the device returned by the previous one, and only the last device is
  // disabled, so the TearDown leak checks pass only if the resets release the devices they
  // replace.
  mfp::ddi::Device* next = mfp::ddi::ResetDevice(old, &same.dm, kPrinter);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(Dev(next)->dwPageCount, 3u);
  EXPECT_EQ(Dev(next)->dwNupSlot, 2u);
  EXPECT_EQ(Dev(next)->szDocName[0], u'J');
  EXPECT_STREQ(Dev(next)->szUserName, "alice");
  EXPECT_EQ(Dev(next)->bSettingsChanged, 0u);

  PXLDEVMODE otherSource = StoredRecord();
  // Only the default source differs from the record the second device was made with.
  otherSource.dm.dmDefaultSource = 1;
  mfp::ddi::Device* third = mfp::ddi::ResetDevice(next, &otherSource.dm, kPrinter);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Dev(third)->bSettingsChanged, 1u);

  PXLDEVMODE otherPaper = StoredRecord();
  // This record also carries the stored default source again, so paper size and source both differ
  // from the third device's record.
  otherPaper.dm.dmPaperSize = 11;
  mfp::ddi::Device* fourth = mfp::ddi::ResetDevice(third, &otherPaper.dm, kPrinter);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(Dev(fourth)->bSettingsChanged, 1u);
  mfp::ddi::DisableDevice(fourth);
}

}  // namespace
