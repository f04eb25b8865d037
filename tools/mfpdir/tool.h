// What the directory command's parts share.
#pragma once

#include <string>
#include <vector>

#include "setuplink/transfer.h"  // ListView

enum ExitCode {
  kExitOk = 0,
  kExitTransfer = 1,  // the machine transfer failed
  kExitRefused = 2,   // a bad command line, or a value the directory refuses
  kExitConnect = 3,   // the machine does not answer
  kExitFile = 4,      // the data file cannot be read or written
};

struct Arguments {
  std::vector<std::string> words;  // command arguments that are not options
  std::vector<std::pair<std::string, std::string>> options;  // --name value, in order
};

// Global settings of one run.
struct RunSettings {
  bool yes = false;     // answer Yes to the overwrite warnings
  bool verify = false;  // read the areas a second time after a transfer and compare
};
extern RunSettings g_run;

// The data file named on the command line.
const std::string& FilePath();

// Loads FILE as the document (the tables change only if it is a whole data
// file); reports and returns false otherwise.
bool OpenFile(const std::string& path);
// Saves the document to its file; reports and returns false on failure.
bool SaveFile();

// "onetouch", "speeddial", "group".
bool ParseView(const std::string& text, ListView* view);
// A record number 1..count; reports and returns false otherwise.
bool ParseRecord(const std::string& text, int count, int* index);

void Complain(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The directory commands (directory_commands.cpp); each returns an ExitCode.
int CommandList(const Arguments& a);
int CommandMembers(const Arguments& a);
int CommandSet(const Arguments& a);
int CommandGroup(const Arguments& a);
int CommandDelete(const Arguments& a);
int CommandCopy(const Arguments& a, bool cut);
int CommandInfo(const Arguments& a);
// print_command.cpp
int CommandPrint(const Arguments& a);
