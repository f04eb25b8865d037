#include "replace_file.h"

#include <cerrno>

#include "win/replace_file.h"

int ReplaceFileContents(LPCSTR path, const BYTE* data, DWORD size) {
  if (!path || !*path) {
    errno = EINVAL;
    return 0;
  }
  // New files are owner-only: the data file holds the machine's settings.
  const int error = mfp::win::ReplaceFileWith(path, data, size);
  errno = error;
  return error == 0 ? 1 : 0;
}
