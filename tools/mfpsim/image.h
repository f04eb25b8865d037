// The simulated machine's memory: the window of machine memory that holds
// the settings blocks and the directory areas, and the records that the
// machine answers on request. Kept in a file of fixed size.
#pragma once

#include <string>

#include "win/types.h"

inline constexpr DWORD kSimMemoryBase = 0xC00000;
inline constexpr DWORD kSimMemorySize = 0x4800;  // up to 0xC047FF, past the Speed Dial area
inline constexpr DWORD kSimOptionsSize = 23;
inline constexpr DWORD kSimMachineRecordSize = 47;
inline constexpr DWORD kSimHandshakeInfoSize = 13;  // data of the 20-byte handshake reply
inline constexpr char kSimImageMagic[8] = {'M', 'F', 'P', 'S', 'I', 'M', '0', '1'};

#pragma pack(push, 1)
struct SimImage {
  char magic[8];
  BYTE memory[kSimMemorySize];  // machine addresses kSimMemoryBase..
  BYTE options[kSimOptionsSize];
  BYTE machineRecord[kSimMachineRecordSize];
  BYTE handshakeInfo[kSimHandshakeInfoSize];
};
#pragma pack(pop)
static_assert(sizeof(SimImage) == 8 + kSimMemorySize + kSimOptionsSize + kSimMachineRecordSize + kSimHandshakeInfoSize);

// Byte `address` of machine memory, or null outside the window.
BYTE* SimMemoryAt(SimImage& image, DWORD address);

// A plausible machine: a few fax, e-mail and group entries, a named
// machine with one option tray and the ADF, and recognisable bytes in the
// Speed Dial area past record 100.
void SimDefaultImage(SimImage* image);

// Loads or saves an image file; false with a reason in `error`. A file of
// the wrong size or without the magic is refused and `image` is unchanged.
bool SimLoadImage(const std::string& path, SimImage* image, std::string* error);
bool SimSaveImage(const std::string& path, const SimImage& image, std::string* error);
