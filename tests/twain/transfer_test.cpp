// Scans through the source manager against the simulated machine: native,
// memory and file transfer, the profile's settings in the scan command,
// pending transfers with the document feeder, a jam mid-feed, the port
// search and scan failures.
#include <sys/stat.h>

#include "twain_fixture.h"
#include "copy_value.h"

namespace {

constexpr BYTE kScanCommand = 0x09;

class TwainTransfer : public TwainTest {
 protected:
  // The data bytes of the scan commands the machine received.
  std::vector<std::vector<BYTE>> ScanCommands() {
    std::vector<std::vector<BYTE>> commands;
    for (const SimRequest& r : SimTakeLog(sim_))
      if (r.bytes.size() == 18 && r.bytes[3] == kScanCommand && r.bytes[5] == 0x0B)
        commands.emplace_back(r.bytes.begin() + 6, r.bytes.begin() + 17);
    return commands;
  }
  void ReadyToTransfer() {
    OpenSource();
    ASSERT_EQ(Enable(false), TWRC_SUCCESS);
    ASSERT_EQ(mfptest::Copy(g_delivered.messages), std::vector<TW_UINT16>{MSG_XFERREADY}) << "sent during MSG_ENABLEDS";
  }
  static bool AllWhite(const BYTE* row, DWORD bytes) {
    for (DWORD i = 0; i < bytes; ++i)
      if (row[i] != 0xFF) return false;
    return true;
  }
};

TEST_F(TwainTransfer, NativeTransferScansWithTheProfilesSettings) {
  WriteProfile("[Tavoro Z4100/Z4200]\nSize=1\nQuality=2\nBright=2\nMode=1\n");
  StartMachine();
  ReadyToTransfer();
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(mfptest::Copy(info.ImageWidth), 300 * 582 / 100);
  EXPECT_EQ(mfptest::Copy(info.ImageLength), 300 * 826 / 100);
  Dib dib;
  ASSERT_EQ(NativeTransfer(&dib), TWRC_XFERDONE);
  EXPECT_EQ(mfptest::Copy(dib.width),mfptest::Copy(info.ImageWidth));
  EXPECT_EQ(mfptest::Copy(dib.height),mfptest::Copy(info.ImageLength));
  EXPECT_EQ(mfptest::Copy(dib.pelsPerMeter), 300 * 10000 / 254);
  const BYTE palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_EQ(std::memcmp(dib.palette, palette, 8), 0);
  const auto commands = ScanCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0][0], 2) << "300 dpi";
  EXPECT_EQ(commands[0][1], 3) << "Dark";
  EXPECT_EQ(commands[0][2], 1) << "Photo";
  EXPECT_EQ(commands[0][4], 9) << "A5L";
  EXPECT_EQ(commands[0][5] | commands[0][6] << 8, 148 * 3 / 2);
  // The chart's lines are on top (the DIB's first row is the scan's first
  // line); the machine sent 120 lines, the rest is white.
  bool black = false;
  for (LONG y = 0; y < 100 && !black; ++y)
    black = !AllWhite(dib.rows.data() + size_t(y) * dib.stride, static_cast<DWORD>(dib.width) / 8);
  EXPECT_TRUE(black);
  for (LONG y = 200; y < dib.height; y += 97)
    EXPECT_TRUE(AllWhite(dib.rows.data() + size_t(y) * dib.stride, static_cast<DWORD>(dib.width) / 8)) << y;
  // The source stays in state 6: another transfer scans a new page.
  TW_UINT16 count = 0;
  EXPECT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
}

