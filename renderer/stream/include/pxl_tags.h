// The PCL XL tags this renderer writes: data types, attribute identifiers and
// operators, each with its name and what it may carry. The stream writer and
// the stream dump both read these tables, so a name or an allowed type can
// never differ between the two. Header-only; no dependency on the renderer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pxl {

// Data type tags (binding: binary, low byte first).
enum class Type : uint8_t {
  // Each value is the tag byte written ahead of a value's bytes. FindType knows only tags that
  // have a kTypes row, and TablesAreConsistent fails the build if any type tag is also an operator
  // tag.
  UByte = 0xC0,
  UInt16 = 0xC1,
  UInt32 = 0xC2,
  SInt16 = 0xC3,
  Real32 = 0xC5,
  UByteArray = 0xC8,
  UInt16Array = 0xC9,
  SInt16Array = 0xCB,
  UInt16XY = 0xD1,
  SInt16XY = 0xD3,
  Real32XY = 0xD5,
  // A box is four sint16 values, left, top, right and bottom in the order PutSInt16Box takes them,
  // so its payload after the tag is 4 × 2 = 8 bytes.
  SInt16Box = 0xE3,
};

// Tags that are neither a value nor an operator.
constexpr uint8_t kAttrTag = 0xF8;    // one-byte attribute identifier follows
// TablesAreConsistent rejects an operator whose tag equals kAttrTag, kDataLong or kDataShort, so a
// reader can tell these markers from operators by the byte alone.
constexpr uint8_t kDataLong = 0xFA;   // four-byte embedded data length follows
// With kShortDataMax at 254, a 254-byte block takes this short form with one length byte, while a
// 255-byte block needs kDataLong and four length bytes.
constexpr uint8_t kDataShort = 0xFB;  // one-byte embedded data length follows
// The longest embedded block announced with the one-byte length.
constexpr uint32_t kShortDataMax = 254;

// Describes one data type so that writer and dump size it the same way. A fixed value's payload is
// elementSize × elements bytes, e.g. real32_xy is 4 × 2 = 8. An array carries its element count
// first and then count × elementSize bytes.
struct TypeInfo {
  Type tag;
  std::string_view name;
  uint8_t elementSize;  // bytes per element
  uint8_t elements;     // elements per value; 0 for arrays (count comes first)
  // isFloat and isSigned tell a reader how to interpret the element bytes; both real32 rows set
  // both, and no unsigned row is a float.
  bool isFloat;
  bool isSigned;
};

// Row order carries no meaning because every lookup scans linearly. TablesAreConsistent rejects
// two rows sharing a tag or a name, so each tag and each name maps to one row.
constexpr std::array kTypes = {
    TypeInfo{Type::UByte, "ubyte", 1, 1, false, false},
    TypeInfo{Type::UInt16, "uint16", 2, 1, false, false},
    TypeInfo{Type::UInt32, "uint32", 4, 1, false, false},
    TypeInfo{Type::SInt16, "sint16", 2, 1, false, true},
    TypeInfo{Type::Real32, "real32", 4, 1, true, true},
    TypeInfo{Type::UByteArray, "ubyte_array", 1, 0, false, false},
    TypeInfo{Type::UInt16Array, "uint16_array", 2, 0, false, false},
    TypeInfo{Type::SInt16Array, "sint16_array", 2, 0, false, true},
    TypeInfo{Type::UInt16XY, "uint16_xy", 2, 2, false, false},
    TypeInfo{Type::SInt16XY, "sint16_xy", 2, 2, false, true},
    TypeInfo{Type::Real32XY, "real32_xy", 4, 2, true, true},
    TypeInfo{Type::SInt16Box, "sint16_box", 2, 4, false, true},
};
// Pins the row count at 12, one row per Type enumerator; a row added or removed must be matched by
// editing this count.
static_assert(kTypes.size() == 12);

