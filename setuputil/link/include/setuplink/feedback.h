// What the transfer layer shows the user: message boxes, the status text
// (second part of the main window's status bar). Both go through one
// replaceable function each, so the main window, a command line and the
// tests can show them their own way.
#pragma once

#include "win/types.h"

inline constexpr UINT kMessageOk = 0;     // the OK button alone
inline constexpr UINT kMessageYesNo = 4;  // Yes and No
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Shows `text` with `caption` owned by `owner`; returns the button pressed.
using MessageBoxFunction = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Sets the status text.
using StatusTextFunction = void (*)(LPCSTR text);

// Install a function; null restores the default (message boxes to standard
// error, status texts nowhere).
void SetMessageBoxFunction(MessageBoxFunction function);
void SetStatusTextFunction(StatusTextFunction function);

// Shows `text` through the installed function and returns its answer.
int ShowMessage(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Shows string `textId` with the caption "Local Setup - RIMO" and OK.
void ShowLinkMessage(HWND owner, UINT textId);
// Sets string `textId` as the status text.
void SetStatusText(UINT textId);
