// The font dialog (ChooseFont): a face, a style and a size, and with
// CF_EFFECTS underline, strikeout and a colour, shown in a sample drawn in
// the chosen font. The caller may bring its own template (CF_ENABLETEMPLATE)
// with the standard control ids and a hook that sees the dialog's messages
// first (CF_ENABLEHOOK).
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "commdlg_internal.h"

namespace mfp::user::cdlg {
namespace {

// The faces application GDI realizes by name (see the face mapping of the
// font realization): its own families and the familiar names drawn with
// them. All are scalable TrueType faces, none is vertical.
struct Face {
  const char16_t* name;
  bool fixed;
  BYTE family;
};
// The face list shows the faces in this order. OnInit adds only the ones Offered lets through, so
// with CF_FIXEDPITCHONLY the list holds just the two fixed-pitch entries.
constexpr Face kFaces[] = {
    {u"Arial", false, FF_SWISS},           {u"Courier New", true, FF_MODERN},
    {u"DejaVu Sans", false, FF_SWISS},     {u"DejaVu Sans Mono", true, FF_MODERN},
    {u"DejaVu Serif", false, FF_ROMAN},    {u"Times New Roman", false, FF_ROMAN},
};

// A style row gives the weight and italic flag that Chosen writes into the LOGFONTW. StartSession
// relies on the row order Regular, Italic, Bold, Bold Italic: adding 2 to the index gives bold and
// adding 1 gives italic.
struct Style {
  const char16_t* name;
  LONG weight;
  bool italic;
};
constexpr Style kStyles[] = {
    {u"Regular", FW_NORMAL, false}, {u"Italic", FW_NORMAL, true}, {u"Bold", FW_BOLD, false}, {u"Bold Italic", FW_BOLD, true}};

// These are the sizes in points offered in the size list. SizeAllowed filters them, so with
// CF_LIMITSIZE from 10 to 20 the list shows 10, 11, 12, 14, 16, 18 and 20. A size that is not
// listed can still be typed.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct Colour {
  const char16_t* name;
  COLORREF rgb;
};
// A colour's index in the list equals its index here; UpdateSample and OnOk use that to turn the
// list selection back into an RGB value.
constexpr Colour kColours[] = {
    {u"Black", RGB(0, 0, 0)},         {u"Maroon", RGB(128, 0, 0)},   {u"Green", RGB(0, 128, 0)},
    {u"Olive", RGB(128, 128, 0)},     {u"Navy", RGB(0, 0, 128)},     {u"Purple", RGB(128, 0, 128)},
    {u"Teal", RGB(0, 128, 128)},      {u"Gray", RGB(128, 128, 128)}, {u"Silver", RGB(192, 192, 192)},
    {u"Red", RGB(255, 0, 0)},         {u"Lime", RGB(0, 255, 0)},     {u"Yellow", RGB(255, 255, 0)},
    {u"Blue", RGB(0, 0, 255)},        {u"Fuchsia", RGB(255, 0, 255)}, {u"Aqua", RGB(0, 255, 255)},
    {u"White", RGB(255, 255, 255)},
};

// The working state between StartSession and Deliver; only Deliver writes it back into the
// caller's record.
struct FontSession {
  CHOOSEFONTW* cf = nullptr;
  // Vertical pixels per inch of the target device, replaced by StartSession; Chosen turns points
  // into a pixel height with it.
  int logPixels = 96;
  // Only ever set to a name taken from kFaces, by StartSession's lookup or by Accept, or to
  // Courier New under CF_FIXEDPITCHONLY.
  std::u16string face = u"Arial";
  int style = 0;  // index into kStyles
  int points = 10;
  bool underline = false;
  bool strikeOut = false;
  // Meaningful only with CF_EFFECTS: StartSession takes it from rgbColors and Deliver returns it
  // there.
  COLORREF colour = 0;
  // The sample's font, owned by the session: UpdateSample deletes the previous one when it sets a
  // new one, and WM_DESTROY deletes the last.
  HFONT sample = nullptr;
};

// With CF_FIXEDPITCHONLY only fixed-pitch faces count; the face list and every face lookup go
// through this test.
bool Offered(const FontSession& s, const Face& f) { return !(s.cf->Flags & CF_FIXEDPITCHONLY) || f.fixed; }

// The search ignores case and skips faces that are not offered. It returns the table entry so
// callers can store its own spelling, or null when nothing matches.
const Face* FindFace(const FontSession& s, std::u16string_view name) {
  for (const Face& f : kFaces)
    if (Offered(s, f) && EqualNoCase(f.name, name)) return &f;
  return nullptr;
}

// Returns the kStyles index, or -1 when no style matches. The bound 4 is the number of kStyles
// rows.
int FindStyle(std::u16string_view name) {
  for (int i = 0; i < 4; ++i)
    if (EqualNoCase(kStyles[i].name, name)) return i;
  return -1;
}

// Any size must lie in 1..1638 points. With CF_LIMITSIZE it must also lie between nSizeMin and
// nSizeMax, both inclusive.
bool SizeAllowed(const FontSession& s, int points) {
  if (points <= 0 || points > 1638) return false;
  return !(s.cf->Flags & CF_LIMITSIZE) || (points >= s.cf->nSizeMin && points <= s.cf->nSizeMax);
}

LOGFONTW Chosen(const FontSession& s) {
  // f is null when the session's face is not offered. The session's own name and a family of 0 are
  // then used.
  const Face* f = FindFace(s, s.face);
  LOGFONTW lf{};
  // The negative height asks for a character height in pixels. For example, 10 points at 96 pixels
  // per inch gives MulDiv(10, 96, 72), 13.33 rounded to 13, so lfHeight is -13.
  lf.lfHeight = -MulDiv(s.points, s.logPixels, 72);
  lf.lfWeight = kStyles[s.style].weight;
  lf.lfItalic = kStyles[s.style].italic ? 1 : 0;
  lf.lfUnderline = s.underline ? 1 : 0;
  lf.lfStrikeOut = s.strikeOut ? 1 : 0;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = 3;  // stroke precision: outline faces
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = 1;  // draft
  lf.lfPitchAndFamily = static_cast<BYTE>((f && f->fixed ? FIXED_PITCH : VARIABLE_PITCH) | (f ? f->family : 0));
  const std::u16string name = f ? f->name : s.face;
  // At most LF_FACESIZE - 1 characters are copied, and the zeroed LOGFONTW supplies the
  // terminator.
  for (std::size_t i = 0; i < name.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = name[i];
  return lf;
}

// Checks the three choices; a bad one is explained in a message box owned by
// `box` and answers false.
bool Accept(FontSession& s, const std::u16string& face, const std::u16string& style, const std::u16string& size,
            HWND box) {
  // Each message box is owned by box, so it is modal to the dialog or to the caller's window.
  auto say = [box](const char16_t* text) { MessageBoxW(box, text, u"Font", MB_OK | MB_ICONEXCLAMATION); };
  // The checks run face, style, size in that order. The first failure ends the call with the
  // session unchanged.
  if (!FindFace(s, Trim(face))) {
    say(u"There is no font with that name.\nChoose a font from the list of fonts.");
    return false;
  }
  const int st = FindStyle(Trim(style));
  if (st < 0) {
    say(u"There is no style of this font with that name.\nChoose a style from the list of styles.");
    return false;
  }
  const std::string digits = ToUtf8(Trim(size));
  char* end = nullptr;
  // strtol leaves end at the first character it did not use. "12" passes, while "12pt" stops at
  // 'p' and is refused, as is an empty field.
  const long points = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || (end && *end) || points <= 0 || points > 1638) {
    say(u"Size must be a number.");
    return false;
  }
  // The number has passed the overall 1..1638 range, so this adds only the CF_LIMITSIZE range. For
  // example, 30 with limits 8 and 24 gives "Size must be between 8 and 24 points."
  if (!SizeAllowed(s, static_cast<int>(points))) {
    const std::u16string text = FromUtf8("Size must be between " + std::to_string(s.cf->nSizeMin) + " and " +
                                         std::to_string(s.cf->nSizeMax) + " points.");
    say(text.c_str());
    return false;
  }
  // The stored name comes from the table, so a typed "arial" is kept as "Arial".
  s.face = FindFace(s, Trim(face))->name;
  s.style = st;
  s.points = static_cast<int>(points);
  return true;
}

// ChooseFontW calls this only after OK in the dialog or an accepted terminal answer.
void Deliver(const FontSession& s) {
  CHOOSEFONTW* cf = s.cf;
  *cf->lpLogFont = Chosen(s);
  // iPointSize is in tenths of a point, so 12 points gives 120.
  cf->iPointSize = s.points * 10;
  // Fonts count as printer fonts only when CF_PRINTERFONTS is set without CF_SCREENFONTS; screen
  // fonts or CF_BOTH report SCREEN_FONTTYPE.
  const bool printer = (cf->Flags & CF_BOTH) == CF_PRINTERFONTS;
  cf->nFontType = static_cast<WORD>((kStyles[s.style].weight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                    (kStyles[s.style].italic ? ITALIC_FONTTYPE : 0) |
                                    (printer ? PRINTER_FONTTYPE : SCREEN_FONTTYPE));
  if (cf->Flags & CF_EFFECTS) cf->rgbColors = s.colour;
  // The style name goes back only when the caller supplied a buffer, and CopyText is bounded by
  // LF_FACESIZE.
  if ((cf->Flags & CF_USESTYLE) && cf->lpszStyle) CopyText(kStyles[s.style].name, cf->lpszStyle, LF_FACESIZE);
}

// ---- The dialog ---------------------------------------------------------------------------

void AddItem(HWND d, int id, std::u16string_view text) {
  // The copy gives the view a terminator before its pointer is passed to the combo.
  const std::u16string t(text);
  SendDlgItemMessageW(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
}

// Selects the item with `text`, or shows the text in an editable combo.
void Show(HWND d, int id, const std::u16string& text) {
  // A start index of -1 searches the whole list, and only an exact match selects an item.
  const LRESULT at = SendDlgItemMessageW(d, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str()));
  // The editable face and size combos show a value that has no list item as typed text, for
  // example a size of 13.
  if (at >= 0) SendDlgItemMessageW(d, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  else SetDlgItemTextW(d, id, text.c_str());
}

// Copies the selected item into the combo's field, so that ItemText, which Choice reads, already
// holds the new choice when the sample is rebuilt.
void ShowSelected(HWND d, int id) {
  const LRESULT sel = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const LRESULT n = SendDlgItemMessageW(d, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
  if (n < 0) return;
  // The extra element is room for the terminator that CB_GETLBTEXT writes; it is trimmed off
  // below.
  std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
  SendDlgItemMessageW(d, id, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(n));
  // The field is written only when its text differs.
  if (ItemText(d, id) != text) SetDlgItemTextW(d, id, text.c_str());
}

// A combo's choice: the selected item's text, or what was typed.
std::u16string Choice(HWND d, int id) { return ItemText(d, id); }

// What the controls show now, where it is usable; the session's choice
// where it is not.
FontSession Showing(HWND d, const FontSession& s) {
  // Working on a copy keeps half-typed values out of the session. The copy's sample is cleared so
  // that it holds no handle of the session's font.
  FontSession probe = s;
  probe.sample = nullptr;
  const int st = FindStyle(Trim(Choice(d, cmb2)));
  // Each field that cannot be used keeps the session's value: an unknown face, an unknown style,
  // or a size outside 1..1638. atoi yields 0 for text that is not a number.
  if (const Face* f = FindFace(s, Trim(Choice(d, cmb1)))) probe.face = f->name;
  if (st >= 0) probe.style = st;
  const int points = std::atoi(ToUtf8(Trim(Choice(d, cmb3))).c_str());
  if (points > 0 && points <= 1638) probe.points = points;
  // chx2 is Underline and chx1 is Strikeout, as in the built-in template's labels.
  probe.underline = IsDlgButtonChecked(d, chx2) == BST_CHECKED;
  probe.strikeOut = IsDlgButtonChecked(d, chx1) == BST_CHECKED;
  return probe;
}

// Rebuilds the sample font from what the controls show and takes the colour from the colour list.
// A colour picked here reaches the caller only through OnOk and Deliver.
void UpdateSample(HWND d, FontSession& s) {
  HWND sample = GetDlgItem(d, stc5);
  // A caller's template without the sample control gets no sample.
  if (!sample) return;
  const FontSession probe = Showing(d, s);
  // The sample is drawn at screen resolution whatever the font is for.
  LOGFONTW lf = Chosen(probe);
  lf.lfHeight = -MulDiv(probe.points, 96, 72);
  // The new font is created first; if that fails, the old font stays in use.
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) return;
  // The static gets the new font before the old one is deleted, so it never holds a deleted
  // handle.
  SendMessageW(sample, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (s.sample) DeleteObject(s.sample);
  s.sample = font;
  const LRESULT c = SendDlgItemMessageW(d, cmb4, CB_GETCURSEL, 0, 0);
  // With no selection, as when the starting colour is not in the table, s.colour keeps its value.
  if (c >= 0 && static_cast<std::size_t>(c) < std::size(kColours)) s.colour = kColours[c].rgb;
  // The repaint makes WM_CTLCOLORSTATIC apply the current colour.
  InvalidateRect(sample, nullptr, TRUE);
}

void HideItem(HWND d, int id) {
  if (HWND h = GetDlgItem(d, id)) ShowWindow(h, SW_HIDE);
}

// Fills the lists, shows the session's choices, then hides what the flags leave out. The sample
// comes last because it reads the controls.
void OnInit(HWND d, FontSession& s) {
  for (const Face& f : kFaces)
    if (Offered(s, f)) AddItem(d, cmb1, f.name);
  for (const Style& st : kStyles) AddItem(d, cmb2, st.name);
  for (int size : kSizes)
    if (SizeAllowed(s, size)) AddItem(d, cmb3, FromUtf8(std::to_string(size)));
  for (const Colour& c : kColours) AddItem(d, cmb4, c.name);
  // The single script entry, matching the ANSI_CHARSET that Chosen sets.
  AddItem(d, cmb5, u"Western");
  SendDlgItemMessageW(d, cmb5, CB_SETCURSEL, 0, 0);
  Show(d, cmb1, s.face);
  // The style items are added in kStyles order, so the session's index selects its row directly.
  SendDlgItemMessageW(d, cmb2, CB_SETCURSEL, static_cast<WPARAM>(s.style), 0);
  Show(d, cmb3, FromUtf8(std::to_string(s.points)));
  // A colour is selected only when its RGB value exactly matches a table entry.
  for (std::size_t i = 0; i < std::size(kColours); ++i)
    if (kColours[i].rgb == s.colour) SendDlgItemMessageW(d, cmb4, CB_SETCURSEL, i, 0);
  CheckDlgButton(d, chx1, s.strikeOut ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, chx2, s.underline ? BST_CHECKED : BST_UNCHECKED);
  // Without CF_EFFECTS the strikeout, underline and colour controls and their group are hidden,
  // and Deliver leaves rgbColors alone.
  if (!(s.cf->Flags & CF_EFFECTS))
    for (int id : {chx1, chx2, cmb4, stc4, grp1}) HideItem(d, id);
  if (!(s.cf->Flags & CF_APPLY)) HideItem(d, psh3);
  if (!(s.cf->Flags & CF_SHOWHELP)) HideItem(d, pshHelp);
  if (s.cf->Flags & CF_NOSCRIPTSEL)
    if (HWND h = GetDlgItem(d, cmb5)) EnableWindow(h, FALSE);
  SetDlgItemTextW(d, stc5, u"AaBbYyZz");
  UpdateSample(d, s);
}

// A value refused by Accept leaves the dialog open with the session unchanged.
void OnOk(HWND d, FontSession& s) {
  if (!Accept(s, Choice(d, cmb1), Choice(d, cmb2), Choice(d, cmb3), d)) return;
  s.underline = IsDlgButtonChecked(d, chx2) == BST_CHECKED;
  s.strikeOut = IsDlgButtonChecked(d, chx1) == BST_CHECKED;
  const LRESULT c = SendDlgItemMessageW(d, cmb4, CB_GETCURSEL, 0, 0);
  if (c >= 0 && static_cast<std::size_t>(c) < std::size(kColours)) s.colour = kColours[c].rgb;
  EndDialog(d, IDOK);
}

INT_PTR FontDialogProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* s = reinterpret_cast<FontSession*>(lp);
    // The session is attached before the hook runs, so messages the hook triggers during
    // WM_INITDIALOG already find it.
    Attach(d, s);
    OnInit(d, *s);
    // The hook sees the caller's record, as on the platform.
    if (s->cf->Flags & CF_ENABLEHOOK) return static_cast<INT_PTR>(s->cf->lpfnHook(d, msg, wp, reinterpret_cast<LPARAM>(s->cf)));
    return TRUE;
  }
  auto* s = static_cast<FontSession*>(Attached(d));
  // Messages that arrive before WM_INITDIALOG have no session and get default handling.
  if (!s) return FALSE;
  // A hook that answers nonzero takes the message, and the dialog does nothing more with it.
  if ((s->cf->Flags & CF_ENABLEHOOK) && s->cf->lpfnHook(d, msg, wp, lp)) return TRUE;
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK) OnOk(d, *s);
      else if (id == IDCANCEL) EndDialog(d, IDCANCEL);
      else if ((id == cmb1 || id == cmb2 || id == cmb3 || id == cmb4) && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
        // A choice from the list may reach us before the field shows it.
        if (code == CBN_SELCHANGE) ShowSelected(d, id);
        // Typing in a field rebuilds the sample at once; a new colour selection also arrives here.
        UpdateSample(d, *s);
      }
      else if ((id == chx1 || id == chx2) && code == BN_CLICKED) UpdateSample(d, *s);
      else return FALSE;
      return TRUE;
    }
    // Answers from what the controls show now, not from the accepted session, so a hook sees an
    // unconfirmed choice. lp is a LOGFONTW to fill.
    case WM_CHOOSEFONT_GETLOGFONT:
      if (lp) *reinterpret_cast<LOGFONTW*>(lp) = Chosen(Showing(d, *s));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // The sample shows the chosen colour.
      if (reinterpret_cast<HWND>(lp) == GetDlgItem(d, stc5)) {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, s->colour);
        SetBkMode(dc, TRANSPARENT);
        // This is a system colour brush, which is not to be deleted.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    case WM_DESTROY:
      // The font is detached from the static before it is deleted. Returning FALSE lets default
      // destroy handling run.
      if (s->sample) {
        if (HWND sample = GetDlgItem(d, stc5)) SendMessageW(sample, WM_SETFONT, 0, FALSE);
        DeleteObject(s->sample);
        s->sample = nullptr;
      }
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR RunBuiltIn(FontSession& s) {
  // Sizes and positions are in dialog units. t outlives the modal DialogBoxIndirectParamW call,
  // which Finish's result needs.
  TemplateBuilder t(u"Font", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 292, 140);
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  const DWORD label = WS_VISIBLE | SS_LEFT;
  t.Add(stc1, u"Static", u"&Font:", label, 7, 7, 98, 9);
  t.Add(cmb1, u"ComboBox", u"", tab | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 7, 17, 98, 80);
  t.Add(stc2, u"Static", u"Font st&yle:", label, 112, 7, 70, 9);
  t.Add(cmb2, u"ComboBox", u"", tab | CBS_DROPDOWN | WS_VSCROLL, 112, 17, 70, 80);
  t.Add(stc3, u"Static", u"&Size:", label, 189, 7, 36, 9);
  t.Add(cmb3, u"ComboBox", u"", tab | CBS_DROPDOWN | WS_VSCROLL, 189, 17, 36, 80);
  t.Add(IDOK, u"Button", u"OK", tab | BS_DEFPUSHBUTTON, 235, 17, 50, 14);
  t.Add(IDCANCEL, u"Button", u"Cancel", tab | BS_PUSHBUTTON, 235, 35, 50, 14);
  t.Add(grp1, u"Button", u"Effects", WS_VISIBLE | BS_GROUPBOX, 7, 40, 98, 72);
  t.Add(chx1, u"Button", u"Stri&keout", tab | BS_AUTOCHECKBOX, 13, 52, 80, 10);
  t.Add(chx2, u"Button", u"&Underline", tab | BS_AUTOCHECKBOX, 13, 66, 80, 10);
  t.Add(stc4, u"Static", u"&Color:", label, 13, 82, 40, 9);
  // A drop-down list has no typed text, so only its selection counts.
  t.Add(cmb4, u"ComboBox", u"", tab | CBS_DROPDOWNLIST | WS_VSCROLL, 13, 92, 84, 100);
  t.Add(grp2, u"Button", u"Sample", WS_VISIBLE | BS_GROUPBOX, 112, 40, 113, 58);
  // SS_NOPREFIX keeps an '&' in the sample text literal.
  t.Add(stc5, u"Static", u"AaBbYyZz", WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 118, 52, 101, 40);
  t.Add(stc7, u"Static", u"Sc&ript:", label, 112, 104, 50, 9);
  t.Add(cmb5, u"ComboBox", u"", tab | CBS_DROPDOWNLIST | WS_VSCROLL, 112, 114, 113, 30);
  return DialogBoxIndirectParamW(nullptr, t.Finish(), s.cf->hwndOwner, FontDialogProc, reinterpret_cast<LPARAM>(&s));
}

// Terminal mode: "face, style, size" on one line; an empty line keeps the
// current font, the end of input cancels.
bool RunTerminal(FontSession& s) {
  while (true) {
    std::string line;
    const std::string current = ToUtf8(s.face) + ", " + ToUtf8(kStyles[s.style].name) + ", " + std::to_string(s.points);
    if (!AskLine("Font (face, style, size) [" + current + "]: ", &line)) return false;
    if (line.empty()) return true;
    std::vector<std::u16string> parts;
    std::size_t at = 0;
    // The line is split at each comma, and the <= bound makes a trailing comma give an empty last
    // part. For example, "Arial, Bold," yields "Arial", " Bold" and "".
    while (at <= line.size()) {
      std::size_t next = line.find(',', at);
      if (next == std::string::npos) next = line.size();
      parts.push_back(FromUtf8(line.substr(at, next - at)));
      at = next + 1;
    }
    while (parts.size() < 3) parts.push_back({});
    // A missing or blank style or size keeps the current one, so "Courier New" alone keeps both. A
    // blank face is not defaulted, and Accept refuses it.
    if (Trim(parts[1]).empty()) parts[1] = kStyles[s.style].name;
    if (Trim(parts[2]).empty()) parts[2] = FromUtf8(std::to_string(s.points));
    // A refused answer is explained in a message box and the prompt repeats.
    if (Accept(s, parts[0], parts[1], parts[2], s.cf->hwndOwner)) return true;
  }
}

// The caller's record checked; false with the error set.
bool CheckRecord(const CHOOSEFONTW* cf) {
  // The null check and the size check come first because every later test reads the record.
  if (!cf) {
    SetError(CDERR_INITIALIZATION);
    return false;
  }
  if (cf->lStructSize != sizeof(CHOOSEFONTW)) {
    SetError(CDERR_STRUCTSIZE);
    return false;
  }
  if (!cf->lpLogFont) {
    SetError(CDERR_INITIALIZATION);
    return false;
  }
  if ((cf->Flags & CF_ENABLEHOOK) && !cf->lpfnHook) {
    SetError(CDERR_NOHOOK);
    return false;
  }
  if ((cf->Flags & CF_ENABLETEMPLATE) && !CheckCallerTemplate(cf->hInstance, cf->lpTemplateName)) return false;
  // This check also guarantees that nSizeMin is no greater than nSizeMax, which StartSession's
  // std::clamp needs.
  if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax < cf->nSizeMin) {
    SetError(CFERR_MAXLESSTHANMIN);
    return false;
  }
  // Printer faces need the printer.
  if ((cf->Flags & CF_BOTH) == CF_PRINTERFONTS && !cf->hDC) {
    SetError(CFERR_NOFONTS);
    return false;
  }
  return true;
}