// Each value is the identifier byte written after kAttrTag, which itself follows the attribute's
// value. FindAttr only knows identifiers with a kAttrs row, and an operator listing an identifier
// without a row fails the build.
enum class Attr : uint8_t {
  PaletteDepth = 0x02,
  ColorSpace = 0x03,
  NullBrush = 0x04,
  NullPen = 0x05,
  PaletteData = 0x06,
  PatternSelectID = 0x08,
  GrayLevel = 0x09,
  // MediaSize goes out either as a ubyte holding one of the kMediaSize constants or as a
  // ubyte_array naming the paper, the two types its kAttrs row allows.
  MediaSize = 0x25,
  MediaSource = 0x26,
  MediaType = 0x27,
  Orientation = 0x28,
  PageOrigin = 0x2A,
  PageScale = 0x2B,
  ROP3 = 0x2C,
  // Accepts a uint16_xy or a real32_xy pair; its unit comes separately in CustomMediaSizeUnits,
  // which takes the kMeasure constants.
  CustomMediaSize = 0x2F,
  CustomMediaSizeUnits = 0x30,
  PageCopies = 0x31,
  BoundingBox = 0x42,
  EndPoint = 0x45,
  FillMode = 0x46,
  LineCapStyle = 0x47,
  LineJoinStyle = 0x48,
  MiterLength = 0x49,
  LineDashStyle = 0x4A,
  PenWidth = 0x4B,
  Point = 0x4C,
  NumberOfPoints = 0x4D,
  SolidLine = 0x4E,
  PointType = 0x50,
  ControlPoint1 = 0x51,
  ControlPoint2 = 0x52,
  ClipRegion = 0x53,
  ClipMode = 0x54,
  ColorDepth = 0x62,
  BlockHeight = 0x63,
  ColorMapping = 0x64,
  CompressMode = 0x65,
  DestinationSize = 0x67,
  PatternPersistence = 0x68,
  PatternDefineID = 0x69,
  SourceHeight = 0x6B,
  SourceWidth = 0x6C,
  StartLine = 0x6D,
  CommentData = 0x81,
  DataOrg = 0x82,
  Measure = 0x86,
  SourceType = 0x88,
  UnitsPerMeasure = 0x89,
  ErrorReport = 0x8F,
  CharAngle = 0xA1,
  CharCode = 0xA2,
  CharDataSize = 0xA3,
  CharScale = 0xA4,
  CharShear = 0xA5,
  CharSize = 0xA6,
  FontHeaderLength = 0xA7,
  FontName = 0xA8,
  FontFormat = 0xA9,
  SymbolSet = 0xAA,
  // TextData may be a ubyte_array or a uint16_array, and EmitText takes WORD codes. XSpacingData
  // and YSpacingData are listed on Text but may be left out, since emit.h allows NULL advances.
  TextData = 0xAB,
  XSpacingData = 0xAF,
  YSpacingData = 0xB0,
  CharBoldValue = 0xB1,
};

// type is the type the emitters write, and altType is a second type a reader accepts. Holding the
// same type again when there is no second one keeps AttrAllows a plain two-way comparison with no
// unset value.
struct AttrInfo {
  Attr id;
  std::string_view name;
  Type type;       // the type the attribute is written with
  Type altType;    // a second allowed type, or the same type again
};

// The three-argument form copies `type` into altType, so a single-type row such as PenWidth allows
// only uint16.
constexpr AttrInfo A(Attr id, std::string_view name, Type type) { return {id, name, type, type}; }
constexpr AttrInfo A(Attr id, std::string_view name, Type type, Type alt) { return {id, name, type, alt}; }

