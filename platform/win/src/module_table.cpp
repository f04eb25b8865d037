// The module table: resource modules read whole into memory, code modules
// opened with dlopen, both behind one reference-counted handle.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "module_internal.h"
#include "win/error.h"
#include "win/resource_file.h"

namespace mfp {
namespace {

enum class Kind { Resource, Code, Program };

struct Module {
  Kind kind = Kind::Resource;
  std::string path;         // canonical file path
  int refs = 0;
  bool pinned = false;
  void* dl = nullptr;       // code modules
  std::unique_ptr<ResModuleData> res;  // own (resource) or companion (code, program)
  bool companionTried = false;
};

using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// The loader's lock is recursive because DllMain may load other modules.
std::recursive_mutex g_lock;
std::map<Module*, std::unique_ptr<Module>> g_modules;
Module* g_program = nullptr;

HMODULE HandleOf(Module* m) { return reinterpret_cast<HMODULE>(m); }

Module* Live(HMODULE handle) {
  auto it = g_modules.find(reinterpret_cast<Module*>(handle));
  return it == g_modules.end() ? nullptr : it->second.get();
}

Module* FindByPath(const std::string& path) {
  for (auto& [key, m] : g_modules)
    if (m->path == path) return key;
  return nullptr;
}

std::string ProgramPath() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

Module* Program() {
  if (!g_program) {
    auto m = std::make_unique<Module>();
    m->kind = Kind::Program;
    m->path = Canonical(ProgramPath());
    m->refs = 1;
    m->pinned = true;
    g_program = m.get();
    g_modules.emplace(g_program, std::move(m));
  }
  return g_program;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Turns a Windows-style name into a file to open: backslashes become
// slashes; a bare file name is looked for beside the program, then in the
// current folder. Empty when nothing is found (dlopen may still know it).
std::string Resolve(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.find('/') != std::string::npos) return Exists(name) ? Canonical(name) : std::string();
  for (const std::string& folder : {FolderOf(ProgramPath()), std::string(".")}) {
    const std::string candidate = folder + "/" + name;
    if (Exists(candidate)) return Canonical(candidate);
  }
  return {};
}

}  // namespace

// The companion resource file of a code module or the program.
std::string CompanionPath(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const auto so = name.find(".so"); so != std::string::npos && so > 0) name.erase(so);
  else if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return folder + "/" + name + ".res";
}

