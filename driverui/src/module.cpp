// The library's module handle, kept for loading the data file's resources.
#include "win/types.h"

namespace pxlui {
HINSTANCE g_module = nullptr;
}  // namespace pxlui
