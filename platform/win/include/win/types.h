// Base types of the platform layer, with the sizes the system's records
// were laid out for: BYTE 8, WORD/SHORT 16, DWORD/LONG/BOOL/UINT 32 bits,
// WCHAR a 16-bit UTF-16 unit. Handles and pointer-sized values are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using CHAR = char;
using UCHAR = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using WCHAR = char16_t;
using FLOAT = float;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORD64 = std::uint64_t;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using COLORREF = DWORD;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using PWORD = WORD*;
using LPWORD = WORD*;
using PDWORD = DWORD*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using LPLONG = LONG*;
using PBOOL = BOOL*;
using LPBOOL = BOOL*;
using PULONG = ULONG*;

using LPSTR = CHAR*;
using LPCSTR = const CHAR*;
using PSTR = CHAR*;
using PCSTR = const CHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using PWCHAR = WCHAR*;

// Each assertion stops the build on a host whose types differ from these sizes, since the
// platform's binary records are laid out against them.
static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2 && sizeof(SHORT) == 2);
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4 && sizeof(UINT) == 4);
// WCHAR is char16_t rather than wchar_t, whose size differs between hosts; text of this type is
// UTF-16 units.
static_assert(sizeof(WCHAR) == 2);

#ifndef TRUE
// Both are guarded so an earlier definition from another header is kept; they are BOOL values, and
// any nonzero BOOL also counts as true.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are distinct pointer types so that one kind cannot be passed for
// another by mistake; the objects behind them belong to the platform layer.
#define MFP_DECLARE_HANDLE(name) \
  struct name##__;               \
  using name = name##__*

using HANDLE = void*;
using PHANDLE = HANDLE*;
// Each use declares an incomplete struct name##__ and an alias for a pointer to it, so HWND is
// HWND__*; passing an HDC where an HWND is expected does not compile, while HMODULE and HINSTANCE
// are one type.
MFP_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
MFP_DECLARE_HANDLE(HWND);
MFP_DECLARE_HANDLE(HDC);
MFP_DECLARE_HANDLE(HBITMAP);
MFP_DECLARE_HANDLE(HICON);
using HCURSOR = HICON;
// HCURSOR below is an alias of HICON, so cursor and icon handles are interchangeable.
MFP_DECLARE_HANDLE(HMENU);
MFP_DECLARE_HANDLE(HBRUSH);
MFP_DECLARE_HANDLE(HPEN);
MFP_DECLARE_HANDLE(HFONT);
MFP_DECLARE_HANDLE(HPALETTE);
MFP_DECLARE_HANDLE(HRGN);
MFP_DECLARE_HANDLE(HRSRC);
MFP_DECLARE_HANDLE(HACCEL);
MFP_DECLARE_HANDLE(HKEY);
MFP_DECLARE_HANDLE(HGLOBAL__);
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HGDIOBJ = void*;

// -1 taken through LONG_PTR becomes the all-ones pointer, 0xFFFFFFFFFFFFFFFF with 64-bit pointers,
// which differs from NULL.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// Resource names are either texts or small integers carried in the pointer.
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// The id is cut to its low 16 bits first: MAKEINTRESOURCEA(0x12345) carries 0x2345.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// Any pointer value below 0x10000 counts as an integer id, NULL included as id 0.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// LOWORD(0x12345678) is 0x5678 and HIWORD is 0x1234; bits above 31 of a 64-bit value are ignored.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
// MAKEWORD(0x34, 0x12) is 0x1234; MAKELONG(0x5678, 0x1234) is 0x12345678, the first argument
// always forming the low half.
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))

// A size in characters, terminator included, as in the 260-CHAR cFileName of WIN32_FIND_DATAA.
#define MAX_PATH 260

// POINT and POINTL share one layout but are distinct types, so neither is accepted where the other
// is expected without a cast.
struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct POINTL {
  LONG x;
  LONG y;
};
struct SIZEL {
  LONG cx;
  LONG cy;
};
struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using PPOINT = POINT*;
using LPPOINT = POINT*;
using PRECT = RECT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using PPOINTL = POINTL*;
using PRECTL = RECTL*;
using PSIZEL = SIZEL*;
// Four-byte LONG fields leave no padding: POINT is 2 × 4 bytes, RECT and RECTL 4 × 4.
static_assert(sizeof(POINT) == 8 && sizeof(RECT) == 16 && sizeof(RECTL) == 16);
