// mfprc, the resource compiler: shared declarations of its lexer, parser and
// writer. It turns a resource script into a resource module file (layout in
// platform/win/include/win/resource_file.h).
#pragma once

#include <cstddef>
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
  std::size_t scriptFiles = 0;  // script and header files read so far
  std::size_t scriptBytes = 0;  // and their bytes, against kMaxScriptBytes
  std::size_t dataBytes = 0;    // picture and data file bytes, against kMaxModule
};

// Input limits: one script or header file, all of them together (a file may
// be included many times), the number of script files read, one picture or
// data file, how deeply expressions may nest (parentheses, -, ~, NOT), and
// the module itself.
constexpr std::size_t kMaxScriptFile = 8u << 20;
constexpr std::size_t kMaxScriptBytes = 64u << 20;
constexpr std::size_t kMaxScriptFiles = 4096;
constexpr std::size_t kMaxDataFile = 64u << 20;
constexpr int kMaxNesting = 256;
// The largest module the loader opens (platform/win/src/module_file.cpp);
// pictures and data files together must fit in it too.
constexpr std::size_t kMaxModule = 256u << 20;

// Reads `path` (and what it includes) into lexer.tokens, applying #define
// and #include; false after printing a message on a malformed file.
bool LexFile(Lexer& lexer, const std::string& path);
// The same for script text already in memory, named `path` in messages;
// files it includes are read relative to `path`'s folder.
bool LexText(Lexer& lexer, const std::string& text, const std::string& path);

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

// Lays the module out in memory; false (after a message naming `path`)
// when it would be too large.
bool BuildModule(const Script& script, const std::string& path, std::vector<std::uint8_t>* out);
// Builds and writes the module file; false when it cannot be written.
bool WriteModule(const Script& script, const std::string& path);

// ---- Input files ----
// Reads a whole regular file of at most `cap` bytes, opened without
// blocking; false with the reason in `why` for anything else (a folder, a
// device, a FIFO, a larger file, a read error).
bool ReadInputFile(const std::string& path, std::size_t cap, std::vector<std::uint8_t>* out, std::string* why);
// Turns a BMP file into a packed bitmap; false with the reason in `why` when
// the file is damaged or beyond the limits the module loader accepts.
bool BmpToPackedDib(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>* dib, std::string* why);

// ---- Helpers ----
bool Utf8ToUtf16(const std::string& in, std::u16string* out);
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v);
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v);

}  // namespace rc
