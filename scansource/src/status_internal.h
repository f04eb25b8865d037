// The status exchange's pieces that the scan reuses.
#pragma once

#include "win/types.h"

inline constexpr DWORD kStatusReplyBuffer = 7 + 128;

// Sends the status request. 1 on success.
int SendStatusRequest();
// Reads a status reply (0xAA where nothing arrived). 1 when it came and
// starts 01 01 02 83.
int ReadStatusReply(BYTE* reply, int allowance);
// Sets the ADF pending flag from a status reply.
void NoteFeeder(const BYTE* reply);
