// The reader's bookkeeping of downloaded fonts: which fonts are defined,
// which characters each holds, and which font is current, so that every font
// and text operator can be checked against what came before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "parse.h"

namespace pxldump {

struct FontFault {
  std::size_t offset = 0;
  std::string message;
};

class FontTracker {
 public:
  // Checks one operator, read whole and already size-checked, against the
  // fonts so far, and records what it defines, downloads, selects or removes.
  // `data` is the operator's data block (empty without one); it is read
  // during the call only.
  bool Check(const Operator& op, std::span<const std::uint8_t> data, FontFault* fault);
  // The stream ends at `offset`: no font header or character download may be
  // left open.
  bool Finish(std::size_t offset, FontFault* fault);
  // Every font defined in the stream, in order of definition.
  std::vector<Font> TakeFonts() { return std::move(fonts_); }

 private:
  struct Defined {
    std::size_t index;                // in fonts_
    bool trueType;
    std::uint16_t characterCount;     // as the header declares
    std::vector<bool> downloaded;     // by character code
  };
  // A font header between BeginFontHeader and EndFontHeader, with where each
  // of its pieces lies in the stream.
  struct Piece {
    std::size_t headerPos;
    std::size_t streamOffset;
  };
  struct PendingHeader {
    bool open = false;
    std::string name;
    std::size_t offset = 0;  // of BeginFontHeader
    std::vector<std::uint8_t> bytes;
    std::vector<Piece> pieces;
  };

  bool BeginFontHeader(const Operator& op, FontFault* fault);
  bool EndFontHeader(const Operator& op, FontFault* fault);
  bool ReadChar(const Operator& op, FontFault* fault);
  bool Text(const Operator& op, FontFault* fault);
  // The stream offset of byte `pos` of the pending header.
  std::size_t HeaderOffset(std::size_t pos) const;

  std::span<const std::uint8_t> data_;  // of the operator being checked
  std::vector<Font> fonts_;
  std::map<std::string, Defined> defined_;
  PendingHeader header_;
  bool charOpen_ = false;
  std::string charFont_;   // the font of the open character download
  std::string current_;    // the font of the last SetFont; empty for none
};

}  // namespace pxldump
