/*
 * Parses a print job in four stages: the universal exit, PJL lines up to ENTER LANGUAGE, the
 * stream header line, then the binary PCL XL stream up to a closing universal exit. Reader
 * supplies bytes either from memory or from a FILE window, tracks absolute offsets and records the
 * first fault in the caller's Error. ReadStream tokenizes the stream. A value must be followed by
 * its attribute tag, and attributes gather in a pending list until an operator takes them.
 * ReadOperator then validates that operator and its data block, CheckSizes cross-checks sizes, and
 * an optional FontTracker checks fonts. Each operator goes to a sink or into Job::ops, and the
 * Format functions render the result as text.
 */
#include "parse.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "fonts.h"

namespace pxldump {

namespace {

constexpr std::string_view kUniversalExit = "\033%-12345X";
constexpr std::string_view kEnterLanguage = "@PJL ENTER LANGUAGE=PCLXL";
constexpr std::string_view kStreamPrefix = ") HP-PCL XL;";
// The longest PJL line or stream header believed.
constexpr std::size_t kMaxLine = 4096;
// The most PJL header lines believed: a header is a few dozen lines.
constexpr std::size_t kMaxPjlLines = 10000;
// The largest job and data block read; beyond them a job is refused
// rather than held.
constexpr std::size_t kMaxJobBytes = std::size_t{4} << 30;
constexpr std::uint32_t kMaxDataBlock = 64u << 20;
// PointType 3: each point is two sint16 values.
constexpr std::uint32_t kPointBytes = 4;

// The bytes of a job, either all in memory or read from a stream into a
// window that holds only what the element being read needs: the window is
// emptied between elements, so the memory a stream takes is a small constant
// plus its largest data block.
class Reader {
 public:
  // A null in_ selects the in-memory mode; every member below branches on it.
  Reader(std::span<const std::uint8_t> bytes, Error* error) : fixed_(bytes), error_(error) {}
  Reader(std::FILE* in, Error* error) : in_(in), error_(error) {}

  // An absolute offset from the start of the job in both modes, so faults are reported the same
  // way whether the job was read from memory or streamed.
  std::size_t Offset() const { return pos_; }
  // Whether `n` more bytes can be had, reading them in if need be.
  bool Has(std::size_t n) { return Ensure(n); }
  bool AtEnd() { return !Ensure(1); }
  // Callers must first have made a byte available through AtEnd, Has or StartsWith; Peek itself
  // reads nothing.
  std::uint8_t Peek() const { return At(pos_); }
  bool StartsWith(std::string_view s) {
    if (!Ensure(s.size())) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (At(pos_ + i) != static_cast<std::uint8_t>(s[i])) return false;
    }
    return true;
  }
  // Unchecked: every caller has already ensured the skipped bytes exist.
  void Skip(std::size_t n) { pos_ += n; }
  // The `n` bytes at `at`, which were made available.
  std::span<const std::uint8_t> Bytes(std::size_t at, std::size_t n) const {
    // In stream mode `at` must not precede base_, so a span must be taken before the next Release;
    // ReadStream takes it right after ReadOperator and releases only at the top of the next loop.
    return in_ ? std::span<const std::uint8_t>(window_).subspan(at - base_, n) : fixed_.subspan(at, n);
  }
  // Drops what has been read (stream only).
  void Release() {
    // Read bytes are dropped only once at least kReleaseAt of them have piled up; for example,
    // with pos_ - base_ = 70000, all 70000 bytes go and base_ moves to pos_.
    if (!in_ || pos_ - base_ < kReleaseAt) return;
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(pos_ - base_));
    base_ = pos_;
    // A window grown for a large data block, say 64 MiB, is given back once what remains in it is
    // under 1 MiB.
    if (window_.capacity() > kKeepCapacity && window_.size() < kKeepCapacity) window_.shrink_to_fit();
  }
  bool ReadFailed() const { return readError_; }
  bool OverLimit() const { return overLimit_; }

  // Always returns false, so a caller can write `return r.Fail(...)`; the fault is tagged with the
  // number of the operator being read.
  bool Fail(std::size_t at, std::string message) {
    error_->offset = at;
    error_->sequence = sequence_;
    error_->message = std::move(message);
    return false;
  }
  void SetSequence(std::size_t s) { sequence_ = s; }

