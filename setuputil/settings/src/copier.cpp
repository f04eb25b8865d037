// The machine, paper and copy records: MachineSetting, PaperSource,
// CopySetting1 and CopySetting2.
#include <cstring>

#include "fields.h"
#include "setupsettings/codec.h"

using namespace settings_fields;

namespace {

// MachineSetting
constexpr FieldB kAutoResetAt{35};  // 0..5 the time, 6 off
// The stored value for auto reset off; 0..5 each select a time.
constexpr BYTE kAutoResetOff = 6;
constexpr FieldB kEnergySavingAt{36};  // minutes
constexpr FieldB kAutoShutOffAt{37};  // minutes, 0 off
constexpr FieldB kAdfDensityAt{38};
constexpr FieldB kPrintDensityAt{39};
constexpr FieldB kLanguageAt{80};
// Four bytes in block C, low byte first; decode assembles them into one 32-bit mask, and encode
// never writes them.
constexpr FieldC kLanguageMaskAt{0, 4};  // 32 bits
constexpr BitsA kLcdContrast{69, 6, 2};
constexpr BitsA kBuzzerVolume{68, 6, 2};
constexpr BitsA kInitialMode{65, 7, 1};

// PaperSource
constexpr FieldB kTrayUnitAt{40, 5};  // five bytes
constexpr FieldB kMpSizeModeAt{45};
constexpr FieldB kPaperTypeAt{46};
// Decode splits each byte into apsEnable (stored 0) and apsMode (stored - 1), so a stored 2 gives
// enable false and mode 1.
constexpr FieldB kApsAt{48, 6};  // six bytes: 0 APS, 1 Fixed, 2 Continue
// Y is stored before X, the reverse of how the record names them.
constexpr FieldB kCustomYAt{258, 2};  // word (Y comes first)
constexpr FieldB kCustomXAt{260, 2};  // word

// CopySetting1
constexpr FieldB kPaperPriorityAt{22};
constexpr FieldB kDensityPriorityAt{24};
constexpr FieldB kDensityLevelAAt{25};
constexpr FieldB kDensityLevelMAt{26};
constexpr FieldB kBindingAt{30};
constexpr FieldB kMarginAt{31};
// Decode accepts each width in 5..20 and uses 10 otherwise.
constexpr FieldB kEraseWidthAt{32, 3};  // three bytes: Left, Upper, Frame

// CopySetting2
constexpr FieldB kMixedOriginalAt{21};  // inverted
constexpr FieldB kCopyPriorityAt{23};
constexpr FieldB kOutputPriorityAt{27};
constexpr FieldB kCrisscrossAt{28};  // inverted
constexpr FieldB kFourInOneAt{29};
static_assert(AllFit(kAutoResetAt, kEnergySavingAt, kAutoShutOffAt, kAdfDensityAt, kPrintDensityAt, kLanguageAt,
                     kLanguageMaskAt, kLcdContrast, kBuzzerVolume, kInitialMode, kTrayUnitAt, kMpSizeModeAt,
                     kPaperTypeAt, kApsAt, kCustomYAt, kCustomXAt, kPaperPriorityAt, kDensityPriorityAt,
                     kDensityLevelAAt, kDensityLevelMAt, kBindingAt, kMarginAt, kEraseWidthAt, kMixedOriginalAt,
                     kCopyPriorityAt, kOutputPriorityAt, kCrisscrossAt, kFourInOneAt));

// Whether the tray that paper priority `value` (17..20: Tray 2..Tray 5)
// names is installed.
bool TrayInstalled(BYTE value, BYTE optionTrays) {
  // Example: with optionTrays 4, InstalledOptionTrays gives 3, so trays up to 4 count as installed
  // and the value naming Tray 5 does not.
  const int tray = value - kPriorityTray2 + 2;  // 2..5
  return tray <= InstalledOptionTrays(optionTrays) + 1;
}

}  // namespace

