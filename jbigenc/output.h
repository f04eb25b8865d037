// The output step: turns the bytes the coder releases into protected stripe
// coded data in the staging area.
#pragma once

#include "win/types.h"

namespace jbigline {

// Empties the output state for a new image; the next byte is a stripe's first.
void ResetOutput();

// Passes one byte released by the coder (data, a stuffing 0x00 after a data
// 0xFF, or the 0x02 after the 0xFF of SDNORM). Sets g_output.error on an
// internal error or when the staging area is full; nothing more is written
// after that.
void OutputByte(BYTE b);

}  // namespace jbigline
