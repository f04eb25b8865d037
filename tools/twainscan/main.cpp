// twainscan: a TWAIN application. Opens the scanner's data source through
// the source manager, negotiates resolution, brightness and the transfer
// mechanism (or lets the user choose in the source's own dialog with --ui),
// and saves every page the source transfers as PBM, PNG or TIFF (Group 4).
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../mfpscanctl/writers.h"
#include "twain/twain.h"
#include "user/automation.h"
#include "user/display.h"
#include "user/user.h"
#include "win/memory.h"
#include "win/profile.h"
#include "win/sysdir.h"

namespace {

// Exit statuses as listed in the usage text. Parse's caller starts from kExitUsage, and Run's
// result stays kExitNoSource until a source opens.
enum ExitCode { kExitOk = 0, kExitScan = 1, kExitUsage = 2, kExitOutput = 3, kExitNoSource = 4 };

// Paper names in index order. StoreSetting writes the chosen index, not the name, so --paper A4L
// and --paper 3 store the same value.
const char* const kPaperNames[12] = {"A5C",      "A5L",      "A4C",     "A4L",     "A3L",     "B4L",
                                     "Half Letter C", "Half Letter L", "Letter C", "Letter L", "Legal L", "11 X 17"};
const char* const kResolutions[3] = {"200x100", "200x200", "300x300"};
const char* const kBrightness[3] = {"normal", "light", "dark"};
// Parallel to kBrightness: the value given to the brightness capability for each choice. normal
// gives 2, light 1 and dark 3.
const TW_UINT16 kBrightnessCodes[3] = {2, 1, 3};
const char* const kTypes[2] = {"bw", "photo"};
// Parse stores the index itself as the transfer mechanism, so native, file and memory must stay at
// 0, 1 and 2 to match the TWSX constants.
const char* const kMechanisms[3] = {"native", "file", "memory"};

// The data source's profile, read when it opens; its section is named
// after the source's product name.
constexpr char kProfile[] = "ROVIRI.INI";

// Command-line choices. An index field left at -1 means the option was not given, so StoreSetting
// and Negotiate leave that setting alone.
struct Options {
  int paper = -1;
  int quality = -1;
  int brightness = -1;
  int type = -1;
  int port = -1;
  int speed = -1;
  TW_UINT16 mechanism = TWSX_NATIVE;
  std::string device;
  std::string output;
  std::string format;
  bool ui = false;
  int pages = 0;  // 0: as many as the feeder holds
  bool quiet = false;
};

void Usage(std::FILE* out) {
  std::fputs(
      "usage: twainscan [options] OUTPUT\n"
      "Scans through the TWAIN data source found in the sources folder of the\n"
      "Windows directory (<MFP_WINDIR>/TWAIN_32) and writes each page as PBM,\n"
      "PNG or TIFF (Group 4), chosen by --format or by OUTPUT's extension.\n"
      "Further pages from the feeder go to OUTPUT with -2, -3 ... before the\n"
      "extension.\n"
      "\n"
      "options:\n"
      "  --xfer M            native (default), memory or file transfer\n"
      "  --resolution R      200x100 or 300x300 (negotiated), or 200x200\n"
      "  --brightness B      normal, light or dark (negotiated)\n"
      "  --paper NAME        A5C, A5L, A4C, A4L, A3L, B4L, \"Half Letter C\",\n"
      "                      \"Half Letter L\", \"Letter C\", \"Letter L\", \"Legal L\",\n"
      "                      \"11 X 17\" (or 0..11)\n"
      "  --type T            bw or photo\n"
      "  --port COMn         COM1..COM4\n"
      "  --speed BAUD        19200 or 38400\n"
      "                      (paper, 200x200, type, port and speed are the\n"
      "                      source's own settings: they are stored in its\n"
      "                      profile before it opens)\n"
      "  --device PATH       the device that plays the chosen COM port\n"
      "  --pages N           stop after N pages\n"
      "  --ui                show the source's dialog and scan with its Scan button\n"
      "  --format F          pbm, png or tiff\n"
      "  --quiet             no progress lines\n"
      "  --help              show this text\n"
      "\n"
      "exit status: 0 scanned, 1 the scan failed, 2 usage error, 3 a file could\n"
      "not be written, 4 no data source\n",
      out);
}

// Turns value into an index into names, -1 when nothing fits. A case-insensitive name match comes
// first, then a decimal index below count. For the paper list, "letter c" gives 8 and "12" gives
// -1 because only 0..11 exist. "3x" and "" also give -1, since strtol must consume the whole text.
int Choose(const char* value, const char* const* names, int count) {
  for (int i = 0; i < count; ++i)
    if (strcasecmp(value, names[i]) == 0) return i;
  char* end = nullptr;
  const long index = std::strtol(value, &end, 10);
  if (*value && !*end && index >= 0 && index < count) return static_cast<int>(index);
  return -1;
}

// Case-insensitive suffix test, so an output named scan.TIFF is still taken as TIFF.
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// Fills o from the arguments. False means stop with *exitCode, which keeps the caller's value
// except after --help, where it becomes kExitOk. An argument that does not start with "--" is the
// output file. Every other option takes the next argument as its value, even one that starts with
// "--".
bool Parse(int argc, char** argv, Options* o, int* exitCode) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      *exitCode = kExitOk;
      return false;
    }
    if (arg == "--ui") {
      o->ui = true;
      continue;
    }
    if (arg == "--quiet") {
      o->quiet = true;
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      if (!o->output.empty()) {
        std::fprintf(stderr, "twainscan: only one output file\n");
        return false;
      }
      o->output = arg;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "twainscan: %s needs a value\n", arg.c_str());
      return false;
    }
    const char* v = argv[++i];
    int index = -1;
    // Each branch checks the option name and validates its value together, so an unknown option or
    // a bad value falls through to the error below. --port COM3 stores 2. --speed stores 0 for
    // 19200 and 1 for 38400, judged by the first digit.
    if (arg == "--paper" && (index = Choose(v, kPaperNames, 12)) >= 0) o->paper = index;
    else if (arg == "--resolution" && (index = Choose(v, kResolutions, 3)) >= 0) o->quality = index;
    else if (arg == "--brightness" && (index = Choose(v, kBrightness, 3)) >= 0) o->brightness = index;
    else if (arg == "--type" && (index = Choose(v, kTypes, 2)) >= 0) o->type = index;
    else if (arg == "--xfer" && (index = Choose(v, kMechanisms, 3)) >= 0) o->mechanism = static_cast<TW_UINT16>(index);
    else if (arg == "--port" && strncasecmp(v, "COM", 3) == 0 && v[3] >= '1' && v[3] <= '4' && !v[4]) o->port = v[3] - '1';
    else if (arg == "--speed" && (std::strcmp(v, "19200") == 0 || std::strcmp(v, "38400") == 0)) o->speed = v[0] == '3';
    else if (arg == "--device") o->device = v;
    else if (arg == "--pages" && std::atoi(v) > 0) o->pages = std::atoi(v);
    else if (arg == "--format" && (!std::strcmp(v, "pbm") || !std::strcmp(v, "png") || !std::strcmp(v, "tiff")))
      o->format = v;
    else {
      std::fprintf(stderr, "twainscan: bad option %s %s (see --help)\n", arg.c_str(), v);
      return false;
    }
  }
  if (o->output.empty()) {
    std::fprintf(stderr, "twainscan: no output file (see --help)\n");
    return false;
  }
  // Without --format the output's extension decides, and both .tif and .tiff mean TIFF.
  if (o->format.empty()) {
    if (EndsWith(o->output, ".pbm")) o->format = "pbm";
    else if (EndsWith(o->output, ".png")) o->format = "png";
    else if (EndsWith(o->output, ".tif") || EndsWith(o->output, ".tiff")) o->format = "tiff";
    else {
      std::fprintf(stderr, "twainscan: cannot tell the format of %s: give --format\n", o->output.c_str());
      return false;
    }
  }
  return true;
}

