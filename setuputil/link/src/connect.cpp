/*
 * Opens the numbered COM port, sets its speed and runs the handshake, leaving the open handle in
 * g_port.
 */
#include "setuplink/connect.h"

#include <cstdio>

#include "machinelink/commands.h"
#include "machinelink/port.h"
#include "setuplink/feedback.h"
#include "setuplink/texts.h"

HANDLE Connect(HWND owner, int comNumber, DWORD baud) {
  ClosePort();
  char name[16];
  std::snprintf(name, sizeof name, "COM%d", comNumber);
  HANDLE port = OpenPort(name);
  if (port == INVALID_HANDLE_VALUE) {
    ShowLinkMessage(owner, kTextPortError);
    return INVALID_HANDLE_VALUE;
  }
  g_port = port;
  // A speed or handshake failure closes the port silently, so no half-set-up port stays in g_port.
  if (SetBaud(g_port, baud) != 0 || !Handshake()) {
    ClosePort();
    return INVALID_HANDLE_VALUE;
  }
  return g_port;
}
