// The LZ file functions over the platform's file layer: a table of open LZ
// files, each either a plain file read or written as it is, or a compressed
// file expanded on demand. Seeking backwards in a compressed file starts
// the expansion again from the header.
#include "win/lz.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lz_expander.h"
#include "win/error.h"
#include "win/file.h"
#include "win/sysdir.h"

namespace {

namespace lz = mfp::lz;

// Handles count up from here and are never reused, because next only grows.
constexpr INT kFirstHandle = 0x400;
constexpr std::size_t kMaxOpenFiles = 1024;
constexpr std::size_t kInputChunk = 16384;
constexpr DWORD kMaxLength = 0x7FFFFFFF;  // positions are answered as LONG

// One open LZ file. Plain files use only file and canWrite. Compressed files add the header, the
// expander and a refillable input chunk held in buffer and viewed through in.
struct LzFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool compressed = false;
  bool canWrite = false;
  lz::Header header;
  std::unique_ptr<lz::Expander> expander;
  std::vector<BYTE> buffer;
  lz::Input in;
  // The expander's own count may lag behind or run ahead of this position. ReadAt reconciles the
  // two on the next read.
  DWORD position = 0;  // the expanded position the caller reads next

  LzFile() = default;
  LzFile(const LzFile&) = delete;
  LzFile& operator=(const LzFile&) = delete;
  // Whatever handle is held when the object is destroyed gets closed, so callers that must keep
  // their handle clear this field first.
  ~LzFile() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

struct LzTable {
  std::mutex lock;
  std::map<INT, std::unique_ptr<LzFile>> files;
  INT next = kFirstHandle;
};

LzTable& Table() {
  static LzTable table;
  return table;
}

// Adds an open file; the caller holds the table lock.
INT AddFile(LzTable& table, std::unique_ptr<LzFile> file) {
  // The caller tests the result for a negative value to detect LZERROR_GLOBALLOC.
  if (table.files.size() >= kMaxOpenFiles || table.next == 0x7FFFFFFF) return LZERROR_GLOBALLOC;
  const INT handle = table.next++;
  table.files.emplace(handle, std::move(file));
  return handle;
}

LzFile* Find(LzTable& table, INT handle) {
  auto it = table.files.find(handle);
  return it == table.files.end() ? nullptr : it->second.get();
}

// This returns true at end of file with *got below count. It returns false only when ReadFile
// fails.
bool ReadExactly(HANDLE file, BYTE* out, DWORD count, DWORD* got) {
  *got = 0;
  while (*got < count) {
    DWORD n = 0;
    if (!ReadFile(file, out + *got, count - *got, &n, nullptr)) return false;
    if (n == 0) break;
    *got += n;
  }
  return true;
}

bool WriteAll(HANDLE file, const BYTE* data, DWORD count) {
  while (count > 0) {
    DWORD n = 0;
    // A write that makes no progress counts as failure, which stops the loop from spinning
    // forever.
    if (!WriteFile(file, data, count, &n, nullptr) || n == 0) return false;
    data += n;
    count -= n;
  }
  return true;
}

// Reads the header of `file` (positioned at its start) and fills `lzFile`
// for a plain or compressed file. Answers 0 or an LZERROR_* code.
INT Examine(HANDLE file, LzFile* lzFile) {
  BYTE bytes[lz::kHeaderSize];
  DWORD got = 0;
  if (!ReadExactly(file, bytes, sizeof bytes, &got)) return LZERROR_READ;
  lz::Header header;
  // A file shorter than the header, or one without the magic, is a plain file. It is rewound so
  // that the first read starts at byte 0.
  if (!lz::ParseHeader(bytes, got, &header)) {
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return LZERROR_READ;
    lzFile->file = file;
    return 0;
  }
  if (header.method != lz::kMethodA) return LZERROR_UNKNOWNALG;
  DWORD sizeHigh = 0;
  const DWORD sizeLow = GetFileSize(file, &sizeHigh);
  if (sizeLow == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return LZERROR_READ;
  // This is the number of compressed bytes after the header, which MaxExpandedLength turns into an
  // upper bound for the header's length.
  const ULONGLONG size = (static_cast<ULONGLONG>(sizeHigh) << 32 | sizeLow) - lz::kHeaderSize;
  // A length the stream could never hold is a damaged header: refuse it
  // before expanding anything.
  if (header.length > kMaxLength || header.length > lz::MaxExpandedLength(size)) return LZERROR_READ;
  lzFile->file = file;
  lzFile->compressed = true;
  lzFile->header = header;
  lzFile->expander = std::make_unique<lz::Expander>(header.length);
  lzFile->buffer.resize(kInputChunk);
  lzFile->in.data = lzFile->buffer.data();
  return 0;
}

// Starts the expansion again at the first byte after the header.
bool Rewind(LzFile& f) {
  // The buffered input is discarded as well. Otherwise bytes left over from the old file position
  // would be decoded after the reset.
  if (SetFilePointer(f.file, static_cast<LONG>(lz::kHeaderSize), nullptr, FILE_BEGIN) ==
      INVALID_SET_FILE_POINTER)
    return false;
  f.expander->Reset();
  f.in.size = 0;
  f.in.pos = 0;
  f.in.end = false;
  return true;
}

// Expands `want` bytes into `out` from where the expander stands, refilling
// the input as needed; *got says how many came. 0 or LZERROR_READ.
INT Pump(LzFile& f, BYTE* out, std::size_t want, std::size_t* got) {
  *got = 0;
  // Run adds its output to *got itself. A refill that reads 0 bytes sets end, so the next Run
  // reports kTruncated if it still needs input.
  for (;;) {
    switch (f.expander->Run(f.in, out + *got, want - *got, got)) {
      case lz::Status::kFilled:
      case lz::Status::kEnd: return 0;
      case lz::Status::kTruncated: return LZERROR_READ;
      case lz::Status::kNeedInput: {
        DWORD n = 0;
        if (!ReadFile(f.file, f.buffer.data(), static_cast<DWORD>(f.buffer.size()), &n, nullptr))
          return LZERROR_READ;
        f.in.size = n;
        f.in.pos = 0;
        f.in.end = n == 0;
        break;
      }
    }
  }
}

// Reads up to `want` expanded bytes at the caller's position into `out`;
// *got says how many arrived, also when the stream turns out damaged.
// Answers 0 or an LZERROR_* code.
INT ReadAt(LzFile& f, BYTE* out, DWORD want, DWORD* got) {
  *got = 0;
  // A plain file is read from the file pointer itself, which LZSeek moves directly; position stays
  // unused.
  if (!f.compressed) return ReadExactly(f.file, out, want, got) ? 0 : LZERROR_READ;
  // Seeking backwards can only be served by expanding again from the header.
  if (f.position < f.expander->Expanded() && !Rewind(f)) return LZERROR_READ;
  BYTE scratch[4096];
  // Seeking forwards expands the skipped span into scratch, in pieces of at most 4096 bytes, and
  // throws it away.
  while (f.expander->Expanded() < f.position) {
    const std::size_t skip = std::min<std::size_t>(sizeof scratch, f.position - f.expander->Expanded());
    std::size_t skipped = 0;
    if (const INT error = Pump(f, scratch, skip, &skipped); error != 0) return error;
    if (skipped == 0) return LZERROR_READ;
  }
  // LZSeek keeps position at or below the length, so this never wraps. For example, with length
  // 100, position 90 and a request for 50 bytes, only 10 are read.
  const DWORD left = f.header.length - f.position;
  std::size_t expanded = 0;
  const INT error = Pump(f, out, std::min(want, left), &expanded);
  f.position += static_cast<DWORD>(expanded);
  *got = static_cast<DWORD>(expanded);
  return error;
}

// The zeroed struct supplies the path's terminator, since at most sizeof szPathName - 1 bytes are
// copied.
void Report(LPOFSTRUCT ofs, const std::string& path, DWORD error) {
  if (!ofs) return;
  std::memset(ofs, 0, sizeof *ofs);
  ofs->cBytes = sizeof *ofs;
  ofs->fFixedDisk = 1;
  ofs->nErrCode = static_cast<WORD>(error);
  const std::size_t n = std::min(path.size(), sizeof ofs->szPathName - 1);
  std::memcpy(ofs->szPathName, path.data(), n);
}

// The name a compressed copy of `name` carries: its last character is '_'.
std::string CompressedName(const std::string& name) {
  // For example, "setup.exe" becomes "setup.ex_". An empty result, for an empty name or one ending
  // in a separator, means there is no compressed name to try.
  if (name.empty() || name.back() == '/' || name.back() == '\\') return {};
  std::string compressed = name;
  compressed.back() = '_';
  return compressed;
}

}  // namespace

extern "C" INT LZOpenFileA(LPSTR fileName, LPOFSTRUCT ofs, WORD style) {
  if (!fileName || !*fileName) {
    Report(ofs, {}, ERROR_INVALID_PARAMETER);
    SetLastError(ERROR_INVALID_PARAMETER);
    return LZERROR_BADINHANDLE;
  }
  std::string path = mfp::ResolveFileName(fileName, false);
  const auto fail = [&](DWORD error) {
    Report(ofs, path, error);
    SetLastError(error);
    return LZERROR_BADINHANDLE;
  };
  if (style & OF_DELETE) {
    if (unlink(path.c_str()) != 0) return fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    Report(ofs, path, ERROR_SUCCESS);
    return 1;
  }
  if (style & OF_EXIST) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(ERROR_FILE_NOT_FOUND);
    Report(ofs, path, ERROR_SUCCESS);
    return 1;
  }

