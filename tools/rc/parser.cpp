// Statements of a resource script: STRINGTABLE, DIALOG, MENU, ACCELERATORS,
// BITMAP, ICON and RCDATA. Each resource is turned into its binary form here;
// the writer only lays the module out.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "rc.h"
#include "win/dlgtemplate.h"
#include "win/resource_file.h"

namespace rc {
namespace {

// Numeric resource type ids passed to Add. Add treats each pair of type and name as unique.
constexpr std::uint16_t kBitmap = 2, kIcon = 3, kMenu = 4, kDialog = 5, kAccelerator = 9, kRcData = 10,
                         kVersion = 16;

// Base style for every control. CONTROL statements start their style list from it. Shorthand
// statements OR their kind's extra style into it.
constexpr std::uint32_t kWsChildVisible = 0x50000000;

// One row of the shorthand control table. ControlStatement matches keyword against the statement
// word, uses windowClass as the control's class and ORs style into the base. It reads a leading
// text argument only when hasText is set.
struct ControlKind {
  const char* keyword;
  const char* windowClass;
  std::uint32_t style;  // besides WS_CHILD | WS_VISIBLE
  bool hasText;
};

// The shorthand control statements and the class and style each implies.
constexpr ControlKind kControlKinds[] = {
    {"LTEXT", "STATIC", 0x00020000 /*SS_LEFT|WS_GROUP*/, true},
    {"RTEXT", "STATIC", 0x00020002, true},
    {"CTEXT", "STATIC", 0x00020001, true},
    {"PUSHBUTTON", "BUTTON", 0x00010000 /*BS_PUSHBUTTON|WS_TABSTOP*/, true},
    {"DEFPUSHBUTTON", "BUTTON", 0x00010001, true},
    {"CHECKBOX", "BUTTON", 0x00010002, true},
    {"AUTOCHECKBOX", "BUTTON", 0x00010003, true},
    {"RADIOBUTTON", "BUTTON", 0x00000004, true},
    {"AUTORADIOBUTTON", "BUTTON", 0x00000009, true},
    {"GROUPBOX", "BUTTON", 0x00000007, true},
    {"EDITTEXT", "EDIT", 0x00810000 /*ES_LEFT|WS_BORDER|WS_TABSTOP*/, false},
    {"COMBOBOX", "COMBOBOX", 0x00010000 /*WS_TABSTOP; CBS_SIMPLE unless another kind is given*/, false},
    {"LISTBOX", "LISTBOX", 0x00A00001 /*LBS_NOTIFY|WS_BORDER|WS_VSCROLL*/, false},
    {"SCROLLBAR", "SCROLLBAR", 0x00000000 /*SBS_HORZ*/, false},
    {"ICON", "STATIC", 0x00000003 /*SS_ICON*/, true},
};

// A dialog text field that is either an ordinal or a string. PutText writes the string only when
// ordinal is 0, so a nonzero ordinal takes precedence over any text.
struct Text {
  std::uint16_t ordinal = 0;
  std::u16string text;
};

// One dialog control, collected in full before the template is laid out. id must hold -1 as well
// as 0..65535, so it is 32 bits wide.
struct Control {
  std::int32_t id = 0;
  std::uint32_t style = 0, exStyle = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  Text windowClass, text;
};

// Menu tree node. A popup keeps its children in items and has no id. A separator is a node left at
// its defaults: flags 0, id 0, empty text.
struct MenuNode {
  std::uint16_t flags = 0;
  std::uint16_t id = 0;
  bool popup = false;
  std::u16string text;
  std::vector<MenuNode> items;
};

// Gives the folder used to resolve file names relative to the script that names them.
// "scripts/app.rc" gives "scripts" and "app.rc" gives ".".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Recursive-descent parser over lx.tokens with one cursor, pos. Each statement method moves pos
// past what it consumes. On failure it returns false after printing one message, and Run stops at
// that first error. Resources are appended to script->resources and string-table entries go into
// script->strings.
struct Parser {
  Lexer& lx;
  Script* script;
  std::size_t pos = 0;

  // Past the end this returns a static default Token whose kind is End, so lookahead never indexes
  // out of range and IsWord/IsPunct are simply false there.
  const Token& Peek(std::size_t ahead = 0) const {
    static const Token kEnd;
    return pos + ahead < lx.tokens.size() ? lx.tokens[pos + ahead] : kEnd;
  }
  // Unlike Peek, Take does no bounds check. Callers use it only after Peek has shown the token's
  // kind.
  const Token& Take() { return lx.tokens[pos++]; }
  bool AtEnd() const { return pos >= lx.tokens.size(); }

  // Reports at the current token, or at the last token once the cursor is past the end. It always
  // returns false, so callers can write "return Error(...)" or "x || Error(...)".
  bool Error(const std::string& message) const {
    const Token& t = AtEnd() ? (lx.tokens.empty() ? Peek() : lx.tokens.back()) : Peek();
    std::fprintf(stderr, "%s:%d: error: %s\n", t.file.c_str(), t.line, message.c_str());
    return false;
  }
  // file:line of the current token. Statements capture it before parsing so that
  // duplicate-resource messages point at where the statement began.
  std::string Where() const { return Peek().file + ":" + std::to_string(Peek().line); }

