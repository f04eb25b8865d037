// The library's exported entry points and its program-wide values.
#include <cstring>

#include "portinst.h"
#include "user/msgbox.h"
#include "win/module.h"
#include "win/sysdir.h"

HINSTANCE hInst = nullptr;
char QORMPortTypeName[kTypeNameSize];
char QORMPortMonitorName[kTypeNameSize];
char SystemPath[MAX_PATH];
char SrcPath[MAX_PATH];
char DstPath[MAX_PATH];
char INIPathName[MAX_PATH] = "wininit.ini";
char NewStr[MAX_PATH + 8];
char SectionBuf[kSectionBufSize];
char TxtMsg[kMessageSize];
char TxtFmt[kMessageSize];
char TxtCaption[kMessageSize];

namespace {
constexpr char kTypeNameFallback[] = "Linkway Port";
}  // namespace

extern "C" BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) hInst = instance;
  return TRUE;
}

// The loader calls DllMain; it is the library's entry point under that name.
extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return DllEntryPoint(instance, reason, reserved);
}

// Called by the printer installer once the printer's files are in place:
// keeps the copy "portunin" that the uninstall entry runs, registers that
// entry, and takes back a pending deletion of "portunin" left by an earlier
// uninstall.
extern "C" int VendorSetup(HWND /*hwnd*/, HINSTANCE /*hInstance*/, LPSTR /*lpszCmdLine*/, int /*nCmdShow*/) {
  LoadText(IDS_PORT_TYPE_NAME, kTypeNameFallback, QORMPortTypeName, kTypeNameSize);
  const bool haveSystemPath = ReadSystemPath();
  if (haveSystemPath && JoinPath(SrcPath, sizeof SrcPath, "", SystemPath, "portinst.DLL") &&
      JoinPath(DstPath, sizeof DstPath, "", SystemPath, "portunin.DLL")) {
    CopyFileA(SrcPath, DstPath, FALSE);
  }
  AddUnInstallInfo(QORMPortTypeName);
  if (!haveSystemPath || !JoinPath(NewStr, sizeof NewStr, "NUL=", SystemPath, "portunin.dll")) return 0;
  LPSTR pending = FindSubStringInWinInit(NewStr);
  if (!pending) return 0;
  return RemoveSubstringFromWinInit(SectionBuf, pending);
}

// Run by the uninstall entry with the product name (the uninstall key's
// name) as its command line.
extern "C" int VendorUnInstall(HWND hwnd, HINSTANCE /*hInstance*/, LPSTR lpszCmdLine, int /*nCmdShow*/) {
  // The name becomes a registry key name: an empty one or one holding a
  // separator would name another key, so nothing is touched then.
  if (!ValidProductName(lpszCmdLine)) return 0;
  if (!RemovePortMonitor(hwnd, TRUE)) return 0;
  RemoveUnInstallInfo(lpszCmdLine);
  if (ReadSystemPath() && JoinPath(NewStr, sizeof NewStr, "NUL=", SystemPath, "portunin.dll")) AddWinInit(NewStr);
  LoadText(IDS_REMOVED, "%s removed successfully.", TxtFmt, kMessageSize);
  FormatText(TxtFmt, lpszCmdLine, TxtMsg, kMessageSize);
  LoadText(IDS_UNINSTALL_CAPTION, "Uninstall", TxtCaption, kMessageSize);
  return MessageBoxA(hwnd, TxtMsg, TxtCaption, MB_OK | MB_ICONINFORMATION);
}
