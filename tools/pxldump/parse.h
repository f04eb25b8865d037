// Reading a print job file: the universal exit, the PJL header lines, the
// PCL XL stream header and the binary stream, operator by operator, checked
// against the same tag tables the renderer writes with.
#pragma once

#include <cstddef>
#include <cstdint>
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

struct Job {
  std::vector<std::string> pjl;  // header lines without their line end
  bool hasStream = false;
  std::string streamHeader;      // without its line end
  std::vector<Operator> ops;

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

// Parses a whole job. FALSE with `error` filled when the bytes are not a
// well-formed job: unknown tags, values or data cut short, a value without its
// attribute, an attribute or type an operator does not take, a data block
// without its operator, sizes that disagree with the block, a stream that
// does not end with the universal exit, or bytes after it.
bool ParseJob(std::span<const std::uint8_t> bytes, Job* job, Error* error);

// One line per operator: sequence, offset, name, attributes, data size.
std::string FormatOperator(const Operator& op);
// The whole job as pxldump prints it.
std::string FormatJob(const Job& job);
std::string FormatError(const Error& error);

}  // namespace pxldump