// Each row's type and altType must have a kTypes row, and no two rows may share an identifier or a
// name; TablesAreConsistent checks both at compile time.
constexpr std::array kAttrs = {
    A(Attr::PaletteDepth, "PaletteDepth", Type::UByte),
    A(Attr::ColorSpace, "ColorSpace", Type::UByte),
    A(Attr::NullBrush, "NullBrush", Type::UByte),
    A(Attr::NullPen, "NullPen", Type::UByte),
    A(Attr::PaletteData, "PaletteData", Type::UByteArray),
    A(Attr::PatternSelectID, "PatternSelectID", Type::SInt16),
    A(Attr::GrayLevel, "GrayLevel", Type::UByte),
    A(Attr::MediaSize, "MediaSize", Type::UByte, Type::UByteArray),
    A(Attr::MediaSource, "MediaSource", Type::UByte),
    A(Attr::MediaType, "MediaType", Type::UByte),
    A(Attr::Orientation, "Orientation", Type::UByte),
    A(Attr::PageOrigin, "PageOrigin", Type::SInt16XY),
    A(Attr::PageScale, "PageScale", Type::Real32XY),
    A(Attr::ROP3, "ROP3", Type::UByte),
    A(Attr::CustomMediaSize, "CustomMediaSize", Type::UInt16XY, Type::Real32XY),
    A(Attr::CustomMediaSizeUnits, "CustomMediaSizeUnits", Type::UByte),
    A(Attr::PageCopies, "PageCopies", Type::UInt16),
    A(Attr::BoundingBox, "BoundingBox", Type::SInt16Box),
    A(Attr::EndPoint, "EndPoint", Type::SInt16XY),
    A(Attr::FillMode, "FillMode", Type::UByte),
    A(Attr::LineCapStyle, "LineCapStyle", Type::UByte),
    A(Attr::LineJoinStyle, "LineJoinStyle", Type::UByte),
    A(Attr::MiterLength, "MiterLength", Type::UByte),
    A(Attr::LineDashStyle, "LineDashStyle", Type::SInt16Array),
    A(Attr::PenWidth, "PenWidth", Type::UInt16),
    A(Attr::Point, "Point", Type::SInt16XY),
    A(Attr::NumberOfPoints, "NumberOfPoints", Type::UInt16),
    A(Attr::SolidLine, "SolidLine", Type::UByte),
    A(Attr::PointType, "PointType", Type::UByte),
    A(Attr::ControlPoint1, "ControlPoint1", Type::SInt16XY),
    A(Attr::ControlPoint2, "ControlPoint2", Type::SInt16XY),
    A(Attr::ClipRegion, "ClipRegion", Type::UByte),
    A(Attr::ClipMode, "ClipMode", Type::UByte),
    A(Attr::ColorDepth, "ColorDepth", Type::UByte),
    A(Attr::BlockHeight, "BlockHeight", Type::UInt16),
    A(Attr::ColorMapping, "ColorMapping", Type::UByte),
    A(Attr::CompressMode, "CompressMode", Type::UByte),
    A(Attr::DestinationSize, "DestinationSize", Type::UInt16XY),
    A(Attr::PatternPersistence, "PatternPersistence", Type::UByte),
    A(Attr::PatternDefineID, "PatternDefineID", Type::SInt16),
    A(Attr::SourceHeight, "SourceHeight", Type::UInt16),
    A(Attr::SourceWidth, "SourceWidth", Type::UInt16),
    A(Attr::StartLine, "StartLine", Type::UInt16),
    A(Attr::CommentData, "CommentData", Type::UByteArray),
    A(Attr::DataOrg, "DataOrg", Type::UByte),
    A(Attr::Measure, "Measure", Type::UByte),
    A(Attr::SourceType, "SourceType", Type::UByte),
    A(Attr::UnitsPerMeasure, "UnitsPerMeasure", Type::UInt16XY),
    A(Attr::ErrorReport, "ErrorReport", Type::UByte),
    A(Attr::CharAngle, "CharAngle", Type::SInt16),
    A(Attr::CharCode, "CharCode", Type::UInt16),
    A(Attr::CharDataSize, "CharDataSize", Type::UInt32),
    A(Attr::CharScale, "CharScale", Type::Real32XY),
    A(Attr::CharShear, "CharShear", Type::Real32XY),
    A(Attr::CharSize, "CharSize", Type::Real32),
    A(Attr::FontHeaderLength, "FontHeaderLength", Type::UInt16),
    A(Attr::FontName, "FontName", Type::UByteArray),
    A(Attr::FontFormat, "FontFormat", Type::UByte),
    A(Attr::SymbolSet, "SymbolSet", Type::UInt16),
    A(Attr::TextData, "TextData", Type::UByteArray, Type::UInt16Array),
    A(Attr::XSpacingData, "XSpacingData", Type::SInt16Array),
    A(Attr::YSpacingData, "YSpacingData", Type::SInt16Array),
    A(Attr::CharBoldValue, "CharBoldValue", Type::Real32),
};
// 63 rows, one per Attr enumerator; edit this count together with the enumeration and the table.
static_assert(kAttrs.size() == 63);

