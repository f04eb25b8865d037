// The PJL job header: copies, paper source and media type, covers and cover
// tray, then the switch into PCL XL. Each piece is flushed as it is written.
#include <cstdio>

#include "renderer.h"

namespace {

struct SourceEntry {
  LONG bin;
  const char* source;
  const char* mediaType;
};

// MEDIASOURCE and MEDIATYPE by paper source; any other bin is automatic.
constexpr SourceEntry kSources[] = {
    {DMBIN_UPPER, "TRAY1\n", "PLAINPAPER\n"},      {DMBIN_MIDDLE, "TRAY2\n", "PLAINPAPER\n"},
    {DMBIN_LOWER, "TRAY3\n", "PLAINPAPER\n"},      {DMBIN_SMALLFMT, "TRAY4\n", "PLAINPAPER\n"},
    {DMBIN_LARGECAPACITY, "TRAY5\n", "PLAINPAPER\n"}, {DMBIN_MANUAL, "BYPASS\n", "PLAINPAPER\n"},
    {257, "TRAY1\n", "THICKPAPER\n"},              {258, "TRAY1\n", "TRANSPARENCY\n"},
    {259, "BYPASS\n", "THICKPAPER\n"},             {260, "BYPASS\n", "TRANSPARENCY\n"},
};
constexpr SourceEntry kAutoSource = {DMBIN_AUTO, "AUTO\n", "PLAINPAPER\n"};

struct CoverEntry {
  DWORD sum;
  const char* value;
};

// The front part (0, 1, 3) plus the back part (0, 0x10, 0x30).
constexpr CoverEntry kCovers[] = {
    {0x00, "OFF\n"},        {0x01, "FRONT\n"},          {0x03, "FRONTCOPY\n"},
    {0x10, "BACK\n"},       {0x30, "BACKCOPY\n"},       {0x11, "FRONT+BACK\n"},
    {0x31, "FRONT+BACKCOPY\n"}, {0x13, "FRONTCOPY+BACK\n"}, {0x33, "FRONTCOPY+BACKCOPY\n"},
};

struct CoverTrayEntry {
  LONG bin;
  const char* tray;
  const char* mediaType;  // NULL: no COVERMEDIATYPE line
};

// Note the mixed case of these tray names, unlike MEDIASOURCE.
constexpr CoverTrayEntry kCoverTrays[] = {
    {DMBIN_UPPER, "Tray1", nullptr},  {DMBIN_MIDDLE, "Tray2", nullptr},
    {DMBIN_LOWER, "Tray3", nullptr},  {DMBIN_SMALLFMT, "Tray4", nullptr},
    {DMBIN_LARGECAPACITY, "Tray5", nullptr}, {DMBIN_MANUAL, "Bypass", nullptr},
    {257, "Tray1", "THICKPAPER"},     {258, "Tray1", "TRANSPARENCY"},
    {259, "Bypass", "THICKPAPER"},    {260, "Bypass", "TRANSPARENCY"},
};

const SourceEntry& SourceFor(LONG bin) {
  for (const SourceEntry& e : kSources) {
    if (e.bin == bin) return e;
  }
  return kAutoSource;
}

const CoverTrayEntry* CoverTrayFor(LONG bin) {
  for (const CoverTrayEntry& e : kCoverTrays) {
    if (e.bin == bin) return &e;
  }
  return nullptr;
}

void Piece(DEVDATA* pdev, const char* text) {
  WriteString(pdev, text);
  FlushOutput(pdev);
}

void NumberLine(DEVDATA* pdev, const char* key, long value) {
  char line[64];
  std::snprintf(line, sizeof line, "%s%ld\n", key, value);
  Piece(pdev, line);
}

// A byte that may stand inside a PJL line: no control characters, and no
// double quote inside a quoted name.
bool Printable(char c, bool quoted) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) return false;
  return !(quoted && c == '"');
}

