// The job: device, surface, document, pages, end of document, as the engine
// calls the driver for an application's print job.
#include "printjob.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ddi/host.h"
#include "drawing.h"
#include "gdi/printdc.h"
#include "printsettings/settings.h"
#include "spool/winspool.h"
#include "textdoc.h"
#include "win/error.h"
#include "win/replace_file.h"

namespace pxlprint {

namespace {

std::string Narrow(const std::u16string& s) {
  std::string n;
  for (char16_t c : s) n.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return n;
}

// Texts from the command line are UTF-8.
std::u16string Widen(const std::string& s) { return DecodeUtf8(s); }

// The port or output text of the job, as the spooler reads it.
std::string JobTarget(const Request& request, HANDLE printer) {
  if (!request.output.empty()) return request.output;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  const WCHAR* port = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPortName;
  return port ? Narrow(port) : std::string();
}

// The file a target names, or empty for standard output and sockets.
std::string TargetFile(const std::string& target) {
  if (target.empty() || target == "-" || target == "STDOUT:" || target.rfind("socket://", 0) == 0) return {};
  return target.rfind("FILE:", 0) == 0 ? target.substr(5) : target;
}

std::string Describe(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

// Why the job could not be delivered to the target.
std::string WriteFailure(const Request& request, const std::string& target) {
  if (GetLastError() == ERROR_TIMEOUT) {
    return "the printer at " + target + " took no data for " + std::to_string(request.timeout) +
           " seconds (see --timeout); the job was not printed";
  }
  return Describe(("cannot write the job to " + target).c_str());
}

struct Session {
  mfp::ddi::Driver* driver = nullptr;
  mfp::ddi::Device* device = nullptr;
  ~Session() {
    mfp::ddi::DisableDevice(device);
    mfp::ddi::UnloadDriver(driver);
  }
};

bool RunPages(const Request& request, mfp::ddi::Device* device, std::string* error) {
  for (long page = 0; page < request.pages; ++page) {
    if (!mfp::ddi::StartPage(device) || !mfp::ddi::SendPage(device)) {
      *error = Describe(("the driver refused page " + std::to_string(page + 1)).c_str());
      return false;
    }
  }
  return true;
}

// The drawing of every page, through a printer device context on the
// printer, as an application prints.
bool PrintDrawnJob(const Request& request, HANDLE printer, const std::u16string& name, const std::string& target,
                   const std::string& sendTo, long* pages, std::string* error) {
  if (!request.image.empty() && !CheckPicture(request.image, error)) return false;
  PXLDEVMODE record{};
  if (!ResolveSettings(request, printer, name, &record, error)) return false;
  TextDocument text;
  HDC hdc = CreateDCW(nullptr, name.c_str(), nullptr, &record.dm);
  if (!hdc) {
    *error = Describe("the printer driver refused the device");
    return false;
  }
  *pages = request.pages;
  if (!request.text.empty()) {
    const TextRequest t{request.text, request.font, request.fontSize, request.margins};
    if (!PrepareText(hdc, t, &text, error)) {
      DeleteDC(hdc);
      return false;
    }
    *pages = static_cast<long>(text.pages.size());
  }
  const std::u16string docName = Widen(request.docName);
  const std::u16string output = Widen(sendTo);
  const DOCINFOW info{sizeof(DOCINFOW), docName.c_str(), sendTo.empty() ? nullptr : output.c_str(), nullptr, 0};
  if (StartDocW(hdc, &info) <= 0) {
    *error = Describe(("cannot open the output " + target).c_str());
    DeleteDC(hdc);
    return false;
  }
  bool printed = true;
  for (long page = 0; printed && page < *pages; ++page) {
    std::string why;
    const bool drawn = StartPage(hdc) > 0 &&
                       (request.testPage         ? DrawTestPage(hdc, &why)
                        : !request.text.empty() ? DrawTextPage(hdc, text, static_cast<std::size_t>(page), &why)
                        : !request.image.empty() ? PrintPicture(hdc, request.image, &why)
                                                 : true) &&
                       EndPage(hdc) > 0;
    if (!drawn) {
      *error = why.empty() ? Describe(("the driver refused page " + std::to_string(page + 1)).c_str())
                           : why + " on page " + std::to_string(page + 1);
      printed = false;
    }
  }
  bool ended = false;
  if (printed) {
    ended = EndDoc(hdc) > 0;
    if (!ended) *error = WriteFailure(request, target);
  } else {
    AbortDoc(hdc);
  }
  DeleteDC(hdc);
  return printed && ended;
}

// Blank pages straight through the driver, as the engine runs a job.
bool PrintBlankJob(const Request& request, HANDLE printer, const std::u16string& name, const std::string& driverPath,
                   const std::string& target, const std::string& sendTo, std::string* error) {
  PXLDEVMODE record{};
  if (!ResolveSettings(request, printer, name, &record, error)) return false;
  Session s;
  s.driver = mfp::ddi::LoadDriver(driverPath.c_str());
  if (!s.driver) {
    *error = Describe(("cannot load the printer driver " + driverPath).c_str());
    return false;
  }
  s.device = mfp::ddi::EnableDevice(s.driver, printer, &record.dm, name.c_str());
  if (!s.device || !mfp::ddi::EnableSurface(s.device)) {
    *error = Describe("the driver refused the device");
    return false;
  }
  const std::u16string docName = Widen(request.docName);
  const std::u16string output = Widen(sendTo);
  if (!mfp::ddi::StartDoc(s.device, docName.c_str(), sendTo.empty() ? nullptr : output.c_str())) {
    *error = Describe(("cannot open the output " + target).c_str());
    return false;
  }
  const bool printed = RunPages(request, s.device, error);
  const bool ended = mfp::ddi::EndDoc(s.device);
  if (printed && !ended) *error = WriteFailure(request, target);
  return printed && ended;
}

bool RunJob(const Request& request, HANDLE printer, const std::u16string& name, const std::string& driverPath,
            const std::string& target, const std::string& sendTo, long* pages, std::string* error) {
  *pages = request.pages;
  // Blank pages with a watermark need the printer DC, whose page ends the
  // interface library draws the watermark on.
  const bool watermark = !request.watermark.empty() && request.watermark != "none";
  if (request.testPage || !request.image.empty() || !request.text.empty() || watermark)
    return PrintDrawnJob(request, printer, name, target, sendTo, pages, error);
  return PrintBlankJob(request, printer, name, driverPath, target, sendTo, error);
}

// A file that exists and is not a regular file (a device such as a printer
// port or /dev/full, or a pipe) is written in place.
bool IsSpecialFile(const std::string& file) {
  struct stat st{};
  return stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

bool PrintJob(const Request& request, HANDLE printer, const std::u16string& name, const std::string& driverPath,
              long* pages, std::string* error) {
  const std::string target = JobTarget(request, printer);
  const std::string file = TargetFile(target);
  if (file.empty() || IsSpecialFile(file)) {
    return RunJob(request, printer, name, driverPath, target, request.output, pages, error);
  }
  // A job to a file goes to a new file beside it, which replaces the old one
  // only when the whole job has been written: a failed job (a full disk, a
  // refused page) leaves an existing file as it was and no new one.
  bool ran = false;
  bool printed = false;
  const auto job = [&](int fd) {
    ran = true;
    printed = RunJob(request, printer, name, driverPath, target, "/proc/self/fd/" + std::to_string(fd), pages,
                     error);
    return printed;
  };
  const mode_t mask = umask(0);
  umask(mask);
  mfp::win::ReplaceOptions options;
  options.newMode = 0666 & ~mask;
  const int failure = mfp::win::ReplaceFile(file, job, options);
  if (failure == 0) return true;
  if (!ran) {
    *error = "cannot open the output " + target + ": " + std::strerror(failure);
  } else if (printed) {
    *error = "cannot write the job to " + target + ": " + std::strerror(failure);
  }
  return false;
}

}  // namespace pxlprint
