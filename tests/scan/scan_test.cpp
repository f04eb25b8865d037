// Whole scans over a real pseudo-terminal against the simulated machine:
// the port search, the exchange with its faults, and the image the source
// hands on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machinelink/port.h"
#include "pages.h"
#include "pty.h"
#include "scanlink/decode.h"
#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "sim.h"
#include "win/module.h"

namespace {

using Bytes = std::vector<BYTE>;

// Each message shown through Record, stored as "caption|text", with its box type at the same index
// in g_types; SetUp clears both.
std::vector<std::string> g_messages;
std::vector<UINT> g_types;

// Installed by SetUp through SetScanMessageFunction; it only records the message and returns 1.
int Record(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  g_messages.push_back(std::string(caption) + "|" + text);
  g_types.push_back(type);
  return 1;
}

const char* const kNotReady = "Tavoro Z4100/Z4200|Scanner not ready, please check !";

// The image the source should hand on for `page` as the machine scanned it:
// lines doubled for quality 0, cut to the paper width from byte
// (W - P) / 16 + 1, background below the lines sent.
Bytes ExpectedImage(const SimBitmap& page, const ScanChoices& c, WORD flavor, DWORD linesSent, DWORD* height,
                    DWORD* stride) {
  const ScanPaper& paper = kScanPapers[c.paper];
  // Quality 2 scans at 300 dpi; qualities 0 and 1 scan at 200.
  const DWORD dpi = c.quality == 2 ? 300 : 200;
  const DWORD P = dpi * paper.width / 100;
  // The stride is the paper width in bytes, rounded up to a multiple of 4. For example, P = 2478
  // gives 310 bytes, which rounds to 312.
  const DWORD S = ((P + 7) / 8 + 3) & ~3u;
  const DWORD L = dpi * paper.length / 100;
  // The first page byte copied into the image. For the 2592-pixel JBIG line and P = 2478, this is
  // (2592 - 2478) / 16 + 1 = 8.
  const DWORD start = (page.width - P) / 16 + 1;
  const BYTE background = flavor == kFlavorChocolate ? 0xFF : 0x00;
  Bytes image(static_cast<size_t>(S) * L, background);
  // At quality 0 every sent line fills two image rows, and row r takes source line r / 2.
  const DWORD rows = c.quality == 0 ? 2 * linesSent : linesSent;
  for (DWORD r = 0; r < rows && r < L; ++r) {
    const DWORD source = c.quality == 0 ? r / 2 : r;
    for (DWORD k = 0; k < S; ++k) {
      const DWORD at = start + k;
      // Bytes past the end of the machine's line keep the background, as in the Letter L case
      // where the cut runs beyond the line.
      if (at >= page.lineBytes) continue;
      const BYTE b = page.bits[static_cast<size_t>(source) * page.lineBytes + at];
      image[static_cast<size_t>(r) * S + k] = flavor == kFlavorChocolate ? static_cast<BYTE>(~b) : b;
    }
  }
  *height = L;
  *stride = S;
  return image;
}

class Scan : public ::testing::Test {
 protected:
  // Each test starts with no recorded messages, short port timeouts, a fresh link state in the
  // vanilla flavor, and all four COM ports pointing at devices that do not exist.
  void SetUp() override {
    g_messages.clear();
    g_types.clear();
    SetScanMessageFunction(Record);
    // The string resource library is loaded once for all tests, because the variable is static.
    static HMODULE strings = LoadLibraryA(MFP_BIN_DIR "/mfpscan.res");
    ASSERT_NE(strings, nullptr);
    SetScanStrings(strings);
    // TearDown restores kLinkTimeouts, so the shortened values stay local to each test.
    g_portTimeouts = PortTimeouts{20, 1, 100, 10, 100};
    g_scanLink = ScanLink{};
    g_scanLink.startWaitMs = 30;
    g_scanLink.pixelFlavor = kFlavorVanilla;
    for (int com = 1; com <= 4; ++com) SetCom(com, "/nonexistent/com" + std::to_string(com));
  }
  // The port is closed and the image freed before the simulator and the silent pty go away. The
  // message hook is cleared last.
  void TearDown() override {
    CloseScanPort();
    FreeScanImage();
    if (sim_) SimDestroy(sim_);
    CloseSimPty(&silent_);
    SetScanMessageFunction(nullptr);
    g_portTimeouts = kLinkTimeouts;
  }
  static void SetCom(int com, const std::string& device) {
    setenv(("MFP_COM" + std::to_string(com)).c_str(), device.c_str(), 1);
  }
  // The jbig, feeder and jam flags go into the machine record's scan status. The COM port is then
  // set to the simulator's device. An ASSERT failure here returns only from this helper.
  void StartMachine(int com, const SimScanner& scanner, bool jbig = true, bool feeder = false, bool jam = false,
                    std::vector<SimFault> faults = {}) {
    SimConfig config;
    SimDefaultImage(&config.image);
    SimSetScanStatus(config.image.machineRecord, jbig, feeder, jam, false);
    config.scanner = scanner;
    config.faults = std::move(faults);
    scanner_ = scanner;
    std::string error;
    sim_ = SimCreate(config, &error);
    ASSERT_NE(sim_, nullptr) << error;
    ASSERT_TRUE(SimStart(sim_));
    SetCom(com, SimDevicePath(sim_));
  }
  // A port that is there but never answers.
  void SilentPort(int com) {
    std::string error;
    ASSERT_TRUE(OpenSimPty(&silent_, &error)) << error;
    SetCom(com, silent_.slavePath);
  }
  // Finds the machine from `com` and scans with `choices`.
  int FindAndScan(int com, const ScanChoices& choices) {
    int found = com;
    if (!FindScanner(nullptr, &found, 38400)) return 0;
    found_ = found;
    BuildLinkScanCommand(choices);
    return ScanPage(nullptr, found, 38400);
  }
  // The request frames the machine saw with command 0x09 and parameter `param`.
  std::vector<Bytes> Requests(BYTE param) {
    // Frames are matched by command byte 3 and parameter byte 4; frames shorter than 7 bytes are
    // skipped.
    std::vector<Bytes> out;
    for (const SimRequest& r : SimTakeLog(sim_))
      if (r.bytes.size() >= 7 && r.bytes[3] == 0x09 && r.bytes[4] == param) out.push_back(r.bytes);
    return out;
  }
  // The page the machine scanned for `choices`.
  SimBitmap MachinePage(const ScanChoices& c) {
    BYTE command[kScanCommandSize];
    BuildScanCommand(c, 3, command);
    // The line length in bytes is little-endian in command bytes 11 and 12. For example, 0x44,
    // 0x01 is 324 bytes, which is 2592 pixels.
    const DWORD width = 8 * (DWORD{command[11]} | DWORD{command[12]} << 8);
    DWORD lines = SimScanLines(command[6], command[10]);
    // A scanner set to a shorter page sends only pageLines lines.
    if (scanner_.pageLines && scanner_.pageLines < lines) lines = scanner_.pageLines;
    SimBitmap page;
    std::string error;
    EXPECT_TRUE(SimRenderScanPage(scanner_, width, lines, &page, &error));
    return page;
  }
  void ExpectImage(const ScanChoices& c, DWORD linesSent) {
    const SimBitmap page = MachinePage(c);
    DWORD height = 0;
    DWORD stride = 0;
    const Bytes expected = ExpectedImage(page, c, g_scanLink.pixelFlavor, linesSent, &height, &stride);
    ASSERT_NE(g_scanImage.bits, nullptr);
    ASSERT_EQ(g_scanImage.height, height);
    ASSERT_EQ(g_scanImage.stride, stride);
    // Only the first expected.size() bytes of the image are compared. The failure message names
    // the row that holds the first differing byte.
    const Bytes got(g_scanImage.bits, g_scanImage.bits + expected.size());
    size_t firstDiff = 0;
    while (firstDiff < got.size() && got[firstDiff] == expected[firstDiff]) ++firstDiff;
    EXPECT_EQ(firstDiff, expected.size()) << "first difference in row " << firstDiff / stride;
  }

