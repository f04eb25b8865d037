// Reading a whole file that must be a regular file, with a size cap: the
// one way the programs read data files, so that a FIFO, a device or an
// endless file never holds a program or fills its memory.
//
// The file is opened without blocking (a FIFO with no writer or a serial
// device never holds the caller in open), then refused unless it is a
// regular file, and read in full only when it is no larger than the cap.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mfp::win {

// Opens `path` for reading when it is a regular file; the descriptor
// (blocking reads, close-on-exec), or -1 with errno: EISDIR (a folder),
// ENOTSUP (a device, FIFO or socket), or what open reported.
int OpenRegularFile(const std::string& path);

// Reads the whole regular file at `path` into `bytes` when it holds at most
// `limit` bytes. Answers 0, or the errno that says why `bytes` is
// unchanged: those of OpenRegularFile, EFBIG (more than `limit` bytes), or
// what read reported.
int ReadRegularFile(const std::string& path, std::size_t limit, std::vector<unsigned char>* bytes);

}  // namespace mfp::win
