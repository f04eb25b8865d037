/*
 * Converts between the raw settings blocks and one SettingsModel and hooks that conversion into
 * the upload merge. DecodeSettingsModel fills every record from blocks A, B and C plus the
 * one-touch and speed-dial tables, and EncodeSettingsModel writes the same records back. The
 * second copy record is handled only when an ADF is installed, and the e-mail, network fax and
 * scanner records only when the FNIC kit is. MergeSettingsModel decodes the stored blocks, puts in
 * the user's machine information and encodes the result into the fetched blocks.
 * InstallSettingsModel registers the fetch and merge callbacks and the document-loaded refresh.
 */
#include "setupsettings/model.h"

#include <cstring>

#include "setupdata/document.h"
#include "setupdata/machine_info.h"
#include "setuplink/tables.h"
#include "setuplink/upload_merge.h"

void DecodeSettingsModel(SettingsModel* m, const SettingsSources& from, BYTE regionCode,
                         const MachineConfiguration& config) {
  const SettingsBlocks& s = from.blocks;
  // Zeroing the whole model first leaves records skipped for an absent option all-zero; this
  // matters because the merge reuses one static model, which would otherwise keep an earlier
  // merge's values.
  std::memset(m, 0, sizeof *m);
  DecodeMachineSetting(&m->machine, s);
  DecodePaperSource(&m->paper, s.b, regionCode);
  DecodeAdminSetting(&m->admin, s);
  DecodeCopySetting1(&m->copy1, s.b, regionCode, config);
  // The encode side uses the same option guards, so a record that was not decoded is never written
  // and the target block keeps its own bytes for those fields.
  if (config.adfInstalled) DecodeCopySetting2(&m->copy2, s.b);
  DecodeTxOperation(&m->tx, s.a);
  // The receive record and the forwarding destination come from one call, the only one that also
  // needs the one-touch and speed-dial tables.
  DecodeRxOperation(&m->rx, &m->forward, s, from.oneTouchTable, from.speedDialTable);
  DecodeCommReport(&m->comm, s);
  if (config.fnicKit) {
    DecodeEmailSetting1(&m->email1, s);
    DecodeEmailSetting2(&m->email2, s);
    DecodeNetworkFax(&m->networkFax, s);
    DecodeScannerSetting(&m->scanner, s.a);
  }
  DecodeNetworkPrinter(&m->networkPrinter, s.b);
  DecodeMachineName(&m->machineInfo, s.c);
}

void EncodeSettingsModel(const SettingsBlocks& to, const SettingsModel& m, const MachineConfiguration& config) {
  EncodeMachineSetting(to, m.machine);
  EncodePaperSource(to.b, m.paper);
  EncodeAdminSetting(to, m.admin);
  EncodeCopySetting1(to.b, m.copy1, config);
  if (config.adfInstalled) EncodeCopySetting2(to.b, m.copy2);
  EncodeTxOperation(to.a, m.tx);
  EncodeRxOperation(to, m.rx, m.forward);
  EncodeCommReport(to, m.comm);
  if (config.fnicKit) {
    EncodeEmailSetting1(to, m.email1);
    EncodeEmailSetting2(to, m.email2);
    EncodeNetworkFax(to, m.networkFax);
    EncodeScannerSetting(to.a, m.scanner);
  }
  EncodeNetworkPrinter(to.b, m.networkPrinter);
  EncodeMachineName(to.c, m.machineInfo);
}

void MergeSettingsModel() {
  static SettingsModel model;  // large; one merge runs at a time
  const SettingsSources stored{{g_storedBlockA, g_storedBlockB, g_storedBlockC}, g_oneTouchTable, g_speedDialTable};
  // The option guards read g_machineConfig, which OnFetched rebuilds from the fetched block C.
  DecodeSettingsModel(&model, stored, g_regionCode, g_machineConfig);
  // The name and number the machine gets are those of the machine
  // information record, which the user edits.
  model.machineInfo = g_machineInfo;
  // Stored values are encoded over the fetched blocks, so only the fields the Encode functions
  // write change and the rest of each fetched block is kept.
  EncodeSettingsModel({g_fetchedBlockA, g_fetchedBlockB, g_fetchedBlockC}, model, g_machineConfig);
}

void RefreshDerivedSettings() {
  // After a document loads, the region code and the machine configuration are derived again from
  // the stored blocks, so later decodes use the loaded document's values.
  ReadRegionCode(g_storedBlockB);
  BuildMachineConfiguration(g_storedBlockC, g_optionStatusBlock);
}

namespace {

void OnFetched() { BuildMachineConfiguration(g_fetchedBlockC, g_optionStatusBlock); }

}  // namespace

void InstallSettingsModel() {
  // OnFetched rebuilds the configuration from the fetched block C, and MergeSettingsModel does the
  // merge.
  SetUploadMergeFunctions(OnFetched, MergeSettingsModel);
  SetDocumentLoadedFunction(RefreshDerivedSettings);
}