  Simulator* sim_ = nullptr;
  SimPty silent_;
  SimScanner scanner_;
  int found_ = 0;
};

TEST_F(Scan, Quality2A4LSendsLineLength324AndDecodesTheJbigPage) {
  StartMachine(2, SimScanner{});
  const ScanChoices c{3, 2, 0, 0};
  ASSERT_EQ(FindAndScan(2, c), 1) << (g_messages.empty() ? "" : g_messages[0]);
  const std::vector<Bytes> commands = Requests(0x00);
  ASSERT_EQ(commands.size(), 1u);
  // After the frame header, the data bytes 2, 2, 0, 3, 1 are followed by the line length 324 as
  // 0x44, 0x01; the frame ends with 0x03.
  const Bytes expected{0x01, 0x01, 0x02, 0x09, 0x00, 0x0B, 2, 2, 0, 3, 1, 0x44, 0x01, 0, 0, 0, 0, 0x03};
  EXPECT_EQ(commands[0], expected);
  // 2592 pixels is 324 bytes times 8. The image is cut to 2478 pixels of A4L at 300 dpi, and all
  // 3510 lines arrive.
  EXPECT_EQ(g_scanStats.lineWidth, 2592u);
  EXPECT_GT(g_scanStats.frames, 1u);
  EXPECT_EQ(g_scanImage.width, 2478u);
  EXPECT_EQ(g_scanImage.dpi, 300u);
  ExpectImage(c, 3510);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(Scan, ChocolateImageAndTwoLineTemplate) {
  SimScanner scanner;
  scanner.twoLine = true;
  scanner.frameSize = 1000;
  StartMachine(2, scanner);
  g_scanLink.pixelFlavor = kFlavorChocolate;
  // Quality 1 gives 200 dpi, and the chocolate flavor makes the background bytes 0xFF.
  const ScanChoices c{9, 1, 1, 1};  // "Letter L": the cut reaches past the line's end
  ASSERT_EQ(FindAndScan(2, c), 1);
  ExpectImage(c, 2200);
}

TEST_F(Scan, DamagedFrameIsAskedForAgainAndKeptOnce) {
  SimScanner scanner;
  scanner.frameSize = 2000;
  // The second answer to command 09 carries the second data frame.
  StartMachine(2, scanner, true, false, false, {SimFault{kFaultBadEndMark, 0x09, 2, 0}});
  const ScanChoices c{3, 1, 0, 0};
  ASSERT_EQ(FindAndScan(2, c), 1);
  const std::vector<Bytes> repeats = Requests(0xFD);
  ASSERT_EQ(repeats.size(), 1u);
  // A repeat request is command 0x09 with parameter 0xFD and no data.
  EXPECT_EQ(repeats[0], (Bytes{0x01, 0x01, 0x02, 0x09, 0xFD, 0x00, 0x03}));
  EXPECT_EQ(g_scanStats.repeats, 1u);
  ExpectImage(c, 2340);
}

// A line that damages every copy of a frame: the frame is asked for a
// bounded number of times, then the scan ends with "Read Data Error" and the
// port is free for the next client.
TEST_F(Scan, AFrameDamagedEveryTimeEndsTheScan) {
  SimScanner scanner;
  scanner.frameSize = 500;
  StartMachine(2, scanner, true, false, false, {SimFault{kFaultBadEndMark, 0x09, 0, 0}});
  EXPECT_EQ(FindAndScan(2, ScanChoices{3, 1, 0, 0}), 0);
  EXPECT_EQ(g_messages, std::vector<std::string>{"Tavoro Z4100/Z4200|Read Data Error"});
  EXPECT_EQ(g_scanStats.frames, 0u);
  EXPECT_EQ(g_scanStats.repeats, 9u);  // ten copies in all
  EXPECT_EQ(Requests(0xFD).size(), 9u);
  EXPECT_FALSE(PortIsOpen(g_scanLink.port));
  // A damaged copy now and then still completes the page.
  SimSetFaults(sim_, {SimFault{kFaultBadEndMark, 0x09, 3, 0}, SimFault{kFaultBadEndMark, 0x09, 4, 0}});
  g_messages.clear();
  BuildLinkScanCommand(ScanChoices{3, 1, 0, 0});
  ASSERT_EQ(ScanPage(nullptr, found_, 38400), 1) << (g_messages.empty() ? "" : g_messages[0]);
  EXPECT_EQ(g_scanStats.repeats, 2u);
}

TEST_F(Scan, MachineOnCom3IsFoundWhenCom2IsChosen) {
  // COM2 accepts the open but never answers, so the search has to move on to COM3.
  SilentPort(2);
  StartMachine(3, SimScanner{});
  int com = 2;
  ASSERT_EQ(FindScanner(nullptr, &com, 38400), 1);
  EXPECT_EQ(com, 3);
  EXPECT_FALSE(PortIsOpen(g_scanLink.port)) << "the search leaves the port closed";
  BuildLinkScanCommand(ScanChoices{});
  EXPECT_EQ(ScanPage(nullptr, com, 38400), 1);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(Scan, NoMachineAnywhereShowsNotReady) {
  SilentPort(2);
  int com = 2;
  EXPECT_EQ(FindScanner(nullptr, &com, 38400), 0);
  // When no machine is found, the chosen port is left unchanged and one stop box is shown.
  EXPECT_EQ(com, 2);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], kNotReady);
  EXPECT_EQ(g_types[0], kBoxStop);
}

TEST_F(Scan, StatusWithoutBit5SwitchesToModifiedHuffman) {
  StartMachine(1, SimScanner{}, /*jbig=*/false);
  const ScanChoices c{1, 1, 2, 0};  // "A5L", Dark
  // As the source does it: the command is built before the search.
  BuildLinkScanCommand(c);
  // The command built before the search still carries the JBIG coding in data byte 3. The status
  // read during the search changes it to coding 0 before ScanPage sends it.
  EXPECT_EQ(g_scanLink.scanCommand[6 + 3], kCodingJbig);
  int com = 1;
  ASSERT_EQ(FindScanner(nullptr, &com, 19200), 1);
  EXPECT_EQ(g_scanLink.coding, kCodingMh);
  ASSERT_EQ(ScanPage(nullptr, com, 19200), 1);
  const std::vector<Bytes> commands = Requests(0x00);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0][6 + 3], 0) << "coding 0 in the scan command";
  EXPECT_EQ(commands[0][6 + 1], 3) << "brightness Dark";
  ExpectImage(c, 1652);
}