// Each value is the operator tag byte, which on the wire comes after all of the operator's
// attributes and before any data block. The tags must differ from every type tag and from the
// three marker tags.
enum class Op : uint8_t {
  BeginSession = 0x41,
  EndSession = 0x42,
  BeginPage = 0x43,
  EndPage = 0x44,
  Comment = 0x47,
  OpenDataSource = 0x48,
  CloseDataSource = 0x49,
  BeginFontHeader = 0x4F,
  ReadFontHeader = 0x50,
  EndFontHeader = 0x51,
  BeginChar = 0x52,
  ReadChar = 0x53,
  EndChar = 0x54,
  RemoveFont = 0x55,
  SetClipReplace = 0x62,
  SetBrushSource = 0x63,
  SetCharAngle = 0x64,
  SetCharScale = 0x65,
  SetCharShear = 0x66,
  SetClipRectangle = 0x68,
  SetClipToPage = 0x69,
  SetColorSpace = 0x6A,
  SetCursor = 0x6B,
  SetFillMode = 0x6E,
  SetFont = 0x6F,
  SetLineDash = 0x70,
  SetLineCap = 0x71,
  SetLineJoin = 0x72,
  SetMiterLimit = 0x73,
  SetPageDefaultCTM = 0x74,
  SetPageOrigin = 0x75,
  SetPageScale = 0x77,
  SetPenSource = 0x79,
  SetPenWidth = 0x7A,
  SetROP = 0x7B,
  SetCharBoldValue = 0x7D,
  SetClipMode = 0x7F,
  CloseSubPath = 0x84,
  NewPath = 0x85,
  PaintPath = 0x86,
  BezierPath = 0x93,
  LinePath = 0x9B,
  Rectangle = 0xA0,
  RectanglePath = 0xA1,
  Text = 0xA8,
  BeginImage = 0xB0,
  ReadImage = 0xB1,
  EndImage = 0xB2,
  BeginRastPattern = 0xB3,
  ReadRastPattern = 0xB4,
  EndRastPattern = 0xB5,
};

// When an operator is followed by an embedded data block.
enum class Data : uint8_t {
  None,         // never
  // In kOps the four Read operators are marked Always: ReadFontHeader, ReadChar, ReadImage and
  // ReadRastPattern. When one of them had an empty block, a reader meets no length tag after it.
  Always,       // always (a block of zero length is left out entirely)
  // TablesAreConsistent requires this mark on exactly the operators that list NumberOfPoints,
  // which in kOps are BezierPath and LinePath.
  WithPoints,   // when it carries NumberOfPoints (point lists)
};

// Enumerated attribute values, as they go out in a ubyte. Plain constants
// rather than enum classes: each is written with PutUByte and compared
// against bytes read back from a stream.

// Measure (BeginSession) and CustomMediaSizeUnits (BeginPage).
constexpr uint8_t kMeasureInch = 0;
constexpr uint8_t kMeasureMillimetre = 1;
constexpr uint8_t kMeasureTenthMillimetre = 2;

// ErrorReport (BeginSession).
constexpr uint8_t kErrorReportNone = 0;
constexpr uint8_t kErrorReportBackChannel = 1;
constexpr uint8_t kErrorReportPage = 2;
constexpr uint8_t kErrorReportBackChannelAndPage = 3;

// SourceType and DataOrg (OpenDataSource).
constexpr uint8_t kSourceTypeDefault = 0;
// The Put functions write low byte first, the order kDataOrgLowByteFirst names.
constexpr uint8_t kDataOrgHighByteFirst = 0;
constexpr uint8_t kDataOrgLowByteFirst = 1;

// Orientation (BeginPage; also the orientation byte of a font header).
constexpr uint8_t kOrientationPortrait = 0;
constexpr uint8_t kOrientationLandscape = 1;
constexpr uint8_t kOrientationReversePortrait = 2;
constexpr uint8_t kOrientationReverseLandscape = 3;

