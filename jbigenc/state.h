// Module-wide state of the line encoder: one image, one caller at a time.
#pragma once

#include "win/types.h"

namespace jbigline {

inline constexpr DWORD kBandLines = 64;
inline constexpr DWORD kStripeLines = 128;
inline constexpr DWORD kContexts = 1024;
inline constexpr DWORD kHistorySlots = 17;
inline constexpr DWORD kSlotBytes = 900;
// Each history slot: two zero bytes, the line, then at least one zero byte,
// so that the coder may look one byte before and one byte past the line.
inline constexpr DWORD kSlotLead = 2;
inline constexpr DWORD kMaxLineBytes = kSlotBytes - kSlotLead - 1;
inline constexpr DWORD kStagingBytes = 64000;

// The T.82 encoder registers.
struct JBIGCODER {
  DWORD A;       // interval size
  DWORD C;       // code register
  DWORD CT;      // shifts left before the next byte leaves C
  DWORD BUFFER;  // last byte released by C and not yet passed on
  DWORD SC;      // 0xFF bytes stacked behind BUFFER
};

// The output step between the coder and the staging area.
struct OUTPUTSTATE {
  DWORD zeros;       // 0x00 bytes held back
  bool pendingFF;    // a 0xFF held back until the byte after it
  bool afterMarker;  // the next byte is a stripe's dropped first byte
  DWORD error;       // 0, ERROR_INVALID_DATA for an internal coding error or
                     // ERROR_INSUFFICIENT_BUFFER for a full staging area
  DWORD pos;         // write position in the staging area
};

struct IMAGESTATE {
  bool active;     // an image is in progress and may continue
  DWORD lineBytes;
  DWORD height;
  DWORD nextLine;  // first line the next call must code
};

extern JBIGCODER g_coder;
extern DWORD g_contexts[kContexts];  // ST, MPS and Qe of each context (qe_table.h)
extern BYTE g_history[kHistorySlots][kSlotBytes];
extern BYTE g_staging[kStagingBytes];
extern OUTPUTSTATE g_output;
extern IMAGESTATE g_image;

}  // namespace jbigline
