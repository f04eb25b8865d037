// pxlopts: what a printer of the PCL XL driver can do, and the presets,
// watermarks and custom paper sizes it keeps, from a terminal.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "driverui/entries.h"
#include "driverui/storage.h"
#include "options.h"
#include "printjob.h"
#include "spool/printerstore.h"
#include "spool/printui.h"
#include "spool/winspool.h"
#include "textdoc.h"
#include "user/display.h"
#include "win/error.h"

namespace {

using pxlprint::DecodeUtf8;
using pxlprint::ToUtf8;

// The limits this help states (name lengths, list sizes, watermark ranges, paper bounds) are
// written out as text, apart from the constants the commands check, so a change to those constants
// does not change this text.
constexpr const char kUsage[] =
    "Usage: pxlopts [--printer NAME] COMMAND [ARGUMENTS]\n"
    "Shows what a printer of the PCL XL driver can do, and lists, creates, renames\n"
    "and deletes the Easy Set presets, watermarks and custom paper sizes it keeps in\n"
    "its printer data (the same ones the driver's property pages show).\n"
    "\n"
    "Commands:\n"
    "  caps                          capabilities: papers with their sizes, paper\n"
    "                                sources with their names, copies, resolution\n"
    "  presets                       list the presets (at most 256)\n"
    "  preset-add NAME [OPTION]...   save the printer's settings changed by pxlprint's\n"
    "                                options (--copies, --paper, --watermark, ...) as\n"
    "                                a preset; a name of at most 31 characters\n"
    "  preset-replace NAME [OPTION]...  the same over an existing preset\n"
    "  preset-rename NAME NEW        rename a preset\n"
    "  preset-delete NAME            delete a preset\n"
    "  watermarks                    list the watermarks (at most 32)\n"
    "  watermark-add TEXT [--font FACE] [--size POINTS] [--angle DEGREES]\n"
    "                [--darkness N] [--offset X,Y]\n"
    "                                add a watermark: a text of at most 31 characters,\n"
    "                                a face name of at most 31 characters (default\n"
    "                                Tahoma), 2 to 500 points (default 48), -180 to 180 degrees,\n"
    "                                darkness -10 to 10, offsets from the centre in\n"
    "                                tenths of an inch, -70 to 70 (default: centred)\n"
    "  watermark-rename TEXT NEW     change a watermark's text\n"
    "  watermark-delete TEXT         delete a watermark\n"
    "  papers                        list the custom paper sizes (at most 32)\n"
    "  paper-add NAME WxH[mm|in]     add a custom paper size: a name of at most 40\n"
    "                                characters, 90 x 140 mm to 297 x 432 mm\n"
    "                                (3.54 x 5.51 in to 11.69 x 17.00 in)\n"
    "  paper-rename NAME NEW         rename a custom paper size\n"
    "  paper-delete NAME             delete a custom paper size\n"
    "  properties                    open the document property sheet on the\n"
    "                                printer's default settings (on the desktop\n"
    "                                display); OK stores them as the defaults every\n"
    "                                job of pxlprint starts from, Cancel keeps them\n"
    "\n"
    "The default printer is pxlprint's (\"Z4200 PCL XL\", created when missing).\n"
    "Exit status: 0 done, 1 refused or failed, 2 a usage error.\n";

// Each command gets the open printer handle from OpenJobPrinter and the printer's name as UTF-16;
// Run closes the handle after the command has run.
struct Context {
  HANDLE printer = nullptr;
  std::u16string name;
};

// The renderer library is looked for beside this executable. One byte of the buffer is kept back,
// but readlink writes no terminator, so only the returned length n is used. Example:
// /opt/pxl/bin/pxlopts gives /opt/pxl/bin/libpxlrend.so. When the link cannot be read (n <= 0),
// the current directory "." is used.
std::string DriverPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = ".";
  if (n > 0) {
    dir.assign(self, static_cast<std::size_t>(n));
    dir = dir.substr(0, dir.find_last_of('/'));
  }
  return dir + "/libpxlrend.so";
}

// Prints the message with the tool's prefix and returns exit status 1 (refused or failed), so
// callers can return its result directly.
int Fail(const std::string& message) {
  std::fprintf(stderr, "pxlopts: %s\n", message.c_str());
  return 1;
}

