// A photo of 4800 x 6000 pixels (8 x 10 inches at 600 dpi, smooth colour
// shading with grain) printed on Letter in vector mode:
//   ours: pxlprint --image photo.png (and photo.ppm)
//   peer: Ghostscript's PCL XL mono device (gs -sDEVICE=pxlmono -r600) on
//         the same pixels, as a PDF image with the same zlib compression as
//         the PNG, and as PostScript with the raw samples of the PPM.
// Each iteration runs ours and the peer one after the other; counters: the
// CPU seconds of each (user + system of the child), speed = peer CPU / our
// CPU (above 1: we are faster), the peak resident memory of each in MB and
// mem = our peak / the peer's.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "child_usage.h"

namespace {

constexpr int kW = 4800, kH = 6000;

struct Files {
  std::string dir;
  std::string png, ppm, pdf, ps, out;
  Files() {
    char tmpl[] = "/tmp/bench_photo.XXXXXX";
    dir = mkdtemp(tmpl);
    png = dir + "/photo.png";
    ppm = dir + "/photo.ppm";
    pdf = dir + "/photo.pdf";
    ps = dir + "/photo.ps";
    out = dir + "/job.pxl";
    Write();
  }
  ~Files() {
    for (const std::string& f : {png, ppm, pdf, ps, out}) std::remove(f.c_str());
    rmdir(dir.c_str());
  }

  // One row of the photo, RGB.
  static void Row(int y, std::vector<unsigned char>& row, std::mt19937& rng) {
    for (int x = 0; x < kW; ++x) {
      const int r = 40 + (x * 180) / kW + static_cast<int>(rng() % 9);
      const int g = 60 + (y * 150) / kH + static_cast<int>(rng() % 9);
      const int b = 200 - ((x + y) * 150) / (kW + kH) + static_cast<int>(rng() % 9);
      row[3 * x] = static_cast<unsigned char>(r);
      row[3 * x + 1] = static_cast<unsigned char>(g);
      row[3 * x + 2] = static_cast<unsigned char>(b);
    }
  }

  void Write() {
    std::vector<unsigned char> row(3 * kW);
    // PNG and PPM of the same rows; the raw rows also feed the PostScript
    // file and, deflated, the PDF.
    FILE* pngFile = std::fopen(png.c_str(), "wb");
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    png_init_io(p, pngFile);
    png_set_IHDR(p, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    std::ofstream ppmOut(ppm, std::ios::binary);
    ppmOut << "P6\n" << kW << " " << kH << "\n255\n";
    const std::string psHead = PostScriptHead();
    std::ofstream psOut(ps, std::ios::binary);
    psOut << psHead;
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    std::string deflated;
    std::vector<unsigned char> chunk(1 << 16);
    std::mt19937 rng(4);
    for (int y = 0; y < kH; ++y) {
      Row(y, row, rng);
      png_write_row(p, row.data());
      ppmOut.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
      psOut.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
      z.next_in = row.data();
      z.avail_in = static_cast<uInt>(row.size());
      const int flush = y + 1 == kH ? Z_FINISH : Z_NO_FLUSH;
      do {
        z.next_out = chunk.data();
        z.avail_out = static_cast<uInt>(chunk.size());
        deflate(&z, flush);
        deflated.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - z.avail_out);
      } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    std::fclose(pngFile);
    psOut << "\ngrestore showpage\n";
    WritePdf(deflated);
  }

  // The picture's place on Letter, in points: 8 x 10 inches, centred.
  static constexpr int kX = 18, kY = 36, kWPt = 576, kHPt = 720;

  static std::string PostScriptHead() {
    return "%!PS-Adobe-3.0\n<< /PageSize [612 792] >> setpagedevice\ngsave\n" + std::to_string(kX) + " " +
           std::to_string(kY) + " translate " + std::to_string(kWPt) + " " + std::to_string(kHPt) + " scale\n" +
           std::to_string(kW) + " " + std::to_string(kH) + " 8 [" + std::to_string(kW) + " 0 0 -" +
           std::to_string(kH) + " 0 " + std::to_string(kH) + "] currentfile false 3 colorimage\n";
  }

  void WritePdf(const std::string& deflated) {
    std::string body = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string& text) {
      offsets.push_back(body.size());
      body += std::to_string(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    };
    const std::string content = "q " + std::to_string(kWPt) + " 0 0 " + std::to_string(kHPt) + " " +
                                std::to_string(kX) + " " + std::to_string(kY) + " cm /Im0 Do Q";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 5 0 R >> >> "
           "/Contents 4 0 R >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(kW) + " /Height " + std::to_string(kH) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
           std::to_string(deflated.size()) + " >>\nstream\n" + deflated + "\nendstream");
    const std::size_t xref = body.size();
    body += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
      char line[32];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
      body += line;
    }
    body += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    std::ofstream(pdf, std::ios::binary) << body;
  }
};

Files& TheFiles() {
  static Files f;
  return f;
}

std::vector<std::string> Ours(const std::string& picture, const std::string& out) {
  return {MFP_BIN_DIR "/pxlprint", "--image", picture, "--paper", "letter", "--render-mode", "vector", "-o", out};
}

std::vector<std::string> Peer(const std::string& input, const std::string& out) {
  return {"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pxlmono", "-r600",
          "-sPAPERSIZE=letter", "-dFIXEDMEDIA", "-sOutputFile=" + out, input};
}

void Photo(benchmark::State& state, bool png) {
  Files& f = TheFiles();
  const std::string input = png ? f.png : f.ppm;
  const std::string peerInput = png ? f.pdf : f.ps;
  const std::string peerOut = f.out + ".peer";
  benchsupport::SideBySide total;
  for (auto _ : state) {
    const benchsupport::ChildUsage ours = benchsupport::RunChild(Ours(input, f.out));
    const benchsupport::ChildUsage peer = benchsupport::RunChild(Peer(peerInput, peerOut));
    total.Add(ours, peer);
    state.SetIterationTime(ours.cpuSeconds);
  }
  std::remove(peerOut.c_str());
  if (!total.ok) {
    state.SkipWithError("pxlprint or gs failed");
    return;
  }
  state.counters["ours_cpu_s"] = total.oursCpu / total.rounds;
  state.counters["peer_cpu_s"] = total.peerCpu / total.rounds;
  state.counters["speed"] = total.peerCpu / total.oursCpu;
  state.counters["ours_peak_MB"] = total.oursPeakMb;
  state.counters["peer_peak_MB"] = total.peerPeakMb;
  state.counters["mem"] = total.oursPeakMb / total.peerPeakMb;
}

BENCHMARK_CAPTURE(Photo, png, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(Photo, ppm, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
