// The port monitor installer helper: registers the uninstall entry of the
// "Linkway Port" port monitor, keeps its own copy "portunin" for that entry,
// and on uninstall removes the monitor's unused ports and the monitor,
// unless a printer still prints to one of them.
#pragma once

#include "portinst_ids.h"
#include "user/dialog.h"
#include "win/types.h"

// Exported entry points (the rundll calling convention).
extern "C" {
BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved);
int VendorSetup(HWND hwnd, HINSTANCE hInstance, LPSTR lpszCmdLine, int nCmdShow);
int VendorUnInstall(HWND hwnd, HINSTANCE hInstance, LPSTR lpszCmdLine, int nCmdShow);
}

// ---- Program-wide values ----------------------------------------------------------

constexpr int kTypeNameSize = 60;  // string 1012, at most 59 characters
constexpr DWORD kSectionBufSize = 16384;
constexpr int kMessageSize = 512;

extern HINSTANCE hInst;
extern char QORMPortTypeName[kTypeNameSize];
extern char QORMPortMonitorName[kTypeNameSize];
extern char SystemPath[MAX_PATH];
extern char SrcPath[MAX_PATH];
extern char DstPath[MAX_PATH];
extern char INIPathName[MAX_PATH];
extern char NewStr[MAX_PATH + 8];
extern char SectionBuf[kSectionBufSize];
extern char TxtMsg[kMessageSize];
extern char TxtFmt[kMessageSize];
extern char TxtCaption[kMessageSize];

// ---- Internal operations --------------------------------------------------------

// Uninstall key: HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall.
void AddUnInstallInfo(LPCSTR lpProductName);
void RemoveUnInstallInfo(LPCSTR lpProductName);

// Deletes the monitor's unused ports (when bDeletePort) and, when no printer
// uses any of its ports, the monitor itself; TRUE then. FALSE after showing
// the printers still connected (dialog 105), or when the printers or ports
// could not be listed (nothing is changed then).
BOOL RemovePortMonitor(HWND hwnd, BOOL bDeletePort);

// The "rename" section of "wininit.ini", read into SectionBuf.
BOOL AddWinInit(LPCSTR lpNewStr);
// The first entry of the section that starts with lpSubStr (ASCII case
// ignored), pointing into SectionBuf; NULL when there is none, or when the
// section did not fit into SectionBuf.
LPSTR FindSubStringInWinInit(LPCSTR lpSubStr);
// Removes the entry lpSubStr (pointing into lpSectionBuf, a buffer of
// kSectionBufSize bytes) and writes the section back, or deletes it when it
// is left empty. Returns the result of that write.
BOOL RemoveSubstringFromWinInit(LPSTR lpSectionBuf, LPSTR lpSubStr);

INT_PTR FileInUseDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Helpers ------------------------------------------------------------------------

// Loads string `id` into `buffer`; the built-in `fallback` when the string is
// missing or holds characters the ANSI code page cannot show.
void LoadText(UINT id, LPCSTR fallback, LPSTR buffer, int size);

// Writes `format` with its one "%s" replaced by `argument` ("%%" is a
// percent sign; nothing else is interpreted), cut to the buffer.
void FormatText(LPCSTR format, LPCSTR argument, LPSTR buffer, int size);

// A product name usable as the name of the uninstall key: not empty, no
// folder separator, at most 255 characters.
bool ValidProductName(LPCSTR name);

// The system directory without a trailing separator into SystemPath;
// false when it cannot be had.
bool ReadSystemPath();

// Joins `folder` and `file` with a backslash into `out`; false (out
// emptied) when the result would not fit.
bool JoinPath(LPSTR out, std::size_t size, LPCSTR prefix, LPCSTR folder, LPCSTR file);
