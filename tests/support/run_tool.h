// Running a front end the way a user does, through the shell, and keeping
// what it printed: the tests of the command-line tools share this one way.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace mfptest {

struct ToolRun {
  int status;          // the exit code; -1 when it did not start or ended by a signal
  std::string output;  // standard output and standard error together
};

// Runs `command` with /bin/sh, its standard error joined to its standard
// output, and waits for it.
inline ToolRun RunCommand(const std::string& command) {
  ToolRun run{-1, {}};
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace mfptest
