// mfprc: compiles a resource script into a resource module file.
//
//   mfprc [-d DEPFILE] [-I DIR]... -o OUTPUT SCRIPT
//
// -d writes a make-style dependency file naming the script, every file it
// includes and every image it reads, so that the build recompiles the module
// when any of them changes.
//
// Inputs are bounded: only regular files are read (a FIFO or device such as
// /dev/zero is refused), a script or header of at most 8 MiB, 64 MiB of
// script and 4096 script files in all, a picture or data file of at most
// 64 MiB, expressions nested at most 256 levels deep. Every refusal is a
// "file:line: error: ..." message and exit status 1.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "rc.h"
#include "win/replace_file.h"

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

int Run(int argc, char** argv) {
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
    std::string d = Escape(output) + ":";
    for (const std::string& dep : lexer.dependencies) d += " \\\n  " + Escape(dep);
    d += "\n";
    mfp::win::ReplaceOptions options;
    options.newMode = 0644;
    if (const int error = mfp::win::ReplaceFileWith(depfile, d.data(), d.size(), options); error != 0) {
      std::fprintf(stderr, "%s: error: cannot write the dependency file: %s\n", depfile.c_str(), std::strerror(error));
      return 1;
    }
  }
  return 0;
}

}  // namespace

// Whatever goes wrong ends in a message and a non-zero exit, never in an
// escaped exception: the build must say which script could not be compiled.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "mfprc: error: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mfprc: error: %s\n", e.what());
  }
  return 1;
}
