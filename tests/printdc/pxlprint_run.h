// Runs the built print command the way a person does, for the tests that
// read back the jobs it writes.
#pragma once

#include <sys/wait.h>

#include <cstdio>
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

// Runs pxlprint with `args` writing to a job file of the test root, and
// parses the job; fails the test when the command or the dump fails.
inline pxldump::Job PrintAndParse(const std::string& args) {
  const std::string out = TempPath("pxlprint.prn");
  std::remove(out.c_str());
  const CmdRun r = Print(args + " -o " + out);
  EXPECT_EQ(r.status, 0) << r.err;
  return MustParse(ReadFileBytes(out));
}
