// The shell link object. It keeps the link's fields as the caller gave them
// and saves them as a freedesktop desktop entry (format version 1.5) beside
// the ".lnk" name the caller chose.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "shell_internal.h"
#include "win/error.h"
#include "win/shlink.h"
#include "win/sysdir.h"

namespace {

using mfp::shell::Narrow;
using mfp::shell::Widen;

// The string escapes of a desktop entry value.
std::string EscapeValue(const std::string& text) {
  // Escapes backslash, newline, tab and CR everywhere, but a space only at index 0, as \s: " a b"
  // becomes "\sa b". Every other byte, including non-ASCII, passes through.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out += c;
    }
  }
  return out;
}

// One argument of the Exec key, before the string escapes: quoted, with
// the four characters that stay special inside quotes escaped, and literal
// percent signs doubled so that none reads as a field code.
std::string QuoteExecArgument(const std::string& arg) {
  // Example: 50% $x becomes "50%% \$x" in quotes, and EscapeValue later doubles that backslash in
  // the file.
  std::string out = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
    if (c == '%') out += '%';
  }
  out += '"';
  return out;
}

// Folds only ASCII A–Z in text, so suffix must already be lowercase. "Game.LNK" matches ".lnk".
bool EndsWithFolded(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = text[text.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != suffix[i]) return false;
  }
  return true;
}

// Copies at most size-1 bytes and always terminates. Truncation still returns S_OK, so text
// "hello" with size 4 yields "hel".
HRESULT CopyOut(const std::string& text, LPSTR out, int size) {
  if (!out || size <= 0) return E_INVALIDARG;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return S_OK;
}

// The limit counts UTF-16 units after Widen, not bytes of the stored string.
HRESULT CopyOut(const std::string& text, LPWSTR out, int size) {
  if (!out || size <= 0) return E_INVALIDARG;
  const std::u16string wide = Widen(text);
  const std::size_t n = std::min(wide.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, wide.data(), n * sizeof(WCHAR));
  out[n] = 0;
  return S_OK;
}

// The text goes to path.tmp.<pid> and is renamed over path only after writing, closing and chmod
// all succeed. Readers never see half an entry, and on any failure the temp file is removed and
// the old file stays.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp." + std::to_string(getpid());
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose runs even after a failed fwrite, so the handle is always closed, and a buffered write
  // error reported at close also fails the call.
  ok = std::fclose(file) == 0 && ok;
  // Desktops run only launchers marked executable.
  ok = ok && chmod(temp.c_str(), 0755) == 0 && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

// A single object serves all three interfaces. The ANSI and wide setters store into the same
// narrow fields, so a value set through one interface reads back through the other.
class ShellLink final : public IShellLinkA, public IShellLinkW, public IPersistFile {
 public:
  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    // IID_IUnknown maps to the IShellLinkA base, so every request for IUnknown yields the same
    // pointer. Each successful case falls through to AddRef.
    if (riid == IID_IUnknown || riid == IID_IShellLinkA) {
      *object = static_cast<IShellLinkA*>(this);
    } else if (riid == IID_IShellLinkW) {
      *object = static_cast<IShellLinkW*>(this);
    } else if (riid == IID_IPersistFile || riid == IID_IPersist) {
      *object = static_cast<IPersistFile*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count comes from the atomic decrement, so no member is read after delete this.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IShellLinkA
  HRESULT GetPath(LPSTR file, int size, WIN32_FIND_DATAA* findData, DWORD /*flags*/) override {
    // The find data is filled even when the path buffer is rejected. An empty path gives an empty
    // string and S_FALSE.
    if (findData) FillFindData(findData->cFileName, sizeof findData->cFileName, findData);
    const HRESULT hr = CopyOut(path_, file, size);
    return FAILED(hr) ? hr : path_.empty() ? S_FALSE : S_OK;
  }
  HRESULT GetDescription(LPSTR name, int size) override { return CopyOut(description_, name, size); }
  HRESULT SetDescription(LPCSTR name) override { return Set(&description_, name); }
  HRESULT GetWorkingDirectory(LPSTR dir, int size) override { return CopyOut(directory_, dir, size); }
  HRESULT SetWorkingDirectory(LPCSTR dir) override { return Set(&directory_, dir); }
  HRESULT GetArguments(LPSTR args, int size) override { return CopyOut(arguments_, args, size); }
  HRESULT SetArguments(LPCSTR args) override { return Set(&arguments_, args); }
  HRESULT GetIconLocation(LPSTR iconPath, int size, int* icon) override {
    if (!icon) return E_INVALIDARG;
    *icon = iconIndex_;
    return CopyOut(iconPath_, iconPath, size);
  }
  // Unlike the other setters, a null icon path clears the field instead of failing. The index is
  // stored either way.
  HRESULT SetIconLocation(LPCSTR iconPath, int icon) override {
    iconIndex_ = icon;
    return Set(&iconPath_, iconPath ? iconPath : "");
  }
  HRESULT SetRelativePath(LPCSTR /*pathRel*/, DWORD /*reserved*/) override { return E_NOTIMPL; }
  HRESULT SetPath(LPCSTR file) override { return Set(&path_, file); }

  // IShellLinkW
  HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD /*flags*/) override {
    // The ANSI record is filled and every field before cFileName is copied as raw bytes with
    // offsetof. The name is then widened into at most MAX_PATH units, and the short name is left
    // empty.
    if (findData) {
      WIN32_FIND_DATAA narrow;
      FillFindData(narrow.cFileName, sizeof narrow.cFileName, &narrow);
      std::memcpy(findData, &narrow, offsetof(WIN32_FIND_DATAA, cFileName));
      CopyOut(narrow.cFileName, findData->cFileName, MAX_PATH);
      findData->cAlternateFileName[0] = 0;
    }
    const HRESULT hr = CopyOut(path_, file, size);
    return FAILED(hr) ? hr : path_.empty() ? S_FALSE : S_OK;
  }
  HRESULT GetDescription(LPWSTR name, int size) override { return CopyOut(description_, name, size); }
  HRESULT SetDescription(LPCWSTR name) override { return SetWide(&description_, name); }
  HRESULT GetWorkingDirectory(LPWSTR dir, int size) override { return CopyOut(directory_, dir, size); }
  HRESULT SetWorkingDirectory(LPCWSTR dir) override { return SetWide(&directory_, dir); }
  HRESULT GetArguments(LPWSTR args, int size) override { return CopyOut(arguments_, args, size); }
  HRESULT SetArguments(LPCWSTR args) override { return SetWide(&arguments_, args); }
  HRESULT GetIconLocation(LPWSTR iconPath, int size, int* icon) override {
    if (!icon) return E_INVALIDARG;
    *icon = iconIndex_;
    return CopyOut(iconPath_, iconPath, size);
  }
  HRESULT SetIconLocation(LPCWSTR iconPath, int icon) override {
    iconIndex_ = icon;
    return iconPath ? SetWide(&iconPath_, iconPath) : Set(&iconPath_, "");
  }
  HRESULT SetRelativePath(LPCWSTR /*pathRel*/, DWORD /*reserved*/) override { return E_NOTIMPL; }
  HRESULT SetPath(LPCWSTR file) override { return SetWide(&path_, file); }

