// The utility's own texts that the link and transfer layer shows, by their
// string-table number. The texts live in the utility's resource module
// (resources/mfpsetup), never in code.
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

// The module the texts come from: the program's own module (null, the
// default) or the language library the utility chose; SetSetupResources
// passes its choice on.
void SetLinkResources(HINSTANCE module);
// That module, for the utility's own dialog templates beside its texts.
HINSTANCE LinkResources();

// The text of string `id` of that module; an empty text for a number it
// does not hold. The text stays valid until the module changes.
LPCSTR LinkText(UINT id);
