// The driver's escapes through the loaded driver module: the answers of each
// escape, what they change in the device, what reaches the job, and that no
// escape reads or writes past the sizes it is given.
#include <array>
#include <cstring>
#include <string>

#include "devdata.h"
#include "draw_fixture.h"
#include "win/error.h"

namespace {

using pxl::Attr;
using pxl::Op;

constexpr ULONG kRefused = 0xFFFFFFFF;

using PFN_Escape = ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

class EscapeTest : public DrawTest {
 protected:
  // A device with its surface, before the job starts.
  SURFOBJ* Open(const PXLDEVMODE& dm) {
    EXPECT_TRUE(mfp::spool::SetStoredDevMode(kPrinter, &dm, sizeof dm));
    device_ = mfp::ddi::EnableDevice(driver_, printer_, nullptr, kPrinter);
    EXPECT_NE(device_, nullptr);
    EXPECT_TRUE(mfp::ddi::EnableSurface(device_));
    return mfp::ddi::DeviceSurface(device_);
  }
  void StartJob() {
    EXPECT_TRUE(mfp::ddi::StartDoc(device_, u"Escapes"));
    EXPECT_TRUE(mfp::ddi::StartPage(device_));
  }
  ULONG Escape(ULONG code, ULONG cjIn, const void* in, ULONG cjOut = 0, void* out = nullptr) {
    return Entry<PFN_Escape>(INDEX_DrvEscape)(mfp::ddi::DeviceSurface(device_), code, cjIn, const_cast<void*>(in),
                                              cjOut, out);
  }
  ULONG Escape(ULONG code) { return Escape(code, 0, nullptr); }
  const DEVDATA* Dev() const { return reinterpret_cast<const DEVDATA*>(device_->dhpdev); }
  // The value of a "@PJL SET <key>=" line of the job.
  std::string Pjl(const std::string& key) const {
    const std::string prefix = "@PJL SET " + key + "=";
    for (const std::string& line : job_.pjl)
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return "<none>";
  }
  // A filled rectangle through the driver's fill entry.
  void Fill(SURFOBJ* so, const RECTL& rc) {
    BRUSHOBJ* black = mfp::ddi::CreateSolidBrush(0);
    PATHOBJ* path = mfp::ddi::CreatePath();
    mfp::ddi::PathAddRect(path, rc);
    EXPECT_TRUE(Entry<PFN_FillPath>(INDEX_DrvFillPath)(so, path, nullptr, black, nullptr, 0x0D0D, FP_ALTERNATEMODE));
    EngDeletePath(path);
    mfp::ddi::DeleteBrush(black);
  }
};

TEST_F(EscapeTest, QueryEscSupportAnswersForTheTableAndReadsTwoBytesOnly) {
  Open(DrawRecord(0));
  const struct {
    WORD code;
    ULONG answer;
  } cases[] = {{8, 1},    {17, 999}, {20, 1},   {8200, 1}, {8201, 1}, {8202, 1},
               {8203, 1}, {9999, 0}, {0, 0},    {18, 0},   {8199, 0}, {8204, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Escape(8, sizeof c.code, &c.code), c.answer) << c.code;
  }
  // The code is the first two bytes; whatever follows is not part of it.
  const BYTE longer[4] = {0x0B, 0x20, 0xFF, 0xFF};
  EXPECT_EQ(Escape(8, sizeof longer, longer), 1u);
  // Too short an input is no input.
  const WORD seventeen = 17;
  EXPECT_EQ(Escape(8, 1, &seventeen), 0u);
  EXPECT_EQ(Escape(8, 0, &seventeen), 0u);
  EXPECT_EQ(Escape(8, 2, nullptr), 0u);
}

TEST_F(EscapeTest, UnknownEscapesAndTheWatermarkBracketAnswers) {
  Open(DrawRecord(0));
  for (ULONG code : {0u, 9u, 9999u, 8204u, 0x10008u}) EXPECT_EQ(Escape(code), 0u) << code;
  EXPECT_EQ(Escape(8201), 1u);
  EXPECT_EQ(Dev()->bWatermarkPass, 1u);
  EXPECT_EQ(Escape(8202), 1u);
  EXPECT_EQ(Dev()->bWatermarkPass, 0u);
}

TEST_F(EscapeTest, SetCopyCountCapsRaisesAndReportsTheCount) {
  Open(DrawRecord(0));
  const struct {
    DWORD asked;
    DWORD inForce;
  } cases[] = {{0, 1}, {1, 1}, {7, 7}, {999, 999}, {1000, 999}, {1500, 999}, {0xFFFFFFFF, 999}, {0x10005, 999}};
  for (const auto& c : cases) {
    DWORD reported = 12345;
    EXPECT_EQ(Escape(17, sizeof c.asked, &c.asked, sizeof reported, &reported), 1u) << c.asked;
    EXPECT_EQ(reported, c.inForce) << c.asked;
    EXPECT_EQ(Dev()->dm.dm.dmCopies, static_cast<SHORT>(c.inForce)) << c.asked;
  }
  // Without an output the count is still set.
  const DWORD five = 5;
  EXPECT_EQ(Escape(17, sizeof five, &five), 1u);
  EXPECT_EQ(Dev()->dm.dm.dmCopies, 5);
  // An output too small for the count is left alone.
  const DWORD six = 6;
  std::array<BYTE, 4> out = {0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(Escape(17, sizeof six, &six, 3, out.data()), 1u);
  EXPECT_EQ(out, (std::array<BYTE, 4>{0xAA, 0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(Dev()->dm.dm.dmCopies, 6);
  // An input shorter than a count is no input: -1 and nothing changes.
  const DWORD nine = 9;
  DWORD reported = 777;
  EXPECT_EQ(Escape(17, 3, &nine, sizeof reported, &reported), kRefused);
  EXPECT_EQ(Escape(17, 4, nullptr, sizeof reported, &reported), kRefused);
  EXPECT_EQ(reported, 777u);
  EXPECT_EQ(Dev()->dm.dm.dmCopies, 6);
}

TEST_F(EscapeTest, TheCopyCountReachesTheJobHeaderAndThePages) {
  for (WORD collate : {1, 0}) {
    PXLDEVMODE dm = DrawRecord(0);
    dm.priv.wCollate = collate;
    Open(dm);
    const DWORD asked = 1500;
    EXPECT_EQ(Escape(17, sizeof asked, &asked), 1u);
    StartJob();
    Finish();
    // Collated copies repeat the job, uncollated ones each page.
    EXPECT_EQ(Pjl("QTY"), collate ? "999" : "1") << collate;
    EXPECT_EQ(Pjl("COPIES"), collate ? "1" : "999") << collate;
    const auto ends = job_.All(Op::EndPage);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->Number(Attr::PageCopies), collate ? 1 : 999) << collate;
  }
}

TEST_F(EscapeTest, GetTechnologyNeedsRoomForTheTextAndItsTerminator) {
  Open(DrawRecord(0));
  std::array<char, 6> out = {'x', 'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(Escape(20, 0, nullptr, 3, out.data()), 0u);
  EXPECT_EQ(std::string(out.data(), out.size()), "xxxxxx");
  EXPECT_EQ(Escape(20, 0, nullptr, 4, nullptr), 0u);
  EXPECT_EQ(Escape(20, 0, nullptr, 4, out.data()), 1u);
  EXPECT_EQ(std::string(out.data(), out.size()), std::string("PCL\0xx", 6));
}

TEST_F(EscapeTest, GetDevModeCopiesRangesOfTheDeviceRecord) {
  PXLDEVMODE dm = DrawRecord(0);
  dm.priv.wWatermark = 3;
  Open(dm);
  const BYTE* record = reinterpret_cast<const BYTE*>(&Dev()->dm);
  const struct {
    DWORD offset;
    DWORD count;
    ULONG cjOut;
  } good[] = {{0, 420, 420}, {0, 420, 500}, {240, 2, 2}, {10, 20, 64}, {419, 1, 1}, {420, 0, 8}};
  for (const auto& c : good) {
    std::array<BYTE, 512> out{};
    out.fill(0xEE);
    const DWORD in[2] = {c.offset, c.count};
    EXPECT_EQ(Escape(8200, sizeof in, in, c.cjOut, out.data()), 1u) << c.offset << "+" << c.count;
    EXPECT_EQ(std::memcmp(out.data(), record + c.offset, c.count), 0) << c.offset << "+" << c.count;
    EXPECT_EQ(out[c.count], 0xEE) << "nothing beyond the range";
  }
  // Requests outside the record or the output, short inputs and missing
  // buffers answer -1 and copy nothing.
  const struct {
    DWORD offset;
    DWORD count;
    ULONG cjIn;
    ULONG cjOut;
    bool withOut;
  } bad[] = {
      {0, 420, 8, 419, true},       {0, 421, 8, 512, true},        {400, 21, 8, 512, true},
      {421, 0, 8, 512, true},       {0xFFFFFFFF, 2, 8, 512, true}, {2, 0xFFFFFFFF, 8, 512, true},
      {0, 4, 7, 512, true},         {0, 4, 0, 512, true},          {0, 4, 8, 512, false},
  };
  for (const auto& c : bad) {
    std::array<BYTE, 512> out{};
    out.fill(0xEE);
    const DWORD in[2] = {c.offset, c.count};
    EXPECT_EQ(Escape(8200, c.cjIn, in, c.cjOut, c.withOut ? out.data() : nullptr), kRefused)
        << c.offset << "+" << c.count << " in " << c.cjIn << " out " << c.cjOut;
    for (BYTE b : out) ASSERT_EQ(b, 0xEE) << c.offset << "+" << c.count;
  }
  const DWORD in[2] = {0, 4};
  std::array<BYTE, 4> out{};
  EXPECT_EQ(Escape(8200, sizeof in, nullptr, sizeof out, out.data()), kRefused);
}

TEST_F(EscapeTest, GetDevModeLeavesTheWatermarkOutAfterTheFirstPageWhenAskedTo) {
  constexpr std::size_t kWatermark = offsetof(PXLDEVMODE, priv) + offsetof(PXLPRIVATE, wWatermark);
  auto watermarkOf = [](const std::array<BYTE, 420>& r) { return static_cast<WORD>(r[kWatermark] | r[kWatermark + 1] << 8); };
  for (DWORD firstPageOnly : {1u, 0u}) {
    PXLDEVMODE dm = DrawRecord(0);
    dm.priv.wWatermark = 3;
    dm.priv.bWmFirstPageOnly = firstPageOnly;
    Open(dm);
    StartJob();
    const DWORD whole[2] = {0, 420};
    std::array<BYTE, 420> out{};
    ASSERT_EQ(Escape(8200, sizeof whole, whole, sizeof out, out.data()), 1u);
    EXPECT_EQ(watermarkOf(out), 3) << "page 1";
    NextPage();
    ASSERT_EQ(Escape(8200, sizeof whole, whole, sizeof out, out.data()), 1u);
    EXPECT_EQ(watermarkOf(out), firstPageOnly ? 0 : 3) << "page 2";
    // Only the copy changes: everything else is the record, the device keeps
    // its watermark, and a smaller range still shows it.
    std::array<BYTE, 420> expected{};
    std::memcpy(expected.data(), &Dev()->dm, expected.size());
    expected[kWatermark] = out[kWatermark];
    expected[kWatermark + 1] = out[kWatermark + 1];
    EXPECT_EQ(out, expected);
    EXPECT_EQ(Dev()->dm.priv.wWatermark, 3);
    const DWORD field[2] = {kWatermark, 2};
    WORD id = 0;
    ASSERT_EQ(Escape(8200, sizeof field, field, sizeof id, &id), 1u);
    EXPECT_EQ(id, 3);
    Finish();
  }
}

TEST_F(EscapeTest, TheWatermarkPassSendsFillsOfARasterPageAsOverlaidPaths) {
  SURFOBJ* so = Open(DrawRecord(1));
  StartJob();
  // Outside the pass the engine draws the fill into the page bitmap.
  Fill(so, {50, 50, 60, 60});
  EXPECT_EQ(Escape(8201), 1u);
  Fill(so, {100, 100, 300, 200});
  EXPECT_EQ(Escape(8202), 1u);
  Fill(so, {400, 400, 410, 410});
  // A pass left open ends at the next page start.
  EXPECT_EQ(Escape(8201), 1u);
  NextPage();
  EXPECT_EQ(Dev()->bWatermarkPass, 0u);
  Fill(so, {100, 100, 300, 200});
  Finish();
  const Ops first = Page(0);
  ASSERT_EQ(Only(first, Op::PaintPath).size(), 1u);
  // The path goes out before the page bitmap's images, painted with ROP 168.
  const Ops rops = Only(first, Op::SetROP);
  ASSERT_FALSE(rops.empty());
  EXPECT_EQ(rops.front()->Number(Attr::ROP3), 168);
  EXPECT_LT(rops.front()->offset, Only(first, Op::PaintPath)[0]->offset);
  EXPECT_TRUE(Only(Page(1), Op::PaintPath).empty());
  EXPECT_FALSE(Only(Page(1), Op::BeginImage).empty()) << "the second fill went into the bitmap";
}

TEST_F(EscapeTest, TheUserNameIsReadWithinItsInputAndKeptTo31Bytes) {
  Open(DrawRecord(0));
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  ASSERT_EQ(forty.size(), 40u);
  const struct {
    std::string bytes;  // exactly what the input holds
    ULONG cjIn;
    std::string kept;
  } cases[] = {
      {forty + '\0', 41, forty.substr(0, 31)},
      {forty, 40, forty.substr(0, 31)},         // no terminator
      {"alice", 3, "ali"},                      // stops at the end of the input
      {std::string("bob\0xyz", 7), 7, "bob"},   // stops at the terminator
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    std::string in = c.bytes;
    EXPECT_EQ(Escape(8203, c.cjIn, in.data()), 1u) << c.kept;
    EXPECT_EQ(std::string(Dev()->szUserName), c.kept);
    // Every byte after the name is zero, so the record always ends in time.
    for (std::size_t i = c.kept.size(); i < sizeof Dev()->szUserName; ++i) EXPECT_EQ(Dev()->szUserName[i], 0);
  }
  EXPECT_EQ(Escape(8203, 5, nullptr), 1u);
  EXPECT_EQ(std::string(Dev()->szUserName), "");
}

TEST_F(EscapeTest, TheUserNameReachesTheJobHeader) {
  Open(DrawRecord(0));
  const std::string forty = "J.Random-User_0123456789abcdefghijklmnop";
  EXPECT_EQ(Escape(8203, static_cast<ULONG>(forty.size() + 1), forty.c_str()), 1u);
  StartJob();
  Finish();
  EXPECT_EQ(Pjl("UserName"), forty.substr(0, 31));
}

TEST_F(EscapeTest, AForeignDeviceIsRefusedForEveryEscape) {
  Open(DrawRecord(0));
  // A record of the right size whose signatures are not ours.
  DEVDATA foreign{};
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(&foreign);
  const auto escape = Entry<PFN_Escape>(INDEX_DrvEscape);
  const WORD code = 17;
  char name[] = "mallory";
  const DWORD range[2] = {0, 420};
  std::array<BYTE, 420> out{};
  for (ULONG esc : {8u, 17u, 20u, 8200u, 8201u, 8202u, 8203u, 9999u}) {
    SetLastError(0);
    EXPECT_EQ(escape(&so, esc, sizeof range, const_cast<DWORD*>(range), sizeof out, out.data()), 0u) << esc;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << esc;
    SetLastError(0);
    EXPECT_EQ(escape(nullptr, esc, sizeof code, const_cast<WORD*>(&code), 0, nullptr), 0u) << esc;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << esc;
  }
  EXPECT_EQ(escape(&so, 8203, sizeof name, name, 0, nullptr), 0u);
  EXPECT_EQ(foreign.szUserName[0], 0);
  EXPECT_EQ(foreign.bWatermarkPass, 0u);
  for (BYTE b : out) ASSERT_EQ(b, 0);
}

}  // namespace
