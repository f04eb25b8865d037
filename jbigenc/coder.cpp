// Byte release and flush of the T.82 encoder.
#include "coder.h"

#include "output.h"
#include "win/error.h"

namespace jbigline {

namespace {

// Passes a data byte on; a data 0xFF is followed by its stuffing 0x00.
void Release(DWORD b) {
  if (b > 0xFF) {  // a carry into a BUFFER of 0xFF: cannot happen in a sound interval
    g_output.error = ERROR_INVALID_DATA;
    return;
  }
  OutputByte(static_cast<BYTE>(b));
  if (b == 0xFF) OutputByte(0x00);
}

void ReleaseStacked(JBIGCODER& k, bool carry) {
  for (; k.SC > 0; --k.SC) Release(carry ? 0x00 : 0xFF);
}

}  // namespace

void ByteOut(JBIGCODER& k) {
  const DWORD temp = k.C >> 19;
  if (temp > 0xFF) {
    Release(k.BUFFER + 1);
    ReleaseStacked(k, true);
    k.BUFFER = temp & 0xFF;
  } else if (temp == 0xFF) {
    ++k.SC;
  } else {
    Release(k.BUFFER);
    ReleaseStacked(k, false);
    k.BUFFER = temp;
  }
  k.C &= 0x7FFFF;
}

void FlushCoder(JBIGCODER& k) {
  // CLEARBITS
  const DWORD temp = (k.A - 1 + k.C) & 0xFFFF0000;
  k.C = temp < k.C ? temp + 0x8000 : temp;
  // FINALWRITES
  k.C <<= k.CT;
  if (k.C > 0x7FFFFFF) {
    Release(k.BUFFER + 1);
    ReleaseStacked(k, true);
  } else {
    Release(k.BUFFER);
    ReleaseStacked(k, false);
  }
  Release((k.C >> 19) & 0xFF);
  Release((k.C >> 11) & 0xFF);
  k.BUFFER = 0;
}

}  // namespace jbigline
