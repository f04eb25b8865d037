// The shell link object: a shortcut to a program or document, made with
// CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER,
// IID_IShellLinkA or IID_IShellLinkW, &link), filled with SetPath,
// SetArguments, SetWorkingDirectory, SetDescription, SetIconLocation and
// SetShowCmd, and saved through its IPersistFile interface (QueryInterface
// with IID_IPersistFile).
//
// IPersistFile::Save(L"...\\Name.lnk", TRUE) writes a freedesktop desktop
// entry beside the named file, "Name.desktop" (Type=Application, Name from
// the file name, Exec with the target and its arguments quoted, Path,
// Comment, Icon), so that a shortcut made in a Start menu folder is a
// launcher a Linux desktop can run. Windows-style paths in the link are
// mapped to files as everywhere in the platform (win/sysdir.h).
#pragma once

#include "win/com.h"
#include "win/shell.h"

// {00021401-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {000214EE-0000-0000-C000-000000000046}
inline constexpr IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {000214F9-0000-0000-C000-000000000046}
inline constexpr IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// What GetPath reports about the link's target besides its path.
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320 && sizeof(WIN32_FIND_DATAW) == 592);

#define SLGP_SHORTPATH 0x1
#define SLGP_UNCPRIORITY 0x2
#define SLGP_RAWPATH 0x4

// The methods in the order of Windows' function table. The text getters
// copy at most `size` characters including the terminator, cutting longer
// texts. Methods this platform does not offer (item id lists, hot keys,
// relative paths, resolving a moved target) answer E_NOTIMPL.
struct IShellLinkA : IUnknown {
  virtual HRESULT GetPath(LPSTR file, int size, WIN32_FIND_DATAA* findData, DWORD flags) = 0;
  virtual HRESULT GetIDList(PIDLIST_ABSOLUTE* idList) = 0;
  virtual HRESULT SetIDList(PCIDLIST_ABSOLUTE idList) = 0;
  virtual HRESULT GetDescription(LPSTR name, int size) = 0;
  virtual HRESULT SetDescription(LPCSTR name) = 0;
  virtual HRESULT GetWorkingDirectory(LPSTR dir, int size) = 0;
  virtual HRESULT SetWorkingDirectory(LPCSTR dir) = 0;
  virtual HRESULT GetArguments(LPSTR args, int size) = 0;
  virtual HRESULT SetArguments(LPCSTR args) = 0;
  virtual HRESULT GetHotkey(WORD* hotkey) = 0;
  virtual HRESULT SetHotkey(WORD hotkey) = 0;
  virtual HRESULT GetShowCmd(int* showCmd) = 0;
  virtual HRESULT SetShowCmd(int showCmd) = 0;
  virtual HRESULT GetIconLocation(LPSTR iconPath, int size, int* icon) = 0;
  virtual HRESULT SetIconLocation(LPCSTR iconPath, int icon) = 0;
  virtual HRESULT SetRelativePath(LPCSTR pathRel, DWORD reserved) = 0;
  virtual HRESULT Resolve(HWND hwnd, DWORD flags) = 0;
  virtual HRESULT SetPath(LPCSTR file) = 0;

 protected:
  ~IShellLinkA() = default;
};

struct IShellLinkW : IUnknown {
  virtual HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD flags) = 0;
  virtual HRESULT GetIDList(PIDLIST_ABSOLUTE* idList) = 0;
  virtual HRESULT SetIDList(PCIDLIST_ABSOLUTE idList) = 0;
  virtual HRESULT GetDescription(LPWSTR name, int size) = 0;
  virtual HRESULT SetDescription(LPCWSTR name) = 0;
  virtual HRESULT GetWorkingDirectory(LPWSTR dir, int size) = 0;
  virtual HRESULT SetWorkingDirectory(LPCWSTR dir) = 0;
  virtual HRESULT GetArguments(LPWSTR args, int size) = 0;
  virtual HRESULT SetArguments(LPCWSTR args) = 0;
  virtual HRESULT GetHotkey(WORD* hotkey) = 0;
  virtual HRESULT SetHotkey(WORD hotkey) = 0;
  virtual HRESULT GetShowCmd(int* showCmd) = 0;
  virtual HRESULT SetShowCmd(int showCmd) = 0;
  virtual HRESULT GetIconLocation(LPWSTR iconPath, int size, int* icon) = 0;
  virtual HRESULT SetIconLocation(LPCWSTR iconPath, int icon) = 0;
  virtual HRESULT SetRelativePath(LPCWSTR pathRel, DWORD reserved) = 0;
  virtual HRESULT Resolve(HWND hwnd, DWORD flags) = 0;
  virtual HRESULT SetPath(LPCWSTR file) = 0;

 protected:
  ~IShellLinkW() = default;
};
