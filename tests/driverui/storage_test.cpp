// Presets, watermarks and UserPapers in printer data: ids, limits, order,
// damaged values, and the repairs made when a preset is chosen.
#include <cstring>
#include <set>

#include "driverui_fixture.h"
#include "printsettings/papers.h"
#include "pxlui_ids.h"
#include "win/module.h"
#include "copy_value.h"

namespace {

using StorageTest = DriverUiTest;

// Reinterprets a raw value as packed DWORD ids, dropping any trailing bytes that do not make up a
// whole id, so 12 bytes give 3 ids and 10 bytes give 2; the empty check keeps memcpy away from the
// data pointer of an empty string.
std::vector<DWORD> IndexIds(const std::string& raw) {
  std::vector<DWORD> ids(raw.size() / 4);
  if (!raw.empty()) std::memcpy(ids.data(), raw.data(), ids.size() * 4);
  return ids;
}

TEST_F(StorageTest, PresetsKeepTheirOrderAndDeletingMovesLaterIdsForward) {
  const PXLDEVMODE dm = Defaults();
  DWORD ids[3];
  const char16_t* names[3] = {u"First", u"Second", u"Third"};
  // Each save must succeed and hand back an id inside 1..MAX_PRESET_ID; the order of these saves
  // is the order the later checks expect.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(SavePreset(printer_, kPrinter, names[i], &dm, FALSE, &ids[i]), STORE_OK);
  for (DWORD id : ids) EXPECT_TRUE(id >= 1 && id <= MAX_PRESET_ID);

  ASSERT_TRUE(DeletePreset(printer_, kPrinter, ids[1]));
  // The index keeps its full MAX_PRESETS slots after a delete: survivors are packed to the front
  // in their old order and the freed tail is zero.
  const std::vector<DWORD> index = IndexIds(RawValue(u"EasySetIndices"));
  ASSERT_EQ(index.size(), static_cast<std::size_t>(MAX_PRESETS));
  EXPECT_EQ(index[0], ids[0]);
  EXPECT_EQ(index[1], ids[2]);
  for (std::size_t i = 2; i < index.size(); ++i) EXPECT_EQ(index[i], 0u) << i;
  // A preset's record is stored under "ESD" followed by its id in decimal, so an empty read here
  // means the deleted preset's record went with it.
  EXPECT_TRUE(RawValue((u"ESD" + Wide(std::to_string(ids[1]))).c_str()).empty());

  // Static storage keeps the MAX_PRESETS-entry array out of the test's stack frame; ListPresets
  // returns how many entries it filled.
  static PRESETENTRY list[MAX_PRESETS];
  ASSERT_EQ(ListPresets(printer_, list), 2);
  EXPECT_EQ(mfptest::Copy(std::u16string(list[0].szName)), u"First");
  EXPECT_EQ(mfptest::Copy(std::u16string(list[1].szName)), u"Third");
}

TEST_F(StorageTest, AnExistingNameIsOnlyReplacedWhenAsked) {
  PXLDEVMODE dm = Defaults();
  dm.dm.dmCopies = 2;
  DWORD id = 0;
  // The first save stores 2 copies; the second save under the same name with FALSE must be refused
  // and must leave those 2 copies in place.
  ASSERT_EQ(SavePreset(printer_, kPrinter, u"Report", &dm, FALSE, &id), STORE_OK);
  dm.dm.dmCopies = 7;
  DWORD again = 0;
  EXPECT_EQ(SavePreset(printer_, kPrinter, u"Report", &dm, FALSE, &again), STORE_NAME_TAKEN);
  PXLDEVMODE stored;
  WCHAR name[PRESET_NAME_CHARS];
  ASSERT_TRUE(ReadPreset(printer_, id, &stored, name));
  EXPECT_EQ(mfptest::Copy(stored.dm.dmCopies), 2);
  // Passing TRUE overwrites the existing preset in place, so the id handed back equals the first
  // one rather than a newly drawn id.
  ASSERT_EQ(SavePreset(printer_, kPrinter, u"Report", &dm, TRUE, &again), STORE_OK);
  EXPECT_EQ(again, id);
  ASSERT_TRUE(ReadPreset(printer_, id, &stored, name));
  EXPECT_EQ(mfptest::Copy(stored.dm.dmCopies), 7);
  // The stored record carries its own preset id in lEasySet.
  EXPECT_EQ(mfptest::Copy(stored.priv.lEasySet), static_cast<LONG>(id));
}

TEST_F(StorageTest, PresetNamesAndRenaming) {
  const PXLDEVMODE dm = Defaults();
  DWORD a = 0, b = 0;
  // 31 characters is the longest accepted name; the 32-character name a line below gives
  // STORE_NAME_TOO_LONG.
  const std::u16string longest(31, u'x');
  EXPECT_EQ(SavePreset(printer_, kPrinter, u"", &dm, FALSE, &a), STORE_EMPTY_NAME);
  EXPECT_EQ(SavePreset(printer_, kPrinter, (longest + u"y").c_str(), &dm, FALSE, &a), STORE_NAME_TOO_LONG);
  ASSERT_EQ(SavePreset(printer_, kPrinter, longest.c_str(), &dm, FALSE, &a), STORE_OK);
  ASSERT_EQ(SavePreset(printer_, kPrinter, u"Other", &dm, FALSE, &b), STORE_OK);
  // A rename is checked against the other presets' names just as a save is, so taking the 31-x
  // name fails.
  EXPECT_EQ(RenamePreset(printer_, kPrinter, b, longest.c_str()), STORE_NAME_TAKEN);
  EXPECT_EQ(RenamePreset(printer_, kPrinter, b, u"Renamed"), STORE_OK);
  EXPECT_EQ(FindPreset(printer_, u"Renamed"), b);
  EXPECT_EQ(FindPreset(printer_, longest.c_str()), a);
  // No preset has id 4000, so the rename reports STORE_NOT_FOUND rather than changing anything.
  EXPECT_EQ(RenamePreset(printer_, kPrinter, 4000, u"Nobody"), STORE_NOT_FOUND);
}

// The index holds 256 ids; when it is full no id is drawn and nothing written.
TEST_F(StorageTest, TheTwoHundredFiftySeventhPresetIsRefused) {
  DWORD full[MAX_PRESETS];
  // Every slot holds a nonzero id (1..MAX_PRESETS), which is what makes the index count as full.
  for (int i = 0; i < MAX_PRESETS; ++i) full[i] = static_cast<DWORD>(i + 1);
  SetValue(u"EasySetIndices", REG_BINARY, full, sizeof full);
  EXPECT_EQ(NewPresetId(printer_, kPrinter), 0u);
  // A refused draw returns 0 and leaves the stored index byte for byte as written.
  EXPECT_EQ(IndexIds(RawValue(u"EasySetIndices")), std::vector<DWORD>(full, full + MAX_PRESETS));
  // With one slot free, the id drawn is one not in use.
  full[100] = 0;
  // Slots 100 and later are zeroed, so ids 1..100 remain in use and the id drawn must be above
  // 100.
  for (int i = 101; i < MAX_PRESETS; ++i) full[i] = 0;
  SetValue(u"EasySetIndices", REG_BINARY, full, sizeof full);
  // Seeding the C library generator fixes the sequence any rand-based draw sees, so a failure
  // repeats the same way.
  std::srand(7);
  const DWORD id = NewPresetId(printer_, kPrinter);
  EXPECT_TRUE(id > 100 && id <= MAX_PRESET_ID) << id;
}

// Damaged values: an index of the wrong size is an empty list; a preset
// whose name is gone, an id out of range or met twice is left out and the
// others are still listed; a record of the wrong size cannot be chosen.
TEST_F(StorageTest, DamagedPresetValuesAreSkipped) {
  const PXLDEVMODE dm = Defaults();
  DWORD a = 0, b = 0;
  ASSERT_EQ(SavePreset(printer_, kPrinter, u"A", &dm, FALSE, &a), STORE_OK);
  ASSERT_EQ(SavePreset(printer_, kPrinter, u"B", &dm, FALSE, &b), STORE_OK);
  // The first slot holds an out-of-range id, a appears twice and 77 has no stored preset; only a
  // and b, in that order, should survive listing.
  DWORD ids[MAX_PRESETS] = {9999, a, a, 77, b};
  SetValue(u"EasySetIndices", REG_BINARY, ids, sizeof ids);
  static PRESETENTRY list[MAX_PRESETS];
  ASSERT_EQ(ListPresets(printer_, list), 2);
  EXPECT_EQ(mfptest::Copy(list[0].dwId), a);
  EXPECT_EQ(mfptest::Copy(list[1].dwId), b);

  // Overwrites b's record with 300 bytes, a size that does not match a PXLDEVMODE.
  SetValue((u"ESD" + Wide(std::to_string(b))).c_str(), REG_BINARY, &dm, 300);
  PXLDEVMODE working = dm;
  EXPECT_EQ(ChoosePreset(printer_, kPrinter, b, &working), STORE_NOT_FOUND);
  // A refused choice must leave the caller's working record untouched, checked byte for byte.
  EXPECT_EQ(std::memcmp(&working, &dm, sizeof dm), 0);

  // Twelve bytes is not the index's full size, so the whole index reads as empty.
  SetValue(u"EasySetIndices", REG_BINARY, ids, 12);
  EXPECT_EQ(ListPresets(printer_, list), 0);
}

TEST_F(StorageTest, ChoosingAPresetRepairsWhatWasDeletedAndKeepsTheTrays) {
  ASSERT_GT(LoadWatermarks(printer_, kPrinter), 1);
  // LoadWatermarks fills the global g_WatermarkIds list; the assertion above guarantees at least
  // two entries exist here.
  const DWORD kept = g_WatermarkIds[0], gone = g_WatermarkIds[1];
  PXLDEVMODE dm = Defaults();
  dm.priv.wWatermark = static_cast<WORD>(gone);
  dm.priv.wOptionCassette = 2;
  dm.dm.dmPaperSize = 300;  // a UserPaper that does not exist
  DWORD id = 0;
  ASSERT_EQ(SavePreset(printer_, kPrinter, u"Letterhead", &dm, FALSE, &id), STORE_OK);
  ASSERT_EQ(RemoveWatermark(gone), STORE_OK);
  // Saving writes the removal into printer data, which ChoosePreset reads when it checks the
  // preset's watermark.
  ASSERT_TRUE(SaveWatermarks(printer_, kPrinter));

  PXLDEVMODE working = Defaults();
  working.priv.wOptionCassette = 4;
  // The working record's tray value of 4 differs from the stored 2, so the check below shows that
  // the trays are taken from the working record, not from the preset.
  ASSERT_EQ(ChoosePreset(printer_, kPrinter, id, &working), STORE_OK);
  EXPECT_EQ(mfptest::Copy(working.priv.wWatermark), 0);
  EXPECT_EQ(mfptest::Copy(working.priv.wOptionCassette), 4);
  EXPECT_EQ(mfptest::Copy(working.priv.lEasySet), static_cast<LONG>(id));
  // Paper size 300 names no existing UserPaper, so it falls back to the default record's paper
  // size.
  EXPECT_EQ(mfptest::Copy(working.dm.dmPaperSize),mfptest::Copy(Defaults().dm.dmPaperSize));
  // The repair is written back into the preset.
  PXLDEVMODE stored;
  WCHAR name[PRESET_NAME_CHARS];
  ASSERT_TRUE(ReadPreset(printer_, id, &stored, name));
  EXPECT_EQ(mfptest::Copy(stored.priv.wWatermark), 0);
  EXPECT_EQ(std::u16string(name), u"Letterhead");

  // A watermark that still exists stays chosen; the defaults choose id 0.
  dm.priv.wWatermark = static_cast<WORD>(kept);
  dm.dm.dmPaperSize = 9;
  // Resaves over the same name with TRUE, so id stays the same preset.
  ASSERT_EQ(SavePreset(printer_, kPrinter, u"Letterhead", &dm, TRUE, &id), STORE_OK);
  ASSERT_EQ(ChoosePreset(printer_, kPrinter, id, &working), STORE_OK);
  EXPECT_EQ(mfptest::Copy(working.priv.wWatermark), kept);
  // Id 0 chooses the defaults: lEasySet and the watermark become 0 while the working record's tray
  // value 4 still survives.
  ASSERT_EQ(ChoosePreset(printer_, kPrinter, 0, &working), STORE_OK);
  EXPECT_EQ(mfptest::Copy(working.priv.lEasySet), 0);
  EXPECT_EQ(mfptest::Copy(working.priv.wWatermark), 0);
  EXPECT_EQ(mfptest::Copy(working.priv.wOptionCassette), 4);
}

// Without "WmIndices" the data file's texts become watermarks 1.. in order,
// centred, 48-point Tahoma; the list ends at the first missing text.
TEST_F(StorageTest, DefaultWatermarksComeFromTheDataFile) {
  // This data file carries four watermark texts, so LoadWatermarks builds exactly four default
  // watermarks.
  AddTestPrinter(std::string(MFP_BIN_DIR) + "/four_watermarks.dat");
  ASSERT_EQ(LoadWatermarks(printer_, kPrinter), 4);
  const char16_t* texts[] = {u"ONE", u"TWO", u"THREE", u"FOUR"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    WATERMARK w;
    ASSERT_TRUE(ReadWatermark(printer_, i + 1, &w));
    EXPECT_EQ(std::u16string(w.szText), texts[i]);
    EXPECT_EQ(mfptest::Copy(w.bCentered), 1u);
    EXPECT_EQ(mfptest::Copy(w.lf.lfHeight), -48);
    EXPECT_EQ(mfptest::Copy(std::u16string(w.lf.lfFaceName)), u"Tahoma");
    EXPECT_EQ(mfptest::Copy(w.lf.lfWeight), 400);
    EXPECT_EQ(mfptest::Copy(w.lf.lfPitchAndFamily), 0x22);
    EXPECT_EQ(mfptest::Copy(w.lDarkness), 0);
  }
  // The defaults are written back as a 32-slot index: ids 1..4 followed by zeros.
  EXPECT_EQ(IndexIds(RawValue(u"WmIndices")), (std::vector<DWORD>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The stock data file has a text for every default id.
  AddTestPrinter(std::string(MFP_BIN_DIR) + "/pxlui.dat");
  // Loads the stock data file as a module so LoadStringW can count its consecutive default texts,
  // at most 20; LoadWatermarks must build exactly that many.
  HMODULE data = LoadLibraryW(Wide(std::string(MFP_BIN_DIR) + "/pxlui.dat").c_str());
  ASSERT_NE(data, nullptr);
  int texts20 = 0;
  WCHAR buffer[32];
  while (texts20 < 20 && LoadStringW(data, IDS_DEFAULT_WATERMARK_FIRST + texts20, buffer, 32) > 0) ++texts20;
  FreeLibrary(data);
  EXPECT_EQ(LoadWatermarks(printer_, kPrinter), texts20);
}

TEST_F(StorageTest, ThirtyTwoWatermarksRoundTripAndTheThirtyThirdIsRefused) {
  std::srand(11);
  LoadWatermarks(printer_, kPrinter);
  while (g_WatermarkCount > 0) ASSERT_EQ(RemoveWatermark(g_WatermarkIds[0]), STORE_OK);
  std::set<DWORD> ids;
  for (int i = 0; i < MAX_WATERMARKS; ++i) {
    const std::u16string text = u"Mark " + Wide(std::to_string(i)) + std::u16string(20, u'.');
    DWORD id = 0;
    // Each text is cut to 31 characters; every id must lie in 1..MAX_WATERMARK_ID, and the set
    // below checks that all ids differ.
    ASSERT_EQ(AddWatermark(text.substr(0, 31).c_str(), &id), STORE_OK);
    EXPECT_TRUE(id >= 1 && id <= MAX_WATERMARK_ID);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(MAX_WATERMARKS));
  DWORD extra = 0;
  EXPECT_EQ(AddWatermark(u"One too many", &extra), STORE_FULL);
  // Edits one entry in place through the pointer FindWatermark returns, so that the save writes
  // non-default field values.
  WATERMARK* w = FindWatermark(g_WatermarkIds[5]);
  ASSERT_NE(w, nullptr);
  w->lf.lfEscapement = -1800;
  w->sOffsetX = 70;
  w->sOffsetY = -70;
  w->lDarkness = 10;
  w->bCentered = 0;
  ASSERT_TRUE(SaveWatermarks(printer_, kPrinter));

  WATERMARK before[MAX_WATERMARKS];
  // A snapshot of the globals before the reload, which must reproduce every byte, including the
  // edited fields.
  std::memcpy(before, g_Watermarks, sizeof before);
  ASSERT_EQ(LoadWatermarks(printer_, kPrinter), MAX_WATERMARKS);
  EXPECT_EQ(std::memcmp(before, g_Watermarks, sizeof before), 0);
  EXPECT_EQ(mfptest::Copy(g_Watermarks[5].lf.lfEscapement), -1800);
  // A full list reports STORE_FULL even for a blank text.
  EXPECT_EQ(AddWatermark(u"  ", &extra), STORE_FULL);
}

// A record of the wrong size is left out; fields out of their ranges are
// brought back into them; texts end within their fields.
TEST_F(StorageTest, DamagedWatermarkRecordsAreSkippedOrRepaired) {
  ASSERT_GE(LoadWatermarks(printer_, kPrinter), 3);
  const DWORD a = g_WatermarkIds[0], b = g_WatermarkIds[1], c = g_WatermarkIds[2];
  // Starts from a valid record and pushes fields outside their ranges, then fills both text arrays
  // with no terminator.
  WATERMARK wild = g_Watermarks[2];
  wild.lf.lfEscapement = 99999;
  wild.sOffsetX = -500;
  wild.lDarkness = 1000;
  for (WCHAR& ch : wild.szText) ch = u'Z';
  for (WCHAR& ch : wild.lf.lfFaceName) ch = u'F';
  // Watermark records are stored under "WM" followed by the decimal id; c gets a full-size damaged
  // record, b a 100-byte one.
  SetValue((u"WM" + Wide(std::to_string(c))).c_str(), REG_BINARY, &wild, sizeof wild);
  SetValue((u"WM" + Wide(std::to_string(b))).c_str(), REG_BINARY, &wild, 100);
  const int count = LoadWatermarks(printer_, kPrinter);
  EXPECT_EQ(FindWatermark(b), nullptr);
  ASSERT_NE(FindWatermark(a), nullptr);
  const WATERMARK* repaired = FindWatermark(c);
  ASSERT_NE(repaired, nullptr);
  EXPECT_EQ(mfptest::Copy(repaired->lf.lfEscapement), WATERMARK_MAX_ANGLE);
  EXPECT_EQ(mfptest::Copy(repaired->sOffsetX), WATERMARK_MIN_OFFSET);
  EXPECT_EQ(mfptest::Copy(repaired->lDarkness), WATERMARK_MAX_DARKNESS);
  EXPECT_EQ(mfptest::Copy(std::u16string(repaired->szText)), std::u16string(31, u'Z'));
  EXPECT_EQ(mfptest::Copy(std::u16string(repaired->lf.lfFaceName).size()), 31u);
  // At least a and c remain, since only b's wrongly sized record is dropped.
  EXPECT_GE(count, 2);
}

TEST_F(StorageTest, ThirtyTwoUserPapersRoundTripAndTheThirtyThirdIsRefused) {
  ReadUserPapers(printer_);
  std::set<LONG> ids;
  for (int i = 0; i < MAX_USERPAPERS; ++i) {
    const bool metric = i % 2 == 0;
    const std::u16string name = (u"Paper " + Wide(std::to_string(i)) + std::u16string(40, u'-')).substr(0, 40);
    LONG id = 0;
    // The sizes sit at the accepted edges: metric widths from 900 with length 4320, other widths
    // from 354 with length 1700; names are cut to 40 characters.
    ASSERT_EQ(AddUserPaper(name.c_str(), metric, metric ? 900 + i : 354 + i, metric ? 4320 : 1700, &id), STORE_OK);
    // Ids are handed out in order from FIRST_USERPAPER_ID when the list starts empty.
    EXPECT_EQ(id, FIRST_USERPAPER_ID + i);
    ids.insert(id);
  }
  LONG id = 0;
  EXPECT_EQ(AddUserPaper(u"Extra", 1, 1000, 1500, &id), STORE_FULL);
  ASSERT_TRUE(SaveUserPapers(printer_, kPrinter));
  USERPAPER before[MAX_USERPAPERS];
  // Copies each entry so the reload can be compared byte for byte after the save.
  for (int i = 0; i < MAX_USERPAPERS; ++i) before[i] = *UserPaperAt(i);
  ASSERT_EQ(ReadUserPapers(printer_), MAX_USERPAPERS);
  for (int i = 0; i < MAX_USERPAPERS; ++i) EXPECT_EQ(std::memcmp(&before[i], UserPaperAt(i), sizeof before[i]), 0) << i;

  // A removed slot is the next one given out.
  ASSERT_EQ(RemoveUserPaper(FIRST_USERPAPER_ID + 3), STORE_OK);
  // The add succeeds only because the removal freed a slot in the full list.
  ASSERT_EQ(AddUserPaper(u"Again", 1, 1000, 1500, &id), STORE_OK);
  EXPECT_EQ(id, FIRST_USERPAPER_ID + 3);
}

TEST_F(StorageTest, UserPaperNamesAndSizesAreChecked) {
  ReadUserPapers(printer_);
  LONG id = 0;
  // Each case is one AddUserPaper call, applied in order against a shared list, so later cases see
  // the Postcard that the fifth case stores.
  const struct {
    const char16_t* name;
    WORD metric;
    DWORD width, length;
    int result;
  } cases[] = {
      {u"", 1, 1000, 1500, STORE_EMPTY_NAME},
      {u"Postcard", 1, 899, 1500, STORE_BAD_SIZE},
      {u"Postcard", 1, 1000, 4321, STORE_BAD_SIZE},
      {u"Postcard", 0, 353, 600, STORE_BAD_SIZE},
      {u"Postcard", 0, 1169, 1700, STORE_OK},
      {u"Postcard", 1, 1000, 1500, STORE_NAME_TAKEN},
      {u"12345678901234567890123456789012345678901", 1, 1000, 1500, STORE_NAME_TOO_LONG},
  };
  for (const auto& c : cases) {
    // Narrows each char16_t to char, which is enough to label the ASCII names used here.
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    EXPECT_EQ(AddUserPaper(c.name, c.metric, c.width, c.length, &id),mfptest::Copy(c.result));
  }
  // Only the Postcard was stored, at FIRST_USERPAPER_ID, so there is no paper at
  // FIRST_USERPAPER_ID + 5 to rename.
  EXPECT_EQ(RenameUserPaper(FIRST_USERPAPER_ID, u"Card"), STORE_OK);
  EXPECT_EQ(RenameUserPaper(FIRST_USERPAPER_ID + 5, u"Card"), STORE_NOT_FOUND);
}

// A damaged UserPaper value ends the list there, as the graphics driver
// reads it too; saving the list then leaves a consistent store behind.
// A damaged UserPaper in the middle is left out and the ones after it move
// up; the next save drops only the damaged value and keeps the rest.
TEST_F(StorageTest, ADamagedUserPaperIsSkippedAndSavingKeepsTheOnesAfterIt) {
  ReadUserPapers(printer_);
  LONG id = 0;
  ASSERT_EQ(AddUserPaper(u"A", 1, 1000, 1500, &id), STORE_OK);
  ASSERT_EQ(AddUserPaper(u"B", 1, 1100, 1500, &id), STORE_OK);
  ASSERT_EQ(AddUserPaper(u"C", 0, 800, 1200, &id), STORE_OK);
  // A, B and C are saved as 276, 277 and 278, as the index checks further down show.
  ASSERT_TRUE(SaveUserPapers(printer_, kPrinter));
  const char garbage[10] = {};
  // Ten zero bytes overwrite B's value; the wrong size makes it unreadable.
  SetValue(u"CP277", REG_BINARY, garbage, sizeof garbage);
  ASSERT_EQ(ReadUserPapers(printer_), 2);
  EXPECT_EQ(mfptest::Copy(std::u16string(UserPaperAt(0)->szName)), u"A");
  EXPECT_EQ(mfptest::Copy(std::u16string(UserPaperAt(1)->szName)), u"C");
  // The save deletes the unreadable CP277 value but keeps C under its old id 278, and CPIndices
  // becomes 276, 278, then zeros.
  ASSERT_TRUE(SaveUserPapers(printer_, kPrinter));
  EXPECT_TRUE(RawValue(u"CP277").empty());
  EXPECT_FALSE(RawValue(u"CP278").empty());
  const auto ids = IndexIds(RawValue(u"CPIndices"));
  EXPECT_EQ(ids[0], 276u);
  EXPECT_EQ(ids[1], 278u);
  EXPECT_EQ(ids[2], 0u);
  ASSERT_EQ(ReadUserPapers(printer_), 2);
  // C keeps id 278 after the reload; ids are not renumbered to close the gap.
  EXPECT_EQ(mfptest::Copy(UserPaperAt(1)->wPaperId), 278);
  EXPECT_EQ(mfptest::Copy(UserPaperAt(1)->dwWidth), 800u);
  // The freed id is the next one given out.
  ASSERT_EQ(AddUserPaper(u"D", 1, 1000, 1500, &id), STORE_OK);
  // Id 277, left free by the dropped paper, is the one given to the new paper.
  EXPECT_EQ(id, 277);
}

}  // namespace
