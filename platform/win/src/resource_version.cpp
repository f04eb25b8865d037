// Version resources: reading a module file's version block and looking up
// its values by path. Every node's length is checked against its parent's.
#include <cstring>
#include <memory>

#include "module_internal.h"
#include "win/error.h"
#include "win/resource_file.h"

namespace mfp {
namespace {

using resfile::Get16;

// One node of the version tree as ReadNode decodes it: every offset counts from the node's own
// start, and length bounds its key, value and children.
struct Node {
  std::size_t length = 0;
  WORD valueLength = 0;
  WORD type = 0;
  std::u16string key;
  std::size_t valueAt = 0;     // from the node's start
  std::size_t valueBytes = 0;
  std::size_t childrenAt = 0;
};

// Rounds up to a multiple of 4, e.g. 38 to 40; values and children sit on such boundaries.
std::size_t Align4(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

// Reads the node at p, which has `avail` bytes up to its parent's end.
bool ReadNode(const std::uint8_t* p, std::size_t avail, Node* n);
// Checks a node and, recursively, each of its children, refusing nesting deeper than 8.
bool ValidTree(const std::uint8_t* p, std::size_t avail, int depth);
// Equal length and equal characters, with only ASCII a-z folded to upper case.
bool SameKey(const std::u16string& a, const std::u16string& b);
// Reads the version resource of the module file at `path` into `out`.
bool ReadVersion(LPCWSTR path, std::vector<std::uint8_t>* out);

}  // namespace

bool ValidVersionBlock(const std::uint8_t* data, std::size_t size) { return ValidTree(data, size, 0); }

}  // namespace mfp

using namespace mfp;

// Reads the whole version block only to report its size; 0 means failure with the last error set,
// and *handle is set to 0 in every case.
extern "C" DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<std::uint8_t> block;
  if (!ReadVersion(path, &block)) return 0;
  return static_cast<DWORD>(block.size());
}

// The second argument is ignored; the block is read from the file again and copied only when size
// holds all of it.
extern "C" BOOL GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD size, LPVOID data) {
  std::vector<std::uint8_t> block;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ReadVersion(path, &block)) return FALSE;
  if (size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

// Walks sub one backslash-separated key at a time, matching each among the current node's
// children; repeated and trailing backslashes are skipped, so "\" alone names the root, and the
// value handed back points into block itself.
extern "C" BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub, LPVOID* value, UINT* length) {
  if (!block || !sub || !value || !length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* p = static_cast<const std::uint8_t*>(block);
  Node node;
  // The block came whole from GetFileVersionInfoW; its root length bounds
  // every read below.
  if (!ReadNode(p, Get16(p), &node)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::size_t i = 0;
  for (;;) {
    while (sub[i] == u'\\') ++i;
    if (!sub[i]) break;
    std::u16string key;
    while (sub[i] && sub[i] != u'\\') key.push_back(sub[i++]);
    bool found = false;
    // Children start 4-aligned after the value; a child that cannot be read ends the search as not
    // found.
    for (std::size_t at = node.childrenAt; at < node.length; at = Align4(at)) {
      Node child;
      if (!ReadNode(p + at, node.length - at, &child)) break;
      if (SameKey(child.key, key)) {
        p += at;
        node = child;
        found = true;
        break;
      }
      at += child.length;
    }
    if (!found) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
  }
  // A node with no value fails like a missing key; otherwise the length is in UTF-16 units for
  // text nodes (type 1) and in bytes for the rest.
  if (node.valueBytes == 0) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *value = const_cast<std::uint8_t*>(p + node.valueAt);
  *length = node.type == 1 ? node.valueLength : static_cast<UINT>(node.valueBytes);
  return TRUE;
}

namespace mfp {
namespace {

// The header is three words (length, value length, type) and the key follows at byte 6 as
// NUL-terminated UTF-16; e.g. "VS_VERSION_INFO", 15 units plus NUL, ends at byte 38, so the value
// starts at 40, taking 2 * valueLength bytes for type 1 and valueLength bytes for type 0.
bool ReadNode(const std::uint8_t* p, std::size_t avail, Node* n) {
  if (avail < 6) return false;
  n->length = Get16(p);
  n->valueLength = Get16(p + 2);
  n->type = Get16(p + 4);
  // A node must fit in what its parent leaves and hold its own 6-byte header; the minimum of 6
  // also keeps the child loops moving forward.
  if (n->length < 6 || n->length > avail || n->type > 1) return false;
  n->key.clear();
  std::size_t at = 6;
  for (;;) {
    if (at + 2 > n->length) return false;
    const char16_t u = Get16(p + at);
    at += 2;
    if (u == 0) break;
    n->key.push_back(u);
  }
  n->valueAt = Align4(at);
  n->valueBytes = n->type == 1 ? 2u * n->valueLength : n->valueLength;
  if (n->valueAt + n->valueBytes > n->length) return false;
  n->childrenAt = Align4(n->valueAt + n->valueBytes);
  return true;
}

bool ValidTree(const std::uint8_t* p, std::size_t avail, int depth) {
  Node n;
  if (depth > 8 || !ReadNode(p, avail, &n)) return false;
  for (std::size_t at = n.childrenAt; at < n.length; at = Align4(at)) {
    Node child;
    if (!ReadNode(p + at, n.length - at, &child) || !ValidTree(p + at, n.length - at, depth + 1)) return false;
    at += child.length;
  }
  return true;
}

bool SameKey(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Backslashes become slashes before the file is opened, and the version block is the RT_VERSION
// resource with id 1; out gets its own copy because data is destroyed on return.
bool ReadVersion(LPCWSTR path, std::vector<std::uint8_t>* out) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string file = Utf16ToUtf8(path);
  for (char& c : file)
    if (c == '\\') c = '/';
  auto data = std::make_unique<ResModuleData>();
  ResLoadResult r = LoadResourceModuleFile(file, data.get());
  // Only a format error tries the companion; a missing companion reports absent resource data, and
  // any other companion result is handled by the check below.
  if (r == ResLoadResult::BadFormat) {
    // Not a resource module: a code module answers from its companion.
    r = LoadResourceModuleFile(CompanionPath(file), data.get());
    if (r == ResLoadResult::NotFound) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return false;
    }
  }
  if (r != ResLoadResult::Ok) {
    SetLastError(r == ResLoadResult::NotFound ? ERROR_FILE_NOT_FOUND : ERROR_BAD_FORMAT);
    return false;
  }
  const ResEntry* e = FindEntry(data.get(), RT_VERSION, MAKEINTRESOURCEW(1));
  if (!e) return false;
  out->assign(e->data, e->data + e->size);
  return true;
}

}  // namespace
}  // namespace mfp