// Expects a record that passed CheckRecord, since it reads lpLogFont and, for printer fonts, hDC.
void StartSession(FontSession& s) {
  CHOOSEFONTW* cf = s.cf;
  if ((cf->Flags & CF_BOTH) == CF_PRINTERFONTS && cf->hDC) {
    s.logPixels = GetDeviceCaps(cf->hDC, LOGPIXELSY);
  } else {
    // A memory DC compatible with the screen gives the screen's resolution.
    HDC screen = CreateCompatibleDC(nullptr);
    s.logPixels = GetDeviceCaps(screen, LOGPIXELSY);
    DeleteDC(screen);
  }
  if (s.logPixels <= 0) s.logPixels = 96;
  if (cf->Flags & CF_FIXEDPITCHONLY) s.face = u"Courier New";
  if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
    const LOGFONTW& lf = *cf->lpLogFont;
    std::u16string name;
    // The name is read up to its terminator or LF_FACESIZE characters. An unknown face, or one
    // that is not offered, keeps the default.
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) name += lf.lfFaceName[i];
    if (const Face* f = FindFace(s, name)) s.face = f->name;
    // Weights from FW_SEMIBOLD up map to the bold rows; for example, weight 700 with italic gives
    // index 3, Bold Italic.
    s.style = (lf.lfWeight >= FW_SEMIBOLD ? 2 : 0) + (lf.lfItalic ? 1 : 0);
    // Any height is taken, the most negative one as well.
    if (lf.lfHeight != 0) {
      // The sign is dropped, and the height is capped at 100000 so MulDiv's int arguments fit. At
      // 96 pixels per inch, -13 gives MulDiv(13, 72, 96), 9.75 rounded to 10 points, kept within
      // 1..1638.
      const long long pixels = std::min(std::llabs(static_cast<long long>(lf.lfHeight)), 100000LL);
      s.points = std::clamp(MulDiv(static_cast<int>(pixels), 72, s.logPixels), 1, 1638);
    }
    s.underline = lf.lfUnderline != 0;
    s.strikeOut = lf.lfStrikeOut != 0;
  }
  if ((cf->Flags & CF_USESTYLE) && cf->lpszStyle) {
    std::u16string style;
    for (int i = 0; i < LF_FACESIZE && cf->lpszStyle[i]; ++i) style += cf->lpszStyle[i];
    // A known CF_USESTYLE name overrides the style taken from the LOGFONTW.
    if (FindStyle(style) >= 0) s.style = FindStyle(style);
  }
  // Applied last, so the starting size lies in the caller's range whatever set it.
  if (cf->Flags & CF_LIMITSIZE) s.points = std::clamp(s.points, cf->nSizeMin, cf->nSizeMax);
  if (cf->Flags & CF_EFFECTS) s.colour = cf->rgbColors;
}

}  // namespace
}  // namespace mfp::user::cdlg

