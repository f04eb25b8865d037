// The shell link object through COM: creation and its errors, the fields
// it keeps, and the desktop entry its IPersistFile::Save writes.
#include <sys/stat.h>

#include "fixture.h"
#include "win/com.h"
#include "win/error.h"
#include "win/shlink.h"

namespace {

// Each link test runs with COM initialised once on the test's thread, on top of the shared folder
// and PATH setup. SetUp calls the base first, and TearDown undoes the steps in reverse order, so
// COM is released before the folder is removed.
class LinkTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    ShellTest::TearDown();
  }

  // Resolves the Start Menu programs folder through its item id list. It uses EXPECT rather than
  // ASSERT because gtest's ASSERT macros only work in functions returning void. On failure it
  // returns whatever the zeroed buffer holds.
  static std::string ProgramsFolder() {
    char path[MAX_PATH] = {};
    PIDLIST_ABSOLUTE list = nullptr;
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &list), S_OK);
    EXPECT_TRUE(SHGetPathFromIDListA(list, path));
    ILFree(list);
    return path;
  }
};

TEST_F(LinkTest, CreationChecksClassInterfaceAndInitialisation) {
  // The out pointer is pointed at itself so that it starts non-null; the null checks that follow
  // then show that a failed creation clears it.
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(IID_IPersistFile, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  // Only in-process creation is served; asking for a local server is refused as if the class were
  // unknown.
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellLinkA, &object),
            REGDB_E_CLASSNOTREG);
  // Passing the class id as the interface id names no interface the object has, so creation fails
  // and again leaves the out pointer null.
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, CLSID_ShellLink, &object),
            E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);

  IShellLinkA* link = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                             reinterpret_cast<void**>(&link)),
            S_OK);
  // Any outer unknown is refused, here the link just made, so the object cannot be aggregated.
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, link, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
            CLASS_E_NOAGGREGATION);

  // Every interface of the object leads back to the same object.
  IPersistFile* file = nullptr;
  IShellLinkW* wide = nullptr;
  IUnknown* unknownA = nullptr;
  IUnknown* unknownW = nullptr;
  ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  ASSERT_EQ(file->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(&wide)), S_OK);
  ASSERT_EQ(link->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknownA)), S_OK);
  ASSERT_EQ(wide->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknownW)), S_OK);
  EXPECT_EQ(unknownA, unknownW);
  // IPersist is the base of IPersistFile, so the pointer handed back must equal the IPersistFile
  // one.
  EXPECT_EQ(wide->QueryInterface(IID_IPersist, &object), S_OK);
  EXPECT_EQ(object, static_cast<void*>(file));
  CLSID classId{};
  EXPECT_EQ(file->GetClassID(&classId), S_OK);
  EXPECT_TRUE(classId == CLSID_ShellLink);
  // One reference from creation and five from the queries.
  EXPECT_EQ(link->AddRef(), 7u);
  EXPECT_EQ(link->Release(), 6u);
  for (IUnknown* held : {static_cast<IUnknown*>(file), static_cast<IUnknown*>(wide), unknownA, unknownW,
                         static_cast<IUnknown*>(static_cast<IPersistFile*>(object))})
    held->Release();
  // Once the five query references are released, only the one from creation is left, so this
  // Release must return zero.
  EXPECT_EQ(link->Release(), 0u);

  // Nesting and the other model.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // A thread already in the apartment model cannot switch to the multithreaded one. The failed
  // call adds no count, so two CoUninitialize calls balance SetUp's call and the nested one.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();
  CoUninitialize();
  // With the count back at zero, creation reports that COM is not initialised.
  EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);  // for TearDown
}

