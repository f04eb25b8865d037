// The TWAIN source manager: opens for one application, lists the data
// sources of the sources folder, opens and closes them, relays the
// application's triplets to the source they name and brings the sources'
// notifications (MSG_XFERREADY, MSG_CLOSEDSREQ) back to the application,
// through its registered callback or, failing that, as the answer to its
// next MSG_PROCESSEVENT (its window is woken with a posted WM_NULL).
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "twain/twain.h"
#include "user/messages.h"
#include "win/module.h"
#include "win/windir.h"

namespace {

// The folder name is matched against the entries of the Windows root without regard to case
// (SourcesFolderPath), so "twain_32" on disk is found as well.
constexpr char kSourcesFolder[] = "TWAIN_32";
constexpr char kSourceExtension[] = ".ds";

struct Source {
  std::string path;
  TW_IDENTITY identity{};
};

// One entry for each source opened through MSG_OPENDS, found by the Id the application was given;
// the module stays loaded until MSG_CLOSEDS succeeds.
struct OpenSource {
  TW_UINT32 id = 0;
  HMODULE module = nullptr;
  DSENTRYPROC entry = nullptr;
  TW_CALLBACK callback{};
  bool hasCallback = false;
  std::deque<TW_UINT16> pending;  // notifications waiting for MSG_PROCESSEVENT
};

struct Manager {
  int state = 2;  // 2 loaded, 3 open
  TW_IDENTITY manager{};
  TW_IDENTITY application{};
  HWND window = nullptr;
  // Holds the last failure's condition code until DAT_STATUS reads it or the next application
  // triplet clears it.
  TW_UINT16 condition = TWCC_SUCCESS;
  std::vector<Source> sources;
  size_t next = 0;  // MSG_GETNEXT position
  std::vector<OpenSource> open;
  // Shared by the application and its sources, and starting at 1, so an Id of 0 can mean "not yet
  // assigned" in OpenManager.
  TW_UINT32 nextId = 1;
};

Manager g_manager;

bool HasExtension(const char* name) {
  const size_t n = std::strlen(name);
  // sizeof counts the terminator, so e is 3; a name must be longer than ".ds" itself. For example,
  // "Scan.DS" has n = 7 and compares its last three characters ".DS" without regard to case.
  const size_t e = sizeof kSourceExtension - 1;
  return n > e && strcasecmp(name + n - e, kSourceExtension) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The sources folder and the folders inside it, one level deep.
void CollectSourceFiles(const std::string& folder, int depth, std::vector<std::string>* files) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    // Skips ".", ".." and every other name starting with a dot.
    if (entry->d_name[0] == '.') continue;
    names.push_back(entry->d_name);
  }
  closedir(dir);
  // Sorting fixes the order of the sources regardless of readdir order, and with it which source
  // is the default (the first).
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    if (IsFolder(path)) {
      // Subfolders of subfolders are not searched.
      if (depth == 0) CollectSourceFiles(path, 1, files);
    } else if (HasExtension(name.c_str())) {
      files->push_back(path);
    }
  }
}

std::string SourcesFolderPath() {
  const std::string root = mfp::WindowsRoot();
  DIR* dir = opendir(root.c_str());
  std::string found = root + "/" + kSourcesFolder;
  // If the root cannot be read or has no matching entry, the path with the constant's own casing
  // is still returned.
  if (!dir) return found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, kSourcesFolder) == 0) {
      found = root + "/" + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Asks every source file for its identity; files that are not sources are
// left out.
void FindSources() {
  g_manager.sources.clear();
  std::vector<std::string> files;
  CollectSourceFiles(SourcesFolderPath(), 0, &files);
  for (const std::string& path : files) {
    // Each candidate is loaded only to ask for its identity and is freed again below. Files that
    // fail to load, lack DS_Entry or refuse MSG_GET are left out.
    const HMODULE module = LoadLibraryA(path.c_str());
    if (!module) continue;
    const auto entry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(module, "DS_Entry"));
    Source source{path, {}};
    // The manager's identity is the origin, so it must be filled in before FindSources runs, as
    // OpenManager does.
    if (entry && entry(&g_manager.manager, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source.identity) == TWRC_SUCCESS)
      g_manager.sources.push_back(source);
    FreeLibrary(module);
  }
}

OpenSource* FindOpen(TW_UINT32 id) {
  for (OpenSource& s : g_manager.open)
    if (s.id == id) return &s;
  return nullptr;
}

TW_UINT16 Fail(TW_UINT16 condition) {
  g_manager.condition = condition;
  return TWRC_FAILURE;
}

