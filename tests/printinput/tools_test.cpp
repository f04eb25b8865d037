// pxldump and jbgline against input that never ends, files that are not
// files, sizes claimed without data, a memory limit and a disk that fills.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pxl_support.h"

#if defined(__SANITIZE_ADDRESS__)
// MFP_UNDER_ASAN is set for GCC's sanitizer macro or Clang's feature test; the tests that limit
// address space skip under it.
#define MFP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MFP_UNDER_ASAN 1
#endif
#endif

namespace {

// Built programs are found in MFP_BIN_DIR, a path that is absolute or relative to the test's
// working directory.
std::string Tool(const char* name) { return std::string(MFP_BIN_DIR) + "/" + name; }

// The whole file is read as bytes; if it cannot be opened, the result is empty.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// RLIM_INFINITY leaves a resource unlimited, so a default Limits changes nothing.
struct Limits {
  rlim_t memory = RLIM_INFINITY;  // address space, bytes
  rlim_t fileSize = RLIM_INFINITY;
};

struct Result {
  int status = -1;  // exit code; -1 when ended by a signal
  // This is the signal number, and it stays 0 when the program exits normally.
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs a program with its standard input from `in`, under the limits.
Result RunTool(const std::vector<std::string>& args, const std::string& in = "/dev/null", const Limits& limits = {}) {
  // Every call uses the same two capture files and truncates them, so each result holds only its
  // own run's output.
  const std::string out = TempPath("run.out");
  const std::string err = TempPath("run.err");
  const pid_t pid = fork();
  if (pid == 0) {
    const int i = open(in.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A failed open ends the child with 127 before exec, so the parent sees 127 and not a run with
    // the wrong streams.
    if (i < 0 || o < 0 || e < 0) _exit(127);
    dup2(i, 0);
    dup2(o, 1);
    dup2(e, 2);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing the
    // process, so the tool can report it.
    signal(SIGXFSZ, SIG_IGN);
    // The soft and hard limits are equal, so the tool cannot raise its own limit.
    const rlimit memory{limits.memory, limits.memory};
    const rlimit fileSize{limits.fileSize, limits.fileSize};
    // The limits are set in the child after its files are open, and they carry across execv into
    // the tool.
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_FSIZE, &fileSize);
    std::vector<char*> argv;
    // argv[0] must be a full path, because execv does not search PATH.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // This is reached only if execv fails.
    _exit(127);
  }
  int raw = 0;
  // There is no timeout, so a tool that blocks makes the test hang instead of fail.
  waitpid(pid, &raw, 0);
  Result r;
  // Only one of status and signal is filled: status stays -1 after a signal, and signal stays 0
  // after an exit.
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
  // The capture files are read only after the child has ended, so all of its output is there.
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

bool Has(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// A folder of its own for each test.
std::string Folder(const std::string& name) {
  const std::string dir = TempPath(name);
  // Any old folder is removed and made again, so each test starts empty; the path is quoted for
  // the shell with single quotes.
  EXPECT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
  return dir;
}

std::string Listing(const std::string& dir) {
  std::vector<std::string> names;
  const std::string list = TempPath("ls.out");
  // ls -A also lists hidden names and writes one name per line in sorted order, so a leftover
  // temporary file would show.
  std::system(("ls -A '" + dir + "' >" + list).c_str());
  return Slurp(list);
}

TEST(PxlDumpInput, EndlessSpecialAndOversizedInputsAreRefused) {
  const std::string dir = Folder("dump_special");
  // /dev/zero given as a path yields only zero bytes, so the job does not begin with the UEL.
  Result r = RunTool({Tool("pxldump"), "/dev/zero"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "does not start with the universal exit")) << r.err;
  // The same endless zeros through standard input must also end with status 1 and not be read
  // forever.
  r = RunTool({Tool("pxldump")}, "/dev/zero");
  EXPECT_EQ(r.status, 1) << r.err;
  // A directory is refused with a different status, 2.
  r = RunTool({Tool("pxldump"), dir});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Has(r.err, "directory")) << r.err;
  // A pipe nobody writes to is read as empty, not waited on.
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // If pxldump waited on the FIFO, waitpid would never return.
  r = RunTool({Tool("pxldump"), fifo});
  EXPECT_EQ(r.status, 1) << r.err;

  // An endless PJL header is refused by its length.
  std::string endless = kUel;
  // 20000 lines of "@PJL\n" make 100000 bytes of header after the UEL.
  for (int i = 0; i < 20000; ++i) endless += "@PJL\n";
  std::ofstream(dir + "/endless.prn") << endless;
  r = RunTool({Tool("pxldump"), dir + "/endless.prn"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "PJL lines")) << r.err;

  // A data block claiming 4 GiB is refused by its size, not read for.
  const auto u16 = static_cast<std::uint8_t>(pxl::Type::UInt16);
  // The stream holds a UInt16 StartLine attribute, a UInt16 BlockHeight attribute and the
  // ReadImage operator, then a long data block whose four length bytes are all 0xFF, about 4 GiB,
  // with no data after it.
  const Bytes stream = {u16,
                        0,
                        0,
                        pxl::kAttrTag,
                        static_cast<std::uint8_t>(pxl::Attr::StartLine),
                        u16,
                        1,
                        0,
                        pxl::kAttrTag,
                        static_cast<std::uint8_t>(pxl::Attr::BlockHeight),
                        static_cast<std::uint8_t>(pxl::Op::ReadImage),
                        pxl::kDataLong,
                        0xFF,
                        0xFF,
                        0xFF,
                        0xFF};
  Bytes job = WrapStream(stream);
  // The last kUel.size() bytes are cut, so the file ends right after the claimed length.
  job.resize(job.size() - kUel.size());
  const std::string path = dir + "/huge-block.prn";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(job.data()),
                                             static_cast<std::streamsize>(job.size()));
  r = RunTool({Tool("pxldump"), path});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "over the limit")) << r.err;
}