// Pages wait in the feeder: each transfer reports one more pending until
// the feeder is empty; a jam stops the third page with its message.
TEST_F(TwainTransfer, FeederPagesAndAJamMidFeed) {
  StartMachine(ShortPage(), 2, true);
  ReadyToTransfer();
  Dib first, second;
  TW_UINT16 count = 0;
  ASSERT_EQ(NativeTransfer(&first), TWRC_XFERDONE);
  EXPECT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(NativeTransfer(&second), TWRC_XFERDONE);
  EXPECT_EQ(mfptest::Copy(second.rows),mfptest::Copy(first.rows)) << "the same chart again";
  EXPECT_EQ(Pending(MSG_GET, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 1);

  SetMachineStatus(true, true);
  ui::ExpectMessageBox(IDOK, "Document JAM on machine", kProduct);
  Dib third;
  EXPECT_EQ(NativeTransfer(&third), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
  EXPECT_EQ(ui::MessageBoxes().back().type & 0xF0, static_cast<UINT>(MB_ICONSTOP));

  // Cleared and the last sheet fed: nothing pending after it.
  SetMachineStatus(false, false);
  ASSERT_EQ(NativeTransfer(&third), TWRC_XFERDONE);
  EXPECT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ScanCommands().size(), 3u) << "the jammed page sent no scan command";
}

TEST_F(TwainTransfer, ATransferCountOfOneStopsAfterThePage) {
  StartMachine(ShortPage(), 2, true);
  OpenSource();
  ASSERT_EQ(SetCap(CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
  ASSERT_EQ(Enable(false), TWRC_SUCCESS);
  Dib dib;
  ASSERT_EQ(NativeTransfer(&dib), TWRC_XFERDONE);
  EXPECT_EQ(mfptest::Copy(GetCap(CAP_XFERCOUNT, MSG_GETCURRENT).items[0]), 0u);
  TW_UINT16 count = 9;
  EXPECT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0) << "documents remain in the feeder, but one image was asked";
}

// Strips in the application's buffer and in the source's own one carry the
// same rows as the native transfer.
TEST_F(TwainTransfer, MemoryTransferInStrips) {
  StartMachine();
  ReadyToTransfer();
  Dib native;
  ASSERT_EQ(NativeTransfer(&native), TWRC_XFERDONE);
  const DWORD stride = native.stride;

  // A buffer smaller than a row moves nothing.
  std::vector<BYTE> buffer(stride * 50 + 3);
  TW_IMAGEMEMXFER xfer{};
  xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, stride - 1, buffer.data()};
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BUMMER);

  std::vector<BYTE> rows;
  TW_UINT16 rc = TWRC_SUCCESS;
  for (int call = 0; rc == TWRC_SUCCESS && call < 1000; ++call) {
    xfer = TW_IMAGEMEMXFER{};
    xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
    rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
    EXPECT_EQ(mfptest::Copy(xfer.YOffset * stride), rows.size());
    EXPECT_EQ(mfptest::Copy(xfer.BytesPerRow), stride);
    EXPECT_EQ(mfptest::Copy(xfer.Columns), static_cast<TW_UINT32>(native.width));
    EXPECT_EQ(mfptest::Copy(xfer.BytesWritten), xfer.Rows * stride);
    EXPECT_LE(mfptest::Copy(xfer.Rows), 50u);
    rows.insert(rows.end(), buffer.begin(), buffer.begin() + xfer.BytesWritten);
    if (rc == TWRC_SUCCESS) {
      EXPECT_EQ(Condition(), TWCC_BUMMER) << "set at every memory call";
    }
  }
  EXPECT_EQ(rc, TWRC_XFERDONE);
  EXPECT_EQ(rows,mfptest::Copy(native.rows));

  // The source's own block, handed back as a handle; a later call that
  // claims a larger length still gets no more than the block holds.
  rows.clear();
  rc = TWRC_SUCCESS;
  for (int call = 0; rc == TWRC_SUCCESS && call < 1000; ++call) {
    xfer = TW_IMAGEMEMXFER{};
    const TW_UINT32 length = call == 0 ? stride * 40 : stride * 400;
    xfer.Memory = TW_MEMORY{TWMF_DSOWNS | TWMF_HANDLE, length, nullptr};
    rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
    EXPECT_LE(mfptest::Copy(xfer.Rows), 40u);
    const auto handle = static_cast<HGLOBAL>(xfer.Memory.TheMem);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GlobalSize(handle), stride * 40 + 10u);
    const auto* data = static_cast<const BYTE*>(GlobalLock(handle));
    rows.insert(rows.end(), data, data + xfer.BytesWritten);
    GlobalUnlock(handle);
  }
  EXPECT_EQ(rows,mfptest::Copy(native.rows));
}