// Clears the record first; each byte out of range falls back to a fixed default instead of
// failing.
void DecodeMachineSetting(MachineSetting* r, const SettingsBlocks& blocks) {
  const BYTE* a = blocks.a;
  const BYTE* b = blocks.b;
  const BYTE* c = blocks.c;
  *r = MachineSetting{};
  const BYTE reset = b[kAutoResetAt];
  r->autoResetOn = reset != kAutoResetOff;
  // When off, the stored 6 lies outside 0..5 and the time reads as 1; encode writes the time back
  // only when on.
  r->autoResetTime = reset <= 5 ? reset : 1;
  // Energy saving accepts 1..240 minutes and reads as 15 otherwise.
  r->energySaving = InRange(b[kEnergySavingAt], 1, 240, 15);
  const BYTE shutOff = b[kAutoShutOffAt];
  r->autoShutOffOn = shutOff != 0;
  // When off, the stored 0 lies outside 15..240, so the time reads as 30.
  r->autoShutOffTime = static_cast<INT>(InRange(shutOff, 15, 240, 30));
  r->adfDensityMode = Choice(b[kAdfDensityAt], 1, 0);
  r->printDensity = Choice(b[kPrintDensityAt], 4, 3);
  r->lcdContrast = GetBits(a, kLcdContrast);
  r->buzzerVolume = GetBits(a, kBuzzerVolume);
  const BYTE* mask = c + kLanguageMaskAt;
  // Little-endian: bytes 01 00 00 80 give 0x80000001; the top byte is cast so that shifting it
  // into bit 31 stays unsigned.
  r->languageMask = mask[0] | mask[1] << 8 | mask[2] << 16 | static_cast<DWORD>(mask[3]) << 24;
  // When the low three bytes are all zero the mask becomes 1, whatever the top byte holds.
  if (mask[0] == 0 && mask[1] == 0 && mask[2] == 0) r->languageMask = 1;
  r->language = Choice(b[kLanguageAt], 19, 0);
  r->initialMode = GetBits(a, kInitialMode);
}

// Values are written as given, without decode's range checks; the language mask in block C is not
// written.
void EncodeMachineSetting(const SettingsBlocks& blocks, const MachineSetting& r) {
  BYTE* a = blocks.a;
  BYTE* b = blocks.b;
  // Off stores 6 whatever the time is.
  b[kAutoResetAt] = r.autoResetOn ? r.autoResetTime : kAutoResetOff;
  b[kEnergySavingAt] = static_cast<BYTE>(r.energySaving);
  b[kAutoShutOffAt] = r.autoShutOffOn ? static_cast<BYTE>(r.autoShutOffTime) : 0;
  b[kAdfDensityAt] = r.adfDensityMode;
  b[kPrintDensityAt] = r.printDensity;
  b[kLanguageAt] = r.language;
  SetBits(a, kInitialMode, r.initialMode);
  SetBits(a, kBuzzerVolume, r.buzzerVolume);
  SetBits(a, kLcdContrast, r.lcdContrast);
}

// The region supplies the defaults for out-of-range bytes: tray unit, custom width and custom
// height.
void DecodePaperSource(PaperSource* r, const BYTE* b, BYTE regionCode) {
  const RegionDefaults region = RegionDefaultsOf(regionCode);
  *r = PaperSource{};
  for (int i = 0; i < kTrayCount; ++i) r->trayUnit[i] = Choice(b[kTrayUnitAt + i], 1, region.trayUnit);
  r->paperType = Choice(b[kPaperTypeAt], 2, 0);
  r->mpSizeMode = Choice(b[kMpSizeModeAt], 1, 0);
  // Width must lie in 140..432 and height in 90..297; otherwise the region's size is used, for
  // example 216 x 279 for region 1.
  r->customX = static_cast<WORD>(InRange(GetWord(b + kCustomXAt), 140, 432, region.customX));
  r->customY = static_cast<WORD>(InRange(GetWord(b + kCustomYAt), 90, 297, region.customY));
  for (int i = 0; i < kApsSourceCount; ++i) {
    const BYTE aps = Choice(b[kApsAt + i], 2, 0);
    r->apsEnable[i] = aps == 0;
    // A stored 1 gives mode 0 and 2 gives mode 1; an enabled source records mode 0.
    r->apsMode[i] = aps == 0 ? 0 : aps - 1;
  }
}

void EncodePaperSource(BYTE* b, const PaperSource& r) {
  for (int i = 0; i < kTrayCount; ++i) b[kTrayUnitAt + i] = r.trayUnit[i];
  b[kPaperTypeAt] = r.paperType;
  b[kMpSizeModeAt] = r.mpSizeMode;
  PutWord(b + kCustomXAt, r.customX);
  PutWord(b + kCustomYAt, r.customY);
  // Reverses the decode: enabled writes 0, otherwise mode + 1.
  for (int i = 0; i < kApsSourceCount; ++i)
    b[kApsAt + i] = r.apsEnable[i] ? 0 : static_cast<BYTE>(r.apsMode[i] + 1);
}