// The same for a usage error: status 2, with a pointer to --help.
int Usage(const std::string& message) {
  std::fprintf(stderr, "pxlopts: %s (see --help)\n", message.c_str());
  return 2;
}

// The message for a refused edit of a list whose entries are called `what`.
std::string Refusal(int result, const std::string& what, const std::string& name, int maxChars, int maxCount) {
  // Maps a store result code to its message. maxChars is used only by the too-long message and
  // maxCount only by the full message, so callers reporting other results pass 0. Every code not
  // listed, STORE_WRITE_FAILED included, falls to the write-failure message.
  switch (result) {
    case STORE_FULL:
      return "the printer already keeps " + std::to_string(maxCount) + " " + what + "s, the most it can; delete one first";
    case STORE_EMPTY_NAME:
      return "a " + what + " needs a name that is not empty";
    case STORE_NAME_TOO_LONG:
      return "\"" + name + "\" is too long: a " + what + "'s name has at most " + std::to_string(maxChars) +
             " characters";
    case STORE_NAME_TAKEN:
      return "there is already a " + what + " named \"" + name + "\"";
    case STORE_NOT_FOUND:
      return "the printer has no " + what + " named \"" + name + "\"";
    case STORE_BAD_SIZE:
      // The bounds here are fixed text, not taken from maxChars or maxCount.
      return "the size must lie between 90.0 x 140.0 mm and 297.0 x 432.0 mm (3.54 x 5.51 in and 11.69 x 17.00 in)";
    default:
      return "the printer's data could not be written";
  }
}

// Formats a fixed-point value with unit 10 (one decimal) or 100 (two decimals). The remainder plus
// unit is printed with its leading digit dropped, which keeps a leading zero in the fraction.
// Example: v=2970, unit 10 gives "10".substr(1)="0", so "297.0". v=354, unit 100 gives
// "154".substr(1)="54", so "3.54". v=5, unit 100 gives "0.05".
std::string Tenths(long v, int unit) {
  const int decimals = unit == 10 ? 1 : 2;
  std::string fraction = std::to_string(v % unit + unit).substr(1);
  return std::to_string(v / unit) + "." + fraction.substr(0, static_cast<std::size_t>(decimals));
}

// The ids a stored index names (up to its first 0), -1 when it is missing
// and -2 when it is damaged (another type or size).
int StoredIds(Context& c, const char16_t* value, DWORD size) {
  // The buffer holds size/sizeof(DWORD) ids. A value that is missing gives -1. Any other failure,
  // a type other than REG_BINARY, or a stored size other than exactly `size` gives -2, so a value
  // of the wrong length counts as damaged and is not read partly.
  std::vector<DWORD> ids(size / sizeof(DWORD));
  DWORD type = 0, needed = 0;
  const DWORD result = GetPrinterDataW(c.printer, const_cast<LPWSTR>(value), &type,
                                       reinterpret_cast<LPBYTE>(ids.data()), size, &needed);
  if (result == ERROR_FILE_NOT_FOUND) return -1;
  if (result != ERROR_SUCCESS || type != REG_BINARY || needed != size) return -2;
  int n = 0;
  while (n < static_cast<int>(ids.size()) && ids[static_cast<std::size_t>(n)] != 0) ++n;
  return n;
}

// Says on standard error what of a stored list could not be read.
void ReportDamage(const char* what, int stored, int read) {
  // -2 means the whole index is damaged. A missing index (-1), or a stored count no greater than
  // the count read, prints nothing. Example: stored 5, read 3 prints "2 stored presets could not
  // be read (damaged) and are left out".
  if (stored == -2) {
    std::fprintf(stderr, "pxlopts: warning: the printer's list of %ss is damaged and was read as empty\n", what);
  } else if (stored > read) {
    std::fprintf(stderr, "pxlopts: warning: %d stored %s%s could not be read (damaged) and %s left out\n",
                 stored - read, what, stored - read == 1 ? "" : "s", stored - read == 1 ? "is" : "are");
  }
}

// ---- caps ----