// ---- Talking to the source -------------------------------------------------------

struct Session {
  // Global because Notified takes no context of its own and must share these flags with the
  // message loop in RunSession. Call addresses every request from app to source.
  TW_IDENTITY app{};
  TW_IDENTITY source{};
  bool xferReady = false;
  bool closeRequested = false;
};
Session g_session;

// Sends a triplet from this application to the opened source, so it is only meaningful once
// MSG_OPENDS has filled g_session.source.
TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return DSM_Entry(&g_session.app, &g_session.source, dg, dat, msg, data);
}

// The source's condition code after a failure. The status starts zeroed, so a failed status
// request reports 0.
TW_UINT16 Condition() {
  TW_STATUS status{};
  Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

// Registered as the callback. It records transfer-ready and close requests in g_session so
// RunSession's loop can end, and answers every notification with success.
TW_UINT16 Notified(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
  if (msg == MSG_XFERREADY) g_session.xferReady = true;
  if (msg == MSG_CLOSEDSREQ) g_session.closeRequested = true;
  return TWRC_SUCCESS;
}

// Sets a capability to one value; false (with the reason) when refused.
bool SetCapability(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item, const char* what) {
  // The single value travels as a movable global handle. It is unlocked before the request and
  // freed afterwards, whether or not the source accepts it.
  const HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
  auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(block));
  if (!one) return false;
  one->ItemType = type;
  one->Item = item;
  GlobalUnlock(block);
  TW_CAPABILITY c{cap, TWON_ONEVALUE, block};
  const bool ok = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c) == TWRC_SUCCESS;
  GlobalFree(block);
  if (!ok) std::fprintf(stderr, "twainscan: the source refuses %s (condition %u)\n", what, Condition());
  return ok;
}

