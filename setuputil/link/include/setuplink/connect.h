// Connecting to the machine: open the port, set the speed, shake hands.
#pragma once

#include "win/types.h"

// Speeds by baud index (0 = 19200, 1 = 38400).
inline constexpr DWORD kBaudRates[2] = {19200, 38400};
inline constexpr int kComPortCount = 4;  // COM1..COM4 by port index 0..3

// Closes any open port, opens "COM<comNumber>", sets `baud` and runs the
// handshake. Returns the open port (also in g_port), or INVALID_HANDLE_VALUE
// with the port closed. Only a port that cannot be opened is reported, with
// "Error opening com port !"; the other failures are silent.
HANDLE Connect(HWND owner, int comNumber, DWORD baud);
