/*
 * Sits between the command line and the settings model. LoadCliModel decodes the stored blocks,
 * tables, region code and configuration into a CliModel. ShowSettings prints each page's fields
 * from the FieldSpec table. AssignField parses text by field kind into a copy, runs the field's
 * check and the pages' side effects, and commits only on success. ApplyPage encodes a page's
 * records back into the blocks, and NotStored compares an intended model with one read back to
 * name each value the encoding did not keep.
 */
#include "edit.h"
#include "../mfpdir/terminal_text.h"

#include <cctype>
#include <cstring>

#include "settings_ids.h"
#include "setupdata/machine_info.h"
#include "setupdir/dial_text.h"
#include "setupdir/texts.h"
#include "setupdoc/setupdoc.h"
#include "setuplink/tables.h"

namespace {

// Both decoding and encoding go through this, so they see the same three global blocks in the
// order A, B, C.
SettingsBlocks Stored() { return {g_storedBlockA, g_storedBlockB, g_storedBlockC}; }

std::string FormatAddress(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  return text;
}

bool ParseAddress(const std::string& text, DWORD* value) {
  unsigned octets[4];
  char end;
  if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &octets[0], &octets[1], &octets[2], &octets[3], &end) != 4)
    return false;
  *value = 0;
  for (unsigned octet : octets) {
    if (octet > 255) return false;
    *value = *value << 8 | octet;
  }
  return true;
}

