// Module handles: reference counts, names and paths, code modules with
// their companion resources, and finding resources by type and name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "test_files.h"
#include "win/dlgtemplate.h"
#include "win/error.h"
#include "win/module.h"

namespace {

using restest::SmallModulePath;
using restest::Wide;

// Both loads return one handle and raise its count to 2. The first FreeLibrary leaves the module
// usable, the second unloads it, and a third fails with ERROR_INVALID_HANDLE.
TEST(Module, LoadingTwiceCountsReferences) {
  const std::u16string path = SmallModulePath();
  HMODULE a = LoadLibraryW(path.c_str());
  HMODULE b = LoadLibraryW(path.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  WCHAR buf[32];
  EXPECT_TRUE(FreeLibrary(a));
  // LoadStringW returns the number of characters copied, so a positive count shows that string 100
  // is still reachable through b.
  EXPECT_GT(LoadStringW(b, 100, buf, 32), 0) << "still loaded once";
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_FALSE(FreeLibrary(b));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // After unloading, the stale handle yields no string.
  EXPECT_EQ(LoadStringW(b, 100, buf, 32), 0);
}

TEST(Module, AnsiNameAndBackslashesOpenTheSameFile) {
  HMODULE w = LoadLibraryW(SmallModulePath().c_str());
  std::string windowsStyle = MFP_BIN_DIR "/test_resources_small.dat";
  // Turning every slash into a backslash checks that the loader maps Windows separators onto the
  // same file.
  for (char& c : windowsStyle)
    if (c == '/') c = '\\';
  HMODULE a = LoadLibraryA(windowsStyle.c_str());
  EXPECT_EQ(w, a);
  // Each load took a reference, so both handles are freed.
  FreeLibrary(a);
  FreeLibrary(w);
}

TEST(Module, HandleByNameAndFileName) {
  HMODULE m = LoadLibraryW(SmallModulePath().c_str());
  ASSERT_NE(m, nullptr);
  // Lookup matches the bare file name, and the ANSI call matches it upper-case and without its
  // extension. Neither lookup takes a reference, since a single FreeLibrary below unloads the
  // module.
  EXPECT_EQ(GetModuleHandleW(u"test_resources_small.dat"), m);
  EXPECT_EQ(GetModuleHandleA("TEST_RESOURCES_SMALL"), m);

  WCHAR path[512];
  // The returned count excludes the terminator, so it sizes the string directly; the path is
  // absolute and uses forward slashes.
  const DWORD n = GetModuleFileNameW(m, path, 512);
  const std::u16string full(path, n);
  EXPECT_EQ(full.substr(full.rfind(u'/') + 1), u"test_resources_small.dat");
  EXPECT_EQ(full[0], u'/');

  // Too small: cut, terminated, the size returned and the error set.
  WCHAR small[5];
  EXPECT_EQ(GetModuleFileNameW(m, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Only the first 4 path characters fit beside the terminator.
  EXPECT_EQ(std::u16string(small), full.substr(0, 4));

  FreeLibrary(m);
  // Once the only reference is gone, the name no longer resolves.
  EXPECT_EQ(GetModuleHandleW(u"test_resources_small.dat"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Module, ProgramHandleNamesTheProgram) {
  // A null name gives the running program's handle, whose file name ends in the test binary's
  // name.
  HMODULE self = GetModuleHandleW(nullptr);
  ASSERT_NE(self, nullptr);
  char path[512];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::string(path).substr(std::string(path).rfind('/') + 1), "test_resources");
  // FreeLibrary on the program reports success without unloading anything, so the same handle
  // comes back.
  EXPECT_TRUE(FreeLibrary(self));  // the program stays
  EXPECT_EQ(GetModuleHandleW(nullptr), self);
}

TEST(Module, FindsResourcesByTypeAndName) {
  HMODULE m = LoadLibraryW(SmallModulePath().c_str());
  ASSERT_NE(m, nullptr);
  // RT_DIALOG is type 5, so the ordinal form, the "#20" string form and the ANSI call with type 5
  // all resolve to the same HRSRC.
  HRSRC dialog = FindResourceW(m, MAKEINTRESOURCEW(20), RT_DIALOG);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FindResourceW(m, u"#20", RT_DIALOG), dialog);
  EXPECT_EQ(FindResourceA(m, "#20", MAKEINTRESOURCEA(5)), dialog);
  EXPECT_GT(SizeofResource(m, dialog), 64u);

  // An absent name within an existing type and an absent type give different errors.
  EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(21), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(20), RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  // Ordinal 0 and a number too large for 16 bits are not found either.
  EXPECT_EQ(FindResourceW(m, u"#0", RT_DIALOG), nullptr);
  EXPECT_EQ(FindResourceW(m, u"#70000", RT_DIALOG), nullptr);

  // A resource handle of another module is refused.
  HMODULE other = LoadLibraryW(Wide(MFP_BIN_DIR "/pxlui.dat").c_str());
  ASSERT_NE(other, nullptr);
  // Pairing dialog with the wrong module gives size 0 and no data.
  EXPECT_EQ(SizeofResource(other, dialog), 0u);
  EXPECT_EQ(LoadResource(other, dialog), nullptr);
  FreeLibrary(other);
  FreeLibrary(m);
}

TEST(Module, DialogTemplateCarriesWhatTheScriptSays) {
  HMODULE m = LoadLibraryW(SmallModulePath().c_str());
  ASSERT_NE(m, nullptr);
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(20), RT_DIALOG);
  mfp::DlgTemplateInfo d;
  // The locked data is the raw template, which ParseDialogTemplate decodes within the resource's
  // size.
  ASSERT_TRUE(mfp::ParseDialogTemplate(LockResource(LoadResource(m, r)), SizeofResource(m, r), &d));
  EXPECT_EQ(d.caption.text, u"Small");
  EXPECT_EQ(d.typeface.text, u"Tahoma");
  EXPECT_EQ(d.pointSize, 8);
  EXPECT_EQ(d.x, 10);
  EXPECT_EQ(d.y, 20);
  EXPECT_EQ(d.cx, 200);
  EXPECT_EQ(d.cy, 100);
  EXPECT_EQ(d.style, 0x80C80080u | 0x40u);  // popup, caption, system menu, modal frame, font
  ASSERT_EQ(d.items.size(), 4u);
  // Id -1 marks a label that is not addressed by id.
  EXPECT_EQ(d.items[0].id, -1);
  EXPECT_EQ(d.items[0].windowClass.text, u"STATIC");
  EXPECT_EQ(d.items[0].text.text, u"Name:");
  EXPECT_EQ(d.items[1].id, 1001);
  EXPECT_EQ(d.items[1].windowClass.text, u"EDIT");
  EXPECT_EQ(d.items[1].style, 0x50810080u);  // child, visible, border, tab stop, auto-scroll
  EXPECT_EQ(d.items[2].id, 1);
  EXPECT_EQ(d.items[2].style & 0xF, 1u);  // default push button
  EXPECT_EQ(d.items[2].cx, 50);
  EXPECT_EQ(d.items[3].text.ordinal, 7);  // an icon named by id
  EXPECT_TRUE(d.items[3].text.text.empty());
  FreeLibrary(m);
}

TEST(Module, MenuAndAcceleratorsParse) {
  HMODULE m = LoadLibraryW(SmallModulePath().c_str());
  ASSERT_NE(m, nullptr);
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(30), RT_MENU);
  std::vector<mfp::MenuItemInfo> menu;
  ASSERT_TRUE(mfp::ParseMenuTemplate(LockResource(LoadResource(m, r)), SizeofResource(m, r), &menu));
  // There are two top-level entries: a File popup holding three items, and a plain Help command
  // with id 3.
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_TRUE(menu[0].popup);
  EXPECT_EQ(menu[0].text, u"&File");
  ASSERT_EQ(menu[0].items.size(), 3u);
  EXPECT_EQ(menu[0].items[0].id, 1);
  EXPECT_TRUE(menu[0].items[1].separator);
  EXPECT_EQ(menu[0].items[2].flags, MFP_MF_GRAYED);
  EXPECT_EQ(menu[1].text, u"&Help");
  EXPECT_EQ(menu[1].id, 3);

  r = FindResourceW(m, MAKEINTRESOURCEW(40), RT_ACCELERATOR);
  std::vector<MFP_ACCELENTRY> keys;
  ASSERT_TRUE(mfp::ParseAcceleratorTable(LockResource(LoadResource(m, r)), SizeofResource(m, r), &keys));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].wAnsi, 15);  // ^O
  EXPECT_EQ(keys[0].wId, 1);
  // 0x70 is the virtual-key code for F1, so with these flags the second entry is Shift+F1.
  EXPECT_EQ(keys[1].wAnsi, 0x70);
  EXPECT_EQ(keys[1].fFlags, MFP_FVIRTKEY | MFP_FSHIFT);
  FreeLibrary(m);
}

