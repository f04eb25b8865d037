// The desktop display on GTK 4: every visible top-level window of the
// window system is a native window whose only content is a drawing area
// showing the window system's own pixels; desktop input is collected while
// GTK runs and handed to the window system afterwards, so window procedures
// never run inside a toolkit callback (apart from painting).
#include <gtk/gtk.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include "keys.h"
#include "user/display.h"
#include "user/user.h"

namespace mfp::display {
namespace {

// One per top-level window that has been shown. It ties the window system's HWND to its GTK
// window, the drawing area that fills it and an input-method context. Create allocates it and
// records it in g_windows, Destroy frees it, and every signal handler receives it as user data.
struct Native {
  HWND hwnd = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  GtkIMContext* im = nullptr;
  int width = 0;
  // The size SetSize last gave the area. Resized and Placed compare against it, so a size that
  // came from the window system is not reported back to it.
  int height = 0;
  // The last press, for telling double clicks.
  guint32 lastPressTime = 0;
  // No pressed button is 0 and the start point lies far from any point in the area, so the first
  // press is never a double click.
  guint lastPressButton = 0;
  double lastPressX = -100;
  double lastPressY = -100;
};

enum class Kind { kMouse, kLeave, kKey, kText, kClose, kActivate, kResize };

// One queued piece of input, with fields shared between kinds. For a mouse event `point` is the
// position, but for a resize it holds the new width and height. `down` is a key's press for a key
// event and the new active state for an activation.
struct Event {
  Kind kind = Kind::kMouse;
  HWND top = nullptr;
  POINT point{0, 0};
  UINT message = 0;
  WPARAM keys = 0;
  int wheel = 0;
  UINT vk = 0;
  bool down = false;
  bool shift = false;
  bool control = false;
  bool alt = false;
  std::string text;
};

// The state every callback shares: the native windows by handle, and the input waiting for Deliver
// in arrival order.
std::map<HWND, Native*> g_windows;
std::deque<Event> g_events;

// Null for a window that was never shown or has been destroyed.
Native* NativeOf(HWND hwnd) {
  auto it = g_windows.find(hwnd);
  return it == g_windows.end() ? nullptr : it->second;
}

void Queue(Event e) { g_events.push_back(std::move(e)); }

// ---- Painting ----------------------------------------------------------------------

void Draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  // Paints the window system's pixels for this window at the area's origin, unscaled. Until those
  // pixels exist, the area is filled light grey.
  auto* n = static_cast<Native*>(data);
  cairo_surface_t* pixels = ui::WindowPixels(n->hwnd);
  if (!pixels) {
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    return;
  }
  cairo_surface_flush(pixels);
  cairo_set_source_surface(cr, pixels, 0, 0);
  // On a scaled (HiDPI) display every pixel becomes a square of pixels:
  // sharp text rather than blurred text.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
}

// GTK reporting the area's size. When it differs from what SetSize set, as after the frame is
// dragged, a kResize event carries the new size to SetWindowPos through Deliver.
void Resized(GtkDrawingArea*, int width, int height, gpointer data) {
  auto* n = static_cast<Native*>(data);
  if (width == n->width && height == n->height) return;
  Event e;
  e.kind = Kind::kResize;
  e.top = n->hwnd;
  e.point = POINT{width, height};
  Queue(e);
}

// ---- Input ----------------------------------------------------------------------------

WPARAM MouseKeys(GdkModifierType state) {
  // Builds a window message's mouse-key flags from GDK modifier state. Only the first and third
  // buttons, shift and control are carried.
  WPARAM keys = 0;
  if (state & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
  if (state & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
  if (state & GDK_SHIFT_MASK) keys |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) keys |= MK_CONTROL;
  return keys;
}

// The event's position in the drawing area's (the window's own) pixels.
bool AreaPoint(Native* n, GdkEvent* event, POINT* out) {
  // The position arrives in surface coordinates, which include the surface transform (such as a
  // client-side frame). Subtracting that transform gives the window widget's coordinates, which
  // are then moved into the area. Fails when the event has no position or the two widgets cannot
  // be related.
  double x = 0, y = 0;
  if (!gdk_event_get_position(event, &x, &y)) return false;
  double sx = 0, sy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(n->window), &sx, &sy);
  double ax = 0, ay = 0;
  if (!gtk_widget_translate_coordinates(n->window, n->area, x - sx, y - sy, &ax, &ay)) return false;
  *out = POINT{static_cast<LONG>(ax), static_cast<LONG>(ay)};
  return true;
}

UINT ButtonMessage(guint button, bool down, bool twice) {
  if (button == GDK_BUTTON_SECONDARY) return down ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
  return down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
}

// Compares this press with the window's last one, using GTK's double-click time and distance, or
// 400 ms and 5 pixels without settings. With those values, presses at 1000 ms and 1300 ms within 5
// pixels make a double click. lastPressTime then becomes 0, so a third press at 1500 ms is 1500 ms
// past it and counts as a first press.
bool IsDoubleClick(Native* n, guint button, guint32 time, double x, double y) {
  GtkSettings* settings = gtk_settings_get_default();
  int interval = 400, distance = 5;
  if (settings) g_object_get(settings, "gtk-double-click-time", &interval, "gtk-double-click-distance", &distance, nullptr);
  const bool twice = button == n->lastPressButton && time - n->lastPressTime <= static_cast<guint32>(interval) &&
                     std::abs(x - n->lastPressX) <= distance && std::abs(y - n->lastPressY) <= distance;
  // A third press starts over.
  n->lastPressTime = twice ? 0 : time;
  n->lastPressButton = button;
  n->lastPressX = x;
  n->lastPressY = y;
  return twice;
}

// The input method sees the key first. A key it takes queues nothing, and any text it produces
// arrives through Committed. Keys with no virtual-key code return FALSE so GTK goes on handling
// them.
gboolean KeyEvent(Native* n, GdkEvent* event) {
  if (n->im && gtk_im_context_filter_keypress(n->im, event)) return TRUE;
  const auto state = gdk_event_get_modifier_state(event);
  Event e;
  e.kind = Kind::kKey;
  e.top = n->hwnd;
  e.vk = VirtualKeyOf(gdk_key_event_get_keyval(event));
  if (!e.vk) return FALSE;
  e.down = gdk_event_get_event_type(event) == GDK_KEY_PRESS;
  e.shift = (state & GDK_SHIFT_MASK) != 0;
  e.control = (state & GDK_CONTROL_MASK) != 0;
  e.alt = (state & GDK_ALT_MASK) != 0;
  Queue(e);
  return TRUE;
}

// Attached to the GTK window. Only presses and releases of the primary and secondary buttons,
// motion and vertical scrolling become mouse events. Returning TRUE ends GTK's handling of the
// event, while FALSE leaves it to GTK.
gboolean Input(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
  auto* n = static_cast<Native*>(data);
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE) return KeyEvent(n, event);
  if (type != GDK_BUTTON_PRESS && type != GDK_BUTTON_RELEASE && type != GDK_MOTION_NOTIFY && type != GDK_SCROLL)
    return FALSE;
  Event e;
  e.kind = Kind::kMouse;
  e.top = n->hwnd;
  if (!AreaPoint(n, event, &e.point)) return FALSE;
  e.keys = MouseKeys(gdk_event_get_modifier_state(event));
  switch (type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
      const guint button = gdk_button_event_get_button(event);
      if (button != GDK_BUTTON_PRIMARY && button != GDK_BUTTON_SECONDARY) return FALSE;
      const bool down = type == GDK_BUTTON_PRESS;
      const bool twice = down && IsDoubleClick(n, button, gdk_event_get_time(event), e.point.x, e.point.y);
      e.message = ButtonMessage(button, down, twice);
      // The state is the one before the event: the pressed button joins it.
      if (down) e.keys |= button == GDK_BUTTON_PRIMARY ? MK_LBUTTON : MK_RBUTTON;
      else e.keys &= ~static_cast<WPARAM>(button == GDK_BUTTON_PRIMARY ? MK_LBUTTON : MK_RBUTTON);
      // A press moves keyboard focus to the area, which is also the input method's client widget.
      if (down) gtk_widget_grab_focus(n->area);
      break;
    }
    case GDK_MOTION_NOTIFY: e.message = WM_MOUSEMOVE; break;
    case GDK_SCROLL: {
      double dx = 0, dy = 0;
      const GdkScrollDirection direction = gdk_scroll_event_get_direction(event);
      // A notch is ±1 and smooth scrolling uses its vertical delta; scrolling with no vertical
      // part is dropped.
      if (direction == GDK_SCROLL_UP) dy = -1;
      else if (direction == GDK_SCROLL_DOWN) dy = 1;
      else if (direction == GDK_SCROLL_SMOOTH) gdk_scroll_event_get_deltas(event, &dx, &dy);
      if (dy == 0) return FALSE;
      e.message = WM_MOUSEWHEEL;
      // One notch is 120 units, with scrolling up positive. GDK_SCROLL_UP (dy −1) gives 120, and a
      // smooth delta of 0.5 downwards gives −60.
      e.wheel = static_cast<int>(-dy * 120);
      break;
    }
    default: return FALSE;
  }
  Queue(e);
  return TRUE;
}

