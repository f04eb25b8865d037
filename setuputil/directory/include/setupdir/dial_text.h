// Dial characters packed two to a byte, and the machine's character set.
#pragma once

#include "win/types.h"

// The dial alphabet by nibble code: digits, '*', '#', 'P' (pause), space,
// '+', '-'.
inline constexpr char kDialAlphabet[] = "0123456789*#P +-";

// Packs `count` characters into (count + 1) / 2 bytes at `out`, character
// 2k in the low nibble of byte k; characters outside the alphabet give 0.
void PackDigits(BYTE* out, const char* text, int count);
// Writes exactly `count` characters (and a terminator) from packed bytes.
void UnpackDigits(char* out, const BYTE* packed, int count);

// Converts a terminated text in place between the PC's ANSI characters and
// the machine's; nothing changes in double-byte mode.
void ToMachineText(char* text);
void FromMachineText(char* text);
// The 22 converted characters (ANSI values, the backquote last).
inline constexpr int kConvertedCount = 22;
extern const BYTE kAnsiConverted[kConvertedCount];

// Double-byte mode: set when the resource module holds a non-empty string
// 184. Changes the name filter and switches the conversion off.
extern bool g_doubleByteMode;
