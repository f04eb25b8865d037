/*
 * Loads strings by id from the selected module and keeps each one cached until the module changes.
 */
#include "setuplink/texts.h"

#include <map>
#include <string>

#include "win/module.h"

namespace {

HINSTANCE g_module = nullptr;
std::map<UINT, std::string> g_texts;  // loaded once per id

}  // namespace

void SetLinkResources(HINSTANCE module) {
  g_module = module;
  // Emptying the cache makes later lookups come from the new module.
  g_texts.clear();
}

HINSTANCE LinkResources() { return g_module; }

LPCSTR LinkText(UINT id) {
  auto found = g_texts.find(id);
  if (found == g_texts.end()) {
    char buffer[512];
    const int length = LoadStringA(g_module, id, buffer, sizeof buffer);
    // An id the module lacks is cached as an empty string too. The returned pointer stays valid
    // until SetLinkResources clears the map.
    found = g_texts.emplace(id, length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string()).first;
  }
  return found->second.c_str();
}
