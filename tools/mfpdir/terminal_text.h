// Texts between the terminal (UTF-8) and the utility (ANSI, Windows-1252).
#pragma once

#include <string>

// Converts a UTF-8 argument to ANSI; false when it is not UTF-8 or holds a
// character that ANSI has not.
bool ToAnsi(const std::string& utf8, std::string* ansi);
// Converts ANSI text for the terminal.
std::string FromAnsi(const char* ansi);
// The number of characters of an ANSI text (one byte each).
inline int AnsiWidth(const char* ansi) { return static_cast<int>(std::string(ansi).size()); }
