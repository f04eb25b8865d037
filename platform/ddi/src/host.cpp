// Loading a printer driver and driving its devices as the graphics engine
// does.
#include "ddi/host.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <vector>

#include "spool/jobs.h"
#include "win/error.h"

namespace mfp::ddi {

// Host record of one loaded driver. It holds the dlopen handle, the table DrvEnableDriver filled,
// and the table's functions keyed by iFunc, so that DriverEntry finds an index without scanning
// pdrvfn.
struct Driver {
  void* module = nullptr;
  DRVENABLEDATA table{};
  std::map<ULONG, PFN> entries;
};

namespace {

// The engine hands a driver this many pattern-surface slots at device
// creation (the standard hatch patterns).
constexpr ULONG kPatternSlots = 6;
// A driver table longer than this is not believed.
constexpr ULONG kMaxTableEntries = 256;

// Casts the entry listed under `index` to the caller's function type. The result is null when the
// driver listed no such index, so every caller tests it before calling.
template <typename Fn>
Fn Entry(const Driver* driver, ULONG index) {
  return reinterpret_cast<Fn>(DriverEntry(driver, index));
}

// The engine passes the driver its own copy of the application's record,
// public and private parts together.
std::vector<BYTE> CopyDevmode(const DEVMODEW* devmode) {
  if (!devmode) return {};
  // The copy spans dmSize plus dmDriverExtra bytes: the public record followed by the driver's
  // private part. A null devmode gives an empty vector, which EnableDevice passes on as a null
  // pointer.
  const std::size_t size = std::size_t{devmode->dmSize} + devmode->dmDriverExtra;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + size);
}

}  // namespace

Driver* LoadDriver(const char* path, ULONG engineVersion) {
  // RTLD_NOW resolves every symbol at load, so a module with an unresolved symbol fails here
  // rather than at its first call.
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto enable = reinterpret_cast<PFN_DrvEnableDriver>(dlsym(module, "DrvEnableDriver"));
  if (!enable) {
    dlclose(module);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  auto* driver = new Driver;
  driver->module = module;
  // The error is cleared before the call, so the code read after a failed DrvEnableDriver comes
  // from that call. The code is saved across the cleanup and set again before returning.
  SetLastError(ERROR_SUCCESS);
  if (!enable(engineVersion, sizeof(DRVENABLEDATA), &driver->table)) {
    const DWORD error = GetLastError();
    dlclose(module);
    delete driver;
    SetLastError(error);
    return nullptr;
  }
  // At most kMaxTableEntries entries of pdrvfn are read, or fewer when the table's c is smaller; a
  // null pdrvfn leaves the map empty.
  const ULONG count = driver->table.c < kMaxTableEntries ? driver->table.c : kMaxTableEntries;
  for (ULONG i = 0; driver->table.pdrvfn && i < count; ++i) {
    // An iFunc listed twice keeps the function listed last.
    driver->entries[driver->table.pdrvfn[i].iFunc] = driver->table.pdrvfn[i].pfn;
  }
  return driver;
}

void UnloadDriver(Driver* driver) {
  if (!driver) return;
  // DrvDisableDriver is found by its exported name, not through the table, and a module without it
  // is still unloaded.
  if (auto disable = reinterpret_cast<PFN_DrvDisableDriver>(dlsym(driver->module, "DrvDisableDriver"))) disable();
  dlclose(driver->module);
  delete driver;
}

PFN DriverEntry(const Driver* driver, ULONG index) {
  if (!driver) return nullptr;
  auto it = driver->entries.find(index);
  return it == driver->entries.end() ? nullptr : it->second;
}

// There is no null check here, unlike DriverEntry: `driver` must be non-null.
const DRVENABLEDATA& DriverTable(const Driver* driver) { return driver->table; }

Device* EnableDevice(Driver* driver, HANDLE printer, const DEVMODEW* devmode, const WCHAR* deviceName) {
  auto enablePdev = Entry<PFN_DrvEnablePDEV>(driver, INDEX_DrvEnablePDEV);
  auto completePdev = Entry<PFN_DrvCompletePDEV>(driver, INDEX_DrvCompletePDEV);
  // The device needs both entries, so it is refused before anything is allocated when either is
  // missing.
  if (!enablePdev || !completePdev) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  auto* device = new Device{};
  device->driver = driver;
  device->printer = printer;
  // The engine's own handle for the device is the host record itself.
  device->hdev = reinterpret_cast<HDEV>(device);
  std::vector<BYTE> record = CopyDevmode(devmode);
  std::vector<WCHAR> name;
  // The name is copied into a zero-terminated buffer of the engine's own; a null name becomes an
  // empty string.
  for (const WCHAR* p = deviceName; p && *p; ++p) name.push_back(*p);
  name.push_back(0);
  HSURF patterns[kPatternSlots];
  std::memset(patterns, 0xCC, sizeof patterns);  // the driver must clear what it does not fill
  device->dhpdev = enablePdev(record.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(record.data()), nullptr,
                              kPatternSlots, patterns, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&device->gdiInfo),
                              sizeof(DEVINFO), &device->devInfo, device->hdev, name.data(), printer);
  // A null dhpdev means the driver refused the device. On success it has filled gdiInfo and
  // devInfo in the record.
  if (!device->dhpdev) {
    delete device;
    return nullptr;
  }
  // The driver learns the engine's handle for the device, which is the record's own address.
  completePdev(device->dhpdev, device->hdev);
  return device;
}

