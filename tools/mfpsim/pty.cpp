/*
 * Opens a pseudo-terminal pair for the simulator and reads back the line speed a client sets on
 * it. The master descriptor, made non-blocking, is the simulator's end. A second descriptor on the
 * slave side is put in raw mode and held open for the life of the pair; SimPtyBaud reads its
 * settings.
 */
#include "pty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct BaudEntry {
  speed_t speed;
  DWORD rate;
};
constexpr BaudEntry kBauds[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},
                                {B19200, 19200}, {B38400, 38400}, {B57600, 57600},   {B115200, 115200},
                                {B230400, 230400}};

// Raw mode keeps binary protocol bytes from being echoed, translated or line-edited. CREAD|CLOCAL
// enables receiving and ignores modem control lines. Clearing HUPCL stops a close from hanging up
// the line.
bool MakeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag |= CREAD | CLOCAL;
  t.c_cflag &= ~HUPCL;
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

bool OpenSimPty(SimPty* pty, std::string* error) {
  pty->master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  if (pty->master < 0 || grantpt(pty->master) != 0 || unlockpt(pty->master) != 0 ||
      ptsname_r(pty->master, name, sizeof name) != 0) {
    *error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    CloseSimPty(pty);
    return false;
  }
  pty->slavePath = name;
  pty->slaveHold = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  // The master is made non-blocking only after the slave side is set up; a failure at any step
  // closes whatever was opened.
  if (pty->slaveHold < 0 || !MakeRaw(pty->slaveHold) ||
      fcntl(pty->master, F_SETFL, fcntl(pty->master, F_GETFL) | O_NONBLOCK) != 0) {
    *error = std::string("cannot set up ") + name + ": " + std::strerror(errno);
    CloseSimPty(pty);
    return false;
  }
  return true;
}

void CloseSimPty(SimPty* pty) {
  if (pty->slaveHold >= 0) close(pty->slaveHold);
  if (pty->master >= 0) close(pty->master);
  // Resetting both descriptors to -1 makes a second CloseSimPty call, or one after a failed open,
  // close nothing.
  pty->slaveHold = pty->master = -1;
}

// Reads the output speed from the slave's termios and maps it through kBauds, so B19200 gives
// 19200. A speed missing from the table, such as B600, or a failed tcgetattr gives 9600.
DWORD SimPtyBaud(const SimPty& pty) {
  termios t{};
  if (tcgetattr(pty.slaveHold, &t) != 0) return 9600;
  const speed_t speed = cfgetospeed(&t);
  for (const BaudEntry& e : kBauds) {
    if (e.speed == speed) return e.rate;
  }
  return 9600;
}
