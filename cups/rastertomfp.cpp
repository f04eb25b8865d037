// rastertomfp: the CUPS filter of the machine. Reads CUPS raster pages and
// prints each one through a printer device context on the PCL XL driver,
// writing the PJL and PCL XL job to standard output.
//
//   rastertomfp job-id user title copies options [file]
//
// Progress and faults go to standard error as CUPS reads them ("PAGE:",
// "INFO:", "ERROR:"). A job that fails exits 1 after closing what it wrote;
// a job cancelled with SIGTERM ends after its last whole page and exits 0.
#include <cups/cups.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gdi/printdc.h"
#include "joboptions.h"
#include "printsettings/settings.h"
#include "rasterpage.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/module.h"

namespace {

using mfp::cups::JobChoices;
using mfp::cups::OptionList;
using mfp::cups::PageFormat;
using mfp::cups::PageImage;
using mfp::cups::PagePaper;
using mfp::cups::ReadResult;

volatile std::sig_atomic_t g_cancelled = 0;

void OnTerminate(int) { g_cancelled = 1; }

constexpr char16_t kPrinterName[] = u"Z4200 PCL XL";

int Fail(const std::string& why) {
  std::fprintf(stderr, "ERROR: %s\n", why.c_str());
  return 1;
}

std::string WithError(const std::string& what) { return what + " (error " + std::to_string(GetLastError()) + ")"; }

std::u16string Utf16(const std::string& s) {
  if (s.empty() || s.size() > 4096) return {};
  std::u16string w(s.size(), u'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                    static_cast<int>(w.size()));
  w.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return w;
}

// The driver module sits beside this program.
std::string DriverPath() {
  char self[PATH_MAX] = {};
  const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  std::string dir = n > 0 && n < sizeof self ? std::string(self, n) : std::string("./x");
  return dir.substr(0, dir.find_last_of('/')) + "/libpxlrend.so";
}

// The Windows root of this job: a fresh folder in the job's temporary
// folder, so that nothing is written to a user's home; removed at the end.
class PrivateRoot {
 public:
  bool Create(std::string* error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rastertomfp-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      *error = "cannot create a working folder in " + pattern.substr(0, pattern.rfind('/'));
      return false;
    }
    path_ = pattern;
    return setenv("MFP_WINDIR", path_.c_str(), 1) == 0;
  }
  ~PrivateRoot() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

// The largest PPD read for its defaults.
constexpr std::uintmax_t kMaxPpdBytes = 4u << 20;

// The PPD's defaults, then the job's own options.
OptionList JobOptions(const char* jobOptions) {
  OptionList list;
  if (const char* ppdPath = std::getenv("PPD"); ppdPath && *ppdPath) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(ppdPath, ec);
    std::ifstream in(ppdPath, std::ios::binary);
    if (!ec && size <= kMaxPpdBytes && in) {
      std::string text(static_cast<std::size_t>(size), '\0');
      if (in.read(text.data(), static_cast<std::streamsize>(size))) list = mfp::cups::PpdDefaults(text);
    }
  }
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(jobOptions, 0, &options);
  for (int i = 0; i < count; ++i) list.emplace_back(options[i].name, options[i].value);
  cupsFreeOptions(count, options);
  return list;
}

// Reads the input through a counter, so that a header the library refuses
// can be told from the end of the stream.
// Reads ahead in blocks: the library asks an uncompressed stream for one
// line at a time.
struct Input {
  int fd = 0;
  bool ended = false;
  std::size_t delivered = 0;  // bytes handed to the library so far
  std::size_t lastAsked = 0;  // bytes the library last asked for
  std::vector<unsigned char> block = std::vector<unsigned char>(std::size_t{1} << 16);
  std::size_t at = 0, filled = 0;  // the unread bytes of `block`
};

// TRUE when a header read that failed at the end of the input asked for a
// whole header and got nothing: the stream ended between pages. A header
// cut short leaves part of it in the library's read-ahead, so the library
// asks for less than a whole header.
bool EndedBetweenPages(const Input& in, std::size_t deliveredBefore) {
  return in.ended && in.delivered == deliveredBefore &&
         (in.lastAsked >= sizeof(cups_page_header2_t) || in.lastAsked == sizeof(cups_page_header_t));
}

ssize_t ReadInput(void* context, unsigned char* buffer, size_t bytes) {
  auto* in = static_cast<Input*>(context);
  in->lastAsked = bytes;
  if (in->at == in->filled) {
    in->at = in->filled = 0;
    ssize_t n;
    do {
      n = read(in->fd, in->block.data(), in->block.size());
    } while (n < 0 && errno == EINTR && !g_cancelled);
    if (n <= 0) {
      in->ended = true;
      return n;
    }
    in->filled = static_cast<std::size_t>(n);
  }
  const std::size_t n = std::min(bytes, in->filled - in->at);
  std::memcpy(buffer, in->block.data() + in->at, n);
  in->at += n;
  in->delivered += n;
  return static_cast<ssize_t>(n);
}

// One job on the private printer: the device context, its settings and the
// pages written so far.
class Job {
 public:
  Job(JobChoices choices, std::string user, std::string title)
      : choices_(std::move(choices)), user_(std::move(user)), title_(std::move(title)) {}
  ~Job() {
    if (hdc_) DeleteDC(hdc_);
    if (printer_) ClosePrinter(printer_);
  }

