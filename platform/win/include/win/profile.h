// Profile (INI) files: real text files of "[section]" headers and
// "key=value" lines, read and written on every call (no cache is kept, so
// the all-NULL flush succeeds at once).
//
// A file name without a folder lives in the Windows directory; names match
// existing files without regard to case (win/sysdir.h). Sections and keys
// compare without regard to ASCII case; blanks around names and values are
// ignored, lines starting with ';' are comments. Changes rewrite the file
// whole (a temporary file renamed over it), keeping the other lines, the
// comments and the file's line ends.
//
// Lists (section names, key names, a section's entries) are zero-terminated
// texts closed by a second zero. A list that does not fit is cut at
// size - 2 characters, closed by two zeros, and size - 2 is returned. A
// single text that does not fit is cut at size - 1 characters.
#pragma once

#include "win/types.h"

extern "C" {
// `section` NULL: the section names; `key` NULL: the section's key names;
// else the key's value without surrounding blanks or one pair of matching
// quotes, or `defaultValue` (trailing blanks removed; NULL is "").
// Returns the characters copied without the terminator.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);

// The leading decimal number of the value (optionally signed); `defaultValue`
// when the key is missing or empty, 0 when the value is not a number.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// The section's lines as "key=value" entries (comments left out).
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);

// Replaces the section's lines by the entries of `entries` (a list as above),
// creating the section at the end of the file when it is missing. NULL
// `entries` deletes the section.
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName);

// Sets key=value (creating the section and the key as needed); a NULL value
// deletes the key, a NULL key deletes the whole section, and all three NULL
// flushes (nothing to do: every change is already on disk).
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
}