int Caps(Context& c) {
  LPWSTR name = c.name.data();
  // A DC_PAPERS call without a buffer returns the count; a negative count is taken to mean the
  // interface library did not load.
  const int papers = DeviceCapabilitiesW(name, nullptr, DC_PAPERS, nullptr, nullptr);
  if (papers < 0) return Fail("the printer's interface library cannot be loaded");
  // Each buffer gets one element more than the count, and each paper name gets a fixed slot of
  // DC_PAPERNAME_CHARS characters.
  std::vector<WORD> ids(static_cast<std::size_t>(papers) + 1);
  std::vector<POINT> sizes(ids.size());
  std::vector<WCHAR> names(ids.size() * DC_PAPERNAME_CHARS);
  DeviceCapabilitiesW(name, nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(ids.data()), nullptr);
  DeviceCapabilitiesW(name, nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes.data()), nullptr);
  DeviceCapabilitiesW(name, nullptr, DC_PAPERNAMES, names.data(), nullptr);
  const int bins = DeviceCapabilitiesW(name, nullptr, DC_BINS, nullptr, nullptr);
  // A negative source count is sized as 0, and the loop below then runs zero times.
  std::vector<WORD> binIds(static_cast<std::size_t>(bins > 0 ? bins : 0) + 1);
  std::vector<WCHAR> binNames(binIds.size() * DC_BINNAME_CHARS);
  DeviceCapabilitiesW(name, nullptr, DC_BINS, reinterpret_cast<LPWSTR>(binIds.data()), nullptr);
  // The source names are used only when DC_BINNAMES returns the same count as DC_BINS; otherwise
  // each source is printed with a placeholder name.
  const bool binNamed = DeviceCapabilitiesW(name, nullptr, DC_BINNAMES, binNames.data(), nullptr) == bins;
  LONG resolution[2] = {};
  // Only the first pair of the resolution list is kept and printed.
  DeviceCapabilitiesW(name, nullptr, DC_ENUMRESOLUTIONS, reinterpret_cast<LPWSTR>(resolution), nullptr);
  // The extent packs the width in the low word and the length in the high word, in tenths of a
  // millimetre. Example: 0x05780384 holds 900 and 1400, printed as "90.0 x 140.0 mm".
  const auto extent = [&](WORD cap) {
    const DWORD v = static_cast<DWORD>(DeviceCapabilitiesW(name, nullptr, cap, nullptr, nullptr));
    return Tenths(v & 0xFFFF, 10) + " x " + Tenths(v >> 16, 10) + " mm";
  };
  std::printf("Printer: %s\n", ToUtf8(c.name).c_str());
  std::printf("Settings record: %d + %d bytes, version 0x%04X, driver version 0x%04X\n",
              DeviceCapabilitiesW(name, nullptr, DC_SIZE, nullptr, nullptr),
              DeviceCapabilitiesW(name, nullptr, DC_EXTRA, nullptr, nullptr),
              DeviceCapabilitiesW(name, nullptr, DC_VERSION, nullptr, nullptr),
              DeviceCapabilitiesW(name, nullptr, DC_DRIVER, nullptr, nullptr));
  std::printf("Resolution: %ld x %ld dpi\n", static_cast<long>(resolution[0]), static_cast<long>(resolution[1]));
  std::printf("Copies: 1 to %d\n", DeviceCapabilitiesW(name, nullptr, DC_COPIES, nullptr, nullptr));
  std::printf("Duplex: %s\n", DeviceCapabilitiesW(name, nullptr, DC_DUPLEX, nullptr, nullptr) ? "yes" : "no");
  std::printf("Landscape: turned %d degrees\n", DeviceCapabilitiesW(name, nullptr, DC_ORIENTATION, nullptr, nullptr));
  std::printf("Paper sizes: %s to %s\n", extent(DC_MINEXTENT).c_str(), extent(DC_MAXEXTENT).c_str());
  std::printf("Papers (%d):\n", papers);
  for (int i = 0; i < papers; ++i) {
    // Built from a pointer, so the name is read up to the first null in its slot.
    const std::u16string paperName(&names[static_cast<std::size_t>(i) * DC_PAPERNAME_CHARS]);
    // Paper sizes come in tenths of a millimetre, so 2100 x 2970 prints as 210.0 x 297.0 mm.
    std::printf("  %4u  %-42s %7s x %s mm\n", ids[i], ToUtf8(paperName).c_str(), Tenths(sizes[i].x, 10).c_str(),
                Tenths(sizes[i].y, 10).c_str());
  }
  std::printf("Paper sources (%d):\n", bins);
  for (int i = 0; i < bins; ++i) {
    const std::u16string binName = binNamed ? std::u16string(&binNames[static_cast<std::size_t>(i) * DC_BINNAME_CHARS])
                                            : std::u16string(u"(no name: the data file cannot be read)");
    std::printf("  %4u  %s\n", binIds[i], ToUtf8(binName).c_str());
  }
  return 0;
}