// Equal length and equal bytes ignoring case, so "On" matches "on".
bool SameLabel(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Digits only: no sign, blank or empty text. At most 12 digits keeps the value below 10^12, so the
// unsigned long long cannot overflow.
bool ParseUnsigned(const std::string& text, unsigned long long* value) {
  if (text.empty() || text.size() > 12) return false;
  *value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

// The format receives min and max as its two arguments, so a field's own message must use them in
// that order.
std::string RangeMessage(const FieldSpec& f) {
  char text[256];
  std::snprintf(text, sizeof text, SetupText(f.message ? f.message : IDS_SETTING_RANGE), f.min, f.max);
  return text;
}

// Empty labels are skipped, but AssignField's numeric choice still counts them, so the indices and
// this list can differ.
std::string ChoiceList(const FieldSpec& f) {
  std::string list;
  for (int i = 0; i < ChoiceCount(f); ++i) {
    const std::string label = ChoiceLabel(f, static_cast<unsigned>(i));
    if (label.empty()) continue;
    if (!list.empty()) list += " | ";
    list += label;
  }
  return list;
}

// The secret flag is tested before the kind, so a secret of any kind is hidden. A choice with no
// label shows its raw number, e.g. "7 (as stored)". Text is copied into a local buffer, truncated
// at 255 bytes, so FromMachineText converts only the copy.
std::string ValueText(const FieldSpec& f, int index, const CliModel& model, bool showSecrets) {
  if (f.flags & kFieldSecret) {
    if (!showSecrets) return "(secret, hidden)";
    return std::string("\"") + TextOf(f, index, model) + "\"   <- secret shown";
  }
  switch (f.kind) {
    case kFieldFlag: return GetNumber(f, index, model) ? "on" : "off";
    case kFieldChoice: {
      const unsigned value = GetNumber(f, index, model);
      const std::string label = ChoiceLabel(f, value);
      return label.empty() ? std::to_string(value) + " (as stored)" : label;
    }
    case kFieldNumber: return std::to_string(GetNumber(f, index, model));
    case kFieldAddress: return FormatAddress(GetNumber(f, index, model));
    case kFieldText: {
      char text[256];
      std::snprintf(text, sizeof text, "%s", TextOf(f, index, model));
      if (f.flags & kFieldMachineText) FromMachineText(text);
      return std::string("\"") + text + "\"";
    }
  }
  return "";
}

// How the pages name the elements of an array field: trays (and the
// Multi-Bypass), erase areas, section IDs.
std::string ElementName(const FieldSpec& f, int e) {
  // e is 0-based and the choice rests on f.count alone. A count of 3 means the erase areas; a
  // section array gives "#01" for e=0; otherwise trays give "Tray1", and e == kTrayCount gives the
  // Multi-Bypass label.
  if (f.count == 3) return SetupText(IDS_ERASE_LEFT + e);
  if (f.count == kSectionCount) {
    char id[16];
    std::snprintf(id, sizeof id, "#%02d", e + 1);
    return id;
  }
  if (e == kTrayCount) return SetupText(IDS_PAPER_MULTI_BYPASS);
  return "Tray" + std::to_string(e + 1);
}

// Read only wins over the kind.
std::string Hint(const FieldSpec& f) {
  if (f.flags & kFieldReadOnly) return "read only";
  switch (f.kind) {
    case kFieldChoice: return ChoiceList(f);
    case kFieldNumber: return std::to_string(f.min) + ".." + std::to_string(f.max);
    case kFieldText: return "up to " + std::to_string(f.max) + " characters";
    case kFieldFlag: return "on | off";
    case kFieldAddress: return "a.b.c.d";
  }
  return "";
}

// Option trays 2..5 count backwards from IDS_TRAYS_2_TO_5: 5 picks that text and 2 picks the one
// three after it. Any other value reads as not installed.
void ShowConfiguration(std::FILE* out) {
  const MachineConfiguration& m = g_machineConfig;
  auto installed = [](BYTE flag) { return SetupText(flag ? IDS_INSTALLED : IDS_NOT_INSTALLED); };
  const char* trays = m.optionTrays >= 2 && m.optionTrays <= 5 ? SetupText(IDS_TRAYS_2_TO_5 + 5 - m.optionTrays)
                                                                 : SetupText(IDS_NOT_INSTALLED);
  std::fprintf(out, "Machine Status\n");
  std::fprintf(out, "  %-22s %s\n", "ADF unit", installed(m.adfInstalled));
  std::fprintf(out, "  %-22s %s\n", "Option Tray", trays);
  std::fprintf(out, "  %-22s %s\n", "Multi-bypass", installed(m.multiBypass));
  std::fprintf(out, "  %-22s %s\n", "Separator", installed(m.separator));
  std::fprintf(out, "  %-22s %s\n", "Shift", installed(m.shift));
  std::fprintf(out, "  %-22s %s\n", "PCL6 printer Kit", installed(m.pcl6Kit));
  std::fprintf(out, "  %-22s %s\n", "PCL NIC Kit", installed(m.pclNicKit));
  std::fprintf(out, "  %-22s %s\n", "FNIC Kit", installed(m.fnicKit));
  std::fprintf(out, "  %-22s %u Mbytes\n", "PCL6 memory", m.pcl6Memory);
  std::fprintf(out, "  %-22s %u Mbytes\n", "Fax memory", m.faxMemory);
  std::fprintf(out, "  %-22s %u Mbytes\n\n", "Copier memory", m.copierMemory);
}

}  // namespace

// machineInfo is set after the decode, so the record's name and telephone replace anything the
// decode put there.
void LoadCliModel(CliModel* model) {
  const SettingsSources stored{Stored(), g_oneTouchTable, g_speedDialTable};
  DecodeSettingsModel(&model->settings, stored, g_regionCode, g_machineConfig);
  model->settings.machineInfo = g_machineInfo;
  DecodeTotalCounters(&model->counters, g_storedBlockB);
}

// With no key, the listing starts with the configuration and always counts as found. A page that
// is not offered is still found and gets a one-line note.
bool ShowSettings(std::FILE* out, const CliModel& model, const std::string& pageKey, bool showSecrets) {
  bool found = pageKey.empty();
  if (pageKey.empty()) ShowConfiguration(out);
  int count = 0;
  const FieldSpec* fields = Fields(&count);
  for (int p = 0; p < kPageCount; ++p) {
    const PageId page = static_cast<PageId>(p);
    if (!pageKey.empty() && pageKey != PageKey(page)) continue;
    found = true;
    if (!PageOffered(page, g_machineConfig)) {
      std::fprintf(out, "%s: not offered by this machine's configuration\n\n", PageTitle(page));
      continue;
    }
    std::fprintf(out, "%s\n", PageTitle(page));
    for (int i = 0; i < count; ++i) {
      const FieldSpec& f = fields[i];
      if (f.page != page) continue;
      // An array field prints one line per element, numbered from 1, e.g. "name.2" with the label
      // and the element's name.
      for (int e = 0; e < f.count; ++e) {
        std::string name = f.name;
        std::string label = f.label;
        if (f.count > 1) {
          name += "." + std::to_string(e + 1);
          label += " " + ElementName(f, e);
        }
        std::fprintf(out, "  %-28s %-40s = %s   [%s]\n", name.c_str(), label.c_str(),
                     FromAnsi(ValueText(f, e, model, showSecrets).c_str()).c_str(), Hint(f).c_str());
      }
    }
    std::fprintf(out, "\n");
  }
  return found;
}

// All parsing works on the copy `changed`; each early return leaves *model as it was, and the copy
// is committed only once every step passes.
std::string AssignField(const FieldSpec& f, int index, const std::string& text, CliModel* model) {
  if (f.flags & kFieldReadOnly) return std::string(f.name) + " is read only";
  if (!PageOffered(f.page, g_machineConfig)) return std::string(PageTitle(f.page)) + " is not offered by this machine";
  CliModel changed = *model;
  // What the check sees: "1" or "0" for a flag, the index for a choice, the ANSI form for text,
  // and the raw text for a number or an address.
  std::string checkText = text;
  switch (f.kind) {
    case kFieldFlag: {
      unsigned value;
      if (SameLabel(text, "on") || text == "1") value = 1;
      else if (SameLabel(text, "off") || text == "0") value = 0;
      else return std::string(f.name) + " takes on or off";
      SetNumber(f, index, &changed, value);
      checkText = std::to_string(value);
      break;
    }
    case kFieldChoice: {
      int value = -1;
      // A label match comes first, then a number below ChoiceCount: "2" picks index 2 when no
      // label equals "2", even if that index's label is empty.
      for (int i = 0; i < ChoiceCount(f) && value < 0; ++i)
        if (SameLabel(text, ChoiceLabel(f, static_cast<unsigned>(i)))) value = i;
      unsigned long long number;
      if (value < 0 && ParseUnsigned(text, &number) && number < static_cast<unsigned>(ChoiceCount(f)))
        value = static_cast<int>(number);
      if (value < 0) return std::string(f.name) + " takes one of: " + ChoiceList(f);
      SetNumber(f, index, &changed, static_cast<unsigned>(value));
      checkText = std::to_string(value);
      break;
    }
    case kFieldNumber: {
      // Empty text gets the pages' "not an integer" message instead of the general one.
      if (text.empty()) return SetupText(IDS_NOT_AN_INTEGER);
      unsigned long long value;
      if (!ParseUnsigned(text, &value)) return std::string(f.name) + " takes a number";
      if (value < static_cast<unsigned>(f.min) || value > static_cast<unsigned>(f.max)) return RangeMessage(f);
      SetNumber(f, index, &changed, static_cast<unsigned>(value));
      break;
    }
    case kFieldAddress: {
      DWORD value;
      if (!ParseAddress(text, &value)) return std::string(f.name) + " takes an IPv4 address a.b.c.d";
      SetNumber(f, index, &changed, value);
      break;
    }
    case kFieldText: {
      // The terminal speaks UTF-8; the settings keep ANSI text.
      std::string ansi;
      if (!ToAnsi(text, &ansi))
        return std::string(f.name) + " takes only characters of the Windows Western (1252) set";
      // The text must fit both max and the buffer with its terminating NUL: with width 21 and max
      // 20, 20 characters pass.
      if (ansi.size() > static_cast<size_t>(f.max) || ansi.size() >= static_cast<size_t>(f.width))
        return std::string(f.name) + " takes at most " + std::to_string(f.max) + " characters";
      for (char c : ansi)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return std::string(f.name) + " takes no control characters";
      char* buffer = TextOf(f, index, &changed);
      // The whole width is cleared, so no tail of a longer old value survives.
      std::memset(buffer, 0, static_cast<size_t>(f.width));
      std::memcpy(buffer, ansi.data(), ansi.size());
      if (f.flags & kFieldMachineText) ToMachineText(buffer);
      checkText = ansi;
      break;
    }
  }
  if (f.check) {
    // The check gets the model before this change, with checkText.
    const std::string refused = f.check(f, index, checkText.c_str(), *model);
    if (!refused.empty()) return refused;
  }

  // What the pages and dialogs do besides storing the value.
  SettingsModel& s = changed.settings;
  // Turning admin.autoShutMode off while the auto shut-off is off switches the shut-off on with a
  // time of 30.
  if (std::strcmp(f.name, "admin.autoShutMode") == 0 && !s.admin.autoShutMode && !s.machine.autoShutOffOn) {
    s.machine.autoShutOffOn = 1;
    s.machine.autoShutOffTime = 30;
  }
  // Any rx.on* or rx.off* field other than the TimeSet flags themselves turns both TimeSet flags
  // on.
  if (std::strncmp(f.name, "rx.on", 5) == 0 || std::strncmp(f.name, "rx.off", 6) == 0) {
    if (std::strstr(f.name, "TimeSet") == nullptr) s.rx.onTimeSet = s.rx.offTimeSet = 1;
  }
  // Empty text also clears this section's counter. Any other section holding the same number loses
  // it and its counter, so one number stays with one section.
  if (std::strcmp(f.name, "admin.accessNumber") == 0) {
    if (text.empty()) s.admin.sectionCounter[index] = 0;
    for (int i = 0; i < kSectionCount; ++i) {
      if (i != index && SameAccessNumber(s.admin.accessNumber[i], text.c_str())) {
        s.admin.accessNumber[i][0] = '\0';
        s.admin.sectionCounter[i] = 0;
      }
    }
  }
  *model = changed;
  return "";
}

namespace {

// Why a page keeps no value in a field in the present state: the settings
// blocks hold the PRE-FIX only for a PBX line and the remote password only
// with Remote Monitor "Full".
std::string NotStoredReason(const FieldSpec& f) {
  // Each message names the setting the value depends on; every other field gets the general
  // reason.
  if (std::strcmp(f.name, "comm.prefix") == 0) return "the PRE-FIX is kept only with comm.pbx=PBX (the line is PSTN)";
  if (std::strcmp(f.name, "admin.remotePassword") == 0)
    return "the remote password is kept only with admin.remoteMonitor=Full";
  return "the machine's settings do not keep it in this configuration";
}

// Text compares by strcmp; every other kind compares the number GetNumber gives.
bool SameValue(const FieldSpec& f, int index, const CliModel& a, const CliModel& b) {
  if (f.kind == kFieldText) return std::strcmp(TextOf(f, index, a), TextOf(f, index, b)) == 0;
  return GetNumber(f, index, a) == GetNumber(f, index, b);
}

}  // namespace

std::string NotStored(const FieldSpec& f, int index, const CliModel& intended, const CliModel& stored) {
  if (SameValue(f, index, intended, stored)) return "";
  return std::string(f.name) + " was not stored: " + NotStoredReason(f);
}

// Each page encodes only its own records; some encoders get block A or B alone. The counters page
// and kPageCount write nothing.
void ApplyPage(PageId page, const CliModel& model) {
  const SettingsModel& s = model.settings;
  const SettingsBlocks blocks = Stored();
  switch (page) {
    case kPageMachine: EncodeMachineSetting(blocks, s.machine); break;
    case kPagePaper: EncodePaperSource(blocks.b, s.paper); break;
    case kPageCopy1: EncodeCopySetting1(blocks.b, s.copy1, g_machineConfig); break;
    case kPageCopy2: EncodeCopySetting2(blocks.b, s.copy2); break;
    case kPageTx: EncodeTxOperation(blocks.a, s.tx); break;
    case kPageRx: EncodeRxOperation(blocks, s.rx, s.forward); break;
    case kPageComm: EncodeCommReport(blocks, s.comm); break;
    case kPageEmail1: EncodeEmailSetting1(blocks, s.email1); break;
    case kPageEmail2: EncodeEmailSetting2(blocks, s.email2); break;
    case kPageIfax: EncodeNetworkFax(blocks, s.networkFax); break;
    case kPagePrinter: EncodeNetworkPrinter(blocks.b, s.networkPrinter); break;
    case kPageScanner: EncodeScannerSetting(blocks.a, s.scanner); break;
    // Admin also writes the machine record, so machine values changed with it are stored too.
    case kPageAdmin:
      // "Administrator Mode" stores both records on OK.
      EncodeAdminSetting(blocks, s.admin);
      EncodeMachineSetting(blocks, s.machine);
      break;
    case kPageInfo:
      // The record and block C, where the machine keeps them.
      SetMachineIdentity(s.machineInfo.name, s.machineInfo.telephone);
      break;
    case kPageCounters:
    case kPageCount: break;
  }
}
