// The field conventions of the settings blocks: bit fields, whole bytes,
// little-endian words, 24-bit counters, length-prefixed texts, IPv4
// addresses and time words. Every record codec reads and writes its bytes
// through these helpers.
//
// Every field names its block (A, B or C) in its type, and each record's
// fields are checked at compile time to lie inside their block (AllFit).
#pragma once

#include <cstring>

#include "machinelink/records.h"
#include "setupsettings/occupancy.h"
#include "win/types.h"

namespace settings_fields {

constexpr int BlockSize(SettingsBlockId block) {
  return static_cast<int>(block == kBlockA ? kSettingsASize : block == kBlockB ? kSettingsBSize : kSettingsCSize);
}

// `width` bytes at `offset` of block K; it stands for its offset wherever
// an index is wanted.
template <SettingsBlockId K>
struct Field {
  int offset;
  int width = 1;
  constexpr operator int() const { return offset; }
  constexpr bool Fits() const { return FieldFits(offset, width, BlockSize(K)); }
};
using FieldA = Field<kBlockA>;
using FieldB = Field<kBlockB>;
using FieldC = Field<kBlockC>;

// A bit field of `width` bits starting at bit `shift` (bit 0 = 0x01) of
// byte `offset` of block K.
template <SettingsBlockId K>
struct Bits {
  int offset;
  int shift;
  int width;
  constexpr bool Fits() const {
    return FieldFits(offset, 1, BlockSize(K)) && shift >= 0 && width >= 1 && shift + width <= 8;
  }
};
using BitsA = Bits<kBlockA>;

// True when every field given lies inside its block.
template <typename... F>
constexpr bool AllFit(const F&... fields) {
  return (fields.Fits() && ...);
}

template <SettingsBlockId K>
inline BYTE Mask(const Bits<K>& f) {
  return static_cast<BYTE>(((1u << f.width) - 1u) << f.shift);
}

template <SettingsBlockId K>
inline BYTE GetBits(const BYTE* block, const Bits<K>& f) {
  return static_cast<BYTE>((block[f.offset] & Mask(f)) >> f.shift);
}

// Clears the field's bits and sets them from `value`; the byte's other bits
// stay as they were.
template <SettingsBlockId K>
inline void SetBits(BYTE* block, const Bits<K>& f, unsigned value) {
  const BYTE mask = Mask(f);
  block[f.offset] = static_cast<BYTE>((block[f.offset] & ~mask) | ((value << f.shift) & mask));
}

inline WORD GetWord(const BYTE* at) { return static_cast<WORD>(at[0] | (at[1] << 8)); }
inline void PutWord(BYTE* at, unsigned value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

inline DWORD GetCounter24(const BYTE* at) {
  return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 | static_cast<DWORD>(at[2]) << 16;
}
inline void PutCounter24(BYTE* at, DWORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
  at[2] = static_cast<BYTE>(value >> 16);
}

// A length-prefixed text: length byte at `lengthAt`, then a buffer of
// `size` bytes at `bufferAt` without a terminating zero, in block K.
template <SettingsBlockId K>
struct Text {
  int lengthAt;
  int bufferAt;
  int size;
  constexpr bool Fits() const { return FieldFits(lengthAt, 1, BlockSize(K)) && FieldFits(bufferAt, size, BlockSize(K)); }
};
using TextC = Text<kBlockC>;

// Copies the whole buffer into `out` (which holds at least size + 1 bytes)
// and terminates the text at the stored length; a stored length beyond the
// buffer is taken as the whole buffer.
template <SettingsBlockId K>
inline void DecodeText(char* out, const BYTE* block, const Text<K>& f) {
  std::memcpy(out, block + f.bufferAt, static_cast<size_t>(f.size));
  const int length = block[f.lengthAt] < f.size ? block[f.lengthAt] : f.size;
  out[length] = '\0';
  out[f.size] = '\0';
}

// Writes the text's length (at most the buffer size) and the record's whole
// buffer, whose bytes past the text are whatever the record holds.
template <SettingsBlockId K>
inline void EncodeText(BYTE* block, const Text<K>& f, const char* text) {
  block[f.lengthAt] = static_cast<BYTE>(strnlen(text, static_cast<size_t>(f.size)));
  std::memcpy(block + f.bufferAt, text, static_cast<size_t>(f.size));
}

// IPv4 addresses: four octets in network order in the block; the record's
// value holds the first octet in its most significant byte.
inline DWORD GetAddress(const BYTE* at) {
  return static_cast<DWORD>(at[0]) << 24 | static_cast<DWORD>(at[1]) << 16 | static_cast<DWORD>(at[2]) << 8 |
         static_cast<DWORD>(at[3]);
}
inline void PutAddress(BYTE* at, DWORD value) {
  at[0] = static_cast<BYTE>(value >> 24);
  at[1] = static_cast<BYTE>(value >> 16);
  at[2] = static_cast<BYTE>(value >> 8);
  at[3] = static_cast<BYTE>(value);
}
// In block C an address follows a length byte: 4 for an address, 0 for
// 0.0.0.0. Decode ignores it.
inline void PutAddressWithLength(BYTE* lengthAt, DWORD value) {
  lengthAt[0] = value ? 4 : 0;
  PutAddress(lengthAt + 1, value);
}

// Time word: hours in bits 11..15, minutes in bits 5..10.
inline void GetTime(const BYTE* at, BYTE* hours, BYTE* minutes) {
  const WORD word = GetWord(at);
  *hours = static_cast<BYTE>(word >> 11);
  *minutes = static_cast<BYTE>((word >> 5) & 0x3F);
}
inline void PutTime(BYTE* at, unsigned hours, unsigned minutes) {
  PutWord(at, ((hours & 0x1F) * 64 + (minutes & 0x3F)) * 32);
}

// A choice: the stored value when it is at most `last`, else `fallback`.
inline BYTE Choice(BYTE stored, BYTE last, BYTE fallback) { return stored <= last ? stored : fallback; }
// A number in first..last, else `fallback`.
inline unsigned InRange(unsigned stored, unsigned first, unsigned last, unsigned fallback) {
  return stored >= first && stored <= last ? stored : fallback;
}

// Copies a terminated text of at most `limit` characters into `out`
// (limit + 1 bytes), zero-filling the rest.
inline void CopyText(char* out, const char* text, int limit) {
  std::memset(out, 0, static_cast<size_t>(limit) + 1);
  std::memcpy(out, text, strnlen(text, static_cast<size_t>(limit)));
}

}  // namespace settings_fields