// ---- presets ----

DWORD PresetByName(Context& c, const std::string& name) { return FindPreset(c.printer, DecodeUtf8(name).c_str()); }

int ListPresetsCommand(Context& c) {
  // Static so that MAX_PRESETS entries are not placed on the stack. ListPresets fills it and
  // returns the count it read.
  static PRESETENTRY list[MAX_PRESETS];
  const int n = ListPresets(c.printer, list);
  ReportDamage("preset", StoredIds(c, u"EasySetIndices", PRESET_INDEX_SIZE), n);
  std::printf("Presets (%d of at most %d):\n", n, MAX_PRESETS);
  for (int i = 0; i < n; ++i) std::printf("  %4u  %s\n", list[i].dwId, ToUtf8(list[i].szName).c_str());
  return 0;
}

// The options are parsed as pxlprint parses them, then resolved against the printer into a full
// settings record. The preset therefore stores the printer's settings with these options applied.
// Checks of the name and the list are left to SavePreset, whose result goes through Refusal.
int AddPreset(Context& c, const std::string& name, int argc, char** argv, bool replace) {
  pxlprint::Request request;
  std::string error;
  if (!pxlprint::ParseOptions(argc, argv, &request, &error)) return Usage(error);
  PXLDEVMODE record{};
  if (!pxlprint::ResolveSettings(request, c.printer, c.name, &record, &error)) return Fail(error);
  // Checked before saving, so replacing a name that does not exist gives the not-found message.
  if (replace && PresetByName(c, name) == 0) return Fail(Refusal(STORE_NOT_FOUND, "preset", name, 31, MAX_PRESETS));
  DWORD id = 0;
  // SavePreset fills `id` with the preset's id, which the success line prints.
  const int result = SavePreset(c.printer, c.name.c_str(), DecodeUtf8(name).c_str(), &record, replace, &id);
  if (result != STORE_OK) return Fail(Refusal(result, "preset", name, 31, MAX_PRESETS));
  std::printf("preset %u \"%s\" %s\n", id, name.c_str(), replace ? "replaced" : "saved");
  return 0;
}

int RenamePresetCommand(Context& c, const std::string& name, const std::string& newName) {
  const DWORD id = PresetByName(c, name);
  // A missing old name is reported with that name. Later refusals concern the new name, so they
  // are reported with newName.
  if (id == 0) return Fail(Refusal(STORE_NOT_FOUND, "preset", name, 31, MAX_PRESETS));
  const int result = RenamePreset(c.printer, c.name.c_str(), id, DecodeUtf8(newName).c_str());
  if (result != STORE_OK) return Fail(Refusal(result, "preset", newName, 31, MAX_PRESETS));
  std::printf("preset %u renamed \"%s\"\n", id, newName.c_str());
  return 0;
}

int DeletePresetCommand(Context& c, const std::string& name) {
  const DWORD id = PresetByName(c, name);
  if (id == 0) return Fail(Refusal(STORE_NOT_FOUND, "preset", name, 31, MAX_PRESETS));
  // DeletePreset returns only success or failure, so every failure is reported as a write failure.
  // The zero limits are not used by that message.
  if (!DeletePreset(c.printer, c.name.c_str(), id)) return Fail(Refusal(STORE_WRITE_FAILED, "preset", name, 0, 0));
  std::printf("preset %u \"%s\" deleted\n", id, name.c_str());
  return 0;
}

// ---- watermarks ----

DWORD WatermarkByText(const std::string& text) {
  // Searches the watermark tables filled by the last LoadWatermarks, so callers must load first.
  // The text must match exactly after UTF-8 decoding. The id 0 means no watermark has this text.
  const std::u16string wide = DecodeUtf8(text);
  for (int i = 0; i < g_WatermarkCount; ++i) {
    if (wide == g_Watermarks[i].szText) return g_WatermarkIds[i];
  }
  return 0;
}