TEST(Version, ReadsFixedPartStringsAndTranslations) {
  const std::u16string path = SmallModulePath();
  // handle starts at 1 so the test can see that the call sets it to 0.
  DWORD handle = 1;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  // The block must exceed 52 bytes, the size of VS_FIXEDFILEINFO, so it holds more than the fixed
  // part.
  ASSERT_GT(size, 52u);
  EXPECT_EQ(handle, 0u);
  std::vector<unsigned char> block(size);
  // A buffer one byte short is refused with ERROR_INSUFFICIENT_BUFFER.
  EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, size - 1, block.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  LPVOID value = nullptr;
  UINT length = 0;
  // The root path yields the fixed part, which memcpy copies into a local struct.
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // 0x00020005 and 0x00000007 read as file version 2.5.0.7.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00020005u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00000007u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00020005u);
  EXPECT_EQ(fixed.dwFileType, 2u);

  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  WORD pair[2];
  std::memcpy(pair, value, 4);
  // Language 0x409 with code page 1200 (0x04B0) spells the 040904b0 key used for the string table
  // below.
  EXPECT_EQ(pair[0], 0x409);
  EXPECT_EQ(pair[1], 1200);

  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length));
  // The length counts the terminator: the 4 characters of "2.50" plus 1.
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"2.50");
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\Comments", &value, &length));
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo", &value, &length)) << "a block has no value";
}

