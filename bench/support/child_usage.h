// Runs a program as a child process and reports what it used: CPU time
// (user + system) and peak resident memory, from the kernel's accounting of
// the child (wait4), so that our print command and a peer program are
// measured the same way.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace benchsupport {

struct ChildUsage {
  bool ok = false;         // exited with status 0
  double cpuSeconds = 0;   // user + system
  double peakMb = 0;       // peak resident set, megabytes
};

// Runs `argv` with standard output and error sent to /dev/null.
inline ChildUsage RunChild(const std::vector<std::string>& argv) {
  ChildUsage u;
  const pid_t pid = fork();
  if (pid < 0) return u;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage r{};
  if (wait4(pid, &status, 0, &r) != pid) return u;
  u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  u.cpuSeconds = static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                 static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  u.peakMb = static_cast<double>(r.ru_maxrss) / 1024.0;
  return u;
}

// Totals of interleaved rounds of two programs.
struct SideBySide {
  double oursCpu = 0, peerCpu = 0;
  double oursPeakMb = 0, peerPeakMb = 0;
  int rounds = 0;
  bool ok = true;

  void Add(const ChildUsage& ours, const ChildUsage& peer) {
    ok = ok && ours.ok && peer.ok;
    oursCpu += ours.cpuSeconds;
    peerCpu += peer.cpuSeconds;
    oursPeakMb = oursPeakMb > ours.peakMb ? oursPeakMb : ours.peakMb;
    peerPeakMb = peerPeakMb > peer.peakMb ? peerPeakMb : peer.peakMb;
    ++rounds;
  }
};

}  // namespace benchsupport