BOOL EnableSurface(Device* device) {
  auto enableSurface = Entry<PFN_DrvEnableSurface>(device->driver, INDEX_DrvEnableSurface);
  if (!enableSurface) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
  }
  device->hsurf = enableSurface(device->dhpdev);
  if (!device->hsurf) return FALSE;
  // The engine's surface object names the driver's device, so that every
  // job and drawing call reaches the right record.
  if (SURFOBJ* so = EngLockSurface(device->hsurf)) {
    so->dhpdev = device->dhpdev;
    EngUnlockSurface(so);
  }
  return TRUE;
}

// A second device is enabled with the new settings before the old one is touched, and the driver
// carries its state across with DrvResetPDEV. On any failure `old` stays as it was and null is
// returned. On success `old` is deleted, and the caller must switch to the returned device.
Device* ResetDevice(Device* old, const DEVMODEW* devmode, const WCHAR* deviceName) {
  auto resetPdev = Entry<PFN_DrvResetPDEV>(old->driver, INDEX_DrvResetPDEV);
  Device* fresh = EnableDevice(old->driver, old->printer, devmode, deviceName);
  if (!fresh) return nullptr;
  if (resetPdev && !resetPdev(old->dhpdev, fresh->dhpdev)) {
    DisableDevice(fresh);
    return nullptr;
  }
  if (!EnableSurface(fresh)) {
    // DisableDevice calls into the driver, so the error from EnableSurface is saved and set again
    // afterwards.
    const DWORD error = GetLastError();
    DisableDevice(fresh);
    SetLastError(error);
    return nullptr;
  }
  DisableDevice(old);
  return fresh;
}

// Null when there is no device or no surface has been enabled yet.
SURFOBJ* DeviceSurface(Device* device) { return device && device->hsurf ? EngLockSurface(device->hsurf) : nullptr; }

BOOL StartDoc(Device* device, const WCHAR* docName, const WCHAR* outputFile) {
  auto startDoc = Entry<PFN_DrvStartDoc>(device->driver, INDEX_DrvStartDoc);
  SURFOBJ* so = DeviceSurface(device);
  if (!startDoc || !so) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<WCHAR> name;
  for (const WCHAR* p = docName; p && *p; ++p) name.push_back(*p);
  name.push_back(0);
  std::vector<WCHAR> output;
  for (const WCHAR* p = outputFile; p && *p; ++p) output.push_back(*p);
  output.push_back(0);
  DOC_INFO_1W info{};
  info.pDocName = name.data();
  // A null outputFile reaches the spooler as null, not as the empty string built above.
  info.pOutputFile = outputFile ? output.data() : nullptr;
  // The spooler job is opened before the driver hears of the document; if DrvStartDoc then fails,
  // the job is closed again and the driver's error is kept.
  if (StartDocPrinterW(device->printer, 1, reinterpret_cast<LPBYTE>(&info)) == 0) return FALSE;
  if (!startDoc(so, name.data(), 0)) {
    const DWORD error = GetLastError();
    EndDocPrinter(device->printer);
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL StartPage(Device* device) {
  auto startPage = Entry<PFN_DrvStartPage>(device->driver, INDEX_DrvStartPage);
  SURFOBJ* so = DeviceSurface(device);
  return startPage && so ? startPage(so) : FALSE;
}

BOOL SendPage(Device* device) {
  auto sendPage = Entry<PFN_DrvSendPage>(device->driver, INDEX_DrvSendPage);
  SURFOBJ* so = DeviceSurface(device);
  return sendPage && so ? sendPage(so) : FALSE;
}

BOOL EndDoc(Device* device) {
  auto endDoc = Entry<PFN_DrvEndDoc>(device->driver, INDEX_DrvEndDoc);
  SURFOBJ* so = DeviceSurface(device);
  // The spooler job is closed even when DrvEndDoc fails or is missing. The driver's error is kept
  // over any error EndDocPrinter sets, and TRUE needs both steps to succeed.
  const BOOL ended = endDoc && so ? endDoc(so, 0) : FALSE;
  const DWORD error = GetLastError();
  const BOOL closed = EndDocPrinter(device->printer);
  if (!ended) SetLastError(error);
  return ended && closed;
}

void DisableSurface(Device* device) {
  if (!device || !device->hsurf) return;
  if (auto disable = Entry<PFN_DrvDisableSurface>(device->driver, INDEX_DrvDisableSurface)) disable(device->dhpdev);
  // Clearing hsurf makes a second call do nothing, and makes DeviceSurface return null afterwards.
  device->hsurf = nullptr;
}

void DisableDevice(Device* device) {
  if (!device) return;
  // The surface is disabled first, while the dhpdev it is disabled with is still the driver's.
  DisableSurface(device);
  if (auto disable = Entry<PFN_DrvDisablePDEV>(device->driver, INDEX_DrvDisablePDEV)) disable(device->dhpdev);
  delete device;
}

}  // namespace mfp::ddi