// MediaSource (BeginPage).
constexpr uint8_t kMediaSourceDefault = 0;
constexpr uint8_t kMediaSourceAuto = 1;
constexpr uint8_t kMediaSourceManualFeed = 2;
constexpr uint8_t kMediaSourceMultiPurposeTray = 3;
constexpr uint8_t kMediaSourceUpperCassette = 4;
constexpr uint8_t kMediaSourceLowerCassette = 5;
constexpr uint8_t kMediaSourceEnvelopeTray = 6;
constexpr uint8_t kMediaSourceThirdCassette = 7;
constexpr uint8_t kMediaSourceSmallFormat = 8;
constexpr uint8_t kMediaSourceLargeCapacity = 9;

// MediaSize (BeginPage), named by the paper each one stands for.
constexpr uint8_t kMediaSizeLetter = 0;
// The values are not contiguous, so a new constant cannot be derived by counting. A size without a
// constant can still be sent by name through MediaSize's ubyte_array form.
constexpr uint8_t kMediaSizeLegal = 1;
constexpr uint8_t kMediaSizeA4 = 2;
constexpr uint8_t kMediaSizeExecutive = 3;
constexpr uint8_t kMediaSizeLedger = 4;
constexpr uint8_t kMediaSizeA3 = 5;
constexpr uint8_t kMediaSizeEnvelope10 = 6;
constexpr uint8_t kMediaSizeEnvelopeMonarch = 7;
constexpr uint8_t kMediaSizeEnvelopeC5 = 8;
constexpr uint8_t kMediaSizeEnvelopeDL = 9;
constexpr uint8_t kMediaSizeJisB4 = 10;
constexpr uint8_t kMediaSizeJisB5 = 11;
constexpr uint8_t kMediaSizeEnvelopeB5 = 12;
constexpr uint8_t kMediaSizeJapanesePostcard = 14;
constexpr uint8_t kMediaSizeA5 = 16;
constexpr uint8_t kMediaSize16K = 21;
constexpr uint8_t kMediaSize8K = 22;
constexpr uint8_t kMediaSizeFolio = 25;
constexpr uint8_t kMediaSizeA4Plus = 33;
constexpr uint8_t kMediaSizeStatement = 35;
constexpr uint8_t kMediaSize11x14 = 36;
constexpr uint8_t kMediaSizeUserDefined = 37;

// ColorSpace (SetColorSpace).
constexpr uint8_t kColorSpaceGray = 1;
constexpr uint8_t kColorSpaceRGB = 2;

// ColorMapping, ColorDepth (also PaletteDepth) and CompressMode (images and
// raster patterns).
constexpr uint8_t kColorMappingDirect = 0;
constexpr uint8_t kColorMappingIndexed = 1;
// ColorDepth is an enumeration, not a bit count: an 8-bit image is written as kColorDepth8Bit,
// which is 2, not 8.
constexpr uint8_t kColorDepth1Bit = 0;
constexpr uint8_t kColorDepth4Bit = 1;
constexpr uint8_t kColorDepth8Bit = 2;
constexpr uint8_t kCompressNone = 0;
constexpr uint8_t kCompressRLE = 1;

// PatternPersistence (BeginRastPattern).
constexpr uint8_t kPatternPersistTemporary = 0;
constexpr uint8_t kPatternPersistPage = 1;
constexpr uint8_t kPatternPersistSession = 2;

// ClipMode and FillMode share one enumeration; ClipRegion picks the side.
constexpr uint8_t kClipModeNonZero = 0;
constexpr uint8_t kClipModeEvenOdd = 1;
constexpr uint8_t kFillModeNonZero = 0;
constexpr uint8_t kFillModeEvenOdd = 1;
// ClipRegion is carried by both SetClipRectangle and SetClipReplace in kOps, with these same two
// values.
constexpr uint8_t kClipRegionInterior = 0;
constexpr uint8_t kClipRegionExterior = 1;

// LineCapStyle and LineJoinStyle.
constexpr uint8_t kLineCapButt = 0;
constexpr uint8_t kLineCapRound = 1;
constexpr uint8_t kLineCapSquare = 2;
constexpr uint8_t kLineCapTriangle = 3;
constexpr uint8_t kLineJoinMiter = 0;
constexpr uint8_t kLineJoinRound = 1;
constexpr uint8_t kLineJoinBevel = 2;
constexpr uint8_t kLineJoinNone = 3;

