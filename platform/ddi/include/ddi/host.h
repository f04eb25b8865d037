// The engine's side of the printer-driver interface: loads a driver module,
// keeps its entry-point table, and drives devices and surfaces the way the
// graphics engine does. Used by the print front end and by tests.
#pragma once

#include <cstddef>

#include "ddi/engine.h"

namespace mfp::ddi {

struct Driver;

// Loads the driver module at `path` and calls its DrvEnableDriver with
// `engineVersion`. NULL on failure, with the last error set (the driver's own
// error when it refused, ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND when the
// module or its entry cannot be found).
Driver* LoadDriver(const char* path, ULONG engineVersion = DDI_DRIVER_VERSION_NT4);

// Calls DrvDisableDriver and unloads the module.
void UnloadDriver(Driver* driver);

// The driver's entry for an INDEX_Drv... number; NULL when not in its table.
PFN DriverEntry(const Driver* driver, ULONG index);
// The version and count the driver reported.
const DRVENABLEDATA& DriverTable(const Driver* driver);

// One device of a driver, with what the driver reported when it was created.
struct Device {
  Driver* driver;
  DHPDEV dhpdev;
  HDEV hdev;
  HSURF hsurf;
  HANDLE printer;
  GDIINFO gdiInfo;
  DEVINFO devInfo;
};

// DrvEnablePDEV (with `devmode` or none) then DrvCompletePDEV. NULL when the
// driver refused; the last error is the driver's.
Device* EnableDevice(Driver* driver, HANDLE printer, const DEVMODEW* devmode, const WCHAR* deviceName);

// DrvEnableSurface; FALSE when the driver returned no surface.
BOOL EnableSurface(Device* device);

// Settings changed in mid-job: creates a new device from `devmode`, lets the
// driver carry the job state over (DrvResetPDEV), then disables the old
// device's surface and the old device. Returns the new device with its surface
// enabled, or NULL (the old device is then left as it was).
Device* ResetDevice(Device* old, const DEVMODEW* devmode, const WCHAR* deviceName);

// The surface object the engine hands the driver's job and drawing entries.
SURFOBJ* DeviceSurface(Device* device);

// A job as the engine runs it for a printer device context. StartDoc starts
// the spooler job on the device's printer (to `outputFile` when given, else to
// the printer's port) and then calls DrvStartDoc; when the driver refuses, the
// spooler job is closed again. EndDoc calls DrvEndDoc and then closes the
// spooler job; it fails when either failed, i.e. when the output was not
// delivered whole. Each returns FALSE with the last error set on failure.
BOOL StartDoc(Device* device, const WCHAR* docName, const WCHAR* outputFile = nullptr);
BOOL StartPage(Device* device);
BOOL SendPage(Device* device);
BOOL EndDoc(Device* device);

// Counts of the driver's EngWritePrinter calls since the last reset.
struct PrinterWriteStats {
  std::size_t calls;
  std::size_t bytes;
  std::size_t largest;     // bytes of the largest call
  std::size_t lastBytes;   // bytes of the latest call
  std::size_t callsOfSize[2];  // [0] calls of exactly `watchSize` bytes, [1] others
};
void ResetPrinterWriteStats(std::size_t watchSize);
PrinterWriteStats GetPrinterWriteStats();

void DisableSurface(Device* device);
// Disables the surface when there is one, then the device, and frees `device`.
void DisableDevice(Device* device);

// What the engine knows of a surface, for tests and for drawing.
struct SurfaceInfo {
  ULONG type;    // STYPE_BITMAP or STYPE_DEVICE
  ULONG format;  // BMF_...
  SIZEL size;
  LONG delta;    // bytes from one row to the next (negative when bottom-up)
  DHSURF owner;  // device surfaces: the driver's record
  HDEV device;   // associated device, NULL until associated
  FLONG hooks;   // hooks given at association
};
BOOL QuerySurface(HSURF surface, SurfaceInfo* info);

// Palette contents, for tests.
BOOL QueryPalette(HPALETTE palette, ULONG* mode, ULONG* colors, ULONG maxColors, ULONG* count);

// Pool allocation control for tests: the n-th EngAllocMem from now (1-based)
// fails; 0 switches failures off. LiveAllocations counts what is not freed.
void FailAllocationAt(unsigned n);
std::size_t LiveAllocations();

// Live surfaces and palettes, for leak checks in tests.
std::size_t LiveSurfaces();
std::size_t LivePalettes();

}  // namespace mfp::ddi
