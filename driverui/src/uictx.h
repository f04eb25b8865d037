// The page context: one record per open property sheet, shared by the sheet's
// entry point and its pages, and the working settings record the pages edit.
#pragma once

#include "printsettings/pxldevmode.h"
#include "user/compstui.h"
#include "win/types.h"

namespace pxlui {

// Preset state bits (the preset box on every page).
constexpr WORD PRESET_CHECK = 1;     // find which preset matches
constexpr WORD PRESET_CHOSEN = 2;    // a preset (or the defaults) is chosen and matches
constexpr WORD PRESET_MODIFIED = 4;  // the settings match no preset
constexpr WORD PRESET_TYPING = 8;    // the user is typing a new name

constexpr int PAGE_SETUP = 0, PAGE_PAPER = 1, PAGE_QUALITY = 2, PAGE_DEVICE_OPTION = 3;
constexpr int DOCUMENT_PAGE_COUNT = 4;
constexpr int PRINTER_NAME_CHARS = 221;  // 220 characters and the terminator

struct PAGECONTEXT {
  HANDLE hComPropSheet;              // the host's handle, passed back to pfnComPropSheet
  PFNCOMPROPSHEET pfnComPropSheet;   // NULL for a sheet shown with PropertySheetW
  HANDLE hFirstPage;                 // the handle the host gave the first added page
  HANDLE hPrinter;
  HMODULE hDataFile;                 // the driver data file, open while the sheet lives
  WORD wPresetState;
  WCHAR szPresetName[32];            // the typed preset name
  PXLDEVMODE devmode;                // the working settings record
  HWND hPages[DOCUMENT_PAGE_COUNT];  // Setup, Paper, Quality, Device Option; NULL until created
  DWORD dwApplied;                   // 1 once a page received PSN_APPLY
  WCHAR szPrinterName[PRINTER_NAME_CHARS];
};

// The help file of the open sheet (DRIVER_INFO_3W pHelpFile), process-wide.
extern WCHAR g_HelpFile[MAX_PATH];

// The record every entry point starts from: the printer's stored record
// (else the driver defaults), with the caller's record merged in when given.
void BuildWorkingSettings(HANDLE printer, LPCWSTR printerName, const DEVMODEW* in, PXLDEVMODE* out);

// What a page does on PSN_APPLY: sets the applied flag and, inside the
// spooler's sheet host, reports CPSUI_OK for the first page's handle.
void ReportPageApplied(PAGECONTEXT* context);

}  // namespace pxlui
