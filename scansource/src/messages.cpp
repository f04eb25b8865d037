/*
 * Keeps two pieces of file-wide state, the installed message function and the module holding the
 * strings. ShowScanMessage loads the text and caption from that module and passes them to the
 * installed function, or to the standard-error writer when none is installed. ShowScanStatus turns
 * a status of 0 into success and any other status into a shown message. FindScanner and ScanPage
 * route their results through it.
 */
#include <cstdio>

#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "win/module.h"

namespace {

ScanMessageFunction g_messageFunction = nullptr;
HMODULE g_strings = nullptr;
// The load is tried only once; after a failed load, every text falls back to "Error Code = <id>"
// and the caption is empty.
bool g_stringsTried = false;

int WriteToStandardError(HWND, LPCSTR text, LPCSTR caption, UINT) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  return 1;
}

HMODULE Strings() {
  if (!g_strings && !g_stringsTried) {
    g_stringsTried = true;
    g_strings = LoadLibraryA("mfpscan.res");
  }
  return g_strings;
}

}  // namespace

void SetScanMessageFunction(ScanMessageFunction function) { g_messageFunction = function; }

void SetScanStrings(HMODULE module) {
  g_strings = module;
  // Passing null clears the flag, so the next message tries loading "mfpscan.res" again.
  g_stringsTried = module != nullptr;
}

void LoadScanText(UINT id, char* text, int size) {
  if (size <= 0) return;
  const HMODULE strings = Strings();
  // For example, if string 130 is missing, the text becomes "Error Code = 130".
  if (!strings || LoadStringA(strings, id, text, size) <= 0) std::snprintf(text, static_cast<size_t>(size), "Error Code = %u", id);
}

void ShowScanMessage(HWND owner, UINT id) {
  char text[256];
  char caption[64];
  LoadScanText(id, text, sizeof text);
  const HMODULE strings = Strings();
  if (!strings || LoadStringA(strings, kStrProductName, caption, sizeof caption) <= 0) caption[0] = '\0';
  const UINT type = kBoxOk | (id == kStrNoMemory ? kBoxExclamation : kBoxStop);
  (g_messageFunction ? g_messageFunction : WriteToStandardError)(owner, text, caption, type);
}

// Code 1 gives 122 (the jam message); code 9 is above 5, so it gives 121.
UINT ErrorCodeMessage(BYTE code) { return kStrErrorCodeFirst + (code > kErrorCodeMax ? 0 : code); }

int ShowScanStatus(HWND owner, UINT status) {
  if (status == 0) return 1;
  ShowScanMessage(owner, status);
  return 0;
}

int FindScanner(HWND owner, int* comNumber, DWORD baud) { return ShowScanStatus(owner, LocateScanner(comNumber, baud)); }

int ScanPage(HWND owner, int comNumber, DWORD baud) { return ShowScanStatus(owner, ScanOnePage(comNumber, baud)); }
