/*
 * Moves areas of the machine's memory in pieces of at most kChunkMax bytes: each piece first sets
 * the machine's address, then reads or writes that many bytes, then advances the shared progress
 * count by the piece. The area wrappers check that the caller's buffer can hold the area before
 * any traffic starts.
 */
#include "machinelink/block.h"

#include "machinelink/commands.h"
#include "machinelink/progress.h"

namespace {

// A buffer shorter than the area returns 0 without touching the link; a longer one is fine, and
// only its first area.length bytes are used.
int ReadArea(std::span<BYTE> buffer, const MemoryArea& area) {
  if (buffer.size() < area.length) return 0;
  return ReadBlock(buffer.data(), area.address, static_cast<LONG>(area.length));
}

int WriteArea(std::span<const BYTE> buffer, const MemoryArea& area) {
  if (buffer.size() < area.length) return 0;
  return WriteBlock(buffer.data(), area.address, static_cast<LONG>(area.length));
}

}  // namespace

// A length of 0 or less sends nothing and returns 1.
int ReadBlock(BYTE* destination, DWORD address, LONG length) {
  DWORD offset = 0;
  while (length > 0) {
    // The last piece carries the remainder, so every piece but the last is exactly kChunkMax
    // bytes.
    const BYTE chunk = static_cast<BYTE>(length < static_cast<LONG>(kChunkMax) ? length : kChunkMax);
    // The address is set again before every piece. A failure in any piece returns 0 at once,
    // leaving the earlier pieces already moved and counted in the progress.
    if (!SetAddress(address)) return 0;
    if (!ReadMemory(chunk, destination + offset)) return 0;
    address += chunk;
    offset += chunk;
    length -= chunk;
    // Progress is advanced only after a piece has been moved.
    ProgressAdvance(chunk);
  }
  return 1;
}

int WriteBlock(const BYTE* source, DWORD address, LONG length) {
  DWORD offset = 0;
  while (length > 0) {
    const BYTE chunk = static_cast<BYTE>(length < static_cast<LONG>(kChunkMax) ? length : kChunkMax);
    if (!SetAddress(address)) return 0;
    if (!WriteMemory(chunk, source + offset)) return 0;
    address += chunk;
    offset += chunk;
    length -= chunk;
    ProgressAdvance(chunk);
  }
  return 1;
}

int ReadOneTouchArea(std::span<BYTE> table) { return ReadArea(table, kOneTouchArea); }
int WriteOneTouchArea(std::span<const BYTE> table) { return WriteArea(table, kOneTouchArea); }
int ReadSpeedDialArea(std::span<BYTE> table) { return ReadArea(table, kSpeedDialArea); }
int WriteSpeedDialArea(std::span<const BYTE> table) { return WriteArea(table, kSpeedDialArea); }
int ReadSettingsA(std::span<BYTE> block) { return ReadArea(block, kSettingsA); }
int WriteSettingsA(std::span<const BYTE> block) { return WriteArea(block, kSettingsA); }
int ReadSettingsB(std::span<BYTE> block) { return ReadArea(block, kSettingsB); }
int WriteSettingsB(std::span<const BYTE> block) { return WriteArea(block, kSettingsB); }
int ReadSettingsC(std::span<BYTE> block) { return ReadArea(block, kSettingsC); }
int WriteSettingsC(std::span<const BYTE> block) { return WriteArea(block, kSettingsC); }
