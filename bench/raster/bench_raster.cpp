// The test page printed in raster mode on Letter at 600 dpi:
//   ours: pxlprint --test-page --render-mode raster (the engine draws every
//         shape into the 1-bit page bitmap, the driver sends the bitmap)
//   peer: Ghostscript's 600-dpi raster printer device (gs -sDEVICE=ljet4)
//         drawing the same shapes from PostScript written here with the test
//         page's layout: lines of six widths and four dash styles, thick
//         strokes with three caps and three joins, a Bezier curve, filled and
//         outlined rectangles, an ellipse, six hatches, a pattern, two stars,
//         rings and lines clipped by two rectangles, sixteen gray fills and a
//         gray ramp image, and text at several sizes, styles and angles.
// Each iteration runs ours and the peer one after the other; counters: the
// CPU seconds of each child, speed = peer CPU / our CPU (above 1: we are
// faster) and the peak resident memory of each in MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_usage.h"

namespace {

// The printable area of Letter at 600 dpi and the test page's layout.
constexpr int kWidth = 4900, kHeight = 6400;
constexpr int kMargin = kWidth / 20, kBand = (kHeight - 2 * kMargin) / 6;

int Top(int band) { return kMargin + band * kBand; }

// PostScript in device pixels, y down, origin at the printable area's corner
// (a quarter inch in from the paper's edges).
std::string TestPagePostScript() {
  std::ostringstream s;
  s << "%!PS-Adobe-3.0\n<< /PageSize [612 792] >> setpagedevice\n"
    << "18 774 translate 72 600 div dup neg scale\n"
    << "/L { newpath moveto lineto stroke } def\n"
    << "/R { 4 dict begin /h exch def /w exch def /y exch def /x exch def x y moveto w 0 rlineto 0 h "
       "rlineto w neg 0 rlineto closepath end } def\n";
  // Lines.
  int y = Top(0);
  const int step = kBand / 12;
  for (int w : {1, 2, 4, 8, 16, 32}) {
    s << w << " setlinewidth " << kWidth / 2 - kMargin << " " << y << " " << kMargin << " " << y << " L\n";
    y += step;
  }
  y = Top(0);
  for (const char* dash : {"[18 6]", "[3 3]", "[9 6 3 6]", "[9 3 3 3 3 3]"}) {
    s << "1 setlinewidth " << dash << " 0 setdash " << kWidth - kMargin << " " << y << " " << kWidth / 2 + kMargin
      << " " << y << " L\n";
    y += step;
  }
  for (const char* dash : {"[48 16]", "[60 20 10 20]"}) {
    s << "8 setlinewidth 0 setlinecap " << dash << " 0 setdash " << kWidth - kMargin << " " << y << " "
      << kWidth / 2 + kMargin << " " << y << " L\n";
    y += step;
  }
  s << "[] 0 setdash\n";
  // Caps, joins and a curve.
  const int top = Top(1) + kBand / 8, unit = (kWidth - 2 * kMargin) / 12;
  for (int i = 0; i < 3; ++i) {
    const int ly = top + i * kBand / 4;
    s << "40 setlinewidth " << i << " setlinecap 0 setlinejoin " << kMargin + 3 * unit << " " << ly << " "
      << kMargin + unit / 2 << " " << ly << " L\n";
  }
  for (int i = 0; i < 3; ++i) {
    const int x = kMargin + (4 + 2 * i) * unit;
    s << "0 setlinecap " << i << " setlinejoin newpath " << x << " " << top + kBand / 2 << " moveto "
      << x + unit / 2 << " " << top << " lineto " << x + unit + unit / 2 << " " << top + kBand / 2
      << " lineto stroke\n";
  }
  const int cx0 = kMargin + 10 * unit;
  s << "6 setlinewidth 0 setlinejoin newpath " << cx0 << " " << top + kBand / 2 << " moveto " << cx0 << " "
    << top - kBand / 4 << " " << cx0 + 2 * unit << " " << top + kBand << " " << cx0 + 2 * unit << " " << top
    << " curveto " << cx0 + 2 * unit << " " << top - kBand / 8 << " " << cx0 + unit << " " << top + kBand / 4
    << " " << cx0 + unit << " " << top + kBand / 2 << " curveto stroke\n";
  // Fills.
  const int ftop = Top(2), size = kBand * 2 / 5, gap = (kWidth - 2 * kMargin - 8 * size) / 7;
  auto fx = [&](int i) { return kMargin + i * (size + gap); };
  s << "4 setlinewidth\n";
  s << "newpath " << fx(0) << " " << ftop << " " << size << " " << size
    << " R gsave 0.627 setgray fill grestore 0 setgray stroke\n";
  s << "newpath " << fx(1) + size / 2 << " " << ftop + size / 2 << " " << size / 2
    << " 0 360 arc closepath gsave 0.3 setgray fill grestore 0 setgray stroke\n";
  for (int h = 0; h < 6; ++h) {
    const int x = fx(2 + h);
    s << "gsave newpath " << x << " " << ftop << " " << size << " " << size << " R clip 1 setlinewidth\n";
    for (int k = -size; k < 2 * size; k += 8) {
      if (h == 0 || h == 4) s << x + size << " " << ftop + (k % size + size) % size << " " << x << " "
                              << ftop + (k % size + size) % size << " L\n";
      if (h == 1 || h == 4) s << x + (k % size + size) % size << " " << ftop + size << " "
                              << x + (k % size + size) % size << " " << ftop << " L\n";
      if (h == 2 || h == 5) s << x + k << " " << ftop << " " << x + k + size << " " << ftop + size << " L\n";
      if (h == 3 || h == 5) s << x + k + size << " " << ftop << " " << x + k << " " << ftop + size << " L\n";
    }
    s << "grestore newpath " << x << " " << ftop << " " << size << " " << size << " R 4 setlinewidth stroke\n";
  }
  const int row2 = ftop + size + kBand / 10;
  s << "<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 /PaintProc { pop 0 0 8 1 "
       "rectfill 0 4 8 1 rectfill 0 0 1 4 rectfill 4 4 1 4 rectfill } >> matrix makepattern /Bricks exch def\n";
  s << "newpath " << fx(0) << " " << row2 << " " << fx(1) + size - fx(0) << " " << size
    << " R gsave [/Pattern /DeviceGray] setcolorspace 0 Bricks setcolor fill grestore 0 setgray stroke\n";
  static const int kStar[5][2] = {{0, -100}, {59, 81}, {-95, -31}, {95, -31}, {-59, 81}};
  for (int mode = 0; mode < 2; ++mode) {
    const int cx = (mode == 0 ? fx(3) : fx(5)) + size / 2, cy = row2 + size / 2, r = size / 2;
    s << "newpath";
    for (int i = 0; i < 5; ++i)
      s << " " << cx + kStar[i][0] * r / 100 << " " << cy + kStar[i][1] * r / 100 << (i ? " lineto" : " moveto");
    s << " closepath gsave 0.25 setgray " << (mode == 0 ? "eofill" : "fill") << " grestore 0 setgray stroke\n";
  }
  // Clipped rings and lines.
  const int ctop = Top(3), ch = kBand * 4 / 5, cw = kWidth - 2 * kMargin;
  s << "gsave newpath " << kMargin << " " << ctop << " " << cw / 3 << " " << ch << " R " << kMargin + cw / 2 << " "
    << ctop + ch / 4 << " " << cw - cw / 2 << " " << ch - ch / 4 << " R clip newpath 12 setlinewidth\n";
  for (int r = cw / 2; r > 20; r -= cw / 16)
    s << "newpath " << kMargin + cw / 2 << " " << ctop + ch / 2 << " " << r
      << " 0 360 arc closepath gsave 0.784 setgray fill grestore 0 setgray stroke\n";
  for (int i = 0; i <= 16; ++i)
    s << kMargin + cw - i * cw / 16 << " " << ctop + ch << " " << kMargin + i * cw / 16 << " " << ctop << " L\n";
  s << "grestore\n";
  // Gray fills and a ramp image.
  const int gtop = Top(4), gw = kWidth - 2 * kMargin, gh = kBand / 3;
  for (int i = 0; i < 16; ++i)
    s << i * 17 / 255.0 << " setgray " << kMargin + i * gw / 16 << " " << gtop << " "
      << (i + 1) * gw / 16 - i * gw / 16 << " " << gh << " rectfill\n";
  s << "gsave " << kMargin << " " << gtop + gh + gh / 2 << " translate " << gw << " " << gh
    << " scale 256 1 8 [256 0 0 1 0 0] {<";
  for (int i = 0; i < 256; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", i);
    s << hex;
  }
  s << ">} image grestore 0 setgray\n";
  // Text: sizes, styles, an opaque box and five angles.
  const int ttop = Top(5), tw = kWidth - 2 * kMargin;
  auto text = [&](const char* font, int points, int x, int ty, const std::string& str, int angle) {
    const int px = points * 600 / 72;
    s << "gsave /" << font << " findfont [" << px << " 0 0 " << -px << " 0 0] makefont setfont " << x << " " << ty
      << " translate " << -angle << " rotate 0 " << px << " moveto (" << str << ") show grestore\n";
  };
  int ty = ttop;
  const struct {
    int points;
    const char* text;
  } kSizes[] = {{6, "Arial 6 pt: the quick brown fox"},
                {10, "Arial 10 pt: the quick brown fox"},
                {14, "Arial 14 pt: jumps over"},
                {20, "Arial 20 pt: the lazy dog"}};
  for (const auto& t : kSizes) {
    text("Helvetica", t.points, kMargin, ty, t.text, 0);
    ty += t.points * 600 / 72 * 6 / 5;
  }
  ty = ttop;
  const int styleX = kMargin + tw * 2 / 5;
  const struct {
    const char* font;
    const char* text;
  } kStyles[] = {{"Times-Roman", "Times New Roman regular"},
                 {"Times-Bold", "Times New Roman bold"},
                 {"Times-Italic", "Times New Roman italic"},
                 {"Times-BoldItalic", "bold italic, underlined"}};
  for (const auto& t : kStyles) {
    text(t.font, 12, styleX, ty, t.text, 0);
    ty += 12 * 600 / 72 * 6 / 5;
  }
  s << "0.25 setgray " << styleX << " " << ty << " 1200 100 rectfill 1 setgray\n";
  text("Courier", 12, styleX, ty, "Courier New, opaque", 0);
  s << "0 setgray\n";
  const int cx = kMargin + tw * 3 / 4, cy = ttop + kBand / 2;
  for (int a : {0, 30, 90, 180, 270}) text("Helvetica", 14, cx, cy, "   " + std::to_string(a), a);
  text("Helvetica", 12, kWidth - kMargin, ttop, "vertical", 270);
  s << "showpage\n";
  return s.str();
}

struct Files {
  std::string dir, ps, out;
  Files() {
    char tmpl[] = "/tmp/bench_raster.XXXXXX";
    dir = mkdtemp(tmpl);
    ps = dir + "/testpage.ps";
    out = dir + "/job.prn";
    std::ofstream(ps, std::ios::binary) << TestPagePostScript();
  }
  ~Files() {
    std::remove(ps.c_str());
    std::remove(out.c_str());
    std::remove((out + ".peer").c_str());
    rmdir(dir.c_str());
  }
};

void TestPage(benchmark::State& state) {
  static Files f;
  const std::vector<std::string> ours = {MFP_BIN_DIR "/pxlprint", "--test-page", "--render-mode", "raster",
                                         "--paper",               "letter",      "-o",            f.out};
  const std::vector<std::string> peer = {"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=ljet4",
                                         "-r600", "-sPAPERSIZE=letter", "-dFIXEDMEDIA",
                                         "-sOutputFile=" + f.out + ".peer", f.ps};
  benchsupport::SideBySide total;
  for (auto _ : state) {
    const benchsupport::ChildUsage o = benchsupport::RunChild(ours);
    const benchsupport::ChildUsage p = benchsupport::RunChild(peer);
    total.Add(o, p);
    state.SetIterationTime(o.cpuSeconds);
  }
  if (!total.ok) {
    state.SkipWithError("pxlprint or gs failed");
    return;
  }
  state.counters["ours_cpu_s"] = total.oursCpu / total.rounds;
  state.counters["peer_cpu_s"] = total.peerCpu / total.rounds;
  state.counters["speed"] = total.peerCpu / total.oursCpu;
  state.counters["ours_peak_MB"] = total.oursPeakMb;
  state.counters["peer_peak_MB"] = total.peerPeakMb;
}

BENCHMARK(TestPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
