// One function per command of the setup utility's link. Each exchanges one
// request and its reply on g_port, checks what the protocol checks, and
// returns 1 on success and 0 on any failure; a failure never closes the
// port. Record numbers are 1-based.
#pragma once

#include "machinelink/records.h"
#include "win/types.h"

inline constexpr DWORD kHandshakeReplySize = 20;
inline constexpr DWORD kOptionsDataSize = 23;
inline constexpr DWORD kMachineRecordDataSize = 47;
inline constexpr DWORD kShortReplySize = 7;  // a reply without data

// Sends 01 01 02 8E 00 00 03 and checks that the 20-byte reply starts
// 01 01 02 8E. `reply`, when given, receives the 20 bytes.
int Handshake(BYTE* reply = nullptr);

// Reads One Touch record `record` (1..27) into `data` (150 bytes). `data`
// is changed only on success.
int ReadOneTouch(BYTE record, BYTE* data);
// Writes the 150 bytes of `data` as One Touch record `record`, as one
// 157-byte write.
int WriteOneTouch(BYTE record, const BYTE* data);

// Speed Dial records (1..100) of 90 bytes, likewise.
int ReadSpeedDial(BYTE record, BYTE* data);
int WriteSpeedDial(BYTE record, const BYTE* data);

// Sets the machine address used by the next ReadMemory or WriteMemory.
int SetAddress(DWORD address);

// Reads `count` (1..255) bytes from the current address into `data`. The
// reply's length byte must equal `count` and its last byte must be the end
// mark, which is checked but never stored. `data` is changed only on success.
int ReadMemory(BYTE count, BYTE* data);
// Writes `count` (1..255) bytes: the 6-byte header in one write, then the
// data and the end mark in a second write.
int WriteMemory(BYTE count, const BYTE* data);

// Reads the option status record: `record` receives the 23 data bytes and,
// after them, the end mark as it came (24 bytes). Changed only on success.
int ReadOptions(BYTE* record);
// Reads the machine record: 47 data bytes and the end mark (48 bytes).
int ReadMachineRecord(BYTE* record);

// Tells the machine that an upload is complete (parameter 1); the answer
// must be 01 01 02 D2 with byte 4 = 0 and byte 6 = 03.
int FinishUpload();
