// The network records: EmailSetting1, EmailSetting2, NetworkFax,
// NetworkPrinter and ScannerSetting.
#include "fields.h"
#include "setupsettings/codec.h"

using namespace settings_fields;

namespace {

// EmailSetting1
constexpr TextC kSenderName{197, 198, 20};
constexpr TextC kEmailAddress{218, 219, 64};
constexpr TextC kSmtpServer{283, 284, 64};
constexpr TextC kDefaultSubject{348, 349, 20};
constexpr BitsA kTextInsert{68, 3, 1};

// EmailSetting2
constexpr TextC kPop3Server{369, 370, 64};
constexpr TextC kPop3Password{434, 435, 32};
constexpr TextC kReplyAddress{467, 468, 64};
constexpr TextC kPop3Account{557, 558, 64};
constexpr FieldC kAutoReceptionAt{751};  // minutes, 0 off
constexpr BitsA kHeaderPrint{66, 0, 1};

// NetworkFax: addresses in block C after their length bytes.
constexpr BitsA kFaxDhcp{68, 2, 1};  // set for DHCP
constexpr BitsA kDnsOn{66, 7, 1};
constexpr FieldC kFaxIpAt{542, 5};
constexpr FieldC kFaxSubnetAt{547, 5};
constexpr FieldC kFaxGatewayAt{552, 5};
constexpr FieldC kDnsAddressAt{679, 5};
constexpr FieldC kServerTimeoutAt{749};  // seconds

// NetworkPrinter (block B)
constexpr FieldB kPrinterAddressModeAt{411};  // 2: specified address
constexpr BYTE kPrinterSpecified = 2;
constexpr BYTE kPrinterDhcp = 1;
constexpr FieldB kPrinterIpAt{68, 4};
constexpr FieldB kPrinterSubnetAt{72, 4};
constexpr FieldB kPrinterGatewayAt{76, 4};

// ScannerSetting (block A)
constexpr BitsA kCodingMethod{70, 0, 2};  // 00 MH, 01 MR, 10 MMR; 11 reads as MH
constexpr BitsA kImageFormat{70, 2, 1};
constexpr BitsA kScanResolution{70, 3, 2};  // 10 200 DPI, 00 300 DPI, 01 600 DPI; 11 reads as 300
// Any field here that AllFit rejects fails the build rather than reading outside a block at run
// time.
static_assert(AllFit(kSenderName, kEmailAddress, kSmtpServer, kDefaultSubject, kTextInsert, kPop3Server,
                     kPop3Password, kReplyAddress, kPop3Account, kAutoReceptionAt, kHeaderPrint, kFaxDhcp, kDnsOn,
                     kFaxIpAt, kFaxSubnetAt, kFaxGatewayAt, kDnsAddressAt, kServerTimeoutAt, kPrinterAddressModeAt,
                     kPrinterIpAt, kPrinterSubnetAt, kPrinterGatewayAt, kCodingMethod, kImageFormat, kScanResolution));
// Maps the two stored bits to a resolution index (0 = 200, 1 = 300, 2 = 600 DPI): bits 00 give 1,
// 01 give 2, 10 give 0, and 11 give 1, the same as 00.
constexpr BYTE kResolutionByBits[4] = {1, 2, 0, 1};
// Inverse of kResolutionByBits: index 0 (200 DPI) is written as bits 10, index 1 as 00 and index 2
// as 01.
constexpr BYTE kBitsByResolution[3] = {2, 0, 1};

}  // namespace

// Each Decode function here value-initialises its record first, so any member it does not read is
// zero.
void DecodeEmailSetting1(EmailSetting1* r, const SettingsBlocks& blocks) {
  *r = EmailSetting1{};
  DecodeText(r->senderName, blocks.c, kSenderName);
  DecodeText(r->emailAddress, blocks.c, kEmailAddress);
  DecodeText(r->smtpServer, blocks.c, kSmtpServer);
  r->textInsert = GetBits(blocks.a, kTextInsert);
  DecodeText(r->defaultSubject, blocks.c, kDefaultSubject);
}

// Each Encode function writes only its own fields; the blocks are taken by const reference, but
// the bytes they point to are written.
void EncodeEmailSetting1(const SettingsBlocks& blocks, const EmailSetting1& r) {
  EncodeText(blocks.c, kSenderName, r.senderName);
  EncodeText(blocks.c, kEmailAddress, r.emailAddress);
  EncodeText(blocks.c, kSmtpServer, r.smtpServer);
  SetBits(blocks.a, kTextInsert, r.textInsert);
  EncodeText(blocks.c, kDefaultSubject, r.defaultSubject);
}

