// Shared setup of the data source tests: a fresh Windows directory with the
// built source installed in its sources folder, the window system headless,
// the simulated machine on a pseudo-terminal as COM2, and an application
// that talks to the source through the source manager.
#pragma once

#include "copy_value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fresh_root.h"
#include "sim.h"
#include "twain/twain.h"
#include "user/automation.h"
#include "user/user.h"
#include "win/memory.h"

namespace ui = mfp::ui;

// A capability's answer, decoded.
struct CapAnswer {
  // rc starts as a failure, so a GetCap whose call fails returns this value with no items.
  TW_UINT16 rc = TWRC_FAILURE;
  TW_UINT16 conType = 0;
  TW_UINT16 itemType = 0;
  std::vector<TW_UINT32> items;  // one item for a one-value container
  // This is filled only from an enumeration's CurrentIndex; other containers leave it 0.
  TW_UINT32 current = 0;
  TW_UINT32 fallback = 0;        // the default index of an enumeration
};

// Notifications the source manager delivered to the application.
struct Delivered {
  std::vector<TW_UINT16> messages;
};
// An inline variable has one instance across every test file that includes this header. SetUp
// clears it for each test.
inline Delivered g_delivered;

// Every notification is accepted whatever its origin or data group; only the message is kept.
inline TW_UINT16 RecordNotification(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
  g_delivered.messages.push_back(msg);
  return TWRC_SUCCESS;
}

class TwainTest : public mfptest::FreshRoot {
 protected:
  static constexpr const char* kProduct = "Tavoro Z4100/Z4200";

  // Each test gets a fresh root with mfpscan.ds and mfpscan.res copied into TWAIN_32. COM1 to COM4
  // all point at a missing device, so only the port that StartMachine sets can answer.
  void SetUp() override {
    FreshRoot::SetUp();
    ui::Reset();
    ui::SetMode(ui::Mode::kHeadless);
    g_delivered = {};
    const std::string folder = Path("TWAIN_32");
    std::filesystem::create_directories(folder);
    for (const char* name : {"mfpscan.ds", "mfpscan.res"})
      std::filesystem::copy_file(std::string(MFP_BIN_DIR) + "/" + name, folder + "/" + name);
    for (int com : {1, 2, 3, 4}) SetCom(com, "/nonexistent/tty");
  }

