// WinExec: how a command line becomes a program and its arguments, the
// errors for missing and unrunnable programs, and a real start that passes
// no line through a shell and leaves no zombie.
#include <fcntl.h>
#include <sys/wait.h>

#include <cerrno>

#include "fixture.h"
#include "win/error.h"

namespace {

using ExecTest = ShellTest;

struct SplitCase {
  const char* arguments;
  std::vector<std::string> expected;
};

TEST_F(ExecTest, ArgumentsSplitAsWindowsSplitsThem) {
  WriteScript("prog", "");
  const std::vector<SplitCase> cases = {
      {"a b\tc", {"a", "b", "c"}},
      {"\"two words\" x", {"two words", "x"}},
      {"a\\b c\\\\d", {"a\\b", "c\\\\d"}},          // backslashes alone stay
      {"\\\"q\\\"", {"\"q\""}},                        // an odd run escapes the quote
      {"\"a\\\\\" b", {"a\\", "b"}},                   // an even run halves, the quote groups
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},          // "" inside quotes is one quote
      {"x\"y z\"w", {"xy zw"}},
      {"\"unterminated arg", {"unterminated arg"}},
      {"\"\"", {""}},
      {"100% $HOME `id` ;|&", {"100%", "$HOME", "`id`", ";|&"}},
      {"   ", {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    mfp::win::RecordShellRequests(true);
    const std::string line = "\"" + Path("prog") + "\" " + c.arguments;
    ASSERT_GT(WinExec(line.c_str(), 5), 31u);
    const auto requests = mfp::win::ShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> expected = {Path("prog")};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(requests[0].argv, expected);
    EXPECT_EQ(requests[0].function, "WinExec");
    EXPECT_EQ(requests[0].show, 5);
  }
}

TEST_F(ExecTest, ProgramNamesResolveLikeWindows) {
  ASSERT_TRUE(mfp::MakeDirs(Path("Setup Files")));
  WriteScript("Setup Files/GDIENSetup.exe", "");
  WriteScript("tool.exe", "");
  std::filesystem::copy_file(Path("tool.exe"), mfp::WindowsRoot() + "/wintool.exe",
                             std::filesystem::copy_options::overwrite_existing);

  const struct {
    std::string line;
    std::string program;
    std::vector<std::string> args;
  } cases[] = {
      // Quoted, and unquoted with spaces tried word by word.
      {"\"" + Path("Setup Files/GDIENSetup.exe") + "\" -s", Path("Setup Files/GDIENSetup.exe"), {"-s"}},
      {Path("Setup Files/GDIENSetup.exe") + " -s", Path("Setup Files/GDIENSetup.exe"), {"-s"}},
      // Backslashes, another case and a missing ".exe" still find the file.
      {dir_ + "\\Setup Files\\gdiensetup", Path("Setup Files/GDIENSetup.exe"), {}},
      {dir_ + "\\TOOL.EXE a", Path("tool.exe"), {"a"}},
      // A bare name is looked for in the Windows directory among others.
      {"wintool x", mfp::WindowsRoot() + "/wintool.exe", {"x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    mfp::win::RecordShellRequests(true);
    ASSERT_EQ(WinExec(c.line.c_str(), 1), 33u);
    const auto requests = mfp::win::ShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file, c.program);
    std::vector<std::string> argv = {c.program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(requests[0].argv, argv);
  }
  std::filesystem::remove(mfp::WindowsRoot() + "/wintool.exe");
}

TEST_F(ExecTest, MissingAndUnrunnableProgramsAnswerTheirErrors) {
  WriteText("notes.txt", "just text\n");
  chmod(Path("notes.txt").c_str(), 0644);
  WriteText("garbage.exe", "MZ not for this system");
  chmod(Path("garbage.exe").c_str(), 0755);

  const struct {
    std::string line;
    UINT expected;
  } cases[] = {
      {Path("missing.exe") + " a", ERROR_FILE_NOT_FOUND},
      {Path("no such folder/setup.exe"), ERROR_PATH_NOT_FOUND},
      {"\"" + Path("no such folder") + "\\setup.exe\"", ERROR_PATH_NOT_FOUND},
      {"", ERROR_FILE_NOT_FOUND},
      {"no-such-program-anywhere", ERROR_FILE_NOT_FOUND},
      {Path("notes.txt"), ERROR_BAD_FORMAT},    // no permission to run
      {Path("garbage.exe"), ERROR_BAD_FORMAT},  // not a format this system runs
  };
  mfp::win::RecordShellRequests(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(WinExec(c.line.c_str(), 1), c.expected);
  }
  EXPECT_EQ(WinExec(nullptr, 1), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ExecTest, StartsTheProgramWithoutAShellAndLeavesNoZombie) {
  mfp::win::RecordShellRequests(false);
  ASSERT_TRUE(mfp::MakeDirs(Path("my programs")));
  WriteScript("my programs/echo args", ArgumentWriter("args.out"));
  const std::string line = "\"" + Path("my programs/echo args") + "\" plain \"two words\" $HOME `id` a\\\"b 50%";
  ASSERT_EQ(WinExec(line.c_str(), 1), 33u);
  EXPECT_EQ(Lines(WaitForFile(Path("args.out"))),
            (std::vector<std::string>{"plain", "two words", "$HOME", "`id`", "a\"b", "50%"}));
  // The program was started as a grandchild: nothing is left for us to reap.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ExecTest, TheProgramInheritsNoOpenFiles) {
  mfp::win::RecordShellRequests(false);
  // An inheritable descriptor, as a port or a file opened without
  // O_CLOEXEC would be.
  const int fd = open(Path("held").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(dup2(fd, 77), 77);
  close(fd);
  WriteScript("probe", "if [ -e /proc/$$/fd/77 ]; then set -- inherited; else set -- closed; fi\n" +
                           ArgumentWriter("probe.out"));
  ASSERT_EQ(WinExec(Path("probe").c_str(), 1), 33u);
  close(77);
  EXPECT_EQ(Lines(WaitForFile(Path("probe.out"))), std::vector<std::string>{"closed"});
}

}  // namespace
