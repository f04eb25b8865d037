// Lays a parsed script out as a resource module file: header, directory
// sorted by type then name (ids before texts), name records, then data.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "rc.h"
#include "win/replace_file.h"
#include "win/resource_file.h"

namespace rc {
namespace {

constexpr std::uint16_t kString = 6;

bool NameLess(const ResName& a, const ResName& b) {
  if (a.isText != b.isText) return !a.isText;
  return a.isText ? a.text < b.text : a.id < b.id;
}

// Strings go in blocks of sixteen: block n holds ids (n-1)*16 .. n*16-1, each
// string as a WORD length and its UTF-16 units; missing ones have length 0.
void AddStringBlocks(const Script& script, std::vector<Resource>& out) {
  auto it = script.strings.begin();
  while (it != script.strings.end()) {
    const std::uint16_t block = static_cast<std::uint16_t>(it->first >> 4);
    Resource r;
    r.type.id = kString;
    r.name.id = static_cast<std::uint16_t>(block + 1);
    for (unsigned k = 0; k < 16; ++k) {
      const auto s = script.strings.find(static_cast<std::uint16_t>(block * 16 + k));
      if (s == script.strings.end()) {
        Put16(r.data, 0);
        continue;
      }
      Put16(r.data, static_cast<std::uint16_t>(s->second.size()));
      for (char16_t u : s->second) Put16(r.data, u);
    }
    out.push_back(std::move(r));
    while (it != script.strings.end() && (it->first >> 4) == block) ++it;
  }
}

void Align(std::vector<std::uint8_t>& out, std::size_t to) {
  while (out.size() % to) out.push_back(0);
}

}  // namespace

bool BuildModule(const Script& script, const std::string& path, std::vector<std::uint8_t>* module) {
  namespace rf = mfp::resfile;
  std::vector<Resource> all = script.resources;
  AddStringBlocks(script, all);
  std::stable_sort(all.begin(), all.end(), [](const Resource& a, const Resource& b) {
    if (a.type.isText != b.type.isText || a.type.id != b.type.id || a.type.text != b.type.text)
      return NameLess(a.type, b.type);
    return NameLess(a.name, b.name);
  });
  for (const Resource& r : all) {
    for (char16_t u : r.name.text)
      if (u >= u'a' && u <= u'z') return std::fprintf(stderr, "internal error: lower-case name\n"), false;
    if (r.name.text.size() > rf::kMaxNameLength) return false;
  }

  std::vector<std::uint8_t> out(sizeof(rf::FileHeader) + all.size() * sizeof(rf::DirEntry));
  std::memcpy(out.data(), rf::kMagic, sizeof rf::kMagic);
  rf::Put16(&out[8], rf::kVersion);
  rf::Put16(&out[10], sizeof(rf::FileHeader));
  rf::Put32(&out[12], static_cast<std::uint32_t>(all.size()));
  rf::Put32(&out[16], sizeof(rf::FileHeader));

  auto nameRef = [&out](const ResName& n) -> std::uint32_t {
    if (!n.isText) return n.id;
    Align(out, 4);
    const auto at = static_cast<std::uint32_t>(out.size());
    Put16(out, static_cast<std::uint16_t>(n.text.size()));
    for (char16_t u : n.text) Put16(out, u);
    return rf::kTextRef | at;
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Resource& r = all[i];
    const std::uint32_t type = nameRef(r.type);
    const std::uint32_t name = nameRef(r.name);
    Align(out, 8);
    const auto at = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), r.data.begin(), r.data.end());
    std::uint8_t* e = &out[sizeof(rf::FileHeader) + i * sizeof(rf::DirEntry)];
    rf::Put32(e, type);
    rf::Put32(e + 4, name);
    rf::Put32(e + 8, at);
    rf::Put32(e + 12, static_cast<std::uint32_t>(r.data.size()));
  }
  Align(out, 8);
  if (out.size() > kMaxModule)
    return std::fprintf(stderr, "%s: error: the module would be larger than %zu MiB, more than can be loaded\n",
                        path.c_str(), kMaxModule >> 20),
           false;
  rf::Put32(&out[20], static_cast<std::uint32_t>(out.size()));
  *module = std::move(out);
  return true;
}

bool WriteModule(const Script& script, const std::string& path) {
  std::vector<std::uint8_t> out;
  if (!BuildModule(script, path, &out)) return false;

  // Written to a temporary file beside the target and renamed, so that a
  // failed build leaves no half-written module behind and a full disk
  // leaves the old module as it was; only a regular file (or a link to one)
  // is replaced, never a device, a FIFO or a folder.
  mfp::win::ReplaceOptions options;
  options.newMode = 0644;
  const int error = mfp::win::ReplaceFileWith(path, out.data(), out.size(), options);
  if (error != 0) {
    const char* why = error == ENOTSUP ? "it is not a regular file"
                      : error == EISDIR ? "it is a folder"
                                        : std::strerror(error);
    std::fprintf(stderr, "%s: error: cannot write the module: %s\n", path.c_str(), why);
    return false;
  }
  return true;
}

}  // namespace rc
