// Test peers on a real pseudo-terminal: a raw peer that the test drives
// byte by byte, and a canned machine that answers each request with a
// prepared reply.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "win/types.h"

// A pseudo-terminal whose slave is COM<n> for the platform layer (through
// MFP_COMn); the test reads and writes the master side.
struct PeerLine {
  int master = -1;
  int slaveHold = -1;
  std::string slavePath;
};

bool OpenPeerLine(PeerLine* line, int comNumber);
void ClosePeerLine(PeerLine* line);

// Writes all bytes to the master side.
void PeerWrite(const PeerLine& line, const std::vector<BYTE>& bytes);
// Reads up to `count` bytes from the master side, waiting at most `wait`.
std::vector<BYTE> PeerRead(const PeerLine& line, size_t count, std::chrono::milliseconds wait);

// One step of a canned exchange: wait for a request of `requestSize` bytes,
// then send `reply` (nothing when empty), after `delay`.
struct CannedStep {
  size_t requestSize;
  std::vector<BYTE> reply;
  std::chrono::milliseconds delay{0};
};

// Plays the steps on a thread; `requests` collects what arrived.
struct CannedMachine {
  std::thread thread;
  std::vector<std::vector<BYTE>> requests;
};
void StartCanned(CannedMachine* machine, const PeerLine& line, std::vector<CannedStep> steps);
void JoinCanned(CannedMachine* machine);

// Builds 01 01 02 cmd param n data 03.
std::vector<BYTE> Frame(BYTE command, BYTE param, const std::vector<BYTE>& data);

// Milliseconds since `start`.
long ElapsedMs(std::chrono::steady_clock::time_point start);

// A copy of `bytes` with byte `at` set to `value`; a negative `at` counts
// from the end (-1 is the last byte).
std::vector<BYTE> Patched(std::vector<BYTE> bytes, long at, BYTE value);
