// mkcd: lays out the CD folder the setup launcher reads, from this build.
//
//   <cd>/english.dll                              English pictures of the launcher
//   <cd>/<Lang>/twain/mfpscan.DS, korda.hlp, korda.dll   (compressed)
//   <cd>/<Lang>/rimo/mfpsetup.exe, Kordarimo.hlp, Kordarimo.dll   (compressed)
//   <cd>/<Lang>/GDI, PCL, AcroRead/<setup>.exe    stand-in setup programs
//   <cd>/<Lang>/Manual/user manual, install/*.PDF sample manuals
//
// <Lang> is English and Chinese. Installed files are compressed in the
// classic LZ format (as mscompress writes it) and keep their own names; a
// program's or shared object's companion resource module travels beside it,
// compressed the same way. Files the build has not made yet are replaced by small
// stand-ins, and mkcd says so.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage(FILE* out) {
  std::fputs(
      "usage: mkcd [--bin FOLDER] CD-FOLDER\n"
      "Lays out the CD folder of the setup launcher (cdmenu --cd CD-FOLDER) from the\n"
      "build's programs: the English picture library, the scanner source and the\n"
      "setup utility compressed in the classic LZ format, stand-in setup programs and\n"
      "sample PDF manuals.\n"
      "  --bin FOLDER   where the build's programs are; default: mkcd's own folder\n",
      out);
  return out == stdout ? 0 : 2;
}

bool WriteText(const fs::path& path, const std::string& text) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