  // Shared by both link interfaces.
  HRESULT GetIDList(PIDLIST_ABSOLUTE* idList) override {
    // The output is cleared before the failure code so callers never read an unset pointer.
    if (idList) *idList = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetIDList(PCIDLIST_ABSOLUTE /*idList*/) override { return E_NOTIMPL; }
  HRESULT GetHotkey(WORD* hotkey) override {
    if (!hotkey) return E_INVALIDARG;
    *hotkey = 0;
    return E_NOTIMPL;
  }
  HRESULT SetHotkey(WORD /*hotkey*/) override { return E_NOTIMPL; }
  HRESULT GetShowCmd(int* showCmd) override {
    if (!showCmd) return E_INVALIDARG;
    *showCmd = showCmd_;
    return S_OK;
  }
  // The value is only stored for GetShowCmd, but it still marks the object dirty.
  HRESULT SetShowCmd(int showCmd) override {
    showCmd_ = showCmd;
    dirty_ = true;
    return S_OK;
  }
  HRESULT Resolve(HWND /*hwnd*/, DWORD /*flags*/) override { return E_NOTIMPL; }

  // IPersistFile
  HRESULT GetClassID(CLSID* classId) override {
    if (!classId) return E_POINTER;
    *classId = CLSID_ShellLink;
    return S_OK;
  }
  // S_OK means a field changed since construction or since the last Save with remember set.
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(LPCOLESTR /*fileName*/, DWORD /*mode*/) override { return E_NOTIMPL; }
  HRESULT Save(LPCOLESTR fileName, BOOL remember) override;
  HRESULT SaveCompleted(LPCOLESTR /*fileName*/) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR* fileName) override {
    if (!fileName) return E_POINTER;
    // The byte count includes the terminator, so the copy ends the string. The caller frees it
    // with CoTaskMemFree. With no remembered save it is an empty string and S_FALSE.
    const std::size_t bytes = (current_.size() + 1) * sizeof(WCHAR);
    *fileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*fileName) return E_OUTOFMEMORY;
    std::memcpy(*fileName, current_.c_str(), bytes);
    return current_.empty() ? S_FALSE : S_OK;
  }

 private:
  // Deletion happens only through Release, so stack objects and direct delete do not compile.
  ~ShellLink() = default;

  // A null text fails with the field left as it was.
  HRESULT Set(std::string* field, LPCSTR text) {
    if (!text) return E_INVALIDARG;
    *field = text;
    dirty_ = true;
    return S_OK;
  }
  HRESULT SetWide(std::string* field, LPCWSTR text) {
    if (!text) return E_INVALIDARG;
    *field = Narrow(text);
    dirty_ = true;
    return S_OK;
  }

  // What GetPath reports about the target: its attributes, size and name.
  void FillFindData(CHAR* name, std::size_t room, WIN32_FIND_DATAA* data) const {
    // On a failed stat the attributes and size stay zero, but the name is still filled.
    // Directories get one attribute value and everything else another.
    std::memset(data, 0, sizeof *data);
    const std::string target = mfp::ResolveFileName(path_, false);
    struct stat st {};
    if (!path_.empty() && stat(target.c_str(), &st) == 0) {
      data->dwFileAttributes = S_ISDIR(st.st_mode) ? 0x10u : 0x80u;
      // Splits the size into two 32-bit halves: 5 GiB (0x140000000) gives high 1 and low
      // 0x40000000.
      data->nFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(st.st_size) >> 32);
      data->nFileSizeLow = static_cast<DWORD>(st.st_size);
    }
    // Takes the last path component: "/opt/x/run.exe" gives "run.exe", and a target with no slash
    // is used whole.
    const std::size_t slash = target.rfind('/');
    const std::string last = slash == std::string::npos ? target : target.substr(slash + 1);
    CopyOut(last, name, static_cast<int>(room));
  }

  // Starts at 1 for the creator's reference, which CreateShellLink drops after QueryInterface.
  std::atomic<ULONG> refs_{1};
  std::string path_, arguments_, directory_, description_, iconPath_;
  int iconIndex_ = 0;
  int showCmd_ = 1;  // SW_SHOWNORMAL
  bool dirty_ = false;
  // The name passed to the last Save with remember set, empty until then.
  std::u16string current_;
};

