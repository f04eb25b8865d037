// The SANE entry points: the machine found on its serial devices, one open
// handle at a time, a page scanned on a worker thread through the scan link
// and handed to the front end line by line.
//
// The scan link keeps its state in module-wide records (g_scanLink,
// g_scanImage), so only one device is open at a time and the worker thread
// alone touches the link while a page is scanned. Every device is reached as
// COM1 with MFP_COM1 naming its path.
#include <dlfcn.h>
#include <sane/sane.h>

#include <atomic>
#include <new>
#include <system_error>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "config.h"
#include "machinelink/port.h"
#include "options.h"
#include "scanlink/decode.h"
#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "win/module.h"

#define MFP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kPortSlot = 1;
constexpr int kLinkEmptyReads = 20;  // the status exchange's usual allowance
constexpr int kProbeEmptyReads = 1;  // a quick look while listing devices
constexpr const char* kPrefix = "mfp:";

// What each failure of the scan link (its message number) means to a SANE front end.
struct MessageStatus {
  UINT message;
  SANE_Status status;
};
constexpr MessageStatus kMessageStatus[] = {
    {kStrJam, SANE_STATUS_JAMMED},
    {kStrErrorCodeFirst + 5, SANE_STATUS_DEVICE_BUSY},  // "Scanner Busy"
    {kStrErrorCodeFirst + 3, SANE_STATUS_CANCELLED},    // "User Stop" on the machine
    {kStrNoMemory, SANE_STATUS_NO_MEM},
    {kStrNotReady, SANE_STATUS_IO_ERROR},
    {kStrReadDataError, SANE_STATUS_IO_ERROR},
    {kStrErrorCodeFirst + 2, SANE_STATUS_IO_ERROR},  // "Memory Full on machine"
    {kStrMachineError, SANE_STATUS_IO_ERROR},
};

enum class State { kIdle, kScanning, kDelivering, kDone };

struct Session {
  std::string path;
  MfpValues values;
  State state = State::kIdle;
  bool pageSinceCancel = false;  // a page arrived since the last sane_cancel
  bool abandoned = false;        // the last page was left half way: the machine may still send
  SANE_Parameters params{};
  std::thread worker;
  std::atomic<bool> cancel{false};
  // Set by the worker before it ends; read after joining it.
  SANE_Status result = SANE_STATUS_GOOD;
  std::vector<BYTE> page;  // rows of params.bytes_per_line bytes
  size_t delivered = 0;
};

struct DeviceEntry {
  std::string name;
  SANE_Device device;
};

MfpConfig g_config;
bool g_initialised = false;
Session* g_session = nullptr;
std::vector<DeviceEntry> g_devices;
std::vector<const SANE_Device*> g_deviceList;
SANE_Status StatusOfMessage(UINT message) {
  for (const MessageStatus& m : kMessageStatus)
    if (m.message == message) return m.status;
  return SANE_STATUS_IO_ERROR;
}

// The string table lies beside this library (the build folder) or in its
// mfp/ subfolder (the installed layout).
void LoadStrings() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LoadStrings), &info) || !info.dli_fname) return;
  std::string folder = info.dli_fname;
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  for (const char* place : {"/mfpscan.res", "/mfp/mfpscan.res"}) {
    if (HMODULE module = LoadLibraryA((folder + place).c_str())) {
      SetScanStrings(module);
      return;
    }
  }
}

// MFP_COM1 as the process had it before the backend pointed it at a
// device; sane_exit puts it back.
struct SavedVariable {
  bool saved = false;
  bool present = false;
  std::string value;
};
SavedVariable g_savedSlot;

const std::string& SlotVariable() {
  static const std::string name = "MFP_COM" + std::to_string(kPortSlot);
  return name;
}

void UseDevice(const std::string& path) {
  if (!g_savedSlot.saved) {
    const char* value = std::getenv(SlotVariable().c_str());
    g_savedSlot = SavedVariable{true, value != nullptr, value ? value : ""};
  }
  setenv(SlotVariable().c_str(), path.c_str(), 1);
}

void RestoreSlot() {
  if (!g_savedSlot.saved) return;
  if (g_savedSlot.present) setenv(SlotVariable().c_str(), g_savedSlot.value.c_str(), 1);
  else unsetenv(SlotVariable().c_str());
  g_savedSlot = SavedVariable{};
}

// The devices COM1..COM4 stand for, as the platform resolves them, taken
// when the backend starts: while it runs, MFP_COM1 names its current device.
std::string g_comPaths[4];

