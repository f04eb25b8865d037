// The filter run as CUPS runs it, on raster streams written with the CUPS
// library, its job read back by pxldump.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "cups_support.h"
#include "copy_value.h"

namespace {

using cupstest::DumpJob;
using cupstest::RasterPage;
using cupstest::RunFilter;
using cupstest::TempDir;

// Fixture giving each test its own temporary folder, which holds the raster inputs, the job file
// and, through TMPDIR, the filter's own temporary files.
class CupsFilter : public ::testing::Test {
 protected:
  // Writes the pages as one raster stream into a new numbered file, so several inputs in one test
  // never overwrite each other.
  std::string Raster(const std::vector<RasterPage>& pages) {
    const std::string path = dir_.File("in" + std::to_string(++inputs_) + ".ras");
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // on failure the path is still returned and the filter then fails on that file.
    EXPECT_TRUE(cupstest::WriteRaster(path, pages));
    return path;
  }
  // Every run writes this same file, so each run replaces the last job; a test that compares jobs
  // must read each one before the next run.
  std::string Output() const { return dir_.File("job.pxl"); }
  // The filter's environment: its temporary folder is the test's own.
  std::vector<std::string> Env() const { return {"TMPDIR=" + dir_.path(), "PPD="}; }

  TempDir dir_;
  // Counts the files Raster has written; the first test uses it to know how many files dir_ should
  // hold after the filter ends.
  int inputs_ = 0;
};

// Two A4 pages with the default raster settings and one gray Letter page at 300 dpi, printed as
// three uncollated copies with tray, toner and cover options; the filter's progress messages and
// the job's PJL and page operators are both checked.
TEST_F(CupsFilter, PrintsEveryPageWithTheJobsOptions) {
  RasterPage a4;
  a4.sizeName = "A4";
  RasterPage letterGray;
  letterGray.widthPt = 612;
  letterGray.lengthPt = 792;
  letterGray.bits = 8;
  letterGray.dpi = 300;
  const std::string in = Raster({a4, a4, letterGray});
  // The fifth argument is the copy count, which with Collate=False must reach the job as the PJL
  // COPIES setting.
  const auto run = RunFilter(in, Output(), "alice", "Quarterly report", "3",
                             "InputSlot=Bypass Collate=False TonerSave=True FrontCover=Blank CoverTray=Tray2",
                             Env());
  ASSERT_EQ(mfptest::Copy(run.status), 0) << run.err;
  // "PAGE: n m" is the CUPS page-accounting line on standard error; pages 1 and 3 are each
  // reported with their three copies.
  EXPECT_NE(run.err.find("PAGE: 1 3"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("PAGE: 3 3"), std::string::npos) << run.err;
  const auto dump = DumpJob(Output());
  ASSERT_TRUE(dump.accepted) << dump.text;
  EXPECT_EQ(dump.Count(" BeginPage "), 3) << dump.text;
  EXPECT_EQ(dump.Count("MediaSize=ubyte 2"), 2);  // A4
  EXPECT_EQ(dump.Count("MediaSize=ubyte 0"), 1);  // Letter, after the driver took the job over
  EXPECT_NE(dump.text.find("@PJL SET JobName=\"Quarterly report\""), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET UserName=alice"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET COPIES=3"), std::string::npos);  // uncollated: the machine repeats pages
  EXPECT_NE(dump.text.find("@PJL SET MEDIASOURCE=BYPASS"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET ECONOMODE=ON"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET COVER=FRONT"), std::string::npos);
  EXPECT_NE(dump.text.find("@PJL SET COVERTRAY=Tray2"), std::string::npos);
  // Each page is an image of its ink: the black rows across the printable
  // width (A4 at 600 dpi: rows 702 to 1402 of 7016, columns 100 to 4860;
  // Letter at 300 dpi: rows 331 to 659 of 3300, scaled to 600 dpi), packed.
  EXPECT_EQ(dump.Count(" BeginImage "), 3);
  // At 600 dpi the image goes out at its source size; substr keeps a failure message to the start
  // of the dump.
  EXPECT_EQ(dump.Count("SourceWidth=uint16 4760 SourceHeight=uint16 701 DestinationSize=uint16_xy (4760, 701)"), 2)
      << dump.text.substr(0, 6000);
  // The 300 dpi Letter ink is sent at its source size and doubled to 600 dpi on the printer: 2450
  // x 329 becomes 4900 x 658.
  EXPECT_EQ(dump.Count("SourceWidth=uint16 2450 SourceHeight=uint16 329 DestinationSize=uint16_xy (4900, 658)"), 1);
  EXPECT_NE(dump.text.find("CompressMode=ubyte 1"), std::string::npos);
  // Nothing is left in the job's temporary folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), inputs_ + 1);
}

// Each page with no ink still gets its BeginPage but no image; only the default page in the
// middle, which has ink, sends one.
TEST_F(CupsFilter, WhitePaperSendsNoImage) {
  RasterPage blank;
  blank.ink = false;
  const auto run = RunFilter(Raster({blank, RasterPage{}, blank}), Output(), "u", "t", "1", "", Env());
  ASSERT_EQ(mfptest::Copy(run.status), 0) << run.err;
  const auto dump = DumpJob(Output());
  ASSERT_TRUE(dump.accepted) << dump.text;
  EXPECT_EQ(dump.Count(" BeginPage "), 3);
  EXPECT_EQ(dump.Count(" BeginImage "), 1);
}

// One gray page printed with different levels, the job files compared byte for byte; the input is
// written once and reused by every run.
TEST_F(CupsFilter, BrightnessAndContrastChangeTheGraysOfThePage) {
  RasterPage gray;
  gray.bits = 8;
  const std::string in = Raster({gray});
  // Each run overwrites Output(), so the job is read into a string before the next run starts.
  const auto job = [&](const char* options) {
    const auto run = RunFilter(in, Output(), "u", "t", "1", options, Env());
    EXPECT_EQ(mfptest::Copy(run.status), 0) << run.err;
    EXPECT_TRUE(DumpJob(Output()).accepted) << options;
    return cupstest::ReadFile(Output());
  };
  // The levels go into the image's gray map; 50 leaves it as it is.
  const std::string plain = job("");
  EXPECT_EQ(job("Brightness=50 Contrast=50"), plain);
  const std::string brighter = job("Brightness=80");
  // Custom.20 is the custom-value form of the choice; it must give a job unlike both the default
  // and the brightness change.
  const std::string flatter = job("Contrast=Custom.20");
  EXPECT_NE(brighter, plain);
  EXPECT_NE(flatter, plain);
  EXPECT_NE(flatter, brighter);
}

// A 100 x 200 mm page matches no table paper, so it goes as a custom size in tenths of a
// millimetre, 1000 x 2000.
TEST_F(CupsFilter, CustomAndOffListSizesGoAsCustomMediaSizes) {
  RasterPage custom;
  custom.widthPt = 283.46;  // 100 x 200 mm
  custom.lengthPt = 566.93;
  custom.dpi = 300;
  const auto run = RunFilter(Raster({custom}), Output(), "u", "t", "1", "RenderMode=Raster", Env());
  ASSERT_EQ(mfptest::Copy(run.status), 0) << run.err;
  const auto dump = DumpJob(Output());
  ASSERT_TRUE(dump.accepted) << dump.text;
  EXPECT_NE(dump.text.find("CustomMediaSize=uint16_xy (1000, 2000)"), std::string::npos) << dump.text;
}

// Each bad input must make the filter exit with status 1 and a CUPS "ERROR: " line naming the
// problem, and any job it has written must still be whole.
TEST_F(CupsFilter, BadInputEndsWithAnErrorAndNoPrintedJob) {
  RasterPage good;
  RasterPage unknown;
  unknown.sizeName = "Quarto";
  RasterPage zero;
  // The header has pixels but no size in points, which the filter reports as no size.
  zero.widthPt = 0;
  zero.lengthPt = 0;
  zero.widthPx = 4960;
  zero.heightPx = 7014;
  // 1440 x 2160 pt is 20 x 30 in, larger than the machine feeds.
  RasterPage huge;
  huge.widthPt = 1440;
  huge.lengthPt = 2160;
  huge.dpi = 100;

  // Streams cut in a page's lines and in the second page's header: the
  // stream is the sync word, then per page a header and the page's data.
  const std::string whole = cupstest::ReadFile(Raster({good, good}));
  // The header size comes from the CUPS library's own struct, so it matches what WriteRaster
  // wrote.
  constexpr std::size_t kSync = 4, kHeader = sizeof(cups_page_header2_t);
  // Both pages are alike, so what follows the sync word and two headers splits into two equal data
  // blocks.
  const std::size_t data = (whole.size() - kSync - 2 * kHeader) / 2;
  const std::string cutInLines = dir_.File("cut-lines.ras"), cutInHeader = dir_.File("cut-header.ras");
  // Ends halfway through the first page's data.
  cupstest::WriteFile(cutInLines, whole.substr(0, kSync + kHeader + data / 2));
  // Ends halfway through the second page's header, after the whole first page.
  cupstest::WriteFile(cutInHeader, whole.substr(0, kSync + kHeader + data + kHeader / 2));
  const std::string garbage = dir_.File("garbage.ras");
  cupstest::WriteFile(garbage, "%PDF-1.4 this is not raster");
  const std::string empty = dir_.File("empty.ras");
  cupstest::WriteFile(empty, "");

  struct Case {
    std::string name, input, options, says;
  };
  // says is a piece of the expected message; "unknown size asked for" is a valid page whose job
  // option names a paper the filter does not know.
  const Case cases[] = {
      {"stream cut in a page", cutInLines, "", "breaks"},
      {"stream cut in a header", cutInHeader, "", "damaged page header"},
      {"not raster", garbage, "", "not a CUPS raster"},
      {"empty input", empty, "", "not a CUPS raster"},
      {"unknown page size", Raster({unknown}), "", "unknown page size"},
      {"unknown size asked for", Raster({RasterPage{}}), "PageSize=Foolscap", "unknown page size"},
      {"zero-size page", Raster({zero}), "", "no size"},
      {"page the machine cannot feed", Raster({huge}), "", "outside"},
      {"unknown option value", Raster({good}), "InputSlot=Tray7", "InputSlot"},
  };
  for (const Case& c : cases) {
    const auto run = RunFilter(c.input, Output(), "u", "t", "1", c.options, Env());
    EXPECT_EQ(mfptest::Copy(run.status), 1) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("ERROR: "), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    // Whatever was written is a whole job the printer can end.
    if (!cupstest::ReadFile(Output()).empty()) {
      EXPECT_TRUE(DumpJob(Output()).accepted) << c.name;
    }
  }
}

// The filter is started by hand, not through RunFilter, so its input can stay open and it can get
// SIGTERM in the middle of the job.
TEST_F(CupsFilter, CancelEndsTheJobAfterTheLastWholePage) {
  RasterPage page;
  const std::string whole = cupstest::ReadFile(Raster({page, page}));
  int input[2], err[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(err), 0);
  const std::string output = Output();
  const std::string tmpdir = "TMPDIR=" + dir_.path();
  const pid_t pid = fork();
  // In the child, standard input, error and output are bound to the pipes and the job file, and
  // the parent's pipe ends are closed so they don't hold the pipes open.
  if (pid == 0) {
    dup2(input[0], 0);
    dup2(err[1], 2);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    close(input[1]);
    close(err[0]);
    // putenv keeps the pointer it is given, so the string must stay alive; the child's copy of
    // tmpdir does until execl.
    putenv(const_cast<char*>(tmpdir.c_str()));
    const std::string filter = cupstest::BinPath("rastertomfp");
    // CUPS filter arguments: job id, user, title, copies and options; with no file named the
    // filter reads standard input.
    execl(filter.c_str(), filter.c_str(), "1", "u", "t", "1", "", nullptr);
    // Reached only if execl fails; 127 is the usual status for a program that could not be run.
    _exit(127);
  }
  close(input[0]);
  close(err[1]);
  // The first page and a part of the second; the stream stays open, as an
  // upstream filter that is still working would leave it.
  const std::size_t part = whole.size() * 3 / 4;
  ASSERT_EQ(write(input[1], whole.data(), part), static_cast<ssize_t>(part));
  std::string messages;
  char buffer[512];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Non-blocking reads let the loop check the deadline instead of hanging if the filter never
  // reports a page.
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  while (messages.find("PAGE: 1") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    const ssize_t n = read(err[0], buffer, sizeof buffer);
    if (n > 0) messages.append(buffer, static_cast<std::size_t>(n));
    else std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(messages.find("PAGE: 1"), std::string::npos) << messages;
  // The filter has reported page 1 and waits for the rest of page 2 when it is told to stop.
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(input[1]);
  close(err[0]);
  ASSERT_TRUE(WIFEXITED(status));
  // A cancelled job ends with status 0, not as a failure.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const auto dump = DumpJob(output);
  ASSERT_TRUE(dump.accepted) << dump.text;
  // Only the whole first page is printed, and the job is still closed with one EndSession.
  EXPECT_EQ(dump.Count(" BeginPage "), 1);
  EXPECT_EQ(dump.Count(" EndSession"), 1);
}

}  // namespace
