/*
 * Simulates the machine on a pseudo-terminal: a thread started by SimStart runs Serve, which reads
 * bytes into the inbox, ProcessInbox cuts them into frames, and HandleFrame answers each through
 * the kHandlers table, saves the image when asked, applies the configured faults and sends the
 * reply, paced at the line's speed when pace is set. The inbox and line timing are worked on by
 * that thread alone; the image, faults, log, stats and scan session are also reached by the Sim*
 * calls, so the thread takes the lock around each HandleFrame. SimCreate comes first, SimStop
 * joins the thread, and SimDestroy stops, closes and frees everything.
 */
#include "sim.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "pty.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every frame is the three lead bytes, command, parameter, data length, the data and the end mark,
// so it is length + 7 bytes long.
constexpr BYTE kLead[3] = {0x01, 0x01, 0x02};
constexpr BYTE kEnd = 0x03;
constexpr DWORD kOffCommand = 3;
constexpr DWORD kOffParam = 4;
constexpr DWORD kOffLength = 5;
constexpr DWORD kOffData = 6;
constexpr DWORD kPaceSlice = 16;      // bytes written at a time when pacing
constexpr size_t kLogLimit = 200000;  // requests remembered
// A partly received frame with nothing more read for this long is thrown away.
constexpr std::chrono::milliseconds kStaleFrame{300};
// How long a write may make no progress before the reader is taken to be gone.
constexpr std::chrono::seconds kWriteStall{10};

// Record n of a table starts at its address + (n - 1) × its record size; speed-dial record 3, for
// example, at 0xC020D2 + 180 = 0xC02186.
constexpr DWORD kOneTouchAddress = 0xC01100;
constexpr DWORD kSpeedDialAddress = 0xC020D2;
constexpr BYTE kOneTouchRecords = 27;
constexpr BYTE kSpeedDialRecords = 100;
constexpr BYTE kOneTouchSize = 150;
constexpr BYTE kSpeedDialSize = 90;

}  // namespace

struct Simulator {
  SimConfig config;
  SimPty pty;
  std::mutex lock;  // guards everything below but the pty and the thread
  SimImage image{};
  std::vector<SimFault> faults;
  std::vector<DWORD> faultHits;
  std::vector<SimRequest> log;
  SimStats stats{};
  DWORD address = 0;
  ULONGLONG sentOffset = 0;  // bytes sent since start, for the damaged-byte fault

  // Bytes that arrived and are not yet a whole frame, with the number of the
  // read that brought each one.
  std::vector<BYTE> inbox;
  // Parallel to inbox, one entry per byte, so a frame cut from the inbox can tell whether all its
  // bytes came in one read.
  std::vector<ULONGLONG> inboxRead;
  ULONGLONG reads = 0;
  Clock::time_point lastRead{};
  Clock::time_point rxLineFree{};  // when the received bytes have finished arriving on the wire
  // When the last byte written would have left the line, so paced replies queue behind one
  // another.
  Clock::time_point txLineFree{};

  // Owned here; freed when its end frame goes out, when a new scan starts, or in SimDestroy.
  SimScanSession* scan = nullptr;  // the page being sent

  // Atomic because SimStop sets it from another thread while Serve reads it.
  std::atomic<bool> stop{false};
  std::thread thread;
};

