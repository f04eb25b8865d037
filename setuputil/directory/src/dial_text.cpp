/*
 * Converts directory text between the program's character codes and the machine's own, and packs
 * dial strings into nibbles, two characters a byte. Translate replaces each byte found in one of
 * two parallel tables with the byte at the same position in the other. It does nothing while
 * g_doubleByteMode is set. ToMachineText and FromMachineText are its two directions.
 */
#include "setupdir/dial_text.h"

#include <cstring>

// Set from the loaded resources; while it is true, no character translation takes place.
bool g_doubleByteMode = false;

const BYTE kAnsiConverted[kConvertedCount] = {252, 233, 228, 224, 231, 238, 196, 197, 201, 198, 246,
                                              214, 220, 209, 191, 225, 237, 243, 250, 176, 223, 96};

namespace {

// The machine's code for each character of kAnsiConverted, in the same order.
constexpr BYTE kMachineConverted[kConvertedCount] = {129, 130, 132, 133, 128, 140, 142, 143, 144, 146, 148,
                                                     153, 154, 156, 159, 160, 161, 162, 163, 178, 224, 179};

// Rewrites text in place. A byte found in neither table stays as it is, and the first match in
// `from` decides, so the scan breaks there.
void Translate(char* text, const BYTE* from, const BYTE* to) {
  if (g_doubleByteMode) return;
  for (; *text; ++text) {
    const BYTE c = static_cast<BYTE>(*text);
    for (int i = 0; i < kConvertedCount; ++i) {
      if (from[i] == c) {
        *text = static_cast<char>(to[i]);
        break;
      }
    }
  }
}

}  // namespace

void PackDigits(BYTE* out, const char* text, int count) {
  // Clears ceil(count/2) bytes first because the loop below only ORs nibbles in; a count of 5
  // clears 3 bytes.
  for (int i = 0; i < (count + 1) / 2; ++i) out[i] = 0;
  for (int i = 0; i < count; ++i) {
    // For '\0', strchr would find the alphabet's own terminator and give its length as the nibble.
    // The check avoids that, so a terminator, like any character missing from kDialAlphabet, packs
    // as 0.
    const char* hit = text[i] ? std::strchr(kDialAlphabet, text[i]) : nullptr;
    const BYTE nibble = hit ? static_cast<BYTE>(hit - kDialAlphabet) : 0;
    // Even positions take the low nibble and odd positions the high one: position 3 lands in the
    // high half of byte 1.
    out[i / 2] |= (i % 2) ? static_cast<BYTE>(nibble << 4) : nibble;
  }
}

void UnpackDigits(char* out, const BYTE* packed, int count) {
  for (int i = 0; i < count; ++i) {
    const BYTE byte = packed[i / 2];
    // Mirrors PackDigits, but nibble 0 comes back as the alphabet's first character rather than as
    // an end of text.
    out[i] = kDialAlphabet[(i % 2) ? byte >> 4 : byte & 0x0F];
  }
  // out needs count+1 bytes; a negative count writes only the terminator at out[0].
  out[count < 0 ? 0 : count] = '\0';
}

void ToMachineText(char* text) { Translate(text, kAnsiConverted, kMachineConverted); }

void FromMachineText(char* text) { Translate(text, kMachineConverted, kAnsiConverted); }
