/*
 * Validates the font downloads of an operator stream and checks that text only uses characters
 * that were downloaded. FontTracker::Check must be called once per operator in stream order.
 * Between BeginFontHeader and EndFontHeader it collects the header bytes, recording where each
 * piece sat in the stream. At EndFontHeader, CheckFontHeader walks the descriptor and segments,
 * and CheckGlobalTrueType checks a TrueType font's table directory. Fonts that pass go into
 * defined_, with a summary in fonts_ and a per-code download map that ReadChar fills and Text
 * consults. Finish reports a header or character download still open at the end of the stream.
 */
#include "fonts.h"

#include <cstdio>

namespace pxldump {

namespace {

using pxl::Attr;
using pxl::Op;

// The descriptor that opens every font header (format 0).
constexpr std::size_t kDescriptorSize = 8;
// Byte 4 of the descriptor holds the technology, and only these two values pass; the choice
// decides which segments a header must and may carry.
constexpr std::uint8_t kTechnologyTrueType = 1;
constexpr std::uint8_t kTechnologyBitmap = 254;

// Segments: a two-byte identifier and a 32-bit size, then the data.
constexpr std::size_t kSegmentHead = 6;
// BR is allowed only in bitmap fonts, while GT and GC are allowed only in TrueType fonts, because
// CheckFontHeader compares (id == BR) with trueType.
constexpr std::uint16_t kSegmentBR = 0x4252;  // "BR": bitmap resolution
constexpr std::uint16_t kSegmentGT = 0x4754;  // "GT": global TrueType data
constexpr std::uint16_t kSegmentGC = 0x4743;  // "GC": galley characters
constexpr std::uint16_t kSegmentNull = 0xFFFF;
// A BR segment is exactly two 16-bit resolutions, and both must be non-zero.
constexpr std::uint32_t kResolutionSize = 4;
// A GC segment needs at least this many bytes, and its first 16-bit word, the format, must be 0.
constexpr std::uint32_t kGalleyMinSize = 6;

// The GT segment: a TrueType offset table and 16-byte directory entries.
constexpr std::size_t kOffsetTableSize = 12;
constexpr std::size_t kDirEntrySize = 16;
constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::uint32_t kTagHead = 0x68656164;  // 'head'
constexpr std::uint32_t kTagMaxp = 0x6D617870;  // 'maxp'
// Byte offset of the word that TableChecksum may skip when checking the 'head' table's alternative
// checksum.
constexpr std::size_t kHeadAdjustment = 8;      // checkSumAdjustment in 'head'
// Byte offset of numGlyphs in 'maxp'; it must equal the character count in the descriptor.
constexpr std::size_t kMaxpNumGlyphs = 4;

// Character headers: format 0 class 0 (bitmap) and format 1 class 1
// (TrueType), 10 bytes each.
constexpr std::size_t kCharHeaderSize = 10;
// In a TrueType font this code is tallied as a component rather than as a character, and it is
// never marked as downloaded.
constexpr std::uint16_t kComponentCode = 0xFFFF;

// Blank characters: their bitmaps and glyphs are empty, so the driver sends
// them in Text (they advance) without ever downloading them.
constexpr std::uint16_t kBlankCodes[] = {
    0x0020, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x200B, 0x200C, 0x200D, 0x2028, 0x2029, 0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF,
};

// A linear scan of the 24 codes; each one passes Text without having been downloaded.
bool IsBlank(std::uint16_t code) {
  for (std::uint16_t b : kBlankCodes) {
    if (b == code) return true;
  }
  return false;
}

// There is no bounds check, so callers must first make sure that at + 1 (or at + 3 for Be32) lies
// inside b.
std::uint16_t Be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// For example, HexCode(0x41, 4) gives "0x0041".
std::string HexCode(std::uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

// Two or four bytes as a quoted tag when printable, else in hexadecimal.
std::string TagName(std::uint32_t tag, int bytes) {
  // For example, 0x4252 with 2 bytes gives "'BR'"; a single non-printable byte makes the whole tag
  // print in hex instead.
  std::string s = "'";
  for (int i = bytes - 1; i >= 0; --i) {
    const auto c = static_cast<char>(tag >> (8 * i));
    if (c < 0x20 || c > 0x7E) return HexCode(tag, bytes * 2);
    s.push_back(c);
  }
  return s + "'";
}

// The sum of the big-endian 32-bit words of `table`, padded with zeros to a
// multiple of four.
std::uint32_t TableChecksum(std::span<const std::uint8_t> table, std::size_t skipWordAt = SIZE_MAX) {
  // The sum wraps modulo 2^32. For example, the bytes 01 02 03 04 05 sum to 0x01020304 +
  // 0x05000000 = 0x06020304. skipWordAt leaves out the word starting at that byte.
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    if (i == skipWordAt) continue;
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < table.size() ? table[i + k] : 0);
    sum += word;
  }
  return sum;
}

std::string NameOf(const Operator& op) { return op.Text(Attr::FontName); }

// What a header declares, once checked.
struct HeaderFacts {
  bool trueType = false;
  std::uint16_t count = 0;
};

// A fault at byte `pos` of the header.
struct HeaderFault {
  std::size_t pos;
  std::string message;
};

// Checks the GT segment `seg` (starting at header byte `base`).
bool CheckGlobalTrueType(std::span<const std::uint8_t> seg, std::size_t base, std::uint16_t count,
                         HeaderFault* fault) {
  // Checks, in order: the size of the offset table, the version, a non-zero table count, the
  // search fields, the directory's extent, and then each entry. The first failure stops the check
  // and fills *fault.
  if (seg.size() < kOffsetTableSize) {
    *fault = {base, "GT segment of " + std::to_string(seg.size()) + " bytes has no offset table"};
    return false;
  }
  if (Be32(seg, 0) != kTrueTypeVersion) {
    *fault = {base, "GT offset table version " + HexCode(Be32(seg, 0), 8)};
    return false;
  }
  const std::uint16_t tables = Be16(seg, 4);
  if (tables == 0) {
    *fault = {base + 4, "GT segment without tables"};
    return false;
  }
  // Finds the largest power of two not above tables. For 9 tables this gives power 8 and log2 3,
  // so searchRange must be 128 and rangeShift must be 16*9 - 128 = 16.
  std::uint16_t power = 1;
  std::uint16_t log2 = 0;
  while (power * 2u <= tables) {
    power = static_cast<std::uint16_t>(power * 2);
    ++log2;
  }
  const std::uint32_t searchRange = 16u * power;
  if (Be16(seg, 6) != searchRange || Be16(seg, 8) != log2 || Be16(seg, 10) != 16u * tables - searchRange) {
    *fault = {base + 6, "GT offset table search fields do not match " + std::to_string(tables) + " tables"};
    return false;
  }
  // The tables' data must start at or after this point, which is the first byte past the
  // directory.
  const std::size_t dirEnd = kOffsetTableSize + kDirEntrySize * tables;
  if (dirEnd > seg.size()) {
    *fault = {base + 4, "GT table directory of " + std::to_string(tables) + " tables overruns the segment"};
    return false;
  }
  // Duplicate tags are found by comparing each one against all earlier tags.
  std::vector<std::uint32_t> seen;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t entry = kOffsetTableSize + kDirEntrySize * i;
    const std::uint32_t tag = Be32(seg, entry);
    const std::uint32_t checksum = Be32(seg, entry + 4);
    const std::uint32_t offset = Be32(seg, entry + 8);
    const std::uint32_t length = Be32(seg, entry + 12);
    for (std::uint32_t t : seen) {
      if (t == tag) {
        *fault = {base + entry, "GT table " + TagName(tag, 4) + " listed twice"};
        return false;
      }
    }
    seen.push_back(tag);
    // An empty entry (the directory's own 'gdir') carries no bytes.
    if (length == 0) continue;
    // Each table must start after the directory, be 4-byte aligned and end inside the segment. The
    // 64-bit sum keeps offset + length from wrapping.
    if (offset < dirEnd || offset % 4 != 0 || std::uint64_t{offset} + length > seg.size()) {
      *fault = {base + entry, "GT table " + TagName(tag, 4) + " at " + std::to_string(offset) + " of " +
                                  std::to_string(length) + " bytes lies outside the segment's tables"};
      return false;
    }
    const auto table = seg.subspan(offset, length);
    // 'head' may also carry the checksum TrueType files give it, which
    // leaves out its checkSumAdjustment.
    const bool matches = TableChecksum(table) == checksum ||
                         (tag == kTagHead && length > kHeadAdjustment && TableChecksum(table, kHeadAdjustment) == checksum);
    if (!matches) {
      *fault = {base + entry + 4, "GT table " + TagName(tag, 4) + " checksum " + HexCode(checksum, 8) +
                                      " does not match its bytes (" + HexCode(TableChecksum(table), 8) + ")"};
      return false;
    }
    // The glyph count is compared only when 'maxp' is long enough to hold numGlyphs.
    if (tag == kTagMaxp && length >= kMaxpNumGlyphs + 2 && Be16(table, kMaxpNumGlyphs) != count) {
      *fault = {base + offset + kMaxpNumGlyphs, "'maxp' counts " + std::to_string(Be16(table, kMaxpNumGlyphs)) +
                                                    " glyphs, the font header " + std::to_string(count)};
      return false;
    }
  }
  return true;
}