namespace {

using Reply = std::vector<BYTE>;

// A reply frame of length + 7 bytes; data may be null only when length is 0, and the BYTE length
// limits data to 255 bytes.
Reply MakeReply(BYTE command, BYTE param, const BYTE* data, BYTE length) {
  Reply r(length + 7u);
  std::memcpy(r.data(), kLead, 3);
  r[kOffCommand] = command;
  r[kOffParam] = param;
  r[kOffLength] = length;
  if (length) std::memcpy(r.data() + kOffData, data, length);
  r[kOffData + length] = kEnd;
  return r;
}

// --- the machine's answers --------------------------------------------------

bool OnHandshake(Simulator& sim, const BYTE*, DWORD, Reply* reply) {
  *reply = MakeReply(0x8E, 0, sim.image.handshakeInfo, kSimHandshakeInfoSize);
  return true;
}

// Records are numbered from 1; an out-of-range number gets an empty reply that echoes it, a valid
// one the record's bytes.
bool ReadRecord(Simulator& sim, const BYTE* frame, BYTE records, BYTE size, DWORD base, Reply* reply) {
  const BYTE command = frame[kOffCommand];
  const BYTE record = frame[kOffParam];
  if (record < 1 || record > records) {
    *reply = MakeReply(command, record, nullptr, 0);
    return true;
  }
  *reply = MakeReply(command, record, SimMemoryAt(sim.image, base + (record - 1u) * size), size);
  return true;
}

// Refused unless the record exists and the frame carries exactly one record's bytes; the image is
// saved afterwards by HandleFrame, as the write handlers are marked savesImage.
bool WriteRecord(Simulator& sim, const BYTE* frame, BYTE records, BYTE size, DWORD base, Reply* reply) {
  const BYTE command = frame[kOffCommand];
  const BYTE record = frame[kOffParam];
  if (record < 1 || record > records || frame[kOffLength] != size) {
    *reply = MakeReply(command, 0xFF, nullptr, 0);  // refused
    return true;
  }
  std::memcpy(SimMemoryAt(sim.image, base + (record - 1u) * size), frame + kOffData, size);
  *reply = MakeReply(command, record, nullptr, 0);
  return true;
}

bool OnReadOneTouch(Simulator& sim, const BYTE* f, DWORD, Reply* r) {
  return ReadRecord(sim, f, kOneTouchRecords, kOneTouchSize, kOneTouchAddress, r);
}
bool OnWriteOneTouch(Simulator& sim, const BYTE* f, DWORD, Reply* r) {
  return WriteRecord(sim, f, kOneTouchRecords, kOneTouchSize, kOneTouchAddress, r);
}
bool OnReadSpeedDial(Simulator& sim, const BYTE* f, DWORD, Reply* r) {
  return ReadRecord(sim, f, kSpeedDialRecords, kSpeedDialSize, kSpeedDialAddress, r);
}
bool OnWriteSpeedDial(Simulator& sim, const BYTE* f, DWORD, Reply* r) {
  return WriteRecord(sim, f, kSpeedDialRecords, kSpeedDialSize, kSpeedDialAddress, r);
}

bool OnSetAddress(Simulator& sim, const BYTE* f, DWORD, Reply* r) {
  if (f[kOffLength] != 4) {
    *r = MakeReply(0xC3, 0xFF, nullptr, 0);
    return true;
  }
  // Four data bytes, low byte first: 00 11 C0 00 sets 0xC01100.
  sim.address = DWORD{f[kOffData]} | DWORD{f[kOffData + 1]} << 8 | DWORD{f[kOffData + 2]} << 16 |
                DWORD{f[kOffData + 3]} << 24;
  *r = MakeReply(0xC3, 0, nullptr, 0);
  return true;
}

// Memory outside the simulated window reads as zero and ignores writes.
bool OnReadMemory(Simulator& sim, const BYTE* f, DWORD, Reply* r) {
  // The count is the parameter byte, at most 255, which data holds; the address moves on so
  // consecutive reads walk through memory.
  const BYTE count = f[kOffParam];
  BYTE data[255] = {};
  for (DWORD i = 0; i < count; ++i) {
    if (const BYTE* at = SimMemoryAt(sim.image, sim.address + i)) data[i] = *at;
  }
  sim.address += count;
  *r = MakeReply(0xC4, 0, data, count);
  return true;
}

bool OnWriteMemory(Simulator& sim, const BYTE* f, DWORD, Reply* r) {
  // Here the count is the length byte, and the address advances by it whether or not the bytes
  // landed in the window.
  const BYTE count = f[kOffLength];
  for (DWORD i = 0; i < count; ++i) {
    if (BYTE* at = SimMemoryAt(sim.image, sim.address + i)) *at = f[kOffData + i];
  }
  sim.address += count;
  *r = MakeReply(0xC6, 0, nullptr, 0);
  return true;
}

bool OnReadOptions(Simulator& sim, const BYTE*, DWORD, Reply* r) {
  *r = MakeReply(0xD4, 0, sim.image.options, kSimOptionsSize);
  return true;
}

bool OnReadMachineRecord(Simulator& sim, const BYTE*, DWORD, Reply* r) {
  *r = MakeReply(0x83, 0, sim.image.machineRecord, kSimMachineRecordSize);
  return true;
}

bool OnFinishUpload(Simulator& sim, const BYTE*, DWORD, Reply* r) {
  ++sim.stats.finishes;
  *r = MakeReply(0xD2, 0, nullptr, 0);
  return true;
}

bool OnScan(Simulator& sim, const BYTE* f, DWORD size, Reply* r) {
  // A false answer, as after the end frame, leaves the request unanswered.
  return SimScanAnswer(&sim.scan, sim.config.scanner, f, size, r);
}

// With savesImage the image is written to savePath after the answer, before faults can silence the
// reply.
struct Handler {
  BYTE command;
  bool (*answer)(Simulator& sim, const BYTE* frame, DWORD size, Reply* reply);
  bool savesImage;
};

constexpr Handler kHandlers[] = {
    {0x8E, OnHandshake, false},     {0xCA, OnReadOneTouch, false},  {0xC8, OnWriteOneTouch, true},
    {0xCE, OnReadSpeedDial, false}, {0xCC, OnWriteSpeedDial, true}, {0xC3, OnSetAddress, false},
    {0xC4, OnReadMemory, false},    {0xC6, OnWriteMemory, false},   {0xD4, OnReadOptions, false},
    {0x83, OnReadMachineRecord, false}, {0xD2, OnFinishUpload, true}, {0x09, OnScan, false},
};

// --- faults -----------------------------------------------------------------

BYTE DefaultTarget(SimFaultKind kind) {
  // Target used when a fault names no command; 0 lets the fault hit every command.
  switch (kind) {
    case kFaultShortHandshake: return 0x8E;
    case kFaultDropBytes: return 0xC4;
    case kFaultBadFinish: return 0xD2;
    default: return 0;
  }
}

// Changes `reply` as the faults say; false when the machine stays silent.
bool ApplyFaults(Simulator& sim, BYTE command, Reply* reply) {
  // Each fault counts every reply to its target in faultHits and, with nth set, changes only that
  // one: nth = 2 hits the second matching reply alone, nth = 0 every one. Silence still counts as
  // a hit.
  bool answer = true;
  for (size_t i = 0; i < sim.faults.size(); ++i) {
    const SimFault& fault = sim.faults[i];
    if (fault.kind == kFaultDamageByte || fault.kind == kFaultNone) continue;
    const BYTE target = fault.command ? fault.command : DefaultTarget(fault.kind);
    if (target && target != command) continue;
    ++sim.faultHits[i];
    if (fault.nth && sim.faultHits[i] != fault.nth) continue;
    Reply& r = *reply;
    switch (fault.kind) {
      case kFaultSilence: answer = false; break;
      // Cut to arg bytes, 12 when arg is 0, never lengthened.
      case kFaultShortHandshake: r.resize(std::min<size_t>(r.size(), fault.arg ? fault.arg : 12)); break;
      case kFaultWrongCommand: r[kOffCommand] ^= 0x01; break;
      case kFaultWrongLength: r[kOffLength] = static_cast<BYTE>(r[kOffLength] + 1); break;
      case kFaultBadEndMark: r.back() = 0x00; break;
      case kFaultDropBytes: {
        // Bytes are taken from the middle of the data and the length byte is left as it was; with
        // 255 data bytes and arg 0, the 8 bytes from offset 6 + 123 = 129 go.
        const size_t data = r.size() - kOffData - 1;
        const size_t drop = std::min<size_t>(fault.arg ? fault.arg : 8, data);
        const size_t from = kOffData + (data - drop) / 2;
        r.erase(r.begin() + static_cast<std::ptrdiff_t>(from), r.begin() + static_cast<std::ptrdiff_t>(from + drop));
        break;
      }
      case kFaultBadFinish: r[kOffCommand] = 0xD3; break;
      default: break;
    }
  }
  return answer;
}

void DamageOutgoing(Simulator& sim, Reply* reply) {
  for (const SimFault& fault : sim.faults) {
    if (fault.kind != kFaultDamageByte) continue;
    // arg is an offset into all bytes sent since start: with sentOffset 96 and a 20-byte reply,
    // arg 100 inverts the reply's byte 4.
    if (fault.arg >= sim.sentOffset && fault.arg < sim.sentOffset + reply->size())
      (*reply)[fault.arg - sim.sentOffset] ^= 0xFF;
  }
}

// --- the line ---------------------------------------------------------------

Clock::duration ByteTime(const Simulator& sim) {
  const DWORD baud = sim.config.paceBaud ? sim.config.paceBaud : SimPtyBaud(sim.pty);
  // Ten bits per byte on the wire (start, eight data, stop): at 9600 baud a byte takes about 1.04
  // ms.
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10'000'000'000LL / baud));
}

bool WriteAll(Simulator& sim, const BYTE* data, size_t size) {
  size_t done = 0;
  auto lastProgress = Clock::now();
  while (done < size) {
    const ssize_t n = write(sim.pty.master, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      lastProgress = Clock::now();
      continue;
    }
    // Interrupted writes are retried; errors other than EAGAIN end the write, while a zero count
    // or EAGAIN means the line is full.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    // The line is full: the reader holds it back, as a port with hardware
    // flow control does (the scanner's client sleeps two seconds after its
    // scan command while a whole frame waits). A pseudo-terminal's master
    // is not always woken when its reader frees room, so the wait is short
    // and the write tried again whatever poll says. Only when nothing moved
    // for kWriteStall is the reader taken to be gone.
    if (sim.stop || Clock::now() - lastProgress > kWriteStall) return false;
    pollfd p{sim.pty.master, POLLOUT, 0};
    poll(&p, 1, 2);
  }
  return true;
}

// Bytes are counted as sent even when the write fails or stops partway.
void Send(Simulator& sim, const Reply& reply) {
  sim.stats.bytesOut += reply.size();
  if (!sim.config.pace) {
    WriteAll(sim, reply.data(), reply.size());
    return;
  }
  // Each slice becomes visible when its last byte would have arrived.
  const auto byteTime = ByteTime(sim);
  // An idle line starts pacing now; a busy one continues after the previous reply, so each 16-byte
  // slice at 9600 baud adds about 16.7 ms.
  sim.txLineFree = std::max(sim.txLineFree, Clock::now());
  for (size_t at = 0; at < reply.size(); at += kPaceSlice) {
    const size_t slice = std::min<size_t>(kPaceSlice, reply.size() - at);
    sim.txLineFree += byteTime * static_cast<long>(slice);
    std::this_thread::sleep_until(sim.txLineFree);
    if (!WriteAll(sim, reply.data() + at, slice)) return;
  }
}

void SaveIfAsked(Simulator& sim) {
  if (sim.config.savePath.empty()) return;
  std::string error;
  // A failed save is only reported; the reply still goes out.
  if (!SimSaveImage(sim.config.savePath, sim.image, &error)) std::fprintf(stderr, "mfpsim: %s\n", error.c_str());
}

// Answers one whole request frame. Called with the lock held.
void HandleFrame(Simulator& sim, const BYTE* frame, DWORD size, bool oneRead) {
  ++sim.stats.requests;
  sim.stats.bytesIn += size;
  // The log keeps at most kLogLimit requests until SimTakeLog empties it.
  if (sim.config.keepLog && sim.log.size() < kLogLimit) sim.log.push_back(SimRequest{Reply(frame, frame + size), oneRead});
  const BYTE command = frame[kOffCommand];
  for (const Handler& h : kHandlers) {
    if (h.command != command) continue;
    Reply reply;
    // A handler returning false means silence: nothing is saved, no fault counts the request, and
    // no bytes are sent.
    if (!h.answer(sim, frame, size, &reply)) return;
    if (h.savesImage) SaveIfAsked(sim);
    if (!ApplyFaults(sim, command, &reply)) return;
    DamageOutgoing(sim, &reply);
    // The whole reply counts toward sentOffset before sending, so damage offsets stay in step even
    // if the write fails.
    sim.sentOffset += reply.size();
    Send(sim, reply);
    return;
  }
  // An unknown command gets no answer, as from a machine that ignores it.
}

// Cuts whole frames from the inbox and answers them. A frame that does not
// end with the end mark is not a frame: its first byte is dropped and the
// search for the lead bytes starts again.
void ProcessInbox(Simulator& sim) {
  for (;;) {
    size_t start = 0;
    while (start + 3 <= sim.inbox.size() && std::memcmp(sim.inbox.data() + start, kLead, 3) != 0) ++start;
    if (start + 3 > sim.inbox.size()) start = sim.inbox.size() > 2 ? sim.inbox.size() - 2 : 0;
    sim.inbox.erase(sim.inbox.begin(), sim.inbox.begin() + static_cast<std::ptrdiff_t>(start));
    sim.inboxRead.erase(sim.inboxRead.begin(), sim.inboxRead.begin() + static_cast<std::ptrdiff_t>(start));
    // Wait until the header through the length byte has arrived.
    if (sim.inbox.size() < kOffData) return;
    const DWORD size = sim.inbox[kOffLength] + 7u;
    if (sim.inbox.size() < size) return;
    // A wrong end mark means the lead was false, for instance bytes inside earlier data; dropping
    // one byte makes the search move on.
    if (sim.inbox[size - 1] != kEnd || std::memcmp(sim.inbox.data(), kLead, 3) != 0) {
      sim.inbox.erase(sim.inbox.begin());
      sim.inboxRead.erase(sim.inboxRead.begin());
      continue;
    }
    // When pacing, no answer comes before the request would have finished arriving.
    if (sim.config.pace) std::this_thread::sleep_until(sim.rxLineFree);
    // True when the frame's first and last bytes came in the same read.
    const bool oneRead = sim.inboxRead.front() == sim.inboxRead[size - 1];
    {
      // The lock covers only the answer; the inbox is worked on by this thread alone.
      std::lock_guard<std::mutex> guard(sim.lock);
      HandleFrame(sim, sim.inbox.data(), size, oneRead);
    }
    sim.inbox.erase(sim.inbox.begin(), sim.inbox.begin() + size);
    sim.inboxRead.erase(sim.inboxRead.begin(), sim.inboxRead.begin() + size);
  }
}

void Serve(Simulator* sim) {
  BYTE buffer[4096];
  while (!sim->stop) {
    pollfd p{sim->pty.master, POLLIN, 0};
    const int ready = poll(&p, 1, 50);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      // Like the machine, forget a frame that stopped half way, so that it
      // cannot swallow the next client's requests.
      if (!sim->inbox.empty() && Clock::now() - sim->lastRead > kStaleFrame) {
        sim->inbox.clear();
        sim->inboxRead.clear();
      }
      continue;
    }
    const ssize_t n = read(sim->pty.master, buffer, sizeof buffer);
    // Read failures other than EAGAIN and EINTR, and end of input, are waited out for 10 ms rather
    // than ending the thread.
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    ++sim->reads;
    sim->lastRead = Clock::now();
    if (sim->config.pace) {
      // New bytes arrive after any still on the line: 12 bytes at 9600 baud move rxLineFree about
      // 12.5 ms on.
      sim->rxLineFree = std::max(sim->rxLineFree, Clock::now()) + ByteTime(*sim) * n;
    }
    sim->inbox.insert(sim->inbox.end(), buffer, buffer + n);
    sim->inboxRead.insert(sim->inboxRead.end(), static_cast<size_t>(n), sim->reads);
    ProcessInbox(*sim);
  }
}