  bool IsWord(const char* word, std::size_t ahead = 0) const {
    return Peek(ahead).kind == Tok::Ident && Peek(ahead).text == word;
  }
  bool IsPunct(const char* p) const { return Peek().kind == Tok::Punct && Peek().text == p; }
  bool Accept(const char* p) {
    if (!IsPunct(p)) return false;
    ++pos;
    return true;
  }
  // On a match the punctuation is consumed and the result is true. Otherwise a message is printed
  // and the result is false.
  bool Expect(const char* p) { return Accept(p) || Error(std::string("expected '") + p + "'"); }
  // BEGIN and '{' both open a block. IsEnd likewise accepts both END and '}'.
  bool Begin() {
    if (IsWord("BEGIN") || IsPunct("{")) { ++pos; return true; }
    return Error("expected BEGIN");
  }
  bool IsEnd() const { return IsWord("END") || IsPunct("}"); }

  // Expressions: `depth` counts parentheses and unary operators, limited
  // so that a hostile script cannot exhaust the stack.
  bool Primary(std::int64_t* v, int depth = 0) {
    // depth grows only through NOT, unary minus, ~ and parentheses. Binary operators in Expr pass
    // the same depth on, so a long flat chain never hits the limit.
    if (depth > kMaxNesting) return Error("expression nested more than " + std::to_string(kMaxNesting) + " levels deep");
    const Token& t = Peek();
    if (t.kind == Tok::Number) { *v = t.value; ++pos; return true; }
    if (t.kind == Tok::Ident) {
      // NOT inside an expression is a bitwise complement kept to 32 bits, so NOT 1 gives
      // 0xFFFFFFFE. In a style list, Style consumes NOT before calling Primary and clears bits
      // instead.
      if (t.text == "NOT") {
        ++pos;
        if (!Primary(v, depth + 1)) return false;
        *v = ~*v & 0xFFFFFFFFll;
        return true;
      }
      // A script #define takes precedence over a built-in constant of the same name.
      if (auto it = lx.defines.find(t.text); it != lx.defines.end()) { *v = it->second; ++pos; return true; }
      if (LookupConstant(t.text, v)) { ++pos; return true; }
      return Error("unknown name '" + t.text + "'");
    }
    // Unary minus is not masked, so -1 stays -1. ControlId relies on this to accept -1 as a
    // control id.
    if (Accept("-")) { if (!Primary(v, depth + 1)) return false; *v = -*v; return true; }
    if (Accept("~")) { if (!Primary(v, depth + 1)) return false; *v = ~*v & 0xFFFFFFFFll; return true; }
    // Parentheses restart a full expression one level deeper. This is the only way to group
    // operators.
    if (Accept("(")) return Expr(v, depth + 1) && Expect(")");
    return Error("expected a number");
  }

  // Evaluates a left-to-right chain of |, +, - and & with no precedence: 1 + 2 & 2 is (1 + 2) & 2
  // = 2. After each operator, a result outside -0x80000000..0xFFFFFFFF is cut to its low 32 bits,
  // so 0xFFFFFFFF + 1 becomes 0.
  bool Expr(std::int64_t* v, int depth = 0) {
    if (!Primary(v, depth)) return false;
    for (;;) {
      std::int64_t r = 0;
      if (Accept("|")) { if (!Primary(&r, depth)) return false; *v |= r; }
      else if (Accept("+")) { if (!Primary(&r, depth)) return false; *v += r; }
      else if (Accept("-")) { if (!Primary(&r, depth)) return false; *v -= r; }
      else if (Accept("&")) { if (!Primary(&r, depth)) return false; *v &= r; }
      else break;
      // Kept to 32 bits, as #define values are.
      if (*v < -0x80000000ll || *v > 0xFFFFFFFFll) *v &= 0xFFFFFFFFll;
    }
    return true;
  }

  // Coordinates and sizes must fit in int16. For example, 40000 is rejected rather than wrapped.
  bool Short(std::int16_t* out) {
    std::int64_t v = 0;
    if (!Expr(&v)) return false;
    if (v < -32768 || v > 32767) return Error("value out of range");
    *out = static_cast<std::int16_t>(v);
    return true;
  }

  // A style list: items joined by '|'; "NOT X" clears X from what came before.
  bool Style(std::uint32_t initial, std::uint32_t* out) {
    // Starts from initial so callers can supply a default that the list extends. NOT clears bits
    // set earlier in the list or in initial: initial 3 with "NOT 1" leaves 2. Items are single
    // Primary terms, so a '+' inside a style list needs parentheses.
    std::uint32_t value = initial;
    do {
      const bool clear = IsWord("NOT");
      if (clear) ++pos;
      std::int64_t v = 0;
      if (!Primary(&v)) return false;
      if (clear) value &= ~static_cast<std::uint32_t>(v);
      else value |= static_cast<std::uint32_t>(v);
    } while (Accept("|"));
    *out = value;
    return true;
  }

