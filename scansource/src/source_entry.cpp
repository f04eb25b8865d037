// DS_Entry: the one door of the data source. Every request of the
// application arrives here through the source manager as a triplet; this
// file keeps the TWAIN state, answers the control triplets and hands the
// capability, image and transfer triplets to their files. Failures set the
// condition code and, where the source tells the user, show the request's
// failure message followed by the condition code's text.
#include <cstring>

#include "../../resources/mfpscan/mfpscan_ids.h"
#include "scanlink/link.h"
#include "scanlink/messages.h"
#include "source.h"
#include "user/user.h"
#include "win/memory.h"
#include "win/module.h"
#include "win/time.h"

// The one state record read and changed by the handlers in this file and by the transfer and
// profile functions: TWAIN state, condition code, both identities, the scan choices and the window
// handles.
SourceState g_source;

// One latch per process: the first MSG_OPENDS sets it and nothing clears
// it while the source stays loaded.
__attribute__((section("Shared"))) DWORD g_openLatch = 0;

namespace {

// The source manager library that NotifyManager loads to post a message back to the application.
constexpr char kManagerName[] = "TWAIN_32.DLL";
// SetupMemory hands these out as the minimum, maximum and preferred strip buffer sizes; nothing
// here checks them against the image stride.
constexpr TW_UINT32 kMinBufSize = 3648;
constexpr TW_UINT32 kMaxBufSize = 65535;
constexpr TW_UINT32 kPreferredBufSize = 65000;

// An inclusive range of TWAIN states, tested by InState against g_source.state; kOpen covers
// states 4 to 7, so a source that is open but not yet enabled passes.
struct StateRange {
  int low;
  int high;
};
constexpr StateRange kAnyState{kState3, kState7};
constexpr StateRange kOpen{kState4, kState7};
constexpr StateRange kBeforeTransfer{kState4, kState6};

bool InState(StateRange range) { return g_source.state >= range.low && g_source.state <= range.high; }

// Records the condition for a later DAT_STATUS query without telling the user; used for missing
// data pointers and for errors that need no message box.
TW_UINT16 Fail(TW_UINT16 condition) {
  g_source.condition = condition;
  return TWRC_FAILURE;
}

// The condition is set before ShowFailure runs, because ShowFailure appends the text of whatever
// condition is current at that moment.
TW_UINT16 FailWithMessage(TW_UINT16 condition, UINT messageId) {
  g_source.condition = condition;
  ShowFailure(messageId);
  return TWRC_FAILURE;
}

// The condition code's text: none for success, "unknown" for codes the
// source never sets.
UINT ConditionTextId(TW_UINT16 code) {
  if (code == TWCC_NODS || code == 8 || code > TWCC_SEQERROR) return IDS_CONDITION_UNKNOWN;
  // Codes map to string resources by offset, so TWCC_SEQERROR gives IDS_CONDITION_FIRST +
  // TWCC_SEQERROR.
  return IDS_CONDITION_FIRST + code;
}

// The message function handed to the scan link. It drops the caption it is given and uses the
// product name, so the link's boxes carry the source's name.
int ShowBox(HWND owner, LPCSTR text, LPCSTR, UINT type) {
  return MessageBoxA(owner, text, g_source.productName, type);
}

// A MSG_OPENDS after the latch is set fails with no message and leaves the condition at the
// success DS_Entry set. On success both identities are copied, the profile is read and the
// capability values are derived from its choices before state 4 is entered.
TW_UINT16 Open(TW_IDENTITY* origin, TW_IDENTITY* identity) {
  if (g_openLatch) return TWRC_FAILURE;
  g_openLatch = 1;
  if (g_source.state != kState3) return FailWithMessage(TWCC_SEQERROR, IDS_FAIL_OPENDS);
  LoadLanguageLibrary();
  // The language library is already loaded at this point, so this refusal's message comes from it
  // when it is present; the refusal still moves the state to 4.
  if (g_source.application.Id != 0) {
    g_source.state = kState4;
    return FailWithMessage(TWCC_MAXCONNECTIONS, IDS_FAIL_OPENDS);
  }
  if (!origin || !identity) return Fail(TWCC_BADPROTOCOL);
  g_source.application = *origin;
  g_source.identity = *identity;
  ReadProfile();
  // Brightness indexes kBrightnessCodes and quality gives the resolution, so capability answers
  // match the profile from the start; ReadProfile only stores brightness and quality values from 0
  // to 2.
  g_source.caps.brightnessCode = kBrightnessCodes[g_source.choices.scan.brightness];
  g_source.caps.bitDepthIndex = 0;
  g_source.caps.resolution = static_cast<TW_UINT16>(QualityDpi(g_source.choices.scan.quality));
  g_source.state = kState4;
  return TWRC_SUCCESS;
}

// Does nothing when there is no dialog, so Close and Disable can both call it.
void DestroyUi() {
  if (!g_source.ui) return;
  ShowWindow(g_source.ui, SW_HIDE);
  DestroyWindow(g_source.ui);
  g_source.ui = nullptr;
}

// The profile is written and the image, memory block and language library are released even when
// the state did not allow closing; a close in the wrong state still frees them and still returns
// failure.
TW_UINT16 Close() {
  TW_UINT16 rc = TWRC_SUCCESS;
  if (InState(kOpen)) {
    g_source.application.Id = 0;
    DestroyUi();
    g_source.state = kState3;
  } else {
    rc = FailWithMessage(TWCC_SEQERROR, IDS_FAIL_CLOSEDS);
  }
  WriteProfile();
  ReleaseImage();
  FreeMemoryBlock();
  UnloadLanguageLibrary();
  return rc;
}

// With ShowUI false the source skips state 5 and goes straight to state 6, telling the manager a
// transfer is ready; with the dialog it stays in state 5.
TW_UINT16 Enable(const TW_USERINTERFACE* ui) {
  if (g_source.state != kState4) return FailWithMessage(TWCC_SEQERROR, IDS_FAIL_ENABLEDS);
  if (!ui) return Fail(TWCC_BADPROTOCOL);
  g_source.parent = static_cast<HWND>(ui->hParent);
  if (!ui->ShowUI) {
    g_source.state = kState6;
    NotifyManager(MSG_XFERREADY);
    return TWRC_SUCCESS;
  }
  // The initializing window stays up for a fixed second while the main dialog is built, and it is
  // removed whether or not the dialog was created.
  const HWND initializing = ShowInitializingWindow();
  Sleep(1000);
  g_source.ui = CreateMainDialog();
  if (initializing) DestroyWindow(initializing);
  if (!g_source.ui) return FailWithMessage(TWCC_LOWMEMORY, IDS_FAIL_ENABLEDS);
  g_source.state = kState5;
  return TWRC_SUCCESS;
}

// Accepted in any open state, 4 through 7, and always returns the source to state 4.
TW_UINT16 Disable(const TW_USERINTERFACE* ui) {
  if (!InState(kOpen)) return FailWithMessage(TWCC_SEQERROR, IDS_FAIL_DISABLEDS);
  if (ui && !ui->ShowUI && g_source.ui) ShowWindow(g_source.ui, SW_HIDE);
  DestroyUi();
  g_source.state = kState4;
  return TWRC_SUCCESS;
}

// Reports at most one pending transfer. It reports none once xferCount is 0, because Acquire drops
// it from 1 to 0. Otherwise it reports one only while the feeder flag is set, and that flag is
// cleared when the scan is not from the feeder.
TW_UINT16 PendingCount() {
  if (!g_source.scanFromFeeder) g_scanLink.adfPending = FALSE;
  if (g_source.caps.xferCount == 0) return 0;
  return g_scanLink.adfPending ? 1 : 0;
}

TW_UINT16 PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending) {
  if (!pending) return Fail(TWCC_BADPROTOCOL);
  switch (msg) {
    case MSG_GET:
      pending->Count = PendingCount();
      // The count is written before the state check, so the application gets it even when the call
      // fails.
      if (!InState(kOpen)) return FailWithMessage(TWCC_SEQERROR, IDS_FAIL_PENDINGXFERS);
      return TWRC_SUCCESS;
    case MSG_ENDXFER:
    case MSG_RESET:
      // End and reset are answered the same way and with no state check: the dialog is raised and
      // repainted, then the remaining count is reported.
      if (g_source.ui) {
        SetWindowPos(g_source.ui, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        InvalidateRect(g_source.ui, nullptr, TRUE);
        UpdateWindow(g_source.ui);
      }
      pending->Count = PendingCount();
      return TWRC_SUCCESS;
    default: return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_PENDINGXFERS);
  }
}

