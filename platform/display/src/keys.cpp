/*
 * Translates GDK key values into the window system's virtual-key codes for the GTK display's key
 * events. Letters, digits, keypad digits and function keys get their code from their place in a
 * range, and every other key goes through a fixed table.
 */
#include "keys.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

namespace mfp::display {
namespace {

struct KeyPair {
  unsigned keyval;
  UINT vk;
};

// Several GDK keys share one code: left and right Shift, Control and Alt, Tab and ISO_Left_Tab,
// Return and the keypad Enter, each keypad navigation key and its main-block twin, and plus and
// equal.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, 0x08}, {GDK_KEY_Tab, 0x09},       {GDK_KEY_ISO_Left_Tab, 0x09}, {GDK_KEY_Return, 0x0D},
    {GDK_KEY_KP_Enter, 0x0D},  {GDK_KEY_Shift_L, 0x10},   {GDK_KEY_Shift_R, 0x10},      {GDK_KEY_Control_L, 0x11},
    {GDK_KEY_Control_R, 0x11}, {GDK_KEY_Alt_L, 0x12},     {GDK_KEY_Alt_R, 0x12},        {GDK_KEY_Pause, 0x13},
    {GDK_KEY_Caps_Lock, 0x14}, {GDK_KEY_Escape, 0x1B},    {GDK_KEY_space, 0x20},        {GDK_KEY_Page_Up, 0x21},
    {GDK_KEY_Page_Down, 0x22}, {GDK_KEY_End, 0x23},       {GDK_KEY_Home, 0x24},         {GDK_KEY_Left, 0x25},
    {GDK_KEY_Up, 0x26},        {GDK_KEY_Right, 0x27},     {GDK_KEY_Down, 0x28},         {GDK_KEY_Insert, 0x2D},
    {GDK_KEY_Delete, 0x2E},    {GDK_KEY_KP_Home, 0x24},   {GDK_KEY_KP_End, 0x23},       {GDK_KEY_KP_Left, 0x25},
    {GDK_KEY_KP_Up, 0x26},     {GDK_KEY_KP_Right, 0x27},  {GDK_KEY_KP_Down, 0x28},      {GDK_KEY_KP_Page_Up, 0x21},
    {GDK_KEY_KP_Page_Down, 0x22}, {GDK_KEY_KP_Delete, 0x2E}, {GDK_KEY_KP_Insert, 0x2D}, {GDK_KEY_Menu, 0x5D},
    {GDK_KEY_Num_Lock, 0x90},  {GDK_KEY_Scroll_Lock, 0x91}, {GDK_KEY_minus, 0xBD},      {GDK_KEY_plus, 0xBB},
    {GDK_KEY_equal, 0xBB},     {GDK_KEY_comma, 0xBC},     {GDK_KEY_period, 0xBE},       {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Subtract, 0x6D}, {GDK_KEY_KP_Multiply, 0x6A}, {GDK_KEY_KP_Divide, 0x6F},
};

}  // namespace

UINT VirtualKeyOf(unsigned keyval) {
  // Upper-casing first gives a and A one code: GDK_KEY_a and GDK_KEY_A both answer 'A' (0x41).
  const unsigned upper = gdk_keyval_to_upper(keyval);
  if (upper >= GDK_KEY_A && upper <= GDK_KEY_Z) return 'A' + (upper - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  // Keypad digits count up from 0x60 and function keys from 0x70, so GDK_KEY_KP_3 gives 0x63 and
  // GDK_KEY_F5 gives 0x74.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return 0x60 + (keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return 0x70 + (keyval - GDK_KEY_F1);
  for (const KeyPair& k : kKeys)
    if (k.keyval == keyval) return k.vk;
  return 0;
}

}  // namespace mfp::display