// PointType (point lists): the element type of the embedded points.
constexpr uint8_t kPointTypeUByte = 0;
constexpr uint8_t kPointTypeSByte = 1;
constexpr uint8_t kPointTypeUInt16 = 2;
// PointType names the element type of each coordinate in a point list's data block. With
// kPointTypeSInt16 a point is an x,y pair of 2-byte values, so 10 points fill a 40-byte block.
constexpr uint8_t kPointTypeSInt16 = 3;

// ROP3 codes (SetROP) in use: D destination, S source, P pattern.
constexpr uint8_t kRopSourceAndDest = 0x88;         // S & D
// Each ROP3 code is the truth-table byte of its expression over P = 0xF0, S = 0xCC and D = 0xAA;
// for example (P | S) & D = 0xFC & 0xAA = 0xA8.
constexpr uint8_t kRopPatternOrSourceAndDest = 0xA8;  // (P | S) & D
constexpr uint8_t kRopSourceCopy = 0xCC;            // S
constexpr uint8_t kRopPatternCopy = 0xF0;           // P
constexpr uint8_t kRopPatternOrSource = 0xFC;       // P | S

// Font header Format (BeginFontHeader).
constexpr uint8_t kFontFormatDefault = 0;

// BeginRastPattern lists seven attributes, the most of any operator; the static_assert in O stops
// a longer list at compile time.
constexpr std::size_t kMaxOpAttrs = 7;

// Only the first attrCount entries of attrs are meaningful; the rest are value-initialized padding
// that OpAllows never reads.
struct OpInfo {
  Op tag;
  std::string_view name;
  Data data;
  uint8_t attrCount;
  std::array<Attr, kMaxOpAttrs> attrs;  // the attributes it may carry, in wire order
};

// Takes the attribute list as a parameter pack, so attrCount comes from the argument count and
// cannot disagree with the list; EndSession, for instance, passes none and gets 0.
template <typename... Attrs>
constexpr OpInfo O(Op tag, std::string_view name, Data data, Attrs... attrs) {
  static_assert(sizeof...(Attrs) <= kMaxOpAttrs);
  return OpInfo{tag, name, data, static_cast<uint8_t>(sizeof...(Attrs)), {attrs...}};
}

