// GetUserNameW: the login name, as login shells and desktop sessions set it.
#include "win/username.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "win/codepage.h"
#include "win/error.h"

namespace {

// LOGNAME is tried before USER, and empty values are skipped. After that comes the password entry
// of the effective uid, and an empty string when there is none.
std::string LoginName() {
  for (const char* variable : {"LOGNAME", "USER"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != 0) return value;
  }
  const passwd* account = getpwuid(geteuid());
  return account != nullptr && account->pw_name != nullptr ? account->pw_name : "";
}

}  // namespace

extern "C" BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string name = LoginName();
  // The count includes the terminator: "bob" needs 4. On success *size is set to that same count.
  const int needed = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
  if (needed <= 0) return FALSE;
  if (buffer == nullptr || *size < static_cast<DWORD>(needed)) {
    *size = static_cast<DWORD>(needed);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, buffer, needed);
  *size = static_cast<DWORD>(needed);
  return TRUE;
}
