// A printer in a fresh store, opened with administer access, with helpers
// to store UserPapers and settings records the way the driver stores them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../spool/test_env.h"
#include "printsettings/pxldevmode.h"
#include "printsettings/userpaper.h"
#include "spool/printerstore.h"
#include "spool/winspool.h"
#include "win/error.h"

namespace mfptest {

// Every fixture opens this printer, whose name has spaces in it.
inline const std::u16string kPrinter = u"Z4100 on the second floor";

// Each byte becomes one UTF-16 unit, which gives the right text only for ASCII.
inline std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The record starts zeroed, and the name is copied as ASCII and cut to USERPAPER_NAME_CHARS - 1
// characters, so a terminator always remains.
inline USERPAPER MakeUserPaper(WORD id, const char* name, WORD metric, DWORD width, DWORD length) {
  USERPAPER p{};
  for (int i = 0; name[i] && i < USERPAPER_NAME_CHARS - 1; ++i) p.szName[i] = static_cast<WCHAR>(name[i]);
  p.wPaperId = id;
  p.wMetric = metric;
  p.dwWidth = width;
  p.dwLength = length;
  return p;
}

class PrinterFixture : public FreshRoot {
 protected:
  void SetUp() override {
    FreshRoot::SetUp();
    // The locale is set before the printer is added, and tests that need another locale call
    // SetLocale again.
    SetLocale("1", "1");
    mfp::spool::PrinterSetup setup;
    setup.name = kPrinter;
    setup.port = u"FILE:";
    setup.driverName = u"Z4100 PCL XL";
    // The driver data file is the pxlui.dat built in MFP_BIN_DIR.
    setup.dataFile = DataFilePath();
    ASSERT_TRUE(mfp::spool::AddPrinter(setup));
    // Administer access is needed for SetPrinterDataW and DeletePrinterDataW in the tests.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER};
    // The name is copied because OpenPrinterW takes a non-const pointer.
    std::u16string name = kPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, &defaults));
  }
  void TearDown() override {
    // The printer is closed before the base teardown removes its store.
    ClosePrinter(printer_);
    FreshRoot::TearDown();
  }

  static std::u16string DataFilePath() { return Widen(std::string(MFP_BIN_DIR) + "/pxlui.dat"); }

  // The Win32 status of SetPrinterDataW is returned for the caller to check.
  DWORD SetValue(const std::u16string& name, DWORD type, const void* data, DWORD size) {
    std::u16string n = name;
    return SetPrinterDataW(printer_, n.data(), type, static_cast<LPBYTE>(const_cast<void*>(data)), size);
  }

  // Stores the UserPapers as the UserPaper editor does.
  void StoreUserPapers(std::initializer_list<USERPAPER> papers) {
    // The index is stored as the full MAX_USERPAPERS array, so slots after the given papers are 0.
    DWORD ids[MAX_USERPAPERS] = {};
    int n = 0;
    for (const USERPAPER& p : papers) {
      ids[n++] = p.wPaperId;
      // Each paper is stored as "CP" followed by its decimal id, such as "CP276", with the record
      // as REG_BINARY.
      ASSERT_EQ(SetValue(u"CP" + Widen(std::to_string(p.wPaperId)), REG_BINARY, &p, sizeof p),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    ASSERT_EQ(SetValue(u"CPIndices", REG_BINARY, ids, sizeof ids), static_cast<DWORD>(ERROR_SUCCESS));
  }

  // The handle stays null until SetUp opens the printer.
  HANDLE printer_ = nullptr;
};

}  // namespace mfptest