TEST(PxlDumpInput, LargeJobIsReadAsAStreamUnderAMemoryLimit) {
  const std::string dir = Folder("dump_large");
  const std::string job = dir + "/raster.prn";
  // Raster pages make a job of several megabytes.
  Result r = RunTool({Tool("pxlprint"), "--test-page", "--render-mode", "raster", "-n", "30", "-o", job});
  ASSERT_EQ(r.status, 0) << r.err;
  const Bytes bytes = ReadFileBytes(job);
  // 5u << 20 is 5 MiB.
  ASSERT_GT(bytes.size(), 5u << 20);
  // The listing read as a stream is the listing of the job read whole.
  pxldump::Job whole;
  pxldump::Error error;
  // The job parsed whole in this process is the reference for every listing below.
  ASSERT_TRUE(pxldump::ParseJob(bytes, &whole, &error)) << pxldump::FormatError(error);
  r = RunTool({Tool("pxldump"), job});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, pxldump::FormatJob(whole));
  // Through standard input only the status is checked.
  r = RunTool({Tool("pxldump")}, job);
  EXPECT_EQ(r.status, 0) << r.err;

#ifdef MFP_UNDER_ASAN
  // The checks without a limit have already run before this skip.
  GTEST_SKIP() << "the address space limit does not work under AddressSanitizer";
#else
  // Far less memory than the job read whole and listed would take.
  Limits limits;
  // 64u << 20 is 64 MiB of address space.
  limits.memory = 64u << 20;
  r = RunTool({Tool("pxldump"), job}, "/dev/null", limits);
  // A signal here would mean the tool was killed by the limit instead of staying under it.
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, pxldump::FormatJob(whole));
#endif
}

// P4 is binary PBM, and each row is padded to whole bytes, (width + 7) / 8 each; 800 x 600 gives
// 100 x 600 = 60000 data bytes.
std::string RawPbm(std::uint32_t width, std::uint32_t height) {
  std::string s = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  // Noise, which codes to about its own size.
  std::uint32_t seed = 12345;
  // The product is formed in std::size_t; 7176 x 65535 gives 897 x 65535 = 58784895 bytes, about
  // 56 MiB.
  for (std::size_t i = std::size_t{(width + 7) / 8} * height; i > 0; --i) {
    // A fixed seed and this linear congruential step give the same bytes on every run, and the top
    // byte of the state is taken.
    seed = seed * 1103515245u + 12345u;
    s.push_back(static_cast<char>(seed >> 24));
  }
  return s;
}

