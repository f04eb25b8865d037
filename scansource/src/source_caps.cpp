// The source's capabilities: one table of the fixed ones (a single value,
// what MSG_SET accepts, whether MSG_RESET answers), and one function for
// each capability the application can change. Answers are containers in
// global memory blocks that the application frees; MSG_SET reads only
// one-value containers.
#include <cstring>
#include <span>

#include "../../resources/mfpscan/mfpscan_ids.h"
#include "scanlink/link.h"
#include "source.h"
#include "win/memory.h"

namespace {

// The list answered by CAP_SUPPORTEDCAPS, in its order.
constexpr TW_UINT16 kSupportedCaps[] = {
    CAP_XFERCOUNT,       CAP_SUPPORTEDCAPS,    CAP_INDICATORS,       CAP_UICONTROLLABLE, ICAP_COMPRESSION,
    ICAP_PIXELTYPE,      ICAP_UNITS,           ICAP_XFERMECH,        ICAP_BRIGHTNESS,    ICAP_PHYSICALWIDTH,
    ICAP_PHYSICALHEIGHT, ICAP_XRESOLUTION,     ICAP_YRESOLUTION,     ICAP_BITORDER,      ICAP_PIXELFLAVOR,
    ICAP_PLANARCHUNKY,   ICAP_SUPPORTEDSIZES,  ICAP_XSCALING,        ICAP_YSCALING,      ICAP_IMAGEFILEFORMAT,
    ICAP_LIGHTSOURCE,    ICAP_LIGHTPATH,       CAP_FEEDERENABLED,    CAP_FEEDERLOADED,   CAP_AUTOFEED,
    ICAP_BITDEPTH};
// The assert ties the count to the list, so adding a capability to the switch in CapabilityRequest
// or to kFixedCaps without adding it here, or adding it here alone, shows up as a changed count.
static_assert(std::size(kSupportedCaps) == 26);

// What MSG_SET and MSG_RESET do with a capability of a single fixed value.
enum FixedRule {
  kNotSettable,      // MSG_SET and MSG_RESET: TWCC_BADPROTOCOL
  kOnlyThisValue,    // MSG_SET accepts the value alone; MSG_RESET answers it
  kReadOnlyMeasure,  // MSG_SET and MSG_RESET: TWCC_BADPROTOCOL (physical sizes)
  // MSG_RESET is not refused for this rule: it falls through to answering the single value, as
  // kOnlyThisValue does.
  kLightSource,      // MSG_SET: other values refused, the value itself BADPROTOCOL
};

// One capability with a single unchanging value; `item` is already in the form a one-value
// container's Item holds, the packed FIX32 form for TWTY_FIX32 and the plain number otherwise.
struct FixedCap {
  TW_UINT16 cap;
  TW_UINT16 type;
  TW_UINT32 item;
  FixedRule rule;
};

constexpr TW_UINT32 kFalse = 0;
constexpr TW_UINT32 kTrue = 1;
// 1.0 packed as a FIX32 item, the only scaling the two scaling capabilities report or accept.
constexpr TW_UINT32 kOne = TwainFix32Item(TwainFix32(1));
// 826 hundredths give a reported width of 8.26 inches, and 1170 a height of 11.70 inches.
constexpr int kPhysicalWidth = 826;   // hundredths of an inch
constexpr int kPhysicalHeight = 1170;

constexpr FixedCap kFixedCaps[] = {
    {CAP_UICONTROLLABLE, TWTY_BOOL, kFalse, kNotSettable},
    {CAP_FEEDERENABLED, TWTY_BOOL, kFalse, kNotSettable},
    {CAP_FEEDERLOADED, TWTY_BOOL, kTrue, kNotSettable},
    {CAP_AUTOFEED, TWTY_BOOL, kTrue, kNotSettable},
    {ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE, kOnlyThisValue},
    {ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW, kOnlyThisValue},
    {ICAP_UNITS, TWTY_UINT16, TWUN_INCHES, kOnlyThisValue},
    {ICAP_PHYSICALWIDTH, TWTY_FIX32, TwainFix32Item(TwainFix32FromHundredths(kPhysicalWidth)), kReadOnlyMeasure},
    {ICAP_PHYSICALHEIGHT, TWTY_FIX32, TwainFix32Item(TwainFix32FromHundredths(kPhysicalHeight)), kReadOnlyMeasure},
    {ICAP_BITORDER, TWTY_UINT16, TWBO_MSBFIRST, kOnlyThisValue},
    {ICAP_PLANARCHUNKY, TWTY_UINT16, TWPC_CHUNKY, kOnlyThisValue},
    {ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_NONE, kOnlyThisValue},
    {ICAP_XSCALING, TWTY_FIX32, kOne, kOnlyThisValue},
    {ICAP_YSCALING, TWTY_FIX32, kOne, kOnlyThisValue},
    {ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_BMP, kOnlyThisValue},
    {ICAP_LIGHTSOURCE, TWTY_UINT16, TWLS_WHITE, kLightSource},
    {ICAP_LIGHTPATH, TWTY_UINT16, TWLP_REFLECTIVE, kOnlyThisValue},
};

// The three mechanisms are listed in the order of their TWAIN values 0, 1, 2, so a mechanism's
// index in this list equals its value.
constexpr TW_UINT16 kXferMechs[] = {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
constexpr TW_UINT16 kResolutions[] = {200, 300};
constexpr TW_UINT16 kFlavors[] = {TWPF_CHOCOLATE, TWPF_VANILLA};
// The items MSG_GET on ICAP_BITDEPTH enumerates; caps.bitDepthIndex is an index into this list,
// not a depth.
constexpr TW_UINT16 kBitDepths[] = {1, 8, 8, 24};

// Records the condition in g_source.condition for the caller to read after the TWRC_FAILURE it
// returns.
TW_UINT16 Fail(TW_UINT16 condition) {
  g_source.condition = condition;
  return TWRC_FAILURE;
}

// Stores a one-value container in `cap`.
TW_UINT16 AnswerOneValue(TW_CAPABILITY* cap, TW_UINT16 type, TW_UINT32 item) {
  // GHND gives a moveable, zeroed block, so it is locked to be written and unlocked before its
  // handle goes into the record; from then on the block is the application's to free.
  const HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
  auto* one = block ? static_cast<TW_ONEVALUE*>(GlobalLock(block)) : nullptr;
  if (!one) {
    if (block) GlobalFree(block);
    return Fail(TWCC_LOWMEMORY);
  }
  one->ItemType = type;
  one->Item = item;
  GlobalUnlock(block);
  cap->ConType = TWON_ONEVALUE;
  cap->hContainer = block;
  return TWRC_SUCCESS;
}

// An enumeration or an array of 16-bit items.
TW_UINT16 AnswerList(TW_CAPABILITY* cap, TW_UINT16 conType, TW_UINT16 type, std::span<const TW_UINT16> items,
                     TW_UINT32 current, TW_UINT32 fallback) {
  // The header size is the offset of ItemList, and the 16-bit items follow it packed; for the
  // three transfer mechanisms the block is that offset plus 6 bytes.
  const size_t head = conType == TWON_ENUMERATION ? offsetof(TW_ENUMERATION, ItemList) : offsetof(TW_ARRAY, ItemList);
  const HGLOBAL block = GlobalAlloc(GHND, head + items.size() * sizeof(TW_UINT16));
  auto* bytes = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  if (!bytes) {
    if (block) GlobalFree(block);
    return Fail(TWCC_LOWMEMORY);
  }
  const auto count = static_cast<TW_UINT32>(items.size());
  if (conType == TWON_ENUMERATION) {
    auto* list = reinterpret_cast<TW_ENUMERATION*>(bytes);
    list->ItemType = type;
    list->NumItems = count;
    // CurrentIndex and DefaultIndex are positions in the list, not item values.
    list->CurrentIndex = current;
    list->DefaultIndex = fallback;
  } else {
    auto* list = reinterpret_cast<TW_ARRAY*>(bytes);
    list->ItemType = type;
    list->NumItems = count;
  }
  std::memcpy(bytes + head, items.data(), items.size() * sizeof(TW_UINT16));
  GlobalUnlock(block);
  cap->ConType = conType;
  cap->hContainer = block;
  return TWRC_SUCCESS;
}

// The default index is always 0, the first item of the list.
TW_UINT16 AnswerEnum(TW_CAPABILITY* cap, std::span<const TW_UINT16> items, TW_UINT32 current) {
  return AnswerList(cap, TWON_ENUMERATION, TWTY_UINT16, items, current, 0);
}

// The item of the application's one-value container, or false when the
// container is of another kind or cannot be read.
bool ReadOneValue(const TW_CAPABILITY* cap, TW_ONEVALUE* value) {
  // Only a one-value container with a handle is read; any other kind leaves `value` untouched and
  // makes the caller fail.
  if (cap->ConType != TWON_ONEVALUE || !cap->hContainer) return false;
  const HGLOBAL block = cap->hContainer;
  // A block smaller than TW_ONEVALUE is refused before it is locked, so the copy below never reads
  // past its end.
  if (GlobalSize(block) < sizeof(TW_ONEVALUE)) return false;
  const auto* one = static_cast<const TW_ONEVALUE*>(GlobalLock(block));
  if (!one) return false;
  *value = *one;
  GlobalUnlock(block);
  return true;
}

// A whole number from a one-value item of any numeric type: FIX32 items
// must have no fraction.
bool WholeNumber(const TW_ONEVALUE& value, int* number) {
  // Signed types are sign-extended from their low bits; for example a TWTY_INT16 item 0x0000FFFF
  // gives -1, while the same item typed TWTY_UINT16 gives 65535.
  switch (value.ItemType) {
    case TWTY_FIX32: {
      const TW_FIX32 fix = TwainFix32FromItem(value.Item);
      if (fix.Frac != 0) return false;
      *number = fix.Whole;
      return true;
    }
    case TWTY_INT8: *number = static_cast<TW_INT8>(value.Item & 0xFF); return true;
    case TWTY_INT16: *number = static_cast<TW_INT16>(value.Item & 0xFFFF); return true;
    case TWTY_INT32: *number = static_cast<TW_INT32>(value.Item); return true;
    case TWTY_UINT8: *number = static_cast<int>(value.Item & 0xFF); return true;
    case TWTY_UINT16:
    case TWTY_BOOL: *number = static_cast<int>(value.Item & 0xFFFF); return true;
    // A TWTY_UINT32 item above 0x7FFFFFFF does not fit an int and is reported as -1.
    case TWTY_UINT32: *number = value.Item > 0x7FFFFFFF ? -1 : static_cast<int>(value.Item); return true;
    default: return false;
  }
}

// MSG_SET's value: TWCC_BADPROTOCOL for a container that is not a one-value
// one, TWCC_BADVALUE for an item that is no whole number.
TW_UINT16 SetValue(const TW_CAPABILITY* cap, int* number, TW_ONEVALUE* raw = nullptr) {
  // The container is read once; when `raw` is given it receives the item before the whole-number
  // check, so a caller sees it even when that check fails.
  TW_ONEVALUE value{};
  if (!ReadOneValue(cap, &value)) return Fail(TWCC_BADPROTOCOL);
  if (raw) *raw = value;
  if (!WholeNumber(value, number)) return Fail(TWCC_BADVALUE);
  return TWRC_SUCCESS;
}

// A value missing from the list gives index 0, so it is reported as if the first item were
// current.
int IndexOf(std::span<const TW_UINT16> items, TW_UINT16 value) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == value) return static_cast<int>(i);
  return 0;
}