TW_UINT16 SetupMemory(TW_UINT16 msg, TW_SETUPMEMXFER* setup) {
  // Set and reset are accepted but change nothing; the get forms always return the fixed sizes.
  const bool get = msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
  if (!get && msg != MSG_SET && msg != MSG_RESET) return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_SETUPMEMXFER);
  if (!InState(kBeforeTransfer)) return FailWithMessage(TWCC_SEQERROR, IDS_FAIL_SETUPMEMXFER);
  if (!get) return TWRC_SUCCESS;
  if (!setup) return Fail(TWCC_BADPROTOCOL);
  *setup = TW_SETUPMEMXFER{kMinBufSize, kMaxBufSize, kPreferredBufSize};
  return TWRC_SUCCESS;
}

TW_UINT16 SetupFile(TW_UINT16 msg, TW_SETUPFILEXFER* setup) {
  const bool get = msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
  if (!get && msg != MSG_SET && msg != MSG_RESET) return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_SETUPFILEXFER);
  if (!InState(kBeforeTransfer)) return FailWithMessage(TWCC_SEQERROR, IDS_FAIL_SETUPFILEXFER);
  if (!setup) return Fail(TWCC_BADPROTOCOL);
  // Any get form also resets the source's own file name to the default, so a following file
  // transfer writes to that file.
  if (get) {
    *setup = TW_SETUPFILEXFER{};
    std::strcpy(setup->FileName, "TWAIN.TMP");
    std::strcpy(g_source.fileName, "TWAIN.TMP");
    setup->Format = TWFF_BMP;
    return TWRC_SUCCESS;
  }
  if (setup->Format != TWFF_BMP) return Fail(TWCC_BUMMER);
  // The name comes from the application: taken up to its record's end.
  const size_t n = strnlen(setup->FileName, sizeof setup->FileName);
  // Refuses an empty name, or one that leaves no room for the terminator in the source's buffer.
  if (n == 0 || n >= sizeof g_source.fileName) return Fail(TWCC_BADVALUE);
  std::memcpy(g_source.fileName, setup->FileName, n);
  g_source.fileName[n] = '\0';
  g_source.fileFormat = TWFF_BMP;
  return TWRC_SUCCESS;
}

