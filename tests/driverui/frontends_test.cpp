// The command-line front ends over the interface library: pxlopts lists and
// edits presets, watermarks and custom paper sizes up to their limits and
// reports damaged values; pxlprint takes presets, watermarks, custom sizes
// and UTF-8 titles.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "driverui_fixture.h"
#include "pxl_support.h"
#include "copy_value.h"

namespace {

// One tool run: the exit code, or -1 when the process did not exit normally (for example, killed
// by a signal), plus everything it wrote to stdout and stderr.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the built command-line tools as child processes through the shell, always against the
// fixture's printer, and captures their output through files in the test directory.
class FrontEndsTest : public DriverUiTest {
 protected:
  // Runs a tool of the build with `args` (a shell command line tail) on the
  // test's printer.
  ToolRun Tool(const std::string& tool, const std::string& args) {
    const std::string out = Path("tool.out"), err = Path("tool.err");
    // The arguments go to the shell unescaped, so callers wrap names containing spaces in single
    // quotes themselves; stdout and stderr are redirected to files that are read back after the
    // run.
    const std::string line = std::string(MFP_BIN_DIR) + "/" + tool + " --printer 'Driver UI Test' " + args + " >" +
                             out + " 2>" + err;
    const int raw = std::system(line.c_str());
    // Anything other than a normal exit maps to -1, so a crash can never look like one of the
    // expected exit codes 0, 1 or 2.
    return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
  }
  ToolRun Opts(const std::string& args) { return Tool("pxlopts", args); }
  // Prints with pxlprint and returns the job's bytes.
  std::string Print(const std::string& args, int* status = nullptr) {
    // Removing the old job first means a run that writes nothing yields an empty string, not the
    // previous test's bytes.
    std::remove(outPath_.c_str());
    const ToolRun r = Tool("pxlprint", args + " -o " + outPath_);
    // With `status` given, the caller expects a possible failure and checks the code itself;
    // without it, any nonzero exit fails the test and shows stderr.
    if (status) {
      *status = r.status;
    } else {
      EXPECT_EQ(mfptest::Copy(r.status), 0) << r.err;
    }
    // Print returns only the job's bytes, so the whole run is kept here for callers that need to
    // read its stderr afterwards.
    last_ = r;
    return ReadFile(outPath_);
  }
  // Counts lines containing `part`, not occurrences: a line holding it twice still counts once.
  static int Lines(const std::string& text, const std::string& part) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  ToolRun last_{};
};

TEST_F(FrontEndsTest, CustomPaperSizesUpToThirtyTwo) {
  for (int i = 0; i < MAX_USERPAPERS; ++i) {
    std::string name = "Size " + std::to_string(i) + " ";
    // Each name is padded with 'x' to exactly 40 characters, the limit the 41-character refusal
    // below enforces; the padding also lets the listing be counted by "xxx".
    name.resize(40, 'x');
    // Odd i gives metric sizes (90 + i) x 432 mm, and even i gives inch sizes 3.54 x (6 + i % 10)
    // in; e.g. i = 31 gives "121x432mm" and i = 0 gives "3.54x6in".
    const std::string size = i % 2 ? std::to_string(90 + i) + "x432mm" : "3.54x" + std::to_string(6 + i % 10) + "in";
    const ToolRun r = Opts("paper-add '" + name + "' " + size);
    ASSERT_EQ(mfptest::Copy(r.status), 0) << r.err;
  }
  // With all slots full, a 33rd size is refused with exit code 1.
  const ToolRun full = Opts("paper-add Extra 100x150");
  EXPECT_EQ(mfptest::Copy(full.status), 1);
  EXPECT_NE(full.err.find("already keeps 32 custom paper sizes"), std::string::npos) << full.err;
  const ToolRun list = Opts("papers");
  EXPECT_NE(list.out.find("(32 of at most 32)"), std::string::npos) << list.out;
  EXPECT_EQ(Lines(list.out, "xxx"), 32);
  EXPECT_NE(list.out.find("121.0 x 432.0 mm"), std::string::npos);  // i = 31: 90 + 31
  EXPECT_NE(list.out.find("3.54 x 6.00 in"), std::string::npos);    // i = 0
  // The sizes reach the device capabilities as stored.
  const ToolRun caps = Opts("caps");
  EXPECT_NE(caps.out.find("121.0 x 432.0 mm"), std::string::npos);

  std::string first = "Size 0 ";
  first.resize(40, 'x');
  // The rename must quote the full padded name, because it contains spaces.
  ASSERT_EQ(Opts("paper-rename '" + first + "' Postcard").status, 0);
  ASSERT_EQ(Opts("paper-delete Postcard").status, 0);
  // Refusals of a name or a lookup exit with 1, while a size that does not parse or lies outside
  // 90 x 140 mm / 3.54 x 5.51 in exits with 2.
  const struct {
    std::string args;
    int status;
    std::string message;
  } refusals[] = {
      {"paper-add 'A name of forty-one characters, one too many' 100x150", 1, "at most 40 characters"},
      {"paper-delete Nothing", 1, "no custom paper size named \"Nothing\""},
      {"paper-add Small 89x150", 2, "between 90.0 x 140.0 mm"},
      {"paper-add Wide 3.5x6in", 2, "between 3.54 x 5.51 in"},
      {"paper-add Bad 10.25x150mm", 2, "not a size"},
  };
  for (const auto& r : refusals) {
    const ToolRun run = Opts(r.args);
    EXPECT_EQ(mfptest::Copy(run.status),mfptest::Copy(r.status)) << r.args;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << r.args << ": " << run.err;
  }
  // The delete above freed a slot, so one more size fits again.
  EXPECT_EQ(Opts("paper-add Again 100x150").status, 0);
  EXPECT_NE(Opts("papers").out.find("276  Again"), std::string::npos);
}

TEST_F(FrontEndsTest, WatermarksUpToThirtyTwo) {
  const ToolRun defaults = Opts("watermarks");
  ASSERT_EQ(mfptest::Copy(defaults.status), 0);
  // Stock watermarks are counted as listing lines that mention Tahoma, and only the remaining
  // slots are filled.
  const int stock = Lines(defaults.out, "Tahoma");
  ASSERT_GT(stock, 0);
  for (int i = stock; i < MAX_WATERMARKS; ++i) {
    std::string text = "Mark " + std::to_string(i) + " ";
    // Texts are padded to 31 characters; the 32-character text below is refused with 1.
    text.resize(31, '-');
    const ToolRun r = Opts("watermark-add '" + text + "' --size 20 --angle -45 --darkness 10 --offset -70,70");
    ASSERT_EQ(mfptest::Copy(r.status), 0) << r.err;
  }
  const ToolRun full = Opts("watermark-add Extra");
  EXPECT_EQ(mfptest::Copy(full.status), 1);
  EXPECT_NE(full.err.find("already keeps 32 watermarks"), std::string::npos) << full.err;
  const ToolRun list = Opts("watermarks");
  EXPECT_NE(list.out.find("(32 of at most 32)"), std::string::npos);
  // Each added record is listed with the size, angle, darkness and offset it was given.
  EXPECT_EQ(Lines(list.out, "20 pt, -45.0 degrees, darkness 10, offset -70,70"), MAX_WATERMARKS - stock);

  EXPECT_EQ(Opts("watermark-add " + std::string(32, 'w')).status, 1);
  // An out-of-range angle is an argument error (2), unlike a full list or a taken name (1).
  EXPECT_EQ(Opts("watermark-add X --angle 181").status, 2);
  EXPECT_EQ(Opts("watermark-rename DRAFT COPY").status, 1);  // taken
  ASSERT_EQ(Opts("watermark-rename DRAFT Sketch").status, 0);
  ASSERT_EQ(Opts("watermark-delete COPY").status, 0);
  const ToolRun after = Opts("watermarks");
  EXPECT_NE(after.out.find("Sketch"), std::string::npos);
  EXPECT_EQ(after.out.find("  COPY "), std::string::npos);
  EXPECT_EQ(Opts("watermark-add Extra").status, 0);
}

TEST_F(FrontEndsTest, PresetsUpToTwoHundredFiftySix) {
  // 255 presets stored directly; the front end adds the last one.
  const PXLDEVMODE dm = Defaults();
  // Presets P0 to P254 are saved through the library directly, leaving exactly one slot for the
  // front end.
  for (int i = 0; i < MAX_PRESETS - 1; ++i) {
    DWORD id = 0;
    ASSERT_EQ(SavePreset(printer_, kPrinter, Wide("P" + std::to_string(i)).c_str(), &dm, FALSE, &id), STORE_OK);
  }
  // 31 characters is the longest accepted preset name; one more character is refused below with 1.
  const std::string longest(31, 'n');
  ASSERT_EQ(Opts("preset-add " + longest + " --copies 3 --orientation landscape").status, 0);
  const ToolRun full = Opts("preset-add Extra");
  EXPECT_EQ(mfptest::Copy(full.status), 1);
  EXPECT_NE(full.err.find("already keeps 256 presets"), std::string::npos) << full.err;
  const ToolRun list = Opts("presets");
  EXPECT_NE(list.out.find("(256 of at most 256)"), std::string::npos);
  EXPECT_EQ(Opts("preset-add " + longest + "x").status, 1);
  EXPECT_EQ(Opts("preset-add P1").status, 1);  // taken
  // The name P1 is taken, but the malformed copy count is rejected with 2 first.
  EXPECT_EQ(Opts("preset-add P1 --copies 9x").status, 2);

  // The preset prints as saved.
  const std::string job = Print("--preset " + longest);
  // The copies saved with the preset reach the job header.
  EXPECT_NE(job.find("@PJL SET QTY=3"), std::string::npos);
  const pxldump::Job parsed = MustParse(Bytes(job.begin(), job.end()));
  ASSERT_FALSE(parsed.ops.empty());
  ASSERT_EQ(Opts("preset-rename " + longest + " Booklet").status, 0);
  ASSERT_EQ(Opts("preset-delete P1").status, 0);
  // Deleting P1 freed the slot that Extra now takes.
  EXPECT_EQ(Opts("preset-add Extra").status, 0);
  int status = 0;
  // After the rename, the old name no longer exists, so pxlprint exits with 1 and reports no
  // preset.
  Print("--preset " + longest, &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(last_.err.find("no preset"), std::string::npos);
}

// A damaged stored value is reported and left out; the printer still prints.
TEST_F(FrontEndsTest, ADamagedValueIsReportedAndThePrinterStillPrints) {
  ASSERT_EQ(Opts("watermarks").status, 0);
  const char garbage[7] = "broken";
  // Overwriting WM2 with seven bytes damages one watermark; the listing below shows it held DRAFT,
  // while the others are still listed and the exit code stays 0.
  SetValue(u"WM2", REG_BINARY, garbage, sizeof garbage);
  const ToolRun list = Opts("watermarks");
  EXPECT_EQ(mfptest::Copy(list.status), 0);
  EXPECT_NE(list.err.find("1 stored watermark could not be read"), std::string::npos) << list.err;
  EXPECT_EQ(list.out.find("DRAFT"), std::string::npos);
  EXPECT_NE(list.out.find("CONFIDENTIAL"), std::string::npos);
  const std::string job = Print("--watermark CONFIDENTIAL -n 2");
  const pxldump::Job parsed = MustParse(Bytes(job.begin(), job.end()));
  int marks = 0;
  // Counts Text operators that carry exactly CONFIDENTIAL; two pages give one watermark each.
  for (const auto& op : parsed.ops) marks += op.info->tag == pxl::Op::Text && op.Text(pxl::Attr::TextData) == "CONFIDENTIAL";
  EXPECT_EQ(marks, 2);

  // A damaged custom size hides neither the ones after it nor their survival of the next change.
  ASSERT_EQ(Opts("paper-add Broken 100x150").status, 0);
  ASSERT_EQ(Opts("paper-add Kept 110x160").status, 0);
  // One custom size is damaged after both were added; the listing reports it but still shows Kept.
  SetValue(u"CP276", REG_BINARY, garbage, sizeof garbage);
  const ToolRun papers = Opts("papers");
  EXPECT_NE(papers.err.find("1 stored custom paper size could not be read"), std::string::npos) << papers.err;
  EXPECT_NE(papers.err.find("the next change removes only the damaged value"), std::string::npos) << papers.err;
  EXPECT_NE(papers.out.find("Kept"), std::string::npos) << papers.out;
  // The next change rewrites the stored sizes: afterwards stderr is empty, and both Kept and the
  // new size remain.
  ASSERT_EQ(Opts("paper-add Later 120x170").status, 0);
  const ToolRun after = Opts("papers");
  EXPECT_TRUE(after.err.empty()) << after.err;
  EXPECT_NE(after.out.find("Kept"), std::string::npos);
  EXPECT_NE(after.out.find("Later"), std::string::npos);

  // With the presets list damaged, listing still succeeds with a warning, and a plain print still
  // produces a job.
  SetValue(u"EasySetIndices", REG_BINARY, garbage, sizeof garbage);
  const ToolRun presets = Opts("presets");
  EXPECT_EQ(mfptest::Copy(presets.status), 0);
  EXPECT_NE(presets.err.find("list of presets is damaged"), std::string::npos);
  EXPECT_FALSE(Print("").empty());
}

TEST_F(FrontEndsTest, PrintTakesCustomSizesAndUtf8Titles) {
  // The title arrives as UTF-8 (é as two bytes) and appears in the PJL header as the single byte
  // 0xE9.
  const std::string job = Print("--paper-size 100x150 -t 'caf\xc3\xa9'");
  EXPECT_NE(job.find("@PJL SET JobName=\"caf\xe9\"\n"), std::string::npos);
  const pxldump::Job parsed = MustParse(Bytes(job.begin(), job.end()));
  bool custom = false;
  for (const auto& op : parsed.ops) {
    if (op.info->tag != pxl::Op::BeginPage) continue;
    const auto* size = op.Find(pxl::Attr::CustomMediaSize);
    // The 100 x 150 mm size appears as {1000, 1500}, ten units per millimetre; `custom` reflects
    // the last page only, because each BeginPage overwrites it.
    custom = size && size->value.numbers == std::vector<double>{1000, 1500};
  }
  EXPECT_TRUE(custom);
  // The size is kept as a custom paper size, and found again the next time.
  Print("--paper-size 100x150");
  // Printing the same size twice stores it only once.
  EXPECT_EQ(Lines(Opts("papers").out, "100.0 x 150.0 mm"), 1);
  int status = 0;
  // 80 mm is below the 90 mm minimum width, so the size is refused with 2.
  Print("--paper-size 80x150", &status);
  EXPECT_EQ(status, 2);
}

// Characters the text's font lacks come from an installed font that has
// them, on the same baseline, instead of being left out.
TEST_F(FrontEndsTest, TextTakesMissingCharactersFromAFallbackFont) {
  // The line mixes ASCII with U+2603 and two CJK characters, which the expected codes below list
  // in order.
  WriteFile(Path("snow.txt"), "Snow \xe2\x98\x83 man \xe6\xbc\xa2\xe5\xad\x97 end\n");
  const std::string job = Print("--text " + Path("snow.txt"));
  const pxldump::Job parsed = MustParse(Bytes(job.begin(), job.end()));
  std::string font;
  std::vector<double> cursor;
  std::vector<std::pair<std::string, std::vector<double>>> runs;  // font of each text run, and its start
  std::vector<double> codes;
  for (const auto& op : parsed.ops) {
    if (op.info->tag == pxl::Op::SetFont) font = op.Text(pxl::Attr::FontName);
    if (op.info->tag == pxl::Op::SetCursor) cursor = op.Find(pxl::Attr::Point)->value.numbers;
    if (op.info->tag != pxl::Op::Text) continue;
    // The font name is cut at its first ':' so runs in the same face compare equal in the set.
    runs.emplace_back(font.substr(0, font.find(':')), cursor);
    const auto* data = op.Find(pxl::Attr::TextData);
    // TextData comes either as numeric character codes or as a byte string; both are collected as
    // code values.
    if (!data->value.numbers.empty()) {
      codes.insert(codes.end(), data->value.numbers.begin(), data->value.numbers.end());
    } else {
      for (unsigned char ch : op.Text(pxl::Attr::TextData)) codes.push_back(ch);
    }
  }
  // Every character went out, in order, from more than one font.
  const std::vector<double> expected = {'S', 'n', 'o', 'w', ' ', 0x2603, ' ', 'm', 'a', 'n', ' ', 0x6F22, 0x5B57,
                                        ' ', 'e', 'n', 'd'};
  EXPECT_EQ(codes, expected);
  ASSERT_GE(runs.size(), 3u);
  std::set<std::string> fonts;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    fonts.insert(runs[i].first);
    ASSERT_EQ(runs[i].second.size(), 2u);
    // Every run starts on the first run's y coordinate, and each starts further right than the one
    // before it.
    EXPECT_EQ(mfptest::Copy(runs[i].second[1]),mfptest::Copy(runs[0].second[1])) << "run " << i << " on the line's baseline";
    if (i > 0) {
      EXPECT_GT(mfptest::Copy(runs[i].second[0]),mfptest::Copy(runs[i - 1].second[0])) << "run " << i;
    }
  }
  // At least two distinct faces were used, so fallback took place.
  EXPECT_GE(fonts.size(), 2u);
}

}  // namespace
