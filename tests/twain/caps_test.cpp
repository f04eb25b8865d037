// Capability negotiation through the source manager: every capability the
// source lists, with its container, item type, current and default values,
// the values it refuses and what MSG_RESET does.
#include <algorithm>

#include "twain_fixture.h"
#include "copy_value.h"

namespace {

// Turns a whole number, or a count of hundredths, into the 32-bit item form a Fix32 capability
// answers with, so table rows compare with what the source returns.
constexpr TW_UINT32 Fix(int whole) { return TwainFix32Item(TwainFix32(whole)); }
constexpr TW_UINT32 FixHundredths(int h) { return TwainFix32Item(TwainFix32FromHundredths(h)); }

// kNotSettable: MSG_SET and MSG_RESET fail with BADPROTOCOL. kOnlyValue: only the fixed value is
// accepted. kLight: even the fixed value fails with BADPROTOCOL. kAnyBool: the fixed value
// succeeds but nothing is stored. In the last three, any other value fails with BADVALUE.
enum SetKind { kNotSettable, kOnlyValue, kLight, kAnyBool };

// Capabilities of one fixed value.
struct FixedCase {
  TW_UINT16 cap;
  TW_UINT16 type;
  TW_UINT32 item;
  SetKind set;
};

const FixedCase kFixed[] = {
    {CAP_UICONTROLLABLE, TWTY_BOOL, 0, kNotSettable},
    {CAP_FEEDERENABLED, TWTY_BOOL, 0, kNotSettable},
    {CAP_FEEDERLOADED, TWTY_BOOL, 1, kNotSettable},
    {CAP_AUTOFEED, TWTY_BOOL, 1, kNotSettable},
    {CAP_INDICATORS, TWTY_BOOL, 0, kAnyBool},
    {ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE, kOnlyValue},
    {ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW, kOnlyValue},
    {ICAP_UNITS, TWTY_UINT16, TWUN_INCHES, kOnlyValue},
    {ICAP_PHYSICALWIDTH, TWTY_FIX32, FixHundredths(826), kNotSettable},
    {ICAP_PHYSICALHEIGHT, TWTY_FIX32, FixHundredths(1170), kNotSettable},
    {ICAP_BITORDER, TWTY_UINT16, TWBO_MSBFIRST, kOnlyValue},
    {ICAP_PLANARCHUNKY, TWTY_UINT16, TWPC_CHUNKY, kOnlyValue},
    {ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_NONE, kOnlyValue},
    {ICAP_XSCALING, TWTY_FIX32, Fix(1), kOnlyValue},
    {ICAP_YSCALING, TWTY_FIX32, Fix(1), kOnlyValue},
    {ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_BMP, kOnlyValue},
    {ICAP_LIGHTSOURCE, TWTY_UINT16, TWLS_WHITE, kLight},
    {ICAP_LIGHTPATH, TWTY_UINT16, TWLP_REFLECTIVE, kOnlyValue},
};

// Capabilities answered with a list.
struct ListCase {
  TW_UINT16 cap;
  std::vector<TW_UINT32> items;
  // An index into items, not a value.
  TW_UINT32 current;             // index after opening with no profile
  TW_UINT16 currentType;         // of MSG_GETCURRENT and MSG_GETDEFAULT
  TW_UINT32 currentItem;
  TW_UINT32 defaultItem;
  // Values set with currentType that must fail with BADVALUE; accepted ones are set in order and
  // read back.
  std::vector<TW_UINT32> refused;   // MSG_SET items of currentType
  std::vector<TW_UINT32> accepted;
};

// items are the UINT16 entries of the enumeration, while SET and GETCURRENT use currentType.
// Brightness lists codes 2, 1, 3 and answers its current code as Fix(2) but its default as Fix(0).
// Bit depth lists 8 twice.
const ListCase kLists[] = {
    {ICAP_XFERMECH, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}, 0, TWTY_UINT16, TWSX_NATIVE, TWSX_NATIVE, {3, 0xFFFF}, {2, 1, 0}},
    {ICAP_BRIGHTNESS, {2, 1, 3}, 0, TWTY_FIX32, Fix(2), Fix(0), {Fix(0), Fix(4), Fix(-1)}, {Fix(1), Fix(3), Fix(2)}},
    {ICAP_XRESOLUTION, {200, 300}, 0, TWTY_FIX32, Fix(200), Fix(200), {Fix(100), Fix(400), Fix(250)}, {Fix(300), Fix(200)}},
    {ICAP_YRESOLUTION, {200, 300}, 0, TWTY_FIX32, Fix(200), Fix(200), {Fix(600)}, {Fix(300), Fix(200)}},
    {ICAP_PIXELFLAVOR, {TWPF_CHOCOLATE, TWPF_VANILLA}, 0, TWTY_UINT16, TWPF_CHOCOLATE, TWPF_CHOCOLATE, {2}, {1, 0}},
    {ICAP_BITDEPTH, {1, 8, 8, 24}, 0, TWTY_UINT16, 1, 1, {2, 16, 0}, {1, 8, 24}},
};