// A capability's current one value, or `fallback`.
TW_UINT32 CurrentValue(TW_UINT16 cap, TW_UINT32 fallback) {
  // The source allocates the container and this function frees it. Any container type other than a
  // single value yields fallback.
  TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
  if (Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c) != TWRC_SUCCESS || !c.hContainer) return fallback;
  TW_UINT32 value = fallback;
  const auto* one = static_cast<const TW_ONEVALUE*>(GlobalLock(c.hContainer));
  if (one && c.ConType == TWON_ONEVALUE) value = one->Item;
  GlobalUnlock(c.hContainer);
  GlobalFree(c.hContainer);
  return value;
}

// ---- Turning what the source hands over into a page ----------------------------

struct Page {
  // Rows run top to bottom, stride bytes each, with set bits black. Every transfer path converts
  // to this layout before the page is written.
  std::vector<BYTE> bits;  // 1 = black
  DWORD width = 0;
  DWORD height = 0;
  DWORD stride = 0;
  DWORD dpi = 0;
};

// A packed bitmap (info header, palette, bottom-up rows) of `size` bytes.
bool PageFromPackedBitmap(const BYTE* data, size_t size, Page* page) {
  // 48 bytes is the 40-byte info header plus two 4-byte palette entries, the least a one-bit
  // bitmap needs.
  if (size < 48) return false;
  auto u32 = [&](size_t at) { return DWORD{data[at]} | DWORD{data[at + 1]} << 8 | DWORD{data[at + 2]} << 16 | DWORD{data[at + 3]} << 24; };
  auto u16 = [&](size_t at) { return static_cast<WORD>(data[at] | data[at + 1] << 8); };
  const DWORD header = u32(0);
  const auto width = static_cast<LONG>(u32(4));
  const auto height = static_cast<LONG>(u32(8));
  // Accepts only a 40-byte header with one bit per pixel (the field at 14) and positive sizes up
  // to 65536. The stride and size arithmetic below depends on both limits.
  if (header != 40 || u16(14) != 1 || width <= 0 || height <= 0 || width > 65536 || height > 65536) return false;
  // Rows are padded to whole 32-bit words. A width of 100 pixels gives (100+31)/32 = 4 words, 16
  // bytes.
  const DWORD stride = ((static_cast<DWORD>(width) + 31) / 32) * 4;
  const size_t offset = 40 + 8;
  if (size < offset + size_t{stride} * static_cast<size_t>(height)) return false;
  // Whether a set bit is black: palette entry 1 darker than entry 0.
  const int light0 = data[40] + data[41] + data[42];
  const int light1 = data[44] + data[45] + data[46];
  // Inverting when entry 1 is the lighter one makes a set bit mean black whichever way the palette
  // is ordered.
  const bool invert = light1 > light0;
  page->width = static_cast<DWORD>(width);
  page->height = static_cast<DWORD>(height);
  page->stride = stride;
  // Converts pixels per metre to dots per inch, rounded: 7874 gives (7874*254+5000)/10000 = 200.
  page->dpi = (u32(24) * 254 + 5000) / 10000;
  page->bits.resize(size_t{stride} * page->height);
  for (DWORD y = 0; y < page->height; ++y) {
    // The bitmap stores its bottom row first, so output row y reads source row height-1-y.
    const BYTE* row = data + offset + size_t{page->height - 1 - y} * stride;
    BYTE* to = page->bits.data() + size_t{y} * stride;
    for (DWORD x = 0; x < stride; ++x) to[x] = invert ? static_cast<BYTE>(~row[x]) : row[x];
  }
  return true;
}