// Checks a whole font header: the descriptor, then segments up to and
// including the null segment, which ends the header exactly.
bool CheckFontHeader(std::span<const std::uint8_t> h, HeaderFacts* facts, HeaderFault* fault) {
  // Fault positions are byte positions in the header. A position equal to h.size() means the fault
  // is at the header's end.
  if (h.size() < kDescriptorSize) {
    *fault = {h.size(), "font header of " + std::to_string(h.size()) + " bytes has no " +
                            std::to_string(kDescriptorSize) + "-byte descriptor"};
    return false;
  }
  if (h[0] != pxl::kFontFormatDefault) {
    *fault = {0, "font header format " + std::to_string(h[0])};
    return false;
  }
  if (h[1] > pxl::kOrientationReverseLandscape) {
    *fault = {1, "font orientation " + std::to_string(h[1])};
    return false;
  }
  if (h[4] != kTechnologyBitmap && h[4] != kTechnologyTrueType) {
    *fault = {4, "font technology " + std::to_string(h[4])};
    return false;
  }
  facts->trueType = h[4] == kTechnologyTrueType;
  // The character count is bytes 6 and 7 of the descriptor.
  facts->count = Be16(h, 6);
  if (facts->count == 0) {
    *fault = {6, "font header declares no characters"};
    return false;
  }
  bool haveBR = false, haveGT = false, haveGC = false;
  std::size_t pos = kDescriptorSize;
  for (;;) {
    // pos never passes h.size(), because each step sets pos = data + size with size at most
    // h.size() - data, so the subtraction cannot wrap.
    if (h.size() - pos < kSegmentHead) {
      *fault = {pos, pos == h.size() ? "font header without its null segment" : "truncated font header segment"};
      return false;
    }
    const std::uint16_t id = Be16(h, pos);
    const std::uint32_t size = Be32(h, pos + 2);
    const std::size_t data = pos + kSegmentHead;
    // Comparing against the bytes that remain, rather than computing data + size, keeps a huge
    // size from overflowing.
    if (size > h.size() - data) {
      *fault = {pos, "segment " + TagName(id, 2) + " of " + std::to_string(size) + " bytes overruns the header"};
      return false;
    }
    const auto seg = h.subspan(data, size);
    if (id == kSegmentNull) {
      if (size != 0) {
        *fault = {pos, "null segment of " + std::to_string(size) + " bytes"};
        return false;
      }
      // The null segment must end the header exactly, so trailing bytes are a fault.
      if (data != h.size()) {
        *fault = {data, std::to_string(h.size() - data) + " bytes after the null segment"};
        return false;
      }
      break;
    }
    // Each known kind has its own flag, which catches a second copy; any other id is rejected.
    bool* have = id == kSegmentBR ? &haveBR : id == kSegmentGT ? &haveGT : id == kSegmentGC ? &haveGC : nullptr;
    if (!have) {
      *fault = {pos, "unknown font header segment " + TagName(id, 2)};
      return false;
    }
    if (*have) {
      *fault = {pos, "second " + TagName(id, 2) + " segment"};
      return false;
    }
    *have = true;
    // For example, a BR segment in a TrueType font makes both sides true, and a GT segment in a
    // bitmap font makes both sides false; either case fails.
    if ((id == kSegmentBR) == facts->trueType) {
      *fault = {pos, "segment " + TagName(id, 2) + " in a " + (facts->trueType ? "TrueType" : "bitmap") + " font"};
      return false;
    }
    if (id == kSegmentBR && (size != kResolutionSize || Be16(seg, 0) == 0 || Be16(seg, 2) == 0)) {
      *fault = {pos, "BR segment is not two non-zero resolutions"};
      return false;
    }
    if (id == kSegmentGC && (size < kGalleyMinSize || Be16(seg, 0) != 0)) {
      *fault = {pos, "GC segment is not a format 0 galley table"};
      return false;
    }
    // Passing data as the base makes GT faults report header positions, which EndFontHeader then
    // maps to stream offsets.
    if (id == kSegmentGT && !CheckGlobalTrueType(seg, data, facts->count, fault)) return false;
    pos = data + size;
  }
  // Absence is checked only after the null segment, since segments may come in any order.
  if (!facts->trueType && !haveBR) {
    *fault = {kDescriptorSize, "bitmap font header without its BR segment"};
    return false;
  }
  if (facts->trueType && !haveGT) {
    *fault = {kDescriptorSize, "TrueType font header without its GT segment"};
    return false;
  }
  return true;
}