// "@PJL SET JobName=" with the document name in the ANSI code page, quoted.
void JobNameLine(DEVDATA* pdev) {
  constexpr ULONG kMaxChars = sizeof pdev->szDocName / sizeof(WCHAR);
  ULONG chars = 0;
  while (chars < kMaxChars && pdev->szDocName[chars]) ++chars;
  char ansi[kMaxChars] = {};
  ULONG converted = 0;
  EngUnicodeToMultiByteN(ansi, sizeof ansi, &converted, pdev->szDocName, chars * sizeof(WCHAR));
  char line[32 + kMaxChars];
  int n = std::snprintf(line, sizeof line, "@PJL SET JobName=\"");
  for (ULONG i = 0; i < converted; ++i) {
    if (Printable(ansi[i], true)) line[n++] = ansi[i];
  }
  line[n++] = '"';
  line[n++] = '\n';
  line[n] = 0;
  Piece(pdev, line);
}

void UserNameLine(DEVDATA* pdev) {
  char line[32 + sizeof pdev->szUserName];
  int n = std::snprintf(line, sizeof line, "@PJL SET UserName=");
  for (std::size_t i = 0; i < sizeof pdev->szUserName && pdev->szUserName[i]; ++i) {
    if (Printable(pdev->szUserName[i], false)) line[n++] = pdev->szUserName[i];
  }
  line[n++] = '\n';
  line[n] = 0;
  Piece(pdev, line);
}

void CoverLines(DEVDATA* pdev) {
  const PXLPRIVATE& p = pdev->dm.priv;
  DWORD sum = 0;
  if (p.bFrontCover) sum += p.bFrontCoverPrinted ? 3 : 1;
  if (p.bBackCover) sum += p.bBackCoverPrinted ? 0x30 : 0x10;
  for (const CoverEntry& e : kCovers) {
    if (e.sum != sum) continue;
    Piece(pdev, "@PJL SET COVER=");
    Piece(pdev, e.value);
  }
  if (sum == 0) return;
  const CoverTrayEntry* tray = CoverTrayFor(p.iCoverTray);
  if (!tray) return;
  char line[64];
  std::snprintf(line, sizeof line, "@PJL SET COVERTRAY=%s\n", tray->tray);
  Piece(pdev, line);
  if (tray->mediaType) {
    std::snprintf(line, sizeof line, "@PJL SET COVERMEDIATYPE=%s\n", tray->mediaType);
    Piece(pdev, line);
  }
}

}  // namespace

// Copies as the printer counts them: collated copies repeat the job (QTY),
// uncollated ones repeat each page (COPIES and PageCopies).
WORD JobCopies(const DEVDATA* pdev) {
  const SHORT copies = pdev->dm.dm.dmCopies;
  if (copies < 1) return 1;
  return static_cast<WORD>(copies > 999 ? 999 : copies);
}

void WritePJL(DEVDATA* pdev) {
  const PXLPRIVATE& p = pdev->dm.priv;
  Piece(pdev, UNIVERSAL_EXIT);
  Piece(pdev, "@PJL COMMENT QORM PCL-XL Driver v1.10.19\n");
  Piece(pdev, "@PJL SET PAGEPROTECT=");
  Piece(pdev, "AUTO\n");
  Piece(pdev, "@PJL SET ECONOMODE=");
  Piece(pdev, p.wTonerSave ? "ON\n" : "OFF\n");
  NumberLine(pdev, "@PJL SET RESOLUTION=", 600);
  NumberLine(pdev, "@PJL SET BITSPERPIXEL=", p.wBitsPerPixel);
  JobNameLine(pdev);
  UserNameLine(pdev);
  const bool collate = p.wCollate == PXL_COLLATED;
  NumberLine(pdev, "@PJL SET QTY=", collate ? JobCopies(pdev) : 1);
  NumberLine(pdev, "@PJL SET COPIES=", collate ? 1 : JobCopies(pdev));
  const SourceEntry& source = SourceFor(pdev->dm.dm.dmDefaultSource);
  Piece(pdev, "@PJL SET MEDIASOURCE=");
  Piece(pdev, source.source);
  Piece(pdev, "@PJL SET MEDIATYPE=");
  Piece(pdev, source.mediaType);
  CoverLines(pdev);
  Piece(pdev, "@PJL ENTER LANGUAGE=PCLXL\n");
}
