// Open and Save As on a temporary folder, driven through the dialog as a
// user would: typing names and paths, picking rows, changing the filter,
// entering folders, answering the prompts.
#include <cstring>
#include <iostream>
#include <sstream>

#include "fixture.h"
#include "win/file.h"

namespace {

using namespace std::string_literals;

// Each filter entry is a display text and a pattern, each ended by a NUL, and an empty string ends
// the list. The entries are numbered from 1, so "Data files" is index 1 and "All files" is index
// 2, the values the tests read back from nFilterIndex.
constexpr char kFilter[] = "Data files (*.DAT)\0*.DAT\0All files\0*.*\0";  // the literal adds the last NUL

// Every test gets the same folder contents, and the expected listings depend on exactly this set
// of files and folders.
class FileDialogTest : public CommDlgTest {
 protected:
  void SetUp() override {
    CommDlgTest::SetUp();
    folder = Path("files");
    WriteFile(folder + "/a.DAT", "A");
    WriteFile(folder + "/b.dat", "B");
    WriteFile(folder + "/notes.txt", "N");
    // This dot-prefixed file matches *.DAT but is absent from every expected listing, so the
    // dialog is expected to hide it.
    WriteFile(folder + "/.hidden.DAT", "H");
    WriteFile(folder + "/sub/inner.DAT", "I");
    // Zeta is created empty, so it appears only as a folder row. The listing puts "[sub]" before
    // "[Zeta]" although 'Z' is below 's' in ASCII, which shows that folder names are sorted
    // without regard to case.
    std::filesystem::create_directories(folder + "/Zeta");
  }

  // The record the setup utility's file dialog is built with.
  OPENFILENAMEA Record(const char* title, DWORD flags) {
    // Value-initialisation zeroes every field not set below, such as the hook, the template and
    // hInstance.
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 0;
    // lpstrFile and lpstrFileTitle point into this fixture, so a record must not be used after its
    // test object is gone.
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = sizeof fileTitle;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = "DAT";
    // Every test starts from these four flags. Some tests add flags, and one test clears
    // OFN_FILEMUSTEXIST afterwards.
    ofn.Flags = OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | flags;
    return ofn;
  }