int ListWatermarks(Context& c) {
  // LoadWatermarks fills g_Watermarks and g_WatermarkIds and returns the count.
  const int n = LoadWatermarks(c.printer, c.name.c_str());
  ReportDamage("watermark", StoredIds(c, u"WmIndices", WATERMARK_INDEX_SIZE), n);
  std::printf("Watermarks (%d of at most %d):\n", n, MAX_WATERMARKS);
  for (int i = 0; i < n; ++i) {
    const WATERMARK& w = g_Watermarks[i];
    // The offsets are printed as stored: tenths of an inch from the centre.
    std::string place = w.bCentered ? std::string("centred")
                                    : "offset " + std::to_string(w.sOffsetX) + "," + std::to_string(w.sOffsetY);
    // lfHeight is stored negated (see the add command), so it is negated back to points. The
    // escapement is in tenths of a degree, split into whole degrees and one decimal, with labs on
    // the remainder: -455 prints as -45.5.
    std::printf("  %4u  %-32s %s %ld pt, %ld.%ld degrees, darkness %ld, %s\n", g_WatermarkIds[i],
                ToUtf8(w.szText).c_str(), ToUtf8(w.lf.lfFaceName).c_str(), static_cast<long>(-w.lf.lfHeight),
                static_cast<long>(w.lf.lfEscapement / 10), static_cast<long>(std::labs(w.lf.lfEscapement % 10)),
                static_cast<long>(w.lDarkness), place.c_str());
  }
  return 0;
}

// The whole string must be a decimal number within [min, max]. Empty text, trailing characters and
// values out of range are refused, and `out` is left untouched on refusal.
bool ReadNumber(const char* text, long min, long max, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || v < min || v > max) return false;
  *out = v;
  return true;
}

int AddWatermarkCommand(Context& c, const std::string& text, int argc, char** argv) {
  // The defaults for options not given: 48 pt, 0 degrees, darkness 0, centred, and the face the
  // new entry already has.
  long size = 48, angle = 0, darkness = 0, dx = 0, dy = 0;
  bool offset = false;
  std::u16string face;
  for (int i = 0; i < argc; ++i) {
    const std::string option = argv[i];
    // Checked before the option's name, so an unknown option given last is reported as needing a
    // value.
    if (i + 1 >= argc) return Usage(option + " needs a value");
    const char* value = argv[++i];
    bool ok = false;
    if (option == "--font") {
      face = DecodeUtf8(value);
      // The face must leave room for its terminator in LF_FACESIZE.
      ok = !face.empty() && face.size() < LF_FACESIZE;
    } else if (option == "--size") ok = ReadNumber(value, 2, 500, &size);
    else if (option == "--angle") ok = ReadNumber(value, -180, 180, &angle);
    else if (option == "--darkness") ok = ReadNumber(value, WATERMARK_MIN_DARKNESS, WATERMARK_MAX_DARKNESS, &darkness);
    else if (option == "--offset") {
      const std::string v = value;
      const auto comma = v.find(',');
      // Both halves must parse and lie in range. Only then is `offset` set, which makes the
      // watermark uncentred.
      ok = comma != std::string::npos &&
           ReadNumber(v.substr(0, comma).c_str(), WATERMARK_MIN_OFFSET, WATERMARK_MAX_OFFSET, &dx) &&
           ReadNumber(v.substr(comma + 1).c_str(), WATERMARK_MIN_OFFSET, WATERMARK_MAX_OFFSET, &dy);
      offset = ok;
    } else {
      return Usage("unknown option \"" + option + "\"");
    }
    // Values that do not parse are reported with the same "out of range" message.
    if (!ok) return Usage(option + ": \"" + value + "\" is out of range");
  }
  // The tables are loaded only after all options are accepted, and WatermarkByText needs them for
  // the duplicate check.
  LoadWatermarks(c.printer, c.name.c_str());
  if (WatermarkByText(text) != 0) return Fail(Refusal(STORE_NAME_TAKEN, "watermark", text, 31, MAX_WATERMARKS));
  DWORD id = 0;
  // AddWatermark creates the entry in the loaded tables. Its fields are set through FindWatermark,
  // and nothing reaches the printer until SaveWatermarks.
  const int result = AddWatermark(DecodeUtf8(text).c_str(), &id);
  if (result != STORE_OK) return Fail(Refusal(result, "watermark", text, 31, MAX_WATERMARKS));
  WATERMARK* w = FindWatermark(id);
  // Stored negated; ListWatermarks negates it back to points.
  w->lf.lfHeight = -size;
  if (!face.empty()) {
    // The face is cleared first so that a shorter name keeps no tail of the old one. The
    // terminator survives because face.size() < LF_FACESIZE.
    std::fill(std::begin(w->lf.lfFaceName), std::end(w->lf.lfFaceName), 0);
    std::copy(face.begin(), face.end(), w->lf.lfFaceName);
  }
  // Degrees become tenths of a degree: 45 is stored as 450.
  w->lf.lfEscapement = angle * 10;
  w->lDarkness = darkness;
  // Without --offset the watermark is centred and both offsets stay 0.
  w->bCentered = offset ? 0 : 1;
  w->sOffsetX = static_cast<SHORT>(dx);
  w->sOffsetY = static_cast<SHORT>(dy);
  // With empty arguments, Refusal falls to its write-failure message.
  if (!SaveWatermarks(c.printer, c.name.c_str())) return Fail(Refusal(STORE_WRITE_FAILED, "", "", 0, 0));
  std::printf("watermark %u \"%s\" added\n", id, text.c_str());
  return 0;
}