// The whole text must be a number that fits 32 bits; base 0 follows strtoul's prefixes, so 0x10
// and 16 both work.
bool ParseNumber(const std::string& text, int base, DWORD* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, base);
  if (*end || v > 0xFFFFFFFFul) return false;
  *value = static_cast<DWORD>(v);
  return true;
}

}  // namespace

Simulator* SimCreate(const SimConfig& config, std::string* error) {
  auto* sim = new Simulator;
  sim->config = config;
  sim->image = config.image;
  sim->faults = config.faults;
  // Every fault starts with no hits; on a pty failure the simulator is deleted and null returned.
  sim->faultHits.assign(config.faults.size(), 0);
  if (!OpenSimPty(&sim->pty, error)) {
    delete sim;
    return nullptr;
  }
  return sim;
}

void SimDestroy(Simulator* sim) {
  if (!sim) return;
  // The thread is stopped before the pty closes and the scan session is freed, so no handler can
  // still be using them.
  SimStop(sim);
  CloseSimPty(&sim->pty);
  SimScanFree(sim->scan);
  delete sim;
}

const std::string& SimDevicePath(const Simulator* sim) { return sim->pty.slavePath; }

bool SimStart(Simulator* sim) {
  // Only one serving thread; stop is cleared so a stopped simulator can start again.
  if (sim->thread.joinable()) return false;
  sim->stop = false;
  sim->thread = std::thread(Serve, sim);
  return true;
}