  bool String(std::u16string* out) {
    // Only a quoted string token is accepted. Its UTF-8 contents are converted to UTF-16.
    if (Peek().kind != Tok::String) return Error("expected a quoted text");
    if (!Utf8ToUtf16(Take().text, out)) return Error("text is not valid UTF-8");
    return true;
  }

  // A resource name: a number (or a defined name), else a text name.
  bool Name(ResName* out) {
    // A quoted string or an identifier that is not #defined becomes a text name. Anything else is
    // evaluated as an expression and must be 1..65535. Text names leave out->id at its default,
    // which lets Add compare ids for them without effect.
    const Token& t = Peek();
    std::string text;
    if (t.kind == Tok::String) {
      text = t.text;
      ++pos;
    } else if (t.kind == Tok::Ident && !lx.defines.count(t.text)) {
      text = t.text;
      ++pos;
    } else {
      std::int64_t v = 0;
      if (!Expr(&v)) return false;
      if (v < 1 || v > 0xFFFF) return Error("resource id must be 1..65535");
      out->isText = false;
      out->id = static_cast<std::uint16_t>(v);
      return true;
    }
    // Text names are upper-cased in ASCII only, so "about" and "ABOUT" name the same resource.
    // Bytes outside a..z pass through unchanged.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    // The length limit is checked in UTF-8 bytes, before conversion.
    if (text.empty() || text.size() > mfp::resfile::kMaxNameLength) return Error("bad resource name");
    out->isText = true;
    return Utf8ToUtf16(text, &out->text) || Error("name is not valid UTF-8");
  }

  // Linear duplicate check over every resource added so far: same numeric type and an equal name
  // (kind, id and text). The message names both the new statement's location and the first one's.
  bool Add(std::uint16_t type, const ResName& name, std::vector<std::uint8_t> data, const std::string& where) {
    for (const Resource& r : script->resources) {
      if (!r.type.isText && r.type.id == type && r.name.isText == name.isText && r.name.id == name.id &&
          r.name.text == name.text) {
        std::fprintf(stderr, "%s: error: resource defined twice (first at %s)\n", where.c_str(), r.where.c_str());
        return false;
      }
    }
    Resource r;
    r.type.id = type;
    r.name = name;
    r.data = std::move(data);
    r.where = where;
    script->resources.push_back(std::move(r));
    return true;
  }

  // Each entry is an id, an optional comma and a quoted text, up to END. Entries go into
  // script->strings rather than into resources, and a repeated id is an error.
  bool StringTable() {
    ++pos;
    if (!Begin()) return false;
    while (!IsEnd()) {
      // IsEnd is false past the last token, so this check turns a missing END into its own message
      // instead of an expression error.
      if (AtEnd()) return Error("STRINGTABLE without END");
      const std::string where = Where();
      std::int64_t id = 0;
      if (!Expr(&id)) return false;
      if (id < 0 || id > 0xFFFF) return Error("string id must be 0..65535");
      Accept(",");
      std::u16string text;
      if (!String(&text)) return false;
      if (!script->strings.emplace(static_cast<std::uint16_t>(id), text).second)
        return Error("string " + std::to_string(id) + " defined twice");
    }
    // Consumes the END or '}' that stopped the loop.
    ++pos;
    return true;
  }

  // A control's text argument is a quoted string or else an ordinal expression. Ordinal 0 is
  // rejected because PutText reads 0 as "no ordinal".
  bool ControlText(Text* out) {
    if (Peek().kind == Tok::String) return String(&out->text);
    std::int64_t v = 0;
    if (!Expr(&v)) return false;
    if (v < 1 || v > 0xFFFF) return Error("ordinal must be 1..65535");
    out->ordinal = static_cast<std::uint16_t>(v);
    return true;
  }

  // -1 is allowed alongside 0..65535. It is kept in 32 bits and later written as 0xFFFFFFFF.
  bool ControlId(Control* c) {
    std::int64_t v = 0;
    if (!Expr(&v)) return false;
    if (v < -1 || v > 0xFFFF) return Error("control id must be -1..65535");
    c->id = static_cast<std::int32_t>(v);
    return true;
  }

  // Reads x, y, cx, cy in that order, each an int16 expression, separated by commas.
  bool Rect(Control* c) {
    return Short(&c->x) && Expect(",") && Short(&c->y) && Expect(",") && Short(&c->cx) && Expect(",") && Short(&c->cy);
  }

