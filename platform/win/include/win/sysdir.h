// The Windows and system directories under the Windows root, copying files,
// and how the platform layer turns a Windows-style path into a file.
//
// The Windows directory is the root itself (win/windir.h); the system
// directory is "<root>/system". Both are created when asked for. They are
// Linux paths without a trailing slash; code that appends "\name" to them
// gets a path the file functions below accept, since they read a backslash
// as a folder separator.
#pragma once

#include <string>

#include "win/types.h"

extern "C" {
// Copy the folder's path into `buffer` and return its length without the
// terminator; when `size` is too small, nothing is written and the size
// needed with the terminator is returned. 0 on failure, with the last error.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

// Copies a regular file whole; the copy appears at once (written beside the
// target, then renamed) and keeps the source's permission bits. With
// failIfExists an existing target fails with ERROR_FILE_EXISTS; otherwise
// it is replaced. A missing source is ERROR_FILE_NOT_FOUND.
BOOL CopyFileA(LPCSTR existingFile, LPCSTR newFile, BOOL failIfExists);
}

namespace mfp {

std::string SystemDirectory();

// The file a Windows-style name stands for: backslashes become slashes; a
// bare file name lives in the Windows directory. As on the platform, the
// last part of the name matches an existing file of its folder without
// regard to ASCII case; when none matches, the name is kept as given.
std::string ResolveFileName(const std::string& name, bool bareNameInWindowsDirectory);

}  // namespace mfp
