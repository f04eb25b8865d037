/*
 * Routes the link layer's message boxes and status texts through two replaceable function
 * pointers, looking up each text by id with LinkText.
 */
#include "setuplink/feedback.h"

#include <cstdio>

#include "setuplink/texts.h"

namespace {

// Answers 1 whatever the type, so a Yes/No question shown this way never gets kAnswerYes.
int DefaultMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  return 1;
}

MessageBoxFunction g_messageBox = DefaultMessageBox;
StatusTextFunction g_statusText = nullptr;

}  // namespace

void SetMessageBoxFunction(MessageBoxFunction function) {
  g_messageBox = function ? function : DefaultMessageBox;
}

// Null is stored as it is, and status texts then go nowhere.
void SetStatusTextFunction(StatusTextFunction function) { g_statusText = function; }

int ShowMessage(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return g_messageBox(owner, text, caption, type);
}

void ShowLinkMessage(HWND owner, UINT textId) {
  g_messageBox(owner, LinkText(textId), LinkText(kTextCaption), kMessageOk);
}

void SetStatusText(UINT textId) {
  if (g_statusText) g_statusText(LinkText(textId));
}
