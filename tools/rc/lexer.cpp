// Tokenizer of resource scripts, with the two preprocessor directives that
// scripts and their shared id headers use: #include "file" and
// #define NAME expression. #pragma lines are ignored.
#include <cctype>
#include <cstdio>
#include <sstream>

#include "rc.h"

namespace rc {
namespace {

bool Error(const std::string& file, int line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: error: %s\n", file.c_str(), line, message.c_str());
  return false;
}

// Folder used to resolve a relative #include: "dir/app.rc" gives "dir", while a bare "app.rc"
// gives ".", so the include becomes "./name".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool LexFileFrom(Lexer& lexer, const std::string& path, const std::string& from, int fromLine);

// Tokenizes one line-free stretch of text into `out`.
bool Tokenize(const std::string& text, const std::string& file, int firstLine, std::vector<Token>& out) {
  // Counts newlines as it goes so that each token records the line it starts on; firstLine is the
  // script line where the text begins.
  int line = firstLine;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '\n') { ++line; ++i; continue; }
    if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const auto end = text.find("*/", i + 2);
      if (end == std::string::npos) return Error(file, line, "unterminated comment");
      for (std::size_t k = i; k < end; ++k) line += text[k] == '\n';
      i = end + 2;
      continue;
    }
    Token t;
    t.file = file;
    t.line = line;
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i;
      while (j < n && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
      t.kind = Tok::Ident;
      t.text = text.substr(i, j - i);
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      std::size_t j = i;
      int base = 10;
      // A 0x or 0X prefix switches to base 16; a leading 0 alone is still decimal, so 010 is ten.
      if (c == '0' && j + 1 < n && (text[j + 1] == 'x' || text[j + 1] == 'X')) { base = 16; j += 2; }
      std::int64_t v = 0;
      std::size_t digits = 0;
      while (j < n && std::isxdigit(static_cast<unsigned char>(text[j]))) {
        const char d = text[j];
        const int dv = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : (std::tolower(d) - 'a' + 10);
        // isxdigit also accepts a to f in decimal, so "12a" reaches this check with dv 10 and
        // fails, instead of splitting into a number and a name.
        if (dv >= base) return Error(file, line, "bad digit in number");
        v = v * base + dv;
        // Checked after every digit, so the value never exceeds 0xFFFFFFFF: 0x100000000 fails on
        // its ninth digit. A minus sign is never part of a number; it becomes a separate Punct
        // token.
        if (v > 0xFFFFFFFFll) return Error(file, line, "number too large");
        ++j;
        ++digits;
      }
      if (digits == 0) return Error(file, line, "bad number");
      while (j < n && (text[j] == 'L' || text[j] == 'l' || text[j] == 'U' || text[j] == 'u')) ++j;
      t.kind = Tok::Number;
      t.value = v;
      i = j;
    } else if (c == '"') {
      std::string s;
      std::size_t j = i + 1;
      for (;;) {
        if (j >= n || text[j] == '\n') return Error(file, line, "unterminated string");
        const char d = text[j];
        if (d == '"') {
          // Besides backslash escapes, a doubled quote inside a string stands for one quote, so
          // "a""b" is a"b.
          if (j + 1 < n && text[j + 1] == '"') { s += '"'; j += 2; continue; }  // "" is a quote
          ++j;
          break;
        }
        if (d == '\\' && j + 1 < n) {
          const char e = text[j + 1];
          j += 2;
          switch (e) {
            case 'n': s += '\n'; break;
            case 't': s += '\t'; break;
            case 'r': s += '\r'; break;
            case '\\': s += '\\'; break;
            case '"': s += '"'; break;
            case '0': s += '\0'; break;
            default: return Error(file, line, std::string("unknown escape \\") + e);
          }
          continue;
        }
        s += d;
        ++j;
      }
      t.kind = Tok::String;
      t.text = s;
      i = j;
    } else if (std::string("{},|()+-~&").find(c) != std::string::npos) {
      t.kind = Tok::Punct;
      t.text = std::string(1, c);
      ++i;
    } else {
      return Error(file, line, std::string("unexpected character '") + c + "'");
    }
    out.push_back(std::move(t));
  }
  return true;
}