  // Reads `n` little-endian bytes as an unsigned number.
  bool Unsigned(std::size_t n, std::uint32_t* out, const char* what) {
    if (!Ensure(n)) return Fail(pos_, std::string("truncated ") + what);
    std::uint32_t v = 0;
    // Little-endian: bytes 0x34 0x12 read with n = 2 give 0x1234.
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(At(pos_ + i)) << (8 * i);
    pos_ += n;
    *out = v;
    return true;
  }

  // A line ending in a line feed, returned without it (and without a
  // carriage return before it).
  bool Line(std::string* out, const char* what) {
    const std::size_t start = pos_;
    out->clear();
    while (Ensure(1) && At(pos_) != '\n') {
      // The length is checked before each byte is kept, so an endless line fails instead of
      // growing; the fault is reported at the start of the line.
      if (pos_ - start > kMaxLine) return Fail(start, std::string(what) + " line too long");
      out->push_back(static_cast<char>(At(pos_)));
      ++pos_;
    }
    // Input that ends before a line feed leaves the line truncated.
    if (!Ensure(1)) return Fail(start, std::string("truncated ") + what + " line");
    ++pos_;
    if (!out->empty() && out->back() == '\r') out->pop_back();
    return true;
  }

 private:
  // Stream windows larger than this are given back once drained.
  static constexpr std::size_t kKeepCapacity = 1 << 20;
  // Read bytes are dropped in pieces of at least this size, so that
  // dropping them costs little per byte.
  static constexpr std::size_t kReleaseAt = 1 << 16;

  // In stream mode an absolute offset is turned into a window index by subtracting base_.
  std::uint8_t At(std::size_t at) const { return in_ ? window_[at - base_] : fixed_[at]; }

  bool Ensure(std::size_t n) {
    // In memory pos_ never passes the end, because Skip always follows a successful check.
    if (!in_) return fixed_.size() - pos_ >= n;
    // Reads until at least n bytes lie beyond pos_, or until the input ends or the job limit is
    // reached.
    while (base_ + window_.size() - pos_ < n) {
      if (eof_) return false;
      const std::size_t have = base_ + window_.size();
      if (have >= kMaxJobBytes) {
        overLimit_ = true;
        eof_ = true;
        return false;
      }
      // Each read asks for at least 64 KiB to spread its cost, and never for more than the job
      // limit leaves. Example: n = 4 with 1 byte buffered reads 65536 bytes, while a 10 MiB data
      // block with 100 bytes buffered reads 10 MiB minus 100.
      const std::size_t want = std::min<std::size_t>(std::max<std::size_t>(n - (have - pos_), 65536),
                                                     kMaxJobBytes - have);
      const std::size_t old = window_.size();
      window_.resize(old + want);
      const std::size_t got = std::fread(window_.data() + old, 1, want, in_);
      window_.resize(old + got);
      // A short read ends all further reading; ferror tells a failed read from a plain end of
      // input.
      if (got < want) {
        eof_ = true;
        readError_ = std::ferror(in_) != 0;
      }
    }
    return true;
  }

  std::span<const std::uint8_t> fixed_;
  std::FILE* in_ = nullptr;
  std::vector<std::uint8_t> window_;
  std::size_t base_ = 0;  // stream offset of window_[0]
  bool eof_ = false;
  bool readError_ = false;
  bool overLimit_ = false;
  Error* error_;
  std::size_t pos_ = 0;
  std::size_t sequence_ = 0;
};

// Fixed width with leading zeros: Hex(0x1A, 8) gives "0000001A". Digits above the width are
// dropped, so Hex(0x123, 2) gives "23".
std::string Hex(std::size_t v, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kDigits[v & 15];
  return s;
}

// Float elements reinterpret the 32 raw bits; signed elements take the low 16 bits, so raw 0xFFFF
// gives -1.
double Element(const pxl::TypeInfo& t, std::uint32_t raw) {
  if (t.isFloat) return std::bit_cast<float>(raw);
  if (t.isSigned) return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
  return raw;
}

