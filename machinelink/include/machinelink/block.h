// Block transfers of machine memory in chunks of at most 255 bytes, and the
// five memory areas the setup utility reads and writes.
#pragma once

#include <span>

#include "machinelink/records.h"
#include "win/types.h"

inline constexpr DWORD kChunkMax = 255;

// Reads `length` bytes of machine memory from `address` into `destination`:
// for each chunk SetAddress, ReadMemory, progress advanced by the chunk.
// A length below 1 succeeds at once. Returns 1, or 0 at the first failed
// exchange; the chunks before it are already in `destination`.
int ReadBlock(BYTE* destination, DWORD address, LONG length);
// Writes `length` bytes from `source` to machine memory at `address`, with
// SetAddress and WriteMemory per chunk. Returns 1 or 0; nothing written is
// undone.
int WriteBlock(const BYTE* source, DWORD address, LONG length);

// The memory areas of the machine.
struct MemoryArea {
  DWORD address;
  DWORD length;
};
inline constexpr MemoryArea kSettingsA{0xC00200, kSettingsASize};
inline constexpr MemoryArea kSettingsB{0xC00300, kSettingsBSize};
inline constexpr MemoryArea kSettingsC{0xC00500, kSettingsCSize};
inline constexpr MemoryArea kOneTouchArea{0xC01100, kOneTouchTableSize};
inline constexpr MemoryArea kSpeedDialArea{0xC020D2, kSpeedDialTableSize};
static_assert(kSettingsB.address == kSettingsA.address + kSettingsA.length);
static_assert(kSettingsC.address == kSettingsB.address + kSettingsB.length);
static_assert(kSpeedDialArea.address == kOneTouchArea.address + kOneTouchArea.length);

// Area wrappers: each fixes address and length. The buffer must hold at
// least the area's length; a smaller one fails without any exchange.
int ReadOneTouchArea(std::span<BYTE> table);
int WriteOneTouchArea(std::span<const BYTE> table);
int ReadSpeedDialArea(std::span<BYTE> table);
int WriteSpeedDialArea(std::span<const BYTE> table);
int ReadSettingsA(std::span<BYTE> block);
int WriteSettingsA(std::span<const BYTE> block);
int ReadSettingsB(std::span<BYTE> block);
int WriteSettingsB(std::span<const BYTE> block);
int ReadSettingsC(std::span<BYTE> block);
int WriteSettingsC(std::span<const BYTE> block);
