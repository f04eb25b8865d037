// ShellExecute: documents, folders and URLs go to the desktop's handler as
// one argument, programs run directly, and each failure has its code.
#include "fixture.h"
#include "win/error.h"

namespace {

using ShellExecuteTest = ShellTest;

// ShellExecute returns an HINSTANCE that carries a number: above 32 means success, and 32 or less
// is an SE_ERR_ code, so the tests compare it as an integer.
INT_PTR Code(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result); }

TEST_F(ShellExecuteTest, OpensDocumentsFoldersUrlsAndProgramsAsTheyShould) {
  WriteText("Manual 1.PDF", "%PDF-1.3\n");
  ASSERT_TRUE(mfp::MakeDirs(Path("docs")));
  WriteText("docs/guide.pdf", "%PDF-1.3\n");
  WriteScript("setup.sh", "");
  const std::string handler = Path("bin/xdg-open");

  const struct {
    const char* verb;
    std::string file;
    const char* parameters;
    std::string directory;
    std::vector<std::string> argv;
    std::string startIn;
  } cases[] = {
      {"open", dir_ + "\\Manual 1.PDF", nullptr, "", {handler, Path("Manual 1.PDF")}, ""},
      {nullptr, dir_ + "\\manual 1.pdf", nullptr, "", {handler, Path("Manual 1.PDF")}, ""},
      {"OPEN", "guide.pdf", nullptr, dir_ + "\\docs", {handler, Path("docs/guide.pdf")}, Path("docs")},
      {"explore", Path("docs"), nullptr, "", {handler, Path("docs")}, ""},
      {"open", "https://example.com/a b?x=1", nullptr, "", {handler, "https://example.com/a b?x=1"}, ""},
      {"open", Path("setup.sh"), "-q \"C:\\a b\" 5%", "", {Path("setup.sh"), "-q", "C:\\a b", "5%"}, ""},
  };
  // Each case expects exactly one recorded request. The second case shows a null verb acting as
  // open and a name matched to the real file regardless of case. The third resolves a bare name
  // against the given directory, which also becomes the start folder. The last runs the script
  // itself, with its parameters split as quoted, the backslash kept and 5% left unexpanded.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Recording is turned on again before each call, and the size check below relies on this to
    // expect exactly one request per case.
    mfp::win::RecordShellRequests(true);
    const HINSTANCE result = ShellExecuteA(nullptr, c.verb, c.file.c_str(), c.parameters,
                                           c.directory.empty() ? nullptr : c.directory.c_str(), 5);
    ASSERT_GT(Code(result), 32);
    const auto requests = mfp::win::ShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].function, "ShellExecute");
    EXPECT_EQ(requests[0].argv, c.argv);
    EXPECT_EQ(requests[0].directory, c.startIn);
    EXPECT_EQ(requests[0].show, 5);
  }

  // The wide entry takes the same way.
  mfp::win::RecordShellRequests(true);
  const std::u16string wide = u"docs/guide.pdf";
  const std::u16string folder(dir_.begin(), dir_.end());
  // A relative wide name with a forward slash resolves against the given folder just as a narrow
  // one does.
  ASSERT_GT(Code(ShellExecuteW(nullptr, u"open", wide.c_str(), nullptr, folder.c_str(), 1)), 32);
  ASSERT_EQ(mfp::win::ShellRequests().size(), 1u);
  EXPECT_EQ(mfp::win::ShellRequests()[0].file, Path("docs/guide.pdf"));
}

TEST_F(ShellExecuteTest, FailuresAnswerTheirCodes) {
  WriteText("manual.pdf", "%PDF-1.3\n");
  const struct {
    const char* verb;
    std::string file;
    const char* directory;
    INT_PTR expected;
  } cases[] = {
      {"open", Path("missing.pdf"), nullptr, SE_ERR_FNF},
      {"open", Path("no folder/manual.pdf"), nullptr, SE_ERR_PNF},
      {"open", "manual.pdf", "/no/such/folder", SE_ERR_PNF},
      {"print", Path("manual.pdf"), nullptr, SE_ERR_NOASSOC},
      {"explore", Path("manual.pdf"), nullptr, SE_ERR_NOASSOC},
      {"open", "", nullptr, SE_ERR_FNF},
  };
  // Each failure must return its own code without any request reaching the handler, which the
  // empty record after the loop confirms.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file.c_str(), nullptr, c.directory, 1)), c.expected);
  }
  EXPECT_TRUE(mfp::win::ShellRequests().empty());

  // Without a handler on the system a document has no association.
  setenv("PATH", "/nonexistent", 1);
  // With PATH pointing nowhere no xdg-open is found, so even an existing document has no
  // association.
  EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", Path("manual.pdf").c_str(), nullptr, nullptr, 1)), SE_ERR_NOASSOC);

  if (geteuid() != 0) {  // the superuser reads everything
    // Removing every permission bit makes the file unreadable, and ShellExecute is expected to
    // report that as access denied.
    chmod(Path("manual.pdf").c_str(), 0);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", Path("manual.pdf").c_str(), nullptr, nullptr, 1)),
              SE_ERR_ACCESSDENIED);
  }
}

TEST_F(ShellExecuteTest, OutsideRecordingTheHandlerGetsTheFileAsOneArgument) {
  // With recording off, the handler set up by the fixture really runs. The file name holds a
  // semicolon, a dollar sign and spaces, and its arrival as a single line shows it was passed as
  // one argument rather than through a shell.
  mfp::win::RecordShellRequests(false);
  WriteText("User Manual; rm -rf $HOME.pdf", "%PDF-1.3\n");
  ASSERT_GT(Code(ShellExecuteA(nullptr, "open", Path("User Manual; rm -rf $HOME.pdf").c_str(), nullptr, nullptr, 1)),
            32);
  // WaitForFile polls for up to ten seconds, because the handler runs as a separate process.
  EXPECT_EQ(Lines(WaitForFile(Path("handler.out"))),
            std::vector<std::string>{Path("User Manual; rm -rf $HOME.pdf")});
}

}  // namespace
