/*
 * Gives every directory test the same starting point: the texts come from a resource module loaded
 * once, the tables and stored blocks are zeroed, message boxes are recorded in g_shown and
 * answered with g_answer, and the local date is fixed to kTestDate's day. TearDown removes these
 * hooks again. The Put helpers write test records straight into the One Touch table (150-byte
 * records) and the Speed Dial table (90-byte records), wiping the whole record first so nothing of
 * an earlier one remains.
 */
#include "fixture.h"

#include <cstring>

#include "setupdata/document.h"
#include "setupdir/dial_text.h"
#include "setupdir/edit.h"
#include "setupdir/texts.h"
#include "setuplink/feedback.h"
#include "setuplink/tables.h"
#include "win/module.h"

std::vector<ShownMessage> g_shown;
int g_answer = kAnswerOk;

namespace {

// Stands in for the message box: it records caption, text and style, and returns whatever the test
// put in g_answer, so a test can steer a Yes/No question.
int Collect(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  g_shown.push_back(ShownMessage{caption, text, type});
  return g_answer;
}

LocalDate FixedDate() { return LocalDate{2024, 5, 17}; }

// Low byte first; this is why the copy-paste test finds kTestDate & 0xFF at offset 48.
void PutWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

// One count byte followed by the characters, with no terminator.
void PutText(BYTE* lengthAt, const char* text) {
  *lengthAt = static_cast<BYTE>(std::strlen(text));
  std::memcpy(lengthAt + 1, text, std::strlen(text));
}

}  // namespace

void DirectoryTest::SetUp() {
  // Static, so the module is loaded only once per test program and reused by every later test.
  static HINSTANCE resources = LoadLibraryA(MFP_BIN_DIR "/mfpsetup.res");
  ASSERT_NE(resources, nullptr);
  SetSetupResources(resources);
  std::memset(g_oneTouchTable, 0, sizeof g_oneTouchTable);
  std::memset(g_speedDialTable, 0, sizeof g_speedDialTable);
  std::memset(g_storedBlockA, 0, sizeof g_storedBlockA);
  std::memset(g_storedBlockB, 0, sizeof g_storedBlockB);
  std::memset(g_storedBlockC, 0, sizeof g_storedBlockC);
  std::memset(g_machineRecordBlock, 0, sizeof g_machineRecordBlock);
  std::memset(g_optionStatusBlock, 0, sizeof g_optionStatusBlock);
  ClearClipboards();
  ResetDocument();
  g_shown.clear();
  g_answer = kAnswerOk;
  SetMessageBoxFunction(Collect);
  SetLocalDateFunction(FixedDate);
}

void DirectoryTest::TearDown() {
  SetMessageBoxFunction(nullptr);
  SetLocalDateFunction(nullptr);
  SetFileDialogFunction(nullptr);
  SetBackupFilePath(nullptr);
  g_doubleByteMode = false;
}

// Indexes are zero-based; the lists show index 0 as key 01.
BYTE* OneTouch(int index) { return g_oneTouchTable + index * 150; }
BYTE* SpeedDial(int index) { return g_speedDialTable + index * 90; }

void PutOneTouchFax(int index, const char* name, const char* phone, BYTE flags) {
  BYTE* r = OneTouch(index);
  std::memset(r, 0, 150);
  r[0] = static_cast<BYTE>(std::strlen(phone));
  r[1] = flags;
  PutText(r + 26, name);
  r[47] = 4;
  PutWord(r + 48, kTestDate);
  PackDigits(r + 50, phone, static_cast<int>(std::strlen(phone)));
}

void PutOneTouchEmail(int index, const char* name, const char* address) {
  BYTE* r = OneTouch(index);
  std::memset(r, 0, 150);
  r[0] = static_cast<BYTE>(std::strlen(address));
  r[1] = 0x41;
  PutText(r + 4, name);
  r[25] = 2;
  PutWord(r + 26, kTestDate);
  std::memcpy(r + 28, address, std::strlen(address));
}

void PutSpeedDialFax(int index, const char* name, const char* phone, BYTE flags) {
  BYTE* r = SpeedDial(index);
  std::memset(r, 0, 90);
  r[0] = static_cast<BYTE>(std::strlen(phone));
  r[1] = flags;
  PutText(r + 24, name);
  r[45] = 3;
  PutWord(r + 46, kTestDate);
  PackDigits(r + 48, phone, static_cast<int>(std::strlen(phone)));
}

void PutSpeedDialEmail(int index, const char* name, const char* address) {
  BYTE* r = SpeedDial(index);
  std::memset(r, 0, 90);
  r[0] = static_cast<BYTE>(std::strlen(address));
  r[1] = 0x21;
  PutText(r + 2, name);
  r[23] = 1;
  PutWord(r + 24, kTestDate);
  std::memcpy(r + 26, address, std::strlen(address));
}

// Group record on a One Touch key: byte 0 counts the member words, and each word is stored low
// byte first from offset 50.
void PutGroup(int index, const char* name, std::vector<WORD> words) {
  BYTE* r = OneTouch(index);
  std::memset(r, 0, 150);
  r[0] = static_cast<BYTE>(words.size());
  r[1] = 0x80;
  PutText(r + 26, name);
  PutWord(r + 48, kTestDate);
  for (size_t k = 0; k < words.size(); ++k) PutWord(r + 50 + 2 * k, words[k]);
}