TEST_F(TwainTransfer, FileTransferWritesABmpOrFailsWithADiskError) {
  StartMachine();
  ReadyToTransfer();
  TW_SETUPFILEXFER setup{};
  const std::string path = Path("page.bmp");
  std::strcpy(setup.FileName, path.c_str());
  setup.Format = TWFF_BMP;
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  WriteFile(path, std::string(100000, 'x'));  // replaced, not appended to
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
  const std::string file = ReadFile(path);
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  const size_t stride = ((static_cast<size_t>(info.ImageWidth) + 31) / 32) * 4;
  ASSERT_EQ(file.size(), 62 + stride * static_cast<size_t>(info.ImageLength));
  EXPECT_EQ(file.substr(0, 2), "BM");
  DWORD size = 0, offBits = 0;
  std::memcpy(&size, file.data() + 2, 4);
  std::memcpy(&offBits, file.data() + 10, 4);
  EXPECT_EQ(size, file.size());
  EXPECT_EQ(offBits, 62u);

  const std::string bad = Path("no/such/folder/page.bmp");
  std::strcpy(setup.FileName, bad.c_str());
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  ui::ExpectMessageBox(IDOK, "General failure in response to DAT_IMAGEFILEXFER.  Disk access (or write) error.",
                       kProduct);
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(Condition(), 7);
}

// A machine that asks for Modified Huffman gets a scan command for it, and
// its page decodes to the same picture as the JBIG one.
TEST_F(TwainTransfer, AModifiedHuffmanMachineIsAskedForItsCoding) {
  StartMachine(ShortPage());
  ReadyToTransfer();
  Dib jbig;
  ASSERT_EQ(NativeTransfer(&jbig), TWRC_XFERDONE);
  SimImage image;
  SimGetImage(sim_, &image);
  SimSetScanStatus(image.machineRecord, false, false, false, false);
  SimSetImage(sim_, image);
  Dib mh;
  ASSERT_EQ(NativeTransfer(&mh), TWRC_XFERDONE);
  const auto commands = ScanCommands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0][3], 3) << "JBIG";
  EXPECT_EQ(commands[1][3], 0) << "Modified Huffman";
  EXPECT_TRUE(mh.rows == jbig.rows);
}

// The profile says COM2; the machine answers on COM3, which the profile
// keeps when the source closes.
TEST_F(TwainTransfer, ThePortSearchFindsTheMachineAndTheProfileKeepsIt) {
  WriteProfile("[Tavoro Z4100/Z4200]\nPort=1\n");
  SetCom(2, "/nonexistent/tty");
  StartMachine(ShortPage(), 3);
  ReadyToTransfer();
  Dib dib;
  ASSERT_EQ(NativeTransfer(&dib), TWRC_XFERDONE);
  CloseSource();
  EXPECT_NE(Profile().find("Port=2"), std::string::npos) << Profile();
}

TEST_F(TwainTransfer, ScanFailuresShowTheirMessageAndFailTheTransfer) {
  ReadyToTransfer();
  ui::ExpectMessageBox(IDOK, "Scanner not ready, please check !", kProduct);
  Dib dib;
  EXPECT_EQ(NativeTransfer(&dib), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);

  SimScanner busy = ShortPage();
  busy.refuseCode = 5;
  StartMachine(busy);
  ui::ExpectMessageBox(IDOK, "Scanner Busy", kProduct);
  TW_IMAGEMEMXFER xfer{};
  std::vector<BYTE> buffer(65000);
  xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, 65000, buffer.data()};
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
}

}  // namespace