void DecodeEmailSetting2(EmailSetting2* r, const SettingsBlocks& blocks) {
  *r = EmailSetting2{};
  DecodeText(r->pop3Server, blocks.c, kPop3Server);
  DecodeText(r->pop3Account, blocks.c, kPop3Account);
  DecodeText(r->pop3Password, blocks.c, kPop3Password);
  // A stored 0 means automatic reception is off. The model then still holds 1 minute, so it always
  // has a usable interval; for example, 15 decodes as on with 15, and 0 decodes as off with 1.
  const BYTE minutes = blocks.c[kAutoReceptionAt];
  r->autoReceptionOn = minutes != 0;
  r->autoReceptionMinutes = minutes != 0 ? minutes : 1;
  DecodeText(r->replyAddress, blocks.c, kReplyAddress);
  r->headerPrint = GetBits(blocks.a, kHeaderPrint);
}

void EncodeEmailSetting2(const SettingsBlocks& blocks, const EmailSetting2& r) {
  EncodeText(blocks.c, kPop3Server, r.pop3Server);
  EncodeText(blocks.c, kPop3Account, r.pop3Account);
  EncodeText(blocks.c, kPop3Password, r.pop3Password);
  // Writing 0 when off loses the minutes kept in the model, so a round trip with reception off
  // always gives back 1.
  blocks.c[kAutoReceptionAt] = r.autoReceptionOn ? r.autoReceptionMinutes : 0;
  EncodeText(blocks.c, kReplyAddress, r.replyAddress);
  SetBits(blocks.a, kHeaderPrint, r.headerPrint);
}

void DecodeNetworkFax(NetworkFax* r, const SettingsBlocks& blocks) {
  const BYTE* c = blocks.c;
  *r = NetworkFax{};
  // The bit is set for DHCP, so addressMode 0 means DHCP and 1 means a specified address;
  // EncodeNetworkFax writes the bit as addressMode == 0.
  r->addressMode = GetBits(blocks.a, kFaxDhcp) ? 0 : 1;
  // The + 1 skips the length byte in front of each five-byte address field, while
  // PutAddressWithLength is given the field's start and writes the length byte itself.
  r->ipAddress = GetAddress(c + kFaxIpAt + 1);
  r->subnetMask = GetAddress(c + kFaxSubnetAt + 1);
  r->gateway = GetAddress(c + kFaxGatewayAt + 1);
  r->dnsOn = GetBits(blocks.a, kDnsOn);
  r->dnsAddress = GetAddress(c + kDnsAddressAt + 1);
  r->serverTimeout = static_cast<BYTE>(InRange(c[kServerTimeoutAt], 5, 120, 5));
}

void EncodeNetworkFax(const SettingsBlocks& blocks, const NetworkFax& r) {
  BYTE* c = blocks.c;
  SetBits(blocks.a, kFaxDhcp, r.addressMode == 0);
  PutAddressWithLength(c + kFaxIpAt, r.ipAddress);
  PutAddressWithLength(c + kFaxSubnetAt, r.subnetMask);
  PutAddressWithLength(c + kFaxGatewayAt, r.gateway);
  SetBits(blocks.a, kDnsOn, r.dnsOn);
  PutAddressWithLength(c + kDnsAddressAt, r.dnsAddress);
  c[kServerTimeoutAt] = r.serverTimeout;
}

void DecodeNetworkPrinter(NetworkPrinter* r, const BYTE* b) {
  *r = NetworkPrinter{};
  // Only the value 2 reads as a specified address; any other byte, including 1, reads as DHCP, and
  // encoding writes 2 or 1, so a stored 0 comes back as 1.
  r->addressMode = b[kPrinterAddressModeAt] == kPrinterSpecified ? 1 : 0;
  // Block B addresses are four bytes with no length byte, unlike the network fax ones in block C.
  r->ipAddress = GetAddress(b + kPrinterIpAt);
  r->subnetMask = GetAddress(b + kPrinterSubnetAt);
  r->gateway = GetAddress(b + kPrinterGatewayAt);
}

void EncodeNetworkPrinter(BYTE* b, const NetworkPrinter& r) {
  b[kPrinterAddressModeAt] = r.addressMode ? kPrinterSpecified : kPrinterDhcp;
  PutAddress(b + kPrinterIpAt, r.ipAddress);
  PutAddress(b + kPrinterSubnetAt, r.subnetMask);
  PutAddress(b + kPrinterGatewayAt, r.gateway);
}

void DecodeScannerSetting(ScannerSetting* r, const BYTE* a) {
  *r = ScannerSetting{};
  // The two stored bits (0..3) always index inside the four-entry table.
  r->resolution = kResolutionByBits[GetBits(a, kScanResolution)];
  r->imageFormat = GetBits(a, kImageFormat);
  const BYTE coding = GetBits(a, kCodingMethod);
  // Bits 11 read as 0 (MH), so the model only holds 0, 1 or 2.
  r->codingMethod = coding == 3 ? 0 : coding;
}

void EncodeScannerSetting(BYTE* a, const ScannerSetting& r) {
  // An index past 2 is written as bits 00, that is 300 DPI.
  SetBits(a, kScanResolution, r.resolution < 3 ? kBitsByResolution[r.resolution] : 0);
  SetBits(a, kImageFormat, r.imageFormat);
  SetBits(a, kCodingMethod, r.codingMethod);
}
