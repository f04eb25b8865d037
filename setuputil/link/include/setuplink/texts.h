// The utility's own texts that the link and transfer layer shows, by their
// string-table number.
#pragma once

#include "win/types.h"

enum : UINT {
  kTextCaption = 4,         // "Local Setup - RIMO"
  kTextReady = 10,          // "Local Setup"
  kTextCom1 = 60,           // "COM1" .. "COM4" are 60..63
  kTextBaud19200 = 64,      // "19200"
  kTextBaud38400 = 65,      // "38400"
  kTextPortError = 68,      // "Error opening com port !"
  kTextTransferError = 141,  // "Error reading/writing machine data!"
  kTextGetOneTouch = 143,
  kTextGetSpeedDial = 144,
  kTextGetSettings = 148,
  kTextSetOneTouch = 149,
  kTextSetSpeedDial = 151,
  kTextSetSettings = 153,
};

// The text of string `id`; an empty text for a number not in the table.
LPCSTR LinkText(UINT id);