// Joins adjacent string tokens ("abc" "def" is "abcdef").
void JoinStrings(std::vector<Token>& tokens, std::size_t from) {
  // Compacts in place: w is where the next kept token goes and r is the token being read. "a" "b"
  // , becomes "ab" , and the joined token keeps the first token's file and line.
  std::size_t w = from;
  for (std::size_t r = from; r < tokens.size(); ++r) {
    // The w > from test stops a string at index from from being merged into a token that comes
    // before from.
    if (w > from && tokens[r].kind == Tok::String && tokens[w - 1].kind == Tok::String) {
      tokens[w - 1].text += tokens[r].text;
      continue;
    }
    if (w != r) tokens[w] = std::move(tokens[r]);
    ++w;
  }
  tokens.resize(w);
}

// Evaluates a #define body: numbers, earlier defines, window-system
// constants, parentheses and the operators | + - & ~. `depth` counts the
// nesting of parentheses and unary operators, limited so that a hostile
// header cannot exhaust the stack.
bool EvalDefine(const Lexer& lexer, const std::vector<Token>& t, std::size_t& i, std::int64_t* out, int depth, bool* deep);

bool EvalPrimary(const Lexer& lexer, const std::vector<Token>& t, std::size_t& i, std::int64_t* out, int depth, bool* deep) {
  // deep is set before failing, so that Directive can report nesting that is too deep rather than
  // a bad expression.
  if (depth > kMaxNesting) *deep = true;
  if (i >= t.size() || depth > kMaxNesting) return false;
  const Token& k = t[i];
  if (k.kind == Tok::Number) { *out = k.value; ++i; return true; }
  if (k.kind == Tok::Ident) {
    if (auto it = lexer.defines.find(k.text); it != lexer.defines.end()) { *out = it->second; ++i; return true; }
    if (LookupConstant(k.text, out)) { ++i; return true; }
    return false;
  }
  if (k.kind == Tok::Punct && (k.text == "-" || k.text == "~")) {
    ++i;
    std::int64_t v = 0;
    if (!EvalPrimary(lexer, t, i, &v, depth + 1, deep)) return false;
    *out = k.text == "-" ? -v : (~v & 0xFFFFFFFFll);
    return true;
  }
  if (k.kind == Tok::Punct && k.text == "(") {
    ++i;
    if (!EvalDefine(lexer, t, i, out, depth + 1, deep)) return false;
    if (i >= t.size() || t[i].text != ")") return false;
    ++i;
    return true;
  }
  return false;
}

bool EvalDefine(const Lexer& lexer, const std::vector<Token>& t, std::size_t& i, std::int64_t* out, int depth, bool* deep) {
  if (!EvalPrimary(lexer, t, i, out, depth, deep)) return false;
  // Operators have no precedence and apply left to right, so 1 + 2 & 2 is (1 + 2) & 2, which is 2.
  // A chain is looped rather than recursed, so only parentheses and unary operators add depth.
  while (i < t.size() && t[i].kind == Tok::Punct && (t[i].text == "|" || t[i].text == "+" || t[i].text == "-" || t[i].text == "&")) {
    const std::string op = t[i].text;
    ++i;
    std::int64_t v = 0;
    if (!EvalPrimary(lexer, t, i, &v, depth, deep)) return false;
    if (op == "|") *out |= v;
    else if (op == "+") *out += v;
    else if (op == "-") *out -= v;
    else *out &= v;
  }
  // Values are kept to 32 bits, so that defines built on defines cannot
  // grow without bound.
  if (*out < -0x80000000ll || *out > 0xFFFFFFFFll) *out &= 0xFFFFFFFFll;
  // For example - 0xFFFFFFFF evaluates to -4294967295, which is below the lower bound, and is
  // masked to 1; -1 stays -1.
  return true;
}

// body is the line after its '#', with any // comment already removed. The first word selects the
// directive and blanks before it are skipped, so "# define" also works.
bool Directive(Lexer& lexer, const std::string& body, const std::string& file, int line) {
  std::istringstream in(body);
  std::string word;
  in >> word;
  if (word == "pragma") return true;
  if (word == "include") {
    std::string rest;
    std::getline(in, rest);
    const auto a = rest.find('"');
    const auto b = rest.rfind('"');
    if (a == std::string::npos || b == a) return Error(file, line, "#include needs a quoted file name");
    const std::string name = rest.substr(a + 1, b - a - 1);
    // A name starting with '/' is used as given; any other name is relative to the folder of the
    // file holding the #include, not to the working folder.
    const std::string path = name.size() && name[0] == '/' ? name : FolderOf(file) + "/" + name;
    // Bounds recursion through LexFileFrom to 16 nested includes, which also stops a file that
    // includes itself.
    if (++lexer.includeDepth > 16) return Error(file, line, "#include nested too deeply");
    const bool ok = LexFileFrom(lexer, path, file, line);
    --lexer.includeDepth;
    return ok;
  }
  if (word == "define") {
    std::string name;
    in >> name;
    std::string rest;
    std::getline(in, rest);
    if (name.empty()) return Error(file, line, "#define needs a name");
    std::vector<Token> t;
    if (!Tokenize(rest, file, line, t)) return false;
    std::int64_t v = 1;  // a bare #define NAME counts as 1
    std::size_t i = 0;
    bool deep = false;
    // An empty body keeps 1. Otherwise every token must be consumed, so "#define A 1 2" fails here
    // with i left at 1.
    if (!t.empty() && (!EvalDefine(lexer, t, i, &v, 0, &deep) || i != t.size()))
      return Error(file, line, "#define " + name + (deep ? " nests more than " + std::to_string(kMaxNesting) + " levels deep"
                                                         : std::string(" is not a number expression")));
    // A later #define of the same name replaces the earlier value, and only expressions evaluated
    // after it see the new one.
    lexer.defines[name] = v;
    return true;
  }
  return Error(file, line, "unsupported directive #" + word);
}

}  // namespace

