/*
 * Chooses the directory that serves as the Windows directory and creates directory paths.
 * WindowsRoot prefers MFP_WINDIR, then XDG_DATA_HOME/mfp/windows, then HOME or /tmp with
 * .local/share/mfp/windows. MakeDirs creates each prefix in turn, accepting ones that exist, and
 * succeeds only if the full path ends up a directory.
 */
#include "win/windir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace mfp {

std::string WindowsRoot() {
  if (const char* root = std::getenv("MFP_WINDIR"); root && *root) return root;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/mfp/windows";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/mfp/windows";
}

bool MakeDirs(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t pos = 1;; ++pos) {
    pos = path.find('/', pos);
    const std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (pos == std::string::npos) break;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace mfp
