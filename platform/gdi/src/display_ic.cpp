// Device contexts and information contexts for the screen ("DISPLAY"): the
// stand-in screen's pixels, whose capabilities (GetDeviceCaps) are the
// screen's size, resolution and depth.
#include <cairo.h>

#include <cstring>
#include <string>

#include "gdi/printdc.h"
#include "gdi/surface.h"
#include "win/error.h"

namespace mfp::gdi {
namespace {

cairo_surface_t* Screen() {
  static cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  return screen;
}

bool IsDisplay(std::u16string_view name) {
  if (name.size() != 7) return false;
  const char* want = "DISPLAY";
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != static_cast<char16_t>(want[i])) return false;
  }
  return true;
}

std::u16string WidenAscii(const char* text) {
  std::u16string out;
  for (; text && *text; ++text) out.push_back(static_cast<unsigned char>(*text));
  return out;
}

HDC DisplayDc() {
  return CreateSurfaceDC(Screen(), POINT{0, 0}, RECT{0, 0, kScreenWidth, kScreenHeight});
}

}  // namespace

bool IsDisplayDevice(LPCWSTR driver, LPCWSTR device) {
  return (driver && IsDisplay(driver)) || (!driver && device && IsDisplay(device));
}

}  // namespace mfp::gdi

using namespace mfp::gdi;

// "DISPLAY" (as the driver, or as the device with no driver) is the screen;
// any other name is a printer of the store, as CreateDCW takes it.
extern "C" HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode) {
  if (IsDisplayDevice(driver, device)) return DisplayDc();
  return CreateDCW(driver, device, port, devmode);
}

extern "C" HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA*) {
  const std::u16string d = WidenAscii(driver), v = WidenAscii(device), p = WidenAscii(port);
  if (IsDisplayDevice(driver ? d.c_str() : nullptr, device ? v.c_str() : nullptr)) return DisplayDc();
  // Printer names of this system are ASCII; the ANSI settings record is not
  // taken by printers here.
  return CreateDCW(driver ? d.c_str() : nullptr, device ? v.c_str() : nullptr, port ? p.c_str() : nullptr, nullptr);
}

extern "C" HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* devmode) {
  return CreateICA(driver, device, port, devmode);
}