TW_UINT16 Fixed(const FixedCap& fixed, TW_UINT16 msg, TW_CAPABILITY* cap) {
  // The three read messages answer the one value whatever the rule.
  if (msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT)
    return AnswerOneValue(cap, fixed.type, fixed.item);
  // Both rules refuse MSG_SET and MSG_RESET alike, before the application's container is looked
  // at.
  if (fixed.rule == kNotSettable || fixed.rule == kReadOnlyMeasure) return Fail(TWCC_BADPROTOCOL);
  if (msg == MSG_RESET) return AnswerOneValue(cap, fixed.type, fixed.item);
  TW_ONEVALUE value{};
  if (!ReadOneValue(cap, &value)) return Fail(TWCC_BADPROTOCOL);
  // FIX32 items are compared in full; other types only on their low 16 bits, so an ICAP_PIXELTYPE
  // item 0x00010000 matches TWPT_BW's 0.
  const bool same = fixed.type == TWTY_FIX32 ? value.Item == fixed.item : (value.Item & 0xFFFF) == fixed.item;
  if (!same) return Fail(TWCC_BADVALUE);
  // For the light source even the matching value fails, with TWCC_BADPROTOCOL where a different
  // value got TWCC_BADVALUE.
  if (fixed.rule == kLightSource) return Fail(TWCC_BADPROTOCOL);
  return TWRC_SUCCESS;
}