  bool Open(std::string* error) {
    mfp::spool::PrinterSetup setup;
    setup.name = kPrinterName;
    setup.port = u"STDOUT:";
    setup.driverName = kPrinterName;
    const std::string driver = DriverPath();
    setup.driverPath.assign(driver.begin(), driver.end());
    std::u16string name = kPrinterName;
    if (!mfp::spool::AddPrinter(setup) || !OpenPrinterW(name.data(), &printer_, nullptr)) {
      *error = WithError("cannot set up the printer with the driver " + driver);
      return false;
    }
    SetDefaultSettings(printer_, kPrinterName, &record_);
    return true;
  }

  // Prints one page that has been read whole.
  bool PrintPage(const PageFormat& format, const PageImage& image, const PagePaper& paper, std::string* error) {
    if (!hdc_ && !Begin(paper, error)) return false;
    if (paper != paper_ && !Reset(paper, error)) return false;
    if (StartPage(hdc_) <= 0) {
      *error = WithError("the driver refused page " + std::to_string(pages_ + 1));
      return false;
    }
    const bool drawn = mfp::cups::DrawPage(hdc_, format, image, error);
    if (EndPage(hdc_) <= 0) {
      if (drawn) *error = WithError("cannot write page " + std::to_string(pages_ + 1));
      return false;
    }
    if (!drawn) return false;
    ++pages_;
    std::fprintf(stderr, "PAGE: %d %ld\n", pages_, static_cast<long>(choices_.copies));
    return true;
  }

  // Closes the job so the printer sees a whole stream, even after a fault.
  bool End(std::string* error) {
    if (!hdc_) return true;
    const bool ended = EndDoc(hdc_) > 0;
    DeleteDC(hdc_);
    hdc_ = nullptr;
    if (!ended) *error = WithError("cannot write the end of the job");
    return ended;
  }

  int pages() const { return pages_; }

 private:
  bool Begin(const PagePaper& paper, std::string* error) {
    mfp::cups::ApplyChoices(choices_, paper, &record_);
    paper_ = paper;
    hdc_ = CreateDCW(nullptr, kPrinterName, nullptr, &record_.dm);
    if (!hdc_) {
      *error = WithError("the driver refused the job's settings");
      return false;
    }
    // The user name goes into the job header, which the start of the
    // document writes.
    constexpr int kEscapeUserName = 8203;
    ExtEscape(hdc_, kEscapeUserName, static_cast<int>(user_.size()), user_.c_str(), 0, nullptr);
    const std::u16string docName = Utf16(title_);
    const DOCINFOW info{sizeof(DOCINFOW), docName.c_str(), u"-", nullptr, 0};
    if (StartDocW(hdc_, &info) <= 0) {
      *error = WithError("cannot start the job on standard output");
      DeleteDC(hdc_);
      hdc_ = nullptr;
      return false;
    }
    return true;
  }