// A list names what an operator may carry, not what each instance has. BeginPage lists
// MediaSource, MediaType, MediaSize and CustomMediaSize, though EmitBeginPage leaves some of them
// out depending on its arguments.
constexpr std::array kOps = {
    O(Op::BeginSession, "BeginSession", Data::None, Attr::UnitsPerMeasure, Attr::Measure, Attr::ErrorReport),
    O(Op::EndSession, "EndSession", Data::None),
    O(Op::BeginPage, "BeginPage", Data::None, Attr::Orientation, Attr::MediaSource, Attr::MediaType,
      Attr::MediaSize, Attr::CustomMediaSize, Attr::CustomMediaSizeUnits),
    O(Op::EndPage, "EndPage", Data::None, Attr::PageCopies),
    O(Op::Comment, "Comment", Data::None, Attr::CommentData),
    O(Op::OpenDataSource, "OpenDataSource", Data::None, Attr::SourceType, Attr::DataOrg),
    O(Op::CloseDataSource, "CloseDataSource", Data::None),
    O(Op::BeginFontHeader, "BeginFontHeader", Data::None, Attr::FontName, Attr::FontFormat),
    O(Op::ReadFontHeader, "ReadFontHeader", Data::Always, Attr::FontHeaderLength),
    O(Op::EndFontHeader, "EndFontHeader", Data::None),
    O(Op::BeginChar, "BeginChar", Data::None, Attr::FontName),
    O(Op::ReadChar, "ReadChar", Data::Always, Attr::CharCode, Attr::CharDataSize),
    O(Op::EndChar, "EndChar", Data::None),
    O(Op::RemoveFont, "RemoveFont", Data::None, Attr::FontName),
    O(Op::SetClipReplace, "SetClipReplace", Data::None, Attr::ClipRegion),
    O(Op::SetBrushSource, "SetBrushSource", Data::None, Attr::NullBrush, Attr::GrayLevel, Attr::PatternSelectID),
    O(Op::SetCharAngle, "SetCharAngle", Data::None, Attr::CharAngle),
    O(Op::SetCharScale, "SetCharScale", Data::None, Attr::CharScale),
    O(Op::SetCharShear, "SetCharShear", Data::None, Attr::CharShear),
    O(Op::SetClipRectangle, "SetClipRectangle", Data::None, Attr::ClipRegion, Attr::BoundingBox),
    O(Op::SetClipToPage, "SetClipToPage", Data::None),
    O(Op::SetColorSpace, "SetColorSpace", Data::None, Attr::ColorSpace, Attr::PaletteDepth, Attr::PaletteData),
    O(Op::SetCursor, "SetCursor", Data::None, Attr::Point),
    O(Op::SetFillMode, "SetFillMode", Data::None, Attr::FillMode),
    O(Op::SetFont, "SetFont", Data::None, Attr::FontName, Attr::CharSize, Attr::SymbolSet),
    O(Op::SetLineDash, "SetLineDash", Data::None, Attr::LineDashStyle, Attr::SolidLine),
    O(Op::SetLineCap, "SetLineCap", Data::None, Attr::LineCapStyle),
    O(Op::SetLineJoin, "SetLineJoin", Data::None, Attr::LineJoinStyle),
    O(Op::SetMiterLimit, "SetMiterLimit", Data::None, Attr::MiterLength),
    O(Op::SetPageDefaultCTM, "SetPageDefaultCTM", Data::None),
    O(Op::SetPageOrigin, "SetPageOrigin", Data::None, Attr::PageOrigin),
    O(Op::SetPageScale, "SetPageScale", Data::None, Attr::PageScale),
    O(Op::SetPenSource, "SetPenSource", Data::None, Attr::NullPen, Attr::GrayLevel, Attr::PatternSelectID),
    O(Op::SetPenWidth, "SetPenWidth", Data::None, Attr::PenWidth),
    O(Op::SetROP, "SetROP", Data::None, Attr::ROP3),
    O(Op::SetCharBoldValue, "SetCharBoldValue", Data::None, Attr::CharBoldValue),
    O(Op::SetClipMode, "SetClipMode", Data::None, Attr::ClipMode),
    O(Op::CloseSubPath, "CloseSubPath", Data::None),
    O(Op::NewPath, "NewPath", Data::None),
    O(Op::PaintPath, "PaintPath", Data::None),
    O(Op::BezierPath, "BezierPath", Data::WithPoints, Attr::ControlPoint1, Attr::ControlPoint2, Attr::EndPoint,
      Attr::NumberOfPoints, Attr::PointType),
    O(Op::LinePath, "LinePath", Data::WithPoints, Attr::EndPoint, Attr::NumberOfPoints, Attr::PointType),
    O(Op::Rectangle, "Rectangle", Data::None, Attr::BoundingBox),
    O(Op::RectanglePath, "RectanglePath", Data::None, Attr::BoundingBox),
    O(Op::Text, "Text", Data::None, Attr::TextData, Attr::XSpacingData, Attr::YSpacingData),
    O(Op::BeginImage, "BeginImage", Data::None, Attr::ColorMapping, Attr::ColorDepth, Attr::SourceWidth,
      Attr::SourceHeight, Attr::DestinationSize),
    O(Op::ReadImage, "ReadImage", Data::Always, Attr::StartLine, Attr::BlockHeight, Attr::CompressMode),
    O(Op::EndImage, "EndImage", Data::None),
    O(Op::BeginRastPattern, "BeginRastPattern", Data::None, Attr::ColorMapping, Attr::ColorDepth,
      Attr::PatternPersistence, Attr::SourceWidth, Attr::SourceHeight, Attr::DestinationSize,
      Attr::PatternDefineID),
    O(Op::ReadRastPattern, "ReadRastPattern", Data::Always, Attr::StartLine, Attr::BlockHeight,
      Attr::CompressMode),
    O(Op::EndRastPattern, "EndRastPattern", Data::None),
};
// 51 rows, one per Op enumerator; edit this count together with the enumeration and the table.
static_assert(kOps.size() == 51);

