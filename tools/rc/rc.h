// mfprc, the resource compiler: shared declarations of its lexer, parser and
// writer. It turns a resource script into a resource module file (layout in
// platform/win/include/win/resource_file.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rc {

// ---- Lexer ----
enum class Tok { End, Ident, Number, String, Punct };

struct Token {
  Tok kind = Tok::End;
  std::string text;       // identifier, string contents (UTF-8) or punctuation
  std::int64_t value = 0; // numbers
  std::string file;
  int line = 0;
};

struct Lexer {
  std::vector<Token> tokens;
  std::map<std::string, std::int64_t> defines;
  std::vector<std::string> dependencies;  // every file read, for the depfile
  int includeDepth = 0;
};

// Reads `path` (and what it includes) into lexer.tokens, applying #define
// and #include; false after printing a message on a malformed file.
bool LexFile(Lexer& lexer, const std::string& path);

// ---- Named constants of the window system (styles, ids, keys) ----
bool LookupConstant(const std::string& name, std::int64_t* value);

// ---- Resources ----
struct ResName {
  bool isText = false;
  std::uint16_t id = 0;
  std::u16string text;  // upper case
};

struct Resource {
  ResName type;
  ResName name;
  std::vector<std::uint8_t> data;
  std::string where;    // file:line, for messages
};

struct Script {
  std::vector<Resource> resources;
  std::map<std::uint16_t, std::u16string> strings;
};

// Parses the token stream into resources; image files are read relative to
// the folder of the file that names them.
bool ParseScript(Lexer& lexer, Script* script);

// Writes the module file; false when it cannot be written.
bool WriteModule(const Script& script, const std::string& path);

// ---- Helpers ----
bool Utf8ToUtf16(const std::string& in, std::u16string* out);
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v);
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v);

}  // namespace rc
