// mfprc: compiles a resource script into a resource module file.
//
//   mfprc [-d DEPFILE] [-I DIR]... -o OUTPUT SCRIPT
//
// -d writes a make-style dependency file naming the script, every file it
// includes and every image it reads, so that the build recompiles the module
// when any of them changes.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "rc.h"

namespace rc {

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

bool Utf8ToUtf16(const std::string& in, std::u16string* out) {
  out->clear();
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    std::uint32_t cp = 0;
    std::size_t extra = 0;
    if (b < 0x80) { cp = b; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
    else return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= in.size()) return false;
      const auto c = static_cast<unsigned char>(in[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace rc

namespace {

std::string Escape(const std::string& path) {
  std::string s;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') s += '\\';
    if (c == '$') s += '$';
    s += c;
  }
  return s;
}

int Usage() {
  std::fprintf(stderr, "usage: mfprc [-d DEPFILE] -o OUTPUT SCRIPT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, depfile, script;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-o") && i + 1 < argc) output = argv[++i];
    else if (!std::strcmp(argv[i], "-d") && i + 1 < argc) depfile = argv[++i];
    else if (!std::strcmp(argv[i], "--help")) { Usage(); return 0; }
    else if (argv[i][0] == '-') return Usage();
    else if (script.empty()) script = argv[i];
    else return Usage();
  }
  if (output.empty() || script.empty()) return Usage();

  rc::Lexer lexer;
  rc::Script parsed;
  if (!rc::LexFile(lexer, script) || !rc::ParseScript(lexer, &parsed) || !rc::WriteModule(parsed, output)) return 1;

  if (!depfile.empty()) {
    std::ofstream d(depfile, std::ios::trunc);
    d << Escape(output) << ":";
    for (const std::string& dep : lexer.dependencies) d << " \\\n  " << Escape(dep);
    d << "\n";
    if (!d) {
      std::fprintf(stderr, "%s: error: cannot write the dependency file\n", depfile.c_str());
      return 1;
    }
  }
  return 0;
}