  // Teardown runs in reverse order: source, then manager, then window, then simulator. A message
  // box that was not expected fails the test through ui::TakeFailures.
  void TearDown() override {
    if (sourceOpen_) CloseSource();
    if (managerOpen_) DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_);
    if (window_) DestroyWindow(window_);
    if (sim_) SimDestroy(sim_);
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
    ui::Reset();
    FreshRoot::TearDown();
  }

  // The third argument of setenv overwrites an earlier value, so a later SetCom replaces SetUp's
  // default for that port.
  static void SetCom(int com, const std::string& device) {
    setenv(("MFP_COM" + std::to_string(com)).c_str(), device.c_str(), 1);
  }

  // The machine, on COM `com`, with its feeder and jam bits.
  void StartMachine(const SimScanner& scanner = ShortPage(), int com = 2, bool feeder = false, bool jam = false,
                    bool jbig = true) {
    SimConfig config;
    SimDefaultImage(&config.image);
    // The status record carries the JBIG, feeder and jam bits; the fourth flag is always passed as
    // false here.
    SimSetScanStatus(config.image.machineRecord, jbig, feeder, jam, false);
    config.scanner = scanner;
    std::string error;
    sim_ = SimCreate(config, &error);
    // An ASSERT in a void helper only returns from the helper; the test body carries on after a
    // failed start.
    ASSERT_NE(sim_, nullptr) << error;
    ASSERT_TRUE(SimStart(sim_));
    // The port is pointed at the simulator's device only after it has started, so the source never
    // opens a device that is not yet there.
    SetCom(com, SimDevicePath(sim_));
  }
  // A page that ends early keeps the scans short.
  static SimScanner ShortPage() {
    SimScanner scanner;
    // The tests expect 120 lines, far fewer than a full page, as in the transfer test where only
    // the top rows carry the chart.
    scanner.pageLines = 120;
    return scanner;
  }
  void SetMachineStatus(bool feeder, bool jam) {
    SimImage image;
    SimGetImage(sim_, &image);
    // This always keeps the JBIG bit set and changes only the feeder and jam bits of the live
    // machine.
    SimSetScanStatus(image.machineRecord, true, feeder, jam, false);
    SimSetImage(sim_, image);
  }

  void WriteProfile(const std::string& lines) { WriteFile(Path("ROVIRI.INI"), lines); }
  std::string Profile() { return ReadFile(Path("ROVIRI.INI")); }

  // Opens the manager and the source; `callback` registers the
  // application's notification callback.
  void OpenSource(bool callback = true) {
    app_ = TW_IDENTITY{};
    app_.Version = TW_VERSION{1, 0, TWLG_USA, TWCY_USA, "test"};
    app_.ProtocolMajor = 1;
    app_.ProtocolMinor = 9;
    // The application declares protocol 1.9 and only the control and image data groups.
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(app_.ProductName, "test application");
    // The popup window is the parent that MSG_OPENDSM receives, and it is later given to enable
    // and disable.
    window_ = CreateWindowExA(0, "STATIC", "app", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_), TWRC_SUCCESS);
    managerOpen_ = true;
    // A zeroed identity asks the source manager for its default source, which is the one installed
    // in SetUp.
    source_ = TW_IDENTITY{};
    ASSERT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
    sourceOpen_ = true;
    if (callback) {
      // Registering the callback routes MSG_XFERREADY and the other notifications into
      // g_delivered.
      TW_CALLBACK cb{RecordNotification, 0, 0};
      ASSERT_EQ(Call(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb), TWRC_SUCCESS);
    }
  }
  void CloseSource() {
    // The flag is cleared before the call, so TearDown does not close again even when the close
    // fails.
    sourceOpen_ = false;
    EXPECT_EQ(DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_), TWRC_SUCCESS);
  }

  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return DSM_Entry(&app_, &source_, dg, dat, msg, data);
  }
  TW_UINT16 Condition() {
    TW_STATUS status{};
    // A failed status call records a failure but still returns the zero ConditionCode of the empty
    // status.
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
  }
  TW_UINT16 Enable(bool showUi) {
    // The user interface is shown only as asked, and it is never modal.
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUi), FALSE, window_};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  TW_UINT16 Disable() {
    TW_USERINTERFACE ui{FALSE, FALSE, window_};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  TW_UINT16 Pending(TW_UINT16 msg, TW_UINT16* count) {
    // Count is preset to 0xEEEE, so a source that leaves it untouched shows up as 0xEEEE instead
    // of a plausible 0.
    TW_PENDINGXFERS pending{0xEEEE, 0};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, msg, &pending);
    *count = pending.Count;
    return rc;
  }

  CapAnswer GetCap(TW_UINT16 cap, TW_UINT16 msg) {
    CapAnswer answer;
    // TWON_DONTCARE16 lets the source choose the container. On success this method frees the
    // hContainer that the source handed back.
    TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
    answer.rc = Call(DG_CONTROL, DAT_CAPABILITY, msg, &c);
    if (answer.rc != TWRC_SUCCESS) return answer;
    answer.conType = c.ConType;
    const SIZE_T size = GlobalSize(c.hContainer);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(c.hContainer));
    EXPECT_NE(bytes, nullptr);
    if (!bytes) return answer;
    if (c.ConType == TWON_ONEVALUE) {
      EXPECT_GE(size, sizeof(TW_ONEVALUE));
      const auto* one = reinterpret_cast<const TW_ONEVALUE*>(bytes);
      answer.itemType = one->ItemType;
      answer.items.push_back(mfptest::Copy(one->Item));
    } else {
      const bool isEnum = c.ConType == TWON_ENUMERATION;
      EXPECT_TRUE(isEnum || c.ConType == TWON_ARRAY) << c.ConType;
      const size_t head = isEnum ? offsetof(TW_ENUMERATION, ItemList) : offsetof(TW_ARRAY, ItemList);
      TW_UINT16 type;
      TW_UINT32 count;
      // For both enumerations and arrays the layout starts with a 2-byte ItemType and a 4-byte
      // NumItems. memcpy reads them without relying on alignment.
      std::memcpy(&type, bytes, 2);
      std::memcpy(&count, bytes + 2, 4);
      answer.itemType = type;
      if (isEnum) {
        const auto* e = reinterpret_cast<const TW_ENUMERATION*>(bytes);
        answer.current = e->CurrentIndex;
        answer.fallback = e->DefaultIndex;
      }
      const TW_UINT32 itemSize = TwainItemSize(type);
      EXPECT_GE(size, head + size_t{count} * itemSize);
      // The loop stops at the end of the block even when NumItems claims more; the EXPECT_GE above
      // reports the short block.
      for (TW_UINT32 i = 0; i < count && head + (i + 1) * itemSize <= size; ++i) {
        TW_UINT32 item = 0;
        // Each item is copied as itemSize bytes into a zeroed 32-bit value, so narrow item types
        // still compare as numbers.
        std::memcpy(&item, bytes + head + i * itemSize, itemSize);
        answer.items.push_back(item);
      }
    }
    GlobalUnlock(c.hContainer);
    GlobalFree(c.hContainer);
    return answer;
  }

  // conType only labels the container; the 64-byte block always holds a TW_ONEVALUE.
  TW_UINT16 SetCap(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item, TW_UINT16 conType = TWON_ONEVALUE) {
    const HGLOBAL block = GlobalAlloc(GHND, 64);
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(block));
    one->ItemType = type;
    one->Item = item;
    GlobalUnlock(block);
    TW_CAPABILITY c{cap, conType, block};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    // The block is freed as soon as MSG_SET returns, so the source cannot use it after the call.
    GlobalFree(block);
    return rc;
  }

  // A packed bitmap from a native transfer, checked and copied out.
  struct Dib {
    LONG width = 0;
    LONG height = 0;
    DWORD stride = 0;
    LONG pelsPerMeter = 0;
    std::vector<BYTE> rows;  // top row first
    BYTE palette[8] = {};
  };
  // The handle is read only on TWRC_XFERDONE. The offsets are biWidth at 4, biHeight at 8 and
  // biXPelsPerMeter at 24; after the 40-byte header come two 4-byte palette entries, making 48
  // bytes before the bits.
  TW_UINT16 NativeTransfer(Dib* dib) {
    TW_HANDLE handle = nullptr;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (rc != TWRC_XFERDONE) return rc;
    const SIZE_T size = GlobalSize(handle);
    const auto* data = static_cast<const BYTE*>(GlobalLock(handle));
    EXPECT_GE(size, 48u);
    std::memcpy(&dib->width, data + 4, 4);
    std::memcpy(&dib->height, data + 8, 4);
    std::memcpy(&dib->pelsPerMeter, data + 24, 4);
    std::memcpy(dib->palette, data + 40, 8);
    // Each 1-bit row is padded to 4 bytes. For a width of 1746, (1746 + 31) / 32 * 4 gives 220.
    dib->stride = ((static_cast<DWORD>(dib->width) + 31) / 32) * 4;
    EXPECT_EQ(size, 48u + size_t{dib->stride} * static_cast<size_t>(dib->height));
    dib->rows.resize(size_t{dib->stride} * static_cast<size_t>(dib->height));
    // The DIB is stored bottom-up, so DIB row height-1-y becomes row y of rows.
    for (LONG y = 0; y < dib->height; ++y)
      std::memcpy(dib->rows.data() + size_t(y) * dib->stride, data + 48 + size_t(dib->height - 1 - y) * dib->stride,
                  dib->stride);
    GlobalUnlock(handle);
    GlobalFree(handle);
    return rc;
  }

  Simulator* sim_ = nullptr;
  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
  HWND window_ = nullptr;
  // These flags tell TearDown which of the manager and the source it still has to close.
  bool managerOpen_ = false;
  bool sourceOpen_ = false;
};
