/*
 * Support code for the CUPS tests: temporary folders, CUPS raster streams written page by page
 * from RasterPage descriptions, and child programs run with their standard input and output on
 * files and their standard error captured through a pipe. RunFilter and DumpJob are built on
 * RunProgram: the first feeds a raster file to the driver's filter with CUPS-style arguments, the
 * second reads a job back through pxldump. TextPdf builds a small PDF by hand, with its
 * cross-reference table, for documents sent through a real queue.
 */
#include "cups_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cupstest {

// mkdtemp fills in the X's in place; if it fails, path_ stays empty and the destructor removes
// nothing.
TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mfp-cups-XXXXXX";
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload is used so a failed removal cannot throw from a destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

cups_page_header2_t HeaderFor(const RasterPage& page) {
  cups_page_header2_t h{};
  h.HWResolution[0] = h.HWResolution[1] = page.dpi;
  h.PageSize[0] = static_cast<unsigned>(std::lround(page.widthPt));
  h.PageSize[1] = static_cast<unsigned>(std::lround(page.lengthPt));
  h.cupsPageSize[0] = static_cast<float>(page.widthPt);
  h.cupsPageSize[1] = static_cast<float>(page.lengthPt);
  // Zero pixel sizes come from points and resolution and are truncated, for example 595 pt at 600
  // dpi gives 4958 px, while PageSize is rounded.
  h.cupsWidth = page.widthPx ? page.widthPx : static_cast<unsigned>(page.widthPt * page.dpi / 72.0);
  h.cupsHeight = page.heightPx ? page.heightPx : static_cast<unsigned>(page.lengthPt * page.dpi / 72.0);
  h.cupsBitsPerColor = page.bits;
  h.cupsBitsPerPixel = page.bits;
  // Rounds up to whole bytes: 4958 one-bit pixels need (4958 + 7) / 8 = 620 bytes.
  h.cupsBytesPerLine = (h.cupsWidth * page.bits + 7) / 8;
  h.cupsColorOrder = CUPS_ORDER_CHUNKED;
  // A 1-bit K page marks ink with set bits, while an 8-bit SW page is black at 0, which is why
  // WriteRaster chooses opposite fill bytes.
  h.cupsColorSpace = page.bits == 1 ? CUPS_CSPACE_K : CUPS_CSPACE_SW;
  h.cupsNumColors = 1;
  h.NumCopies = 1;
  std::snprintf(h.cupsPageSizeName, sizeof h.cupsPageSizeName, "%s", page.sizeName.c_str());
  return h;
}

bool WriteRaster(const std::string& path, const std::vector<RasterPage>& pages) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_WRITE_COMPRESSED);
  // ok carries each failure forward, so once anything fails no more is written, but the raster and
  // fd are still closed.
  bool ok = r != nullptr;
  for (const RasterPage& page : pages) {
    if (!ok) break;
    cups_page_header2_t h = HeaderFor(page);
    ok = cupsRasterWriteHeader2(r, &h) != 0;
    std::vector<unsigned char> line(h.cupsBytesPerLine);
    for (unsigned y = 0; ok && y < h.cupsHeight; ++y) {
      // Rows strictly between a tenth and a fifth of the height are inked: with 7016 rows, that
      // means rows 702 to 1402.
      const bool ink = page.ink && y > h.cupsHeight / 10 && y < h.cupsHeight / 5;
      std::memset(line.data(), ink ? (page.bits == 1 ? 0xFF : 0x00) : (page.bits == 1 ? 0x00 : 0xFF), line.size());
      // A short write of any row stops this page and all later ones.
      ok = cupsRasterWritePixels(r, line.data(), h.cupsBytesPerLine) == h.cupsBytesPerLine;
    }
  }
  if (r) cupsRasterClose(r);
  close(fd);
  return ok;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

Run RunProgram(const std::vector<std::string>& argv, const std::string& input, const std::string& output,
               const std::vector<std::string>& env) {
  // status stays -1 when the pipe or fork fails or the child does not exit normally; the child
  // exits with 127 when it cannot open its files or exec.
  Run run;
  int errPipe[2];
  if (pipe(errPipe) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    const int out = open(output.empty() ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(errPipe[1], 2);
    close(errPipe[0]);
    // putenv keeps the string's own pointer, which stays valid because env lives until execv.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does no PATH search, so argv[0] must be a full path, as BinPath and the fixed /usr
    // paths give.
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent must close its write end, or the read loop would never see end of file.
  close(errPipe[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(errPipe[0], buffer, sizeof buffer)) > 0) run.err.append(buffer, static_cast<std::size_t>(n));
  close(errPipe[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

std::string BinPath(const std::string& name) { return std::string(MFP_BIN_DIR) + "/" + name; }

Run RunFilter(const std::string& raster, const std::string& output, const std::string& user,
              const std::string& title, const std::string& copies, const std::string& options,
              const std::vector<std::string>& env) {
  // The arguments follow CUPS's order (job id, user, title, copies, options), with the raster on
  // standard input.
  return RunProgram({BinPath("rastertomfp"), "1", user, title, copies, options}, raster, output, env);
}

int Dump::Count(const std::string& needle) const {
  int n = 0;
  // The search resumes one byte after each match, so matches can overlap: "aa" counts 2 in "aaa".
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

Dump DumpJob(const std::string& job) {
  Dump d;
  TempDir dir;
  const std::string out = dir.File("dump.txt");
  const Run run = RunProgram({BinPath("pxldump"), job}, "", out);
  d.accepted = run.status == 0;
  // pxldump's standard error is appended after its output, so checks on text also see its
  // complaints.
  d.text = ReadFile(out) + run.err;
  return d;
}

std::string TextPdf(int pages, int lines) {
  std::vector<std::string> objects;  // object i + 1
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Objects are numbered catalog 1, pages 2, font 3, and for page p the page is 4 + 2p and its
  // content 5 + 2p; 3 pages use objects 4 to 9.
  for (int p = 0; p < pages; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int p = 0; p < pages; ++p) {
    std::string content = "BT /F1 11 Tf 72 740 Td 14 TL\n";
    for (int l = 0; l < lines; ++l) {
      content += "(" + (l == 0 ? "Page " + std::to_string(p + 1) : std::string()) +
                 " The quick brown fox jumps over the lazy dog, line " + std::to_string(l + 1) + ".) '\n";
    }
    content += "ET\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + std::to_string(5 + 2 * p) + " 0 R >>");
    // Length counts only the content bytes, not the stream and endstream lines around them.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Each offset is taken before the object is appended, so it points at that object's "N 0 obj"
    // line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The table begins with free entry 0, so it and /Size count one more than the objects.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t at : offsets) {
    char entry[24];
    // Every entry is the fixed 20 bytes of a PDF cross-reference line; the 24-byte buffer leaves
    // room for the terminator.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace cupstest
