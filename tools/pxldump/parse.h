// Reading a print job file: the universal exit, the PJL header lines, the
// PCL XL stream header and the binary stream, operator by operator, checked
// against the same tag tables the renderer writes with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pxl_tags.h"

namespace pxldump {

struct Value {
  pxl::Type type;
  std::vector<double> numbers;  // every element, in wire order (empty arrays stay empty)
};

struct Attribute {
  pxl::Attr id;
  Value value;
  std::size_t offset;  // of the value's type tag
};

struct Operator {
  const pxl::OpInfo* info;
  std::size_t offset;     // of the operator tag
  std::size_t sequence;   // 1 for the first operator of the stream
  std::vector<Attribute> attrs;
  bool hasData;
  std::uint32_t dataSize;
  std::size_t dataOffset;  // of the first data byte

  const Attribute* Find(pxl::Attr id) const;
  // The attribute's first number; `otherwise` when it is absent.
  double Number(pxl::Attr id, double otherwise = -1) const;
  std::string Text(pxl::Attr id) const;  // a ubyte_array as text
};

enum class FontType { Bitmap, TrueType };

// One font defined in the stream (a name defined again after its removal is
// a second font).
struct Font {
  std::string name;
  FontType type;
  std::uint16_t declared;   // the character count of its header
  std::size_t characters;   // distinct codes downloaded into it
  std::size_t components;   // TrueType component glyphs sent with code 0xFFFF
  std::size_t offset;       // of its BeginFontHeader
  bool removed;
};

struct Job {
  std::vector<std::string> pjl;  // header lines without their line end
  bool hasStream = false;
  std::string streamHeader;      // without its line end
  std::vector<Operator> ops;
  std::vector<Font> fonts;       // in order of definition

  // The names of the operators in order, e.g. for comparing sequences.
  std::vector<std::string> OpNames() const;
  // The operators with this tag.
  std::vector<const Operator*> All(pxl::Op op) const;
};

struct Error {
  std::size_t offset = 0;
  std::size_t sequence = 0;  // the operator being read; 0 outside the stream
  std::string message;
};

struct ParseOptions {
  // Check the downloaded fonts and the text drawn with them (below). Tests of
  // single operators turn this off to read operators out of context.
  bool checkFonts = true;
};

// Parses a whole job. FALSE with `error` filled when the bytes are not a
// well-formed job: unknown tags, values or data cut short, a value without its
// attribute, an attribute or type an operator does not take, a data block
// without its operator, sizes that disagree with the block (text spacing
// arrays included), a stream that does not end with the universal exit, or
// bytes after it. Beyond belief and refused: more than 10,000 PJL lines, a
// line over 4 KiB, a data block over 64 MiB.
//
// With `checkFonts`, also: a font header (BeginFontHeader with FontFormat 0,
// ReadFontHeader pieces, EndFontHeader) must be complete and well formed: the
// 8-byte descriptor of a bitmap (technology 254) or TrueType (technology 1)
// font, then segments that walk exactly to the closing null segment: "BR"
// (resolution) in bitmap fonts, "GT" (TrueType offset table, table directory
// and tables, each inside the segment with a matching checksum; 'maxp' agrees
// with the character count) and "GC" in TrueType fonts. A font name is
// defined once until RemoveFont removes it (or EndSession ends every font);
// characters go only into a font whose header has ended, with a character
// header that agrees with the font and with the data size; SetFont and
// RemoveFont name a defined font; nothing but ReadFontHeader or ReadChar
// comes between a Begin and its End; and every code of a Text operator was
// downloaded into the font of the page's last SetFont (TrueType component
// glyphs, code 0xFFFF, do not count as a code downloaded). The space
// character 0x20 is the one code accepted without a download, since a blank
// character has no glyph to send.
bool ParseJob(std::span<const std::uint8_t> bytes, Job* job, Error* error, const ParseOptions& options = {});

// Receives each operator of a stream as it is read and checked; the
// operator and its data are gone after the call.
using OperatorSink = std::function<void(const Operator&)>;

// Parses a job read from `in` as a stream, with the checks of ParseJob. The
// operators go to `sink` and are not kept in `job`; the memory taken is a
// small constant plus the largest data block. Data blocks over 64 MiB and
// jobs over 4 GiB are refused, as is a job the stream fails to deliver.
bool ParseJobStream(std::FILE* in, Job* job, Error* error, const OperatorSink& sink,
                    const ParseOptions& options = {});

// One line per operator: sequence, offset, name, attributes, data size.
std::string FormatOperator(const Operator& op);
// The one-line summary of a font: name, type and characters.
std::string FormatFont(const Font& font);
// The whole job as pxldump prints it, fonts after the operators.
std::string FormatJob(const Job& job);
std::string FormatError(const Error& error);

}  // namespace pxldump