TW_UINT16 XferCount(TW_UINT16 msg, TW_CAPABILITY* cap) {
  auto& caps = g_source.caps;
  switch (msg) {
    case MSG_GET:
    // The INT16 count is stored in the item through TW_UINT16, so -1 goes out as 0xFFFF, which an
    // application reading the item as TW_INT16 sees as -1.
    case MSG_GETCURRENT: return AnswerOneValue(cap, TWTY_INT16, static_cast<TW_UINT16>(caps.xferCount));
    case MSG_GETDEFAULT: return AnswerOneValue(cap, TWTY_INT16, static_cast<TW_UINT16>(-1));
    case MSG_RESET:
      caps.xferCount = -1;
      return AnswerOneValue(cap, TWTY_INT16, static_cast<TW_UINT16>(-1));
    default: {
      int n = 0;
      if (SetValue(cap, &n) != TWRC_SUCCESS) return TWRC_FAILURE;
      if (n < -1) return Fail(TWCC_BADVALUE);
      // Only 1 is kept as given; 0 and every value above 1 become -1, so setting 5 stores -1.
      caps.xferCount = n == 1 ? 1 : -1;
      return TWRC_SUCCESS;
    }
  }
}

// MSG_SET checks for 0 or 1 but stores nothing; every other message answers TRUE exactly while the
// main dialog exists.
TW_UINT16 Indicators(TW_UINT16 msg, TW_CAPABILITY* cap) {
  if (msg == MSG_SET) {
    int n = 0;
    if (SetValue(cap, &n) != TWRC_SUCCESS) return TWRC_FAILURE;
    return n == 0 || n == 1 ? TWRC_SUCCESS : Fail(TWCC_BADVALUE);
  }
  return AnswerOneValue(cap, TWTY_BOOL, g_source.ui ? kTrue : kFalse);
}