// Directive lines are handled as they are met, but other lines are collected into chunk and
// tokenized only when a directive or the end of the text arrives. Flushing the chunk first keeps
// tokens in order, so tokens before an #include precede those of the included file.
bool LexText(Lexer& lexer, const std::string& text, const std::string& path) {
  std::istringstream in(text);
  std::string line;
  std::string chunk;  // lines between directives
  int chunkLine = 1;
  int lineNo = 0;
  bool inComment = false;
  const std::size_t firstToken = lexer.tokens.size();
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // UTF-8 mark
    std::size_t p = line.find_first_not_of(" \t");
    // Only a '#' that is the first non-blank character of a line outside a block comment starts a
    // directive.
    if (!inComment && p != std::string::npos && line[p] == '#') {
      if (!Tokenize(chunk, path, chunkLine, lexer.tokens)) return false;
      chunk.clear();
      // A directive's own trailing // comment is dropped.
      std::string body = line.substr(p + 1);
      if (const auto c = body.find("//"); c != std::string::npos) body.erase(c);
      if (!Directive(lexer, body, path, lineNo)) return false;
      // The next chunk starts after the directive, so the tokens that follow it carry the right
      // line numbers.
      chunkLine = lineNo + 1;
      continue;
    }
    // Track block comments so that a '#' inside one is not a directive.
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
      if (!inComment && line[k] == '/' && line[k + 1] == '/') break;
      if (!inComment && line[k] == '/' && line[k + 1] == '*') { inComment = true; ++k; }
      else if (inComment && line[k] == '*' && line[k + 1] == '/') { inComment = false; ++k; }
    }
    chunk += line;
    chunk += '\n';
  }
  if (!Tokenize(chunk, path, chunkLine, lexer.tokens)) return false;
  JoinStrings(lexer.tokens, firstToken);
  return true;
}

// An empty from marks the command-line script, which changes how a read failure is reported.
bool LexFile(Lexer& lexer, const std::string& path) { return LexFileFrom(lexer, path, {}, 0); }

namespace {

// Reads a script file named by the command line (`from` empty) or by an
// #include at from:fromLine, which is where a refusal is reported.
bool LexFileFrom(Lexer& lexer, const std::string& path, const std::string& from, int fromLine) {
  // Reports a refusal at the #include that asked for the file, or at the file itself when it came
  // from the command line.
  auto refuse = [&](const std::string& why) {
    if (from.empty()) std::fprintf(stderr, "%s: error: cannot read the file: %s\n", path.c_str(), why.c_str());
    else std::fprintf(stderr, "%s:%d: error: cannot read %s: %s\n", from.c_str(), fromLine, path.c_str(), why.c_str());
    return false;
  };
  if (++lexer.scriptFiles > kMaxScriptFiles)
    return refuse("more than " + std::to_string(kMaxScriptFiles) + " script files read in all");
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadInputFile(path, kMaxScriptFile, &bytes, &why)) return refuse(why);
  // Totals the bytes of every script and header read in this run; the total is checked after the
  // read, so the file that crosses the limit is the one refused.
  lexer.scriptBytes += bytes.size();
  if (lexer.scriptBytes > kMaxScriptBytes)
    return refuse("more than " + std::to_string(kMaxScriptBytes >> 20) + " MiB of script read in all");
  // Only files read successfully are recorded, in the order they were read; main writes them to
  // the dependency file.
  lexer.dependencies.push_back(path);
  return LexText(lexer, std::string(bytes.begin(), bytes.end()), path);
}

}  // namespace

}  // namespace rc