void CopyText(char* to, const char* from, size_t size) {
  // Copies at most size - 1 bytes and always terminates, so size must be at least 1. For example,
  // "Source" into 4 bytes gives "Sou".
  const size_t n = strnlen(from, size - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

TW_UINT16 OpenManager(TW_IDENTITY* origin, TW_MEMREF data) {
  if (g_manager.state != 2) return Fail(TWCC_SEQERROR);
  if (!origin) return Fail(TWCC_BADPROTOCOL);
  g_manager.manager = TW_IDENTITY{};
  g_manager.manager.Version = {2, 0, TWLG_USA, TWCY_USA, {}};
  CopyText(g_manager.manager.ProductName, "Source Manager", sizeof g_manager.manager.ProductName);
  g_manager.manager.ProtocolMajor = 2;
  g_manager.manager.SupportedGroups = DG_CONTROL | DG_IMAGE;
  // An application arriving with Id 0 gets a fresh Id, written back into its identity.
  if (origin->Id == 0) origin->Id = g_manager.nextId++;
  g_manager.application = *origin;
  // data points to the application's HWND, which Notify wakes with WM_NULL when notifications are
  // queued.
  g_manager.window = data ? *static_cast<HWND*>(data) : nullptr;
  g_manager.state = 3;
  // The folder is scanned again at every open, and enumeration restarts at the first source.
  FindSources();
  g_manager.next = 0;
  return TWRC_SUCCESS;
}

TW_UINT16 CloseManager() {
  if (g_manager.state != 3) return Fail(TWCC_SEQERROR);
  // The manager cannot be closed while any source is still open.
  if (!g_manager.open.empty()) return Fail(TWCC_SEQERROR);
  g_manager.state = 2;
  g_manager.sources.clear();
  g_manager.window = nullptr;
  return TWRC_SUCCESS;
}

const Source* SourceNamed(const TW_IDENTITY& wanted) {
  if (g_manager.sources.empty()) return nullptr;
  // An empty ProductName picks the first source, the same choice as MSG_GETDEFAULT.
  if (wanted.ProductName[0] == '\0') return &g_manager.sources.front();
  for (const Source& s : g_manager.sources)
    if (std::strncmp(s.identity.ProductName, wanted.ProductName, sizeof wanted.ProductName) == 0) return &s;
  return nullptr;
}

TW_UINT16 OpenDataSource(TW_IDENTITY* origin, TW_IDENTITY* identity) {
  const Source* source = SourceNamed(*identity);
  if (!source) return Fail(TWCC_NODS);
  OpenSource open;
  open.module = LoadLibraryA(source->path.c_str());
  if (!open.module) return Fail(TWCC_NODS);
  open.entry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(open.module, "DS_Entry"));
  if (!open.entry) {
    FreeLibrary(open.module);
    return Fail(TWCC_NODS);
  }
  *identity = source->identity;
  identity->Id = g_manager.nextId++;
  open.id = identity->Id;
  // Registered before MSG_OPENDS, so a source that notifies during its own open is found by
  // FindOpen.
  g_manager.open.push_back(open);
  const TW_UINT16 rc = open.entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, identity);
  if (rc != TWRC_SUCCESS) {
    // The source's condition code tells why; it stays loaded until the
    // application closes it, as the source may hold the connection.
    TW_STATUS status{};
    open.entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    g_manager.open.pop_back();
    FreeLibrary(open.module);
    // A source reporting condition 0 is given TWCC_OPERATIONERROR, so the failure still shows in
    // DAT_STATUS.
    g_manager.condition = status.ConditionCode ? status.ConditionCode : TWCC_OPERATIONERROR;
  }
  return rc;
}

TW_UINT16 CloseDataSource(TW_IDENTITY* origin, TW_IDENTITY* identity) {
  auto it = std::find_if(g_manager.open.begin(), g_manager.open.end(),
                         [&](const OpenSource& s) { return s.id == identity->Id; });
  if (it == g_manager.open.end()) return Fail(TWCC_NODS);
  const TW_UINT16 rc = it->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, identity);
  // A refused close keeps the source registered and loaded, and the source's own code is returned.
  if (rc != TWRC_SUCCESS) return rc;
  // The handle is copied first because erase invalidates the iterator.
  const HMODULE module = it->module;
  g_manager.open.erase(it);
  FreeLibrary(module);
  return TWRC_SUCCESS;
}

TW_UINT16 ManagerIdentity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity) {
  if (g_manager.state != 3) return Fail(TWCC_SEQERROR);
  if (!identity) return Fail(TWCC_BADPROTOCOL);
  switch (msg) {
    // GETFIRST rewinds and then shares GETNEXT. For example, with two sources: GETFIRST gives 0,
    // GETNEXT gives 1, then GETNEXT answers TWRC_ENDOFLIST.
    case MSG_GETFIRST:
      g_manager.next = 0;
      [[fallthrough]];
    case MSG_GETNEXT:
      if (g_manager.next >= g_manager.sources.size()) return TWRC_ENDOFLIST;
      *identity = g_manager.sources[g_manager.next++].identity;
      return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
    case MSG_USERSELECT:
      // No chooser window: the default is the first source found.
      if (g_manager.sources.empty()) return Fail(TWCC_NODS);
      *identity = g_manager.sources.front().identity;
      return TWRC_SUCCESS;
    case MSG_OPENDS: return OpenDataSource(origin, identity);
    case MSG_CLOSEDS: return CloseDataSource(origin, identity);
    default: return Fail(TWCC_BADPROTOCOL);
  }
}