// Images are the only group: get and reset report DG_IMAGE, and set is accepted with no effect.
TW_UINT16 TransferGroup(TW_UINT16 msg, TW_UINT32* group) {
  const bool answer = msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT || msg == MSG_RESET;
  if (!answer && msg != MSG_SET) return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_XFERGROUP);
  if (!InState(kBeforeTransfer)) return FailWithMessage(TWCC_SEQERROR, IDS_FAIL_XFERGROUP);
  if (!answer) return TWRC_SUCCESS;
  if (!group) return Fail(TWCC_BADPROTOCOL);
  *group = DG_IMAGE;
  return TWRC_SUCCESS;
}

TW_UINT16 Control(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  switch (dat) {
    case DAT_IDENTITY:
      // Returns the source's own identity in any state, which lets the manager ask for it before
      // the source is opened.
      if (msg == MSG_GET) {
        if (!data) return Fail(TWCC_BADPROTOCOL);
        *static_cast<TW_IDENTITY*>(data) = g_source.identity;
        return TWRC_SUCCESS;
      }
      if (msg == MSG_OPENDS) return Open(origin, static_cast<TW_IDENTITY*>(data));
      if (msg == MSG_CLOSEDS) return Close();
      return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_IDENTITY);
    case DAT_USERINTERFACE:
      if (msg == MSG_ENABLEDS) return Enable(static_cast<TW_USERINTERFACE*>(data));
      if (msg == MSG_DISABLEDS) return Disable(static_cast<TW_USERINTERFACE*>(data));
      return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_USERINTERFACE);
    // Capability requests are passed on without a state or null check in this file.
    case DAT_CAPABILITY: return CapabilityRequest(msg, static_cast<TW_CAPABILITY*>(data));
    case DAT_STATUS:
      if (msg != MSG_GET) return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_STATUS);
      if (!data) return Fail(TWCC_BADPROTOCOL);
      // Reports the condition left by the previous request, because DS_Entry does not reset it for
      // this triplet.
      static_cast<TW_STATUS*>(data)->ConditionCode = g_source.condition;
      return TWRC_SUCCESS;
    case DAT_PENDINGXFERS: return PendingTransfers(msg, static_cast<TW_PENDINGXFERS*>(data));
    case DAT_SETUPMEMXFER: return SetupMemory(msg, static_cast<TW_SETUPMEMXFER*>(data));
    case DAT_SETUPFILEXFER: return SetupFile(msg, static_cast<TW_SETUPFILEXFER*>(data));
    case DAT_XFERGROUP: return TransferGroup(msg, static_cast<TW_UINT32*>(data));
    default: return Fail(TWCC_BADPROTOCOL);
  }
}

