// Decode (block bytes to record) and encode (record to block bytes) of every
// settings record. Blocks are passed as their full copies: A 256 bytes, B
// 512, C 2048. Decode never fails: out-of-range stored values become the
// record's defaults. Encode is a read-modify-write of exactly the bits the
// record owns; every other bit of the block stays as it was.
#pragma once

#include "setupdata/machine_info.h"
#include "setupsettings/config.h"
#include "setupsettings/records.h"
#include "win/types.h"

struct SettingsBlocks {
  BYTE* a;
  BYTE* b;
  BYTE* c;
};

void DecodeMachineSetting(MachineSetting* r, const SettingsBlocks& blocks);
void EncodeMachineSetting(const SettingsBlocks& blocks, const MachineSetting& r);

void DecodePaperSource(PaperSource* r, const BYTE* blockB, BYTE regionCode);
void EncodePaperSource(BYTE* blockB, const PaperSource& r);

void DecodeCopySetting1(CopySetting1* r, const BYTE* blockB, BYTE regionCode, const MachineConfiguration& config);
void EncodeCopySetting1(BYTE* blockB, const CopySetting1& r, const MachineConfiguration& config);

void DecodeCopySetting2(CopySetting2* r, const BYTE* blockB);
void EncodeCopySetting2(BYTE* blockB, const CopySetting2& r);

void DecodeTxOperation(TxOperation* r, const BYTE* blockA);
void EncodeTxOperation(BYTE* blockA, const TxOperation& r);

// The forward destination may refer to a One Touch (27 records of 150
// bytes) or Speed Dial (100 records of 90 bytes) entry; encode always
// writes the direct form.
void DecodeRxOperation(RxOperation* r, ForwardDestination* forward, const SettingsBlocks& blocks,
                       const BYTE* oneTouchTable, const BYTE* speedDialTable);
void EncodeRxOperation(const SettingsBlocks& blocks, const RxOperation& r, const ForwardDestination& forward);

void DecodeCommReport(CommReport* r, const SettingsBlocks& blocks);
void EncodeCommReport(const SettingsBlocks& blocks, const CommReport& r);

void DecodeEmailSetting1(EmailSetting1* r, const SettingsBlocks& blocks);
void EncodeEmailSetting1(const SettingsBlocks& blocks, const EmailSetting1& r);

void DecodeEmailSetting2(EmailSetting2* r, const SettingsBlocks& blocks);
void EncodeEmailSetting2(const SettingsBlocks& blocks, const EmailSetting2& r);

void DecodeNetworkFax(NetworkFax* r, const SettingsBlocks& blocks);
void EncodeNetworkFax(const SettingsBlocks& blocks, const NetworkFax& r);

void DecodeNetworkPrinter(NetworkPrinter* r, const BYTE* blockB);
void EncodeNetworkPrinter(BYTE* blockB, const NetworkPrinter& r);

void DecodeScannerSetting(ScannerSetting* r, const BYTE* blockA);
void EncodeScannerSetting(BYTE* blockA, const ScannerSetting& r);

void DecodeAdminSetting(AdminSetting* r, const SettingsBlocks& blocks);
void EncodeAdminSetting(const SettingsBlocks& blocks, const AdminSetting& r);

void DecodeTotalCounters(TotalCounters* r, const BYTE* blockB);

// The machine's own name and telephone number, kept in block C; the name
// is converted between the machine's character code and the PC's.
void DecodeMachineName(MachineInfo* info, const BYTE* blockC);
void EncodeMachineName(BYTE* blockC, const MachineInfo& info);
