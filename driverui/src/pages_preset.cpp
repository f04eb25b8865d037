// The Easy Set preset box on every document page: choosing, saving and
// deleting named copies of the settings record.
#include <cstring>

#include "driverui/storage.h"
#include "pages_common.h"
#include "preview.h"
#include "printsettings/settings.h"
#include "pxlui_ids.h"
#include "user/msgbox.h"
#include "user/window.h"

namespace pxlui {
namespace {

constexpr int kTextChars = 64;

// The four texts of the preset box, loaded from the data file on each use. The button's caption is
// compared with `remove` to decide between deleting and saving.
struct PresetTexts {
  WCHAR defaults[kTextChars];
  WCHAR modified[kTextChars];
  WCHAR save[kTextChars];
  WCHAR remove[kTextChars];
};

void LoadTexts(const PAGECONTEXT& context, PresetTexts* texts) {
  LoadDataString(context.hDataFile, IDS_PRESET_DEFAULTS, texts->defaults, kTextChars);
  LoadDataString(context.hDataFile, IDS_PRESET_MODIFIED, texts->modified, kTextChars);
  LoadDataString(context.hDataFile, IDS_PRESET_SAVE, texts->save, kTextChars);
  LoadDataString(context.hDataFile, IDS_PRESET_DELETE, texts->remove, kTextChars);
}

// Exact, case-sensitive comparison: it stops at the first difference or at the shared terminating
// 0.
bool SameText(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// The preset combo selection noted at drop-down or after a choice. CBN_SELENDOK on the same index
// is ignored. ShowModified sets it to -1 so that picking any item counts as a change.
int DropDownNoteSelection = -1;

void SetButton(HWND page, const WCHAR* caption, BOOL enabled) {
  SetDlgItemTextW(page, IDC_PRESET_BUTTON, caption);
  Enable(page, IDC_PRESET_BUTTON, enabled);
}

// Puts the page and record into the modified state: no item selected, the modified text in the
// edit and the Save button enabled.
void ShowModified(HWND page, PAGECONTEXT& context, const PresetTexts& texts) {
  DropDownNoteSelection = -1;
  context.wPresetState = PRESET_MODIFIED;
  context.devmode.priv.lEasySet = PXL_EASYSET_CHANGED;
  SendDlgItemMessageW(page, IDC_PRESET, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetDlgItemTextW(page, IDC_PRESET, texts.modified);
  SetButton(page, texts.save, TRUE);
}

// The item whose text is exactly `name`, leaving out the first item; -1 none.
int FindPresetItem(HWND page, const WCHAR* name) {
  // CB_FINDSTRINGEXACT ignores case. Item 0 (the defaults item) and CB_ERR both give -1.
  const LRESULT found = SendDlgItemMessageW(page, IDC_PRESET, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(name));
  return found > 0 ? static_cast<int>(found) : -1;
}

// Only the refresh of the page whose window matches runs.
void RefreshWholePage(HWND page) {
  if (page == OtherPage(PAGE_SETUP)) RefreshSetupPage(page);
  else if (page == OtherPage(PAGE_PAPER)) RefreshPaperPage(page);
  else if (page == OtherPage(PAGE_QUALITY)) RefreshQualityPage(page);
  else if (page == OtherPage(PAGE_DEVICE_OPTION)) RefreshDeviceOptionPage(page);
}

// Item data 0 is the defaults item. The installed tray count is kept across ChoosePreset. Delete
// is disabled for the defaults. PSM_CHANGED is sent directly instead of through ReportChange, so
// the chosen state is not replaced by the modified one.
void ChoosePresetItem(HWND page, PAGECONTEXT& context, const PresetTexts& texts) {
  const LRESULT selection = SendDlgItemMessageW(page, IDC_PRESET, CB_GETCURSEL, 0, 0);
  if (selection < 0) return;
  const auto id = static_cast<DWORD>(SendDlgItemMessageW(page, IDC_PRESET, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
  UpdateFeedHighlight(context.hDataFile, page, &context.devmode, FALSE);
  const WORD trays = context.devmode.priv.wOptionCassette;
  ChoosePreset(context.hPrinter, context.szPrinterName, id, &context.devmode);
  context.devmode.priv.wOptionCassette = trays;
  context.devmode.priv.lEasySet = static_cast<LONG>(id);
  context.wPresetState = PRESET_CHOSEN;
  SetButton(page, texts.remove, id != 0);
  RedrawPreview(page);
  HWND sheet = GetParent(page);
  if (sheet != nullptr) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  RefreshWholePage(page);
}

// The preset is found by the edit's text. With no match, or the defaults item, nothing is deleted.
// Otherwise the combo item and the stored preset are removed, and the box shows the modified text
// with Save disabled.
void DeleteChosenPreset(HWND page, PAGECONTEXT& context, const PresetTexts& texts) {
  WCHAR name[PRESET_NAME_CHARS + 1] = {};
  GetDlgItemTextW(page, IDC_PRESET, name, PRESET_NAME_CHARS + 1);
  const int item = FindPresetItem(page, name);
  if (item <= 0) return;
  const auto id = static_cast<DWORD>(SendDlgItemMessageW(page, IDC_PRESET, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
  SendDlgItemMessageW(page, IDC_PRESET, CB_DELETESTRING, static_cast<WPARAM>(item), 0);
  DeletePreset(context.hPrinter, context.szPrinterName, id);
  context.devmode.priv.lEasySet = PXL_EASYSET_CHANGED;
  context.wPresetState = PRESET_MODIFIED;
  SendDlgItemMessageW(page, IDC_PRESET, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetDlgItemTextW(page, IDC_PRESET, texts.modified);
  SetButton(page, texts.save, FALSE);
}

void SaveTypedPreset(HWND page, PAGECONTEXT& context, const PresetTexts& texts) {
  WCHAR name[PRESET_NAME_CHARS + 1] = {};
  GetDlgItemTextW(page, IDC_PRESET, name, PRESET_NAME_CHARS + 1);
  // Cuts the name to PRESET_NAME_CHARS - 1 characters, the same limit CB_LIMITTEXT puts on the
  // edit.
  name[PRESET_NAME_CHARS - 1] = 0;
  // The defaults item and the modified-settings text are not names a preset can take.
  if (name[0] == 0 || SameText(name, texts.defaults) || SameText(name, texts.modified)) return;
  int item = FindPresetItem(page, name);
  DWORD id = 0;
  if (item < 0) {
    id = NewPresetId(context.hPrinter, context.szPrinterName);
    // An ID of 0 from NewPresetId saves nothing.
    if (id == 0) return;
    item = AddComboItem(page, IDC_PRESET, name, static_cast<LPARAM>(id));
  } else {
    WCHAR caption[kTextChars];
    WCHAR question[256];
    LoadDataString(context.hDataFile, IDS_OVERWRITE_CAPTION, caption, kTextChars);
    LoadDataString(context.hDataFile, IDS_OVERWRITE_QUESTION, question, 256);
    // Overwriting an existing name needs Yes, and No is the default button.
    if (MessageBoxW(page, question, caption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) != IDYES) return;
    id = static_cast<DWORD>(SendDlgItemMessageW(page, IDC_PRESET, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
  }
  SendDlgItemMessageW(page, IDC_PRESET, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  context.devmode.priv.lEasySet = static_cast<LONG>(id);
  WritePreset(context.hPrinter, context.szPrinterName, id, name, &context.devmode);
  context.wPresetState = PRESET_CHOSEN;
  // Once saved, the typed name is cleared, so a later refresh shows the chosen item.
  context.szPresetName[0] = 0;
  SetButton(page, texts.remove, TRUE);
}

}  // namespace

// Rebuilds the box: the defaults item (data 0) first, then the stored presets. A PRESET_CHECK
// state is settled by comparing the record with each preset in turn, then with the defaults. The
// first match wins, and no match means modified. A chosen state is checked again against its
// stored preset.
void RefreshPresetBox(HWND page) {
  PAGECONTEXT* context = PageContext(page);
  if (page == nullptr || context == nullptr) return;
  PresetTexts texts{};
  LoadTexts(*context, &texts);
  SendDlgItemMessageW(page, IDC_PRESET, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(page, IDC_PRESET, CB_LIMITTEXT, PRESET_NAME_CHARS - 1, 0);
  AddComboItem(page, IDC_PRESET, texts.defaults, 0);
  static PRESETENTRY presets[MAX_PRESETS];
  const int count = ListPresets(context->hPrinter, presets);
  for (int i = 0; i < count; ++i) {
    presets[i].szName[PRESET_NAME_CHARS - 1] = 0;
    AddComboItem(page, IDC_PRESET, presets[i].szName, static_cast<LPARAM>(presets[i].dwId));
  }
  PXLDEVMODE& record = context->devmode;
  if (context->wPresetState == PRESET_CHECK) {
    bool matched = false;
    static PXLDEVMODE stored;
    WCHAR name[PRESET_NAME_CHARS];
    for (int i = 0; i < count && !matched; ++i) {
      if (ReadPreset(context->hPrinter, presets[i].dwId, &stored, name) && SameSettings(&stored, &record)) {
        record.priv.lEasySet = static_cast<LONG>(presets[i].dwId);
        matched = true;
      }
    }
    if (!matched) {
      SetDefaultSettings(context->hPrinter, context->szPrinterName, &stored);
      if (SameSettings(&stored, &record)) {
        record.priv.lEasySet = PXL_EASYSET_DEFAULTS;
        matched = true;
      }
    }
    context->wPresetState = matched ? PRESET_CHOSEN : PRESET_MODIFIED;
  }
  if (context->wPresetState == PRESET_CHOSEN) {
    bool same = record.priv.lEasySet == PXL_EASYSET_DEFAULTS;
    // Only positive IDs are read back. Any other lEasySet that isn't the defaults leaves `same`
    // false and ends in the modified state.
    if (!same && record.priv.lEasySet > 0) {
      static PXLDEVMODE stored;
      WCHAR name[PRESET_NAME_CHARS];
      same = ReadPreset(context->hPrinter, static_cast<DWORD>(record.priv.lEasySet), &stored, name) &&
             SameSettings(&stored, &record);
    }
    if (same && SelectComboByData(page, IDC_PRESET, record.priv.lEasySet) >= 0) {
      DropDownNoteSelection = static_cast<int>(SendDlgItemMessageW(page, IDC_PRESET, CB_GETCURSEL, 0, 0));
      SetButton(page, texts.remove, record.priv.lEasySet != PXL_EASYSET_DEFAULTS);
      return;
    }
  } else if (context->wPresetState == PRESET_TYPING) {
    context->szPresetName[PRESET_NAME_CHARS - 1] = 0;
    SetDlgItemTextW(page, IDC_PRESET, context->szPresetName);
    // Save stays enabled for a non-empty typed name, which restores the typing state on another
    // page.
    SetButton(page, texts.save, context->szPresetName[0] != 0);
    return;
  }
  ShowModified(page, *context, texts);
}

// Returns TRUE for every notification of the preset combo and for a click on its button, and FALSE
// otherwise so the caller handles the message.
BOOL HandlePresetCommand(HWND page, WORD id, WORD code) {
  PAGECONTEXT* context = PageContext(page);
  if (context == nullptr) return FALSE;
  PresetTexts texts{};
  LoadTexts(*context, &texts);
  if (id == IDC_PRESET) {
    switch (code) {
      case CBN_DROPDOWN:
        DropDownNoteSelection = static_cast<int>(SendDlgItemMessageW(page, IDC_PRESET, CB_GETCURSEL, 0, 0));
        break;
      case CBN_EDITCHANGE: {
        WCHAR typed[PRESET_NAME_CHARS + 1] = {};
        GetDlgItemTextW(page, IDC_PRESET, typed, PRESET_NAME_CHARS + 1);
        // The typed text is kept in the context so other pages can show it. It is cut to
        // PRESET_NAME_CHARS - 1 characters.
        std::memcpy(context->szPresetName, typed, sizeof(context->szPresetName));
        context->szPresetName[PRESET_NAME_CHARS - 1] = 0;
        context->wPresetState = PRESET_TYPING;
        context->devmode.priv.lEasySet = PXL_EASYSET_CHANGED;
        // Save is offered only for non-empty text that is not the defaults name. SaveTypedPreset
        // also rejects the modified text.
        SetButton(page, texts.save, typed[0] != 0 && !SameText(typed, texts.defaults));
        break;
      }
      case CBN_SELENDOK: {
        const auto selection = static_cast<int>(SendDlgItemMessageW(page, IDC_PRESET, CB_GETCURSEL, 0, 0));
        if (selection >= 0 && selection != DropDownNoteSelection) {
          DropDownNoteSelection = selection;
          ChoosePresetItem(page, *context, texts);
        }
        break;
      }
      default:
        break;
    }
    return TRUE;
  }
  if (id == IDC_PRESET_BUTTON && code == BN_CLICKED) {
    WCHAR caption[kTextChars] = {};
    GetDlgItemTextW(page, IDC_PRESET_BUTTON, caption, kTextChars);
    // The button's role follows its caption: the delete text deletes, and any other caption saves.
    if (SameText(caption, texts.remove)) DeleteChosenPreset(page, *context, texts);
    else SaveTypedPreset(page, *context, texts);
    return TRUE;
  }
  return FALSE;
}

}  // namespace pxlui