TW_UINT16 XferMech(TW_UINT16 msg, TW_CAPABILITY* cap) {
  auto& caps = g_source.caps;
  switch (msg) {
    case MSG_GET: return AnswerEnum(cap, kXferMechs, IndexOf(kXferMechs, caps.xferMech));
    case MSG_GETCURRENT: return AnswerOneValue(cap, TWTY_UINT16, caps.xferMech);
    case MSG_GETDEFAULT: return AnswerOneValue(cap, TWTY_UINT16, TWSX_NATIVE);
    case MSG_RESET:
      caps.xferMech = TWSX_NATIVE;
      return AnswerEnum(cap, kXferMechs, 0);
    default: {
      int n = 0;
      if (SetValue(cap, &n) != TWRC_SUCCESS) return TWRC_FAILURE;
      // The range check relies on the three mechanisms having the consecutive values 0 to 2.
      if (n < TWSX_NATIVE || n > TWSX_MEMORY) return Fail(TWCC_BADVALUE);
      caps.xferMech = static_cast<TW_UINT16>(n);
      return TWRC_SUCCESS;
    }
  }
}

// Brightness codes 2, 1, 3 belong to the choices 0, 1, 2; a code set by the
// application becomes the choice, so the dialog, the profile and the next
// scan all follow it.
TW_UINT16 Brightness(TW_UINT16 msg, TW_CAPABILITY* cap) {
  auto& caps = g_source.caps;
  switch (msg) {
    // The current index is the brightness choice 0..2, which is also the position of its code in
    // kBrightnessCodes.
    case MSG_GET: return AnswerEnum(cap, kBrightnessCodes, static_cast<TW_UINT32>(g_source.choices.scan.brightness));
    // MSG_GETCURRENT answers the code as FIX32, while MSG_GET lists the codes as 16-bit items.
    case MSG_GETCURRENT: return AnswerOneValue(cap, TWTY_FIX32, TwainFix32Item(TwainFix32(caps.brightnessCode)));
    case MSG_GETDEFAULT: return AnswerOneValue(cap, TWTY_FIX32, TwainFix32Item(TwainFix32(0)));
    case MSG_RESET:
      caps.brightnessCode = kBrightnessCodes[0];
      g_source.choices.scan.brightness = 0;
      return AnswerEnum(cap, kBrightnessCodes, 0);
    default: {
      TW_ONEVALUE raw{};
      int n = 0;
      if (!ReadOneValue(cap, &raw)) return Fail(TWCC_BADPROTOCOL);
      // The whole part of the value, whatever its fraction.
      if (raw.ItemType == TWTY_FIX32) n = TwainFix32FromItem(raw.Item).Whole;
      else if (SetValue(cap, &n) != TWRC_SUCCESS) return TWRC_FAILURE;
      // For example a FIX32 item of 2.75 gives 2, accepted, while 4 is refused.
      if (n < 1 || n > 3) return Fail(TWCC_BADVALUE);
      caps.brightnessCode = static_cast<TW_UINT16>(n);
      // The code maps back to its choice: 2 to 0, 1 to 1, 3 to 2.
      g_source.choices.scan.brightness = IndexOf(kBrightnessCodes, caps.brightnessCode);
      return TWRC_SUCCESS;
    }
  }
}