void Left(GtkEventControllerMotion*, gpointer data) {
  Event e;
  e.kind = Kind::kLeave;
  e.top = static_cast<Native*>(data)->hwnd;
  Queue(e);
}

// The input method's finished text in UTF-8; a null text is queued as empty.
void Committed(GtkIMContext*, const char* text, gpointer data) {
  Event e;
  e.kind = Kind::kText;
  e.top = static_cast<Native*>(data)->hwnd;
  e.text = text ? text : "";
  Queue(e);
}

gboolean CloseRequested(GtkWindow*, gpointer data) {
  Event e;
  e.kind = Kind::kClose;
  e.top = static_cast<Native*>(data)->hwnd;
  Queue(e);
  return TRUE;  // the window system decides; the native window goes with its window
}

void ActiveChanged(GObject* window, GParamSpec*, gpointer data) {
  Event e;
  e.kind = Kind::kActivate;
  e.top = static_cast<Native*>(data)->hwnd;
  e.down = gtk_window_is_active(GTK_WINDOW(window));
  Queue(e);
}

// ---- Native windows -------------------------------------------------------------------

Native* Create(HWND hwnd) {
  // Builds the native window with its drawing area, controllers and input-method context, then
  // records it under the handle. Every handler holds `n`, so Destroy destroys the GTK window
  // before freeing `n`.
  auto* n = new Native;
  n->hwnd = hwnd;
  n->window = gtk_window_new();
  n->area = gtk_drawing_area_new();
  gtk_widget_set_focusable(n->area, TRUE);
  gtk_window_set_child(GTK_WINDOW(n->window), n->area);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(n->area), Draw, n, nullptr);
  g_signal_connect(n->area, "resize", G_CALLBACK(Resized), n);

  GtkEventController* legacy = gtk_event_controller_legacy_new();
  g_signal_connect(legacy, "event", G_CALLBACK(Input), n);
  gtk_widget_add_controller(n->window, legacy);
  GtkEventController* motion = gtk_event_controller_motion_new();
  g_signal_connect(motion, "leave", G_CALLBACK(Left), n);
  gtk_widget_add_controller(n->area, motion);

  n->im = gtk_im_multicontext_new();
  gtk_im_context_set_client_widget(n->im, n->area);
  g_signal_connect(n->im, "commit", G_CALLBACK(Committed), n);

  g_signal_connect(n->window, "close-request", G_CALLBACK(CloseRequested), n);
  g_signal_connect(n->window, "notify::is-active", G_CALLBACK(ActiveChanged), n);
  g_windows[hwnd] = n;
  return n;
}