  // The generic CONTROL form is text, id, class, style, rect and an optional extended style, with
  // the style list starting from kWsChildVisible. Shorthand forms take class and extra style from
  // kControlKinds. After the rectangle they accept an optional style list applied to that default,
  // then an optional extended style.
  bool ControlStatement(Control* c) {
    const std::string word = Peek().text;
    if (word == "CONTROL") {
      ++pos;
      if (!ControlText(&c->text) || !Expect(",") || !ControlId(c) || !Expect(",")) return false;
      std::string cls;
      // The class may be quoted or a bare identifier. Take is safe to call here because Peek has
      // already matched a token kind.
      if (Peek().kind == Tok::String || Peek().kind == Tok::Ident) cls = Take().text;
      else return Error("expected a window class");
      // The class is upper-cased so that names match case-insensitively. The three common-control
      // names are then restored to their lower-case spelling.
      std::transform(cls.begin(), cls.end(), cls.begin(), [](char ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; });
      // Common control classes keep their mixed-case names.
      if (cls == "MSCTLS_UPDOWN32") cls = "msctls_updown32";
      if (cls == "MSCTLS_TRACKBAR32") cls = "msctls_trackbar32";
      if (cls == "MSCTLS_PROGRESS32") cls = "msctls_progress32";
      Utf8ToUtf16(cls, &c->windowClass.text);
      if (!Expect(",") || !Style(kWsChildVisible, &c->style) || !Expect(",") || !Rect(c)) return false;
      if (Accept(",") && !Style(0, &c->exStyle)) return false;
      return true;
    }
    const ControlKind* kind = nullptr;
    // The keywords are all distinct, so at most one row matches.
    for (const ControlKind& k : kControlKinds)
      if (word == k.keyword) kind = &k;
    if (!kind) return Error("unknown control statement '" + word + "'");
    ++pos;
    Utf8ToUtf16(kind->windowClass, &c->windowClass.text);
    if (kind->hasText && (!ControlText(&c->text) || !Expect(","))) return false;
    if (!ControlId(c) || !Expect(",")) return false;
    // ICON takes only x and y unless cx, cy follow. Left out, the size stays 0.
    if (word == "ICON") {
      // ICON name, id, x, y [, cx, cy [, style [, exstyle]]]; size 0 = the icon's.
      if (!Short(&c->x) || !Expect(",") || !Short(&c->y)) return false;
      if (Accept(",") && (!Short(&c->cx) || !Expect(",") || !Short(&c->cy))) return false;
    } else if (!Rect(c)) {
      return false;
    }
    // A NOT in the optional list below can remove bits of the kind's default, such as the tab stop
    // of a PUSHBUTTON.
    c->style = kWsChildVisible | kind->style;
    if (Accept(",") && !Style(c->style, &c->style)) return false;
    if (Accept(",") && !Style(0, &c->exStyle)) return false;
    // A COMBOBOX whose final style has neither of the two low type bits set gets 1 added.
    if (word == "COMBOBOX" && (c->style & 3) == 0) c->style |= 1;  // CBS_SIMPLE
    return true;
  }

  // Writes an 8-byte text reference at out[at]: a 32-bit offset from the start of the resource, a
  // 16-bit length in UTF-16 units, then the 16-bit ordinal. Strings are appended to area without a
  // terminator. areaBase is the size of the fixed part, which area follows. With fixed 100 and 6
  // bytes already in area, the offset is 106. A field with no ordinal and no text writes all
  // zeros.
  static void PutText(std::vector<std::uint8_t>& out, std::size_t at, const Text& t, std::vector<std::uint8_t>& area,
                      std::size_t areaBase) {
    std::uint32_t offset = 0;
    if (t.ordinal == 0 && !t.text.empty()) {
      offset = static_cast<std::uint32_t>(areaBase + area.size());
      for (char16_t u : t.text) Put16(area, u);
    }
    mfp::resfile::Put32(&out[at], offset);
    mfp::resfile::Put16(&out[at + 4], static_cast<std::uint16_t>(t.ordinal ? 0 : t.text.size()));
    mfp::resfile::Put16(&out[at + 6], t.ordinal);
  }

