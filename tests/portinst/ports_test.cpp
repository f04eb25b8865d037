/*
 * Checks the spooler port, printer and monitor calls over a fresh root holding one monitor with
 * two ports and a port of another monitor. Port listings come back sorted by name, whatever order
 * the ports were added in. The Enum calls follow the two-call pattern: a first call without a
 * buffer reports the size needed, and the second fills fixed records followed by their strings.
 * Ports and monitors cannot be deleted while a printer uses them, names match without regard to
 * case, and port files that cannot be read are left out rather than failing the listing.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fresh_root.h"
#include "spool/ports.h"
#include "spool/printerstore.h"
#include "win/error.h"

using mfp::spool::AddMonitor;
using mfp::spool::AddPort;
using mfp::spool::AddPrinter;

namespace {

class PortsTest : public mfptest::FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    ASSERT_TRUE(AddMonitor({u"Linkway", u"Windows 4.0", u"QORM9100.DLL"}));
    // Added before LW1:, yet listed after it.
    ASSERT_TRUE(AddPort({u"LW2:", u"Linkway", u"Peer port 2"}));
    // Only LW1: gets an explicit port type, read and write, checked later.
    ASSERT_TRUE(AddPort({u"LW1:", u"Linkway", u"Peer port 1", PORT_TYPE_WRITE | PORT_TYPE_READ}));
    ASSERT_TRUE(AddPort({u"LPT1:", u"Local Port", u""}));
  }
  static void AddPrinterOn(const char16_t* name, const char16_t* port) {
    mfp::spool::PrinterSetup setup;
    setup.name = name;
    setup.port = port;
    ASSERT_TRUE(AddPrinter(setup));
  }
  static std::vector<std::string> PortNames() {
    DWORD needed = 0, count = 0;
    // The first call only learns the size; a level 1 record holds just the name pointer.
    EnumPortsA(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumPortsA(nullptr, 1, buffer.data(), needed, &needed, &count));
    std::vector<std::string> names;
    for (DWORD i = 0; i < count; ++i) names.emplace_back(reinterpret_cast<PORT_INFO_1A*>(buffer.data())[i].pName);
    return names;
  }
};

TEST_F(PortsTest, EnumPortsPacksRecordsThenTexts) {
  // count starts at 7 to show that a failed call sets it to 0.
  DWORD needed = 0, count = 7;
  EXPECT_FALSE(EnumPortsA(nullptr, 2, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 0u);
  // Each string counts with its zero byte: 6 for LPT1:, 11 for Local Port, 1 for the empty
  // description, then 5, 8 and 12 for the name, monitor and description of LW1: and of LW2:, 68
  // bytes in all.
  const DWORD texts = 6 + 11 + 1 + 5 + 8 + 12 + 5 + 8 + 12;  // "LPT1:" "Local Port" "" ...
  EXPECT_EQ(needed, 3 * sizeof(PORT_INFO_2A) + texts);

  // Eight spare bytes of 0xCD show whether anything is written past the reported size.
  std::vector<BYTE> buffer(needed + 8, 0xCD);
  // A buffer one byte short fails.
  EXPECT_FALSE(EnumPortsA(nullptr, 2, buffer.data(), needed - 1, &needed, &count));
  ASSERT_TRUE(EnumPortsA(nullptr, 2, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 3u);
  const auto* ports = reinterpret_cast<const PORT_INFO_2A*>(buffer.data());
  EXPECT_STREQ(ports[0].pPortName, "LPT1:");
  EXPECT_STREQ(ports[1].pPortName, "LW1:");
  EXPECT_STREQ(ports[1].pMonitorName, "Linkway");
  EXPECT_STREQ(ports[1].pDescription, "Peer port 1");
  EXPECT_EQ(ports[1].fPortType, static_cast<DWORD>(PORT_TYPE_WRITE | PORT_TYPE_READ));
  EXPECT_STREQ(ports[2].pPortName, "LW2:");
  for (DWORD i = 0; i < count; ++i) {
    for (LPSTR text : {ports[i].pPortName, ports[i].pMonitorName, ports[i].pDescription}) {
      // Every string lies after the three records and before the end of the reported size.
      EXPECT_GE(reinterpret_cast<BYTE*>(text), buffer.data() + 3 * sizeof(PORT_INFO_2A));
      EXPECT_LT(reinterpret_cast<BYTE*>(text), buffer.data() + needed);
    }
  }
  EXPECT_EQ(buffer[needed], 0xCD);  // nothing past the size told

  // Level 3 is refused.
  EXPECT_FALSE(EnumPortsA(nullptr, 3, buffer.data(), needed, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  // Names are unique without regard to case.
  EXPECT_FALSE(AddPort({u"lw1:", u"Linkway", u""}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // An empty name is refused too.
  EXPECT_FALSE(AddPort({u"", u"Linkway", u""}));
}

TEST_F(PortsTest, EnumPrintersLevelFiveListsLocalPrintersWithTheirPorts) {
  // Both start at 1 to show they are reset; with no printers the call succeeds without a buffer.
  DWORD needed = 1, count = 1;
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count));  // none yet
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(count, 0u);

  AddPrinterOn(u"Office", u"LW1:");
  AddPrinterOn(u"Hall", u"LPT1:");
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count));
  // Two records and four strings with their zeros: Office 7, LW1: 5, Hall 5, LPT1: 6.
  EXPECT_EQ(needed, 2 * sizeof(PRINTER_INFO_5A) + 7 + 5 + 5 + 6);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &count));
  ASSERT_EQ(count, 2u);
  const auto* printers = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
  std::vector<std::string> seen;
  for (DWORD i = 0; i < count; ++i) {
    seen.push_back(std::string(printers[i].pPrinterName) + "@" + printers[i].pPortName);
    EXPECT_EQ(printers[i].Attributes, static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL));
  }
  // Sorted because the test does not rely on the order the printers come back in.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"Hall@LPT1:", "Office@LW1:"}));

  // Level 2 is refused here, and connections list as none.
  EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_CONNECTIONS, nullptr, 5, buffer.data(), needed, &needed, &count));
  EXPECT_EQ(count, 0u);
}

TEST_F(PortsTest, DeletingPortsAndMonitors) {
  // Attached in lower case, yet LW1: counts as busy below.
  AddPrinterOn(u"Office", u"lw1:");
  char lw1[] = "LW1:", lw2[] = "lw2:", unknown[] = "LW9:";
  EXPECT_FALSE(DeletePortA(nullptr, nullptr, lw1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  EXPECT_FALSE(DeletePortA(nullptr, nullptr, unknown));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  // lw2: matches LW2: without regard to case; it has no printer, so it goes.
  EXPECT_TRUE(DeletePortA(nullptr, nullptr, lw2));
  EXPECT_EQ(PortNames(), (std::vector<std::string>{"LPT1:", "LW1:"}));

  char monitor[] = "LINKWAY", other[] = "Windows NT x86", win4[] = "Windows 4.0", missing[] = "Nothing";
  // The monitor name matches in upper case too; it is in use while a printer sits on one of its
  // ports, and a different environment or an unknown name gives its own error.
  EXPECT_FALSE(DeleteMonitorA(nullptr, win4, monitor));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_IN_USE));
  EXPECT_FALSE(DeleteMonitorA(nullptr, other, monitor));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  EXPECT_FALSE(DeleteMonitorA(nullptr, win4, missing));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINT_MONITOR));

  ASSERT_TRUE(mfp::spool::DeletePrinter(u"Office"));
  // With the printer gone the deletion succeeds; LW2: was already deleted, so only LPT1: is left.
  EXPECT_TRUE(DeleteMonitorA(nullptr, win4, monitor));  // its ports go with it
  EXPECT_EQ(PortNames(), (std::vector<std::string>{"LPT1:"}));
  EXPECT_TRUE(mfp::spool::ListMonitors().empty());
}

TEST_F(PortsTest, DamagedPortFilesAreLeftOut) {
  const std::string folder = root_ + "/spool/ports";
  std::string bytes = ReadFile(folder + "/lw1%003A");
  ASSERT_FALSE(bytes.empty());
  // Flipping one bit three bytes from the end of LW1:'s file drops it from the listing; a stray
  // file of junk is skipped too, and the other ports still list.
  bytes[bytes.size() - 3] ^= 1;
  WriteFile(folder + "/lw1%003A", bytes);
  WriteFile(folder + "/stray", "junk");
  EXPECT_EQ(PortNames(), (std::vector<std::string>{"LPT1:", "LW2:"}));
}

}  // namespace
