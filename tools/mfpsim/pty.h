// The simulator's end of a pseudo-terminal.
#pragma once

#include <string>

#include "win/types.h"

struct SimPty {
  int master = -1;
  int slaveHold = -1;  // keeps the line up while no client has it open
  std::string slavePath;
};

// Opens a raw pseudo-terminal pair; the client opens `slavePath`.
bool OpenSimPty(SimPty* pty, std::string* error);
void CloseSimPty(SimPty* pty);

// The baud rate the client has set on the line (9600 when unknown).
DWORD SimPtyBaud(const SimPty& pty);