// Lookups by tag; NULL for a tag this renderer never writes.
constexpr const TypeInfo* FindType(uint8_t tag) {
  // Linear scans over tables of 12, 63 and 51 rows; being constexpr, these lookups also run at
  // compile time inside TablesAreConsistent.
  for (const TypeInfo& t : kTypes) {
    if (static_cast<uint8_t>(t.tag) == tag) return &t;
  }
  return nullptr;
}
constexpr const AttrInfo* FindAttr(uint8_t id) {
  for (const AttrInfo& a : kAttrs) {
    if (static_cast<uint8_t>(a.id) == id) return &a;
  }
  return nullptr;
}
constexpr const OpInfo* FindOp(uint8_t tag) {
  for (const OpInfo& o : kOps) {
    if (static_cast<uint8_t>(o.tag) == tag) return &o;
  }
  return nullptr;
}

// A reader checks a decoded type tag with this. For CustomMediaSize it accepts uint16_xy or
// real32_xy and rejects, say, sint16_xy.
constexpr bool AttrAllows(const AttrInfo& a, Type t) { return a.type == t || a.altType == t; }

// Scans only the first attrCount entries so padding never matches; an operator with no attributes,
// such as NewPath, allows none.
constexpr bool OpAllows(const OpInfo& o, Attr a) {
  for (uint8_t i = 0; i < o.attrCount; ++i) {
    if (o.attrs[i] == a) return true;
  }
  return false;
}

namespace detail {

// Every tag is listed once, the three tag families never overlap, and every
// attribute an operator names exists with an allowed type that exists.
constexpr bool TablesAreConsistent() {
  // Compares each row with every later row, n(n−1)/2 pairs, e.g. 66 for the 12 types. A type tag
  // that FindOp resolves would make a value and an operator indistinguishable.
  for (std::size_t i = 0; i < kTypes.size(); ++i) {
    for (std::size_t j = i + 1; j < kTypes.size(); ++j) {
      if (kTypes[i].tag == kTypes[j].tag || kTypes[i].name == kTypes[j].name) return false;
    }
    if (FindOp(static_cast<uint8_t>(kTypes[i].tag))) return false;
  }
  // Attribute identifiers are compared only among themselves, since each is read in the position
  // right after kAttrTag rather than where a type or operator tag may stand.
  for (std::size_t i = 0; i < kAttrs.size(); ++i) {
    for (std::size_t j = i + 1; j < kAttrs.size(); ++j) {
      if (kAttrs[i].id == kAttrs[j].id || kAttrs[i].name == kAttrs[j].name) return false;
    }
    // Both type and altType are checked, so a second allowed type cannot name a tag the reader has
    // no row for.
    if (!FindType(static_cast<uint8_t>(kAttrs[i].type)) || !FindType(static_cast<uint8_t>(kAttrs[i].altType))) {
      return false;
    }
  }
  for (std::size_t i = 0; i < kOps.size(); ++i) {
    for (std::size_t j = i + 1; j < kOps.size(); ++j) {
      if (kOps[i].tag == kOps[j].tag || kOps[i].name == kOps[j].name) return false;
    }
    const uint8_t tag = static_cast<uint8_t>(kOps[i].tag);
    // A byte read where a type or operator may stand must have one meaning, and an operator tag
    // equal to a marker would break that.
    if (tag == kAttrTag || tag == kDataLong || tag == kDataShort) return false;
    for (uint8_t k = 0; k < kOps[i].attrCount; ++k) {
      // Every listed attribute needs a kAttrs row so a reader can type-check it when it appears
      // before this operator.
      if (!FindAttr(static_cast<uint8_t>(kOps[i].attrs[k]))) return false;
    }
    // Checks both directions: an operator marked WithPoints without NumberOfPoints fails, and so
    // does one listing NumberOfPoints under another Data mark.
    if ((kOps[i].data == Data::WithPoints) != OpAllows(kOps[i], Attr::NumberOfPoints)) return false;
  }
  return true;
}

}  // namespace detail

// Evaluated by the compiler, so an edit that breaks a table rule stops the build instead of
// surfacing as a misread stream.
static_assert(detail::TablesAreConsistent());

}  // namespace pxl