// Image info needs exactly state 6 and the native transfer state 6 or later; the memory and file
// transfers have no state check here.
TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  switch (dat) {
    case DAT_IMAGEINFO:
      if (msg != MSG_GET) return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_IMAGEINFO);
      if (g_source.state != kState6) return FailWithMessage(TWCC_SEQERROR, IDS_FAIL_IMAGEINFO);
      if (!data) return Fail(TWCC_BADPROTOCOL);
      return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
    case DAT_IMAGELAYOUT:
      if (msg != MSG_GET && msg != MSG_GETCURRENT && msg != MSG_GETDEFAULT && msg != MSG_SET && msg != MSG_RESET)
        return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_IMAGELAYOUT);
      if (!data) return Fail(TWCC_BADPROTOCOL);
      return ImageLayout(msg, static_cast<TW_IMAGELAYOUT*>(data));
    case DAT_IMAGENATIVEXFER:
      if (msg != MSG_GET) return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_IMAGENATIVEXFER);
      if (g_source.state < kState6) return FailWithMessage(TWCC_SEQERROR, IDS_FAIL_IMAGENATIVEXFER);
      if (!data) return Fail(TWCC_BADPROTOCOL);
      return NativeTransfer(static_cast<TW_HANDLE*>(data));
    case DAT_IMAGEMEMXFER:
      if (msg != MSG_GET) return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_IMAGEMEMXFER);
      if (!data) return Fail(TWCC_BADPROTOCOL);
      return MemoryTransfer(static_cast<TW_IMAGEMEMXFER*>(data));
    case DAT_IMAGEFILEXFER:
      if (msg != MSG_GET) return FailWithMessage(TWCC_BADPROTOCOL, IDS_FAIL_IMAGEFILEXFER);
      // The file transfer takes no data; the name and format come from an earlier
      // DAT_SETUPFILEXFER or from the default.
      return FileTransfer();
    default: return Fail(TWCC_BADPROTOCOL);
  }
}

}  // namespace

