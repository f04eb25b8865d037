// Output step of the encoder:
// - the first byte of each stripe (the initial BUFFER, always 0) is dropped;
// - a 0xFF waits for the next byte: 0x00 makes the stuffed escape 0xFF 0x00,
//   0x02 the marker SDNORM;
// - 0x00 bytes are held and counted: written before the next non-zero data
//   byte or stuffed escape, dropped before SDNORM (a stripe's trailing zero
//   bytes may be left out, since the decoder reads zeros past the data).
// What is held at the end of a call stays held for the next call.
#include "output.h"

#include "state.h"
#include "win/error.h"

namespace jbigline {

namespace {

inline void Write(BYTE b) {
  if (g_output.pos >= kStagingBytes) {
    g_output.error = ERROR_INSUFFICIENT_BUFFER;
    return;
  }
  g_staging[g_output.pos++] = b;
}

void WriteHeldZeros() {
  for (; g_output.zeros > 0 && g_output.error == 0; --g_output.zeros) Write(0x00);
}

}  // namespace

void ResetOutput() {
  g_output = OUTPUTSTATE{};
  g_output.afterMarker = true;
}

void OutputByte(BYTE b) {
  if (g_output.error != 0) return;
  if (g_output.afterMarker) {
    if (b != 0x00) {
      g_output.error = ERROR_INVALID_DATA;
      return;
    }
    g_output.afterMarker = false;
    return;
  }
  if (g_output.pendingFF) {
    if (b == 0x00) {
      WriteHeldZeros();
      Write(0xFF);
      Write(0x00);
    } else if (b == 0x02) {
      g_output.zeros = 0;
      Write(0xFF);
      Write(0x02);
      g_output.afterMarker = true;
    } else {
      g_output.error = ERROR_INVALID_DATA;
      return;
    }
    g_output.pendingFF = false;
    return;
  }
  if (b == 0xFF) {
    g_output.pendingFF = true;
  } else if (b == 0x00) {
    ++g_output.zeros;
  } else {
    WriteHeldZeros();
    Write(b);
  }
}

}  // namespace jbigline