HRESULT ShellLink::Save(LPCOLESTR fileName, BOOL remember) {
  // A null name reuses the remembered one, and an empty result fails. A link with no target cannot
  // be saved.
  std::u16string name = fileName ? std::u16string(fileName) : current_;
  if (name.empty()) return E_INVALIDARG;
  if (path_.empty()) return E_FAIL;  // a launcher needs something to run

  std::string entryPath = mfp::ResolveFileName(Narrow(name.c_str()), false);
  // ".lnk" is stripped in any case before ".desktop" is added: "/d/Play.LNK" becomes
  // "/d/Play.desktop", while "Play" becomes "Play.desktop".
  if (EndsWithFolded(entryPath, ".lnk")) entryPath.resize(entryPath.size() - 4);
  entryPath += ".desktop";
  const std::size_t slash = entryPath.rfind('/');
  // No slash means the current directory, and a slash at index 0 means "/".
  const std::string folder = slash == std::string::npos ? "." : entryPath.substr(0, slash ? slash : 1);
  // The Name is the file name minus the eight characters of ".desktop". For "/d/Play.desktop"
  // (length 15, slash at 2): start 3, count 15-3-8=4, giving "Play".
  const std::string title = entryPath.substr(slash == std::string::npos ? 0 : slash + 1,
                                             entryPath.size() - (slash == std::string::npos ? 0 : slash + 1) - 8);
  struct stat st {};
  // The folder must already exist. Save does not create it.
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);

  // The resolved target is quoted, then each piece from SplitArguments is quoted after it:
  // "/opt/My App/run" with "-x" gives "/opt/My App/run" "-x" in quotes.
  std::string exec = QuoteExecArgument(mfp::ResolveFileName(path_, false));
  for (const std::string& arg : mfp::shell::SplitArguments(arguments_)) exec += " " + QuoteExecArgument(arg);

  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + EscapeValue(title) + "\n";
  text += "Exec=" + EscapeValue(exec) + "\n";
  // Optional keys are written only when set. Path and Icon go through ResolveFileName like the
  // target.
  if (!directory_.empty()) text += "Path=" + EscapeValue(mfp::ResolveFileName(directory_, false)) + "\n";
  if (!description_.empty()) text += "Comment=" + EscapeValue(description_) + "\n";
  if (!iconPath_.empty()) text += "Icon=" + EscapeValue(mfp::ResolveFileName(iconPath_, false)) + "\n";
  text += "Terminal=false\n";
  // Any write failure is reported as access denied, whatever its cause.
  if (!WriteWhole(entryPath, text)) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  // Without remember, the saved name is not recorded and the object stays dirty.
  if (remember) {
    current_ = name;
    dirty_ = false;
  }
  return S_OK;
}

}  // namespace

namespace mfp::shell {

// The creator's reference is dropped after QueryInterface. On success the caller holds the only
// reference, and on failure the count reaches zero and the object is deleted.
HRESULT CreateShellLink(REFIID riid, void** object) {
  ShellLink* link = new (std::nothrow) ShellLink;
  if (!link) return E_OUTOFMEMORY;
  // Going through one base picks which inherited IUnknown methods the calls use.
  IShellLinkA* self = link;
  const HRESULT hr = self->QueryInterface(riid, object);
  self->Release();
  return hr;
}

}  // namespace mfp::shell
