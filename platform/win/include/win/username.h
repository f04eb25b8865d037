// The name of the user the program runs for.
#pragma once

#include "win/types.h"

#define UNLEN 256

extern "C" {
// The user's login name: LOGNAME, else USER, else the account of the
// effective user id, as UTF-16. *size is the buffer's size in characters on
// entry and the characters written, terminator included, on success; a small
// buffer fails with ERROR_INSUFFICIENT_BUFFER and *size the size needed.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
}