namespace {

// Reads `size` bytes at `at`; false when the file holds fewer.
bool ReadAt(int fd, std::uint64_t at, void* out, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(out);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, p + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Checks a shared object's ELF header, program header table, every loaded
// segment and the section header table against the file's size before the
// system loader maps it: a truncated file would otherwise be mapped past
// its end and fault when touched.
bool ElfExtentsFit(int fd, std::uint64_t fileSize) {
  std::uint8_t h[64] = {};
  if (fileSize < 52 || !ReadAt(fd, 0, h, fileSize < 64 ? 52 : 64)) return false;
  if (std::memcmp(h, "\x7f" "ELF", 4) != 0) return false;
  const bool wide = h[4] == 2;
  const bool big = h[5] == 2;
  if ((h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) return false;
  auto get = [big](const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{p[big ? bytes - 1 - i : i]} << (8 * i);
    return v;
  };
  const int word = wide ? 8 : 4;
  const std::uint64_t headerSize = wide ? 64 : 52;
  if (fileSize < headerSize) return false;
  const std::uint64_t phoff = get(h + (wide ? 32 : 28), word);
  const std::uint64_t shoff = get(h + (wide ? 40 : 32), word);
  const std::uint8_t* sizes = h + (wide ? 54 : 42);
  const std::uint64_t phentsize = get(sizes, 2), phnum = get(sizes + 2, 2);
  const std::uint64_t shentsize = get(sizes + 4, 2), shnum = get(sizes + 6, 2);
  // A table must lie wholly inside the file (sizes are at most 16 bits, so
  // these sums cannot overflow once the offsets are below the file size).
  auto tableFits = [fileSize](std::uint64_t at, std::uint64_t count, std::uint64_t entry) {
    return at <= fileSize && count * entry <= fileSize - at;
  };
  const std::uint64_t phMin = wide ? 56 : 32;
  if (phnum == 0 || phentsize < phMin || !tableFits(phoff, phnum, phentsize)) return false;
  // A count of zero with a table present keeps the real count in entry 0.
  if (shoff != 0 && (shentsize < (wide ? 64u : 40u) || !tableFits(shoff, shnum ? shnum : 1, shentsize))) return false;
  std::vector<std::uint8_t> table(static_cast<std::size_t>(phnum * phentsize));
  if (!ReadAt(fd, phoff, table.data(), table.size())) return false;
  for (std::uint64_t i = 0; i < phnum; ++i) {
    const std::uint8_t* ph = table.data() + i * phentsize;
    constexpr std::uint64_t kLoad = 1;
    if (get(ph, 4) != kLoad) continue;
    const std::uint64_t offset = get(ph + (wide ? 8 : 4), word);
    const std::uint64_t fileBytes = get(ph + (wide ? 32 : 16), word);
    if (offset > fileSize || fileBytes > fileSize - offset) return false;
  }
  return true;
}

void CloseModule(Module* m) {
  if (m->kind == Kind::Code && m->dl) {
    if (auto entry = reinterpret_cast<DllMainFn>(dlsym(m->dl, "DllMain")))
      entry(HandleOf(m), DLL_PROCESS_DETACH, nullptr);
    dlclose(m->dl);
  }
  g_modules.erase(m);
}

DWORD ErrorForOpen(ResLoadResult r) {
  switch (r) {
    case ResLoadResult::NotFound: return ERROR_MOD_NOT_FOUND;
    case ResLoadResult::AccessDenied: return ERROR_ACCESS_DENIED;
    case ResLoadResult::NoMemory: return ERROR_NOT_ENOUGH_MEMORY;
    case ResLoadResult::CannotOpen: return ERROR_MOD_NOT_FOUND;
    default: return ERROR_BAD_EXE_FORMAT;
  }
}

HMODULE OpenCode(const std::string& path, const std::string& request) {
  void* dl = dlopen(path.empty() ? request.c_str() : path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    // A missing file or a missing dependency is "not found"; anything else
    // is a file that is not a loadable module.
    const char* why = dlerror();
    const bool missing = path.empty() || (why && std::strstr(why, "cannot open shared object file"));
    SetLastError(missing ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  std::string canonical = path;
  if (canonical.empty()) {
    // Found on dlopen's own search path: ask where it came from.
    link_map* map = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) canonical = Canonical(map->l_name);
    else canonical = request;
  }
  if (Module* known = FindByPath(canonical)) {
    dlclose(dl);  // dlopen counted its own reference; ours is on the record
    ++known->refs;
    return HandleOf(known);
  }
  auto m = std::make_unique<Module>();
  m->kind = Kind::Code;
  m->path = canonical;
  m->refs = 1;
  m->dl = dl;
  Module* raw = m.get();
  g_modules.emplace(raw, std::move(m));
  if (auto entry = reinterpret_cast<DllMainFn>(dlsym(dl, "DllMain"))) {
    if (!entry(HandleOf(raw), DLL_PROCESS_ATTACH, nullptr)) {
      g_modules.erase(raw);
      dlclose(dl);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  return HandleOf(raw);
}

HMODULE LoadModuleImpl(const std::string& request) {
  if (request.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  const std::string path = Resolve(request);
  if (!path.empty()) {
    if (Module* known = FindByPath(path)) {
      ++known->refs;
      return HandleOf(known);
    }
    // Non-blocking, so that a named pipe or device cannot hold the loader.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return nullptr;
    }
    std::uint8_t head[8] = {};
    ssize_t got = 0;
    while (got < 8) {
      const ssize_t n = read(fd, head + got, static_cast<std::size_t>(8 - got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    // Only a shared object whose headers and segments all lie inside the
    // file goes to dlopen; a truncated one is refused here.
    const bool elf = got >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0;
    const bool elfFits = elf && ElfExtentsFit(fd, static_cast<std::uint64_t>(st.st_size));
    close(fd);
    if (got == 8 && std::memcmp(head, resfile::kMagic, 8) == 0) {
      auto data = std::make_unique<ResModuleData>();
      const ResLoadResult r = LoadResourceModuleFile(path, data.get());
      if (r != ResLoadResult::Ok) {
        SetLastError(ErrorForOpen(r));
        return nullptr;
      }
      auto m = std::make_unique<Module>();
      m->kind = Kind::Resource;
      m->path = path;
      m->refs = 1;
      m->res = std::move(data);
      Module* raw = m.get();
      g_modules.emplace(raw, std::move(m));
      return HandleOf(raw);
    }
    // Only shared objects go to dlopen; any other file is not a module.
    if (!elfFits) {
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return nullptr;
    }
    return OpenCode(path, request);
  }
  // Not a file we can see: perhaps a library dlopen finds on its own path.
  if (request.find('/') != std::string::npos) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return OpenCode({}, request);
}

// Matches a module against a name given to GetModuleHandle: the full path,
// the file name, or the file name without its extension (case-insensitive).
bool NameMatches(const Module& m, std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name == m.path) return true;
  if (name.find('/') != std::string::npos) return Canonical(name) == m.path;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
  };
  const std::string file = lower(m.path.substr(m.path.rfind('/') + 1));
  const std::string want = lower(name);
  if (file == want) return true;
  const auto dot = file.find('.');
  return dot != std::string::npos && file.substr(0, dot) == want;
}

HMODULE ByNameImpl(const std::string& name) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  for (auto& [key, m] : g_modules)
    if (m->kind != Kind::Program && NameMatches(*m, name)) return HandleOf(key);
  if (NameMatches(*Program(), name)) return HandleOf(Program());
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

}  // namespace

const ResModuleData* ResourcesOf(HMODULE handle) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Module* m = handle ? Live(handle) : Program();
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (m->kind != Kind::Resource && !m->companionTried) {
    m->companionTried = true;
    auto data = std::make_unique<ResModuleData>();
    if (LoadResourceModuleFile(CompanionPath(m->path), data.get()) == ResLoadResult::Ok) m->res = std::move(data);
  }
  if (!m->res) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return m->res.get();
}

HMODULE LoadModule(const std::string& request) { return LoadModuleImpl(request); }

HMODULE ModuleByName(const std::string& name) { return ByNameImpl(name); }

HMODULE ProgramModule() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  return HandleOf(Program());
}

BOOL ReleaseModule(HMODULE module) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Module* m = Live(module);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->pinned) return TRUE;
  if (--m->refs == 0) CloseModule(m);
  return TRUE;
}

FARPROC ModuleProc(HMODULE module, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Module* m = module ? Live(module) : Program();
  if (!m || !name) {
    SetLastError(m ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* sym = nullptr;
  if (m->kind == Kind::Code) sym = dlsym(m->dl, name);
  else if (m->kind == Kind::Program) sym = dlsym(RTLD_DEFAULT, name);
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

BOOL ModuleHandleEx(DWORD flags, const std::string* name, const void* address, HMODULE* module) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  HMODULE found = nullptr;
  if (address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return FALSE;
    }
    const std::string path = Canonical(info.dli_fname);
    if (Module* known = FindByPath(path)) {
      found = HandleOf(known);
    } else if (path == Program()->path) {
      found = HandleOf(Program());
    } else {
      // A shared object the program linked directly: give it a record of
      // its own, holding it open for as long as the record lives.
      void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
      if (!dl) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
      }
      auto m = std::make_unique<Module>();
      m->kind = Kind::Code;
      m->path = path;
      m->refs = (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) ? 1 : 0;
      m->dl = dl;
      Module* raw = m.get();
      g_modules.emplace(raw, std::move(m));
      found = HandleOf(raw);
    }
  } else {
    found = name ? ByNameImpl(*name) : HandleOf(Program());
    if (!found) return FALSE;
  }
  Module* m = Live(found);
  if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) m->pinned = true;
  else if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && m->kind != Kind::Program) ++m->refs;
  *module = found;
  return TRUE;
}

bool ModulePath(HMODULE module, std::string* path) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  Module* m = module ? Live(module) : Program();
  if (!m) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  *path = m->path;
  return true;
}

}  // namespace mfp