// A value after its type tag.
bool ReadValue(Reader& r, const pxl::TypeInfo& t, Value* v) {
  v->type = t.tag;
  std::uint32_t count = t.elements;
  // A type with zero elements is an array whose length comes before its elements.
  if (t.elements == 0) {
    // Arrays carry their length as a complete ubyte or uint16 value.
    const std::size_t at = r.Offset();
    if (r.AtEnd()) return r.Fail(at, "truncated array length");
    const std::uint8_t lengthTag = r.Peek();
    r.Skip(1);
    if (lengthTag == static_cast<std::uint8_t>(pxl::Type::UInt16)) {
      if (!r.Unsigned(2, &count, "array length")) return false;
    } else if (lengthTag == static_cast<std::uint8_t>(pxl::Type::UByte)) {
      if (!r.Unsigned(1, &count, "array length")) return false;
    } else {
      return r.Fail(at, "array length of type 0x" + Hex(lengthTag, 2));
    }
    // The whole array must be available before anything is reserved, so a length of 65535 with no
    // bytes behind it fails without allocating.
    if (!r.Has(static_cast<std::size_t>(count) * t.elementSize)) {
      return r.Fail(r.Offset(), std::string("truncated ") + std::string(t.name) + " of " +
                                    std::to_string(count) + " elements");
    }
  }
  v->numbers.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t raw = 0;
    if (!r.Unsigned(t.elementSize, &raw, "value")) return false;
    v->numbers.push_back(Element(t, raw));
  }
  return true;
}

// The cross-checks in this function need the whole operator: its attributes and its data block
// size.
bool CheckSizes(Reader& r, const Operator& op) {
  const std::size_t at = op.offset;
  switch (op.info->tag) {
    case pxl::Op::ReadFontHeader:
      if (op.Number(pxl::Attr::FontHeaderLength) != (op.hasData ? op.dataSize : 0)) {
        return r.Fail(at, "FontHeaderLength differs from the data block");
      }
      break;
    case pxl::Op::ReadChar:
      if (op.Number(pxl::Attr::CharDataSize) != (op.hasData ? op.dataSize : 0)) {
        return r.Fail(at, "CharDataSize differs from the data block");
      }
      break;
    case pxl::Op::Text: {
      const Attribute* text = op.Find(pxl::Attr::TextData);
      const std::size_t count = text ? text->value.numbers.size() : 0;
      // Spacing arrays need one entry per character; for example, a TextData of 5 with an
      // XSpacingData of 4 fails at the XSpacingData attribute.
      for (pxl::Attr spacing : {pxl::Attr::XSpacingData, pxl::Attr::YSpacingData}) {
        const Attribute* a = op.Find(spacing);
        if (a && a->value.numbers.size() != count) {
          return r.Fail(a->offset, std::string(pxl::FindAttr(static_cast<std::uint8_t>(spacing))->name) + " of " +
                                       std::to_string(a->value.numbers.size()) + " for " + std::to_string(count) +
                                       " characters");
        }
      }
      break;
    }
    case pxl::Op::LinePath:
    case pxl::Op::BezierPath:
      if (op.Find(pxl::Attr::NumberOfPoints)) {
        if (op.Number(pxl::Attr::PointType) != 3) return r.Fail(at, "point list without PointType 3");
        // Each PointType 3 point takes 4 bytes, so NumberOfPoints 10 requires a 40-byte data
        // block.
        if (!op.hasData || op.dataSize != op.Number(pxl::Attr::NumberOfPoints) * kPointBytes) {
          return r.Fail(at, "point data differs from NumberOfPoints");
        }
      } else if (!op.Find(pxl::Attr::EndPoint)) {
        return r.Fail(at, "path operator without EndPoint or NumberOfPoints");
      }
      break;
    default:
      break;
  }
  return true;
}

