// The image adjustment dialog: brightness and contrast, with a sample
// picture drawn through the same tables as the printed images.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dlg_dialogs.h"
#include "gdi/gdi.h"
#include "pages_common.h"
#include "pxlui_ids.h"
#include "user/dialog.h"
#include "user/msgbox.h"
#include "user/paint.h"
#include "user/window.h"
#include "win/module.h"

namespace pxlui {

namespace {

// Both bars share this range. PageUp and PageDown move a bar by an eighth of the range.
constexpr int kMinValue = PXL_LEVEL_MIN, kMaxValue = PXL_LEVEL_MAX, kNeutral = PXL_LEVEL_MIDPOINT;
constexpr int kPageStep = (kMaxValue - kMinValue) / 8;  // 12

// The bases are single-precision values, as are the exponents made from them.
double SingleBase(double base) { return static_cast<double>(static_cast<float>(std::pow(base, 0.02))); }
// The root is raised to the step count and rounded to float again. For example, base 50 with power
// 10 gives about 2.19.
double SingleExponent(double base, int power) {
  return static_cast<double>(static_cast<float>(std::pow(SingleBase(base), power)));
}

}  // namespace

// Neutral keeps the identity table. The maximum maps every non-zero input to 255, and the minimum
// maps everything below 255 to 0.
void BuildBrightnessTable(int brightness, BYTE (&table)[256]) {
  const int b = std::clamp(brightness, kMinValue, kMaxValue);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(i);
  if (b == kNeutral) return;
  if (b == kMaxValue) {
    for (int i = 1; i < 256; ++i) table[i] = 255;
    table[0] = 0;
    return;
  }
  if (b == kMinValue) {
    for (int i = 0; i < 255; ++i) table[i] = 0;
    table[255] = 255;
    return;
  }
  // Above neutral, e is greater than 1 and pow(x, 1/e) lifts the mid-tones; below neutral, e is
  // less than 1 and darkens them. With e about 2.19, input 64 becomes about 135.
  const double e = b > kNeutral ? SingleExponent(50.0, b - kNeutral)
                                : static_cast<double>(static_cast<float>(1.0 / SingleExponent(100.0, kNeutral - b)));
  for (int i = 0; i < 256; ++i) {
    const double v = 255.0 * std::pow(i / 255.0, 1.0 / e);
    table[i] = static_cast<BYTE>(std::clamp(std::trunc(v), 0.0, 255.0));
  }
  // Black and white are pinned, so only the tones between them move.
  table[0] = 0;
  table[255] = 255;
}

void BuildContrastTable(int contrast, BYTE (&table)[256]) {
  // The curve is driven by r = 101 - contrast. A contrast of 50 gives r 51 and leaves the identity
  // table. A contrast of 100 gives r 1, a hard threshold at 128: inputs below it become 1, then
  // entry 0 is reset to 0.
  const int r = std::clamp(101 - contrast, kMinValue, kMaxValue);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(i);
  if (r == 51) return;
  if (r == 1) {
    for (int i = 0; i < 128; ++i) table[i] = 1;
    for (int i = 128; i < 256; ++i) table[i] = 255;
    return;
  }
  const double e = r <= kNeutral ? static_cast<double>(static_cast<float>(1.0 / SingleExponent(100.0, kNeutral - r)))
                                 : SingleExponent(50.0, r - kNeutral);
  // One curve f over the lower half builds the table symmetrically. Lower entries get f+1 and
  // mirrored upper entries get 255-f. With e=1, entry k becomes k+1 and entry 255-k stays 255-k.
  for (int k = 0; k < 128; ++k) {
    const int f = static_cast<int>(std::clamp(std::trunc(128.0 * std::pow(k / 128.0, 1.0 / e)), 0.0, 255.0));
    table[255 - k] = static_cast<BYTE>(255 - f);
    table[k] = static_cast<BYTE>((f + 1) & 0xFF);
  }
  // Entry 0 would be f+1=1 from the loop, so it is reset here, and both ends stay black and white.
  table[0] = 0;
  table[255] = 255;
}

namespace {

// The array holds pairs of control id and help context id, ending in 0,0, in the layout WinHelpW
// takes with HELP_WM_HELP.
constexpr DWORD kAdjustHelp[] = {
    IDC_BRIGHTNESS_LABEL, 7022, IDC_BRIGHTNESS_LOW, 7022, IDC_BRIGHTNESS_HIGH, 7022, IDC_BRIGHTNESS_BAR, 7022,
    IDC_BRIGHTNESS, 7022, IDC_CONTRAST_LABEL, 7025, IDC_CONTRAST_LOW, 7025, IDC_CONTRAST_HIGH, 7025,
    IDC_CONTRAST_BAR, 7025, IDC_CONTRAST, 7025, IDC_SAMPLE, 7002, IDC_SAMPLE_FRAME, 7002, IDC_SAMPLE_LABEL, 7002,
    0, 0};

// The sample picture as stored: a packed bitmap (info header, colour table, bits).
struct Sample {
  // These fields point into the locked resource of the data file and stay valid only while that
  // module stays loaded.
  const BITMAPINFOHEADER* header = nullptr;
  const RGBQUAD* colours = nullptr;
  int colourCount = 0;  // 0 for a 24-bit sample, drawn as it is
  const BYTE* bits = nullptr;
};

// This state lives on ShowImageAdjustDialog's stack for as long as the modal dialog runs, and the
// procedure reaches it through DWLP_USER.
struct AdjustState {
  PAGECONTEXT* context;
  WORD brightness;  // the values at opening, put back on Cancel
  WORD contrast;
  Sample sample;
};

// Finds and checks the sample; FALSE leaves it undrawn.
BOOL LoadSample(HMODULE data, Sample* out) {
  *out = Sample{};
  if (data == nullptr) return FALSE;
  HRSRC found = FindResourceW(data, u"SAMPLE_BMP", RT_BITMAP);
  if (found == nullptr) return FALSE;
  const DWORD size = SizeofResource(data, found);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(data, found)));
  if (bytes == nullptr || size < sizeof(BITMAPINFOHEADER)) return FALSE;
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
  // The header must fit inside the resource. The width must be 1..4096 and the height non-zero
  // with a magnitude up to 4096 (either row order), and the image must be uncompressed.
  if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size || header->biWidth <= 0 ||
      header->biHeight == 0 || header->biWidth > 4096 || std::abs(header->biHeight) > 4096 || header->biCompression != 0)
    return FALSE;
  int colours = 0;
  switch (header->biBitCount) {
    case 1: case 4: case 8: {
      const int most = 1 << header->biBitCount;
      // A biClrUsed of 0 means a full table; otherwise the count is capped at 2^bits.
      colours = header->biClrUsed != 0 ? static_cast<int>(std::min<DWORD>(header->biClrUsed, most)) : most;
      break;
    }
    case 24: break;
    default: return FALSE;
  }
  // Rows are padded to whole DWORDs. A 100-pixel row takes 100 bytes at 8 bits and 300 at 24 bits,
  // and 101 pixels at 4 bits take 52.
  const size_t stride = ((static_cast<size_t>(header->biWidth) * header->biBitCount + 31) / 32) * 4;
  const size_t needed = header->biSize + static_cast<size_t>(colours) * sizeof(RGBQUAD) +
                        stride * static_cast<size_t>(std::abs(header->biHeight));
  // The header, the colour table and every row must lie inside the resource, or the sample stays
  // undrawn.
  if (needed > size) return FALSE;
  out->header = header;
  out->colours = reinterpret_cast<const RGBQUAD*>(bytes + header->biSize);
  out->colourCount = colours;
  out->bits = bytes + header->biSize + static_cast<size_t>(colours) * sizeof(RGBQUAD);
  return TRUE;
}