// In the page's list Multi-Bypass comes right after the installed trays: with optionTrays 4 (three
// installed) it is kPriorityTray2 + 3.
BYTE MultiBypassListPosition(BYTE optionTrays) {
  return static_cast<BYTE>(kPriorityTray2 + InstalledOptionTrays(optionTrays));
}

// The stored priority is checked against config, so config should already describe the machine's
// trays and bypass.
void DecodeCopySetting1(CopySetting1* r, const BYTE* b, BYTE regionCode, const MachineConfiguration& config) {
  *r = CopySetting1{};
  BYTE priority = b[kPaperPriorityAt];
  const bool bypassMissing = priority == kPriorityMultiBypass && !config.multiBypass;
  const bool trayMissing =
      priority >= kPriorityTray2 && priority < kPriorityMultiBypass && !TrayInstalled(priority, config.optionTrays);
  // A value above Multi-Bypass, Multi-Bypass with none fitted, or a tray that is not installed is
  // replaced by the region's default priority.
  if (priority > kPriorityMultiBypass || bypassMissing || trayMissing)
    priority = RegionDefaultsOf(regionCode).paperPriority;
  r->paperPriority = priority;
  r->densityPriority = Choice(b[kDensityPriorityAt], 2, 0);
  // Auto density level accepts 0..2 and reads as 1 otherwise.
  r->densityLevelA = Choice(b[kDensityLevelAAt], 2, 1);
  r->densityLevelM = static_cast<BYTE>(InRange(b[kDensityLevelMAt], 1, 5, 3));
  r->bindingPosition = Choice(b[kBindingAt], 1, 1);
  // Margin accepts 0..20 and reads as 10 otherwise.
  r->margin = Choice(b[kMarginAt], 20, 10);
  // Erase area is not read from the block; it always starts at 0.
  r->eraseArea = 0;
  for (int i = 0; i < 3; ++i) r->eraseWidth[i] = static_cast<BYTE>(InRange(b[kEraseWidthAt + i], 5, 20, 10));
}

void EncodeCopySetting1(BYTE* b, const CopySetting1& r, const MachineConfiguration& config) {
  // The page keeps the list position, where Multi-Bypass follows the
  // installed trays; the block knows it by its own value.
  BYTE priority = r.paperPriority;
  // Without Multi-Bypass the list position is already a tray value and is stored unchanged.
  if (config.multiBypass && priority == MultiBypassListPosition(config.optionTrays))
    priority = kPriorityMultiBypass;
  b[kPaperPriorityAt] = priority;
  b[kDensityPriorityAt] = r.densityPriority;
  b[kDensityLevelAAt] = r.densityLevelA;
  b[kDensityLevelMAt] = r.densityLevelM;
  b[kBindingAt] = r.bindingPosition;
  b[kMarginAt] = r.margin;
  for (int i = 0; i < 3; ++i) b[kEraseWidthAt + i] = r.eraseWidth[i];
}

void DecodeCopySetting2(CopySetting2* r, const BYTE* b) {
  *r = CopySetting2{};
  // Inverted: only a stored 0 means on, matching encode, which writes 0 for true.
  r->mixedOriginal = b[kMixedOriginalAt] == 0;
  r->copyPriority = Choice(b[kCopyPriorityAt], 2, 0);
  r->outputPriority = Choice(b[kOutputPriorityAt], 2, 0);
  r->fourInOneOrder = Choice(b[kFourInOneAt], 1, 0);
  // Inverted in the same way as mixed original.
  r->crisscross = b[kCrisscrossAt] == 0;
}

void EncodeCopySetting2(BYTE* b, const CopySetting2& r) {
  b[kMixedOriginalAt] = r.mixedOriginal ? 0 : 1;
  b[kCopyPriorityAt] = r.copyPriority;
  b[kOutputPriorityAt] = r.outputPriority;
  b[kFourInOneAt] = r.fourInOneOrder;
  b[kCrisscrossAt] = r.crisscross ? 0 : 1;
}