TEST(JbglineInput, EndlessSpecialAndClaimedInputsAreRefused) {
  const std::string dir = Folder("jbg_special");
  const std::string out = dir + "/out.jbg";
  // /dev/zero as a named input is refused before it is read, since it is not a regular file.
  Result r = RunTool({Tool("jbgline"), "/dev/zero", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "not a regular file")) << r.err;
  // "-" reads standard input, where endless zeros are stopped by the size limit.
  r = RunTool({Tool("jbgline"), "-", out}, "/dev/zero");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "over the limit")) << r.err;
  // Headers that claim the largest bitmaps without their data.
  for (const char* header : {"P4 65535 65535 ", "P1 7176 65535 0"}) {
    std::ofstream(dir + "/claim.pbm") << header;
    r = RunTool({Tool("jbgline"), dir + "/claim.pbm", out});
    EXPECT_EQ(r.status, 1) << header;
    EXPECT_TRUE(Has(r.err, "truncated")) << header << ": " << r.err;
  }
  // Only the input file remains, so none of the refused runs created out.jbg.
  EXPECT_EQ(Listing(dir), "claim.pbm\n") << "no output for refused input";
}

TEST(JbglineInput, FailedWriteKeepsTheOldFileAndLeavesNoOther) {
  const std::string dir = Folder("jbg_write");
  const std::string in = dir + "/page.pbm";
  std::ofstream(in, std::ios::binary) << RawPbm(800, 600);
  const std::string out = dir + "/page.jbg";
  // The existing output holds "old", so it can be seen whether a failed run touched it.
  std::ofstream(out) << "old";
  Limits limits;
  // Noise of 60000 bytes codes to far more than 512 bytes, so the write must fail.
  limits.fileSize = 512;  // a disk that fills after 512 bytes
  Result r = RunTool({Tool("jbgline"), in, out}, "/dev/null", limits);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "cannot write")) << r.err;
  // The old content must survive the failed write.
  EXPECT_EQ(Slurp(out), "old");
  // Writing to a name that does not exist yet must not leave a partial new.jbg.
  r = RunTool({Tool("jbgline"), in, dir + "/new.jbg"}, "/dev/null", limits);
  EXPECT_EQ(r.status, 1);
  // Sorted order puts page.jbg before page.pbm.
  EXPECT_EQ(Listing(dir), "page.jbg\npage.pbm\n") << "no empty or temporary file left";
  // Writes to /dev/full fail at once without any limit.
  r = RunTool({Tool("jbgline"), in, "/dev/full"});
  EXPECT_EQ(r.status, 1);

  // Without the limit the same input succeeds and replaces the old file.
  r = RunTool({Tool("jbgline"), in, out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(Slurp(out).size(), 20u);
  EXPECT_NE(Slurp(out), "old");
}

TEST(JbglineInput, MemoryLimitEndsWithAMessage) {
#ifdef MFP_UNDER_ASAN
  GTEST_SKIP() << "the address space limit does not work under AddressSanitizer";
#else
  const std::string dir = Folder("jbg_memory");
  const std::string in = dir + "/max.pbm";
  // This is the largest bitmap of the claim test, with all its data present, about 56 MiB.
  std::ofstream(in, std::ios::binary) << RawPbm(7176, 65535);
  Limits limits;
  // 96u << 20 is 96 MiB, while the file of about 56 MiB and its bitmap of about the same size
  // together need more.
  limits.memory = 96u << 20;  // less than the file and its bitmap together
  const Result r = RunTool({Tool("jbgline"), in, dir + "/max.jbg"}, "/dev/null", limits);
  // The tool must not be killed by the limit; it must end with status 1 and its message.
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "out of memory")) << r.err;
  // The large input is removed so it does not stay in the temporary folder; the rest of the folder
  // is left.
  std::remove(in.c_str());
#endif
}

}  // namespace