  // Reads x, y, cx, cy, then STYLE, EXSTYLE, CAPTION, FONT, MENU and CLASS in any order and any
  // number of times, then the control list. Both DIALOG and DIALOGEX come here. The result is the
  // header, one fixed item per control, then the string area they all point into.
  bool Dialog(const ResName& name, const std::string& where) {
    ++pos;
    MFP_DLGHEADER h{};
    std::memcpy(h.signature, MFP_DLG_SIGNATURE, 4);
    h.version = MFP_DLG_VERSION;
    if (!Short(&h.x) || !Expect(",") || !Short(&h.y) || !Expect(",") || !Short(&h.cx) || !Expect(",") || !Short(&h.cy))
      return false;
    Text caption, face, menu, cls;
    bool haveStyle = false;
    std::uint32_t style = 0x80880000;  // WS_POPUP | WS_BORDER | WS_SYSMENU
    for (;;) {
      // STYLE replaces the current style outright because its list starts from 0.
      if (IsWord("STYLE")) {
        ++pos;
        if (!Style(0, &style)) return false;
        haveStyle = true;
      } else if (IsWord("EXSTYLE")) {
        ++pos;
        std::uint32_t ex = 0;
        if (!Style(0, &ex)) return false;
        h.exStyle = ex;
      } else if (IsWord("CAPTION")) {
        ++pos;
        if (!String(&caption.text)) return false;
        // CAPTION adds the caption bit only if no STYLE has been seen yet. A STYLE after CAPTION
        // overwrites the style along with that bit.
        if (!haveStyle) style |= 0x00C00000;  // WS_CAPTION
      } else if (IsWord("FONT")) {
        ++pos;
        std::int16_t points = 0;
        if (!Short(&points) || !Expect(",") || !String(&face.text)) return false;
        h.pointSize = static_cast<WORD>(points);
        std::int16_t v = 0;
        if (Accept(",")) { if (!Short(&v)) return false; h.weight = static_cast<WORD>(v); }
        if (Accept(",")) { if (!Short(&v)) return false; h.italic = v != 0; }
        if (Accept(",")) { if (!Short(&v)) return false; h.charset = static_cast<BYTE>(v); }
        // The bit is ORed into the current style, so a STYLE after FONT replaces it as well.
        style |= 0x40;  // DS_SETFONT
      } else if (IsWord("MENU")) {
        ++pos;
        ResName m;
        if (!Name(&m)) return false;
        // A text menu name is stored as a string and a numeric one as an ordinal.
        if (m.isText) menu.text = m.text;
        else menu.ordinal = m.id;
      } else if (IsWord("CLASS")) {
        ++pos;
        if (!String(&cls.text)) return false;
      } else {
        break;
      }
    }
    // The style is stored only after every option has been read, so the last STYLE wins.
    h.style = style;
    if (!Begin()) return false;
    std::vector<Control> controls;
    while (!IsEnd()) {
      if (AtEnd()) return Error("DIALOG without END");
      Control c;
      if (!ControlStatement(&c)) return false;
      controls.push_back(std::move(c));
    }
    ++pos;
    // cItems is a WORD, so the count must fit in 16 bits.
    if (controls.size() > 0xFFFF) return Error("too many controls");
    h.cItems = static_cast<WORD>(controls.size());

    // Size of the header plus all control items. Every string offset counts from the start of the
    // resource and lands past this point.
    const std::size_t fixed = sizeof(MFP_DLGHEADER) + controls.size() * sizeof(MFP_DLGITEM);
    std::vector<std::uint8_t> out(fixed);
    std::vector<std::uint8_t> area;
    std::memcpy(out.data(), &h, sizeof h);
    // Strings enter the area in this order: caption, typeface, menu and class, then each control's
    // class and text.
    PutText(out, offsetof(MFP_DLGHEADER, caption), caption, area, fixed);
    PutText(out, offsetof(MFP_DLGHEADER, typeface), face, area, fixed);
    PutText(out, offsetof(MFP_DLGHEADER, menu), menu, area, fixed);
    PutText(out, offsetof(MFP_DLGHEADER, windowClass), cls, area, fixed);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const Control& c = controls[i];
      // Fixed record of control i, directly after the header.
      const std::size_t at = sizeof(MFP_DLGHEADER) + i * sizeof(MFP_DLGITEM);
      mfp::resfile::Put32(&out[at], static_cast<std::uint32_t>(c.id));
      mfp::resfile::Put32(&out[at + 4], c.style);
      mfp::resfile::Put32(&out[at + 8], c.exStyle);
      // Casting int16 to uint16 keeps the two's-complement bits, so -5 is written as 0xFFFB.
      mfp::resfile::Put16(&out[at + 12], static_cast<std::uint16_t>(c.x));
      mfp::resfile::Put16(&out[at + 14], static_cast<std::uint16_t>(c.y));
      mfp::resfile::Put16(&out[at + 16], static_cast<std::uint16_t>(c.cx));
      mfp::resfile::Put16(&out[at + 18], static_cast<std::uint16_t>(c.cy));
      PutText(out, at + offsetof(MFP_DLGITEM, windowClass), c.windowClass, area, fixed);
      PutText(out, at + offsetof(MFP_DLGITEM, text), c.text, area, fixed);
    }
    // The area is appended last, which makes the offsets computed with base fixed correct.
    out.insert(out.end(), area.begin(), area.end());
    return Add(kDialog, name, std::move(out), where);
  }

