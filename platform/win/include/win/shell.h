// Starting programs and opening documents (WinExec, ShellExecute) and the
// shell's special folders.
//
// Programs are started without a shell: the command line is split as
// Windows splits it and the program runs directly; a started program is
// never waited for and never left behind as a zombie. Documents and folders
// open with the desktop's handler (`xdg-open`, given the file as one
// argument).
//
// Tests and UI automation must not start real programs: in recording mode
// (mfp::win::RecordShellRequests(true), or MFP_SHELL_RECORD=1 in the
// environment) WinExec and ShellExecute check and resolve everything as
// usual, then record what they would have started instead of starting it.
//
// Special folders live under the Windows-directory root (win/windir.h) and
// are created when asked for; their paths are given in the same form as
// GetWindowsDirectoryA gives the root.
#pragma once

#include <string>
#include <vector>

#include "win/com.h"
#include "win/types.h"

// ShellExecute's results at or below 32.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Item id lists: the shell's names for folders. On this platform a list is
// one item holding the folder's path, in a block allocated with
// CoTaskMemAlloc; the layout is the platform's own and callers treat it as
// opaque.
struct SHITEMID {
  USHORT cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

// The folders a program may ask for. Under the root: "Desktop",
// "Start Menu", "Start Menu\Programs", "Start Menu\Programs\Startup",
// "My Documents", "Fonts", "Application Data", "system", "Program Files",
// and "All Users\..." for the common ones; CSIDL_WINDOWS is the root.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_STARTUP 0x0007
#define CSIDL_STARTMENU 0x000B
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_COMMON_STARTMENU 0x0016
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_COMMON_STARTUP 0x0018
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019
#define CSIDL_APPDATA 0x001A
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_FLAG_CREATE 0x8000

extern "C" {
// Starts the program of `cmdLine`: a quoted program path, or an unquoted
// one (where a name with spaces is tried word by word until a file
// matches), then its arguments. A name without a folder is searched for in
// the program's own folder, the current folder, the system and Windows
// directories and PATH, with ".exe" added when it has no extension and is
// not found as given. Answers 33 (> 31) once the program runs, or
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT (not a
// program this system can run), or 0 when no process could be made.
// `show` is recorded and otherwise ignored.
UINT WinExec(LPCSTR cmdLine, UINT show);

// verb NULL, "open" or "explore". An executable program (a file with the
// execute permission that the system can run) is started with `parameters`
// in `directory`; any other file, a folder or a URL opens with the desktop's
// handler. A relative `file` is looked for in `directory` when one is given.
// Answers a value > 32 on success, else SE_ERR_FNF, SE_ERR_PNF (the folder
// is missing), SE_ERR_ACCESSDENIED, SE_ERR_NOASSOC (another verb, "explore"
// on a file, or no handler available) or ERROR_BAD_FORMAT.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT show);

// *idList receives a new list for the folder (free it with ILFree or
// CoTaskMemFree); E_INVALIDARG for an unknown folder, E_FAIL when it cannot
// be created.
HRESULT SHGetSpecialFolderLocation(HWND hwnd, int csidl, PIDLIST_ABSOLUTE* idList);

// Copies the folder path of a list made by this platform into `path`
// (MAX_PATH characters). FALSE, with `path` emptied, for anything else.
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE idList, LPSTR path);
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE idList, LPWSTR path);

// The folder's path in `path` (MAX_PATH characters); the folder is created
// whether or not `create` asks for it.
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR path, int csidl, BOOL create);
BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR path, int csidl, BOOL create);

// Frees a list; NULL and blocks this platform did not make are ignored.
void ILFree(PIDLIST_ABSOLUTE idList);
}

namespace mfp::win {

// One program start or document open that recording mode kept.
struct ShellRequest {
  std::string function;    // "WinExec" or "ShellExecute"
  std::string verb;        // ShellExecute's verb in lower case, "open" for NULL
  std::string file;        // the resolved program, document, folder or URL
  std::string parameters;  // as given
  std::string directory;   // the resolved folder to start in, or empty
  int show = 0;
  std::vector<std::string> argv;  // what would have been run
};

// Switches recording mode on or off for the process; switching clears the
// requests kept so far.
void RecordShellRequests(bool on);

// The requests kept since recording began, oldest first.
std::vector<ShellRequest> ShellRequests();

}  // namespace mfp::win