bool ReadOperator(Reader& r, const pxl::OpInfo& info, std::vector<Attribute>* pending, std::size_t sequence,
                  Operator* read) {
  Operator& op = *read;
  op = Operator{};
  op.info = &info;
  // The operator tag has already been skipped, so its offset is one byte back.
  op.offset = r.Offset() - 1;
  op.sequence = sequence;
  // Each pending attribute must be allowed for this operator and may appear only once; the pending
  // list is then cleared so the next operator starts with none.
  for (const Attribute& a : *pending) {
    if (!pxl::OpAllows(info, a.id)) {
      return r.Fail(a.offset, std::string(pxl::FindAttr(static_cast<std::uint8_t>(a.id))->name) +
                                  " is not an attribute of " + std::string(info.name));
    }
    for (const Attribute& b : op.attrs) {
      if (b.id == a.id) return r.Fail(a.offset, "attribute given twice");
    }
    op.attrs.push_back(a);
  }
  pending->clear();
  const bool takesData = info.data == pxl::Data::Always ||
                         (info.data == pxl::Data::WithPoints && op.Find(pxl::Attr::NumberOfPoints));
  // A data block is consumed only when the operator takes data and a data tag actually follows;
  // any other byte is left for the next loop.
  if (takesData && !r.AtEnd() && (r.Peek() == pxl::kDataShort || r.Peek() == pxl::kDataLong)) {
    const bool isShort = r.Peek() == pxl::kDataShort;
    r.Skip(1);
    std::uint32_t n = 0;
    if (!r.Unsigned(isShort ? 1 : 4, &n, "data length")) return false;
    // The long form is only valid for lengths the short form cannot hold. Offset() - 5 points at
    // the data tag: one tag byte plus four length bytes.
    if (!isShort && n <= pxl::kShortDataMax) {
      return r.Fail(r.Offset() - 5, "data block of " + std::to_string(n) + " bytes in the long form");
    }
    // Only the short form can reach this line with zero, because a zero long length already failed
    // above; Offset() - 2 points at its tag.
    if (n == 0) return r.Fail(r.Offset() - 2, "empty data block");
    // Lengths over the limit can only come from the long form, so Offset() - 5 again points at the
    // tag.
    if (n > kMaxDataBlock) {
      return r.Fail(r.Offset() - 5, "data block of " + std::to_string(n) + " bytes is over the limit of " +
                                         std::to_string(kMaxDataBlock) + " bytes");
    }
    // The block is made available before it is skipped, so that Bytes can return it for the font
    // check.
    if (!r.Has(n)) return r.Fail(r.Offset(), "truncated data block of " + std::to_string(n) + " bytes");
    op.hasData = true;
    op.dataSize = n;
    op.dataOffset = r.Offset();
    r.Skip(n);
  }
  return CheckSizes(r, op);
}

// Reads the binary stream; each operator goes to `sink`, or without one
// into the job.
bool ReadStream(Reader& r, Job* job, FontTracker* fonts, const OperatorSink* sink) {
  std::vector<Attribute> pending;
  FontFault fault;
  bool haveValue = false;
  Value value{};
  std::size_t valueOffset = 0;
  std::size_t count = 0;
  Operator op{};
  for (;;) {
    // The previous operator's data span is no longer needed once its font check has run, so read
    // bytes can be dropped here.
    r.Release();
    // Faults in the values and attributes that come before an operator carry that operator's
    // number.
    r.SetSequence(count + 1);
    if (r.AtEnd()) return r.Fail(r.Offset(), "stream does not end with the universal exit");
    const std::size_t at = r.Offset();
    const std::uint8_t tag = r.Peek();
    // The universal exit is tested before the byte is treated as a tag; anything still pending at
    // that point is an error.
    if (r.StartsWith(kUniversalExit)) {
      if (haveValue || !pending.empty()) return r.Fail(at, "attributes without their operator");
      if (fonts && !fonts->Finish(at, &fault)) return r.Fail(fault.offset, fault.message);
      r.Skip(kUniversalExit.size());
      if (!r.AtEnd()) return r.Fail(r.Offset(), "bytes after the closing universal exit");
      return true;
    }
    r.Skip(1);
    if (const pxl::TypeInfo* t = pxl::FindType(tag)) {
      // Two values in a row: the first value never received its attribute.
      if (haveValue) return r.Fail(valueOffset, "value without its attribute");
      value = Value{};
      if (!ReadValue(r, *t, &value)) return false;
      haveValue = true;
      valueOffset = at;
    } else if (tag == pxl::kAttrTag) {
      if (!haveValue) return r.Fail(at, "attribute without a value");
      std::uint32_t id = 0;
      if (!r.Unsigned(1, &id, "attribute identifier")) return false;
      const pxl::AttrInfo* a = pxl::FindAttr(static_cast<std::uint8_t>(id));
      if (!a) return r.Fail(at, "unknown attribute 0x" + Hex(id, 2));
      if (!pxl::AttrAllows(*a, value.type)) {
        return r.Fail(valueOffset, std::string(a->name) + " given as " +
                                       std::string(pxl::FindType(static_cast<std::uint8_t>(value.type))->name));
      }
      // The value is moved into the pending list, and haveValue is cleared so the next element can
      // be a new value.
      pending.push_back(Attribute{a->id, std::move(value), valueOffset});
      haveValue = false;
    } else if (tag == pxl::kDataShort || tag == pxl::kDataLong) {
      return r.Fail(at, "data block without its operator");
    } else if (const pxl::OpInfo* o = pxl::FindOp(tag)) {
      if (haveValue) return r.Fail(valueOffset, "value without its attribute");
      // The count goes up only for operators, so sequence numbers run 1, 2, 3, and so on over
      // operators alone.
      if (!ReadOperator(r, *o, &pending, ++count, &op)) return false;
      const auto data = op.hasData ? r.Bytes(op.dataOffset, op.dataSize) : std::span<const std::uint8_t>();
      if (fonts && !fonts->Check(op, data, &fault)) return r.Fail(fault.offset, fault.message);
      // With a sink, op is reused for each operator and nothing is kept; without one, every
      // operator is stored in the job.
      if (sink) {
        (*sink)(op);
      } else {
        job->ops.push_back(std::move(op));
      }
    } else {
      return r.Fail(at, "unknown tag 0x" + Hex(tag, 2));
    }
  }
}