// Returns false so that callers can write return Fail(...).
bool Fail(FontFault* fault, std::size_t offset, std::string message) {
  fault->offset = offset;
  fault->message = std::move(message);
  return false;
}

}  // namespace

// Pieces are appended in increasing headerPos order, so the last one starting at or before pos
// contains it. For example, with pieces {0 to 100} and {50 to 300}, pos 60 maps to 310. With no
// pieces, the BeginFontHeader operator's offset is used.
std::size_t FontTracker::HeaderOffset(std::size_t pos) const {
  for (auto it = header_.pieces.rbegin(); it != header_.pieces.rend(); ++it) {
    if (pos >= it->headerPos) return it->streamOffset + (pos - it->headerPos);
  }
  return header_.offset;
}

// data_ keeps this operator's data for ReadFontHeader and ReadChar to use within this call.
bool FontTracker::Check(const Operator& op, std::span<const std::uint8_t> data, FontFault* fault) {
  data_ = data;
  const Op tag = op.info->tag;
  const std::string opName(op.info->name);
  // An open header or character download admits only its own Read and End operators, so no other
  // operator can change defined_ or current_ in between.
  if (header_.open && tag != Op::ReadFontHeader && tag != Op::EndFontHeader) {
    return Fail(fault, op.offset, opName + " inside the font header of " + header_.name);
  }
  if (charOpen_ && tag != Op::ReadChar && tag != Op::EndChar) {
    return Fail(fault, op.offset, opName + " inside a character download into " + charFont_);
  }
  switch (tag) {
    case Op::BeginFontHeader:
      return BeginFontHeader(op, fault);
    case Op::ReadFontHeader:
      if (!header_.open) return Fail(fault, op.offset, "ReadFontHeader outside a font header");
      if (op.hasData) {
        // The piece is recorded before the append, so headerPos is where these bytes start in the
        // header.
        header_.pieces.push_back({header_.bytes.size(), op.dataOffset});
        header_.bytes.insert(header_.bytes.end(), data_.begin(), data_.end());
      }
      return true;
    case Op::EndFontHeader:
      if (!header_.open) return Fail(fault, op.offset, "EndFontHeader without BeginFontHeader");
      return EndFontHeader(op, fault);
    case Op::BeginChar: {
      if (!op.Find(Attr::FontName)) return Fail(fault, op.offset, "BeginChar without FontName");
      const std::string name = NameOf(op);
      if (!defined_.count(name)) return Fail(fault, op.offset, "BeginChar into undefined font " + name);
      charOpen_ = true;
      charFont_ = name;
      return true;
    }
    case Op::ReadChar:
      if (!charOpen_) return Fail(fault, op.offset, "ReadChar outside a character download");
      return ReadChar(op, fault);
    case Op::EndChar:
      if (!charOpen_) return Fail(fault, op.offset, "EndChar without BeginChar");
      charOpen_ = false;
      return true;
    case Op::RemoveFont: {
      if (!op.Find(Attr::FontName)) return Fail(fault, op.offset, "RemoveFont without FontName");
      const std::string name = NameOf(op);
      const auto it = defined_.find(name);
      if (it == defined_.end()) return Fail(fault, op.offset, "RemoveFont of undefined font " + name);
      // The summary in fonts_ stays and is marked removed. Erasing from defined_ lets the name be
      // defined again.
      fonts_[it->second.index].removed = true;
      defined_.erase(it);
      if (current_ == name) current_.clear();
      return true;
    }
    case Op::SetFont: {
      if (!op.Find(Attr::FontName)) return Fail(fault, op.offset, "SetFont without FontName");
      const std::string name = NameOf(op);
      if (!defined_.count(name)) return Fail(fault, op.offset, "SetFont of undefined font " + name);
      current_ = name;
      return true;
    }
    case Op::Text:
      return Text(op, fault);
    case Op::BeginPage:
      // Every page starts without a font.
      current_.clear();
      return true;
    case Op::EndSession:
      // Downloaded fonts live as long as the session.
      for (auto& [name, font] : defined_) fonts_[font.index].removed = true;
      defined_.clear();
      current_.clear();
      return true;
    default:
      return true;
  }
}

