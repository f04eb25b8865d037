// The same 10-page text PDF printed as CUPS prints it to a PCL XL queue,
// through two pipelines side by side in one run:
//   ours: gstoraster (with our PPD: CUPS raster) | rastertomfp
//   peer: gstopxl (cups-filters: Ghostscript's PCL XL mono device, with the
//         pxlmono PPD of cups-filters)
// Both at 600 dpi on Letter. Counters: seconds per page (wall clock of the
// whole pipeline) and bytes of job per page. Needs Debian cups-filters and
// ghostscript; a pipeline that cannot run is reported as an error.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cups_support.h"
#include "ppdwriter.h"

namespace {

constexpr int kPages = 10;
constexpr char kFilters[] = "/usr/lib/cups/filter";
constexpr char kPeerPpd[] = "/usr/share/ppd/cupsfilters/pxlmono.ppd";

struct Stage {
  std::vector<std::string> argv;
  std::vector<std::string> env;
};

// Runs the stages as one pipeline from `input` into `output`; TRUE when
// every stage exits 0.
bool RunPipeline(const std::vector<Stage>& stages, const std::string& input, const std::string& output) {
  std::vector<pid_t> pids;
  int in = open(input.c_str(), O_RDONLY);
  for (std::size_t i = 0; i < stages.size(); ++i) {
    int next[2] = {-1, -1};
    const bool last = i + 1 == stages.size();
    if (!last && pipe(next) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = last ? open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : next[1];
      const int null = open("/dev/null", O_WRONLY);
      dup2(in, 0);
      dup2(out, 1);
      dup2(null, 2);
      if (!last) close(next[0]);
      for (const std::string& e : stages[i].env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : stages[i].argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    pids.push_back(pid);
    close(in);
    if (!last) {
      close(next[1]);
      in = next[0];
    }
  }
  bool ok = true;
  for (pid_t pid : pids) {
    int status = 0;
    ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  return ok;
}

struct Fixture {
  cupstest::TempDir dir;
  std::string pdf = dir.File("doc.pdf");
  std::string ppd = dir.File("ours.ppd");
  std::string job = dir.File("job.pxl");
  Fixture() {
    cupstest::WriteFile(pdf, cupstest::TextPdf(kPages, 48));
    cupstest::WriteFile(ppd, mfp::cups::WritePpd("Letter"));
  }
};

Fixture& Files() {
  static Fixture f;
  return f;
}

std::vector<std::string> Env(const std::string& ppd, const std::string& tmp) {
  return {"PPD=" + ppd, "TMPDIR=" + tmp, "CUPS_SERVERBIN=/usr/lib/cups", "CUPS_DATADIR=/usr/share/cups",
          "CUPS_FONTPATH=/usr/share/cups/fonts"};
}

void Report(benchmark::State& state, const std::string& job) {
  struct stat st{};
  const double bytes = stat(job.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0;
  state.counters["s_per_page"] =
      benchmark::Counter(static_cast<double>(kPages), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.counters["bytes_per_page"] = bytes / kPages;
}

void Ours(benchmark::State& state, const char* colorModel) {
  Fixture& f = Files();
  const std::string options = std::string("PageSize=Letter Resolution=600dpi ColorModel=") + colorModel;
  const std::vector<std::string> env = Env(f.ppd, f.dir.path());
  for (auto _ : state) {
    const bool ok = RunPipeline({{{std::string(kFilters) + "/gstoraster", "1", "u", "t", "1", options}, env},
                                 {{cupstest::BinPath(mfp::cups::kFilterName), "1", "u", "t", "1", options}, env}},
                                f.pdf, f.job);
    if (!ok) state.SkipWithError("gstoraster | rastertomfp failed");
  }
  Report(state, f.job);
}

void Peer(benchmark::State& state) {
  Fixture& f = Files();
  const std::vector<std::string> env = Env(kPeerPpd, f.dir.path());
  for (auto _ : state) {
    const bool ok = RunPipeline(
        {{{std::string(kFilters) + "/gstopxl", "1", "u", "t", "1", "PageSize=Letter Resolution=600dpi"}, env}},
        f.pdf, f.job);
    if (!ok) state.SkipWithError("gstopxl failed");
  }
  Report(state, f.job);
}

BENCHMARK_CAPTURE(Ours, gray8, "Grayscale")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(Ours, black1, "Black")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
