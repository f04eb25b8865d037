// Internals of the ports and monitors of the printer store.
#pragma once

#include <string>
#include <string_view>

#include "spool/ports.h"

namespace mfp::spool::detail {

std::string PortPath(std::u16string_view name);
std::string MonitorPath(std::u16string_view name);
bool ReadPort(const std::string& path, PortSetup& out);
bool ReadMonitor(const std::string& path, MonitorSetup& out);

// Names compare as the store's keys do: ASCII letters without regard to case.
bool SameName(std::u16string_view a, std::u16string_view b);

// The port each printer of the store prints to.
struct PrinterPort {
  std::u16string printer;
  std::u16string port;
};
std::vector<PrinterPort> PrinterPorts();

}  // namespace mfp::spool::detail
