// The simulated machine: answers the setup utility's link commands on a
// pseudo-terminal from a memory image, optionally at the wire speed of the
// line, with faults injected on request.
#pragma once

#include <string>
#include <vector>

#include "image.h"
#include "scan_side.h"
#include "win/types.h"

enum SimFaultKind : int {
  kFaultNone,
  kFaultSilence,         // no reply
  kFaultShortHandshake,  // the handshake reply cut to `arg` bytes (default 12)
  kFaultWrongCommand,    // byte 3 of the reply changed
  kFaultWrongLength,     // byte 5 of the reply one too high
  kFaultBadEndMark,      // the last byte of the reply 0x00
  kFaultDropBytes,       // `arg` bytes (default 8) cut from the middle of the data (ReadMemory by default)
  kFaultBadFinish,       // the FinishUpload answer starts 01 01 02 D3
  kFaultDamageByte,      // byte `arg` of everything the machine sends, counted from the start, inverted
};

struct SimFault {
  SimFaultKind kind = kFaultNone;
  BYTE command = 0;  // only replies to this command; 0 = the fault's usual target, or any
  DWORD nth = 0;     // only the nth matching reply (1-based); 0 = every one
  DWORD arg = 0;
};

struct SimConfig {
  SimImage image{};
  bool pace = false;    // bytes take their wire time (10 bits each)
  DWORD paceBaud = 0;   // 0 = the rate the client set on the line
  std::vector<SimFault> faults;
  bool keepLog = true;  // remember every request frame
  std::string savePath;  // when set, the image is saved after FinishUpload and record writes
  SimScanner scanner;    // the scanning side (status bits live in image.machineRecord)
};

// A request as it arrived; `oneRead` when all its bytes came in one read,
// i.e. the client sent it in one write.
struct SimRequest {
  std::vector<BYTE> bytes;
  bool oneRead;
};

struct SimStats {
  DWORD requests;
  ULONGLONG bytesIn;
  ULONGLONG bytesOut;
  DWORD finishes;  // FinishUpload requests seen
};

struct Simulator;

// Opens the pseudo-terminal and takes the configuration. Null with a reason
// in `error` when no pseudo-terminal can be had.
Simulator* SimCreate(const SimConfig& config, std::string* error);
// Stops serving and frees everything.
void SimDestroy(Simulator* sim);

// The device a client opens (for example as MFP_COM2).
const std::string& SimDevicePath(const Simulator* sim);

// Serves on a thread of its own until SimStop or SimDestroy.
bool SimStart(Simulator* sim);
void SimStop(Simulator* sim);

// Copies of the state, safe while serving.
void SimGetImage(Simulator* sim, SimImage* image);
void SimSetImage(Simulator* sim, const SimImage& image);
void SimSetFaults(Simulator* sim, const std::vector<SimFault>& faults);
std::vector<SimRequest> SimTakeLog(Simulator* sim);
SimStats SimGetStats(Simulator* sim);

// Parses a fault given on the command line:
//   KIND[,cmd=HEX][,nth=N][,arg=N]
// with KIND one of silence, short-handshake, wrong-command, wrong-length,
// bad-end-mark, drop-bytes, bad-finish, damage.
bool SimParseFault(const std::string& text, SimFault* fault, std::string* error);