class TwainCaps : public TwainTest {
 protected:
  void SetUp() override {
    TwainTest::SetUp();
    // Every test starts with the source already open.
    OpenSource();
  }
};

TEST_F(TwainCaps, SupportedCapsListsTwentySixInOrderAndEachAnswers) {
  const CapAnswer all = GetCap(CAP_SUPPORTEDCAPS, MSG_GET);
  ASSERT_EQ(mfptest::Copy(all.rc), TWRC_SUCCESS);
  EXPECT_EQ(mfptest::Copy(all.conType), TWON_ARRAY);
  EXPECT_EQ(mfptest::Copy(all.itemType), TWTY_UINT16);
  ASSERT_EQ(all.items.size(), 26u);
  // Spot-checks positions 0, 1, 7 and 25 of the list's order.
  EXPECT_EQ(mfptest::Copy(all.items[0]), CAP_XFERCOUNT);
  EXPECT_EQ(mfptest::Copy(all.items[1]), CAP_SUPPORTEDCAPS);
  EXPECT_EQ(mfptest::Copy(all.items[7]), ICAP_XFERMECH);
  EXPECT_EQ(mfptest::Copy(all.items[25]), ICAP_BITDEPTH);
  // Every listed capability is one the tables here cover, and answers.
  for (TW_UINT32 cap : all.items) {
    const bool covered =
        cap == CAP_XFERCOUNT || cap == CAP_SUPPORTEDCAPS ||
        std::any_of(std::begin(kFixed), std::end(kFixed), [&](const FixedCase& f) { return f.cap == cap; }) ||
        std::any_of(std::begin(kLists), std::end(kLists), [&](const ListCase& l) { return l.cap == cap; });
    EXPECT_TRUE(covered) << std::hex << cap;
    // Each listed capability must also answer MSG_GET on its own.
    EXPECT_EQ(mfptest::Copy(GetCap(static_cast<TW_UINT16>(cap), MSG_GET).rc), TWRC_SUCCESS) << std::hex << cap;
  }
  EXPECT_EQ(mfptest::Copy(GetCap(CAP_SUPPORTEDCAPS, MSG_GETDEFAULT).items),mfptest::Copy(all.items));
  // The supported list cannot be set: BADPROTOCOL, not BADVALUE.
  EXPECT_EQ(SetCap(CAP_SUPPORTEDCAPS, TWTY_UINT16, 1), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
}

TEST_F(TwainCaps, FixedValuesAnswerAndRefuseOthers) {
  for (const FixedCase& f : kFixed) {
    SCOPED_TRACE(testing::Message() << std::hex << "cap 0x" << f.cap);
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
      const CapAnswer a = GetCap(f.cap, msg);
      ASSERT_EQ(mfptest::Copy(a.rc), TWRC_SUCCESS);
      EXPECT_EQ(mfptest::Copy(a.conType), TWON_ONEVALUE);
      EXPECT_EQ(mfptest::Copy(a.itemType),mfptest::Copy(f.type));
      EXPECT_EQ(mfptest::Copy(a.items), std::vector<TW_UINT32>{f.item});
    }
    // A value that differs from the fixed one: Fix(2) for Fix32 capabilities, which use Fix(1) or
    // the physical sizes, and item + 2 otherwise. It is unused for kNotSettable.
    const TW_UINT32 other = f.type == TWTY_FIX32 ? Fix(2) : f.item + 2;
    switch (f.set) {
      case kNotSettable:
        EXPECT_EQ(SetCap(f.cap, f.type, f.item), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
        EXPECT_EQ(mfptest::Copy(GetCap(f.cap, MSG_RESET).rc), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
        break;
      case kOnlyValue:
      case kLight:
      case kAnyBool:
        EXPECT_EQ(SetCap(f.cap, f.type, other), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADVALUE);
        // Light source refuses even its own value, with BADPROTOCOL.
        EXPECT_EQ(SetCap(f.cap, f.type, f.item), f.set == kLight ? TWRC_FAILURE : TWRC_SUCCESS);
        EXPECT_EQ(Condition(), f.set == kLight ? TWCC_BADPROTOCOL : TWCC_SUCCESS);
        {
          const CapAnswer reset = GetCap(f.cap, MSG_RESET);
          EXPECT_EQ(mfptest::Copy(reset.rc), TWRC_SUCCESS);
          EXPECT_EQ(mfptest::Copy(reset.items), std::vector<TW_UINT32>{f.item});
        }
        break;
    }
  }
  EXPECT_EQ(SetCap(CAP_INDICATORS, TWTY_BOOL, 1), TWRC_SUCCESS);
  // The set of 1 succeeded, yet MSG_GET still answers 0.
  EXPECT_EQ(mfptest::Copy(GetCap(CAP_INDICATORS, MSG_GET).items), std::vector<TW_UINT32>{0}) << "nothing is stored";
}

TEST_F(TwainCaps, ListsAnswerTheirItemsCurrentAndDefaultAndStoreAcceptedValues) {
  for (const ListCase& l : kLists) {
    SCOPED_TRACE(testing::Message() << std::hex << "cap 0x" << l.cap);
    const CapAnswer get = GetCap(l.cap, MSG_GET);
    ASSERT_EQ(mfptest::Copy(get.rc), TWRC_SUCCESS);
    EXPECT_EQ(mfptest::Copy(get.conType), TWON_ENUMERATION);
    EXPECT_EQ(mfptest::Copy(get.itemType), TWTY_UINT16);
    EXPECT_EQ(mfptest::Copy(get.items),mfptest::Copy(l.items));
    EXPECT_EQ(mfptest::Copy(get.current),mfptest::Copy(l.current));
    EXPECT_EQ(mfptest::Copy(get.fallback), 0u);
    const CapAnswer current = GetCap(l.cap, MSG_GETCURRENT);
    EXPECT_EQ(mfptest::Copy(current.conType), TWON_ONEVALUE);
    EXPECT_EQ(mfptest::Copy(current.itemType),mfptest::Copy(l.currentType));
    EXPECT_EQ(mfptest::Copy(current.items), std::vector<TW_UINT32>{l.currentItem});
    EXPECT_EQ(mfptest::Copy(GetCap(l.cap, MSG_GETDEFAULT).items), std::vector<TW_UINT32>{l.defaultItem});
    for (TW_UINT32 item : l.refused) {
      EXPECT_EQ(SetCap(l.cap, l.currentType, item), TWRC_FAILURE) << item;
      EXPECT_EQ(Condition(), TWCC_BADVALUE);
    }
    for (TW_UINT32 item : l.accepted) {
      EXPECT_EQ(SetCap(l.cap, l.currentType, item), TWRC_SUCCESS) << item;
      // Bit depth's GETCURRENT is not checked after a set.
      if (l.cap != ICAP_BITDEPTH) {
        EXPECT_EQ(mfptest::Copy(GetCap(l.cap, MSG_GETCURRENT).items), std::vector<TW_UINT32>{item}) << "stored";
      }
    }
    // The last argument sends the value in an enumeration container, which MSG_SET refuses.
    EXPECT_EQ(SetCap(l.cap, l.currentType, l.accepted.front(), TWON_ENUMERATION), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL) << "MSG_SET reads one-value containers only";
    EXPECT_EQ(mfptest::Copy(GetCap(l.cap, MSG_RESET).conType), TWON_ENUMERATION);
  }
}

TEST_F(TwainCaps, ResetBringsBackTheDefaultsWhereTheSourceHasThem) {
  ASSERT_EQ(SetCap(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS);
  ASSERT_EQ(SetCap(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(3)), TWRC_SUCCESS);
  ASSERT_EQ(SetCap(ICAP_PIXELFLAVOR, TWTY_UINT16, TWPF_VANILLA), TWRC_SUCCESS);
  ASSERT_EQ(SetCap(ICAP_XRESOLUTION, TWTY_FIX32, Fix(300)), TWRC_SUCCESS);
  // Brightness code 3 is the third entry of {2, 1, 3}, so its index is 2.
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_BRIGHTNESS, MSG_GET).current), 2u) << "code 3 is the third entry, Dark";
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_XFERMECH, MSG_RESET).current), 0u);
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_XFERMECH, MSG_GETCURRENT).items[0]), TWSX_NATIVE);
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_BRIGHTNESS, MSG_RESET).current), 0u);
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_BRIGHTNESS, MSG_GETCURRENT).items[0]), Fix(2));
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_PIXELFLAVOR, MSG_RESET).current), 0u);
  const CapAnswer resolution = GetCap(ICAP_XRESOLUTION, MSG_RESET);
  // After setting 300, resolution stays at index 1 across MSG_RESET, while the other three return
  // to index 0.
  EXPECT_EQ(mfptest::Copy(resolution.current), 1u) << "resolution is not reset";
}