TEST_F(Scan, DamagedModifiedHuffmanLineLeavesWhiteRowsAtTheBottom) {
  SimScanner scanner;
  scanner.damageMhLine = 100;
  StartMachine(2, scanner, false);
  const ScanChoices c{3, 1, 0, 0};
  ASSERT_EQ(FindAndScan(2, c), 1);
  const SimBitmap page = MachinePage(c);
  // The expected image: the page without line 100.
  SimBitmap without = page;
  without.bits.erase(without.bits.begin() + 100 * page.lineBytes, without.bits.begin() + 101 * page.lineBytes);
  without.height -= 1;
  DWORD height = 0;
  DWORD stride = 0;
  const Bytes expected = ExpectedImage(without, c, kFlavorVanilla, 2339, &height, &stride);
  ASSERT_EQ(g_scanImage.height, 2340u);
  EXPECT_EQ(Bytes(g_scanImage.bits, g_scanImage.bits + expected.size()), expected);
  EXPECT_EQ(g_scanImage.linesDecoded, 2339u);
  const BYTE* last = g_scanImage.bits + static_cast<size_t>(2339) * stride;
  EXPECT_TRUE(std::all_of(last, last + stride, [](BYTE b) { return b == 0; })) << "the last row is white";
}

TEST_F(Scan, ShortPageIsPaddedWithWhite) {
  SimScanner scanner;
  // Only 700 lines arrive, and the rows below them keep the white background.
  scanner.pageLines = 700;
  StartMachine(2, scanner);
  const ScanChoices c{3, 1, 0, 0};
  ASSERT_EQ(FindAndScan(2, c), 1);
  EXPECT_EQ(g_scanImage.linesDecoded, 700u);
  ExpectImage(c, 700);
}

