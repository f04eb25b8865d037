// Reading and validating resource module files. Nothing in a module is used
// before its header, its directory and every entry have been checked against
// the file's size; resources of the known types are checked as well, so a
// damaged module is refused whole at LoadLibraryW instead of failing later.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "module_internal.h"
#include "win/dlgtemplate.h"
#include "win/image.h"
#include "win/resource_file.h"

namespace mfp {
namespace {

namespace rf = resfile;

// Larger files are refused rather than read into memory.
constexpr std::size_t kMaxModuleSize = 256u << 20;

// Integer resource type ids as in the Windows RT_ values; only these types get their content
// checked by ValidContent.
constexpr WORD kBitmap = 2, kIcon = 3, kMenu = 4, kDialog = 5, kString = 6, kAccelerator = 9, kVersion = 16;

// Reads a type or name reference; texts must lie inside the file.
bool ReadRef(const std::uint8_t* base, std::size_t size, std::uint32_t ref, bool* isText, WORD* id,
             std::u16string* text);
// A string block holds sixteen length-prefixed strings and nothing more.
bool ValidStringBlock(const std::uint8_t* p, std::size_t size);
// Checks a resource's bytes against its type; text-named types and unlisted ids pass unchecked.
bool ValidContent(const ResEntry& e);

}  // namespace

// Works on a buffer the caller has already filled, reading header fields at fixed byte offsets 8
// to 23. Every entry is checked before the next is read, and the first failure refuses the whole
// module.
bool ValidateResourceModule(ResModuleData* out) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(out->buffer.get());
  const std::size_t size = out->size;
  out->entries.clear();
  if (size < sizeof(rf::FileHeader) || std::memcmp(base, rf::kMagic, sizeof rf::kMagic) != 0) return false;
  const std::uint16_t version = rf::Get16(base + 8);
  const std::uint16_t headerSize = rf::Get16(base + 10);
  const std::uint32_t count = rf::Get32(base + 12);
  const std::uint32_t dirAt = rf::Get32(base + 16);
  const std::uint32_t fileSize = rf::Get32(base + 20);
  if (version != rf::kVersion || headerSize < sizeof(rf::FileHeader) || headerSize > size) return false;
  // The header's own size field must equal the bytes actually read, so a file cut short during
  // reading is refused here.
  if (fileSize != size) return false;  // truncated, or something appended
  if (dirAt < headerSize || dirAt % 4 != 0) return false;
  // Computed in 64 bits so that a huge count cannot wrap around and slip past the size check.
  const std::uint64_t dirEnd = dirAt + static_cast<std::uint64_t>(count) * sizeof(rf::DirEntry);
  if (dirEnd > size) return false;

  out->entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* d = base + dirAt + static_cast<std::size_t>(i) * sizeof(rf::DirEntry);
    ResEntry e;
    if (!ReadRef(base, size, rf::Get32(d), &e.typeIsText, &e.typeId, &e.typeText)) return false;
    if (!ReadRef(base, size, rf::Get32(d + 4), &e.nameIsText, &e.nameId, &e.nameText)) return false;
    // Widened to 64 bits so that at + length cannot overflow when both are near 4 GiB.
    const std::uint64_t at = rf::Get32(d + 8);
    const std::uint64_t length = rf::Get32(d + 12);
    // Data is 4-byte aligned so that the UTF-16 texts handed out by pointer
    // (LoadStringW with size 0) are aligned too.
    if (at % 4 != 0 || at < dirEnd || at + length > size) return false;
    e.data = base + at;
    e.size = static_cast<DWORD>(length);
    if (!ValidContent(e)) return false;
    out->entries.push_back(std::move(e));
  }
  return true;
}