void TakeComPaths() {
  for (int n = 1; n <= 4; ++n) {
    const std::string variable = "MFP_COM" + std::to_string(n);
    const char* path = std::getenv(variable.c_str());
    g_comPaths[n - 1] = path && *path ? path : "/dev/ttyS" + std::to_string(n - 1);
  }
}

std::string ComPath(int n) { return g_comPaths[n - 1]; }

// A device name as the front end gives it (with or without "mfp:") turned
// into a path; empty when it names nothing this backend knows.
std::string PathOfName(const char* name) {
  std::string n = name ? name : "";
  if (n.rfind(kPrefix, 0) == 0) n.erase(0, std::strlen(kPrefix));
  if (n.size() == 4 && (n.rfind("COM", 0) == 0 || n.rfind("com", 0) == 0) && n[3] >= '1' && n[3] <= '4')
    return ComPath(n[3] - '0');
  if (!n.empty() && n[0] == '/' && n.size() < 4096) return n;
  return {};
}

// The machine's answer to a status request on `path`.
int Probe(const std::string& path, int emptyReads) {
  UseDevice(path);
  g_scanLink.emptyReads = emptyReads;
  const int result = CheckScanner(kPortSlot, g_config.baud);
  g_scanLink.emptyReads = kLinkEmptyReads;
  CloseScanPort();
  return result;
}

void AddDevice(const std::string& name) {
  for (const DeviceEntry& d : g_devices)
    if (d.name == name) return;
  g_devices.push_back(DeviceEntry{name, {}});
}

void FinishWorker(Session* s) {
  if (s->worker.joinable()) s->worker.join();
}

// After a page left half way the machine may still be sending the frame it
// had started; what arrives is read and dropped until the line is quiet, so
// that the next status reply is not mistaken for page data.
void DrainLine(const std::string& path, DWORD baud) {
  UseDevice(path);
  HANDLE port = OpenComPort(kPortSlot, kScanLine);
  if (port == INVALID_HANDLE_VALUE) return;
  g_scanLink.port = port;
  SetBaud(port, baud);
  // Small reads: the port's read limit grows with the bytes asked for.
  BYTE buffer[256];
  constexpr int kDrainReadsMax = 1024;  // 256 KiB: more than any frame
  for (int i = 0; i < kDrainReadsMax; ++i) {
    DWORD got = 0;
    if (ReceiveBytes(port, buffer, sizeof buffer, 0, kScanPace, &got) == kPortFailed || got == 0) break;
  }
  CloseScanPort();
}

// The worker's progress hook runs after every data frame: a cancelled scan
// closes the port there, so the next frame's read fails and ScanOnePage ends.
void OnFrame(void* context, DWORD, DWORD, DWORD) {
  auto* s = static_cast<Session*>(context);
  if (s->cancel) CloseScanPort();
}

void ScanOnWorker(Session* s) {
  const ScanStatus scanned = ScanOnePage(kPortSlot, static_cast<DWORD>(s->values.speed));
  if (scanned != kScanOk) {
    s->result = s->cancel ? SANE_STATUS_CANCELLED : StatusOfMessage(scanned);
    s->abandoned = true;
    return;
  }
  const ScanImage& image = g_scanImage;
  const size_t row = static_cast<size_t>(s->params.bytes_per_line);
  if (image.width != static_cast<DWORD>(s->params.pixels_per_line) ||
      image.height != static_cast<DWORD>(s->params.lines) || image.stride < row) {
    FreeScanImage();
    s->result = SANE_STATUS_IO_ERROR;
    return;
  }
  // Bits past the last pixel of a row are cleared: they are no picture.
  const DWORD spare = static_cast<DWORD>(row) * 8 - image.width;
  const BYTE lastMask = static_cast<BYTE>(0xFF << spare);
  try {
    s->page.resize(row * image.height);
  } catch (const std::bad_alloc&) {
    FreeScanImage();
    s->result = SANE_STATUS_NO_MEM;
    return;
  }
  for (DWORD y = 0; y < image.height; ++y) {
    BYTE* out = s->page.data() + y * row;
    std::memcpy(out, image.bits + static_cast<size_t>(y) * image.stride, row);
    if (row) out[row - 1] &= lastMask;
  }
  FreeScanImage();
  s->result = SANE_STATUS_GOOD;
}

}  // namespace

MFP_EXPORT SANE_Status sane_mfp_init(SANE_Int* version_code, SANE_Auth_Callback) {
  if (version_code) *version_code = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 1);
  g_config = MfpConfig{};
  ReadMfpConfig(&g_config);
  g_portTimeouts = kLinkTimeouts;
  if (g_config.readTimeoutMs) g_portTimeouts.readConstant = g_config.readTimeoutMs;
  g_scanLink.startWaitMs = g_config.startWaitMs;
  g_scanLink.pixelFlavor = kFlavorVanilla;  // 1 = black, as SANE's lineart is
  LoadStrings();
  TakeComPaths();
  g_initialised = true;
  return SANE_STATUS_GOOD;
}