  // Parses BEGIN ... END of MENUITEM and POPUP lines into items, recursing for each POPUP down to
  // depth 8.
  bool MenuItems(std::vector<MenuNode>* items, int depth) {
    if (depth > 8) return Error("menus nest too deeply");
    if (!Begin()) return false;
    while (!IsEnd()) {
      if (AtEnd()) return Error("MENU without END");
      MenuNode n;
      const bool popup = IsWord("POPUP");
      if (!popup && !IsWord("MENUITEM")) return Error("expected MENUITEM or POPUP");
      ++pos;
      // "MENUITEM SEPARATOR" pushes a default node and takes no options.
      if (!popup && IsWord("SEPARATOR")) {
        ++pos;
        items->push_back(n);
        continue;
      }
      if (!String(&n.text)) return false;
      // Only plain items carry a command id. A POPUP is just text and children.
      if (!popup) {
        std::int64_t id = 0;
        if (!Expect(",") || !Expr(&id)) return false;
        if (id < 0 || id > 0xFFFF) return Error("command id must be 0..65535");
        n.id = static_cast<std::uint16_t>(id);
      }
      // Each comma must be followed by a known option word, whose flag is ORed into the node.
      while (Accept(",")) {
        static constexpr struct { const char* word; std::uint16_t flag; } kOptions[] = {
            {"GRAYED", MFP_MF_GRAYED}, {"INACTIVE", MFP_MF_DISABLED}, {"CHECKED", MFP_MF_CHECKED},
            {"MENUBREAK", MFP_MF_MENUBREAK}, {"MENUBARBREAK", MFP_MF_MENUBARBREAK}, {"HELP", MFP_MF_HELP}};
        bool known = false;
        for (const auto& o : kOptions)
          if (IsWord(o.word)) { n.flags |= o.flag; known = true; }
        if (!known) return Error("unknown menu option");
        ++pos;
      }
      if (popup) {
        n.popup = true;
        if (!MenuItems(&n.items, depth + 1)) return false;
        // Empty popups are rejected, so EmitMenu always has children to mark with MFP_MF_END.
        if (n.items.empty()) return Error("empty POPUP");
      }
      items->push_back(std::move(n));
    }
    ++pos;
    return true;
  }

  // Serializes depth-first. Each entry is a flags word, an id word for non-popups only, and the
  // UTF-16 text with a zero terminator. A popup is followed at once by its children. The last
  // entry at each level gets MFP_MF_END, which is what closes a popup's children: [File{Open,
  // Exit}, Help] becomes File(POPUP), Open, Exit(END), Help(END).
  static void EmitMenu(const std::vector<MenuNode>& items, std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const MenuNode& n = items[i];
      std::uint16_t flags = n.flags;
      if (n.popup) flags |= MFP_MF_POPUP;
      if (i + 1 == items.size()) flags |= MFP_MF_END;
      Put16(out, flags);
      if (!n.popup) Put16(out, n.id);
      for (char16_t u : n.text) Put16(out, u);
      Put16(out, 0);
      if (n.popup) EmitMenu(n.items, out);
    }
  }