// ICAP_XRESOLUTION and ICAP_YRESOLUTION share this one value, so setting either changes both.
TW_UINT16 Resolution(TW_UINT16 msg, TW_CAPABILITY* cap) {
  auto& caps = g_source.caps;
  switch (msg) {
    case MSG_GET:
    // MSG_RESET answers the same list as MSG_GET and leaves caps.resolution as it was.
    case MSG_RESET: return AnswerEnum(cap, kResolutions, IndexOf(kResolutions, caps.resolution));
    case MSG_GETCURRENT: return AnswerOneValue(cap, TWTY_FIX32, TwainFix32Item(TwainFix32(caps.resolution)));
    case MSG_GETDEFAULT: return AnswerOneValue(cap, TWTY_FIX32, TwainFix32Item(TwainFix32(200)));
    default: {
      int n = 0;
      // SetValue refuses a FIX32 with a fraction, so 200.5 fails with TWCC_BADVALUE.
      if (SetValue(cap, &n) != TWRC_SUCCESS) return TWRC_FAILURE;
      // 200 dpi is the quick 200 x 100 dpi scan, whose lines are doubled.
      if (n == 200) g_source.choices.scan.quality = 0;
      else if (n == 300) g_source.choices.scan.quality = 2;
      else return Fail(TWCC_BADVALUE);
      // Set only after the quality choice is changed, so the dialog's list and the next scan
      // follow the new resolution.
      caps.resolution = static_cast<TW_UINT16>(n);
      return TWRC_SUCCESS;
    }
  }
}