// Receives the whole image as one global handle, which belongs to this application after
// TWRC_XFERDONE and is freed here. Any other return code, such as a cancel, is passed back
// unchanged.
TW_UINT16 NativeTransfer(Page* page) {
  TW_HANDLE handle = nullptr;
  const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
  if (rc != TWRC_XFERDONE) return rc;
  const auto* data = static_cast<const BYTE*>(GlobalLock(handle));
  // GlobalSize bounds the parse, so a block shorter than its header claims is rejected.
  const bool ok = data && PageFromPackedBitmap(data, GlobalSize(handle), page);
  GlobalUnlock(handle);
  GlobalFree(handle);
  return ok ? TWRC_XFERDONE : TWRC_FAILURE;
}

// Receives the image in strips into a buffer of the source's preferred size and copies each strip
// to its YOffset. The stride comes from the first strip, and every later strip must match it and
// fit inside the page.
TW_UINT16 MemoryTransfer(const TW_IMAGEINFO& info, Page* page) {
  TW_SETUPMEMXFER setup{};
  if (Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) return TWRC_FAILURE;
  // With the chocolate flavour zero is black, the opposite of Page's rule, so bytes are inverted.
  // A flavour that cannot be read counts as chocolate.
  const bool chocolate = CurrentValue(ICAP_PIXELFLAVOR, TWPF_CHOCOLATE) == TWPF_CHOCOLATE;
  std::vector<BYTE> buffer(setup.Preferred);
  page->width = static_cast<DWORD>(info.ImageWidth);
  page->height = static_cast<DWORD>(info.ImageLength);
  // Only the whole part of the resolution is kept.
  page->dpi = static_cast<DWORD>(info.XResolution.Whole);
  for (;;) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(buffer.size()), buffer.data()};
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return rc;
    if (page->stride == 0) {
      page->stride = xfer.BytesPerRow;
      page->bits.assign(size_t{page->stride} * page->height, 0);
    }
    if (xfer.BytesPerRow != page->stride || xfer.YOffset + xfer.Rows > page->height ||
        size_t{xfer.Rows} * page->stride > buffer.size())
      return TWRC_FAILURE;
    for (size_t i = 0; i < size_t{xfer.Rows} * page->stride; ++i)
      page->bits[size_t{xfer.YOffset} * page->stride + i] = chocolate ? static_cast<BYTE>(~buffer[i]) : buffer[i];
    // TWRC_SUCCESS leads to another strip request, and TWRC_XFERDONE ends the page.
    if (rc == TWRC_XFERDONE) return rc;
  }
}

// Has the source write a BMP file beside the output and reads it back. It deletes that file once
// the transfer completes, then parses the contents like a native transfer after skipping the
// 14-byte file header.
TW_UINT16 FileTransfer(const std::string& output, Page* page) {
  TW_SETUPFILEXFER setup{};
  const std::string temporary = output + ".bmp.part";
  // FileName is a fixed array that must hold the name and its terminator. A too-long output path
  // therefore fails before any request is sent.
  if (temporary.size() >= sizeof setup.FileName) return TWRC_FAILURE;
  std::memcpy(setup.FileName, temporary.c_str(), temporary.size() + 1);
  setup.Format = TWFF_BMP;
  if (Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) return TWRC_FAILURE;
  const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
  if (rc != TWRC_XFERDONE) return rc;
  std::FILE* in = std::fopen(temporary.c_str(), "rb");
  std::vector<BYTE> file;
  if (in) {
    BYTE chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) file.insert(file.end(), chunk, chunk + n);
    std::fclose(in);
  }
  std::remove(temporary.c_str());
  // If the file could not be opened, file is still empty and the page fails here.
  if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') return TWRC_FAILURE;
  return PageFromPackedBitmap(file.data() + 14, file.size() - 14, page) ? TWRC_XFERDONE : TWRC_FAILURE;
}

