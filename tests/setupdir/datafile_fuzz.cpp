// The setup data file reader as a fuzz target: one input is a data file
// that goes the whole way an opened document goes (the reader, the machine
// name, the directory's list rows, member lists and edit forms, the machine
// configuration and every settings record), its output thrown away. Built
// with a fuzzing engine (and MFP_FUZZING_ENGINE defined),
// LLVMFuzzerTestOneInput is the entry; built plainly, main() replays
// deterministic mutations of a data file made from the simulated machine's
// memory, or of the files named on its command line:
//
//   datafile_fuzz --replay N [file...]   N mutations of each
//   datafile_fuzz file...                each file once, as it is
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_random.h"
#include "image.h"
#include "setupdata/datafile.h"
#include "setupdata/machine_info.h"
#include "setupdir/codec.h"
#include "setupdir/edit.h"
#include "setupdir/list_rows.h"
#include "setupdir/registration.h"
#include "setupdir/texts.h"
#include "setuplink/tables.h"
#include "setupsettings/codec.h"
#include "setupsettings/config.h"
#include "setupsettings/model.h"
#include "win/module.h"

namespace {

using fuzz::Random;

std::string g_path;  // where each input is put for the reader

void Setup() {
  if (!g_path.empty()) return;
  static HINSTANCE resources = LoadLibraryA(MFP_BIN_DIR "/mfpsetup.res");
  if (resources) SetSetupResources(resources);
  const char* tmp = std::getenv("TMPDIR");
  g_path = std::string(tmp ? tmp : "/tmp") + "/datafile_fuzz." + std::to_string(getpid()) + ".dat";
}

void RunOne(const std::uint8_t* data, std::size_t size) {
  Setup();
  // Written plainly, as a new file each time (truncating one makes some
  // file systems flush it): the reader is the point, not the disk.
  std::remove(g_path.c_str());
  {
    std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return;
  }
  if (!ReadDataFile(g_path.c_str())) return;
  DecodeMachineName(&g_machineInfo, g_storedBlockC);
  RefreshDerivedSettings();
  for (ListView view : {kListOneTouch, kListSpeedDial, kListGroup}) {
    for (int i = 0; i < ViewRecordCount(view); ++i) {
      ListRow row;
      FormatListRow(view, i, &row);
      if (view == kListGroup) {
        GroupForm group;
        OpenGroupForm(i, &group);
      } else {
        EntryForm entry;
        OpenEntryForm(view, i, &entry);
      }
    }
  }
  for (WORD member = 0; member < 140; member += 7) {
    char text[64];
    FormatMemberRow(member, text, sizeof text);
  }
  static SettingsModel model;
  const SettingsSources stored{{g_storedBlockA, g_storedBlockB, g_storedBlockC}, g_oneTouchTable, g_speedDialTable};
  DecodeSettingsModel(&model, stored, g_regionCode, g_machineConfig);
}

// The simulated machine's memory as a data file: a realistic directory
// (names, numbers, Groups, e-mail entries) and settings to mutate.
std::vector<std::uint8_t> MachineFile() {
  SimImage image;
  SimDefaultImage(&image);
  std::memcpy(g_oneTouchTable, SimMemoryAt(image, 0xC01100), kOneTouchTableSize);
  std::memcpy(g_speedDialTable, SimMemoryAt(image, 0xC020D2), kSpeedDialTableSize);
  std::memcpy(g_storedBlockA, SimMemoryAt(image, 0xC00200), kSettingsASize);
  std::memcpy(g_storedBlockB, SimMemoryAt(image, 0xC00300), kSettingsBSize);
  std::memcpy(g_storedBlockC, SimMemoryAt(image, 0xC00500), kSettingsCSize);
  std::memcpy(g_optionStatusBlock, image.options, sizeof image.options);
  std::memcpy(g_machineRecordBlock, image.machineRecord, sizeof image.machineRecord);
  ResetMachineInfo();
  std::strcpy(g_machineInfo.name, "HEAD OFFICE");
  Setup();
  std::vector<std::uint8_t> file;
  if (WriteDataFile(g_path.c_str())) {
    std::ifstream in(g_path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return file;
}

// Where mutations matter most: the signature and machine record, the
// first bytes of every directory record (flags, kinds, lengths, Group
// member words) and the settings blocks.
struct Spot {
  std::uint32_t start, length;
};
std::vector<Spot> Hotspots() {
  std::vector<Spot> spots{{kFileSignature, 3 + 88}};
  for (std::uint32_t i = 0; i < kOneTouchRecordCount; ++i) spots.push_back({kFileOneTouch + 150 * i, 40});
  for (std::uint32_t i = 0; i < kSpeedDialRecordCount; ++i) spots.push_back({kFileSpeedDial + 90 * i, 30});
  spots.push_back({kFileSettingsA, kSettingsASize});
  spots.push_back({kFileSettingsB, kSettingsBSize});
  spots.push_back({kFileSettingsC, kSettingsCSize});
  spots.push_back({kFileMachineRecord, 48});
  spots.push_back({kFileOptionStatus, 24});
  return spots;
}

constexpr std::uint8_t kEdgeValues[] = {0x00, 0x01, 0x02, 0x1B, 0x7F, 0x80, 0x9B, 0xFE, 0xFF};

void Mutate(std::vector<std::uint8_t>& f, Random& r, const std::vector<Spot>& spots) {
  const std::uint32_t edits = 1 + r.Below(6);
  for (std::uint32_t k = 0; k < edits && !f.empty(); ++k) {
    std::uint32_t at;
    if (r.Below(4) != 0) {
      const Spot& s = spots[r.Below(static_cast<std::uint32_t>(spots.size()))];
      at = s.start + r.Below(s.length ? s.length : 1);
    } else {
      at = r.Below(static_cast<std::uint32_t>(f.size()));
    }
    if (at >= f.size()) continue;
    switch (r.Below(4)) {
      case 0: f[at] ^= static_cast<std::uint8_t>(1u << r.Below(8)); break;
      case 1: f[at] = static_cast<std::uint8_t>(r.Next()); break;
      case 2: f[at] = kEdgeValues[r.Below(sizeof kEdgeValues)]; break;
      default: {
        // A run of one value, as a field that runs to its end.
        const std::uint8_t v = kEdgeValues[r.Below(sizeof kEdgeValues)];
        const std::uint32_t run = 1 + r.Below(64);
        for (std::uint32_t b = 0; b < run && at + b < f.size(); ++b) f[at + b] = v;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunOne(data, size);
  return 0;
}

#ifndef MFP_FUZZING_ENGINE
int main(int argc, char** argv) {
  int first = 1;
  unsigned long rounds = 0;
  if (argc > 2 && std::strcmp(argv[1], "--replay") == 0) {
    rounds = std::strtoul(argv[2], nullptr, 10);
    first = 3;
  }
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
  for (int i = first; i < argc; ++i) seeds.emplace_back(argv[i], fuzz::ReadFile(argv[i]));
  if (seeds.empty()) seeds.emplace_back("the simulated machine's file", MachineFile());
  int status = 0;
  for (const auto& [name, original] : seeds) {
    RunOne(original.data(), original.size());
    if (original.size() != kDataFileSize || !ReadDataFile(g_path.c_str())) {
      std::fprintf(stderr, "datafile_fuzz: %s is not a readable data file\n", name.c_str());
      status = 2;
      continue;
    }
    const auto spots = Hotspots();
    Random r{0x9E3779B97F4A7C15ull ^ original.size() ^ name.size()};
    std::vector<std::uint8_t> work = original;
    for (unsigned long n = 0; n < rounds; ++n) {
      Mutate(work, r, spots);
      if (r.Below(32) == 0) {
        // Cut short or grown: refused whole, the tables unchanged.
        std::vector<std::uint8_t> odd = work;
        odd.resize(r.Below(2) ? r.Below(kDataFileSize) : kDataFileSize + 1 + r.Below(64));
        RunOne(odd.data(), odd.size());
      } else {
        RunOne(work.data(), work.size());
      }
      // Mutations pile up for a few rounds, then start again from the file.
      if (n % 8 == 7) work = original;
    }
    std::printf("%s: %lu mutations\n", name.c_str(), rounds);
  }
  if (!g_path.empty()) std::remove(g_path.c_str());
  return status;
}
#endif