  // A page on another paper: the driver takes the job over with new settings.
  bool Reset(const PagePaper& paper, std::string* error) {
    mfp::cups::ApplyChoices(choices_, paper, &record_);
    HDC next = ResetDCW(hdc_, &record_.dm);
    if (!next) {
      *error = WithError("the driver refused the paper of page " + std::to_string(pages_ + 1));
      return false;
    }
    hdc_ = next;
    paper_ = paper;
    return true;
  }

  JobChoices choices_;
  std::string user_;
  std::string title_;
  HANDLE printer_ = nullptr;
  HDC hdc_ = nullptr;
  PXLDEVMODE record_{};
  PagePaper paper_;
  int pages_ = 0;
};

// Reads and prints every page. Returns the exit status.
int PrintPages(cups_raster_t* raster, const Input& input, const std::string& pageSize, Job* job) {
  cups_page_header2_t header;
  std::string error;
  for (;;) {
    if (g_cancelled) break;
    const std::size_t before = input.delivered;
    if (!cupsRasterReadHeader2(raster, &header)) {
      if (g_cancelled) break;
      // A header the library refuses before the input ends is damage, and so
      // is one cut short by the end; a stream without any page is no job.
      if (!EndedBetweenPages(input, before)) {
        error = "the raster stream holds a damaged page header after page " + std::to_string(job->pages());
      } else if (job->pages() == 0) {
        error = "the raster stream holds no page";
      }
      break;
    }
    PageFormat format;
    PagePaper paper;
    PageImage image;
    if (!mfp::cups::CheckHeader(header, &format, &error) ||
        !mfp::cups::ChoosePaper(format.sizeName, pageSize, format.widthPt, format.lengthPt, &paper,
                                &error)) {
      error = "page " + std::to_string(job->pages() + 1) + ": " + error;
      break;
    }
    const ReadResult read = mfp::cups::ReadPage(raster, format, g_cancelled, &image, &error);
    if (read == ReadResult::kCancelled) break;
    if (read == ReadResult::kDamaged || !job->PrintPage(format, image, paper, &error)) break;
  }
  std::string endError;
  const bool ended = job->End(&endError);
  if (!error.empty()) return Fail(error);
  if (!ended) return Fail(endError);
  if (g_cancelled) std::fputs("INFO: Job cancelled\n", stderr);
  else std::fprintf(stderr, "INFO: Printed %d page%s\n", job->pages(), job->pages() == 1 ? "" : "s");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argc > 0 ? argv[0] : "rastertomfp");
    return 1;
  }
  struct sigaction term {};
  term.sa_handler = OnTerminate;
  sigemptyset(&term.sa_mask);
  sigaction(SIGTERM, &term, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  JobChoices choices;
  std::string error;
  if (!mfp::cups::ReadCopies(argv[4], &choices.copies)) return Fail("the copy count \"" + std::string(argv[4]) + "\" is not 1 to 999");
  if (!mfp::cups::ReadChoices(JobOptions(argv[5]), &choices, &error)) return Fail(error);
  if (!mfp::cups::BinFor(choices.slot, choices.mediaType)) {
    std::fputs("WARNING: Thick paper and transparencies feed from Tray 1 or the bypass; plain paper is asked for\n",
               stderr);
  }

  Input input;
  if (argc == 7) {
    input.fd = open(argv[6], O_RDONLY | O_CLOEXEC);
    if (input.fd < 0) return Fail("cannot open " + std::string(argv[6]));
  }
  cups_raster_t* raster = cupsRasterOpenIO(ReadInput, &input, CUPS_RASTER_READ);
  if (!raster) {
    if (argc == 7) close(input.fd);
    return g_cancelled ? 0 : Fail("the input is not a CUPS raster stream");
  }
  PrivateRoot root;
  int status = 1;
  if (!root.Create(&error)) {
    status = Fail(error);
  } else {
    Job job(choices, argv[2], argv[3]);
    status = job.Open(&error) ? PrintPages(raster, input, choices.pageSize, &job) : Fail(error);
  }
  cupsRasterClose(raster);
  if (argc == 7) close(input.fd);
  return status;
}