TEST_F(LinkTest, SavedShortcutIsADesktopEntryWithQuotedExec) {
  // The target lives in a folder whose name has a space, so the Exec line must quote it.
  ASSERT_TRUE(mfp::MakeDirs(Path("Z RIMO")));
  WriteText("Z RIMO/mfpsetup.exe", "MZ");
  // The shortcut folder is given with a backslash although it was made with a forward slash; Save
  // is expected to map the Windows separator onto the real folder.
  const std::string folder = ProgramsFolder() + "\\Z4100_Z4200 RIMO";
  ASSERT_TRUE(mfp::MakeDirs(ProgramsFolder() + "/Z4100_Z4200 RIMO"));

  IShellLinkA* link = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                             reinterpret_cast<void**>(&link)),
            S_OK);
  const std::string target = dir_ + "\\Z RIMO\\mfpsetup.exe";
  EXPECT_EQ(link->SetPath(target.c_str()), S_OK);
  // The arguments mix a quoted part holding a backslash, a percent sign, a dollar, backquotes and
  // an escaped quote, each of which needs its own escaping in Exec.
  EXPECT_EQ(link->SetArguments("/s \"C:\\a b\" 100% $x `y` q\\\"uote"), S_OK);
  EXPECT_EQ(link->SetWorkingDirectory((dir_ + "\\Z RIMO").c_str()), S_OK);
  EXPECT_EQ(link->SetDescription("Z4100_Z4200 RIMO\nline\ttab"), S_OK);
  EXPECT_EQ(link->SetIconLocation(target.c_str(), 0), S_OK);
  // The show command is accepted but has no line of its own in the entry checked below.
  EXPECT_EQ(link->SetShowCmd(3), S_OK);

  IPersistFile* file = nullptr;
  ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  // Setting fields marks the object dirty. A remembering Save clears that state and records the
  // name, which GetCurFile then returns exactly as passed, backslashes included.
  EXPECT_EQ(file->IsDirty(), S_OK);
  const std::string lnk = folder + "\\Z4100_Z4200 RIMO.lnk";
  const std::u16string wideLnk(lnk.begin(), lnk.end());
  ASSERT_EQ(file->Save(wideLnk.c_str(), TRUE), S_OK);
  EXPECT_EQ(file->IsDirty(), S_FALSE);
  LPOLESTR current = nullptr;
  EXPECT_EQ(file->GetCurFile(&current), S_OK);
  EXPECT_EQ(std::u16string(current), wideLnk);
  CoTaskMemFree(current);
  file->Release();
  link->Release();

  // Save writes a .desktop file with the same base name where the .lnk was asked for, and no .lnk
  // file at all.
  const std::string entry = ProgramsFolder() + "/Z4100_Z4200 RIMO/Z4100_Z4200 RIMO.desktop";
  const std::string t = Path("Z RIMO/mfpsetup.exe");
  // Each argument quoted; inside quotes " ` $ \ take a backslash, % is
  // doubled, and then every backslash of the value is doubled again.
  EXPECT_EQ(ReadText(entry), "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Version=1.0\n"
                             "Name=Z4100_Z4200 RIMO\n"
                             "Exec=\"" + t + R"(" "/s" "C:\\\\a b" "100%%" "\\$x" "\\`y\\`" "q\\"uote")" "\n"
                             "Path=" + Path("Z RIMO") + "\n"
                             "Comment=Z4100_Z4200 RIMO\\nline\\ttab\n"
                             "Icon=" + t + "\n"
                             "Terminal=false\n");
  struct stat st {};
  ASSERT_EQ(stat(entry.c_str(), &st), 0);
  // The test expects the owner's execute bit on the written entry.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_FALSE(std::filesystem::exists(ProgramsFolder() + "/Z4100_Z4200 RIMO/Z4100_Z4200 RIMO.lnk"));
}

TEST_F(LinkTest, WideLinkKeepsItsFieldsAndRefusesWhatItCannotSave) {
  IShellLinkW* link = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&link)),
            S_OK);
  IPersistFile* file = nullptr;
  ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  const std::u16string folder(dir_.begin(), dir_.end());
  // Nothing to run yet.
  EXPECT_EQ(file->Save((folder + u"/Empty.lnk").c_str(), TRUE), E_FAIL);

  // The target has a non-ASCII letter and a space, to check that both reach the entry unchanged.
  const std::u16string target = folder + u"\\Hilfe \u00fc.hlp";
  EXPECT_EQ(link->SetPath(target.c_str()), S_OK);
  EXPECT_EQ(link->SetDescription(u"Handbuch \u2013 \u00fc"), S_OK);
  WCHAR text[MAX_PATH] = {};
  EXPECT_EQ(link->GetPath(text, MAX_PATH, nullptr, 0), S_OK);
  EXPECT_EQ(std::u16string(text), target);
  EXPECT_EQ(link->GetDescription(text, 5), S_OK);  // cut to fit, terminated
  EXPECT_EQ(std::u16string(text), u"Hand");
  int show = 0;
  EXPECT_EQ(link->GetShowCmd(&show), S_OK);
  // A link whose show command was never set reports 1.
  EXPECT_EQ(show, 1);

  // Saving into a folder that does not exist fails with the Win32 path-not-found code, wrapped as
  // an HRESULT.
  EXPECT_EQ(file->Save((folder + u"\\missing\\Help.lnk").c_str(), TRUE),
            HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  // This name has a leading space and an upper-case extension. With remember set to FALSE the save
  // succeeds, but the next check shows the name is not kept.
  ASSERT_EQ(file->Save((folder + u"\\ Hilfe \u00fc.LNK").c_str(), FALSE), S_OK);
  LPOLESTR current = nullptr;
  EXPECT_EQ(file->GetCurFile(&current), S_FALSE);  // not remembered
  CoTaskMemFree(current);
  file->Release();
  link->Release();

  // The leading space of the name is written as \s in Name, and the upper-case .LNK is still
  // replaced by .desktop. With no arguments, working directory or icon set, the entry has only the
  // bare Exec line and no Path or Icon lines.
  EXPECT_EQ(ReadText(Path(" Hilfe \u00fc.desktop")),
            "[Desktop Entry]\nType=Application\nVersion=1.0\n"
            "Name=\\sHilfe \u00fc\n"
            "Exec=\"" + Path("Hilfe \u00fc.hlp") + "\"\n"
            "Comment=Handbuch \u2013 \u00fc\n"
            "Terminal=false\n");
}

}  // namespace