int RenameWatermarkCommand(Context& c, const std::string& text, const std::string& newText) {
  LoadWatermarks(c.printer, c.name.c_str());
  const DWORD id = WatermarkByText(text);
  if (id == 0) return Fail(Refusal(STORE_NOT_FOUND, "watermark", text, 31, MAX_WATERMARKS));
  const DWORD other = WatermarkByText(newText);
  // Renaming to its own current text passes (other == id). Only a text held by a different
  // watermark is refused.
  if (other != 0 && other != id) return Fail(Refusal(STORE_NAME_TAKEN, "watermark", newText, 31, MAX_WATERMARKS));
  const int result = RenameWatermark(id, DecodeUtf8(newText).c_str());
  if (result != STORE_OK) return Fail(Refusal(result, "watermark", newText, 31, MAX_WATERMARKS));
  if (!SaveWatermarks(c.printer, c.name.c_str())) return Fail(Refusal(STORE_WRITE_FAILED, "", "", 0, 0));
  std::printf("watermark %u renamed \"%s\"\n", id, newText.c_str());
  return 0;
}

int DeleteWatermarkCommand(Context& c, const std::string& text) {
  LoadWatermarks(c.printer, c.name.c_str());
  const DWORD id = WatermarkByText(text);
  if (id == 0) return Fail(Refusal(STORE_NOT_FOUND, "watermark", text, 31, MAX_WATERMARKS));
  // RemoveWatermark changes only the loaded tables; SaveWatermarks writes the remaining list.
  RemoveWatermark(id);
  if (!SaveWatermarks(c.printer, c.name.c_str())) return Fail(Refusal(STORE_WRITE_FAILED, "", "", 0, 0));
  std::printf("watermark %u \"%s\" deleted\n", id, text.c_str());
  return 0;
}

// ---- custom paper sizes ----

LONG PaperByName(const std::string& name) {
  // Searches the list read by the last ReadUserPapers and returns the paper's id, or 0 when no
  // paper has this name.
  const std::u16string wide = DecodeUtf8(name);
  for (int i = 0; i < UserPaperCount(); ++i) {
    if (wide == UserPaperAt(i)->szName) return UserPaperAt(i)->wPaperId;
  }
  return 0;
}

