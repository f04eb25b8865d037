// The resource compiler as a fuzz target: one input is a resource script,
// lexed, parsed and laid out as a module the way mfprc does, in memory.
// A script the compiler accepts must give a module the loader accepts:
// it is written to a scratch file and opened with LoadLibraryW, and a
// refusal ends the run. Files the script names are looked for beside the
// seed script (or the current folder), so mutated seeds still reach the
// headers and pictures they include.
//
// Built with a fuzzing engine (MFP_FUZZING_ENGINE defined),
// LLVMFuzzerTestOneInput is the entry; built plainly, main() replays
// deterministic mutations of the scripts named on its command line:
//
//   rc_fuzz --replay N script.rc...   N mutations of each script
//   rc_fuzz script.rc...              each script once, as it is
//
// The compiler's messages go to /dev/null unless RC_FUZZ_VERBOSE is set.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "mutate.h"
#include "rc.h"
#include "win/error.h"
#include "win/module.h"

namespace {

std::string g_scriptName = "fuzz.rc";  // where includes and pictures are looked for
std::string g_scratch;
unsigned long g_accepted = 0;
bool g_disagreed = false;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void RunOne(const std::uint8_t* data, std::size_t size) {
  rc::Lexer lexer;
  rc::Script script;
  std::vector<std::uint8_t> module;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!rc::LexText(lexer, text, g_scriptName) || !rc::ParseScript(lexer, &script) ||
      !rc::BuildModule(script, g_scratch, &module))
    return;
  ++g_accepted;
  std::FILE* f = std::fopen(g_scratch.c_str(), "wb");
  if (!f) return;
  const bool written = std::fwrite(module.data(), 1, module.size(), f) == module.size();
  if (std::fclose(f) != 0 || !written) return;
  HMODULE m = LoadLibraryW(Wide(g_scratch).c_str());
  if (!m) {
    std::fprintf(stdout, "rc_fuzz: the compiler accepted a script whose module the loader refuses (error %u)\n",
                 static_cast<unsigned>(GetLastError()));
    g_disagreed = true;
    return;
  }
  FreeLibrary(m);
}

// Words and pieces of scripts that mutations insert: keywords, punctuation,
// numbers at the edges, and names of files that must be refused.
constexpr const char* kPieces[] = {
    "(", ")", "~", "-", "NOT ", "|", "+", "&", ",", "\"", "\"\"", " BEGIN ", " END ", "{", "}", "#include \"",
    "#define X ", "\n#define Y (", "\n", "/*", "*/", "//", "0", "1", "65535", "65536", "0xFFFFFFFF", "32767",
    "-32768", "4294967296", "STRINGTABLE ", "DIALOG ", "MENU ", "POPUP ", "MENUITEM ", "SEPARATOR ",
    "ACCELERATORS ", "BITMAP ", "ICON ", "RCDATA ", "VERSIONINFO ", "BLOCK ", "VALUE ", "CONTROL ", "LTEXT ",
    "STYLE ", "CAPTION ", "FONT ", "\"/dev/zero\"", "\"/\"", "\"..\"", "\\0", "\\q", "\xC3", "\xEF\xBB\xBF",
    "\xF4\x90\x80\x80", "((((((((((", "~~~~~~~~~~"};

void Mutate(std::string& s, rcfuzz::Random& r) {
  const std::uint32_t edits = 1 + r.Below(3);
  for (std::uint32_t k = 0; k < edits; ++k) {
    const std::size_t at = r.Below(s.size() + 1);
    switch (r.Below(6)) {
      case 0:  // insert a piece
        s.insert(at, kPieces[r.Below(sizeof kPieces / sizeof kPieces[0])]);
        break;
      case 1:  // delete a short span
        s.erase(at, 1 + r.Below(16));
        break;
      case 2: {  // copy a span elsewhere
        const std::size_t from = r.Below(s.size() + 1);
        const std::string span = s.substr(from, 1 + r.Below(64));
        s.insert(r.Below(s.size() + 1), span);
        break;
      }
      case 3:  // a random byte
        if (at < s.size()) s[at] = static_cast<char>(r.Next());
        break;
      case 4:  // a digit changed, so numbers and ids move
        if (at < s.size()) s[at] = static_cast<char>('0' + r.Below(10));
        break;
      default:  // cut short
        s.resize(at);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (g_scratch.empty()) g_scratch = "/tmp/rc_fuzz." + std::to_string(getpid()) + ".dat";
  RunOne(data, size);
  if (g_disagreed) std::abort();
  return 0;
}

#ifndef MFP_FUZZING_ENGINE
int main(int argc, char** argv) {
  int first = 1;
  unsigned long rounds = 0;
  if (argc > 2 && std::strcmp(argv[1], "--replay") == 0) {
    rounds = std::strtoul(argv[2], nullptr, 10);
    first = 3;
  }
  const char* tmp = std::getenv("TMPDIR");
  g_scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/rc_fuzz." + std::to_string(getpid()) + ".dat";
  if (!std::getenv("RC_FUZZ_VERBOSE")) (void)!std::freopen("/dev/null", "w", stderr);
  int status = 0;
  for (int i = first; i < argc && status == 0; ++i) {
    const std::vector<std::uint8_t> bytes = rcfuzz::ReadFile(argv[i]);
    if (bytes.empty()) {
      std::printf("rc_fuzz: cannot read %s\n", argv[i]);
      status = 2;
      break;
    }
    g_scriptName = argv[i];
    const std::string original(bytes.begin(), bytes.end());
    g_accepted = 0;
    RunOne(bytes.data(), bytes.size());
    if (g_accepted != 1) {
      std::printf("rc_fuzz: the seed %s does not compile\n", argv[i]);
      status = 2;
      break;
    }
    rcfuzz::Random r{0x9E3779B97F4A7C15ull ^ original.size()};
    std::string work = original;
    for (unsigned long n = 0; n < rounds && !g_disagreed; ++n) {
      Mutate(work, r);
      RunOne(reinterpret_cast<const std::uint8_t*>(work.data()), work.size());
      if (n % 4 == 3) work = original;
    }
    if (g_disagreed) {
      status = 1;
      break;
    }
    std::printf("%s: %lu mutations, %lu compiled\n", argv[i], rounds, g_accepted);
  }
  std::remove(g_scratch.c_str());
  return status;
}
#endif
