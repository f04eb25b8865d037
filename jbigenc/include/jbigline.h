// JBIG line encoder: compresses bi-level raster bands with the ITU-T T.82
// arithmetic coder (one layer, three-line template, 128-line stripes) and
// answers the protected stripe coded data, without a header.
#pragma once

#include "win/thunk.h"
#include "win/types.h"

#if defined(__GNUC__)
#define JBIGLINE_API __attribute__((visibility("default")))
#else
#define JBIGLINE_API
#endif

// The caller's buffer must hold at least this many bytes: it carries the band's
// lines in and the coded bytes out, and one call never writes more.
#define JBIGLINE_BUFFER_SIZE 64000u
// The widest line the line history holds: 897 bytes.
#define JBIGLINE_MAX_WIDTH 7176u

extern "C" {
// Codes one band of an image and answers the number of coded bytes now at the
// start of `buffer`, or 0.
//
// The band ends before line `lineEnd` and starts at the largest multiple of 64
// below it. Its lines are read one after another from `buffer`, width / 8
// bytes each (only the low 16 bits of `width` and `totalLines` count; pixels
// are one bit each, most significant bit first). A band that starts at line 0
// starts a new image; every other band must start where the previous call of
// the same image ended, with the same width and height. Lines at or past
// `totalLines` are not coded. The coded bytes of all calls of an image,
// concatenated, are its protected stripe coded data: stripes of 128 lines,
// each ending with ESC SDNORM (0xFF 0x02).
//
// `buffer` must be JBIGLINE_BUFFER_SIZE bytes or more. Answers 0 and leaves
// `buffer` untouched for a width under 8 or over JBIGLINE_MAX_WIDTH pixels, a
// height of 0, a band that goes backwards, skips lines or does not belong to
// an image in progress (last error ERROR_INVALID_PARAMETER). When the coded
// bytes would not fit the buffer (ERROR_INSUFFICIENT_BUFFER) or the coder
// meets an internal error (ERROR_INVALID_DATA), the call answers 0, leaves
// `buffer` untouched and ends the image. A call that succeeds sets the last
// error to ERROR_SUCCESS: a band may code to no new bytes at all (the coder
// holds them), so only the last error tells that 0 from a failure.
JBIGLINE_API DWORD JbigEncodeLine32(LONG lineEnd, BYTE* buffer, DWORD width, DWORD totalLines);

// The thunk data through which the 16-bit partner reaches JbigEncodeLine32.
JBIGLINE_API extern THUNKDATA32 thk_ThunkData32;
}