int ListPapers(Context& c) {
  const int n = ReadUserPapers(c.printer);
  const int stored = StoredIds(c, u"CPIndices", USERPAPER_INDEX_SIZE);
  ReportDamage("custom paper size", stored, n);
  // The stored index names more sizes than could be read, so the sizes after the damaged ones are
  // still kept.
  if (stored > n) {
    std::fprintf(stderr, "pxlopts: the sizes after a damaged one are kept; the next change removes only the damaged %s\n",
                 stored - n == 1 ? "value" : "values");
  }
  std::printf("Custom paper sizes (%d of at most %d):\n", n, MAX_USERPAPERS);
  for (int i = 0; i < n; ++i) {
    const USERPAPER* p = UserPaperAt(i);
    // Metric sizes are in tenths of a millimetre and others in hundredths of an inch: a width of
    // 354 without wMetric prints "3.54 in".
    const int unit = p->wMetric ? 10 : 100;
    std::printf("  %4u  %-40s %s x %s %s\n", p->wPaperId, ToUtf8(p->szName).c_str(),
                Tenths(static_cast<long>(p->dwWidth), unit).c_str(), Tenths(static_cast<long>(p->dwLength), unit).c_str(),
                p->wMetric ? "mm" : "in");
  }
  return 0;
}

int AddPaper(Context& c, const std::string& name, const std::string& size) {
  bool metric = true;
  long width = 0, length = 0;
  std::string error;
  // ParsePaperSize gives the unit flag and both dimensions. The bounds and the name are checked by
  // AddUserPaper, whose result goes through Refusal.
  if (!pxlprint::ParsePaperSize(size, &metric, &width, &length, &error)) return Usage(error);
  // The stored list is read first, so the new size joins it and SaveUserPapers writes the whole
  // list back.
  ReadUserPapers(c.printer);
  LONG id = 0;
  const int result = AddUserPaper(DecodeUtf8(name).c_str(), metric ? 1 : 0, static_cast<DWORD>(width),
                                  static_cast<DWORD>(length), &id);
  if (result != STORE_OK) return Fail(Refusal(result, "custom paper size", name, USERPAPER_MAX_NAME, MAX_USERPAPERS));
  if (!SaveUserPapers(c.printer, c.name.c_str())) return Fail(Refusal(STORE_WRITE_FAILED, "", "", 0, 0));
  std::printf("custom paper size %d \"%s\" added\n", static_cast<int>(id), name.c_str());
  return 0;
}

int RenamePaper(Context& c, const std::string& name, const std::string& newName) {
  ReadUserPapers(c.printer);
  const LONG id = PaperByName(name);
  // A missing name is folded into the result, giving one refusal path. Not-found reports the old
  // name, and every other refusal reports the new name.
  const int result = id == 0 ? STORE_NOT_FOUND : RenameUserPaper(id, DecodeUtf8(newName).c_str());
  if (result != STORE_OK) {
    return Fail(Refusal(result, "custom paper size", result == STORE_NOT_FOUND ? name : newName, USERPAPER_MAX_NAME,
                        MAX_USERPAPERS));
  }
  if (!SaveUserPapers(c.printer, c.name.c_str())) return Fail(Refusal(STORE_WRITE_FAILED, "", "", 0, 0));
  std::printf("custom paper size %d renamed \"%s\"\n", static_cast<int>(id), newName.c_str());
  return 0;
}

int DeletePaper(Context& c, const std::string& name) {
  ReadUserPapers(c.printer);
  const LONG id = PaperByName(name);
  // The zero limits are not used by the not-found message.
  if (id == 0) return Fail(Refusal(STORE_NOT_FOUND, "custom paper size", name, 0, 0));
  RemoveUserPaper(id);
  if (!SaveUserPapers(c.printer, c.name.c_str())) return Fail(Refusal(STORE_WRITE_FAILED, "", "", 0, 0));
  std::printf("custom paper size %d \"%s\" deleted\n", static_cast<int>(id), name.c_str());
  return 0;
}

// ---- the document property sheet ----