void SimStop(Simulator* sim) {
  sim->stop = true;
  if (sim->thread.joinable()) sim->thread.join();
}

void SimGetImage(Simulator* sim, SimImage* image) {
  std::lock_guard<std::mutex> guard(sim->lock);
  *image = sim->image;
}

void SimSetImage(Simulator* sim, const SimImage& image) {
  std::lock_guard<std::mutex> guard(sim->lock);
  sim->image = image;
}

void SimSetFaults(Simulator* sim, const std::vector<SimFault>& faults) {
  std::lock_guard<std::mutex> guard(sim->lock);
  sim->faults = faults;
  // New faults start with no hits, so nth counts from this call.
  sim->faultHits.assign(faults.size(), 0);
}

std::vector<SimRequest> SimTakeLog(Simulator* sim) {
  std::lock_guard<std::mutex> guard(sim->lock);
  std::vector<SimRequest> log;
  log.swap(sim->log);
  return log;
}

SimStats SimGetStats(Simulator* sim) {
  std::lock_guard<std::mutex> guard(sim->lock);
  return sim->stats;
}

// The text is the fault name, then comma-separated options: cmd in hex up to FF, nth in decimal,
// arg in any base strtoul takes, as in drop-bytes,cmd=c4,nth=2,arg=16. Unknown keys fail; a
// repeated key keeps its last value.
bool SimParseFault(const std::string& text, SimFault* fault, std::string* error) {
  struct Name {
    const char* name;
    SimFaultKind kind;
  };
  static constexpr Name kNames[] = {
      {"silence", kFaultSilence},         {"short-handshake", kFaultShortHandshake},
      {"wrong-command", kFaultWrongCommand}, {"wrong-length", kFaultWrongLength},
      {"bad-end-mark", kFaultBadEndMark}, {"drop-bytes", kFaultDropBytes},
      {"bad-finish", kFaultBadFinish},    {"damage", kFaultDamageByte},
  };
  SimFault parsed;
  size_t at = 0;
  bool first = true;
  while (at <= text.size()) {
    const size_t comma = text.find(',', at);
    const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // After the last part, at becomes size + 1, which ends the loop; a trailing comma therefore
    // yields an empty part, which fails as a bad option.
    at = comma == std::string::npos ? text.size() + 1 : comma + 1;
    if (first) {
      first = false;
      for (const Name& n : kNames) {
        if (part == n.name) parsed.kind = n.kind;
      }
      if (parsed.kind == kFaultNone) {
        *error = "unknown fault '" + part + "'";
        return false;
      }
      continue;
    }
    const size_t eq = part.find('=');
    const std::string key = part.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : part.substr(eq + 1);
    DWORD number = 0;
    bool ok = false;
    if (key == "cmd") {
      // cmd=0 leaves the fault on its default target.
      ok = ParseNumber(value, 16, &number) && number <= 0xFF;
      parsed.command = static_cast<BYTE>(number);
    } else if (key == "nth") {
      ok = ParseNumber(value, 10, &number);
      parsed.nth = number;
    } else if (key == "arg") {
      ok = ParseNumber(value, 0, &number);
      parsed.arg = number;
    }
    if (!ok) {
      *error = "bad fault option '" + part + "'";
      return false;
    }
  }
  *fault = parsed;
  return true;
}