TEST_F(Scan, Quality0DoublesEveryLine) {
  // Each pass starts its own simulator and destroys it itself, leaving sim_ null so that TearDown
  // does not destroy it twice.
  for (bool jbig : {true, false}) {
    SCOPED_TRACE(jbig ? "JBIG" : "Modified Huffman");
    StartMachine(2, SimScanner{}, jbig);
    const ScanChoices c{3, 0, 0, 0};
    ASSERT_EQ(FindAndScan(2, c), 1);
    EXPECT_EQ(g_scanImage.linesDecoded, 2340u);
    // At quality 0, 1170 lines sent become 2340 rows, and each pair of rows must be identical.
    ExpectImage(c, 1170);
    const DWORD s = g_scanImage.stride;
    for (DWORD r = 0; r + 1 < g_scanImage.height; r += 2)
      ASSERT_EQ(std::memcmp(g_scanImage.bits + r * s, g_scanImage.bits + (r + 1) * s, s), 0) << r;
    FreeScanImage();
    SimDestroy(sim_);
    sim_ = nullptr;
  }
}

TEST_F(Scan, RefusalsAndEndFramesShowTheMessageOfTheirCode) {
  const char* const kTexts[] = {"Scanner not ready, please check !", "Document JAM on machine",
                                "Memory Full on machine",            "User Stop",
                                "Machine error, please check !",     "Scanner Busy"};
  struct Case {
    bool refuse;
    int code;
    const char* text;
  };
  std::vector<Case> cases;
  // Refusal codes 0 to 5 and end codes 1 to 5 each show the text at their index. An unknown
  // refusal code 9 and an unknown end code 0xEE both show the not-ready text.
  for (int code = 0; code <= 5; ++code) cases.push_back({true, code, kTexts[code]});
  for (int code = 1; code <= 5; ++code) cases.push_back({false, code, kTexts[code]});
  cases.push_back({true, 9, kTexts[0]});
  cases.push_back({false, 0xEE, kTexts[0]});
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.refuse ? "refused " : "ended ") + std::to_string(k.code));
    g_messages.clear();
    SimScanner scanner;
    // A 40-line page keeps each of the thirteen scans short.
    scanner.pageLines = 40;
    if (k.refuse) scanner.refuseCode = k.code;
    else scanner.endCode = static_cast<BYTE>(k.code);
    StartMachine(2, scanner);
    EXPECT_EQ(FindAndScan(2, ScanChoices{}), 0);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], std::string("Tavoro Z4100/Z4200|") + k.text);
    EXPECT_EQ(g_scanImage.bits, nullptr);
    EXPECT_FALSE(PortIsOpen(g_scanLink.port));
    SimDestroy(sim_);
    sim_ = nullptr;
  }
}

