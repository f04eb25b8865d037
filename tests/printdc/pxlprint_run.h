// Runs the built print command the way a person does, for the tests that
// read back the jobs it writes.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "pxl_support.h"

struct CmdRun {
  int status;       // exit code, -1 when it did not exit
  std::string err;  // what it wrote to standard error
};

// Runs pxlprint with `args` (a shell command line tail), standard error captured.
inline CmdRun Print(const std::string& args) {
  const std::string err = TempPath("pxlprint.err");
  const std::string line = std::string(MFP_BIN_DIR) + "/pxlprint " + args + " 2>" + err;
  const int raw = std::system(line.c_str());
  std::ifstream in(err);
  std::stringstream s;
  s << in.rdbuf();
  return CmdRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, s.str()};
}
