// Message boxes answered by script, unanswered and unexpected ones, and
// WinHelp requests.
#include <iostream>
#include <sstream>

#include "fixture.h"

// Adds nothing to UserTest, so each test here runs with UserTest's own setup and teardown.
class MessageBoxTest : public UserTest {};

// Expectations are met in the order they were queued: the first needs this text and caption and
// answers IDNO, and the second, given no text or caption, is met by the MessageBoxW call and
// answers IDOK.
TEST_F(MessageBoxTest, ScriptedAnswersAreCheckedAgainstTextAndCaption) {
  ui::ExpectMessageBox(IDNO, "Upload the directory?", "Setup");
  ui::ExpectMessageBox(IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "Upload the directory?", "Setup", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Saved.", nullptr, MB_OK), IDOK);
  const auto boxes = ui::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Setup");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[1].caption, "Error");  // no caption given
  EXPECT_EQ(boxes[1].text, "Saved.");
}

TEST_F(MessageBoxTest, WrongUnexpectedAndMissingBoxesAreFailures) {
  struct Case {
    const char* name;
    int expectAnswer;  // 0: nothing expected
    const char* expectText;
    UINT type;
    int answer;
  };
  // All three cases show an MB_OKCANCEL box and expect IDCANCEL back: one with nothing queued, one
  // whose queued text differs, and one whose queued answer is not among the box's buttons.
  const Case cases[] = {
      {"nobody answers", 0, "", MB_OKCANCEL, IDCANCEL},
      {"another text", IDOK, "Something else", MB_OKCANCEL, IDCANCEL},
      {"an answer the box does not offer", IDYES, "", MB_OKCANCEL, IDCANCEL},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.expectAnswer) ui::ExpectMessageBox(k.expectAnswer, k.expectText);
    EXPECT_EQ(MessageBoxA(nullptr, "Port COM2 is busy.", "Setup", k.type), k.answer);
    // Each call hands over the failures gathered so far and drops them, which is why every case
    // sees exactly one, and why the call after the loop sees only the unopened "Done" box.
    const auto failures = Failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Port COM2 is busy."), std::string::npos);
    EXPECT_NE(failures[0].find("Setup"), std::string::npos);
  }
  // An expected box that never opens is reported when failures are taken.
  ui::ExpectMessageBox(IDOK, "Done");
  EXPECT_EQ(Failures().size(), 1u);
}

TEST_F(MessageBoxTest, WinHelpRecordsEachRequest) {
  EXPECT_TRUE(WinHelpA(nullptr, "MANUAL.HLP", HELP_CONTEXT, 120));
  EXPECT_TRUE(WinHelpW(nullptr, u"setup.hlp", HELP_QUIT, 0));
  const auto help = ui::HelpRequests();
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0].file, "MANUAL.HLP");
  EXPECT_EQ(help[0].command, static_cast<UINT>(HELP_CONTEXT));
  EXPECT_EQ(help[0].data, 120u);
  EXPECT_EQ(help[1].command, static_cast<UINT>(HELP_QUIT));
}

TEST_F(MessageBoxTest, TerminalModeAsksOnTheTerminal) {
  ui::SetMode(ui::Mode::kTerminal);
  struct Case {
    const char* input;
    UINT type;
    int answer;
  };
  // A reply may be a button's initial or its position, so "1" picks Yes. On end of input or an
  // empty line, the default button answers, so MB_DEFBUTTON2 picks No or Retry.
  const Case cases[] = {
      {"n\n", MB_YESNO, IDNO},
      {"1\n", MB_YESNO, IDYES},
      {"maybe\nyes\n", MB_YESNO, IDYES},              // asked again until it is a button
      {"", MB_YESNO | MB_DEFBUTTON2, IDNO},          // end of input: the default button
      {"\n", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {"", MB_OK, IDOK},                             // nothing to choose
  };
  std::streambuf* saved = std::cin.rdbuf();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.input);
    std::istringstream in(k.input);
    std::cin.rdbuf(in.rdbuf());
    // Clears the eof or fail state that a previous case's exhausted input may have left on
    // std::cin.
    std::cin.clear();
    EXPECT_EQ(MessageBoxA(nullptr, "Overwrite the file?", "Setup", k.type), k.answer);
  }
  // Puts back the real input buffer before the stream buffers of the cases are gone.
  std::cin.rdbuf(saved);
  std::cin.clear();
  ui::SetMode(ui::Mode::kHeadless);
}
