// Expansion of LZ-compressed files (the "SZDD" format written by the classic
// compress tools): open a file that may be compressed, read or copy its
// expanded bytes, and restore the file's original name.
//
// A compressed file starts with a 14-byte header: the eight bytes
// 'S' 'Z' 'D' 'D' 88 F0 27 33, the method 'A', the last character of the
// original name (the compressed copy's name ends in '_' instead), and the
// expanded length as a little-endian 32-bit number. A file without that
// header reads as it is.
//
// LZ handles are small positive numbers from this module's own table, for
// plain and compressed files alike; errors are the negative LZERROR_* codes.
// Names are Windows-style paths, mapped to files as CopyFileA maps them
// (win/sysdir.h).
#pragma once

#include "win/types.h"

using HFILE = INT;
#define HFILE_ERROR (-1)

#define OFS_MAXPATHNAME 128

// What LZOpenFileA reports about the file it opened.
struct OFSTRUCT {
  BYTE cBytes;      // the structure's size
  BYTE fFixedDisk;  // nonzero for a file on a fixed disk
  WORD nErrCode;    // the error when the open failed
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];  // the file's path, cut to fit
};
using LPOFSTRUCT = OFSTRUCT*;
static_assert(sizeof(OFSTRUCT) == 136);

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_DELETE 0x0200
#define OF_CREATE 0x1000
#define OF_EXIST 0x4000

#define LZERROR_BADINHANDLE (-1)
#define LZERROR_BADOUTHANDLE (-2)
#define LZERROR_READ (-3)
#define LZERROR_WRITE (-4)
#define LZERROR_GLOBALLOC (-5)
#define LZERROR_GLOBLOCK (-6)
#define LZERROR_BADVALUE (-7)
#define LZERROR_UNKNOWNALG (-8)

extern "C" {
// Opens `fileName` as `style` asks and answers an LZ handle (>= 0) or
// LZERROR_BADINHANDLE with ofs->nErrCode (and the last error) saying why.
// OF_READ opens for reading and expands a compressed file on the fly; when
// the file is missing, its compressed name (last character replaced by '_')
// is tried. OF_WRITE / OF_READWRITE open an existing file for writing,
// OF_CREATE creates or empties one; these handles never expand. OF_EXIST
// answers 1 when the file exists and keeps nothing open; OF_DELETE removes
// the file and answers 1. The share flags are accepted and ignored.
INT LZOpenFileA(LPSTR fileName, LPOFSTRUCT ofs, WORD style);

// Takes over a file handle of the platform's file layer (a HANDLE from
// CreateFileA, cast to an integer) opened for reading, and answers an LZ
// handle for it; LZClose closes the file. Errors: LZERROR_BADINHANDLE for a
// handle that is not open, LZERROR_UNKNOWNALG for a method other than 'A',
// LZERROR_READ for a header whose length the data cannot hold.
INT LZInit(INT source);

// Reads up to `count` expanded bytes from the current position; answers the
// bytes read (fewer only at the end) or LZERROR_READ when the compressed
// stream is damaged or ends before the length its header gives.
INT LZRead(INT file, LPSTR buffer, INT count);

// Moves the expanded position: origin 0 from the start, 1 from the current
// position, 2 from the end. Answers the new position, or LZERROR_BADVALUE
// when it would lie before the start or past the end.
LONG LZSeek(INT file, LONG offset, INT origin);

// Writes the whole expanded content of `source` to `destination` (an LZ
// handle opened for writing) and answers the bytes written, or LZERROR_BADINHANDLE,
// LZERROR_BADOUTHANDLE, LZERROR_READ (damaged or short stream: what was
// expanded before the damage has been written) or LZERROR_WRITE.
LONG LZCopy(INT source, INT destination);
LONG CopyLZFile(INT source, INT destination);

// Closes an LZ handle and the file behind it; an unknown handle is ignored.
void LZClose(INT file);

// Copies `source` to `buffer` (MAX_PATH bytes), with the trailing '_' of a
// compressed file's name replaced by the character kept in its header (in
// lower case when the rest of the extension is), or dropped when the header
// keeps none. Answers 1, LZERROR_BADINHANDLE when the file cannot be read,
// or LZERROR_BADVALUE for a name that does not fit.
INT GetExpandedNameA(LPSTR source, LPSTR buffer);
}
