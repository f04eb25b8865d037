// The clipboard: one per process, shared by all its windows. Data travels
// as global memory blocks (win/memory.h); after SetClipboardData the block
// belongs to the clipboard, which frees it when it is emptied.
//
// CF_TEXT and CF_UNICODETEXT stand for each other: asking for the one the
// owner did not put gives a converted copy (ANSI through the ANSI code
// page), made at the first request and kept until the clipboard is emptied.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_LOCALE 16

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

extern "C" {
// Fails with ERROR_ACCESS_DENIED while another window has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard(void);
// Frees every format and makes the opener the owner.
BOOL EmptyClipboard(void);
// `data` NULL (delayed rendering) is not offered and is refused.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's block: the caller must not free it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats(void);
// The format after `format` (0 for the first), 0 at the end.
UINT EnumClipboardFormats(UINT format);
// Names map to ids 0xC000 and up, the same name (without regard to case)
// to the same id; 0 with ERROR_INVALID_PARAMETER for an empty name.
UINT RegisterClipboardFormatW(LPCWSTR name);
UINT RegisterClipboardFormatA(LPCSTR name);
int GetClipboardFormatNameW(UINT format, LPWSTR name, int size);
HWND GetClipboardOwner(void);
HWND GetOpenClipboardWindow(void);
}

namespace mfp::user {

// The seam a desktop host uses to share the clipboard's text with the
// desktop: `publish` is called with the text whenever a program puts
// CF_TEXT or CF_UNICODETEXT (on CloseClipboard), and `fetch` is asked for
// the desktop's text when a program asks for text while no program of
// this process has put any. Empty functions turn the bridge off.
struct ClipboardBridge {
  std::function<void(const std::u16string&)> publish;
  std::function<bool(std::u16string*)> fetch;
};
void SetClipboardBridge(ClipboardBridge bridge);

}  // namespace mfp::user