// Shows the document sheet on the printer's default settings; OK stores the
// record the sheet returns as the printer's defaults.
int PropertiesCommand(Context& c) {
  // Refuses without a desktop display before any sheet is opened, and points to the other
  // commands.
  if (!mfp::ui::UseDesktopDisplay())
    return Fail("no desktop display to show the property sheet on (DISPLAY or WAYLAND_DISPLAY is not set or "
                "cannot be opened); presets, watermarks and paper sizes can be edited with the other commands");
  PXLDEVMODE record{};
  std::u16string name = c.name;
  // With DM_OUT_BUFFER | DM_PROMPT the sheet is shown, and its result is written into record.dm.
  // No input record is passed.
  const LONG answer = DocumentPropertiesW(nullptr, c.printer, name.data(), &record.dm, nullptr,
                                          DM_OUT_BUFFER | DM_PROMPT);
  // Cancel exits with status 0 and stores nothing.
  if (answer == IDCANCEL) {
    std::printf("cancelled: the printer's default settings are unchanged\n");
    return 0;
  }
  // Any answer other than OK or Cancel, or a record that fails IsValidSettings, is reported as a
  // failure to show the sheet.
  if (answer != IDOK || !IsValidSettings(&record.dm)) return Fail("the printer's interface library could not show its sheet");
  // The whole PXLDEVMODE record is stored, not only its public part. On failure, GetLastError's
  // code is included in the message.
  if (!mfp::spool::SetStoredDevMode(c.name, &record, sizeof record))
    return Fail("cannot store the printer's default settings (error " + std::to_string(GetLastError()) + ")");
  std::printf("default settings of \"%s\" stored\n", ToUtf8(c.name).c_str());
  return 0;
}

// ---- dispatch ----

int Dispatch(Context& c, const std::string& command, int argc, char** argv) {
  // Each command checks its exact argument count. The add commands need at least the name, and the
  // rest go on as options. Anything else, including a known command with the wrong count, ends as
  // a usage error with status 2.
  const auto need = [&](int n) { return argc >= n; };
  if (command == "caps" && argc == 0) return Caps(c);
  if (command == "presets" && argc == 0) return ListPresetsCommand(c);
  if (command == "preset-add" && need(1)) return AddPreset(c, argv[0], argc - 1, argv + 1, false);
  if (command == "preset-replace" && need(1)) return AddPreset(c, argv[0], argc - 1, argv + 1, true);
  if (command == "preset-rename" && argc == 2) return RenamePresetCommand(c, argv[0], argv[1]);
  if (command == "preset-delete" && argc == 1) return DeletePresetCommand(c, argv[0]);
  if (command == "watermarks" && argc == 0) return ListWatermarks(c);
  if (command == "watermark-add" && need(1)) return AddWatermarkCommand(c, argv[0], argc - 1, argv + 1);
  if (command == "watermark-rename" && argc == 2) return RenameWatermarkCommand(c, argv[0], argv[1]);
  if (command == "watermark-delete" && argc == 1) return DeleteWatermarkCommand(c, argv[0]);
  if (command == "papers" && argc == 0) return ListPapers(c);
  if (command == "paper-add" && argc == 2) return AddPaper(c, argv[0], argv[1]);
  if (command == "paper-rename" && argc == 2) return RenamePaper(c, argv[0], argv[1]);
  if (command == "paper-delete" && argc == 1) return DeletePaper(c, argv[0]);
  if (command == "properties" && argc == 0) return PropertiesCommand(c);
  return Usage("unknown command or wrong number of arguments: " + command);
}

int Run(int argc, char** argv) {
  pxlprint::Request request;
  // Global options (--printer NAME, -p NAME, --printer=NAME) are read until the first other
  // argument, which becomes the command. A help flag before it wins. A trailing --printer with no
  // value ends the loop and becomes the command, which Dispatch rejects.
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if ((arg == "--printer" || arg == "-p") && i + 1 < argc) {
      request.printer = argv[++i];
    } else if (arg.rfind("--printer=", 0) == 0) {
      // 10 is the length of "--printer=".
      request.printer = arg.substr(10);
    } else {
      break;
    }
  }
  if (i >= argc) return Usage("no command given");
  const std::string command = argv[i++];
  Context c;
  std::string error;
  if (!pxlprint::OpenJobPrinter(request, DriverPath(), &c.printer, &c.name, &error)) return Fail(error);
  // New preset and watermark ids are drawn at random, as the sheets draw them.
  std::srand(static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(getpid()));
  const int result = Dispatch(c, command, argc - i, argv + i);
  // The handle is closed whatever the command returned, and its status is passed out.
  ClosePrinter(c.printer);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // Running out of memory becomes exit status 1 with a message. No other exception is caught here.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("pxlopts: out of memory\n", stderr);
    return 1;
  }
}