TW_UINT16 PixelFlavor(TW_UINT16 msg, TW_CAPABILITY* cap) {
  auto& caps = g_source.caps;
  switch (msg) {
    // The current flavor is passed as the index, which works because TWPF_CHOCOLATE and
    // TWPF_VANILLA are 0 and 1, their positions in kFlavors.
    case MSG_GET: return AnswerEnum(cap, kFlavors, caps.pixelFlavor);
    case MSG_GETCURRENT: return AnswerOneValue(cap, TWTY_UINT16, caps.pixelFlavor);
    case MSG_GETDEFAULT: return AnswerOneValue(cap, TWTY_UINT16, TWPF_CHOCOLATE);
    case MSG_RESET:
      caps.pixelFlavor = TWPF_CHOCOLATE;
      // g_scanLink.pixelFlavor is what ScanOnePage passes to AssembleImage, so the reset and
      // MSG_SET below change the next decoded page.
      g_scanLink.pixelFlavor = TWPF_CHOCOLATE;
      return AnswerEnum(cap, kFlavors, 0);
    default: {
      int n = 0;
      if (SetValue(cap, &n) != TWRC_SUCCESS) return TWRC_FAILURE;
      if (n != TWPF_CHOCOLATE && n != TWPF_VANILLA) return Fail(TWCC_BADVALUE);
      caps.pixelFlavor = static_cast<TW_UINT16>(n);
      g_scanLink.pixelFlavor = caps.pixelFlavor;
      return TWRC_SUCCESS;
    }
  }
}

TW_UINT16 BitDepth(TW_UINT16 msg, TW_CAPABILITY* cap) {
  auto& caps = g_source.caps;
  switch (msg) {
    case MSG_GET: return AnswerEnum(cap, kBitDepths, caps.bitDepthIndex);
    case MSG_GETCURRENT:
    // The current and default depth are always 1, whatever bitDepthIndex holds.
    case MSG_GETDEFAULT: return AnswerOneValue(cap, TWTY_UINT16, 1);
    case MSG_RESET:
      caps.bitDepthIndex = 0;
      return AnswerEnum(cap, kBitDepths, 0);
    default: {
      int n = 0;
      if (SetValue(cap, &n) != TWRC_SUCCESS) return TWRC_FAILURE;
      // 1, 8 and 24 succeed, but nothing is stored, so later reads still answer depth 1.
      return n == 1 || n == 8 || n == 24 ? TWRC_SUCCESS : Fail(TWCC_BADVALUE);
    }
  }
}

}  // namespace

TW_UINT16 CapabilityRequest(TW_UINT16 msg, TW_CAPABILITY* cap) {
  // The condition is cleared first so a success leaves TWCC_SUCCESS behind for the next status
  // request.
  g_source.condition = TWCC_SUCCESS;
  if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT && msg != MSG_SET && msg != MSG_RESET) {
    g_source.condition = TWCC_BADPROTOCOL;
    // Only an unknown message shows the failure box; the other failures below set the condition
    // silently.
    ShowFailure(IDS_FAIL_CAPS);
    return TWRC_FAILURE;
  }
  // A null record fails quietly with TWCC_BADPROTOCOL before any handler could write to it.
  if (!cap) return Fail(TWCC_BADPROTOCOL);
  // A request that answers a container replaces what the record held; the
  // application's own container of MSG_SET is left to it.
  switch (cap->Cap) {
    case CAP_XFERCOUNT: return XferCount(msg, cap);
    case CAP_SUPPORTEDCAPS:
      // The supported list is read-only: MSG_SET and MSG_RESET are refused.
      if (msg == MSG_SET || msg == MSG_RESET) return Fail(TWCC_BADPROTOCOL);
      return AnswerList(cap, TWON_ARRAY, TWTY_UINT16, kSupportedCaps, 0, 0);
    case CAP_INDICATORS: return Indicators(msg, cap);
    case ICAP_XFERMECH: return XferMech(msg, cap);
    case ICAP_BRIGHTNESS: return Brightness(msg, cap);
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION: return Resolution(msg, cap);
    case ICAP_PIXELFLAVOR: return PixelFlavor(msg, cap);
    case ICAP_BITDEPTH: return BitDepth(msg, cap);
    default: break;
  }
  // Capabilities with no handler above are looked up in the fixed table; one found in neither
  // fails with TWCC_BADCAP.
  for (const FixedCap& fixed : kFixedCaps)
    if (fixed.cap == cap->Cap) return Fixed(fixed, msg, cap);
  return Fail(TWCC_BADCAP);
}