// Distinguishes open failures so the caller can report not-found and access-denied apart from
// other errors; any structural problem is BadFormat.
ResLoadResult LoadResourceModuleFile(const std::string& path, ResModuleData* out) {
  // O_NONBLOCK keeps a FIFO from blocking the open; the S_ISREG check then refuses anything but a
  // regular file.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ResLoadResult::NotFound;
    if (errno == EACCES) return ResLoadResult::AccessDenied;
    return ResLoadResult::CannotOpen;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ResLoadResult::CannotOpen;
  }
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxModuleSize) {
    close(fd);
    return ResLoadResult::BadFormat;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // Allocated in 8-byte words for alignment; size / 8 + 1 always gives at least one word, e.g. 20
  // bytes gives 3 words (24 bytes) and 0 bytes gives 1.
  out->buffer.reset(new (std::nothrow) std::uint64_t[size / 8 + 1]);
  if (!out->buffer) {
    close(fd);
    return ResLoadResult::NoMemory;
  }
  auto* bytes = reinterpret_cast<std::uint8_t*>(out->buffer.get());
  std::size_t done = 0;
  // Retries on EINTR and on short reads; if the file shrinks, read returns 0 and the loop stops
  // with done < size.
  while (done < size) {
    const ssize_t n = read(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  out->size = done;
  return ValidateResourceModule(out) ? ResLoadResult::Ok : ResLoadResult::BadFormat;
}

namespace {

bool ReadRef(const std::uint8_t* base, std::size_t size, std::uint32_t ref, bool* isText, WORD* id,
             std::u16string* text) {
  // An integer reference must be a nonzero 16-bit id.
  if (!(ref & rf::kTextRef)) {
    if (ref == 0 || ref > 0xFFFF) return false;
    *isText = false;
    *id = static_cast<WORD>(ref);
    return true;
  }
  // A text reference is an offset with the flag bit cleared; it must be 2-byte aligned, past the
  // header, and leave room for its 2-byte length.
  const std::uint64_t at = ref & ~rf::kTextRef;
  if (at % 2 != 0 || at < sizeof(rf::FileHeader) || at + 2 > size) return false;
  const std::uint16_t length = rf::Get16(base + at);
  if (length == 0 || length > rf::kMaxNameLength || at + 2 + 2ull * length > size) return false;
  text->clear();
  for (std::uint16_t i = 0; i < length; ++i) {
    char16_t u = rf::Get16(base + at + 2 + 2 * i);
    // Only ASCII a to z are folded to upper case, so lookups by text match regardless of ASCII
    // case.
    if (u >= u'a' && u <= u'z') u = static_cast<char16_t>(u - 32);
    text->push_back(u);
  }
  *isText = true;
  return true;
}

// Each string is a 2-byte unit count followed by that many UTF-16 units; e.g. sixteen empty
// strings make exactly 32 bytes, and any trailing byte fails the final check.
bool ValidStringBlock(const std::uint8_t* p, std::size_t size) {
  std::size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    if (at + 2 > size) return false;
    const std::size_t length = rf::Get16(p + at);
    // length is at most 0xFFFF, so this sum cannot overflow size_t.
    at += 2 + 2 * length;
    if (at > size) return false;
  }
  return at == size;
}

bool ValidContent(const ResEntry& e) {
  if (e.typeIsText) return true;
  switch (e.typeId) {
    case kString:
      return ValidStringBlock(e.data, e.size);
    case kDialog: {
      // The parsed result is discarded; parsing serves only as validation.
      DlgTemplateInfo info;
      return ParseDialogTemplate(e.data, e.size, &info);
    }
    case kMenu: {
      std::vector<MenuItemInfo> items;
      return ParseMenuTemplate(e.data, e.size, &items);
    }
    case kAccelerator: {
      std::vector<MFP_ACCELENTRY> entries;
      return ParseAcceleratorTable(e.data, e.size, &entries);
    }
    case kBitmap:
    case kIcon:
      return CheckPackedDib(e.data, e.size);
    case kVersion:
      return ValidVersionBlock(e.data, e.size);
    default:
      return true;
  }
}

}  // namespace

}  // namespace mfp
