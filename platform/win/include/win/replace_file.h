// Replacing a file in one step: the one way every program and service of
// the platform stores a whole file, so that every stored file has the same
// durability and a failure never leaves a half-written or missing file.
//
// The new contents go to a temporary file in the target's own folder, are
// flushed to the disk, renamed over the target, and the folder is flushed
// so the rename lasts. On any failure the temporary file is removed and the
// target is left exactly as it was.
//
// Only regular files are replaced: a missing target is created, a symbolic
// link is followed and its target replaced in the target's own folder, and
// anything else (a device, a FIFO, a folder) is refused. A file the caller
// may not write is refused rather than replaced by a writable copy.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace mfp::win {

struct ReplaceOptions {
  // The mode of a file that does not exist yet; an existing file keeps its
  // own. Files that can hold a secret stay 0600.
  mode_t newMode = 0600;
  // The file takes newMode even when it replaces one with another mode (a
  // copy takes its source's mode).
  bool forceMode = false;
  // Only creates: EEXIST when a file is there already, also when one
  // appears while the contents are written.
  bool createOnly = false;
};

// Writes the whole contents to the open descriptor; false on any failure.
using ContentWriter = std::function<bool(int fd)>;

// Replaces the file at `path` with what `write` writes. Answers 0, or the
// errno that says why nothing changed: EINVAL (empty path or no writer),
// EISDIR (a folder), ENOTSUP (a device, FIFO or socket), EACCES (a file
// the caller may not write, or one without any write permission, even for
// root), or what the disk or the writer reported (ENOSPC ...).
int ReplaceFile(const std::string& path, const ContentWriter& write, const ReplaceOptions& options = {});

// The same with the contents in memory.
int ReplaceFileWith(const std::string& path, const void* data, std::size_t size, const ReplaceOptions& options = {});

// Writes every byte of `data` to `fd`, retrying short writes; false on error
// (errno set).
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace mfp::win