// Removes input already queued for this window so that it is not delivered. The input method lets
// go of the area before its reference is dropped.
void Destroy(Native* n) {
  g_windows.erase(n->hwnd);
  for (auto it = g_events.begin(); it != g_events.end();) it = it->top == n->hwnd ? g_events.erase(it) : it + 1;
  if (n->im) {
    gtk_im_context_set_client_widget(n->im, nullptr);
    g_object_unref(n->im);
  }
  gtk_window_destroy(GTK_WINDOW(n->window));
  delete n;
}

// Sizes below one pixel become one. The frame is resizable only when the window has WS_THICKFRAME.
void SetSize(Native* n, int width, int height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  n->width = width;
  n->height = height;
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(n->area), width);
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(n->area), height);
  gtk_window_set_default_size(GTK_WINDOW(n->window), width, height);
  const LONG style = GetWindowLongW(n->hwnd, GWL_STYLE);
  gtk_window_set_resizable(GTK_WINDOW(n->window), (style & WS_THICKFRAME) != 0);
}

// ---- The host -------------------------------------------------------------------------

void Show(HWND top, HWND owner, bool modal, bool visible) {
  // Hiding keeps the native window for the next show. The first show creates it with the window
  // system's size and title. Every show sets the owner and modality again and presents the window.
  Native* n = NativeOf(top);
  if (!visible) {
    if (n) gtk_widget_set_visible(n->window, FALSE);
    return;
  }
  if (!n) {
    n = Create(top);
    RECT r{};
    GetWindowRect(top, &r);
    SetSize(n, r.right - r.left, r.bottom - r.top);
    char title[512] = {};
    GetWindowTextA(top, title, sizeof title);
    gtk_window_set_title(GTK_WINDOW(n->window), title);
  }
  // Owned windows stay above their owners; modal ones block them.
  Native* o = owner ? NativeOf(GetAncestor(owner, GA_ROOT)) : nullptr;
  // The owner is resolved to its top-level window, whose native window GTK can keep this one
  // above. An owner without one leaves this window unowned.
  gtk_window_set_transient_for(GTK_WINDOW(n->window), o ? GTK_WINDOW(o->window) : nullptr);
  gtk_window_set_modal(GTK_WINDOW(n->window), modal);
  gtk_window_present(GTK_WINDOW(n->window));
}

