/*
 * Edit-box filters for the directory forms. Each call either removes the first character the field
 * refuses or cuts the text to the field's length, and reports where the caret should go. All of
 * them share the Filter template: callers pass a per-field accept test and, for double-byte names,
 * a test for bytes that end the text. FilterFully repeats a filter until it changes nothing.
 * CheckRange and CheckEmail validate finished values, and CheckRange shows its own message.
 */
#include "setupdir/filters.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "setupdir/dial_text.h"
#include "setupdir/texts.h"
#include "setuplink/feedback.h"

namespace {

// Accepts any byte listed in kAnsiConverted, the characters ToMachineText can map.
bool IsConverted(BYTE c) {
  for (BYTE converted : kAnsiConverted)
    if (converted == c) return true;
  return false;
}

bool PrintableNoBackslash(BYTE c) { return c >= 32 && c <= 126 && c != '\\'; }

// Removes the first character `accepts` refuses (or, when `cutAt` says so,
// everything from it on), then cuts to `limit`.
template <typename Accepts, typename CutsAt>
int Filter(char* text, int* caret, int limit, Accepts accepts, CutsAt cutsAt) {
  // One call makes at most one change and returns 1, or returns 0 when the text is already
  // acceptable, so callers loop to clean it fully.
  const int length = static_cast<int>(std::strlen(text));
  for (int i = 0; i < length; ++i) {
    if (accepts(text, i)) continue;
    // A cutting byte ends the text at i. Otherwise the memmove of length-i bytes also moves the
    // terminator, so "a!b" refused at 1 becomes "ab". In both cases the caret goes to i.
    if (cutsAt(static_cast<BYTE>(text[i]))) text[i] = '\0';
    else std::memmove(text + i, text + i + 1, static_cast<size_t>(length - i));
    *caret = i;
    return 1;
  }
  // The length is checked only after every character has passed, and the caret then lands at the
  // limit.
  if (length > limit) {
    text[limit] = '\0';
    *caret = limit;
    return 1;
  }
  return 0;
}

bool NeverCuts(BYTE) { return false; }

}  // namespace

int FilterName(char* text, int* caret, int limit) {
  if (g_doubleByteMode) {
    // Lead bytes of characters the machine cannot show end the text there.
    return Filter(
        text, caret, limit,
        [](const char* t, int i) {
          const BYTE c = static_cast<BYTE>(t[i]);
          // Printable ASCII except backslash, plus the single-byte range 161..223; other high
          // bytes are refused or, for 129 and 131, end the text.
          return PrintableNoBackslash(c) || (c >= 161 && c <= 223);
        },
        [](BYTE c) { return c == 129 || c == 131; });
  }
  return Filter(
      text, caret, limit,
      [](const char* t, int i) {
        const BYTE c = static_cast<BYTE>(t[i]);
        return PrintableNoBackslash(c) || IsConverted(c);
      },
      NeverCuts);
}

int FilterDialString(char* text, int* caret, DialStringMode mode) {
  if (mode == kDialSubSid) {
    // Sub-address and SID fields take digits, '*' and '#' only, up to 20 characters.
    return Filter(
        text, caret, 20, [](const char* t, int i) { return std::strchr("0123456789*#", t[i]) != nullptr; },
        NeverCuts);
  }
  // A '+' ends the number: nothing may follow it, another '+' neither.
  return Filter(
      text, caret, 30,
      [](const char* t, int i) {
        // Once a '+' appears before position i, every later character is refused, so "12+3" loses
        // the 3.
        if (i > 0 && std::memchr(t, '+', static_cast<size_t>(i))) return false;
        return std::strchr("0123456789*#P -+", t[i]) != nullptr;
      },
      NeverCuts);
}

int FilterDigits(char* text, int* caret) {
  // Two characters, digits only.
  return Filter(text, caret, 2, [](const char* t, int i) { return t[i] >= '0' && t[i] <= '9'; }, NeverCuts);
}

int FilterAddress(char* text, int* caret) {
  return Filter(
      text, caret, 64,
      [](const char* t, int i) {
        const BYTE c = static_cast<BYTE>(t[i]);
        // Translatable characters are allowed only in single-byte mode, the only mode in which
        // translation runs.
        return PrintableNoBackslash(c) || (!g_doubleByteMode && IsConverted(c));
      },
      NeverCuts);
}

int FilterTelephone(char* text, int* caret) {
  return Filter(text, caret, 20, [](const char* t, int i) { return std::strchr("0123456789+- ", t[i]) != nullptr; },
                NeverCuts);
}

// Runs the filter until it reports no change, discarding each pass's caret; returns 1 if anything
// was removed.
int FilterFully(int (*filter)(char*, int*), char* text) {
  int caret = 0;
  int changed = 0;
  while (filter(text, &caret)) changed = 1;
  return changed;
}

int CheckRange(HWND owner, const char* text, int lo, int hi, UINT messageId) {
  long value = 0;
  // Reads leading digits only and stops growing once past 1000000, so long input cannot overflow.
  // Empty or non-numeric text reads as 0, which passes a range that starts at 0.
  for (const char* p = text; *p >= '0' && *p <= '9' && value <= 1000000; ++p) value = value * 10 + (*p - '0');
  if (value >= lo && value <= hi) return 1;
  // The message is a format with two numbers; it is filled here, never
  // handed text from outside as a format.
  char message[512];
  const std::string format = SetupText(messageId);
  std::snprintf(message, sizeof message, "%s", format.c_str());
  // The text is first copied verbatim. It is used as a format only if it holds exactly two '%'
  // signs and both begin "%d", so a text like "from %d to %d" with 0 and 23 becomes "from 0 to
  // 23".
  const size_t first = format.find("%d");
  const size_t second = first == std::string::npos ? std::string::npos : format.find("%d", first + 2);
  if (second != std::string::npos && format.find('%', second + 2) == std::string::npos &&
      format.find('%') == first && format.find('%', first + 2) == second) {
    std::snprintf(message, sizeof message, format.c_str(), lo, hi);
  }
  ShowMessage(owner, message, SetupText(IDS_CAPTION), kMessageOk);
  return 0;
}

int CheckEmail(const char* address) {
  int at = 0;
  bool stop = false;
  for (const char* p = address; *p; ++p) {
    if (*p == '@') ++at;
    if (*p == '.') stop = true;
  }
  // Valid means exactly one '@' and at least one '.' anywhere in the text; their positions are not
  // checked, so "a.b@c" passes as well.
  return at == 1 && stop ? 1 : 0;
}
