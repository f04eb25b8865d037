// The resource module the settings pages and dialogs come from.
#include "settingsui/settingsui.h"

namespace {
HINSTANCE g_module = nullptr;
}

void SetSettingsUiResources(HINSTANCE module) { g_module = module; }
HINSTANCE SettingsUiResources() { return g_module; }
