// Texts between the terminal (UTF-8) and the utility (ANSI, Windows-1252).
#pragma once

#include <string>

// Converts a UTF-8 argument to ANSI; false when it is not UTF-8 or holds a
// character that ANSI has not.
bool ToAnsi(const std::string& utf8, std::string* ansi);
// Converts ANSI text for the terminal, control characters shown escaped
// (see Shown).
std::string FromAnsi(const char* ansi);
// The same without escaping, for text that goes back into a field.
std::string FromAnsiRaw(const char* ansi);
// UTF-8 text from a file or the machine as the terminal may show it: control
// characters (C0, DEL, C1) and bytes that are not UTF-8 become \xNN or
// \u00NN, so that no text can move the cursor or change the terminal.
std::string Shown(const std::string& utf8);
// The number of characters of an ANSI text (one byte each).
inline int AnsiWidth(const char* ansi) { return static_cast<int>(std::string(ansi).size()); }
