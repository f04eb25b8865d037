// Shared set-up of the directory and data file tests: the utility's texts
// from its resource module, zeroed tables, messages collected instead of
// shown, and a fixed local date.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setupdir/entry.h"
#include "win/types.h"

struct ShownMessage {
  std::string caption;
  std::string text;
  UINT type;
};
extern std::vector<ShownMessage> g_shown;
extern int g_answer;  // what every message box answers

class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// 17 May 2024, the date every registration in the tests gets.
inline constexpr WORD kTestDate = (24 << 9) | (5 << 5) | 17;

// Record bytes of the tables.
BYTE* OneTouch(int index);
BYTE* SpeedDial(int index);

// Test records in the machine's layout.
void PutOneTouchFax(int index, const char* name, const char* phone, BYTE flags = 0x40);
void PutOneTouchEmail(int index, const char* name, const char* address);
void PutSpeedDialFax(int index, const char* name, const char* phone, BYTE flags = 0x20);
void PutSpeedDialEmail(int index, const char* name, const char* address);
void PutGroup(int index, const char* name, std::vector<WORD> words);
