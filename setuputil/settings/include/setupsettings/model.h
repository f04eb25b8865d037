// The whole settings model at once, and the upload merge that carries it
// into the blocks fetched from the machine.
#pragma once

#include "setupsettings/codec.h"

struct SettingsModel {
  MachineSetting machine;
  PaperSource paper;
  AdminSetting admin;
  CopySetting1 copy1;
  CopySetting2 copy2;
  TxOperation tx;
  RxOperation rx;
  ForwardDestination forward;
  CommReport comm;
  EmailSetting1 email1;
  EmailSetting2 email2;
  NetworkFax networkFax;
  ScannerSetting scanner;
  NetworkPrinter networkPrinter;
  MachineInfo machineInfo;  // name and telephone
};

// What the tables the model needs besides the blocks.
struct SettingsSources {
  SettingsBlocks blocks;
  const BYTE* oneTouchTable;
  const BYTE* speedDialTable;
};

// Decodes every record from `from`. Records that the configuration does not
// offer (Copy Setting(2) without the ADF, the e-mail, I-FAX and scanner
// records without the FNIC kit) are left zero.
void DecodeSettingsModel(SettingsModel* model, const SettingsSources& from, BYTE regionCode,
                         const MachineConfiguration& config);

// Encodes every record the configuration offers into `to`, in the order of
// the upload merge: MachineSetting, PaperSource, AdminSetting,
// CopySetting1, CopySetting2, TxOperation, RxOperation with its forward
// destination, CommReport, the e-mail, I-FAX and scanner records,
// NetworkPrinter, and last the machine name and number.
void EncodeSettingsModel(const SettingsBlocks& to, const SettingsModel& model, const MachineConfiguration& config);

// The upload merge on the utility's tables: decodes the model from the
// stored blocks (with the machine name and number of g_machineInfo) and
// encodes it into the fetched blocks, which already hold the machine's
// current bytes and the configuration built from them.
void MergeSettingsModel();

// Connects the settings model to the transfer layer and the data file: the
// machine configuration is rebuilt from every fetched block C, the upload
// merges the model, and an opened or reloaded document refreshes the
// region code and the configuration. Programs that hold a settings
// document call this once at start-up.
void InstallSettingsModel();

// After a full download or an opened document: the region code and the
// configuration from the stored blocks.
void RefreshDerivedSettings();