TEST_F(Scan, JamIsReportedBySearchAndScan) {
  StartMachine(2, SimScanner{}, true, false, /*jam=*/true);
  int com = 2;
  EXPECT_EQ(FindScanner(nullptr, &com, 38400), 0);
  BuildLinkScanCommand(ScanChoices{});
  // ScanPage on COM2 runs even after the failed search, and it reports the jam a second time.
  EXPECT_EQ(ScanPage(nullptr, 2, 38400), 0);
  EXPECT_EQ(g_messages, (std::vector<std::string>{"Tavoro Z4100/Z4200|Document JAM on machine",
                                                  "Tavoro Z4100/Z4200|Document JAM on machine"}));
}

TEST_F(Scan, SilenceInTheMiddleOfThePageIsAReadError) {
  // The third answer to command 0x09 never comes, which ends the page with a read error and closes
  // the port.
  StartMachine(2, SimScanner{}, true, false, false, {SimFault{kFaultSilence, 0x09, 3, 0}});
  EXPECT_EQ(FindAndScan(2, ScanChoices{}), 0);
  EXPECT_EQ(g_messages, std::vector<std::string>{"Tavoro Z4100/Z4200|Read Data Error"});
  EXPECT_FALSE(PortIsOpen(g_scanLink.port));
}

TEST_F(Scan, JbigWidthOtherThanAnnouncedIsAMachineError) {
  SimScanner scanner;
  // The JBIG data gives a width that differs from the announced line by 2, and the scan reports
  // this as a machine error.
  scanner.widthDelta = 2;
  scanner.pageLines = 50;
  StartMachine(2, scanner);
  EXPECT_EQ(FindAndScan(2, ScanChoices{}), 0);
  EXPECT_EQ(g_messages, std::vector<std::string>{"Tavoro Z4100/Z4200|Machine error, please check !"});
}

TEST_F(Scan, FeederFlagFollowsTheStatusReplies) {
  SimScanner scanner;
  scanner.pageLines = 30;
  StartMachine(2, scanner, true, /*feeder=*/true);
  int com = 2;
  ASSERT_EQ(FindScanner(nullptr, &com, 38400), 1);
  EXPECT_TRUE(g_scanLink.adfPending);
  BuildLinkScanCommand(ScanChoices{});
  ASSERT_EQ(ScanPage(nullptr, com, 38400), 1);
  EXPECT_TRUE(g_scanLink.adfPending) << "the status after the page still shows documents";
}

TEST_F(Scan, MissingStringShowsItsNumber) {
  char text[64];
  // A string id that is not in the resource comes out as its number.
  LoadScanText(999, text, sizeof text);
  EXPECT_STREQ(text, "Error Code = 999");
  ShowScanMessage(nullptr, kStrNoMemory);
  ASSERT_EQ(g_types.size(), 1u);
  EXPECT_EQ(g_types[0], kBoxExclamation);
  EXPECT_EQ(g_messages[0], "Tavoro Z4100/Z4200|Memory is not enough.");
}

}  // namespace