TEST(Version, CodeModuleAnswersFromItsCompanionAndOthersHaveNone) {
  // The code module's version answer, ProductVersion 1.2, comes from its companion resources.
  const std::u16string code = Wide(MFP_CODEMOD_PATH);
  const DWORD size = GetFileVersionInfoSizeW(code.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(code.c_str(), 0, size, block.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\ProductVersion", &value, &length));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"1.2");

  // pxlui.dat loads as a module but has no version resource, which is reported as
  // ERROR_RESOURCE_TYPE_NOT_FOUND.
  EXPECT_EQ(GetFileVersionInfoSizeW(Wide(MFP_BIN_DIR "/pxlui.dat").c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSizeW(u"/no/such/file", nullptr), 0u);
}

// Casts a GetProcAddress result to the function pointer type F; a missing name gives null, which
// the tests check before calling.
template <typename F>
F Proc(HMODULE m, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(m, name));
}

TEST(CodeModule, RunsDllMainOnceAndAnswersFromItsCompanion) {
  HMODULE m = LoadLibraryA(MFP_CODEMOD_PATH);
  ASSERT_NE(m, nullptr) << GetLastError();
  auto attached = Proc<int (*)()>(m, "CodemodAttached");
  auto self = Proc<HINSTANCE (*)()>(m, "CodemodSelf");
  auto findSelf = Proc<HMODULE (*)()>(m, "CodemodFindSelf");
  auto greeting = Proc<int (*)(LPWSTR, int)>(m, "CodemodGreeting");
  ASSERT_TRUE(attached && self && findSelf && greeting);
  // attached counts DllMain's attach calls, and self and findSelf report the handle the module
  // sees for itself, which must equal the one LoadLibraryA returned.
  EXPECT_EQ(attached(), 1);
  EXPECT_EQ(self(), m);
  EXPECT_EQ(findSelf(), m);

  HMODULE again = LoadLibraryA(MFP_CODEMOD_PATH);
  EXPECT_EQ(again, m);
  EXPECT_EQ(attached(), 1) << "DllMain runs on the first load only";
  FreeLibrary(again);

  WCHAR buf[64];
  // 30 is the greeting's length without its terminator, and LoadStringW with id 1 on the module
  // returns the same count.
  EXPECT_EQ(greeting(buf, 64), 30);
  EXPECT_EQ(std::u16string(buf), u"Greetings from the code module");
  EXPECT_EQ(LoadStringW(m, 1, buf, 64), 30);

  // An unknown export yields null and ERROR_PROC_NOT_FOUND.
  EXPECT_EQ(GetProcAddress(m, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(m));
}

TEST(CodeModule, RefusingDllMainFailsTheLoad) {
  // The variable makes DllMain refuse, and it is cleared straight after the call so the next load
  // runs normally.
  setenv("MFP_CODEMOD_REFUSE", "1", 1);
  HMODULE m = LoadLibraryA(MFP_CODEMOD_PATH);
  unsetenv("MFP_CODEMOD_REFUSE");
  EXPECT_EQ(m, nullptr);
  // A refused DllMain fails the load with ERROR_DLL_INIT_FAILED, and a later load still succeeds.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  m = LoadLibraryA(MFP_CODEMOD_PATH);
  ASSERT_NE(m, nullptr);
  FreeLibrary(m);
}

TEST(CodeModule, SystemLibraryFoundBySearchPath) {
  // A bare name is found on the system search path and reported by its absolute path; loading it
  // again returns the same handle, so it is freed twice.
  HMODULE m = LoadLibraryA("libm.so.6");
  ASSERT_NE(m, nullptr) << GetLastError();
  EXPECT_NE(GetProcAddress(m, "cos"), nullptr);
  char path[512];
  ASSERT_GT(GetModuleFileNameA(m, path, sizeof path), 0u);
  EXPECT_EQ(path[0], '/') << path;
  EXPECT_EQ(LoadLibraryA("libm.so.6"), m);
  FreeLibrary(m);
  FreeLibrary(m);
  // An unknown library fails with ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(LoadLibraryA("libno-such-library.so"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(CodeModule, ProgramWithoutCompanionHasNoResources) {
  WCHAR buf[8];
  // The null handle is the program, which has no companion, so string lookup fails with
  // ERROR_RESOURCE_DATA_NOT_FOUND and resource lookup returns null.
  EXPECT_EQ(LoadStringW(nullptr, 1, buf, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_DIALOG), nullptr);
}

}  // namespace
