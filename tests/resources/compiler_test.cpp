// mfprc: scripts it must refuse (with no module left behind), names and
// expressions it must get right, and the dependency file it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "test_files.h"
#include "win/dlgtemplate.h"
#include "win/error.h"
#include "win/module.h"

namespace {

using restest::ReadAll;
using restest::Scratch;
using restest::Wide;
using restest::WriteText;

// Compiles `script` (written to a scratch file) and returns mfprc's exit code.
int Compile(const std::string& script, const std::string& out, const std::string& depfile = "") {
  // Every call writes the same scratch script path, so each compile replaces the previous script;
  // the dependency file test looks for this name.
  const std::string in = Scratch() + "/script.rc";
  WriteText(in, script);
  // Paths are wrapped in single quotes for the shell, and mfprc's error messages are discarded.
  std::string cmd = std::string("'") + MFPRC_PATH + "' -o '" + out + "' ";
  if (!depfile.empty()) cmd += "-d '" + depfile + "' ";
  cmd += "'" + in + "' 2>/dev/null";
  const int status = std::system(cmd.c_str());
  // A run that ends on a signal reports -1, which still counts as a failure where a nonzero exit
  // is expected.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each script must give a nonzero exit and leave no output bytes: bad strings, duplicate or
// out-of-range ids, unknown controls or styles, duplicate dialogs, missing or non-BMP pictures, an
// empty popup, a bad accelerator, id 0 and bad preprocessor lines.
TEST(Compiler, RefusesBrokenScriptsAndWritesNothing) {
  const std::string out = Scratch() + "/broken.dat";
  const char* scripts[] = {
      "STRINGTABLE BEGIN 1, \"unterminated END",
      "STRINGTABLE BEGIN 1, \"a\" 1, \"b\" END",                  // the same id twice
      "STRINGTABLE BEGIN 70000, \"too big\" END",
      "STRINGTABLE BEGIN 1, \"bad \xC3\x28 UTF-8\" END",
      "STRINGTABLE BEGIN 1, \"a\"",                                  // no END
      "10 DIALOG 0, 0, 10, 10 BEGIN WIDGET \"x\", 1, 0, 0, 1, 1 END",  // unknown control
      "10 DIALOG 0, 0, 10, 10 STYLE NO_SUCH_STYLE BEGIN END",
      "10 DIALOG 0, 0, 10, 10 BEGIN LTEXT \"x\", 1, 0, 0, 40000, 1 END",
      "10 DIALOG 0, 0, 10, 10 BEGIN END 10 DIALOG 0, 0, 10, 10 BEGIN END",  // defined twice
      "10 BITMAP \"no-such-file.bmp\"",
      "10 BITMAP \"script.rc\"",                                   // not a BMP
      "10 MENU BEGIN POPUP \"x\" BEGIN END END",                     // empty popup
      "10 ACCELERATORS BEGIN \"ab\", 1 END",
      "0 ICON \"x.bmp\"",
      "#include \"missing.h\"",
      "#if 1",
      "#define X \"text\"",
      "10 WIDGET",
  };
  for (const char* s : scripts) {
    // The output is removed before each run so a file left by an earlier case is not mistaken for
    // output of this one.
    std::remove(out.c_str());
    EXPECT_NE(Compile(s, out), 0) << s;
    EXPECT_TRUE(ReadAll(out).empty()) << s;
  }
}

TEST(Compiler, NamesDefinesAndStyleListsResolve) {
  const std::string header = Scratch() + "/ids.h";
  // IDC_BASE evaluates to 30 + 100 = 130 and IDC_NEXT to 131; the trailing // comment on IDD_BOX
  // must be ignored.
  WriteText(header, "#pragma once\n#define IDD_BOX 30 // the box\n#define IDC_BASE (IDD_BOX + 100)\n"
                    "#define IDC_NEXT IDC_BASE+1\n");
  const std::string out = Scratch() + "/names.dat";
  ASSERT_EQ(Compile("#include \"ids.h\"\n"
                    "IDD_BOX DIALOG 0, 0, 50, 40\n"
                    "STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU | NOT WS_SYSMENU\n"
                    "BEGIN\n"
                    "  CONTROL \"\", IDC_NEXT, \"msctls_updown32\", UDS_ARROWKEYS | NOT WS_VISIBLE, 1, 2, 3, 4\n"
                    "  COMBOBOX IDC_BASE, 1, 1, 20, 40\n"
                    "END\n"
                    "Named_Box DIALOG 0, 0, 5, 5 BEGIN END\n"
                    "\"quoted name\" DIALOG 0, 0, 5, 5 BEGIN END\n",
                    out),
            0);
  HMODULE m = LoadLibraryW(Wide(out).c_str());
  ASSERT_NE(m, nullptr) << GetLastError();
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(30), RT_DIALOG);
  mfp::DlgTemplateInfo d;
  ASSERT_TRUE(mfp::ParseDialogTemplate(LockResource(LoadResource(m, r)), SizeofResource(m, r), &d));
  // WS_POPUP 0x80000000 and WS_CAPTION 0x00C00000 give 0x80C00000; WS_SYSMENU is added and then
  // removed again by NOT.
  EXPECT_EQ(d.style, 0x80C00000u);  // popup and caption, the system menu taken out again
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.items[0].id, 131);
  EXPECT_EQ(d.items[0].windowClass.text, u"msctls_updown32");
  // WS_CHILD 0x40000000, which CONTROL adds itself, plus UDS_ARROWKEYS 0x20; WS_VISIBLE is removed
  // by NOT.
  EXPECT_EQ(d.items[0].style, 0x40000020u);  // child, arrow keys, not visible
  EXPECT_EQ(d.items[1].id, 130);
  EXPECT_EQ(d.items[1].style & 3, 1u) << "a combo box without a kind is a simple one";
  // Text names are found without regard to case.
  EXPECT_NE(FindResourceW(m, u"NAMED_BOX", RT_DIALOG), nullptr);
  EXPECT_NE(FindResourceW(m, u"named_box", RT_DIALOG), nullptr);
  // A quoted name containing a space is stored as text and is found regardless of case.
  EXPECT_NE(FindResourceW(m, u"Quoted Name", RT_DIALOG), nullptr);
  FreeLibrary(m);
}

// The script, its included header and its bitmap must all appear in the dependency file written
// with -d.
TEST(Compiler, DependencyFileNamesEveryInput) {
  const std::string header = Scratch() + "/deps.h";
  WriteText(header, "#define ONE 1\n");
  const std::string out = Scratch() + "/deps.dat";
  const std::string dep = Scratch() + "/deps.d";
  ASSERT_EQ(Compile("#include \"deps.h\"\nSTRINGTABLE BEGIN ONE \"one\" END\n"
                    "2 BITMAP \"" MFP_RES_ART "/tray_on.bmp\"\n",
                    out, dep),
            0);
  const auto bytes = ReadAll(dep);
  const std::string text(bytes.begin(), bytes.end());
  // The file must start with the output path followed by a colon, as a make rule.
  EXPECT_EQ(text.find(out + ":"), 0u);
  EXPECT_NE(text.find("script.rc"), std::string::npos);
  EXPECT_NE(text.find("deps.h"), std::string::npos);
  EXPECT_NE(text.find("tray_on.bmp"), std::string::npos);
}

}  // namespace
