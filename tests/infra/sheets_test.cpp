// Two devices of one driver printing at once keep their sheets apart: a
// reset on one is measured against the sheet that device began, whatever
// the other began meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "ddi/host.h"
#include "printsettings/pxldevmode.h"
#include "pxl_pages.h"
#include "pxl_support.h"
#include "settings_record.h"

namespace {

constexpr WORD kTwoUp = 1;

PXLDEVMODE TwoUp(PXLDEVMODE dm) {
  dm.priv.w2Up4Up = kTwoUp;
  return dm;
}

class SheetsTest : public PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    driver_ = mfp::ddi::LoadDriver((std::string(MFP_BIN_DIR) + "/libpxlrend.so").c_str());
    ASSERT_NE(driver_, nullptr);
    // A printer handle carries one job at a time: the second device has its own.
    std::u16string name(kPrinter);
    ASSERT_TRUE(OpenPrinterW(name.data(), &second_, nullptr));
  }
  void TearDown() override {
    if (second_) ClosePrinter(second_);
    mfp::ddi::UnloadDriver(driver_);
    PrinterFixture::TearDown();
  }
  mfp::ddi::Device* Start(HANDLE printer, const PXLDEVMODE& dm, const std::string& out) {
    mfp::ddi::Device* d = mfp::ddi::EnableDevice(driver_, printer, &dm.dm, kPrinter);
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    EXPECT_TRUE(mfp::ddi::EnableSurface(d));
    EXPECT_TRUE(mfp::ddi::StartDoc(d, u"Sheets", Wide(out).c_str()));
    return d;
  }
  static void Page(mfp::ddi::Device* d) {
    EXPECT_TRUE(mfp::ddi::StartPage(d));
    EXPECT_TRUE(mfp::ddi::SendPage(d));
  }
  static std::size_t Sheets(mfp::ddi::Device* d, const std::string& out) {
    EXPECT_TRUE(mfp::ddi::EndDoc(d));
    mfp::ddi::DisableDevice(d);
    return CountPages(MustParse(ReadFileBytes(out)));
  }
  mfp::ddi::Driver* driver_ = nullptr;
  HANDLE second_ = nullptr;
};

TEST_F(SheetsTest, AResetIsMeasuredAgainstTheSheetItsOwnDeviceBegan) {
  const std::string outA = TempPath("sheets-a.prn"), outB = TempPath("sheets-b.prn");
  mfp::ddi::Device* a = Start(printer_, TwoUp(LetterRecord()), outA);
  mfp::ddi::Device* b = Start(second_, TwoUp(A4Record()), outB);
  ASSERT_TRUE(a && b);
  Page(a);  // the first half of a Letter sheet
  Page(b);  // the first half of an A4 sheet on the other device
  // A's paper changes to A4 in mid-sheet: its next page needs a sheet of its
  // own, though the other device's sheet is A4 already.
  const PXLDEVMODE a4 = TwoUp(A4Record());
  a = mfp::ddi::ResetDevice(a, &a4.dm, kPrinter);
  ASSERT_NE(a, nullptr);
  Page(a);
  EXPECT_EQ(Sheets(a, outA), 2u);
  EXPECT_EQ(Sheets(b, outB), 1u);
}

}  // namespace