MFP_EXPORT void sane_mfp_close(SANE_Handle handle);

MFP_EXPORT void sane_mfp_exit() {
  if (g_session) sane_mfp_close(g_session);
  g_devices.clear();
  g_deviceList.clear();
  RestoreSlot();
  g_initialised = false;
}

MFP_EXPORT SANE_Status sane_mfp_get_devices(const SANE_Device*** device_list, SANE_Bool local_only) {
  (void)local_only;
  if (!device_list) return SANE_STATUS_INVAL;
  // While a page is scanned the link is busy: the last list stands.
  if (!g_session || g_session->state != State::kScanning) {
    try {
      g_devices.clear();
      for (const std::string& path : g_config.devices) {
        if (Probe(path, kProbeEmptyReads) != kScanNoAnswer) AddDevice(path);
      }
      if (g_config.searchCom) {
        for (int n = 1; n <= 4; ++n) {
          const std::string path = ComPath(n);
          bool listed = false;
          for (const DeviceEntry& d : g_devices) listed = listed || d.name == path;
          if (!listed && Probe(path, kProbeEmptyReads) != kScanNoAnswer) AddDevice("COM" + std::to_string(n));
        }
      }
      g_deviceList.clear();
      g_deviceList.reserve(g_devices.size() + 1);
      for (DeviceEntry& d : g_devices) {
        d.device = SANE_Device{d.name.c_str(), "Tavoro", "Z4100/Z4200", "multi-function peripheral"};
        g_deviceList.push_back(&d.device);
      }
      g_deviceList.push_back(nullptr);
    } catch (const std::bad_alloc&) {
      g_devices.clear();
      g_deviceList.clear();
      return SANE_STATUS_NO_MEM;
    }
  }
  static const SANE_Device* const kNone[] = {nullptr};
  if (g_deviceList.empty()) {
    *device_list = const_cast<const SANE_Device**>(kNone);
    return SANE_STATUS_GOOD;
  }
  *device_list = g_deviceList.data();
  return SANE_STATUS_GOOD;
}

MFP_EXPORT SANE_Status sane_mfp_open(SANE_String_Const name, SANE_Handle* handle) {
  if (!handle || !g_initialised) return SANE_STATUS_INVAL;
  if (g_session) return SANE_STATUS_DEVICE_BUSY;
  std::string path;
  if (!name || !*name) {
    const SANE_Device** list = nullptr;
    sane_mfp_get_devices(&list, SANE_FALSE);
    if (!list[0]) return SANE_STATUS_INVAL;
    path = PathOfName(list[0]->name);
  } else {
    path = PathOfName(name);
  }
  if (path.empty()) return SANE_STATUS_INVAL;
  // The device must exist and open as a serial port; whether the machine
  // answers is learnt when a scan starts.
  UseDevice(path);
  HANDLE port = OpenComPort(kPortSlot, kScanLine);
  if (port == INVALID_HANDLE_VALUE) return SANE_STATUS_INVAL;
  CloseHandle(port);
  auto* s = new (std::nothrow) Session;
  if (!s) return SANE_STATUS_NO_MEM;
  s->path = path;
  s->values.speed = static_cast<SANE_Int>(g_config.baud);
  g_session = s;
  *handle = s;
  return SANE_STATUS_GOOD;
}

MFP_EXPORT void sane_mfp_close(SANE_Handle handle) {
  auto* s = static_cast<Session*>(handle);
  if (!s || s != g_session) return;
  s->cancel = true;
  FinishWorker(s);
  delete s;
  g_session = nullptr;
}

MFP_EXPORT const SANE_Option_Descriptor* sane_mfp_get_option_descriptor(SANE_Handle handle, SANE_Int option) {
  if (!handle || handle != g_session) return nullptr;
  return OptionDescriptor(option);
}

MFP_EXPORT SANE_Status sane_mfp_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                               void* value, SANE_Int* info) {
  auto* s = static_cast<Session*>(handle);
  if (!s || s != g_session) return SANE_STATUS_INVAL;
  if (info) *info = 0;
  if (action == SANE_ACTION_GET_VALUE) return GetOption(s->values, option, value);
  if (action != SANE_ACTION_SET_VALUE) return SANE_STATUS_INVAL;  // nothing is automatic
  if (s->state == State::kScanning || s->state == State::kDelivering) return SANE_STATUS_DEVICE_BUSY;
  return SetOption(&s->values, option, value, info);
}