using namespace mfp::user;

extern "C" BOOL ChooseFontW(LPCHOOSEFONTW cf) {
  // Cleared first, so a successful or cancelled call leaves no earlier error behind.
  cdlg::SetError(0);
  if (!cdlg::CheckRecord(cf)) return FALSE;
  cdlg::FontSession s;
  s.cf = cf;
  cdlg::StartSession(s);
  bool chosen = false;
  if (mfp::ui::GetMode() == mfp::ui::Mode::kTerminal) {
    chosen = cdlg::RunTerminal(s);
  } else {
    INT_PTR r = -1;
    // The caller's template, already checked by CheckRecord, is loaded from hInstance.
    if (cf->Flags & CF_ENABLETEMPLATE)
      r = DialogBoxParamW(cf->hInstance, cf->lpTemplateName, cf->hwndOwner, cdlg::FontDialogProc,
                          reinterpret_cast<LPARAM>(&s));
    else
      r = cdlg::RunBuiltIn(s);
    CollectGarbage();
    // -1 is the dialog box functions' failure answer. A cancel answers FALSE with the error still
    // 0.
    if (r == -1) {
      cdlg::SetError(CDERR_DIALOGFAILURE);
      return FALSE;
    }
    chosen = r == IDOK;
  }
  if (!chosen) return FALSE;
  cdlg::Deliver(s);
  return TRUE;
}
