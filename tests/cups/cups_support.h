// Helpers of the CUPS driver tests: raster streams written with the CUPS
// library, programs run with their output captured, and the job read back
// by pxldump.
#pragma once

#include <cups/raster.h>

#include <string>
#include <vector>

namespace cupstest {

// A temporary folder removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// One page of a raster stream: with `ink`, rows from a tenth to a fifth of
// the page's height are black from edge to edge; the rest is white.
struct RasterPage {
  double widthPt = 595;
  double lengthPt = 842;
  unsigned dpi = 600;
  unsigned bits = 1;               // 1: black (K), 8: gray (SW)
  std::string sizeName;            // cupsPageSizeName
  unsigned widthPx = 0, heightPx = 0;  // 0: from the size and resolution
  bool ink = true;
};

cups_page_header2_t HeaderFor(const RasterPage& page);

// Writes the pages as a CUPS raster stream into `path`.
bool WriteRaster(const std::string& path, const std::vector<RasterPage>& pages);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

struct Run {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string err;  // standard error
};

// Runs `argv` with its standard input from `input` (or /dev/null when empty),
// standard output into `output`, and `env` added to the environment.
Run RunProgram(const std::vector<std::string>& argv, const std::string& input, const std::string& output,
               const std::vector<std::string>& env = {});

// The filter as CUPS runs it: job 1, user, title, copies and options.
Run RunFilter(const std::string& raster, const std::string& output, const std::string& user,
              const std::string& title, const std::string& copies, const std::string& options,
              const std::vector<std::string>& env = {});

// pxldump's reading of a job: its output, and whether it accepted the job.
struct Dump {
  bool accepted = false;
  std::string text;
  int Count(const std::string& needle) const;
};
Dump DumpJob(const std::string& job);

std::string BinPath(const std::string& name);

// A PDF of `pages` Letter pages of Helvetica text, `lines` lines each, every
// page numbered in its first line.
std::string TextPdf(int pages, int lines);

}  // namespace cupstest