bool FontTracker::BeginFontHeader(const Operator& op, FontFault* fault) {
  if (!op.Find(Attr::FontName)) return Fail(fault, op.offset, "BeginFontHeader without FontName");
  // A negative Number is taken to mean that FontFormat is missing.
  const double format = op.Number(Attr::FontFormat);
  if (format != pxl::kFontFormatDefault) {
    return Fail(fault, op.offset, format < 0 ? std::string("BeginFontHeader without FontFormat")
                                             : "FontFormat " + std::to_string(static_cast<int>(format)));
  }
  const std::string name = NameOf(op);
  // The name must be removed before it can be defined again.
  if (defined_.count(name)) return Fail(fault, op.offset, "font " + name + " defined again without RemoveFont");
  // Clearing the pending header drops any pieces left over from an earlier one.
  header_ = PendingHeader{};
  header_.open = true;
  header_.name = name;
  header_.offset = op.offset;
  return true;
}

bool FontTracker::EndFontHeader(const Operator& op, FontFault* fault) {
  HeaderFacts facts;
  HeaderFault bad;
  const bool ok = CheckFontHeader(header_.bytes, &facts, &bad);
  if (!ok) {
    // A fault at the header's end lies at the operator that ended it.
    const std::size_t at = bad.pos >= header_.bytes.size() ? op.offset : HeaderOffset(bad.pos);
    return Fail(fault, at, "font " + header_.name + ": " + bad.message);
  }
  Defined d;
  d.index = fonts_.size();
  d.trueType = facts.trueType;
  d.characterCount = facts.count;
  // The map covers all 65536 codes, so any 16-bit code can index it.
  d.downloaded.assign(0x10000, false);
  fonts_.push_back(Font{header_.name, facts.trueType ? FontType::TrueType : FontType::Bitmap, facts.count, 0, 0,
                        header_.offset, false});
  defined_.emplace(header_.name, std::move(d));
  header_ = PendingHeader{};
  return true;
}

