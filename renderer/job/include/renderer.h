// Functions the renderer's modules share.
#pragma once

#include "devdata.h"

// Device settings.
void ApplyTrayRestriction(DEVDATA* pdev);
// Forgets every state value sent to the printer so that the next use resends it.
void ResetGraphicsCache(DEVDATA* pdev);

// Output. WriteOutput appends to the device's 16384-byte buffer, handing it
// to the spooler whenever a byte finds no room (a write that exactly fills it
// keeps it); it returns `n`, or without a buffer what the spooler took. A
// write of 0 bytes flushes. FlushOutput sends what waits and empties the
// buffer; the spooler's answer is returned but callers may ignore it.
ULONG WriteOutput(DEVDATA* pdev, const void* bytes, ULONG n);
BOOL FlushOutput(DEVDATA* pdev);
// Writes a text without its terminator.
void WriteString(DEVDATA* pdev, const char* text);

// Job control.
// The universal exit that opens and closes every job.
inline constexpr char UNIVERSAL_EXIT[] = "\033%-12345X";
// Copies of the job, 1 to 999 (a record asking for fewer than 1 prints one).
WORD JobCopies(const DEVDATA* pdev);
// The PJL job header, each line flushed as it is written.
void WritePJL(DEVDATA* pdev);
// Places the current N-up slot: sets the N-up origin from the slot number.
void PlaceNupSlot(DEVDATA* pdev);
// Pages per sheet of the device's N-up setting (1 when it is out of range).
ULONG PagesPerSheet(const DEVDATA* pdev);
// Slot k of a grid of `columns` by `rows` in N-up order `order`.
void TransFrmLoc(ULONG k, DWORD order, LONG columns, LONG rows, LONG* column, LONG* row);
// Raster mode: sends the page bitmap of `pso` (nothing until raster output exists).
void SendRasterPage(DEVDATA* pdev, SURFOBJ* pso);

// Downloaded fonts: the new device of a reset takes over the old device's
// fonts; a released device removes its own.
void TakeOverFonts(DEVDATA* oldDev, DEVDATA* newDev);
void RemoveDownloadedFonts(DEVDATA* pdev);
// Writes RemoveFont for every font downloaded in the job.
void WriteRemoveFonts(DEVDATA* pdev);
// Forgets the job's font state without writing anything.
void ForgetFonts(DEVDATA* pdev);