// Page 1 keeps the output name; later pages insert -N before the extension. scan.png with 3 gives
// scan-3.png. dir.v/scan gives dir.v/scan-3, because that dot lies before the last slash.
std::string PagePath(const std::string& output, int number) {
  if (number == 1) return output;
  const size_t dot = output.find_last_of('.');
  const size_t slash = output.find_last_of('/');
  const std::string suffix = "-" + std::to_string(number);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return output + suffix;
  return output.substr(0, dot) + suffix + output.substr(dot);
}

// Any format other than pbm or png is written as TIFF; Parse lets only pbm, png or tiff through.
bool WritePage(const Options& o, const std::string& path, const Page& page) {
  const PageOut out{page.bits.data(), page.width, page.height, page.stride, page.dpi};
  std::string error;
  bool ok;
  if (o.format == "pbm") ok = WritePbm(path, out, &error);
  else if (o.format == "png") ok = WritePng(path, out, &error);
  else ok = WriteTiffG4(path, out, &error);
  if (!ok) std::fprintf(stderr, "twainscan: %s\n", error.c_str());
  return ok;
}

// Transfers pages while the source has them; returns the exit code.
int TransferPages(const Options& o) {
  // Counts pages written so far, so the first saved page is number 1 and keeps the plain output
  // name.
  int number = 0;
  for (;;) {
    TW_IMAGEINFO info{};
    if (Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return kExitScan;
    if (!o.quiet)
      std::fprintf(stderr, "scanning page %d: %d x %d pixels at %d dpi...\n", number + 1, info.ImageWidth,
                   info.ImageLength, info.XResolution.Whole);
    Page page;
    TW_UINT16 rc;
    if (o.mechanism == TWSX_MEMORY) rc = MemoryTransfer(info, &page);
    else if (o.mechanism == TWSX_FILE) rc = FileTransfer(o.output, &page);
    else rc = NativeTransfer(&page);
    TW_PENDINGXFERS pending{};
    // After a failed transfer the pending transfers are reset so that no further pages stay queued
    // before the caller disables the source.
    if (rc != TWRC_XFERDONE) {
      Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
      std::fprintf(stderr, "twainscan: the transfer of page %d failed (condition %u)\n", number + 1, Condition());
      return kExitScan;
    }
    ++number;
    const std::string path = PagePath(o.output, number);
    if (!WritePage(o, path, page)) return kExitOutput;
    if (!o.quiet) std::fprintf(stderr, "wrote %s\n", path.c_str());
    // Ending the transfer fills pending.Count with the pages still waiting. The loop stops when
    // none remain or --pages is reached, and in the latter case the rest are reset.
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (pending.Count == 0 || (o.pages && number >= o.pages)) {
      if (pending.Count) Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
      return kExitOk;
    }
  }
}

// Writes index as a decimal under a section named after the source's product name. It needs the
// identity from MSG_GETDEFAULT and must come before MSG_OPENDS, when the source reads its profile.
// A negative index writes nothing.
void StoreSetting(int index, const char* name) {
  if (index < 0) return;
  WritePrivateProfileStringA(g_session.source.ProductName, name, std::to_string(index).c_str(), kProfile);
}

// Sets capabilities in order: resolution for 200x100 (index 0, 200 dpi) or 300x300 (index 2), then
// brightness if given, then the transfer mechanism, which is always set. The first refusal returns
// kExitScan. 200x200 goes to the profile instead.
int Negotiate(const Options& o) {
  if (o.quality == 0 && !SetCapability(ICAP_XRESOLUTION, TWTY_FIX32, TwainFix32Item(TwainFix32(200)), "200 dpi"))
    return kExitScan;
  if (o.quality == 2 && !SetCapability(ICAP_XRESOLUTION, TWTY_FIX32, TwainFix32Item(TwainFix32(300)), "300 dpi"))
    return kExitScan;
  if (o.brightness >= 0 &&
      !SetCapability(ICAP_BRIGHTNESS, TWTY_FIX32, TwainFix32Item(TwainFix32(kBrightnessCodes[o.brightness])),
                     "the brightness"))
    return kExitScan;
  if (!SetCapability(ICAP_XFERMECH, TWTY_UINT16, o.mechanism, "the transfer mechanism")) return kExitScan;
  return kExitOk;
}

int RunSession(const Options& o) {
  // The source's dialog is shown only with --ui, non-modal and with no parent handle.
  TW_USERINTERFACE ui{static_cast<TW_BOOL>(o.ui ? TRUE : FALSE), FALSE, nullptr};
  if (Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) {
    std::fprintf(stderr, "twainscan: the source cannot be enabled (condition %u)\n", Condition());
    return kExitScan;
  }
  int code = kExitOk;
  if (o.ui) {
    // The source's dialog runs in this loop until Scan or Close.
    MSG msg{};
    // Each message goes to the source first, and only those it reports as not its own are
    // translated and dispatched. The loop also ends when GetMessageA returns 0 or less.
    while (!g_session.xferReady && !g_session.closeRequested && GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TW_EVENT event{&msg, MSG_NULL};
      const TW_UINT16 rc = Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
      // The event result can carry the same two messages as the callback, so either path ends the
      // loop.
      if (event.TWMessage == MSG_XFERREADY) g_session.xferReady = true;
      if (event.TWMessage == MSG_CLOSEDSREQ) g_session.closeRequested = true;
      if (rc == TWRC_NOTDSEVENT) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    if (!g_session.xferReady) code = kExitScan;
  }
  // Without --ui, pages transfer only if the callback has reported transfer-ready by the time
  // enabling returns. Otherwise the result stays kExitOk with no pages written.
  if (g_session.xferReady) code = TransferPages(o);
  // Once enabling succeeded, the source is disabled on every path, failed transfers included.
  Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  return code;
}

int Run(int argc, char** argv) {
  Options o;
  int exitCode = kExitUsage;
  if (!Parse(argc, argv, &o, &exitCode)) return exitCode;
  mfp::ui::SetMode(mfp::ui::Mode::kTerminal);
  if (o.ui && !mfp::ui::UseDesktopDisplay()) {
    std::fprintf(stderr, "twainscan: --ui needs a desktop display (DISPLAY or WAYLAND_DISPLAY)\n");
    return kExitUsage;
  }
  if (!o.device.empty()) {
    // Without --port the device plays COM2. With --port COM3 it sets MFP_COM3.
    const int com = (o.port >= 0 ? o.port : 1) + 1;
    setenv(("MFP_COM" + std::to_string(com)).c_str(), o.device.c_str(), 1);
  }
  g_session.app.Version = TW_VERSION{1, 0, TWLG_USA, TWCY_USA, "twainscan"};
  g_session.app.ProtocolMajor = 1;
  g_session.app.ProtocolMinor = 9;
  g_session.app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  std::strcpy(g_session.app.ProductName, "twainscan");
  // A hidden 1x1 window is the parent handed to the source manager when it opens.
  HWND window = CreateWindowExA(0, "STATIC", "twainscan", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (DSM_Entry(&g_session.app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window) != TWRC_SUCCESS) {
    std::fprintf(stderr, "twainscan: the source manager does not open\n");
    return kExitNoSource;
  }
  // Stays kExitNoSource unless a source opens.
  int code = kExitNoSource;
  const bool found =
      DSM_Entry(&g_session.app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &g_session.source) == TWRC_SUCCESS;
  if (found) {
    // The source's own settings live in its profile, read when it opens.
    StoreSetting(o.paper, "Size");
    // Only the 200x200 choice (index 1) goes to the profile; the other two resolutions are
    // negotiated.
    if (o.quality == 1) StoreSetting(1, "Quality");
    StoreSetting(o.type, "Mode");
    StoreSetting(o.port, "Port");
    StoreSetting(o.speed, "Speed");
  }
  if (!found ||
      DSM_Entry(&g_session.app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g_session.source) != TWRC_SUCCESS) {
    char folder[512];
    TwainSourcesFolder(folder, sizeof folder);
    std::fprintf(stderr, "twainscan: no data source opens in %s\n", folder);
  } else {
    TW_CALLBACK callback{Notified, 0, 0};
    // The callback is registered before negotiation, so notifications from then on reach Notified.
    Call(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
    code = Negotiate(o);
    if (code == kExitOk) code = RunSession(o);
    DSM_Entry(&g_session.app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_session.source);
  }
  // Once the manager has opened, it is closed on every path, after any opened source.
  DSM_Entry(&g_session.app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window);
  DestroyWindow(window);
  return code;
}

}  // namespace

// Run holds all the logic, and main returns its result as the exit status.
int main(int argc, char** argv) { return Run(argc, argv); }