TEST_F(TwainCaps, TransferCountKeepsOneOrMinusOne) {
  struct Case {
    TW_UINT32 item;
    TW_UINT16 rc;
    TW_UINT32 stored;
  };
  // Only 1 and -1 (0xFFFF) are kept: 0 and 5 are accepted but stored as 0xFFFF, while 0xFFFE (-2)
  // is refused.
  const Case cases[] = {{1, TWRC_SUCCESS, 1},      {0, TWRC_SUCCESS, 0xFFFF}, {5, TWRC_SUCCESS, 0xFFFF},
                        {0xFFFF, TWRC_SUCCESS, 0xFFFF}, {0xFFFE, TWRC_FAILURE, 0xFFFF}};
  EXPECT_EQ(mfptest::Copy(GetCap(CAP_XFERCOUNT, MSG_GET).items), std::vector<TW_UINT32>{0xFFFF});
  EXPECT_EQ(mfptest::Copy(GetCap(CAP_XFERCOUNT, MSG_GET).itemType), TWTY_INT16);
  for (const Case& c : cases) {
    // Each case starts from a count of 1, set with the UINT16 type.
    ASSERT_EQ(SetCap(CAP_XFERCOUNT, TWTY_UINT16, 1), TWRC_SUCCESS);  // start from 1
    if (c.rc == TWRC_FAILURE) {
      // Before the refused case the count is reset to 0xFFFF, so the failed set must leave that
      // value in place.
      ASSERT_EQ(mfptest::Copy(GetCap(CAP_XFERCOUNT, MSG_RESET).items[0]), 0xFFFFu);
    }
    EXPECT_EQ(SetCap(CAP_XFERCOUNT, TWTY_INT16, c.item),mfptest::Copy(c.rc)) << c.item;
    // Masked to 16 bits, so only the INT16 value is compared, whatever the upper half of the item
    // holds.
    EXPECT_EQ(GetCap(CAP_XFERCOUNT, MSG_GETCURRENT).items[0] & 0xFFFF,mfptest::Copy(c.stored)) << c.item;
  }
  ASSERT_EQ(SetCap(CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
  EXPECT_EQ(mfptest::Copy(GetCap(CAP_XFERCOUNT, MSG_GETDEFAULT).items[0]), 0xFFFFu);
  EXPECT_EQ(mfptest::Copy(GetCap(CAP_XFERCOUNT, MSG_RESET).items[0]), 0xFFFFu);
  EXPECT_EQ(mfptest::Copy(GetCap(CAP_XFERCOUNT, MSG_GETCURRENT).items[0]), 0xFFFFu);
}

TEST_F(TwainCaps, UnknownCapabilitiesAndMessagesFail) {
  // Exactly one message box is expected, and it comes from the bad-protocol MSG_QUERYSUPPORT
  // request.
  ui::ExpectMessageBox(IDOK, "General failure in response to DAT_CAPS.  Bad protocol error.", kProduct);
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_CONTRAST, MSG_GET).rc), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADCAP);
  EXPECT_EQ(SetCap(ICAP_CONTRAST, TWTY_FIX32, Fix(1)), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADCAP);
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_PIXELTYPE, MSG_QUERYSUPPORT).rc), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
  EXPECT_EQ(ui::MessageBoxes().size(), 1u) << "unknown capabilities fail silently";
  // A capability request clears what an earlier one left.
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_PIXELTYPE, MSG_GET).rc), TWRC_SUCCESS);
  EXPECT_EQ(Condition(), TWCC_SUCCESS);
}

// 200 dpi asked through the capability is the quick 200 x 100 dpi scan:
// the profile stores quality 0 while GETCURRENT answers 200.
TEST_F(TwainCaps, TwoHundredDpiSelectsTheQuickScan) {
  ASSERT_EQ(SetCap(ICAP_XRESOLUTION, TWTY_FIX32, Fix(200)), TWRC_SUCCESS);
  EXPECT_EQ(mfptest::Copy(GetCap(ICAP_XRESOLUTION, MSG_GETCURRENT).items[0]), Fix(200));
  ASSERT_EQ(SetCap(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(1)), TWRC_SUCCESS);
  // The profile is read after CloseSource, and the checks expect the settings to be written to it
  // by then.
  CloseSource();
  const std::string profile = Profile();
  EXPECT_NE(profile.find("Quality=0"), std::string::npos) << profile;
  EXPECT_NE(profile.find("Bright=1"), std::string::npos) << "code 1 is Light" << profile;
}

}  // namespace
