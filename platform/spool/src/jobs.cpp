// Job output of the printer store: files, standard output and raw sockets.
#include "spool/jobs.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "spool/winspool.h"
#include "win/error.h"

namespace {

struct JobOutput {
  int fd = -1;
  bool ownsFd = false;
  bool isSocket = false;
  bool failed = false;
  DWORD error = ERROR_SUCCESS;  // why it failed
  DWORD timeout = 60;           // seconds a socket may make no progress
};

std::mutex g_lock;
std::map<HANDLE, JobOutput> g_jobs;
DWORD g_nextJobId = 1;
std::atomic<DWORD> g_socketTimeout{60};

std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; text && *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

// Splits "host", "host:port" or "[v6-address]:port"; the port defaults to
// the raw printing port 9100.
void SplitHostPort(const std::string& target, std::string* host, std::string* port) {
  *port = "9100";
  std::string rest;
  if (!target.empty() && target.front() == '[') {
    const auto close = target.find(']');
    *host = target.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    rest = close == std::string::npos ? "" : target.substr(close + 1);
  } else {
    const auto colon = target.find(':');
    *host = target.substr(0, colon);
    rest = colon == std::string::npos ? "" : target.substr(colon);
  }
  if (rest.size() > 1 && rest.front() == ':') *port = rest.substr(1);
}

// Opens a raw TCP connection to the target; -1 on failure. Connecting and
// every send give up after `timeout` seconds without progress, so a printer
// that is switched off or never reads cannot hold the job for ever.
int ConnectSocket(const std::string& target, DWORD timeout) {
  std::string host;
  std::string port;
  SplitHostPort(target, &host, &port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const timeval limit{static_cast<time_t>(timeout), 0};
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||
        connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

// Opens the output named by a port or output-file text.
BOOL OpenOutput(const std::string& target, JobOutput* out) {
  if (target == "-" || target == "STDOUT:") {
    out->fd = STDOUT_FILENO;
    out->ownsFd = false;
    return TRUE;
  }
  if (target.rfind("socket://", 0) == 0) {
    out->timeout = g_socketTimeout.load();
    out->fd = ConnectSocket(target.substr(9), out->timeout);
    if (out->fd < 0) {
      SetLastError(ERROR_NOT_READY);
      return FALSE;
    }
    out->ownsFd = true;
    out->isSocket = true;
    return TRUE;
  }
  std::string path = target.rfind("FILE:", 0) == 0 ? target.substr(5) : target;
  if (path.empty()) {
    SetLastError(ERROR_UNKNOWN_PORT);
    return FALSE;
  }
  out->fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out->fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  out->ownsFd = true;
  return TRUE;
}

// The printer's port name, through the store.
BOOL PortOf(HANDLE hPrinter, std::string* port) {
  DWORD needed = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
  if (needed == 0) return FALSE;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(hPrinter, 2, buffer.data(), needed, &needed)) return FALSE;
  *port = Narrow(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPortName);
  return TRUE;
}

// Waits until the printer has acknowledged every byte sent, giving up after
// the output's timeout without progress. A job that only reached this
// machine's send queue has not been delivered.
bool DrainSocket(const JobOutput& out) {
  int pending = 0;
  if (ioctl(out.fd, SIOCOUTQ, &pending) != 0) return true;  // no queue to watch
  const long limitMs = static_cast<long>(out.timeout) * 1000;
  long idleMs = 0;
  while (pending > 0) {
    if (idleMs >= limitMs) return false;
    poll(nullptr, 0, 20);
    idleMs += 20;
    int now = 0;
    if (ioctl(out.fd, SIOCOUTQ, &now) != 0) return true;
    if (now < pending) idleMs = 0;
    pending = now;
  }
  return true;
}

// Drops a connection at once, unsent bytes with it, so that a printer does
// not receive the rest of a failed job later.
void ResetSocket(int fd) {
  const linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

}  // namespace

void mfp::spool::SetJobSocketTimeout(DWORD seconds) { g_socketTimeout = seconds ? seconds : 1; }

extern "C" DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  std::string target;
  const auto* info = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  if (info && info->pOutputFile && info->pOutputFile[0]) {
    target = Narrow(info->pOutputFile);
  } else if (!PortOf(hPrinter, &target)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_jobs.count(hPrinter)) {
    SetLastError(ERROR_INVALID_PRINTER_STATE);
    return 0;
  }
  JobOutput out;
  if (!OpenOutput(target, &out)) return 0;
  g_jobs.emplace(hPrinter, out);
  return g_nextJobId++;
}

extern "C" BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  if (pcWritten) *pcWritten = 0;
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_jobs.find(hPrinter);
  if (it == g_jobs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  JobOutput& out = it->second;
  // Once a write has failed, the job is lost: later writes fail at once
  // rather than waiting on the printer again.
  if (out.failed) {
    SetLastError(out.error);
    return FALSE;
  }
  const BYTE* p = static_cast<const BYTE*>(pBuf);
  DWORD done = 0;
  while (done < cbBuf) {
    // A printer that hangs up must fail the write, not end the program.
    const ssize_t n = out.isSocket ? send(out.fd, p + done, cbBuf - done, MSG_NOSIGNAL)
                                   : write(out.fd, p + done, cbBuf - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.failed = true;
      out.error = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? ERROR_TIMEOUT : ERROR_WRITE_FAULT;
      SetLastError(out.error);
      if (pcWritten) *pcWritten = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (pcWritten) *pcWritten = done;
  return TRUE;
}

extern "C" BOOL EndDocPrinter(HANDLE hPrinter) {
  std::unique_lock<std::mutex> guard(g_lock);
  auto it = g_jobs.find(hPrinter);
  if (it == g_jobs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  JobOutput out = it->second;
  g_jobs.erase(it);
  // Waiting on the printer must not hold up the other jobs.
  guard.unlock();
  bool ok = !out.failed;
  DWORD error = out.failed ? out.error : ERROR_WRITE_FAULT;
  if (out.isSocket) {
    if (ok && shutdown(out.fd, SHUT_WR) != 0) ok = false;
    if (ok && !DrainSocket(out)) {
      ok = false;
      error = ERROR_TIMEOUT;
    }
    if (!ok) ResetSocket(out.fd);
  }
  if (out.ownsFd && close(out.fd) != 0 && ok) ok = false;
  if (!ok) SetLastError(error);
  return ok ? TRUE : FALSE;
}