// Failure texts come from the loaded language library when there is one, otherwise from the source
// module itself.
HINSTANCE SourceResources() { return g_source.language ? g_source.language : g_source.self; }

void ShowFailure(UINT messageId) {
  char text[512];
  // If the message cannot be loaded, nothing is shown, not even the condition text.
  if (LoadStringA(SourceResources(), messageId, text, sizeof text) <= 0) return;
  const size_t used = std::strlen(text);
  // The condition text is loaded into whatever room the message leaves in the 512-byte buffer, so
  // after a long message it is cut short to fit.
  if (g_source.condition != TWCC_SUCCESS)
    LoadStringA(SourceResources(), ConditionTextId(g_source.condition), text + used,
                static_cast<int>(sizeof text - used));
  MessageBoxA(g_source.parent, text, g_source.productName, MB_OK);
}

// Posts the message through the manager's DSM_Entry with the source as origin and the application
// as destination; the library is loaded and freed on each call.
void NotifyManager(TW_UINT16 msg) {
  const HMODULE manager = LoadLibraryA(kManagerName);
  if (!manager) return;
  const auto entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager, "DSM_Entry"));
  if (entry) entry(&g_source.identity, &g_source.application, DG_CONTROL, DAT_NULL, msg, nullptr);
  FreeLibrary(manager);
}

ImageGeometry CurrentGeometry() {
  const ScanChoices choices = CheckedChoices(g_source.choices.scan);
  const ScanPaper& paper = kScanPapers[choices.paper];
  ImageGeometry g{};
  g.dpi = QualityDpi(choices.quality);
  // Paper sizes are in hundredths, so 200 dpi on a width of 850 gives 200*850/100 = 1700 pixels.
  g.width = g.dpi * paper.width / 100;
  g.height = g.dpi * paper.length / 100;
  // One bit per pixel, rounded up to whole bytes and then to a multiple of 4: for 1700 pixels,
  // (1707/8 = 213 + 3)/4*4 = 216 bytes.
  g.stride = ((g.width + 7) / 8 + 3) / 4 * 4;
  return g;
}

extern "C" {

// On attach it records the module for resources, points the scan link's strings and messages at
// it, fills in the identity and reads the screen size. On detach it frees what Close would
// otherwise have freed.
__attribute__((visibility("default"))) BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_source.self = instance;
    SetScanStrings(instance);
    SetScanMessageFunction(ShowBox);
    LoadIdentity();
    g_source.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_source.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  } else if (reason == DLL_PROCESS_DETACH) {
    ReleaseImage();
    FreeMemoryBlock();
    UnloadLanguageLibrary();
  }
  return TRUE;
}

__attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                          TW_UINT16 msg, TW_MEMREF data) {
  // Once an application is connected, a call with no origin or with any other origin is answered
  // as not the source's event and goes no further.
  if (g_source.application.Id != 0 && (!origin || origin->Id != g_source.application.Id)) return TWRC_NOTDSEVENT;
  if (msg == MSG_PROCESSEVENT) {
    auto* event = static_cast<TW_EVENT*>(data);
    // Messages meant for the dialog are handled here, and the application is told MSG_NULL, so it
    // has nothing to act on.
    if (event && event->pEvent && g_source.ui && IsDialogMessageA(g_source.ui, static_cast<MSG*>(event->pEvent))) {
      event->TWMessage = MSG_NULL;
      return TWRC_DSEVENT;
    }
    return TWRC_NOTDSEVENT;
  }
  // Every other triplet starts from success, so a failure reports only its own condition.
  if (!(dg == DG_CONTROL && dat == DAT_STATUS)) g_source.condition = TWCC_SUCCESS;
  if (dg == DG_CONTROL) return Control(origin, dat, msg, data);
  if (dg == DG_IMAGE) return Image(dat, msg, data);
  return Fail(TWCC_BADPROTOCOL);
}

}  // extern "C"
