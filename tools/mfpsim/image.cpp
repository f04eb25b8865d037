#include "image.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kOneTouchAddress = 0xC01100;
constexpr DWORD kSpeedDialAddress = 0xC020D2;
constexpr DWORD kSettingsA = 0xC00200;
constexpr DWORD kSettingsB = 0xC00300;
constexpr DWORD kSettingsC = 0xC00500;

// 17 May 2024 as a registration date: year - 2000 in bits 9..15, month in
// bits 5..8, day in bits 0..4.
constexpr WORD kRegistered = (24 << 9) | (5 << 5) | 17;

void PutWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

// Packs dial characters two per byte, first character in the low nibble.
void PackDigits(BYTE* out, const char* digits) {
  static constexpr char kAlphabet[] = "0123456789*#P +-";
  for (DWORD i = 0; digits[i]; ++i) {
    const char* hit = std::strchr(kAlphabet, digits[i]);
    const BYTE nibble = hit ? static_cast<BYTE>(hit - kAlphabet) : 0;
    out[i / 2] |= (i % 2) ? static_cast<BYTE>(nibble << 4) : nibble;
  }
}

void PutText(BYTE* lengthAt, BYTE* textAt, const char* text) {
  *lengthAt = static_cast<BYTE>(std::strlen(text));
  std::memcpy(textAt, text, std::strlen(text));
}

void OneTouchFax(BYTE* r, const char* name, const char* number, BYTE flags, WORD batchTime) {
  r[0] = static_cast<BYTE>(std::strlen(number));
  r[1] = flags;
  PutWord(r + 2, batchTime);
  PutText(r + 26, r + 27, name);
  r[47] = 4;  // 33.6K
  PutWord(r + 48, kRegistered);
  PackDigits(r + 50, number);
}

void OneTouchEmail(BYTE* r, const char* name, const char* address) {
  r[0] = static_cast<BYTE>(std::strlen(address));
  r[1] = 0x41;
  PutText(r + 4, r + 5, name);
  r[25] = 3;  // JBIG
  PutWord(r + 26, kRegistered);
  std::memcpy(r + 28, address, std::strlen(address));
}

void SpeedDialFax(BYTE* r, const char* name, const char* number) {
  r[0] = static_cast<BYTE>(std::strlen(number));
  r[1] = 0x20;
  PutText(r + 24, r + 25, name);
  r[45] = 3;  // 14.4K
  PutWord(r + 46, kRegistered);
  PackDigits(r + 48, number);
}

void SpeedDialEmail(BYTE* r, const char* name, const char* address) {
  r[0] = static_cast<BYTE>(std::strlen(address));
  r[1] = 0x21;
  PutText(r + 2, r + 3, name);
  r[23] = 2;  // MMR
  PutWord(r + 24, kRegistered);
  std::memcpy(r + 26, address, std::strlen(address));
}

}  // namespace

BYTE* SimMemoryAt(SimImage& image, DWORD address) {
  if (address < kSimMemoryBase || address - kSimMemoryBase >= kSimMemorySize) return nullptr;
  return image.memory + (address - kSimMemoryBase);
}

void SimDefaultImage(SimImage* image) {
  std::memset(image, 0, sizeof *image);
  std::memcpy(image->magic, kSimImageMagic, sizeof image->magic);

  BYTE* oneTouch = SimMemoryAt(*image, kOneTouchAddress);
  OneTouchFax(oneTouch + 0 * 150, "HEAD OFFICE", "0312345678", 0x40, 0);
  OneTouchFax(oneTouch + 1 * 150, "SALES", "0319876543", 0x42, ((22 * 64) + 30) * 32);  // batch at 22:30
  OneTouchEmail(oneTouch + 2 * 150, "SUPPORT", "support@example.com");
  OneTouchFax(oneTouch + 3 * 150, "WAREHOUSE", "P0401234567", 0x44, 0);
  {
    BYTE* group = oneTouch + 4 * 150;  // "ALL OFFICES": One Touch 01, 02, 03 and Speed Dial 001
    group[0] = 4;
    group[1] = 0x80;
    PutText(group + 26, group + 27, "ALL OFFICES");
    PutWord(group + 48, kRegistered);
    PutWord(group + 50, 0x4001);
    PutWord(group + 52, 0x4002);
    PutWord(group + 54, 0x4103);  // an e-mail One Touch member
    PutWord(group + 56, 0x2001);
  }

  BYTE* speedDial = SimMemoryAt(*image, kSpeedDialAddress);
  SpeedDialFax(speedDial + 0 * 90, "BRANCH LYON", "+33 472000000");
  SpeedDialEmail(speedDial + 1 * 90, "ACCOUNTS", "accounts@example.com");
  SpeedDialFax(speedDial + 2 * 90, "COURIER", "0800123123");
  // The area is 9900 bytes; the machine keeps its own data past record 100.
  for (DWORD i = 9000; i < 9900; ++i) speedDial[i] = static_cast<BYTE>(i * 7 + 3);

  BYTE* a = SimMemoryAt(*image, kSettingsA);
  a[60] = 0x09;  // up to 10 rings
  a[61] = 0x02;
  BYTE* b = SimMemoryAt(*image, kSettingsB);
  b[3] = 0;     // region code
  b[22] = 6;    // paper priority "A4 C"
  b[40] = 1;    // tray 1 metric
  b[41] = 1;
  PutWord(b + 258, 297);  // custom size Y
  PutWord(b + 260, 210);  // custom size X
  b[80] = 0;    // English
  BYTE* c = SimMemoryAt(*image, kSettingsC);
  c[0] = 0x03;  // languages 0 and 1 offered
  c[4] = 4;     // fax memory, megabytes
  c[8] = 16;    // copier memory
  PutText(c + 73, c + 74, "+44 20 7946 0000");
  PutText(c + 94, c + 95, "RIMO OFFICE");
  c[788] = 0x01;  // ADF installed
  c[749] = 30;    // server timeout

  image->options[1] = 0x40;  // option tray 2 installed
  image->machineRecord[0] = 0x20;  // the machine codes scans with JBIG
  std::memcpy(image->machineRecord + 2, "Z4100", 5);
  std::memcpy(image->handshakeInfo, "Z4100 V1.20", 11);
}

bool SimLoadImage(const std::string& path, SimImage* image, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  SimImage loaded;
  const size_t got = std::fread(&loaded, 1, sizeof loaded, f);
  const bool extra = std::fgetc(f) != EOF;
  std::fclose(f);
  if (got != sizeof loaded || extra || std::memcmp(loaded.magic, kSimImageMagic, sizeof loaded.magic) != 0) {
    *error = path + " is not a machine image (" + std::to_string(sizeof loaded) + " bytes starting MFPSIM01)";
    return false;
  }
  *image = loaded;
  return true;
}

bool SimSaveImage(const std::string& path, const SimImage& image, std::string* error) {
  // Written beside the target and renamed over it, so a crash never leaves
  // half an image.
  const std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    *error = "cannot write " + temporary;
    return false;
  }
  const bool written = std::fwrite(&image, 1, sizeof image, f) == sizeof image;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