bool FontTracker::ReadChar(const Operator& op, FontFault* fault) {
  // at() cannot throw here, because BeginChar checked the name and Check allows no RemoveFont
  // while a download is open.
  Defined& font = defined_.at(charFont_);
  const double codeValue = op.Number(Attr::CharCode);
  if (codeValue < 0) return Fail(fault, op.offset, "ReadChar without CharCode");
  // The code is cut to 16 bits, so it always indexes the download map.
  const auto code = static_cast<std::uint16_t>(codeValue);
  const std::string what = "character " + HexCode(code, 4) + " of font " + charFont_;
  const std::size_t size = op.hasData ? op.dataSize : 0;
  if (size < kCharHeaderSize) {
    return Fail(fault, op.offset, what + ": " + std::to_string(size) + " bytes hold no character header");
  }
  // Assumes data_ holds at least dataSize bytes.
  const auto c = data_.first(size);
  if (font.trueType) {
    if (c[0] != 1 || c[1] != 1) {
      return Fail(fault, op.dataOffset, what + ": format " + std::to_string(c[0]) + " class " +
                                            std::to_string(c[1]) + " in a TrueType font");
    }
    // The header's size counts everything after format and class.
    if (Be16(c, 2) + 2u != size) {
      // For example, 20 bytes of data need a header size of 18.
      return Fail(fault, op.dataOffset + 2, what + ": header size " + std::to_string(Be16(c, 2)) + " for " +
                                                std::to_string(size) + " bytes of data");
    }
    if (size == kCharHeaderSize) return Fail(fault, op.dataOffset, what + ": no glyph data");
    // The glyph index in bytes 8 and 9 must be below the font's declared count.
    if (Be16(c, 8) >= font.characterCount) {
      return Fail(fault, op.dataOffset + 8, what + ": glyph " + std::to_string(Be16(c, 8)) + " beyond the " +
                                                std::to_string(font.characterCount) + " glyphs of the font");
    }
  } else {
    if (c[0] != 0 || c[1] != 0) {
      return Fail(fault, op.dataOffset, what + ": format " + std::to_string(c[0]) + " class " +
                                            std::to_string(c[1]) + " in a bitmap font");
    }
    // Rows are padded to whole bytes. For example, width 10 and height 12 need 10 + 12 * 2 = 34
    // bytes.
    const std::size_t width = Be16(c, 6);
    const std::size_t height = Be16(c, 8);
    const std::size_t expected = kCharHeaderSize + height * ((width + 7) / 8);
    if (expected != size) {
      return Fail(fault, op.dataOffset + 6, what + ": " + std::to_string(width) + " by " + std::to_string(height) +
                                                " needs " + std::to_string(expected) + " bytes, not " +
                                                std::to_string(size));
    }
  }
  Font& summary = fonts_[font.index];
  if (font.trueType && code == kComponentCode) {
    ++summary.components;
  } else if (!font.downloaded[code]) {
    font.downloaded[code] = true;
    ++summary.characters;
  }
  return true;
}

bool FontTracker::Text(const Operator& op, FontFault* fault) {
  // BeginPage clears current_, so each page needs its own SetFont before any Text.
  if (current_.empty()) return Fail(fault, op.offset, "Text without a font set on this page");
  // at() cannot throw here, because RemoveFont and EndSession clear current_ when they drop its
  // font.
  const Defined& font = defined_.at(current_);
  const Attribute* text = op.Find(Attr::TextData);
  if (!text) return Fail(fault, op.offset, "Text without TextData");
  // Each number is cut to 16 bits. Blank codes pass even when they were never downloaded.
  for (double d : text->value.numbers) {
    const auto code = static_cast<std::uint16_t>(d);
    if (IsBlank(code) || font.downloaded[code]) continue;
    return Fail(fault, op.offset,
                "Text code " + HexCode(code, 4) + " was not downloaded into font " + current_);
  }
  return true;
}

// Called once after the last operator, with the offset the caller wants faults to report.
bool FontTracker::Finish(std::size_t offset, FontFault* fault) {
  if (header_.open) return Fail(fault, offset, "font header of " + header_.name + " not ended");
  if (charOpen_) return Fail(fault, offset, "character download into " + charFont_ + " not ended");
  return true;
}

}  // namespace pxldump