MFP_EXPORT SANE_Status sane_mfp_get_parameters(SANE_Handle handle, SANE_Parameters* params) {
  auto* s = static_cast<Session*>(handle);
  if (!s || s != g_session || !params) return SANE_STATUS_INVAL;
  const bool scanning = s->state == State::kScanning || s->state == State::kDelivering;
  *params = scanning ? s->params : ParametersOf(s->values);
  return SANE_STATUS_GOOD;
}

MFP_EXPORT SANE_Status sane_mfp_start(SANE_Handle handle) {
  auto* s = static_cast<Session*>(handle);
  if (!s || s != g_session) return SANE_STATUS_INVAL;
  if (s->state == State::kScanning || s->state == State::kDelivering) return SANE_STATUS_DEVICE_BUSY;
  FinishWorker(s);
  s->state = State::kIdle;
  s->page.clear();
  s->delivered = 0;
  s->cancel = false;
  // The flatbed holds one sheet: a batch ends after it.
  if (s->values.source == kSourceFlatbed && s->pageSinceCancel) return SANE_STATUS_NO_DOCS;

  // The status exchange tells a silent machine, a jam and an empty feeder
  // before anything is scanned.
  const DWORD baud = static_cast<DWORD>(s->values.speed);
  if (s->abandoned) DrainLine(s->path, baud);
  s->abandoned = false;
  UseDevice(s->path);
  g_scanLink.emptyReads = kLinkEmptyReads;
  const int check = CheckScanner(kPortSlot, baud);
  const BOOL fed = g_scanLink.adfPending;
  CloseScanPort();
  if (check == kScanNoAnswer) return SANE_STATUS_IO_ERROR;
  if (check == kScanJam) return SANE_STATUS_JAMMED;
  if (s->values.source == kSourceAdf && !fed) return SANE_STATUS_NO_DOCS;

  BuildLinkScanCommand(ChoicesOf(s->values));
  s->params = ParametersOf(s->values);
  g_scanLink.progress = OnFrame;
  g_scanLink.progressContext = s;
  try {
    s->worker = std::thread(ScanOnWorker, s);
  } catch (const std::system_error&) {
    return SANE_STATUS_NO_MEM;
  }
  s->state = State::kScanning;
  return SANE_STATUS_GOOD;
}

MFP_EXPORT SANE_Status sane_mfp_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length) {
  auto* s = static_cast<Session*>(handle);
  if (length) *length = 0;
  if (!s || s != g_session || !data || !length || max_length < 0) return SANE_STATUS_INVAL;
  if (s->cancel) {
    FinishWorker(s);
    s->state = State::kIdle;
    return SANE_STATUS_CANCELLED;
  }
  if (s->state == State::kIdle) return SANE_STATUS_INVAL;
  if (s->state == State::kDone) return SANE_STATUS_EOF;
  if (s->state == State::kScanning) {
    FinishWorker(s);
    if (s->cancel) {
      s->state = State::kIdle;
      return SANE_STATUS_CANCELLED;
    }
    if (s->result != SANE_STATUS_GOOD) {
      s->state = State::kIdle;
      return s->result;
    }
    s->state = State::kDelivering;
    s->pageSinceCancel = true;
  }
  const size_t left = s->page.size() - s->delivered;
  if (left == 0) {
    s->state = State::kDone;
    return SANE_STATUS_EOF;
  }
  const size_t n = left < static_cast<size_t>(max_length) ? left : static_cast<size_t>(max_length);
  std::memcpy(data, s->page.data() + s->delivered, n);
  s->delivered += n;
  *length = static_cast<SANE_Int>(n);
  return SANE_STATUS_GOOD;
}

// Front ends call this from signal handlers too: it only raises the flag;
// the worker stops at the next frame and the next read or start waits for it.
MFP_EXPORT void sane_mfp_cancel(SANE_Handle handle) {
  auto* s = static_cast<Session*>(handle);
  if (!s || s != g_session) return;
  s->cancel = true;
  s->pageSinceCancel = false;
}

MFP_EXPORT SANE_Status sane_mfp_set_io_mode(SANE_Handle handle, SANE_Bool non_blocking) {
  if (!handle || handle != g_session) return SANE_STATUS_INVAL;
  return non_blocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

MFP_EXPORT SANE_Status sane_mfp_get_select_fd(SANE_Handle handle, SANE_Int* fd) {
  (void)fd;
  if (!handle || handle != g_session) return SANE_STATUS_INVAL;
  return SANE_STATUS_UNSUPPORTED;
}