  // The low two bits select OF_READ, OF_WRITE or OF_READWRITE, and 3 is rejected. OF_WRITE alone
  // opens the file without read rights.
  const WORD access = style & 0x3;
  if (access > OF_READWRITE) return fail(ERROR_INVALID_PARAMETER);
  const bool writing = (style & OF_CREATE) || access != OF_READ;
  const DWORD rights = (access == OF_WRITE ? 0 : GENERIC_READ) | (writing ? GENERIC_WRITE : 0);
  const DWORD disposition = (style & OF_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE file = CreateFileA(path.c_str(), rights, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only a read of a missing file falls back to the compressed name. The fallback is built from
  // the caller's name and then resolved, the same way the first path was.
  if (file == INVALID_HANDLE_VALUE && !writing && GetLastError() == ERROR_FILE_NOT_FOUND) {
    const std::string compressed = mfp::ResolveFileName(CompressedName(fileName), false);
    HANDLE other = compressed.empty() ? INVALID_HANDLE_VALUE
                                      : CreateFileA(compressed.c_str(), rights, 0, nullptr, OPEN_EXISTING,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (other != INVALID_HANDLE_VALUE) {
      file = other;
      path = compressed;
    } else {
      SetLastError(ERROR_FILE_NOT_FOUND);
    }
  }
  if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());

  auto lzFile = std::make_unique<LzFile>();
  lzFile->canWrite = writing;
  // A file opened for writing is never examined, so it is always treated as plain.
  if (writing) {
    lzFile->file = file;
  } else if (const INT error = Examine(file, lzFile.get()); error != 0) {
    CloseHandle(file);
    // Every Examine failure is reported as ERROR_BAD_FORMAT, while the return value keeps the
    // specific LZERROR code.
    Report(ofs, path, ERROR_BAD_FORMAT);
    SetLastError(ERROR_BAD_FORMAT);
    return error;
  }
  LzTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  const INT handle = AddFile(table, std::move(lzFile));
  if (handle < 0) return fail(ERROR_NOT_ENOUGH_MEMORY);
  Report(ofs, path, ERROR_SUCCESS);
  return handle;
}

// The source is a handle from the platform's file layer, and it must be readable and must not be a
// communications device. On success, the table takes ownership of it.
extern "C" INT LZInit(INT source) {
  const HANDLE file = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(source));
  auto object = mfp::LookupHandle(file);
  if (!object || !object->canRead || object->comm) return LZERROR_BADINHANDLE;
  auto lzFile = std::make_unique<LzFile>();
  if (const INT error = Examine(file, lzFile.get()); error != 0) {
    // Examine stores the handle only on success; clearing it here keeps the destructor from
    // closing a handle the caller still owns.
    lzFile->file = INVALID_HANDLE_VALUE;  // still the caller's
    return error;
  }
  LzTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  const INT handle = AddFile(table, std::move(lzFile));
  return handle;
}

extern "C" INT LZRead(INT handle, LPSTR buffer, INT count) {
  LzTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  LzFile* f = Find(table, handle);
  if (!f) return LZERROR_BADINHANDLE;
  if (count < 0 || (!buffer && count > 0)) return LZERROR_BADVALUE;
  DWORD got = 0;
  const INT error = ReadAt(*f, reinterpret_cast<BYTE*>(buffer), static_cast<DWORD>(count), &got);
  return error != 0 ? error : static_cast<INT>(got);
}

// A plain file passes origin 0, 1 or 2 straight to SetFilePointer. A compressed file only records
// the target, and the expansion catches up on the next read. For example, with length 1000 and
// position 200, origin 1 and offset -50 give 150.
extern "C" LONG LZSeek(INT handle, LONG offset, INT origin) {
  LzTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  LzFile* f = Find(table, handle);
  if (!f) return LZERROR_BADINHANDLE;
  if (origin < 0 || origin > 2) return LZERROR_BADVALUE;
  if (!f->compressed) {
    const DWORD moved = SetFilePointer(f->file, offset, nullptr, static_cast<DWORD>(origin));
    if (moved == INVALID_SET_FILE_POINTER || moved > kMaxLength) return LZERROR_BADVALUE;
    return static_cast<LONG>(moved);
  }
  const LONGLONG base = origin == 0 ? 0 : origin == 1 ? f->position : f->header.length;
  const LONGLONG target = base + offset;
  if (target < 0 || target > f->header.length) return LZERROR_BADVALUE;
  f->position = static_cast<DWORD>(target);
  return static_cast<LONG>(target);
}

// The source must be a read-only LZ file and the destination a writable one. The copy always
// starts from the source's first byte and continues until a read returns nothing.
extern "C" LONG LZCopy(INT source, INT destination) {
  LzTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  LzFile* from = Find(table, source);
  if (!from || from->canWrite) return LZERROR_BADINHANDLE;
  LzFile* to = Find(table, destination);
  if (!to || !to->canWrite || to == from) return LZERROR_BADOUTHANDLE;
  if (from->compressed) {
    from->position = 0;
  } else if (SetFilePointer(from->file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    return LZERROR_READ;
  }
  std::vector<BYTE> chunk(65536);
  LONGLONG total = 0;
  for (;;) {
    DWORD got = 0;
    const INT error = ReadAt(*from, chunk.data(), static_cast<DWORD>(chunk.size()), &got);
    // The running total is kept at or below 0x7FFFFFFF because it is returned as a LONG.
    if (total + got > kMaxLength) return LZERROR_BADVALUE;
    // What came before a damaged part is written, as the header promises.
    if (got > 0 && !WriteAll(to->file, chunk.data(), got)) return LZERROR_WRITE;
    if (error != 0) return error;
    if (got == 0) break;
    total += got;
  }
  return static_cast<LONG>(total);
}

extern "C" LONG CopyLZFile(INT source, INT destination) { return LZCopy(source, destination); }

extern "C" void LZClose(INT handle) {
  // Because closing is declared before the guard, the file is destroyed, and its handle closed,
  // only after the table lock is released.
  std::unique_ptr<LzFile> closing;
  LzTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.files.find(handle);
  if (it == table.files.end()) return;
  closing = std::move(it->second);
  table.files.erase(it);
}

// If the file has an SZDD header and the name ends in '_', the name is restored from the header's
// missing character. Otherwise the name is returned unchanged.
extern "C" INT GetExpandedNameA(LPSTR source, LPSTR buffer) {
  if (!source || !buffer) return LZERROR_BADVALUE;
  std::string name = source;
  if (name.size() >= MAX_PATH) return LZERROR_BADVALUE;
  const std::string path = mfp::ResolveFileName(name, false);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LZERROR_BADINHANDLE;
  BYTE bytes[lz::kHeaderSize];
  DWORD got = 0;
  const bool read = ReadExactly(file, bytes, sizeof bytes, &got);
  CloseHandle(file);
  if (!read) return LZERROR_BADINHANDLE;
  lz::Header header;
  if (lz::ParseHeader(bytes, got, &header) && !name.empty() && name.back() == '_') {
    if (header.missingChar == 0) {
      name.pop_back();
    } else {
      // Match the case of the extension the name already shows.
      const std::size_t cut = name.find_last_of(".\\/");
      // For example, "readme.tx_" with missing character 'T' has an all-lowercase extension "tx_",
      // so the result is "readme.txt".
      const std::string ext = cut == std::string::npos ? name : name.substr(cut + 1);
      const bool lower = std::any_of(ext.begin(), ext.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
                         std::none_of(ext.begin(), ext.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
      char c = header.missingChar;
      if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      name.back() = c;
    }
  }
  // The length check above keeps the name, with its terminator, within MAX_PATH.
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 1;
}
