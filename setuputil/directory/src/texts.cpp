/*
 * Loads the utility's interface texts from a resource module and caches them by id.
 * SelectSetupResources looks for a resource library beside the executable and passes it, or null,
 * to SetSetupResources. SetSetupResources resets the cache, hands the module to the link layer and
 * turns double-byte mode on when the module has a non-empty IDS_DOUBLE_BYTE text.
 */
#include "setupdir/texts.h"

#include <map>
#include <string>

#include "setupdir/dial_text.h"
#include "setuplink/feedback.h"
#include "setuplink/texts.h"
#include "win/file.h"
#include "win/module.h"

namespace {

HINSTANCE g_resources = nullptr;
// Map entries stay put until the next module change, so the pointers SetupText returns remain
// valid until then.
std::map<UINT, std::string> g_cache;

std::string LoadText(UINT id) {
  char buffer[1024];
  const int length = LoadStringA(g_resources, id, buffer, sizeof buffer);
  // A missing string gives empty text rather than a failure.
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

}  // namespace

void SetSetupResources(HINSTANCE module) {
  g_resources = module;
  // Cleared because the cached texts came from the previous module.
  g_cache.clear();
  SetLinkResources(module);
  g_doubleByteMode = !LoadText(IDS_DOUBLE_BYTE).empty();
}

void SelectSetupResources() {
  char path[260];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  HINSTANCE module = nullptr;
  // A path that fills the whole buffer may be truncated, so it is not used and no library is
  // loaded.
  if (length > 0 && length < sizeof path) {
    std::string library(path, length);
    // Only '/' counts as a separator; without one, the library name is used on its own.
    const size_t slash = library.find_last_of('/');
    library = (slash == std::string::npos ? std::string() : library.substr(0, slash + 1)) + "KORDARIMO.DLL";
    // Only a file that is there is loaded; a missing library is no error.
    HANDLE probe = CreateFileA(library.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
      CloseHandle(probe);
      module = LoadLibraryA(library.c_str());
    }
  }
  SetSetupResources(module);
}

LPCSTR SetupText(UINT id) {
  auto found = g_cache.find(id);
  // The first request for an id loads the text and stores it.
  if (found == g_cache.end()) found = g_cache.emplace(id, LoadText(id)).first;
  return found->second.c_str();
}

int ShowSetupMessage(HWND owner, UINT textId, UINT type) {
  return ShowMessage(owner, SetupText(textId), SetupText(IDS_CAPTION), type);
}
