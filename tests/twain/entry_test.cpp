// The source's entry and state machine: its identity, requests in the
// wrong state with their condition codes and failure messages, the open
// latch, foreign applications and the control triplets' fixed answers.
#include "twain_fixture.h"
#include "win/module.h"
#include "copy_value.h"

namespace {

// The source loaded directly, without the manager, for the requests the
// manager would never pass on (state 3, a second application).
class TwainEntry : public TwainTest {
 protected:
  // The module is loaded directly and DS_Entry is looked up by name. app_ gets Id 7 by hand
  // because no manager assigns one.
  void SetUp() override {
    TwainTest::SetUp();
    module_ = LoadLibraryA(Path("TWAIN_32/mfpscan.ds").c_str());
    ASSERT_NE(module_, nullptr);
    entry_ = reinterpret_cast<DSENTRYPROC>(GetProcAddress(module_, "DS_Entry"));
    ASSERT_NE(entry_, nullptr);
    app_.Id = 7;
    std::strcpy(app_.ProductName, "direct");
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    TwainTest::TearDown();
  }
  // Calls DS_Entry as app_ unless another origin is given, which lets a test pose as a second
  // application.
  TW_UINT16 Direct(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_IDENTITY* origin = nullptr) {
    return entry_(origin ? origin : &app_, dg, dat, msg, data);
  }
  TW_UINT16 DirectCondition() {
    TW_STATUS status{};
    EXPECT_EQ(Direct(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
  }
  // The result of MSG_GET is ignored. The identity gets Id 8 in place of the manager before
  // MSG_OPENDS is sent.
  TW_UINT16 DirectOpen() {
    TW_IDENTITY identity{};
    Direct(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
    identity.Id = 8;
    return Direct(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
  }

  HMODULE module_ = nullptr;
  DSENTRYPROC entry_ = nullptr;
};

TEST_F(TwainEntry, IdentityComesFromTheStringTable) {
  TW_IDENTITY identity{};
  ASSERT_EQ(Direct(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
  // Id stays 0 because no manager has assigned one.
  EXPECT_EQ(mfptest::Copy(identity.Id), 0u);
  EXPECT_EQ(mfptest::Copy(identity.Version.MajorNum), 1);
  EXPECT_EQ(mfptest::Copy(identity.Version.MinorNum), 6);
  EXPECT_EQ(mfptest::Copy(identity.Version.Language), TWLG_USA);
  EXPECT_EQ(mfptest::Copy(identity.Version.Country), TWCY_USA);
  EXPECT_STREQ(identity.Version.Info, "Version 1.00.05 Sep. 19, 2002");
  EXPECT_EQ(mfptest::Copy(identity.ProtocolMajor), 1);
  EXPECT_EQ(mfptest::Copy(identity.ProtocolMinor), 5);
  // 3 is DG_CONTROL | DG_IMAGE.
  EXPECT_EQ(mfptest::Copy(identity.SupportedGroups), 3u);
  EXPECT_STREQ(identity.Manufacturer, " ");
  EXPECT_STREQ(identity.ProductFamily, "Tavoro");
  EXPECT_STREQ(identity.ProductName, kProduct);
}

TEST_F(TwainEntry, RequestsOutOfSequenceFailWithTheirMessage) {
  struct Case {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    const char* message;  // null: silent
  };
  TW_USERINTERFACE ui{FALSE, FALSE, nullptr};
  TW_IMAGEINFO info{};
  TW_SETUPMEMXFER mem{};
  TW_SETUPFILEXFER file{};
  TW_UINT32 group = 0;
  TW_HANDLE handle = nullptr;
  // Common ending added to each prefix, e.g. "General failure in transfer.  " followed by this
  // text.
  const std::string seq = "DG DAT MSG is out of expected sequence.";
  const struct {
    Case c;
    TW_MEMREF data;
  } cases[] = {
      {{DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, "General failure in response to MSG_CLOSEDS.  "}, nullptr},
      {{DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, "General failure in response to MSG_ENABLEDS.  "}, &ui},
      {{DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, "General failure in response to MSG_DISABLEDS.  "}, &ui},
      {{DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET,
        "General failure in response to DAT_SETUPMEMXFER, not supported.  "}, &mem},
      {{DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET,
        "General failure in response to DAT_SETUPFILEXFER, not supported.  "}, &file},
      {{DG_CONTROL, DAT_XFERGROUP, MSG_GET, "General failure in response to DAT_XFERGROUP, not supported.  "},
       &group},
      {{DG_IMAGE, DAT_IMAGEINFO, MSG_GET, "General failure in transfer.  "}, &info},
      {{DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, "General failure in response to DAT_IMAGENATIVEXFER.  "}, &handle},
  };
  // In state 3 every case fails, shows one box with its own prefix and this ending under the
  // product caption, and leaves TWCC_SEQERROR.
  for (const auto& k : cases) {
    ui::ExpectMessageBox(IDOK, k.c.message + seq, kProduct);
    EXPECT_EQ(Direct(k.c.dg, k.c.dat, k.c.msg, k.data), TWRC_FAILURE) << k.c.message;
    EXPECT_EQ(DirectCondition(), TWCC_SEQERROR) << k.c.message;
  }
  // In state 3 the pending count is still filled.
  TW_PENDINGXFERS pending{0xEEEE, 0};
  ui::ExpectMessageBox(IDOK, "General failure in response to DAT_PENDINGXFER.  " + seq);
  EXPECT_EQ(Direct(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_FAILURE);
  EXPECT_EQ(mfptest::Copy(pending.Count), 0);
  EXPECT_EQ(DirectCondition(), TWCC_SEQERROR);
  // One box per case plus the pending one; the DAT_STATUS calls add none.
  EXPECT_EQ(ui::MessageBoxes().size(), std::size(cases) + 1);
}

TEST_F(TwainEntry, UnknownRequestsAreBadProtocol) {
  TW_IDENTITY identity{};
  ui::ExpectMessageBox(IDOK, "General failure in response to DAT_IDENTITY.  Bad protocol error.");
  // MSG_SET is not accepted for DAT_IDENTITY or DAT_STATUS; each gives a bad-protocol box.
  EXPECT_EQ(Direct(DG_CONTROL, DAT_IDENTITY, MSG_SET, &identity), TWRC_FAILURE);
  EXPECT_EQ(DirectCondition(), TWCC_BADPROTOCOL);
  ui::ExpectMessageBox(IDOK, "General failure in response to DAT_STATUS.  Bad protocol error.");
  TW_STATUS status{};
  EXPECT_EQ(Direct(DG_CONTROL, DAT_STATUS, MSG_SET, &status), TWRC_FAILURE);
  // Unknown groups and argument types fail silently.
  EXPECT_EQ(Direct(0x4, DAT_IDENTITY, MSG_GET, &identity), TWRC_FAILURE);
  EXPECT_EQ(DirectCondition(), TWCC_BADPROTOCOL);
  EXPECT_EQ(Direct(DG_IMAGE, 0x0109, MSG_GET, &identity), TWRC_FAILURE);
  EXPECT_EQ(DirectCondition(), TWCC_BADPROTOCOL);
  // DAT_PARENT is refused without a box.
  EXPECT_EQ(Direct(DG_CONTROL, DAT_PARENT, MSG_GET, &identity), TWRC_FAILURE);
  // Only the two boxes from the MSG_SET requests appear.
  EXPECT_EQ(ui::MessageBoxes().size(), 2u);
  // Requests without their record fail instead of writing through null.
  EXPECT_EQ(Direct(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
}

// The open latch: once opened, the loaded source never opens again; the
// refusal sets no condition code and shows nothing.
TEST_F(TwainEntry, ASecondOpenWhileLoadedFailsAtOnce) {
  ASSERT_EQ(DirectOpen(), TWRC_SUCCESS);
  EXPECT_EQ(Direct(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(DirectOpen(), TWRC_FAILURE);
  // The latched refusal leaves TWCC_SUCCESS as the condition code.
  EXPECT_EQ(DirectCondition(), TWCC_SUCCESS);
  EXPECT_TRUE(ui::MessageBoxes().empty());
  TW_USERINTERFACE ui{FALSE, FALSE, nullptr};
  ui::ExpectMessageBox(IDOK, "General failure in response to MSG_ENABLEDS.  DG DAT MSG is out of expected sequence.");
  // The refused open leaves the source in state 3, so enabling is out of sequence.
  EXPECT_EQ(Direct(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE) << "still state 3";
}

TEST_F(TwainEntry, AnotherApplicationIsNotServed) {
  ASSERT_EQ(DirectOpen(), TWRC_SUCCESS);
  TW_IDENTITY other = app_;
  other.Id = 99;
  TW_IDENTITY identity{};
  // Id 99 is not the opener's Id 7, so the source returns TWRC_NOTDSEVENT and leaves the record
  // untouched.
  EXPECT_EQ(Direct(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity, &other), TWRC_NOTDSEVENT);
  EXPECT_EQ(mfptest::Copy(identity.ProductName[0]), '\0') << "nothing done";
  TW_USERINTERFACE ui{FALSE, FALSE, nullptr};
  EXPECT_EQ(Direct(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui, &other), TWRC_NOTDSEVENT);
  // The original application can still close the source.
  EXPECT_EQ(Direct(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
}

class TwainStates : public TwainTest {};

TEST_F(TwainStates, ControlTripletsAnswerTheirFixedValues) {
  OpenSource();
  TW_SETUPMEMXFER mem{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GETDEFAULT, &mem), TWRC_SUCCESS);
  EXPECT_EQ(mfptest::Copy(mem.MinBufSize), 3648u);
  EXPECT_EQ(mfptest::Copy(mem.MaxBufSize), 65535u);
  EXPECT_EQ(mfptest::Copy(mem.Preferred), 65000u);
  TW_SETUPFILEXFER file{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &file), TWRC_SUCCESS);
  EXPECT_STREQ(file.FileName, "TWAIN.TMP");
  EXPECT_EQ(mfptest::Copy(file.Format), TWFF_BMP);
  file.Format = TWFF_TIFF;
  // Only TWFF_BMP is accepted; asking for TIFF fails with TWCC_BUMMER.
  EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BUMMER);
  TW_UINT32 group = 0;
  ASSERT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
  // DAT_XFERGROUP reports DG_IMAGE alone.
  EXPECT_EQ(group, DG_IMAGE);

  // The layout follows the paper of the profile (A4L: 8.26 x 11.70 inch);
  // the default is the A4 frame; MSG_SET changes nothing.
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
  EXPECT_EQ(mfptest::Copy(layout.Frame.Right.Whole), 8);
  // The fraction parts are compared through the hundredths helper, so both sides use the same
  // conversion.
  EXPECT_EQ(mfptest::Copy(layout.Frame.Right.Frac),mfptest::Copy(TwainFix32FromHundredths(827).Frac));
  EXPECT_EQ(mfptest::Copy(layout.Frame.Bottom.Whole), 11);
  EXPECT_EQ(mfptest::Copy(layout.Frame.Bottom.Frac),mfptest::Copy(TwainFix32FromHundredths(1173).Frac));
  TW_IMAGELAYOUT wanted = layout;
  wanted.Frame.Right = TwainFix32(4);
  // MSG_SET reports success, yet GETCURRENT still returns the paper's frame.
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &wanted), TWRC_SUCCESS);
  TW_IMAGELAYOUT after{};
  Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETCURRENT, &after);
  EXPECT_EQ(mfptest::Copy(after.Frame.Right.Whole), 8);
}

// DAT_IMAGEINFO before the image is ready (state 5, the dialog open).
TEST_F(TwainStates, ImageInfoWithTheDialogOpenIsOutOfSequence) {
  OpenSource();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS);
  TW_IMAGEINFO info{};
  ui::ExpectMessageBox(IDOK, "General failure in transfer.  DG DAT MSG is out of expected sequence.", kProduct);
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_SEQERROR);
  ui::ExpectMessageBox(IDOK, "General failure in response to MSG_ENABLEDS.  DG DAT MSG is out of expected sequence.");
  // A second enable while in state 5 is out of sequence.
  EXPECT_EQ(Enable(true), TWRC_FAILURE);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  // Enabling without the interface sends MSG_XFERREADY at once, making DAT_IMAGEINFO valid.
  EXPECT_EQ(Enable(false), TWRC_SUCCESS) << "state 4 again";
  EXPECT_EQ(mfptest::Copy(g_delivered.messages), std::vector<TW_UINT16>{MSG_XFERREADY});
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  // Pixels are the paper size in hundredths of an inch times 200 dpi, using integer division:
  // 200*826/100 = 1652 wide and 200*1170/100 = 2340 long.
  EXPECT_EQ(mfptest::Copy(info.ImageWidth), 200 * 826 / 100);
  EXPECT_EQ(mfptest::Copy(info.ImageLength), 200 * 1170 / 100);
  EXPECT_EQ(mfptest::Copy(info.XResolution.Whole), 200);
  EXPECT_EQ(mfptest::Copy(info.BitsPerPixel), 1);
  EXPECT_EQ(mfptest::Copy(info.BitsPerSample[0]), 1);
  // With the default B/W mode, images have one bit per pixel.
  EXPECT_EQ(mfptest::Copy(info.PixelType), TWPT_BW);
}

}  // namespace