  // folder is the absolute path of the test folder. file takes the full chosen path and can also
  // carry an initial name in, and fileTitle takes the bare name.
  std::string folder;
  char file[260] = "";
  char fileTitle[64] = "";
};

// Returns an empty string if getcwd fails. The result is compared with folder to see whether the
// dialog changed the current folder.
std::string CurrentFolder() {
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? cwd : "";
}

TEST_F(FileDialogTest, TypedNameGetsTheDefaultExtensionAndMatchesAnExistingFileWithoutRegardToCase) {
  OPENFILENAMEA ofn = Record("Open", 0);
  ui::AnswerFileDialog("Open", "b");
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  const std::string expected = folder + "/b.dat";
  EXPECT_EQ(std::string(file), expected);
  EXPECT_EQ(std::string(fileTitle), "b.dat");
  // nFileOffset is the index just past the last separator. For a folder of 8 characters it is 9,
  // the position of 'b'.
  EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
  // nFileExtension is the index just after the dot. For ".../b.dat" of length n, that is n - 3.
  EXPECT_EQ(ofn.nFileExtension, expected.size() - 3);
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  EXPECT_EQ(ofn.Flags & OFN_EXTENSIONDIFFERENT, 0u);
  // Without OFN_NOCHANGEDIR the chosen file's folder becomes the current one.
  EXPECT_EQ(CurrentFolder(), folder);
}

// The path handed to an ANSI program opens with CreateFileA, whatever
// characters the name holds.
TEST_F(FileDialogTest, AnsiPathsAreTheFileSystemsOwnBytes) {
  // The name starts with non-ASCII bytes. The test expects it to sort after every ASCII name, so
  // it becomes the last row.
  WriteFile(folder + "/\xC3\x9C" "ber.DAT", "U");
  OPENFILENAMEA ofn = Record("Open", 0);
  ui::OnDialog("Open", [](HWND d) {
    HWND list = ui::FindControl(d, lst1);
    ASSERT_EQ(ui::Items(list).back(), "\xC3\x9C" "ber.DAT");
    ui::DoubleClickRow(list, static_cast<int>(ui::Items(list).size()) - 1);
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(fileTitle), "\xC3\x9C" "ber.DAT");
  // The returned path is passed unchanged to the ANSI call, and reading back 'U' proves that it
  // names the file written above.
  HANDLE h = CreateFileA(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char byte = 0;
  DWORD got = 0;
  EXPECT_TRUE(::ReadFile(h, &byte, 1, &got, nullptr));
  EXPECT_EQ(byte, 'U');
  CloseHandle(h);
}

TEST_F(FileDialogTest, ListsFoldersFirstAndTheFilesOfTheFilterAndEntersFolders) {
  // OFN_NOCHANGEDIR is set, so the current folder must be the same after the call as before it.
  OPENFILENAMEA ofn = Record("Open", OFN_NOCHANGEDIR);
  const std::string before = CurrentFolder();
  ui::OnDialog("Open", [&](HWND d) {
    HWND list = ui::FindControl(d, lst1);
    // Folders come first, in brackets, with "[..]" for the parent folder, followed by the files
    // that match *.DAT. notes.txt and the dot-prefixed file are left out, and b.dat is included
    // despite its lower-case extension.
    EXPECT_EQ(ui::Items(list), (std::vector<std::string>{"[..]", "[sub]", "[Zeta]", "a.DAT", "b.dat"}));
    EXPECT_EQ(ui::Items(ui::FindControl(d, cmb1)), (std::vector<std::string>{"Data files (*.DAT)", "All files"}));
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb2)), folder);
    // Row 1 of the filter box is "All files". Choosing it relists the folder with notes.txt added,
    // and it makes nFilterIndex 2 on return.
    EXPECT_TRUE(ui::Choose(ui::FindControl(d, cmb1), 1));
    EXPECT_EQ(ui::Items(list), (std::vector<std::string>{"[..]", "[sub]", "[Zeta]", "a.DAT", "b.dat", "notes.txt"}));
    // Picking a file puts its name in the name field.
    EXPECT_TRUE(ui::SelectRow(list, 5));
    EXPECT_EQ(ui::Text(ui::FindControl(d, edt1)), "notes.txt");
    // Row 1 is "[sub]". Double-clicking a folder row enters that folder instead of choosing it.
    EXPECT_TRUE(ui::DoubleClickRow(list, 1));
    EXPECT_EQ(ui::Items(list), (std::vector<std::string>{"[..]", "inner.DAT"}));
    // The "Look in" box gains the entered folder as its last item.
    EXPECT_EQ(ui::Items(ui::FindControl(d, cmb2)).back(), folder + "/sub");
    // "Look in" goes back up.
    EXPECT_TRUE(ui::Choose(ui::FindControl(d, cmb2), folder));
    EXPECT_EQ(ui::Items(list).size(), 6u);
    // The first double-click enters sub again. There, row 1 is inner.DAT, so the second
    // double-click chooses it.
    EXPECT_TRUE(ui::DoubleClickRow(list, 1));
    EXPECT_TRUE(ui::DoubleClickRow(list, 1));  // a file: chosen at once
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(file), folder + "/sub/inner.DAT");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_EQ(CurrentFolder(), before);
}

TEST_F(FileDialogTest, TypedFoldersPathsAndPatternsWithEitherSeparator) {
  OPENFILENAMEA ofn = Record("Open", 0);
  ui::OnDialog("Open", [&](HWND d) {
    HWND name = ui::FindControl(d, edt1), list = ui::FindControl(d, lst1);
    // Typing a folder name and pressing Enter enters that folder, and the name field is then
    // cleared.
    EXPECT_TRUE(ui::Type(name, "sub"));
    EXPECT_TRUE(ui::PressEnter(d));
    EXPECT_EQ(ui::Items(list), (std::vector<std::string>{"[..]", "inner.DAT"}));
    EXPECT_EQ(ui::Text(name), "");
    // A relative path that ends in a pattern moves up one folder and lists only the files matching
    // *.txt, along with the folders.
    EXPECT_TRUE(ui::Type(name, "..\\*.txt"));
    EXPECT_TRUE(ui::PressEnter(d));
    EXPECT_EQ(ui::Items(list), (std::vector<std::string>{"[..]", "[sub]", "[Zeta]", "notes.txt"}));
    // Selecting all the text makes the typed path replace the pattern still in the field.
    SendMessageW(name, EM_SETSEL, 0, -1);
    // The path is typed with backslashes and with case that differs from the file on disk. The
    // result is expected with forward slashes and the case of the file on disk.
    const std::string typed = folder + "\\sub\\INNER.dat";
    EXPECT_TRUE(ui::Type(name, typed));
    EXPECT_TRUE(ui::PressEnter(d));
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(file), folder + "/sub/inner.DAT");
}

// The setup utility hands its document path in: the dialog starts in the
// document's folder with its name, whatever the initial folder says.
TEST_F(FileDialogTest, PathInTheBufferChoosesTheStartingFolder) {
  OPENFILENAMEA ofn = Record("Save", OFN_OVERWRITEPROMPT);
  // With no initial folder, the folder part of the path already in the buffer becomes the starting
  // folder, and its name part fills the name field.
  ofn.lpstrInitialDir = nullptr;
  const std::string document = folder + "\\sub\\inner.DAT";
  std::strcpy(file, document.c_str());
  ui::OnDialog("Save", [&](HWND d) {
    EXPECT_EQ(ui::Text(ui::FindControl(d, cmb2)), folder + "/sub");
    EXPECT_EQ(ui::Text(ui::FindControl(d, edt1)), "inner.DAT");
    // The prompt is queued before the key press that raises it. The file exists, so
    // OFN_OVERWRITEPROMPT asks before replacing it, and the answer Yes lets Save finish.
    ui::ExpectMessageBox(IDYES, "inner.DAT already exists.\nDo you want to replace it?", "Save");
    ui::PressEnter(d);
  });
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(std::string(file), folder + "/sub/inner.DAT");
}

TEST_F(FileDialogTest, MissingFileIsRefusedAndCancelAnswersFalseWithoutError) {
  OPENFILENAMEA ofn = Record("Open", 0);
  // This initial name appears in the name field. Because the dialog is cancelled, the buffer still
  // holds it afterwards.
  std::strcpy(file, "start.DAT");
  ui::OnDialog("Open", [&](HWND d) {
    EXPECT_EQ(ui::Text(ui::FindControl(d, edt1)), "start.DAT");
    EXPECT_FALSE(ui::IsVisible(ui::FindControl(d, chx1)));  // OFN_HIDEREADONLY
    // "missing" is given the default extension. OFN_FILEMUSTEXIST then refuses it with this
    // prompt, and the dialog stays open.
    ui::ExpectMessageBox(IDOK, "missing.DAT\nFile not found.\nCheck the file name and try again.", "Open");
    EXPECT_TRUE(ui::Type(ui::FindControl(d, edt1), "missing"));
    EXPECT_TRUE(ui::Click(ui::FindControl(d, IDOK)));
    // A second prompt is expected for the path through a folder that does not exist. The total of
    // two boxes is checked after the call.
    ui::ExpectMessageBox(IDOK, {}, "Open");
    EXPECT_TRUE(ui::Type(ui::FindControl(d, edt1), "/no/such/folder/x.DAT"));
    EXPECT_TRUE(ui::PressEnter(d));
    EXPECT_TRUE(ui::IsVisible(d));
    // Cancelling returns FALSE with extended error 0, which tells a cancel apart from a failure.
    EXPECT_TRUE(ui::PressEscape(d));
  });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(ui::MessageBoxes().size(), 2u);
  EXPECT_EQ(std::string(file), "start.DAT");
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAndTakesNewNamesDespiteFileMustExist) {
  struct Case {
    const char* typed;
    std::vector<int> answers;  // to the replace prompts, in order
    const char* chosen;        // nullptr: cancelled
  };
  // In the first case "a" gets .DAT and matches a.DAT, and the prompt is answered Yes. In the
  // second, the answer No keeps the dialog open. "fresh" is accepted even though OFN_FILEMUSTEXIST
  // is set, and "new.bak" keeps its own extension.
  const Case cases[] = {
      {"a", {IDYES}, "a.DAT"},
      {"a.DAT", {IDNO}, nullptr},
      {"fresh", {}, "fresh.DAT"},
      {"sub/new.bak", {}, "sub/new.bak"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Clearing the buffer stops one case's chosen name from becoming the next case's initial name.
    file[0] = 0;
    OPENFILENAMEA ofn = Record("Save As...", OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR);
    ui::OnDialog("Save As...", [&](HWND d) {
      EXPECT_EQ(ui::Text(ui::FindControl(d, IDOK)), "&Save");
      for (int answer : c.answers) ui::ExpectMessageBox(answer, "a.DAT already exists.\nDo you want to replace it?");
      ui::Type(ui::FindControl(d, edt1), c.typed);
      ui::PressEnter(d);
      // After the answer No the dialog is still showing, and Escape ends it so that the call
      // returns FALSE.
      if (ui::IsVisible(d)) ui::PressEscape(d);
    });
    EXPECT_EQ(GetSaveFileNameA(&ofn) != FALSE, c.chosen != nullptr);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    if (c.chosen) {
      EXPECT_EQ(std::string(file), folder + "/" + c.chosen);
      // Only the .bak case differs from the default extension DAT, so it is the only case where
      // OFN_EXTENSIONDIFFERENT is expected.
      EXPECT_EQ((ofn.Flags & OFN_EXTENSIONDIFFERENT) != 0, std::string(c.chosen).find(".bak") != std::string::npos);
    }
    // Draining the failures after each case ties any unanswered box to that case instead of
    // reporting it only at teardown.
    EXPECT_EQ(ui::TakeFailures(), std::vector<std::string>{});
  }
}

TEST_F(FileDialogTest, CreatePromptAsksForAFileThatDoesNotExist) {
  OPENFILENAMEA ofn = Record("Open", OFN_CREATEPROMPT);
  // Record always sets OFN_FILEMUSTEXIST. Clearing it here lets a missing name meet the create
  // prompt.
  ofn.Flags &= ~static_cast<DWORD>(OFN_FILEMUSTEXIST);
  ui::OnDialog("Open", [&](HWND d) {
    // The first Enter is answered No, and the dialog stays open. The second Enter is answered Yes,
    // and new.DAT is returned although no such file exists.
    ui::ExpectMessageBox(IDNO, "new.DAT\nThis file does not exist.\nDo you want to create it?");
    ui::ExpectMessageBox(IDYES);
    ui::Type(ui::FindControl(d, edt1), "new");
    ui::PressEnter(d);
    EXPECT_TRUE(ui::IsVisible(d));
    ui::PressEnter(d);
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(file), folder + "/new.DAT");
}

// A plain function hook cannot capture state, so it records what it sees here. The test resets
// this record first.
struct FileHookLog {
  LPARAM initParam = 0;
  int swallowed = 0;
};
FileHookLog g_fileHook;

// Takes the first press of Open away from the dialog.
UINT_PTR SwallowFirstOpen(HWND, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) g_fileHook.initParam = lp;
  // Returning TRUE for the first IDOK command keeps the dialog from acting on it. Later presses
  // return FALSE and are handled normally, which is why a second Enter is needed.
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK && g_fileHook.swallowed == 0) {
    ++g_fileHook.swallowed;
    return TRUE;
  }
  return FALSE;
}

TEST_F(FileDialogTest, HookSeesTheRecordAndMessagesFirst) {
  g_fileHook = {};
  OPENFILENAMEA ofn = Record("Open", OFN_ENABLEHOOK);
  ofn.lpfnHook = SwallowFirstOpen;
  ui::OnDialog("Open", [](HWND d) {
    ui::Type(ui::FindControl(d, edt1), "a");
    ui::PressEnter(d);
    EXPECT_TRUE(ui::IsVisible(d));
    ui::PressEnter(d);
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  // The hook's WM_INITDIALOG lParam is expected to be the address of the caller's record.
  EXPECT_EQ(g_fileHook.initParam, reinterpret_cast<LPARAM>(&ofn));
  EXPECT_EQ(g_fileHook.swallowed, 1);
  EXPECT_EQ(std::string(file), folder + "/a.DAT");
}

TEST_F(FileDialogTest, CallersTemplateReplacesTheDialog) {
  // The title is null, so the template supplies the dialog's caption, "Pick".
  OPENFILENAMEA ofn = Record(nullptr, OFN_ENABLETEMPLATE);
  ofn.hInstance = module;
  ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_OPEN_SMALL);
  ui::OnDialog("Pick", [](HWND d) {
    // The template lists the same five rows as the default *.DAT listing, so row 3 is a.DAT.
    EXPECT_EQ(ui::Items(ui::FindControl(d, lst1)).size(), 5u);
    ui::DoubleClickRow(ui::FindControl(d, lst1), 3);
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(file), folder + "/a.DAT");
}

TEST_F(FileDialogTest, TooSmallBufferTellsTheSizeNeededInItsFirstTwoBytes) {
  OPENFILENAMEA ofn = Record("Open", 0);
  // 8 bytes cannot hold the full path.
  ofn.nMaxFile = 8;
  ui::AnswerFileDialog("Open", "a");
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  WORD needed = 0;
  // The needed size counts bytes and includes the terminating NUL. For a folder of 8 characters,
  // it is 8 + 6 + 1 = 15. memcpy reads it without assuming the buffer is aligned.
  std::memcpy(&needed, file, 2);
  EXPECT_EQ(needed, folder.size() + std::strlen("/a.DAT") + 1);

  // The Unicode call counts characters and fills its own buffer.
  const std::u16string filter16 = u"Data\0*.DAT\0"s;
  // Each byte becomes one char16_t, which matches the path only while it is ASCII.
  const std::u16string dir16(folder.begin(), folder.end());
  char16_t small[4] = u"";
  OPENFILENAMEW w{};
  w.lStructSize = sizeof w;
  w.lpstrFilter = filter16.c_str();
  w.lpstrFile = small;
  w.nMaxFile = 4;
  w.lpstrInitialDir = dir16.c_str();
  w.Flags = OFN_FILEMUSTEXIST;
  ui::AnswerFileDialog("Open", "b.dat");
  EXPECT_FALSE(GetOpenFileNameW(&w));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // The Unicode call stores a count of characters, not bytes, in the first element.
  EXPECT_EQ(small[0], folder.size() + std::strlen("/b.dat") + 1);

  char16_t big[300] = u"";
  w.lpstrFile = big;
  w.nMaxFile = 300;
  ui::AnswerFileDialog("Open", "b.dat");
  ASSERT_TRUE(GetOpenFileNameW(&w));
  EXPECT_EQ(std::u16string(big), dir16 + u"/b.dat");
  EXPECT_EQ(w.nFileOffset, folder.size() + 1);
}

TEST_F(FileDialogTest, DamagedRecordsAreRefusedWithoutADialog) {
  // kOdd has a description with an empty pattern. kEndless is 40000 bytes without any NUL.
  static const char kOdd[] = "Data files\0\0";
  static const std::vector<char> kEndless(40000, 'x');
  struct Case {
    const char* what;
    void (*damage)(OPENFILENAMEA&, HMODULE);
    DWORD error;
  };
  // Each case damages one field of a valid record. The call must fail without showing a dialog,
  // because no dialog handler is registered here.
  const Case cases[] = {
      {"size", [](OPENFILENAMEA& o, HMODULE) { o.lStructSize = sizeof o - 1; }, CDERR_STRUCTSIZE},
      {"no buffer", [](OPENFILENAMEA& o, HMODULE) { o.lpstrFile = nullptr; }, CDERR_INITIALIZATION},
      {"empty buffer", [](OPENFILENAMEA& o, HMODULE) { o.nMaxFile = 0; }, CDERR_INITIALIZATION},
      {"pattern missing", [](OPENFILENAMEA& o, HMODULE) { o.lpstrFilter = kOdd; }, CDERR_INITIALIZATION},
      {"filter without end", [](OPENFILENAMEA& o, HMODULE) { o.lpstrFilter = kEndless.data(); }, CDERR_INITIALIZATION},
      {"hook missing", [](OPENFILENAMEA& o, HMODULE) { o.Flags |= OFN_ENABLEHOOK; }, CDERR_NOHOOK},
      {"template missing",
       [](OPENFILENAMEA& o, HMODULE m) {
         o.Flags |= OFN_ENABLETEMPLATE;
         o.hInstance = m;
         // 777 is not one of the ids defined in ids.h.
         o.lpTemplateName = MAKEINTRESOURCEA(777);
       },
       CDERR_FINDRESFAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OPENFILENAMEA ofn = Record("Open", 0);
    c.damage(ofn, module);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
  // The unterminated initial name of a full buffer.
  OPENFILENAMEA ofn = Record("Open", 0);
  // All 260 bytes are filled and none is a NUL.
  std::memset(file, 'n', sizeof file);
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_INVALIDFILENAME));
  EXPECT_FALSE(GetSaveFileNameA(nullptr));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

TEST_F(FileDialogTest, TerminalModeAsksForThePathOnTheTerminal) {
  ui::SetMode(ui::Mode::kTerminal);
  // "missing" becomes missing.DAT and is refused because it does not exist. "sub/inner" then gets
  // .DAT and is accepted.
  std::istringstream input("missing\nsub/inner\n");
  // cin is restored before the ASSERT, so a failed assertion cannot leave it pointing at the local
  // stream.
  std::streambuf* saved = std::cin.rdbuf(input.rdbuf());
  OPENFILENAMEA ofn = Record("Open", 0);
  const BOOL ok = GetOpenFileNameA(&ofn);
  std::cin.rdbuf(saved);
  ASSERT_TRUE(ok);
  EXPECT_EQ(std::string(file), folder + "/sub/inner.DAT");
  // The end of input cancels.
  std::istringstream none("");
  saved = std::cin.rdbuf(none.rdbuf());
  // The record is reused, and empty input cancels the Save call without an error.
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  std::cin.rdbuf(saved);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, PictureShowsTheListTheNameAndTheButtons) {
  OPENFILENAMEA ofn = Record("Open", 0);
  ui::OnDialog("Open", [&](HWND d) {
    Picture picture;
    ASSERT_TRUE(Render(d, "commdlg_open.png", &picture));
    for (int id : {cmb2, lst1, edt1, cmb1, IDOK, IDCANCEL}) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(ui::IsVisible(ui::FindControl(d, id)));
      // More than 20 dark pixels in a control's rectangle show that the control was drawn.
      EXPECT_GT(picture.DarkPixels(InPicture(ui::FindControl(d, id))), 20);
    }
    // The list's rows are drawn: its upper part holds more ink than its
    // empty lower part.
    RECT list = InPicture(ui::FindControl(d, lst1));
    // The upper band is the first 60 pixels, where the rows are drawn. The lower band is the last
    // 30 pixels, trimmed by 3 pixels at the left and bottom and 20 at the right so that the frame
    // does not count as ink.
    RECT upper = list, lower = list;
    upper.bottom = list.top + 60;
    lower.top = list.bottom - 30;
    lower.left += 3;
    lower.right -= 20;
    lower.bottom -= 3;
    EXPECT_GT(picture.DarkPixels(upper), picture.DarkPixels(lower) + 50);
    ui::PressEscape(d);
  });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
}

}  // namespace