void Destroyed(HWND top) {
  if (Native* n = NativeOf(top)) Destroy(n);
}

// Only the size is applied; the position stays with GTK.
void Placed(HWND top, RECT rect) {
  Native* n = NativeOf(top);
  if (n && (rect.right - rect.left != n->width || rect.bottom - rect.top != n->height))
    SetSize(n, rect.right - rect.left, rect.bottom - rect.top);
}

void Retitled(HWND top, const char* utf8) {
  if (Native* n = NativeOf(top)) gtk_window_set_title(GTK_WINDOW(n->window), utf8 ? utf8 : "");
}

void Invalidated(HWND top) {
  if (Native* n = NativeOf(top)) gtk_widget_queue_draw(n->area);
}

// Hands the collected input to the window system, oldest first.
void Deliver() {
  // Each event leaves the queue before its handler runs. If a handler makes Deliver run again,
  // that run starts with the next event, not this one.
  while (!g_events.empty()) {
    Event e = std::move(g_events.front());
    g_events.pop_front();
    switch (e.kind) {
      case Kind::kMouse: ui::DesktopMouse(e.top, e.point, e.message, e.keys, e.wheel); break;
      case Kind::kLeave: ui::DesktopMouseLeft(e.top); break;
      case Kind::kKey: ui::DesktopKey(e.top, e.vk, e.down, e.shift, e.control, e.alt); break;
      case Kind::kText: ui::DesktopText(e.top, e.text.c_str()); break;
      case Kind::kClose: ui::DesktopClose(e.top); break;
      case Kind::kActivate: ui::DesktopActivate(e.top, e.down); break;
      case Kind::kResize:
        SetWindowPos(e.top, nullptr, 0, 0, e.point.x, e.point.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
  }
}

// Fires once and its source is then gone, so callers remove the source only while the flag is
// still false.
gboolean TimedOut(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

// A timeout of 0 never blocks, and 0xFFFFFFFF waits without a timer. A 50 ms timeout adds a timer
// and sleeps until input is queued or the timer fires. A timer that did not fire is removed, since
// it points at this function's local flag. Pending work then runs without blocking, and all queued
// input is delivered.
void Wait(DWORD timeoutMs) {
  bool timedOut = timeoutMs == 0;
  guint source = 0;
  if (!timedOut && timeoutMs != 0xFFFFFFFFu) source = g_timeout_add(timeoutMs, TimedOut, &timedOut);
  // Sleeps in the toolkit's loop until input arrives or the time is up.
  while (!timedOut && g_events.empty()) g_main_context_iteration(nullptr, TRUE);
  if (source && !timedOut) g_source_remove(source);
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  Deliver();
}

void SetClipboardText(const char* utf8) {
  GdkDisplay* display = gdk_display_get_default();
  if (display) gdk_clipboard_set_text(gdk_display_get_clipboard(display), utf8 ? utf8 : "");
}

struct ClipboardRead {
  bool done = false;
  bool ok = false;
  std::string text;
};

void TextRead(GObject* clipboard, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<ClipboardRead*>(data);
  char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(clipboard), result, nullptr);
  if (text) {
    read->ok = true;
    read->text = text;
    g_free(text);
  }
  read->done = true;
}

// After a second the first loop stops waiting, but the second still runs until TextRead has been
// called, because TextRead writes into `read` on this stack frame. Answers false with no display,
// a null `utf8` or no text.
bool GetClipboardText(std::string* utf8) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !utf8) return false;
  ClipboardRead read;
  gdk_clipboard_read_text_async(gdk_display_get_clipboard(display), nullptr, TextRead, &read);
  // Another program answers; give it a second at most.
  bool timedOut = false;
  const guint source = g_timeout_add(1000, TimedOut, &timedOut);
  while (!read.done && !timedOut) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(source);
  while (!read.done) g_main_context_iteration(nullptr, TRUE);
  if (read.ok) *utf8 = read.text;
  return read.ok;
}

constexpr ui::DisplayHost kHost{Show, Destroyed, Placed, Retitled, Invalidated, Wait, SetClipboardText,
                                GetClipboardText};

}  // namespace
}  // namespace mfp::display

// The module's one entry: starts GTK on the desktop named by the
// environment; NULL when no desktop can be reached.
extern "C" __attribute__((visibility("default"))) const mfp::ui::DisplayHost* MfpOpenDisplay(void) {
  if (!gtk_init_check()) return nullptr;
  return &mfp::display::kHost;
}
