#include "win/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "win/error.h"

namespace mfp {

struct CommPort {
  DCB dcb{};
  COMMTIMEOUTS timeouts{};
  DWORD inQueue = 0;
  DWORD outQueue = 0;
};

}  // namespace mfp

namespace {

using Clock = std::chrono::steady_clock;

struct BaudEntry {
  DWORD rate;
  speed_t speed;
};

constexpr BaudEntry kBauds[] = {
    {110, B110},     {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedFromRate(DWORD rate, speed_t* speed) {
  for (const BaudEntry& e : kBauds) {
    if (e.rate == rate) {
      *speed = e.speed;
      return true;
    }
  }
  return false;
}

DWORD RateFromSpeed(speed_t speed) {
  for (const BaudEntry& e : kBauds) {
    if (e.speed == speed) return e.rate;
  }
  return 9600;
}

std::string DevicePath(int number) {
  const std::string variable = "MFP_COM" + std::to_string(number);
  if (const char* path = std::getenv(variable.c_str()); path && *path) return path;
  return "/dev/ttyS" + std::to_string(number - 1);
}

// The serial port behind a handle, or null with the last error set.
mfp::CommPort* CommOf(const std::shared_ptr<mfp::HandleObject>& object) {
  if (!object) return nullptr;
  if (!object->comm) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object->comm;
}

// Sets or clears one modem line. Devices without modem lines (a
// pseudo-terminal) refuse the request; that is not an error for the caller.
void SetModemLine(int fd, int line, bool on) {
  int bits = line;
  (void)ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

// Describes the line as termios has it, for a port just opened.
void DcbFromTermios(const termios& t, DCB* dcb) {
  std::memset(dcb, 0, sizeof *dcb);
  dcb->DCBlength = sizeof(DCB);
  dcb->BaudRate = RateFromSpeed(cfgetospeed(&t));
  dcb->fBinary = 1;
  switch (t.c_cflag & CSIZE) {
    case CS5: dcb->ByteSize = 5; break;
    case CS6: dcb->ByteSize = 6; break;
    case CS7: dcb->ByteSize = 7; break;
    default: dcb->ByteSize = 8; break;
  }
  if (!(t.c_cflag & PARENB)) {
    dcb->Parity = NOPARITY;
  } else if (t.c_cflag & CMSPAR) {
    dcb->Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  } else {
    dcb->Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
  }
  dcb->fParity = (t.c_cflag & PARENB) ? 1 : 0;
  dcb->StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
  dcb->fOutxCtsFlow = (t.c_cflag & CRTSCTS) ? 1 : 0;
  dcb->fRtsControl = (t.c_cflag & CRTSCTS) ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  dcb->fDtrControl = DTR_CONTROL_ENABLE;
  dcb->fOutX = (t.c_iflag & IXON) ? 1 : 0;
  dcb->fInX = (t.c_iflag & IXOFF) ? 1 : 0;
  dcb->XonChar = static_cast<char>(t.c_cc[VSTART]);
  dcb->XoffChar = static_cast<char>(t.c_cc[VSTOP]);
}

BOOL ApplyDcb(int fd, const DCB& dcb) {
  speed_t speed = 0;
  if (dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS ||
      !SpeedFromRate(dcb.BaudRate, &speed)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  termios t{};
  if (tcgetattr(fd, &t) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  // Windows ports are always binary: no line editing, no translation.
  cfmakeraw(&t);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= kSizes[dcb.ByteSize - 5] | CREAD;
  switch (dcb.Parity) {
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
    case MARKPARITY: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (dcb.fParity && dcb.Parity != NOPARITY) t.c_iflag |= INPCK;
  if (dcb.StopBits != ONESTOPBIT) t.c_cflag |= CSTOPB;
  if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) t.c_cflag |= CRTSCTS;
  // termios has no DSR flow control or DSR sensitivity; those two stay in the
  // DCB only. Carrier detect is never watched, so a cable without it works.
  t.c_cflag |= CLOCAL;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (dcb.fOutX) t.c_iflag |= IXON;
  if (dcb.fInX) t.c_iflag |= IXOFF;
  t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
  t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    SetLastError(errno == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_GEN_FAILURE);
    return FALSE;
  }
  if (dcb.fDtrControl != DTR_CONTROL_HANDSHAKE) SetModemLine(fd, TIOCM_DTR, dcb.fDtrControl == DTR_CONTROL_ENABLE);
  else SetModemLine(fd, TIOCM_DTR, true);
  if (dcb.fRtsControl == RTS_CONTROL_ENABLE || dcb.fRtsControl == RTS_CONTROL_DISABLE)
    SetModemLine(fd, TIOCM_RTS, dcb.fRtsControl == RTS_CONTROL_ENABLE);
  return TRUE;
}

// Milliseconds as a duration; products of two DWORDs stay exact in 64 bits.
Clock::duration Ms(std::uint64_t ms) { return std::chrono::milliseconds(static_cast<std::int64_t>(ms)); }

// Waits until `fd` is ready for `events` or `until` passes (no limit when
// `until` is max). Returns 1 ready, 0 timed out, -1 failed or hung up.
int WaitReady(int fd, short events, Clock::time_point until) {
  for (;;) {
    int timeoutMs = -1;
    if (until != Clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) {
        // One last look, so that bytes that are already there still count.
        timeoutMs = 0;
      } else {
        timeoutMs = left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
        // Round up so that the wait never ends a little before the limit.
        if (Clock::now() + std::chrono::milliseconds(timeoutMs) < until) ++timeoutMs;
      }
    }
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, timeoutMs);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) return 0;
    if (p.revents & events) return 1;
    return -1;  // hangup or error without data
  }
}

}  // namespace

namespace mfp {

bool ParseCommName(LPCSTR name, int* number) {
  if (!name) return false;
  if (std::strncmp(name, "\\\\.\\", 4) == 0) name += 4;
  if ((name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' || (name[2] | 0x20) != 'm') return false;
  const char* digits = name + 3;
  if (*digits < '1' || *digits > '9') return false;
  int n = 0;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9' || p - digits >= 3) return false;
    n = n * 10 + (*p - '0');
  }
  if (n < 1 || n > 255) return false;
  *number = n;
  return true;
}

BOOL OpenCommPort(int number, HandleObject* object) {
  const std::string path = DevicePath(number);
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOENT || errno == ENXIO ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  object->fd = fd;  // closed by the object from here on
  termios t{};
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // A port belongs to one opener at a time, as on Windows.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  cfmakeraw(&t);
  t.c_cflag |= CREAD | CLOCAL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  object->comm = new CommPort;
  DcbFromTermios(t, &object->comm->dcb);
  return TRUE;
}

void FreeCommPort(CommPort* comm) { delete comm; }

BOOL ReadCommPort(HandleObject& object, BYTE* buffer, DWORD count, DWORD* done) {
  *done = 0;
  if (count == 0) return TRUE;
  const COMMTIMEOUTS t = object.comm->timeouts;
  const auto start = Clock::now();
  const bool immediate = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                         t.ReadTotalTimeoutConstant == 0;
  const bool returnOnAny = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
                           t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD;
  auto total = Clock::time_point::max();
  if (immediate) {
    total = start;
  } else if (returnOnAny) {
    total = start + Ms(t.ReadTotalTimeoutConstant);
  } else if (t.ReadTotalTimeoutMultiplier != 0 || t.ReadTotalTimeoutConstant != 0) {
    total = start + Ms(std::uint64_t{t.ReadTotalTimeoutMultiplier} * count + t.ReadTotalTimeoutConstant);
  }
  const bool useInterval = !immediate && !returnOnAny && t.ReadIntervalTimeout != 0;
  auto lastByte = start;

  for (;;) {
    const ssize_t n = read(object.fd, buffer + *done, count - *done);
    if (n > 0) {
      *done += static_cast<DWORD>(n);
      lastByte = Clock::now();
      if (*done == count || returnOnAny) return TRUE;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      // The device went away (a pseudo-terminal whose other side closed).
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    auto until = total;
    if (useInterval && *done > 0) {
      const auto gap = lastByte + Ms(t.ReadIntervalTimeout);
      if (gap < until) until = gap;
    }
    if (Clock::now() >= until && until != Clock::time_point::max()) {
      // Take what arrived at the very end, then stop.
      const ssize_t last = read(object.fd, buffer + *done, count - *done);
      if (last > 0) *done += static_cast<DWORD>(last);
      return TRUE;
    }
    const int ready = WaitReady(object.fd, POLLIN, until);
    if (ready < 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
  }
}

BOOL WriteCommPort(HandleObject& object, const BYTE* buffer, DWORD count, DWORD* done) {
  *done = 0;
  if (count == 0) return TRUE;
  const COMMTIMEOUTS t = object.comm->timeouts;
  auto until = Clock::time_point::max();
  if (t.WriteTotalTimeoutMultiplier != 0 || t.WriteTotalTimeoutConstant != 0)
    until = Clock::now() + Ms(std::uint64_t{t.WriteTotalTimeoutMultiplier} * count + t.WriteTotalTimeoutConstant);
  while (*done < count) {
    const ssize_t n = write(object.fd, buffer + *done, count - *done);
    if (n > 0) {
      *done += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    const int ready = WaitReady(object.fd, POLLOUT, until);
    if (ready == 0) break;  // the write limit passed
    if (ready < 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
  }
  // A port write is complete when its bytes have left on the line, not when
  // the driver has queued them. At the limit, what is still queued is
  // dropped and not counted as written.
  for (;;) {
    int queued = 0;
    if (ioctl(object.fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return TRUE;
    if (Clock::now() >= until) {
      tcflush(object.fd, TCOFLUSH);
      *done -= static_cast<DWORD>(queued) < *done ? static_cast<DWORD>(queued) : *done;
      return TRUE;
    }
    struct timespec pause {0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace mfp

extern "C" BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue) {
  mfp::CommPort* comm = CommOf(mfp::LookupHandle(port));
  if (!comm) return FALSE;
  // The tty driver keeps its own queues; the sizes are remembered only.
  comm->inQueue = inQueue;
  comm->outQueue = outQueue;
  return TRUE;
}

extern "C" BOOL PurgeComm(HANDLE port, DWORD flags) {
  auto object = mfp::LookupHandle(port);
  if (!CommOf(object)) return FALSE;
  if (flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reads and writes are synchronous, so nothing is pending to abort.
  const bool rx = flags & PURGE_RXCLEAR;
  const bool tx = flags & PURGE_TXCLEAR;
  if (rx || tx) {
    if (tcflush(object->fd, rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH) != 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
  }
  return TRUE;
}

extern "C" BOOL GetCommState(HANDLE port, LPDCB dcb) {
  mfp::CommPort* comm = CommOf(mfp::LookupHandle(port));
  if (!comm) return FALSE;
  if (!dcb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *dcb = comm->dcb;
  return TRUE;
}

extern "C" BOOL SetCommState(HANDLE port, LPDCB dcb) {
  auto object = mfp::LookupHandle(port);
  mfp::CommPort* comm = CommOf(object);
  if (!comm) return FALSE;
  if (!dcb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ApplyDcb(object->fd, *dcb)) return FALSE;
  comm->dcb = *dcb;
  comm->dcb.DCBlength = sizeof(DCB);
  return TRUE;
}

extern "C" BOOL GetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts) {
  mfp::CommPort* comm = CommOf(mfp::LookupHandle(port));
  if (!comm) return FALSE;
  if (!timeouts) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *timeouts = comm->timeouts;
  return TRUE;
}

extern "C" BOOL SetCommTimeouts(HANDLE port, LPCOMMTIMEOUTS timeouts) {
  mfp::CommPort* comm = CommOf(mfp::LookupHandle(port));
  if (!comm) return FALSE;
  // "Return at once with what is there" and "wait for the first byte" both
  // need a constant below MAXDWORD when the multiplier is MAXDWORD.
  if (!timeouts || (timeouts->ReadIntervalTimeout == MAXDWORD && timeouts->ReadTotalTimeoutMultiplier == MAXDWORD &&
                    timeouts->ReadTotalTimeoutConstant == MAXDWORD)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  comm->timeouts = *timeouts;
  return TRUE;
}

extern "C" BOOL EscapeCommFunction(HANDLE port, DWORD function) {
  auto object = mfp::LookupHandle(port);
  if (!CommOf(object)) return FALSE;
  const int fd = object->fd;
  switch (function) {
    case SETDTR: SetModemLine(fd, TIOCM_DTR, true); return TRUE;
    case CLRDTR: SetModemLine(fd, TIOCM_DTR, false); return TRUE;
    case SETRTS: SetModemLine(fd, TIOCM_RTS, true); return TRUE;
    case CLRRTS: SetModemLine(fd, TIOCM_RTS, false); return TRUE;
    case SETBREAK: (void)ioctl(fd, TIOCSBRK); return TRUE;
    case CLRBREAK: (void)ioctl(fd, TIOCCBRK); return TRUE;
    case SETXOFF: (void)tcflow(fd, TCIOFF); return TRUE;
    case SETXON: (void)tcflow(fd, TCION); return TRUE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}