std::string Number(const pxl::TypeInfo& t, double v) {
  // Integers are printed without a fraction; floats use %.9g, which is enough digits to print a
  // float exactly.
  if (!t.isFloat) return std::to_string(static_cast<long long>(v));
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

}  // namespace

const Attribute* Operator::Find(pxl::Attr id) const {
  // Linear search; ReadOperator refuses duplicate attributes, so the first match is the only one.
  for (const Attribute& a : attrs) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

double Operator::Number(pxl::Attr id, double otherwise) const {
  const Attribute* a = Find(id);
  // The fallback is used both when the attribute is absent and when it is an empty array.
  return a && !a->value.numbers.empty() ? a->value.numbers[0] : otherwise;
}

std::string Operator::Text(pxl::Attr id) const {
  std::string s;
  if (const Attribute* a = Find(id)) {
    // Each number is narrowed to a single char, which fits the byte arrays it is used with.
    for (double d : a->value.numbers) s.push_back(static_cast<char>(static_cast<int>(d)));
  }
  return s;
}

std::vector<std::string> Job::OpNames() const {
  std::vector<std::string> names;
  for (const Operator& op : ops) names.emplace_back(op.info->name);
  return names;
}

// The pointers point into ops and are valid only while ops is not changed.
std::vector<const Operator*> Job::All(pxl::Op tag) const {
  std::vector<const Operator*> found;
  for (const Operator& op : ops) {
    if (op.info->tag == tag) found.push_back(&op);
  }
  return found;
}

namespace {

bool ReadJob(Reader& r, Job* job, const ParseOptions& options, const OperatorSink* sink) {
  if (!r.StartsWith(kUniversalExit)) return r.Fail(0, "the job does not start with the universal exit");
  r.Skip(kUniversalExit.size());
  // A job without pages is the universal exit alone.
  if (r.AtEnd()) return true;
  for (;;) {
    r.Release();
    if (r.AtEnd()) return r.Fail(r.Offset(), "PJL header without ENTER LANGUAGE");
    // Checked before the next line is read, so at most kMaxPjlLines lines are ever stored.
    if (job->pjl.size() == kMaxPjlLines) {
      return r.Fail(r.Offset(), "more than " + std::to_string(kMaxPjlLines) + " PJL lines");
    }
    if (!r.StartsWith("@PJL")) return r.Fail(r.Offset(), "PJL line expected");
    std::string line;
    if (!r.Line(&line, "PJL")) return false;
    for (char c : line) {
      // The fault is reported at the line feed that ends the line, not at the control character
      // itself.
      if (static_cast<unsigned char>(c) < 0x20) return r.Fail(r.Offset() - 1, "control character in a PJL line");
    }
    job->pjl.push_back(line);
    // The whole line must match exactly, after the carriage return has been stripped.
    if (line == kEnterLanguage) break;
  }
  const std::size_t headerAt = r.Offset();
  if (!r.StartsWith(kStreamPrefix)) return r.Fail(headerAt, "no PCL XL stream header");
  if (!r.Line(&job->streamHeader, "stream header")) return false;
  job->hasStream = true;
  std::optional<FontTracker> fonts;
  if (options.checkFonts) fonts.emplace();
  const bool ok = ReadStream(r, job, fonts ? &*fonts : nullptr, sink);
  // The fonts are kept even when the stream fails, so the fonts defined before the fault still
  // reach the job.
  if (fonts) job->fonts = fonts->TakeFonts();
  return ok;
}

}  // namespace

bool ParseJob(std::span<const std::uint8_t> bytes, Job* job, Error* error, const ParseOptions& options) {
  *job = Job{};
  *error = Error{};
  Reader r(bytes, error);
  return ReadJob(r, job, options, nullptr);
}

bool ParseJobStream(std::FILE* in, Job* job, Error* error, const OperatorSink& sink, const ParseOptions& options) {
  *job = Job{};
  *error = Error{};
  Reader r(in, error);
  const bool ok = ReadJob(r, job, options, sink ? &sink : nullptr);
  // A read failure or the job limit replaces the parser's message, such as "truncated ...", which
  // would otherwise blame the job; the offset becomes the point where reading stopped.
  if (!ok && r.ReadFailed()) {
    error->offset = r.Offset();
    error->message = std::string("cannot read the job: ") + std::strerror(errno);
  } else if (!ok && r.OverLimit()) {
    error->offset = r.Offset();
    error->message = "the job is over the limit of " + std::to_string(kMaxJobBytes) + " bytes";
  }
  return ok;
}

// Output example: "3 @0000001A" followed by the operator name and its attributes. Byte arrays made
// only of printable characters other than a double quote are shown as quoted text. Other arrays of
// more than 16 elements show only their length, single values follow a space, and fixed
// multi-element values go in parentheses.
std::string FormatOperator(const Operator& op) {
  std::string s = std::to_string(op.sequence) + " @" + Hex(op.offset, 8) + " " + std::string(op.info->name);
  for (const Attribute& a : op.attrs) {
    const pxl::TypeInfo& t = *pxl::FindType(static_cast<std::uint8_t>(a.value.type));
    s += " " + std::string(pxl::FindAttr(static_cast<std::uint8_t>(a.id))->name) + "=" + std::string(t.name);
    if (t.elements == 0) {
      s += "[" + std::to_string(a.value.numbers.size()) + "]";
      bool printable = t.tag == pxl::Type::UByteArray;
      for (double d : a.value.numbers) printable = printable && d >= 0x20 && d < 0x7F && d != '"';
      if (printable) {
        s += " \"";
        for (double d : a.value.numbers) s.push_back(static_cast<char>(static_cast<int>(d)));
        s += "\"";
        continue;
      }
      if (a.value.numbers.size() > 16) continue;
    }
    s += t.elements == 1 ? " " : " (";
    for (std::size_t i = 0; i < a.value.numbers.size(); ++i) {
      if (i) s += ", ";
      s += Number(t, a.value.numbers[i]);
    }
    if (t.elements != 1) s += ")";
  }
  if (op.hasData) s += " data " + std::to_string(op.dataSize) + " bytes";
  return s;
}

std::string FormatFont(const Font& font) {
  std::string s = "FONT \"" + font.name + "\" " + (font.type == FontType::TrueType ? "TrueType" : "bitmap") + " " +
                  std::to_string(font.characters) + " of " + std::to_string(font.declared) + " characters";
  if (font.components) s += ", " + std::to_string(font.components) + " components";
  // A font still present when the stream ended is marked "not removed".
  if (!font.removed) s += ", not removed";
  return s;
}

std::string FormatJob(const Job& job) {
  std::string s = "UEL\n";
  for (const std::string& line : job.pjl) s += "PJL " + line + "\n";
  if (job.hasStream) {
    s += "STREAM " + job.streamHeader + "\n";
    for (const Operator& op : job.ops) s += FormatOperator(op) + "\n";
    for (const Font& font : job.fonts) s += FormatFont(font) + "\n";
    s += "UEL\n";
  }
  return s;
}

std::string FormatError(const Error& error) {
  std::string s = "offset " + std::to_string(error.offset) + " (0x" + Hex(error.offset, 8) + ")";
  // Sequence 0 means the fault came before the first operator was reached, which includes faults
  // in the PJL lines and the stream header.
  if (error.sequence) s += ", operator " + std::to_string(error.sequence);
  return s + ": " + error.message;
}

}  // namespace pxldump
