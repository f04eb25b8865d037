// Printer handles: OpenPrinterW and ClosePrinter over a process-wide table.
#include <map>
#include <mutex>
#include <unistd.h>

#include "store.h"
#include "win/error.h"

namespace mfp::spool::detail {
namespace {

// g_mutex guards both the handle table and the next handle value.
std::mutex g_mutex;
std::map<ULONG_PTR, OpenedPrinter> g_handles;
// Handle values start at 0x5000 and grow by 8 per open, so they are never NULL.
ULONG_PTR g_nextHandle = 0x5000;

std::u16string_view Name(LPCWSTR text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

// The entry is copied under the lock and the folder checked after releasing it. A handle whose
// printer folder has since been removed reads as invalid.
bool LookupHandle(HANDLE handle, OpenedPrinter& out) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_handles.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == g_handles.end()) return false;
    out = it->second;
  }
  return IsDirectory(out.folder);
}

}  // namespace mfp::spool::detail

using namespace mfp::spool::detail;

extern "C" BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  if (phPrinter == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phPrinter = nullptr;
  const std::string folder = FolderOf(Name(pPrinterName));
  // The name stored in the folder is kept, not the caller's spelling. A missing folder or an empty
  // stored name both count as no such printer.
  const std::u16string storedName = IsDirectory(folder) ? ReadAttribute(folder, "name") : std::u16string();
  if (storedName.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // A DesiredAccess of 0 is treated like a NULL pDefault.
  ACCESS_MASK access = (pDefault && pDefault->DesiredAccess) ? pDefault->DesiredAccess : PRINTER_ACCESS_USE;
  // Administering a printer means changing its stored files.
  if ((access & PRINTER_ACCESS_ADMINISTER) && ::access(folder.c_str(), W_OK) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  const ULONG_PTR id = g_nextHandle;
  g_nextHandle += 8;
  g_handles[id] = OpenedPrinter{folder, storedName, access};
  *phPrinter = reinterpret_cast<HANDLE>(id);
  return TRUE;
}

extern "C" BOOL ClosePrinter(HANDLE hPrinter) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // erase returns 0 for a value that is not in the table, including one already closed.
  if (g_handles.erase(reinterpret_cast<ULONG_PTR>(hPrinter)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