// A source's notification for the application.
TW_UINT16 Notify(TW_IDENTITY* source, TW_UINT16 msg) {
  if (!source) return Fail(TWCC_BADPROTOCOL);
  OpenSource* open = FindOpen(source->Id);
  if (!open) return Fail(TWCC_NODS);
  // Only these three notifications are accepted from a source.
  if (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ && msg != MSG_CLOSEDSOK) return Fail(TWCC_BADPROTOCOL);
  if (open->hasCallback) {
    open->callback.CallBackProc(source, &g_manager.application, DG_CONTROL, DAT_NULL, msg, nullptr);
  } else {
    // Without a callback, the notification waits for the application's next MSG_PROCESSEVENT to
    // this source.
    open->pending.push_back(msg);
    if (g_manager.window) PostMessageA(g_manager.window, WM_NULL, 0, 0);
  }
  return TWRC_SUCCESS;
}

TW_UINT16 Relay(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                TW_MEMREF data) {
  OpenSource* open = FindOpen(dest->Id);
  if (!open) return Fail(TWCC_BADDEST);
  // Callback registration is kept by the manager and never reaches the source. A null CallBackProc
  // unregisters, sending notifications back to the queue.
  if (dg == DG_CONTROL && dat == DAT_CALLBACK) {
    if (msg != MSG_REGISTER_CALLBACK || !data) return Fail(TWCC_BADPROTOCOL);
    open->callback = *static_cast<TW_CALLBACK*>(data);
    open->hasCallback = open->callback.CallBackProc != nullptr;
    return TWRC_SUCCESS;
  }
  const DSENTRYPROC entry = open->entry;
  if (dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT && data) {
    auto* event = static_cast<TW_EVENT*>(data);
    TW_UINT16 rc = entry(origin, dg, dat, msg, data);
    open = FindOpen(dest->Id);  // the source may have been closed meanwhile
    // One queued notification is handed out per call, and only when the source did not claim the
    // event. For example, with [XFERREADY, CLOSEDSREQ] queued and TWRC_NOTDSEVENT, this call
    // answers XFERREADY with TWRC_DSEVENT and the next call answers CLOSEDSREQ.
    if (open && !open->pending.empty() && (rc == TWRC_NOTDSEVENT || event->TWMessage == MSG_NULL)) {
      event->TWMessage = open->pending.front();
      open->pending.pop_front();
      rc = TWRC_DSEVENT;
    }
    return rc;
  }
  return entry(origin, dg, dat, msg, data);
}

}  // namespace

extern "C" UINT TwainSourcesFolder(LPSTR buffer, UINT size) {
  const std::string path = SourcesFolderPath();
  // The buffer must hold the path plus its terminator; a 20-character path needs size of at least
  // 21. The return value is the length without the terminator, or 0 on failure.
  if (!buffer || path.size() + 1 > size) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<UINT>(path.size());
}

extern "C" TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               TW_MEMREF data) {
  // DAT_NULL triplets come from sources, with the source as origin, and are handled in any state.
  if (dg == DG_CONTROL && dat == DAT_NULL) return Notify(origin, msg);
  if (dest) {
    if (g_manager.state != 3) return Fail(TWCC_SEQERROR);
    // Cleared before relaying, so DAT_STATUS afterwards reports only this triplet's outcome.
    g_manager.condition = TWCC_SUCCESS;
    return Relay(origin, dest, dg, dat, msg, data);
  }
  if (dg != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
  if (dat == DAT_STATUS) {
    if (msg != MSG_GET || !data) return Fail(TWCC_BADPROTOCOL);
    static_cast<TW_STATUS*>(data)->ConditionCode = g_manager.condition;
    // Reading the status clears it; a second read gives TWCC_SUCCESS.
    g_manager.condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  g_manager.condition = TWCC_SUCCESS;
  if (dat == DAT_PARENT) {
    if (msg == MSG_OPENDSM) return OpenManager(origin, data);
    if (msg == MSG_CLOSEDSM) return CloseManager();
    return Fail(TWCC_BADPROTOCOL);
  }
  // data must point to a TW_IDENTITY; a null pointer fails with TWCC_BADPROTOCOL once the manager
  // is open.
  if (dat == DAT_IDENTITY) return ManagerIdentity(origin, msg, static_cast<TW_IDENTITY*>(data));
  return Fail(TWCC_BADPROTOCOL);
}
