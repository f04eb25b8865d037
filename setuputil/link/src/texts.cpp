#include "setuplink/texts.h"

namespace {

struct TextEntry {
  UINT id;
  LPCSTR text;
};

constexpr TextEntry kTexts[] = {
    {kTextCaption, "Local Setup - RIMO"},
    {kTextReady, "Local Setup"},
    {60, "COM1"},
    {61, "COM2"},
    {62, "COM3"},
    {63, "COM4"},
    {kTextBaud19200, "19200"},
    {kTextBaud38400, "38400"},
    {kTextPortError, "Error opening com port !"},
    {kTextTransferError, "Error reading/writing machine data!"},
    {kTextGetOneTouch, "Get one touch"},
    {kTextGetSpeedDial, "Get speed dial"},
    {kTextGetSettings, "Get SW/Sram"},
    {kTextSetOneTouch, "Set one touch"},
    {kTextSetSpeedDial, "Set speed dial"},
    {kTextSetSettings, "Set SW/Sram"},
};

}  // namespace

LPCSTR LinkText(UINT id) {
  for (const TextEntry& e : kTexts) {
    if (e.id == id) return e.text;
  }
  return "";
}
