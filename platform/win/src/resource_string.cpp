// String resources: block (id / 16) + 1 of type RT_STRING holds sixteen
// length-prefixed UTF-16 strings, the (id % 16)-th being string id.
#include <bit>
#include <cstring>

#include "module_internal.h"
#include "win/error.h"
#include "win/resource_file.h"

namespace mfp {
namespace {
static_assert(std::endian::native == std::endian::little,
              "LoadStringW hands out the module's little-endian UTF-16 in place");

// Finds string `id`; false with the last error set when it does not exist.
// Blocks were checked when the module was loaded, so walking them stays
// inside the block.
bool FindString(HINSTANCE module, UINT id, const char16_t** text, std::size_t* length);

}  // namespace
}  // namespace mfp

using namespace mfp;

extern "C" int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size) {
  if (!buffer || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* text = nullptr;
  std::size_t length = 0;
  if (!FindString(module, id, &text, &length)) {
    if (size > 0) buffer[0] = 0;
    return 0;
  }
  if (size == 0) {
    const LPCWSTR view = text;
    std::memcpy(buffer, &view, sizeof view);
    return static_cast<int>(length);
  }
  const std::size_t n = length < static_cast<std::size_t>(size) - 1 ? length : static_cast<std::size_t>(size) - 1;
  std::memcpy(buffer, text, n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<int>(n);
}

extern "C" int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* text = nullptr;
  std::size_t length = 0;
  if (!FindString(module, id, &text, &length)) {
    buffer[0] = 0;
    return 0;
  }
  const std::string ansi = Utf16ToAnsi(text, length);
  const std::size_t n = ansi.size() < static_cast<std::size_t>(size) - 1 ? ansi.size() : static_cast<std::size_t>(size) - 1;
  std::memcpy(buffer, ansi.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

namespace mfp {
namespace {

static_assert(std::endian::native == std::endian::little,
              "LoadStringW hands out the module's little-endian UTF-16 in place");

// Finds string `id`; false with the last error set when it does not exist.
// Blocks were checked when the module was loaded, so walking them stays
// inside the block.
bool FindString(HINSTANCE module, UINT id, const char16_t** text, std::size_t* length) {
  if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  const ResModuleData* data = ResourcesOf(module);
  if (!data) return false;
  const ResEntry* e = FindEntry(data, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1));
  if (!e) return false;
  std::size_t at = 0;
  for (UINT k = 0; k < (id & 15); ++k) at += 2 + 2 * resfile::Get16(e->data + at);
  const std::size_t n = resfile::Get16(e->data + at);
  if (n == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  *text = reinterpret_cast<const char16_t*>(e->data + at + 2);
  *length = n;
  return true;
}

}  // namespace
}  // namespace mfp
