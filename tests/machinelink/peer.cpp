/*
 * Provides the far end of a pseudo-terminal for the link tests. OpenPeerLine creates the pair,
 * keeps a raw slave open and exports its path as MFP_COM<n>; the tests talk through the master.
 * StartCanned runs a thread that plays a scripted machine, reading each request with PeerRead and
 * answering with PeerWrite, with Frame and Patched building the replies. The thread holds the
 * PeerLine by reference and fills `requests`, so JoinCanned must run before the line closes or the
 * requests are read.
 */
#include "peer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

bool OpenPeerLine(PeerLine* line, int comNumber) {
  line->master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128];
  // grantpt, unlockpt and ptsname_r must all succeed before the slave path can be opened; any
  // failure answers false.
  if (line->master < 0 || grantpt(line->master) != 0 || unlockpt(line->master) != 0 ||
      ptsname_r(line->master, name, sizeof name) != 0)
    return false;
  line->slavePath = name;
  // This extra slave descriptor, held for the line's life, keeps one slave open while the port
  // under test closes and reopens.
  line->slaveHold = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t{};
  if (line->slaveHold < 0 || tcgetattr(line->slaveHold, &t) != 0) return false;
  // Raw mode: no echo, line editing or byte translation, so frames pass unchanged.
  cfmakeraw(&t);
  tcsetattr(line->slaveHold, TCSANOW, &t);
  const std::string variable = "MFP_COM" + std::to_string(comNumber);
  // Overwrites any earlier value, so each SetUp points the name at its new line.
  setenv(variable.c_str(), name, 1);
  return true;
}

void ClosePeerLine(PeerLine* line) {
  if (line->slaveHold >= 0) close(line->slaveHold);
  if (line->master >= 0) close(line->master);
  // Marking both -1 makes a second close do nothing.
  line->master = line->slaveHold = -1;
}

void PeerWrite(const PeerLine& line, const std::vector<BYTE>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Loops over partial writes; an error or zero-byte write gives up silently.
    const ssize_t n = write(line.master, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::vector<BYTE> PeerRead(const PeerLine& line, size_t count, std::chrono::milliseconds wait) {
  std::vector<BYTE> bytes;
  const auto until = std::chrono::steady_clock::now() + wait;
  while (bytes.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{line.master, POLLIN, 0};
    // Waits only for what is left of the deadline; a timeout or poll error returns the bytes
    // gathered so far.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    BYTE buffer[512];
    // Never reads past `count` in total, so bytes meant for a later step stay unread.
    const size_t want = std::min(sizeof buffer, count - bytes.size());
    const ssize_t n = read(line.master, buffer, want);
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

void StartCanned(CannedMachine* machine, const PeerLine& line, std::vector<CannedStep> steps) {
  machine->requests.clear();
  machine->thread = std::thread([machine, &line, steps = std::move(steps)] {
    for (const CannedStep& step : steps) {
      std::vector<BYTE> request = PeerRead(line, step.requestSize, std::chrono::milliseconds(3000));
      machine->requests.push_back(request);
      // A short request ends the script: later steps are neither read nor answered.
      if (request.size() < step.requestSize) return;
      if (step.delay.count() > 0) std::this_thread::sleep_for(step.delay);
      // An empty reply makes the step silent.
      if (!step.reply.empty()) PeerWrite(line, step.reply);
    }
  });
}

void JoinCanned(CannedMachine* machine) {
  if (machine->thread.joinable()) machine->thread.join();
}

std::vector<BYTE> Frame(BYTE command, BYTE param, const std::vector<BYTE>& data) {
  std::vector<BYTE> frame(data.size() + 7);
  frame[0] = 0x01;
  frame[1] = 0x01;
  frame[2] = 0x02;
  frame[3] = command;
  frame[4] = param;
  // The count is one byte, so 256 data bytes would read as 0.
  frame[5] = static_cast<BYTE>(data.size());
  for (size_t i = 0; i < data.size(); ++i) frame[6 + i] = data[i];
  // Frame(0xC3, 0, {}) is thus seven bytes, 01 01 02 C3 00 00 03.
  frame[6 + data.size()] = 0x03;
  return frame;
}

long ElapsedMs(std::chrono::steady_clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

std::vector<BYTE> Patched(std::vector<BYTE> bytes, long at, BYTE value) {
  const long size = static_cast<long>(bytes.size());
  // Negative positions count from the end: -1 on a seven-byte frame patches index 6, the end mark;
  // out-of-range positions leave the bytes unchanged.
  const long index = at < 0 ? size + at : at;
  if (index >= 0 && index < size) bytes[static_cast<size_t>(index)] = value;
  return bytes;
}
