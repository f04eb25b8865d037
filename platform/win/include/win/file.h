// Files and the handles of open files and serial ports.
//
// CreateFileA opens an ordinary file, or the serial port "COMn" (see
// win/serial.h). ReadFile, WriteFile and CloseHandle work on both kinds;
// SetFilePointer and GetFileSize on files only. Handles live in one table of
// the platform layer: a value that is not in it fails with
// ERROR_INVALID_HANDLE. Overlapped operation is not offered.
#pragma once

#include <memory>

#include "win/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

extern "C" {
// Returns the new handle, or INVALID_HANDLE_VALUE with the last error set
// (ERROR_FILE_NOT_FOUND, ERROR_FILE_EXISTS, ERROR_ACCESS_DENIED,
// ERROR_INVALID_PARAMETER...). CREATE_ALWAYS and OPEN_ALWAYS set
// ERROR_ALREADY_EXISTS when the file was there before, as on success they do.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);

// A file read stops early only at the end of the file; a serial port read
// follows the port's COMMTIMEOUTS. Both report the bytes moved in *done.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped);
BOOL CloseHandle(HANDLE object);

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
}

namespace mfp {

struct CommPort;  // serial.cpp

// What a file or port handle stands for. `fd` is owned; `comm` is set for a
// serial port and owned too.
struct HandleObject {
  int fd = -1;
  bool canRead = false;
  bool canWrite = false;
  CommPort* comm = nullptr;

  HandleObject() = default;
  HandleObject(const HandleObject&) = delete;
  HandleObject& operator=(const HandleObject&) = delete;
  ~HandleObject();
};

// The object behind `handle`, kept alive while the caller holds it; null
// with ERROR_INVALID_HANDLE when the handle is not open.
std::shared_ptr<HandleObject> LookupHandle(HANDLE handle);

}  // namespace mfp