void DrawSample(const AdjustState& state, const DRAWITEMSTRUCT& item) {
  const Sample& sample = state.sample;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (sample.header == nullptr) return;
  // A copy of the header and colour table, the colours turned to adjusted grays.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header = *sample.header;
  // The colour table is placed right after a standard header in this copy, so biSize and biClrUsed
  // are rewritten to match that layout.
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biClrUsed = static_cast<DWORD>(sample.colourCount);
  if (sample.colourCount > 0) {
    BYTE brightness[256];
    BYTE contrast[256];
    BuildBrightnessTable(state.context->devmode.priv.wBrightness, brightness);
    BuildContrastTable(state.context->devmode.priv.wContrast, contrast);
    for (int i = 0; i < sample.colourCount; ++i) {
      const RGBQUAD c = sample.colours[i];
      // The colour is turned to gray with weights 5, 9 and 2 sixteenths of red, green and blue, so
      // pure red becomes 79. The gray goes through the contrast table first and then the
      // brightness table.
      const int gray = (5 * c.rgbRed + 9 * c.rgbGreen + 2 * c.rgbBlue) / 16;
      const BYTE v = brightness[contrast[gray]];
      info.colours[i] = RGBQUAD{v, v, v, 0};
    }
  }
  const RECT& r = item.rcItem;
  // Saving and restoring the DC puts back the caller's stretch mode after drawing.
  const int saved = SaveDC(item.hDC);
  SetStretchBltMode(item.hDC, COLORONCOLOR);
  // The picture is drawn one pixel inside the item, so the button-face fill shows as a border.
  StretchDIBits(item.hDC, r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2, 0, 0,
                sample.header->biWidth, std::abs(sample.header->biHeight), sample.bits,
                reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
  RestoreDC(item.hDC, saved);
}

void ShowValues(HWND dialog, const PXLPRIVATE& priv) {
  SetScrollPos(GetDlgItem(dialog, IDC_BRIGHTNESS_BAR), SB_CTL, priv.wBrightness, TRUE);
  SetScrollPos(GetDlgItem(dialog, IDC_CONTRAST_BAR), SB_CTL, priv.wContrast, TRUE);
  SetDlgItemInt(dialog, IDC_BRIGHTNESS, priv.wBrightness, FALSE);
  SetDlgItemInt(dialog, IDC_CONTRAST, priv.wContrast, FALSE);
}

// The bar's current position is the starting point. The thumb position arrives sign-extended from
// 16 bits, and codes not listed (such as SB_ENDSCROLL) keep the position unchanged before
// clamping.
void OnScroll(HWND dialog, AdjustState& state, HWND bar, int code, int thumb) {
  const int id = GetDlgCtrlID(bar);
  if (id != IDC_BRIGHTNESS_BAR && id != IDC_CONTRAST_BAR) return;
  PXLPRIVATE& priv = state.context->devmode.priv;
  int position = GetScrollPos(bar, SB_CTL);
  switch (code) {
    case SB_LINELEFT: position -= 1; break;
    case SB_LINERIGHT: position += 1; break;
    case SB_PAGELEFT: position -= kPageStep; break;
    case SB_PAGERIGHT: position += kPageStep; break;
    case SB_THUMBTRACK: case SB_THUMBPOSITION: position = thumb; break;
    case SB_LEFT: position = kMinValue; break;
    case SB_RIGHT: position = kMaxValue; break;
    default: break;
  }
  position = std::clamp(position, kMinValue, kMaxValue);
  SetScrollPos(bar, SB_CTL, position, TRUE);
  // The record is packed: its fields are written by name, never through a reference.
  if (id == IDC_BRIGHTNESS_BAR) priv.wBrightness = static_cast<WORD>(position);
  else priv.wContrast = static_cast<WORD>(position);
  SetDlgItemInt(dialog, id == IDC_BRIGHTNESS_BAR ? IDC_BRIGHTNESS : IDC_CONTRAST, static_cast<UINT>(position), FALSE);
  // The background is erased only on SB_ENDSCROLL. While dragging, the sample repaints over
  // itself, which DrawSample's own fill makes sufficient.
  InvalidateRect(GetDlgItem(dialog, IDC_SAMPLE), nullptr, code == SB_ENDSCROLL);
}

INT_PTR AdjustDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Before WM_INITDIALOG the stored value is 0, so each handler checks for a null state.
  auto* state = reinterpret_cast<AdjustState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<AdjustState*>(lParam);
      PXLPRIVATE& priv = state->context->devmode.priv;
      // Out-of-range stored values are clamped for display and editing. The values saved in the
      // state are the unclamped originals, and those are what Cancel restores.
      priv.wBrightness = static_cast<WORD>(std::clamp<int>(priv.wBrightness, kMinValue, kMaxValue));
      priv.wContrast = static_cast<WORD>(std::clamp<int>(priv.wContrast, kMinValue, kMaxValue));
      SetScrollRange(GetDlgItem(dialog, IDC_BRIGHTNESS_BAR), SB_CTL, kMinValue, kMaxValue, FALSE);
      SetScrollRange(GetDlgItem(dialog, IDC_CONTRAST_BAR), SB_CTL, kMinValue, kMaxValue, FALSE);
      ShowValues(dialog, priv);
      // If the sample fails to load, the picture box shows only its background fill.
      LoadSample(state->context->hDataFile, &state->sample);
      return TRUE;
    }
    case WM_HSCROLL:
      if (state != nullptr)
        OnScroll(dialog, *state, reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (state == nullptr || item == nullptr || item->CtlID != IDC_SAMPLE) return FALSE;
      DrawSample(*state, *item);
      return TRUE;
    }
    case WM_COMMAND: {
      if (state == nullptr) return FALSE;
      PXLPRIVATE& priv = state->context->devmode.priv;
      switch (LOWORD(wParam)) {
        case IDC_ADJUST_DEFAULT:
          // Default resets both values but keeps the dialog open, so a later Cancel still restores
          // the values from opening.
          priv.wBrightness = kNeutral;
          priv.wContrast = kNeutral;
          ShowValues(dialog, priv);
          InvalidateRect(GetDlgItem(dialog, IDC_SAMPLE), nullptr, FALSE);
          break;
        case IDOK:
          EndDialog(dialog, IDOK);
          break;
        case IDCANCEL:
          priv.wBrightness = state->brightness;
          priv.wContrast = state->contrast;
          EndDialog(dialog, IDCANCEL);
          break;
        default:
          break;
      }
      return TRUE;
    }
    case WM_CLOSE:
      if (state != nullptr) {
        // Closing the window restores the values from opening and ends the dialog exactly like
        // Cancel.
        state->context->devmode.priv.wBrightness = state->brightness;
        state->context->devmode.priv.wContrast = state->contrast;
      }
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      // Help is offered for every control except the Default button.
      if (info != nullptr && info->iCtrlId != IDC_ADJUST_DEFAULT)
        WinHelpW(static_cast<HWND>(info->hItemHandle), g_HelpFile, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kAdjustHelp));
      return TRUE;
    }
    // Context-menu requests are swallowed, so no "What's This" menu appears.
    case WM_CONTEXTMENU:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Edits go straight into context->devmode while the dialog runs, so on IDOK they are already in
// place. A null context returns IDCANCEL without showing anything.
INT_PTR ShowImageAdjustDialog(HWND page, PAGECONTEXT* context) {
  if (context == nullptr) return IDCANCEL;
  AdjustState state{context, context->devmode.priv.wBrightness, context->devmode.priv.wContrast, {}};
  return DialogBoxParamW(context->hDataFile, MAKEINTRESOURCEW(IDD_IMAGE_ADJUST), page, AdjustDlgProc,
                         reinterpret_cast<LPARAM>(&state));
}

}  // namespace pxlui
