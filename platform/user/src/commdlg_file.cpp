// The Open and Save As dialogs (GetOpenFileName, GetSaveFileName).
//
// The dialog lists the folders and the files of the current folder that
// match the chosen filter ("Look in" holds the folder and its ancestors);
// the user picks a file, types a name or a path, or enters a folder by
// double-clicking it or typing its name. What is typed is checked on Open or
// Save: a folder is entered, a pattern with wildcards becomes the list's
// filter, and a file name gets the default extension and the checks the
// flags ask for before the dialog ends.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "commdlg_internal.h"
#include "win/sysdir.h"

namespace mfp::user::cdlg {
namespace {

constexpr std::size_t kMaxFilterUnits = 32768;

struct Filter {
  std::u16string description;
  std::u16string patterns;  // "*.DAT;*.BAK"
};

// What the caller asked for, in the caller's width turned into UTF-16.
struct FileRequest {
  HWND owner = nullptr;
  bool save = false;
  DWORD flags = 0;
  std::vector<Filter> filters;
  int filter = 0;  // 0-based
  std::u16string initialFile;
  std::u16string initialDir;
  std::u16string title;
  std::u16string defExt;
  LPOFNHOOKPROC hook = nullptr;  // with OFN_ENABLEHOOK
  HINSTANCE templateInstance = nullptr;  // the caller's template replaces ours
  LPCWSTR templateOrdinal = nullptr;
  std::u16string templateName;
  LPARAM record = 0;             // the caller's record, for the hook
  bool titleGiven = false;       // a caller's template keeps its caption otherwise
};

struct FileSession {
  FileRequest req;
  std::string folder;               // absolute, UTF-8, no trailing '/' except the root
  std::string typedPattern;         // a pattern typed into the name field
  std::vector<std::string> places;  // the folders of the "Look in" combo
  std::vector<bool> entryIsFolder;  // per list row
  std::vector<std::string> entryName;
  std::string chosen;  // the accepted path
  bool readOnly = false;
};

enum class Step { kStay, kEntered, kAccept };

// ---- Paths --------------------------------------------------------------------------

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// `text` taken against `base`: both separators, "." and ".." resolved by
// name; the result is absolute without a trailing separator.
std::string Combine(const std::string& base, std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  const std::string joined = !text.empty() && text[0] == '/' ? text : base + "/" + text;
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= joined.size()) {
    std::size_t next = joined.find('/', at);
    if (next == std::string::npos) next = joined.size();
    const std::string part = joined.substr(at, next - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = next + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Patterns separated by ';', compared without regard to case; "*.*" is
// every file, as on the platform.
bool Matches(const std::string& name, const std::string& patterns) {
  std::size_t at = 0;
  while (at <= patterns.size()) {
    std::size_t next = patterns.find(';', at);
    if (next == std::string::npos) next = patterns.size();
    std::string p = patterns.substr(at, next - at);
    p.erase(0, p.find_first_not_of(' '));
    if (p == "*.*") p = "*";
    if (!p.empty() && fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    at = next + 1;
  }
  return false;
}

std::string Lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string ActivePattern(const FileSession& s) {
  if (!s.typedPattern.empty()) return s.typedPattern;
  if (s.req.filters.empty()) return "*";
  return ToUtf8(s.req.filters[static_cast<std::size_t>(s.req.filter)].patterns);
}

// ---- Checking what was typed ---------------------------------------------------------

int Ask(const FileSession& s, HWND box, const std::string& text, UINT type) {
  const std::u16string t = FromUtf8(text);
  return MessageBoxW(box, t.c_str(), s.req.title.c_str(), type);
}

// Takes what the user typed (or picked) in the name field. Entering a folder
// or setting a pattern changes the session; an accepted file is in `chosen`.
Step Submit(FileSession& s, const std::u16string& typed, HWND box) {
  const std::string text = ToUtf8(Trim(typed));
  if (text.empty()) return Step::kStay;
  std::string path = Combine(s.folder, text);
  const std::string name = NamePart(path);
  if (HasWildcard(name)) {
    const std::string folder = FolderPart(path);
    if (!IsFolder(folder)) {
      Ask(s, box, folder + "\nThe folder does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
      return Step::kStay;
    }
    s.folder = folder;
    s.typedPattern = name;
    return Step::kEntered;
  }
  if (IsFolder(path)) {
    s.folder = path;
    return Step::kEntered;
  }
  const std::string folder = FolderPart(path);
  if (!IsFolder(folder)) {
    if (s.req.flags & OFN_PATHMUSTEXIST) {
      Ask(s, box, folder + "\nThe folder does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
      return Step::kStay;
    }
  }
  // A name without an extension gets the default one; a name that differs
  // from an existing file only in case means that file.
  std::string file = NamePart(path);
  if (!s.req.defExt.empty() && file.find('.') == std::string::npos) path += "." + ToUtf8(s.req.defExt);
  path = mfp::ResolveFileName(path, false);
  file = NamePart(path);
  const bool exists = IsFile(path);
  if (!exists && !s.req.save && (s.req.flags & OFN_FILEMUSTEXIST)) {
    Ask(s, box, file + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONEXCLAMATION);
    return Step::kStay;
  }
  if (!exists && (s.req.flags & OFN_CREATEPROMPT) &&
      Ask(s, box, file + "\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return Step::kStay;
  if (exists && s.req.save && (s.req.flags & OFN_OVERWRITEPROMPT) &&
      Ask(s, box, file + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return Step::kStay;
  s.chosen = path;
  return Step::kAccept;
}

// ---- The dialog ---------------------------------------------------------------------------

void FillPlaces(HWND d, FileSession& s) {
  s.places.clear();
  for (std::string p = s.folder;; p = FolderPart(p)) {
    s.places.insert(s.places.begin(), p);
    if (p == "/") break;
  }
  HWND combo = GetDlgItem(d, cmb2);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& p : s.places) {
    const std::u16string text = FromUtf8(p);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SendMessageW(combo, CB_SETCURSEL, s.places.size() - 1, 0);
}

// Folders first, then the files the pattern takes, each group sorted
// without regard to case; hidden entries (a leading '.') are left out.
void FillList(HWND d, FileSession& s) {
  std::vector<std::string> folders, files;
  if (DIR* dir = opendir(s.folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      const std::string full = s.folder == "/" ? "/" + name : s.folder + "/" + name;
      if (IsFolder(full)) folders.push_back(name);
      else if (Matches(name, ActivePattern(s))) files.push_back(name);
    }
    closedir(dir);
  }
  auto byName = [](const std::string& a, const std::string& b) { return Lowered(a) < Lowered(b); };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  if (s.folder != "/") folders.insert(folders.begin(), "..");
  HWND list = GetDlgItem(d, lst1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  s.entryIsFolder.clear();
  s.entryName.clear();
  for (const std::string& f : folders) {
    const std::u16string text = FromUtf8("[" + f + "]");
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    s.entryIsFolder.push_back(true);
    s.entryName.push_back(f);
  }
  for (const std::string& f : files) {
    const std::u16string text = FromUtf8(f);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    s.entryIsFolder.push_back(false);
    s.entryName.push_back(f);
  }
}

void Refill(HWND d, FileSession& s) {
  FillPlaces(d, s);
  FillList(d, s);
}

void Enter(HWND d, FileSession& s, const std::string& folder) {
  s.folder = folder;
  Refill(d, s);
}

void OnOk(HWND d, FileSession& s) {
  const std::u16string typed = ItemText(d, edt1);
  if (Trim(typed).empty()) {
    // Open on a selected folder enters it.
    const LRESULT row = SendDlgItemMessageW(d, lst1, LB_GETCURSEL, 0, 0);
    if (row >= 0 && static_cast<std::size_t>(row) < s.entryIsFolder.size() && s.entryIsFolder[static_cast<std::size_t>(row)])
      Enter(d, s, Combine(s.folder, s.entryName[static_cast<std::size_t>(row)]));
    return;
  }
  switch (Submit(s, typed, d)) {
    case Step::kAccept:
      s.readOnly = IsDlgButtonChecked(d, chx1) == BST_CHECKED;
      EndDialog(d, IDOK);
      break;
    case Step::kEntered:
      Refill(d, s);
      // A typed pattern stays in the field; a folder name is consumed.
      SetDlgItemTextW(d, edt1, s.typedPattern.empty() ? u"" : FromUtf8(s.typedPattern).c_str());
      break;
    case Step::kStay: break;
  }
  SetFocus(GetDlgItem(d, edt1));
}

void OnList(HWND d, FileSession& s, int code) {
  const LRESULT row = SendDlgItemMessageW(d, lst1, LB_GETCURSEL, 0, 0);
  if (row < 0 || static_cast<std::size_t>(row) >= s.entryName.size()) return;
  const auto r = static_cast<std::size_t>(row);
  if (code == LBN_SELCHANGE && !s.entryIsFolder[r]) {
    SetDlgItemTextW(d, edt1, FromUtf8(s.entryName[r]).c_str());
  } else if (code == LBN_DBLCLK) {
    if (s.entryIsFolder[r]) {
      Enter(d, s, Combine(s.folder, s.entryName[r]));
    } else {
      SetDlgItemTextW(d, edt1, FromUtf8(s.entryName[r]).c_str());
      OnOk(d, s);
    }
  }
}

BOOL OnInit(HWND d, FileSession* s) {
  Attach(d, s);
  if (s->req.titleGiven) SetWindowTextW(d, s->req.title.c_str());
  HWND types = GetDlgItem(d, cmb1);
  for (const Filter& f : s->req.filters)
    SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
  SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(s->req.filter), 0);
  if (s->req.flags & OFN_READONLY) CheckDlgButton(d, chx1, BST_CHECKED);
  Refill(d, *s);
  SetDlgItemTextW(d, edt1, s->req.initialFile.c_str());
  HWND edit = GetDlgItem(d, edt1);
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  return FALSE;
}

// A hook sees every message first and may take it; it gets WM_INITDIALOG
// after the dialog has set itself up, with the caller's record.
INT_PTR FileDialogProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* s = reinterpret_cast<FileSession*>(lp);
    const BOOL focus = OnInit(d, s);
    return s->req.hook ? static_cast<INT_PTR>(s->req.hook(d, msg, wp, s->req.record)) : focus;
  }
  auto* s = static_cast<FileSession*>(Attached(d));
  if (!s) return FALSE;
  if (s->req.hook && s->req.hook(d, msg, wp, lp)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(wp), code = HIWORD(wp);
  switch (id) {
    case IDOK: OnOk(d, *s); return TRUE;
    case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
    case lst1: OnList(d, *s, code); return TRUE;
    case cmb1:
      if (code == CBN_SELCHANGE) {
        const LRESULT sel = SendDlgItemMessageW(d, cmb1, CB_GETCURSEL, 0, 0);
        if (sel >= 0 && static_cast<std::size_t>(sel) < s->req.filters.size()) s->req.filter = static_cast<int>(sel);
        s->typedPattern.clear();
        FillList(d, *s);
      }
      return TRUE;
    case cmb2:
      if (code == CBN_SELCHANGE) {
        const LRESULT sel = SendDlgItemMessageW(d, cmb2, CB_GETCURSEL, 0, 0);
        if (sel >= 0 && static_cast<std::size_t>(sel) < s->places.size())
          Enter(d, *s, s->places[static_cast<std::size_t>(sel)]);
      }
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR RunDialog(FileSession& s) {
  if (s.req.templateInstance) {
    LPCWSTR name = s.req.templateOrdinal ? s.req.templateOrdinal : s.req.templateName.c_str();
    return DialogBoxParamW(s.req.templateInstance, name, s.req.owner, FileDialogProc, reinterpret_cast<LPARAM>(&s));
  }
  TemplateBuilder t(s.req.title, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 280, 168);
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  t.Add(stc4, u"Static", u"Look &in:", WS_VISIBLE | SS_LEFT, 7, 8, 48, 8);
  t.Add(cmb2, u"ComboBox", u"", tab | CBS_DROPDOWNLIST | WS_VSCROLL, 58, 6, 215, 120);
  t.Add(lst1, u"ListBox", u"", tab | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 7, 24, 266, 88);
  t.Add(stc3, u"Static", u"File &name:", WS_VISIBLE | SS_LEFT, 7, 120, 50, 8);
  t.Add(edt1, u"Edit", u"", tab | ES_AUTOHSCROLL | WS_BORDER, 58, 118, 152, 12);
  t.Add(stc2, u"Static", u"Files of &type:", WS_VISIBLE | SS_LEFT, 7, 138, 50, 8);
  t.Add(cmb1, u"ComboBox", u"", tab | CBS_DROPDOWNLIST | WS_VSCROLL, 58, 136, 152, 80);
  t.Add(IDOK, u"Button", s.req.save ? u"&Save" : u"&Open", tab | BS_DEFPUSHBUTTON, 218, 117, 55, 14);
  t.Add(IDCANCEL, u"Button", u"Cancel", tab | BS_PUSHBUTTON, 218, 135, 55, 14);
  if (!(s.req.flags & OFN_HIDEREADONLY))
    t.Add(chx1, u"Button", u"Open as &read-only", tab | BS_AUTOCHECKBOX, 58, 153, 120, 10);
  return DialogBoxIndirectParamW(nullptr, t.Finish(), s.req.owner, FileDialogProc, reinterpret_cast<LPARAM>(&s));
}

// Terminal mode: the name is asked on the terminal, relative names taken
// against the starting folder; an empty answer or the end of input cancels.
bool RunTerminal(FileSession& s) {
  while (true) {
    std::string prompt = ToUtf8(s.req.title) + " (in " + s.folder;
    if (!s.req.filters.empty()) prompt += ", " + ToUtf8(s.req.filters[static_cast<std::size_t>(s.req.filter)].description);
    prompt += ")";
    if (!s.req.initialFile.empty()) prompt += " [" + ToUtf8(s.req.initialFile) + "]";
    prompt += ": ";
    std::string line;
    if (!AskLine(prompt, &line)) return false;
    std::u16string typed = FromUtf8(line);
    if (Trim(typed).empty()) {
      if (s.req.initialFile.empty()) return false;
      typed = s.req.initialFile;
    }
    if (Submit(s, typed, s.req.owner) == Step::kAccept) return true;
  }
}

// Runs the dialog: 1 when a file was chosen, 0 on cancel.
int Run(FileSession& s) {
  if (ui::GetMode() == ui::Mode::kTerminal) return RunTerminal(s) ? 1 : 0;
  const INT_PTR r = RunDialog(s);
  CollectGarbage();
  if (r == -1) {
    SetError(CDERR_DIALOGFAILURE);
    return -1;
  }
  return r == IDOK ? 1 : 0;
}

// ---- The caller's record ---------------------------------------------------------------

// The filter pairs of a caller's list; false for one whose end is not found
// within the limit or whose last pair has no pattern.
template <typename Char>
bool ParseFilters(const Char* list, std::vector<Filter>* out) {
  if (!list) return true;
  std::vector<std::u16string> texts;
  std::size_t at = 0;
  while (true) {
    std::size_t n = 0;
    while (at + n < kMaxFilterUnits && list[at + n]) ++n;
    if (at + n >= kMaxFilterUnits) return false;
    if (n == 0) break;
    std::u16string text;
    if constexpr (sizeof(Char) == 1) text = Widen(std::string_view(reinterpret_cast<const char*>(list + at), n));
    else text.assign(reinterpret_cast<const char16_t*>(list + at), n);
    texts.push_back(std::move(text));
    at += n + 1;
  }
  if (texts.size() % 2) return false;
  for (std::size_t i = 0; i < texts.size(); i += 2) out->push_back(Filter{texts[i], texts[i + 1]});
  return true;
}

// A caller's text of at most `limit` units, or false when it does not end
// there. An ANSI path is the file system's own bytes, since CreateFileA
// hands its name to the file system unchanged; other ANSI texts are in the
// ANSI code page.
template <typename Char>
bool BoundedText(const Char* text, std::size_t limit, std::u16string* out, bool path = false) {
  out->clear();
  if (!text) return true;
  std::size_t n = 0;
  while (n < limit && text[n]) ++n;
  if (n == limit) return false;
  if constexpr (sizeof(Char) == 1) {
    const std::string_view bytes(reinterpret_cast<const char*>(text), n);
    *out = path ? FromUtf8(bytes) : Widen(bytes);
  } else {
    out->assign(reinterpret_cast<const char16_t*>(text), n);
  }
  return true;
}

template <typename Record>
bool ReadRequest(const Record* ofn, bool save, FileRequest* req) {
  if (!ofn) {
    SetError(CDERR_INITIALIZATION);
    return false;
  }
  if (ofn->lStructSize != sizeof(Record) && ofn->lStructSize != offsetof(Record, pvReserved)) {
    SetError(CDERR_STRUCTSIZE);
    return false;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    SetError(CDERR_INITIALIZATION);
    return false;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
    SetError(CDERR_NOHOOK);
    return false;
  }
  if (ofn->Flags & OFN_ENABLETEMPLATE) {
    LPCWSTR n = reinterpret_cast<LPCWSTR>(ofn->lpTemplateName);
    if (!IS_INTRESOURCE(ofn->lpTemplateName)) {
      BoundedText(ofn->lpTemplateName, kMaxFilterUnits, &req->templateName);
      n = req->templateName.c_str();
    }
    if (!CheckCallerTemplate(ofn->hInstance, n)) return false;
    // Without OFN_EXPLORER the caller's template is the whole dialog, with
    // the standard ids; an Explorer-style template would add controls to
    // ours, which this dialog does not offer, so ours is shown alone.
    if (!(ofn->Flags & OFN_EXPLORER)) {
      req->templateInstance = ofn->hInstance;
      req->templateOrdinal = IS_INTRESOURCE(ofn->lpTemplateName) ? n : nullptr;
    }
  }
  if (ofn->Flags & OFN_ENABLEHOOK) {
    req->hook = ofn->lpfnHook;
    req->record = reinterpret_cast<LPARAM>(ofn);
  }
  req->owner = ofn->hwndOwner;
  req->save = save;
  req->flags = ofn->Flags;
  if (!ParseFilters(ofn->lpstrFilter, &req->filters)) {
    SetError(CDERR_INITIALIZATION);
    return false;
  }
  const int count = static_cast<int>(req->filters.size());
  req->filter = ofn->nFilterIndex >= 1 && static_cast<int>(ofn->nFilterIndex) <= count
                    ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
  if (!BoundedText(ofn->lpstrFile, ofn->nMaxFile, &req->initialFile, true)) {
    SetError(FNERR_INVALIDFILENAME);
    return false;
  }
  std::u16string defExt;
  if (!BoundedText(ofn->lpstrInitialDir, kMaxFilterUnits, &req->initialDir, true) ||
      !BoundedText(ofn->lpstrTitle, kMaxFilterUnits, &req->title) ||
      !BoundedText(ofn->lpstrDefExt, kMaxFilterUnits, &defExt)) {
    SetError(CDERR_INITIALIZATION);
    return false;
  }
  // Only the first three characters of the default extension count, and a
  // leading dot is not part of it.
  if (!defExt.empty() && defExt[0] == u'.') defExt.erase(0, 1);
  req->defExt = defExt.substr(0, 3);
  req->titleGiven = !req->title.empty();
  if (req->title.empty()) req->title = save ? u"Save As" : u"Open";
  return true;
}

// The folder the dialog starts in and the name it shows: a path in the file
// buffer wins over the initial folder, which wins over the current folder.
void StartSession(FileSession& s) {
  const std::string cwd = CurrentFolder();
  std::string start = s.req.initialDir.empty() ? cwd : Combine(cwd, ToUtf8(s.req.initialDir));
  std::string initial = ToUtf8(s.req.initialFile);
  for (char& c : initial)
    if (c == '\\') c = '/';
  if (initial.find('/') != std::string::npos) {
    const std::string full = Combine(start, initial);
    if (IsFolder(FolderPart(full))) {
      start = FolderPart(full);
      initial = NamePart(full);
    }
  }
  if (!IsFolder(start)) start = cwd;
  s.folder = start;
  s.req.initialFile = FromUtf8(initial);
}

// Writes the chosen path into the caller's record: the path, its name and
// extension offsets, the name alone, the filter, the read-only box, in the
// caller's width.
template <typename Record>
bool Deliver(const FileSession& s, Record* ofn) {
  using Char = std::remove_pointer_t<decltype(ofn->lpstrFile)>;
  std::basic_string<Char> path, name;
  if constexpr (sizeof(Char) == 1) {
    path = s.chosen;
    name = NamePart(s.chosen);
  } else {
    const std::u16string p = FromUtf8(s.chosen), n = FromUtf8(NamePart(s.chosen));
    path.assign(p.begin(), p.end());
    name.assign(n.begin(), n.end());
  }
  if (path.size() + 1 > ofn->nMaxFile) {
    // The size needed, in the first two bytes of the buffer: bytes for an
    // ANSI caller, characters for a Unicode one.
    const std::size_t needed = path.size() + 1;
    const WORD size = static_cast<WORD>(std::min<std::size_t>(needed, 0xFFFF));
    if (ofn->nMaxFile * sizeof(Char) >= sizeof(WORD)) std::memcpy(ofn->lpstrFile, &size, sizeof size);
    SetError(FNERR_BUFFERTOOSMALL);
    return false;
  }
  std::copy(path.begin(), path.end(), ofn->lpstrFile);
  ofn->lpstrFile[path.size()] = 0;
  const std::size_t nameAt = path.size() - name.size();
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  const std::size_t dot = name.rfind(static_cast<Char>('.'));
  if (dot == std::basic_string<Char>::npos) ofn->nFileExtension = static_cast<WORD>(path.size());
  else if (dot + 1 == name.size()) ofn->nFileExtension = 0;
  else ofn->nFileExtension = static_cast<WORD>(nameAt + dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    const std::size_t n = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
  if (!s.req.filters.empty()) ofn->nFilterIndex = static_cast<DWORD>(s.req.filter + 1);
  if (!(s.req.flags & OFN_HIDEREADONLY)) {
    if (s.readOnly) ofn->Flags |= OFN_READONLY;
    else ofn->Flags &= ~static_cast<DWORD>(OFN_READONLY);
  }
  ofn->Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
  if (!s.req.defExt.empty()) {
    const std::string ext = dot == std::basic_string<Char>::npos ? std::string() : s.chosen.substr(s.chosen.rfind('.') + 1);
    if (Lowered(ext) != Lowered(ToUtf8(s.req.defExt))) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  }
  // The chosen file's folder becomes the current one unless the caller
  // asked to keep it.
  if (!(s.req.flags & OFN_NOCHANGEDIR)) {
    if (chdir(FolderPart(s.chosen).c_str()) != 0) {
      // The file was accepted; only the current folder stays as it was.
    }
  }
  return true;
}

template <typename Record>
BOOL FileDialog(Record* ofn, bool save) {
  SetError(0);
  FileSession s;
  if (!ReadRequest(ofn, save, &s.req)) return FALSE;
  StartSession(s);
  const int r = Run(s);
  if (r <= 0) return FALSE;
  return Deliver(s, ofn) ? TRUE : FALSE;
}

}  // namespace
}  // namespace mfp::user::cdlg

using namespace mfp::user;

extern "C" BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return cdlg::FileDialog(ofn, false); }
extern "C" BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return cdlg::FileDialog(ofn, false); }
extern "C" BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return cdlg::FileDialog(ofn, true); }
extern "C" BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return cdlg::FileDialog(ofn, true); }

namespace mfp::ui {

void AnswerFileDialog(std::string title, std::string path) {
  OnDialog(std::move(title), [path](HWND dialog) {
    HWND name = FindControl(dialog, edt1);
    SendMessageW(name, EM_SETSEL, 0, -1);
    Type(name, path);
    Click(FindControl(dialog, IDOK));
  });
}

void CancelFileDialog(std::string title) {
  OnDialog(std::move(title), [](HWND dialog) { Click(FindControl(dialog, IDCANCEL)); });
}

}  // namespace mfp::ui
