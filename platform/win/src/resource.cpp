// Finding resources in a module and handing out their bytes.
#include "module_internal.h"
#include "win/error.h"

namespace mfp {
namespace {

// The parsed form of a type or name: isText picks whether text (upper-cased) or id holds it, and
// Matches compares only the field that isText selects.
struct Key {
  bool isText = false;
  WORD id = 0;
  std::u16string text;
};

// A name from the caller: an integer resource, "#123", or a text compared
// without regard to ASCII case.
bool MakeKey(LPCWSTR name, Key* key);
// An entry matches only a key of the same kind, so the integer 5 never matches the text "5"; "#5"
// is parsed to id 5 and so does match the integer 5.
bool Matches(bool isText, WORD id, const std::u16string& text, const Key& key);
const ResEntry* OwnEntry(HMODULE module, HRSRC resource);

}  // namespace

// Scans the entries in order and returns the first whose type and name both match; on failure the
// error tells whether any entry of that type was seen, so a known type with an unknown name sets
// ERROR_RESOURCE_NAME_NOT_FOUND.
const ResEntry* FindEntry(const ResModuleData* data, LPCWSTR type, LPCWSTR name) {
  Key typeKey, nameKey;
  if (!MakeKey(type, &typeKey)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (!MakeKey(name, &nameKey)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  bool typeSeen = false;
  for (const ResEntry& e : data->entries) {
    if (!Matches(e.typeIsText, e.typeId, e.typeText, typeKey)) continue;
    typeSeen = true;
    if (Matches(e.nameIsText, e.nameId, e.nameText, nameKey)) return &e;
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

}  // namespace mfp

using namespace mfp;

// The HRSRC is the address of the entry inside the module's entries, which OwnEntry later checks;
// note that name comes before type here, while FindEntry takes type first.
extern "C" HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const ResModuleData* data = ResourcesOf(module);
  if (!data) return nullptr;
  return reinterpret_cast<HRSRC>(const_cast<ResEntry*>(FindEntry(data, type, name)));
}

extern "C" HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  std::u16string n, t;
  // Integer resources pass through unchanged; text is converted into n or t, which live until
  // FindResourceW returns, so the wide pointers stay valid for the call.
  LPCWSTR wn = IS_INTRESOURCE(name) ? reinterpret_cast<LPCWSTR>(name) : (n = AnsiToUtf16(name), n.c_str());
  LPCWSTR wt = IS_INTRESOURCE(type) ? reinterpret_cast<LPCWSTR>(type) : (t = AnsiToUtf16(type), t.c_str());
  return FindResourceW(module, wn, wt);
}

// The handle of a loaded resource is its address: resources stay in memory
// as long as their module is loaded.
extern "C" HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const ResEntry* e = OwnEntry(module, resource);
  return e ? const_cast<std::uint8_t*>(e->data) : nullptr;
}

// The HGLOBAL already is the resource's address, so locking hands it back unchanged, null
// included.
extern "C" LPVOID LockResource(HGLOBAL data) { return data; }

extern "C" DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const ResEntry* e = OwnEntry(module, resource);
  return e ? e->size : 0;
}

// Resources are released with their module; like the system's, this does
// nothing and answers FALSE.
extern "C" BOOL FreeResource(HGLOBAL) { return FALSE; }

namespace mfp {
namespace {

// Rejects null, integer 0, "#" with no digits, "#0", values above 0xFFFF, digits followed by
// anything else, and empty text; for example "#123" gives id 123 and "abc" gives text "ABC".
bool MakeKey(LPCWSTR name, Key* key) {
  if (!name) return false;
  if (IS_INTRESOURCE(name)) {
    key->id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    return key->id != 0;
  }
  if (name[0] == u'#') {
    unsigned value = 0;
    std::size_t i = 1;
    // The value <= 0xFFFF test stops the loop once the number is too large, so a long run of
    // digits cannot overflow; the check below then rejects it.
    for (; name[i] >= u'0' && name[i] <= u'9' && value <= 0xFFFF; ++i) value = value * 10 + (name[i] - u'0');
    if (i == 1 || name[i] != 0 || value == 0 || value > 0xFFFF) return false;
    key->id = static_cast<WORD>(value);
    return true;
  }
  key->isText = true;
  for (std::size_t i = 0; name[i]; ++i) {
    char16_t u = name[i];
    // Only ASCII a-z are upper-cased; every other character must match exactly.
    if (u >= u'a' && u <= u'z') u = static_cast<char16_t>(u - 32);
    key->text.push_back(u);
  }
  return !key->text.empty();
}

bool Matches(bool isText, WORD id, const std::u16string& text, const Key& key) {
  return isText == key.isText && (isText ? text == key.text : id == key.id);
}

const ResEntry* OwnEntry(HMODULE module, HRSRC resource) {
  const ResModuleData* data = ResourcesOf(module);
  if (!data || !resource) {
    if (data) SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto* e = reinterpret_cast<const ResEntry*>(resource);
  // The handle must point into this module's own entries array; an address from another module's
  // entries, or any other address, is refused.
  if (data->entries.empty() || e < data->entries.data() || e >= data->entries.data() + data->entries.size()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return e;
}

}  // namespace
}  // namespace mfp