bool ReadAll(const fs::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The classic LZ ("SZDD") compressed form of `data`: a 14-byte header, then
// groups of a flag byte and eight items, a flag bit 1 for a literal byte and
// 0 for a two-byte match (12-bit position in the 4096-byte window, which
// starts filled with spaces and is written from 4080 on, and a 4-bit length
// less 3). Matches are found through hash chains, never overlap the bytes
// they produce and never reach back so far that the window has overwritten
// them, so any expander reads them the same way.
std::string Szdd(const std::string& data, char lastNameChar) {
  constexpr std::size_t kWindow = 4096, kStart = 4080, kMinMatch = 3, kMaxMatch = 18, kDepth = 64;
  constexpr std::size_t kHashSize = 1 << 14;
  std::string out = "SZDD\x88\xf0\x27\x33";
  out.push_back('A');
  out.push_back(lastNameChar);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((data.size() >> shift) & 0xFF));

  std::vector<long> head(kHashSize, -1), previous(data.size(), -1);
  auto hashAt = [&data](std::size_t i) {
    const auto b = [&data](std::size_t k) { return static_cast<unsigned char>(data[k]); };
    return ((b(i) << 6) ^ (b(i + 1) << 3) ^ b(i + 2)) & (kHashSize - 1);
  };
  auto insert = [&](std::size_t i) {
    if (i + kMinMatch > data.size()) return;
    const std::size_t h = hashAt(i);
    previous[i] = head[h];
    head[h] = static_cast<long>(i);
  };
  std::size_t flagAt = 0;
  int items = 8;
  for (std::size_t i = 0; i < data.size();) {
    if (items == 8) {
      flagAt = out.size();
      out.push_back('\0');
      items = 0;
    }
    std::size_t bestLength = 0, bestFrom = 0;
    if (i + kMinMatch <= data.size()) {
      std::size_t depth = 0;
      for (long j = head[hashAt(i)]; j >= 0 && depth < kDepth; j = previous[static_cast<std::size_t>(j)], ++depth) {
        const std::size_t from = static_cast<std::size_t>(j);
        const std::size_t distance = i - from;
        if (distance > kWindow - kMaxMatch) break;
        const std::size_t limit = std::min({kMaxMatch, distance, data.size() - i});
        std::size_t length = 0;
        while (length < limit && data[from + length] == data[i + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestFrom = from;
        }
      }
    }
    if (bestLength >= kMinMatch) {
      const std::size_t position = (kStart + bestFrom) % kWindow;
      out.push_back(static_cast<char>(position & 0xFF));
      out.push_back(static_cast<char>(((position >> 4) & 0xF0) | (bestLength - kMinMatch)));
      for (std::size_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      out[flagAt] = static_cast<char>(static_cast<unsigned char>(out[flagAt]) | (1u << items));
      out.push_back(data[i]);
      insert(i);
      ++i;
    }
    ++items;
  }
  return out;
}

// Copies `source` to `target` in the classic compressed form, under the
// target's own name.
bool CopyCompressed(const fs::path& source, const fs::path& target) {
  std::string data;
  if (!ReadAll(source, &data) || data.size() > 0xFFFFFFFFu) return false;
  const std::string name = target.filename().string();
  return WriteText(target, Szdd(data, name.empty() ? '\0' : name.back()));
}

// A one-page PDF that shows `title`.
std::string SamplePdf(const std::string& title) {
  std::string text;
  for (char c : title) {
    if (c == '(' || c == ')' || c == '\\') text.push_back('\\');
    text.push_back(c);
  }
  const std::string stream = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET\n";
  const std::array<std::string, 5> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    std::array<char, 24> line{};
    std::snprintf(line.data(), line.size(), "%010zu 00000 n \n", offset);
    pdf += line.data();
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

constexpr std::array kManuals = {
    "Manual/user manual/Z4100 and Z4200",      "Manual/user manual/Z4100f and Z4200f",
    "Manual/user manual/Pcl_Printer_Kit",      "Manual/user manual/PSL for Printer_Kit",
    "Manual/user manual/I-FAX",                "Manual/user manual/PSL for I-FAX_Kit",
    "Manual/install/Install_Guide_Copier",     "Manual/install/Install_Guide_Fax Unit",
    "Manual/install/Install_Guide_Fax Kit",    "Manual/install/Install_Guide_Printer",
    "Manual/install/Install_Guide_NIC",        "Manual/install/Install_Guide_I FAX",
    "Manual/install/Install_Guide_FAX Memory", "Manual/install/Install_Guide_Copier Memory",
};

struct Language {
  const char* folder;
  const char* driverSetup;   // GDI/<name>.exe
  const char* pclSetup;      // PCL/<name>.exe
  const char* readerSetup;   // AcroRead/<name>.exe
};
constexpr std::array kLanguages = {
    Language{"English", "GDIENSetup", "PCL6ENSetup", "ar500enu"},
    Language{"Chinese", "GDICHSetup", "PCL6CHSetup", "ar500chs"},
};

// One installed file: where the build keeps it, its name on the CD, and
// what stands in for it when the build has none.
struct Installed {
  const char* built;
  const char* folder;  // twain or rimo
  const char* name;
  const char* standIn;
};
constexpr std::array kInstalled = {
    Installed{"mfpscan.ds", "twain", "mfpscan.DS", "stand-in for the scanner's TWAIN data source\n"},
    Installed{"korda.hlp", "twain", "korda.hlp", "help file of the scanner's TWAIN data source\n"},
    Installed{"korda.dll", "twain", "korda.dll", "language library of the scanner's TWAIN data source\n"},
    Installed{"mfpsetup", "rimo", "mfpsetup.exe", "#!/bin/sh\necho stand-in for the setup utility\n"},
    Installed{"kordarimo.hlp", "rimo", "Kordarimo.hlp", "help file of the setup utility\n"},
    Installed{"kordarimo.dll", "rimo", "Kordarimo.dll", "language library of the setup utility\n"},
};

}  // namespace

int main(int argc, char** argv) {
  std::string bin, out;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) return Usage(stdout);
    if (!std::strcmp(argv[i], "--bin") && i + 1 < argc) bin = argv[++i];
    else if (argv[i][0] != '-' && out.empty()) out = argv[i];
    else return Usage(stderr);
  }
  if (out.empty()) return Usage(stderr);
  std::error_code ec;
  if (bin.empty()) bin = fs::read_symlink("/proc/self/exe", ec).parent_path().string();
  const fs::path binDir(bin), cd(out);
  fs::create_directories(cd, ec);
  if (!fs::is_directory(cd, ec)) {
    std::fprintf(stderr, "mkcd: cannot make the folder %s\n", out.c_str());
    return 1;
  }
  const fs::path standIn = binDir / "cdsetup";
  for (const fs::path& needed : {binDir / "english.dll", standIn}) {
    if (!fs::is_regular_file(needed, ec)) {
      std::fprintf(stderr, "mkcd: %s is missing (build the cdmenu and cdsetup targets)\n", needed.c_str());
      return 1;
    }
  }
  fs::copy_file(binDir / "english.dll", cd / "english.dll", fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "mkcd: cannot copy english.dll: %s\n", ec.message().c_str());
    return 1;
  }

  int standIns = 0;
  for (const Language& language : kLanguages) {
    const fs::path root = cd / language.folder;
    for (const Installed& file : kInstalled) {
      const fs::path target = root / file.folder / file.name;
      fs::path source = binDir / file.built;
      if (!fs::is_regular_file(source, ec)) {
        source = cd / (std::string(".standin-") + file.name);
        WriteText(source, file.standIn);
        ++standIns;
        if (language.folder == kLanguages[0].folder)
          std::fprintf(stderr, "mkcd: %s is not built; a stand-in takes its place\n", file.built);
      }
      if (!CopyCompressed(source, target)) {
        std::fprintf(stderr, "mkcd: cannot compress %s\n", target.c_str());
        return 1;
      }
      const fs::path companion = fs::path(source).replace_extension(".res");
      if (source.parent_path() == binDir && fs::is_regular_file(companion, ec) &&
          !CopyCompressed(companion, fs::path(target).replace_extension(".res"))) {
        std::fprintf(stderr, "mkcd: cannot compress %s\n", companion.c_str());
        return 1;
      }
      if (source.parent_path() != binDir) fs::remove(source, ec);
    }
    for (const char* setup : {language.driverSetup, language.pclSetup, language.readerSetup}) {
      const char* folder = setup == language.driverSetup ? "GDI" : setup == language.pclSetup ? "PCL" : "AcroRead";
      const fs::path target = root / folder / (std::string(setup) + ".exe");
      fs::create_directories(target.parent_path(), ec);
      fs::copy_file(standIn, target, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        std::fprintf(stderr, "mkcd: cannot copy %s: %s\n", target.c_str(), ec.message().c_str());
        return 1;
      }
    }
    for (const char* manual : kManuals) {
      const fs::path target = root / (std::string(manual) + ".PDF");
      if (!WriteText(target, SamplePdf(std::string(language.folder) + " sample: " + fs::path(manual).filename().string()))) {
        std::fprintf(stderr, "mkcd: cannot write %s\n", target.c_str());
        return 1;
      }
    }
  }
  std::printf("mkcd: CD folder laid out in %s%s\n", out.c_str(), standIns ? " (with stand-ins)" : "");
  return 0;
}