  // The resource data is two zero words followed by EmitMenu's stream. An empty menu is rejected.
  bool Menu(const ResName& name, const std::string& where) {
    ++pos;
    std::vector<MenuNode> items;
    if (!MenuItems(&items, 0)) return false;
    if (items.empty()) return Error("empty MENU");
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 0);
    EmitMenu(items, out);
    return Add(kMenu, name, std::move(out), where);
  }

  // Each line is a key, a command id, then option words. Entries are collected first so that the
  // last one can be flagged.
  bool Accelerators(const ResName& name, const std::string& where) {
    ++pos;
    if (!Begin()) return false;
    std::vector<MFP_ACCELENTRY> entries;
    while (!IsEnd()) {
      if (AtEnd()) return Error("ACCELERATORS without END");
      MFP_ACCELENTRY e{};
      std::int64_t key = 0;
      bool fromText = false;
      if (Peek().kind == Tok::String) {
        const std::string s = Take().text;
        // "^" with '@'..'_' gives 0..31, so "^A" is 1. Lower-case "^a" is also 1. A single
        // character uses its byte value, and a multibyte UTF-8 character is rejected because its
        // size exceeds 1.
        if (s.size() == 2 && s[0] == '^' && s[1] >= '@' && s[1] <= '_') key = s[1] - '@';
        else if (s.size() == 2 && s[0] == '^' && s[1] >= 'a' && s[1] <= 'z') key = s[1] - 'a' + 1;
        else if (s.size() == 1) key = static_cast<unsigned char>(s[0]);
        else return Error("an accelerator key is one character or ^ and a letter");
        fromText = true;
      } else if (!Expr(&key)) {
        return false;
      }
      std::int64_t id = 0;
      if (!Expect(",") || !Expr(&id)) return false;
      if (id < 0 || id > 0xFFFF || key < 0 || key > 0xFFFF) return Error("value out of range");
      while (Accept(",")) {
        // ASCII is accepted but adds no flag.
        if (IsWord("VIRTKEY")) e.fFlags |= MFP_FVIRTKEY;
        else if (IsWord("ASCII")) {}
        else if (IsWord("NOINVERT")) e.fFlags |= MFP_FNOINVERT;
        else if (IsWord("SHIFT")) e.fFlags |= MFP_FSHIFT;
        else if (IsWord("CONTROL")) e.fFlags |= MFP_FCONTROL;
        else if (IsWord("ALT")) e.fFlags |= MFP_FALT;
        else return Error("unknown accelerator option");
        ++pos;
      }
      // A virtual key given as a letter is the upper-case letter's code.
      if (fromText && (e.fFlags & MFP_FVIRTKEY) && key >= 'a' && key <= 'z') key -= 32;
      // For example, "a", VIRTKEY stores 65, while "a" alone stores 97.
      e.wAnsi = static_cast<WORD>(key);
      e.wId = static_cast<WORD>(id);
      entries.push_back(e);
    }
    ++pos;
    if (entries.empty()) return Error("empty ACCELERATORS");
    // Marks the final entry, the only record of where the table ends.
    entries.back().fFlags |= MFP_ACCEL_LAST;
    std::vector<std::uint8_t> out;
    // Each entry is 8 bytes: flags, key, id and a zero word.
    for (const MFP_ACCELENTRY& e : entries) {
      Put16(out, e.fFlags);
      Put16(out, e.wAnsi);
      Put16(out, e.wId);
      Put16(out, 0);
    }
    return Add(kAccelerator, name, std::move(out), where);
  }

  // One node of a version resource: WORD length, WORD value length, WORD
  // type (1 text, 0 binary), the zero-terminated key, padding to 4 bytes,
  // the value, padding, then the children, each on a 4-byte boundary.
  static std::vector<std::uint8_t> VersionNode(const std::u16string& key, std::uint16_t type,
                                               const std::vector<std::uint8_t>& value, std::uint16_t valueLength,
                                               const std::vector<std::vector<std::uint8_t>>& children) {
    // The length word is written as 0 first and patched at the end with the node's full size,
    // children included. Padding goes before the value and before each child, but not after the
    // last one. Key "A" with no value and no children: 6 header bytes plus 4 key bytes make 10,
    // padded to 12, so the length is 12.
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, valueLength);
    Put16(out, type);
    for (char16_t u : key) Put16(out, u);
    Put16(out, 0);
    while (out.size() % 4) out.push_back(0);
    out.insert(out.end(), value.begin(), value.end());
    for (const auto& child : children) {
      while (out.size() % 4) out.push_back(0);
      out.insert(out.end(), child.begin(), child.end());
    }
    // The length field is only 16 bits. Callers reject nodes larger than 0xFFFF bytes.
    mfp::resfile::Put16(out.data(), static_cast<std::uint16_t>(out.size()));
    return out;
  }

  // Parses BEGIN ... END of BLOCK and VALUE lines into serialized child nodes. Blocks recurse down
  // to depth 8.
  bool VersionBlock(std::vector<std::vector<std::uint8_t>>* children, int depth) {
    if (depth > 8) return Error("version blocks nest too deeply");
    if (!Begin()) return false;
    while (!IsEnd()) {
      if (AtEnd()) return Error("BLOCK without END");
      const bool block = IsWord("BLOCK");
      if (!block && !IsWord("VALUE")) return Error("expected BLOCK or VALUE");
      ++pos;
      std::u16string key;
      if (!String(&key)) return false;
      std::vector<std::uint8_t> node;
      if (block) {
        std::vector<std::vector<std::uint8_t>> inner;
        if (!VersionBlock(&inner, depth + 1)) return false;
        // A block is a text-typed node with no value whose children are its inner lines.
        node = VersionNode(key, 1, {}, 0, inner);
      } else if (!Expect(",")) {
        return false;
      } else if (Peek().kind == Tok::String) {
        std::u16string text;
        if (!String(&text)) return false;
        std::vector<std::uint8_t> value;
        for (char16_t u : text) Put16(value, u);
        Put16(value, 0);
        // For text, the value length counts UTF-16 units including the terminator, so "1.0" gives
        // 4.
        node = VersionNode(key, 1, value, static_cast<std::uint16_t>(text.size() + 1), {});
      } else {
        // Numbers are stored as WORDs, as the translation table needs.
        std::vector<std::uint8_t> value;
        do {
          std::int64_t v = 0;
          if (!Expr(&v)) return false;
          if (v < 0 || v > 0xFFFF) return Error("a version value is 0..65535");
          Put16(value, static_cast<std::uint16_t>(v));
        } while (Accept(","));
        // For numbers, the value length is in bytes: "0x409, 1200" gives two WORDs, or 4.
        node = VersionNode(key, 0, value, static_cast<std::uint16_t>(value.size()), {});
      }
      // Checked here because the parent's length field cannot describe a larger child.
      if (node.size() > 0xFFFF) return Error("version block too large");
      children->push_back(std::move(node));
    }
    ++pos;
    return true;
  }

  // Reads the fixed-info statements, then one block list, and wraps both in a root node keyed
  // VS_VERSION_INFO. Its binary value is the 13 DWORDs of fixed.
  bool VersionInfo(const ResName& name, const std::string& where) {
    ++pos;
    // The fixed part: signature, structure version, then eleven DWORDs.
    std::uint32_t fixed[13] = {0xFEEF04BD, 0x00010000};
    // Statements may come in any order and may repeat, with later ones overwriting. Indexes 11 and
    // 12 are never set and stay 0.
    for (;;) {
      auto four = [&](int at) {
        std::int64_t v[4] = {};
        for (int i = 0; i < 4; ++i) {
          if (i && !Expect(",")) return false;
          if (!Expr(&v[i])) return false;
          if (v[i] < 0 || v[i] > 0xFFFF) return Error("a version part is 0..65535");
        }
        // Four parts are packed in pairs: FILEVERSION 1,2,3,4 gives fixed[2] = 0x00010002 and
        // fixed[3] = 0x00030004.
        fixed[at] = static_cast<std::uint32_t>(v[0] << 16 | v[1]);
        fixed[at + 1] = static_cast<std::uint32_t>(v[2] << 16 | v[3]);
        return true;
      };
      auto one = [&](int at) {
        std::int64_t v = 0;
        if (!Expr(&v)) return false;
        // The value is cast to 32 bits as it is.
        fixed[at] = static_cast<std::uint32_t>(v);
        return true;
      };
      bool ok = true;
      if (IsWord("FILEVERSION")) { ++pos; ok = four(2); }
      else if (IsWord("PRODUCTVERSION")) { ++pos; ok = four(4); }
      else if (IsWord("FILEFLAGSMASK")) { ++pos; ok = one(6); }
      else if (IsWord("FILEFLAGS")) { ++pos; ok = one(7); }
      else if (IsWord("FILEOS")) { ++pos; ok = one(8); }
      else if (IsWord("FILETYPE")) { ++pos; ok = one(9); }
      else if (IsWord("FILESUBTYPE")) { ++pos; ok = one(10); }
      else break;
      if (!ok) return false;
    }
    std::vector<std::uint8_t> value;
    for (std::uint32_t v : fixed) Put32(value, v);
    std::vector<std::vector<std::uint8_t>> children;
    if (!VersionBlock(&children, 0)) return false;
    // 52 is the byte size of the 13 DWORDs.
    std::vector<std::uint8_t> root = VersionNode(u"VS_VERSION_INFO", 0, value, 52, children);
    if (root.size() > 0xFFFF) return Error("version resource too large");
    return Add(kVersion, name, std::move(root), where);
  }

  // BITMAP, ICON and RCDATA name a file. A name with a leading '/' is used as it is; any other
  // name is joined to the folder of the script file holding the token. RCDATA bytes are stored
  // raw, while BITMAP and ICON go through BmpToPackedDib.
  bool FileResource(std::uint16_t type, const ResName& name, const std::string& where) {
    ++pos;
    if (Peek().kind != Tok::String) return Error("expected a quoted file name");
    const Token& t = Take();
    const std::string path = !t.text.empty() && t.text[0] == '/' ? t.text : FolderOf(t.file) + "/" + t.text;
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadInputFile(path, kMaxDataFile, &bytes, &why)) {
      // Steps back so that the message points at the file-name token.
      --pos;
      return Error("cannot read " + path + ": " + why);
    }
    // dataBytes totals every file resource read so far against the module limit.
    lx.dataBytes += bytes.size();
    if (lx.dataBytes > kMaxModule) {
      --pos;
      return Error("pictures and data files add up to more than " + std::to_string(kMaxModule >> 20) +
                   " MiB, the largest module that can be loaded");
    }
    // Each file read is recorded for the dependency list.
    lx.dependencies.push_back(path);
    if (type == kRcData) return Add(type, name, std::move(bytes), where);
    std::vector<std::uint8_t> dib;
    if (!BmpToPackedDib(bytes, &dib, &why)) {
      --pos;
      return Error(path + ": " + why);
    }
    return Add(type, name, std::move(dib), where);
  }

  // STRINGTABLE has no name. Every other statement is a name followed by a type keyword. Parsing
  // stops at the first failure.
  bool Run() {
    while (!AtEnd()) {
      if (IsWord("STRINGTABLE")) {
        if (!StringTable()) return false;
        continue;
      }
      // Captured before the name so that messages point at the start of the statement.
      const std::string where = Where();
      ResName name;
      if (!Name(&name)) return false;
      if (IsWord("DIALOG") || IsWord("DIALOGEX")) { if (!Dialog(name, where)) return false; }
      else if (IsWord("MENU")) { if (!Menu(name, where)) return false; }
      else if (IsWord("ACCELERATORS")) { if (!Accelerators(name, where)) return false; }
      else if (IsWord("BITMAP")) { if (!FileResource(kBitmap, name, where)) return false; }
      else if (IsWord("ICON")) { if (!FileResource(kIcon, name, where)) return false; }
      else if (IsWord("RCDATA")) { if (!FileResource(kRcData, name, where)) return false; }
      else if (IsWord("VERSIONINFO")) { if (!VersionInfo(name, where)) return false; }
      else return Error("expected DIALOG, MENU, ACCELERATORS, BITMAP, ICON, RCDATA or VERSIONINFO");
    }
    return true;
  }
};

}  // namespace

// Runs one Parser over the lexer's whole token list. On failure, script still holds the resources
// added before the error.
bool ParseScript(Lexer& lexer, Script* script) {
  Parser p{lexer, script};
  return p.Run();
}

}  // namespace rc
