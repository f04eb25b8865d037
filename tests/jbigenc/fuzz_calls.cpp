// Each input is a list of calls. A call record starts with an opcode byte:
//   op & 3 == 0  raw values: lineEnd (int16), width, totalLines (uint16 each)
//   op & 3 == 1  start an image: width, height from the input
//   op & 3 == 2  the next band of the image in progress
//   op & 3 == 3  the next band, with its line end moved by a signed byte
// followed by a fill byte for the band's pixels (0x00, 0xFF, or input bytes).
// Whatever the values, a call answers at most JBIGLINE_BUFFER_SIZE bytes, a
// refused call leaves the buffer as it was, every escape in the output is a
// stuffed 0xFF or SDNORM, and an image coded to its end through valid bands
// decodes back with jbigkit.
#include "fuzz_calls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "images.h"
#include "jbigline.h"
#include "peer.h"
#include "win/error.h"

std::size_t g_fuzzImagesVerified = 0;

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool More() const { return pos < size; }
  std::uint8_t Byte() { return pos < size ? data[pos++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
};

// The image the valid calls are building, to check it against jbigkit.
struct Tracked {
  bool active = false;
  TestImage image;
  std::uint32_t next = 0;
  std::vector<std::uint8_t> coded;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  Tracked t;
  std::vector<BYTE> buffer(JBIGLINE_BUFFER_SIZE);
  for (int calls = 0; calls < 24 && in.More(); ++calls) {
    const std::uint8_t op = in.Byte();
    LONG lineEnd = 0;
    DWORD width = 0, height = 0;
    bool tracked = false;
    switch (op & 3) {
      case 0:
        lineEnd = static_cast<std::int16_t>(in.Word());
        width = in.Word();
        height = in.Word();
        break;
      case 1:
        width = in.Word() % ((op & 0xE0) == 0xE0 ? 7200 : 520);
        height = in.Word() % (op & 0x40 ? 400 : 150) + 1;
        lineEnd = static_cast<LONG>(height < 64 ? height : 64);
        tracked = true;
        break;
      default:
        if (!t.active) continue;
        width = t.image.width;
        height = t.image.height;
        lineEnd = static_cast<LONG>(t.next + 64 < height ? t.next + 64 : height);
        if ((op & 3) == 3) lineEnd += static_cast<std::int8_t>(in.Byte());
        tracked = (op & 3) == 2;
        break;
    }
    // The band's pixels: white, black, or noise seeded from the input; the
    // rest of the buffer is a marker byte.
    const std::uint8_t fill = in.Byte();
    const std::size_t band = std::min<std::size_t>(buffer.size(), std::size_t{64} * (LOWORD(width) / 8));
    std::memset(buffer.data() + band, 0xA5, buffer.size() - band);
    std::uint32_t noise = fill * 2654435761u + 1;
    for (std::size_t i = 0; i < band; ++i) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      buffer[i] = fill < 0x40 ? 0x00 : fill < 0x80 ? 0xFF : static_cast<BYTE>(noise & (noise >> 8));
    }
    const std::vector<BYTE> before = buffer;

    SetLastError(0xDEAD);
    const DWORD count = JbigEncodeLine32(lineEnd, buffer.data(), width, height);
    const DWORD error = GetLastError();
    Check(count <= JBIGLINE_BUFFER_SIZE);
    Check(count == 0 || error == ERROR_SUCCESS);
    if (error != ERROR_SUCCESS) Check(buffer == before);
    for (DWORD i = 0; i < count; ++i)
      if (buffer[i] == 0xFF) Check(i + 1 < count && (buffer[i + 1] == 0x00 || buffer[i + 1] == 0x02));

    // Follow the image that valid calls build; any other call that was
    // accepted (a new start among them) ends the check of that image.
    if (error != ERROR_SUCCESS) continue;
    if ((op & 3) == 1 && tracked) {
      t = Tracked{};
      t.active = true;
      t.image.width = LOWORD(width) / 8 * 8;
      t.image.height = LOWORD(height);
    } else if (!tracked) {
      t.active = false;
      continue;
    }
    if (!t.active) continue;
    const std::uint32_t lines = static_cast<std::uint32_t>(lineEnd) - t.next;
    t.image.bits.insert(t.image.bits.end(), before.begin(), before.begin() + std::size_t{lines} * t.image.LineBytes());
    t.coded.insert(t.coded.end(), buffer.begin(), buffer.begin() + count);
    t.next = static_cast<std::uint32_t>(lineEnd);
    if (t.next == t.image.height) {
      std::vector<std::uint8_t> bie = HeaderFor(t.image.width, t.image.height);
      bie.insert(bie.end(), t.coded.begin(), t.coded.end());
      TestImage back;
      Check(PeerDecode(bie, back));
      Check(back.bits == t.image.bits);
      ++g_fuzzImagesVerified;
      t.active = false;
    }
  }
  return 0;
}
