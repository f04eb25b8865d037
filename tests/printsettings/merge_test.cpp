/*
 * Tests MergeSettings, which folds an application's settings record into the working record of the
 * printer. SetUp builds both records with default settings and gives each its own device name.
 * Each test copies or alters them, calls MergeSettings with the printer handle and name, and
 * checks fields or the whole record's bytes. The cases cover a rejected or null application record
 * leaving the working record as it was, public fields taken by the dmFields bits of both records,
 * limits on copies and orientation, a cut device name, the private part taken whole with the
 * locale refreshed, and UserPaper sizes looked up in the printer store.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "printer_fixture.h"
#include "printsettings/settings.h"

namespace {

using mfptest::kPrinter;
using mfptest::MakeUserPaper;
using mfptest::PrinterFixture;

// working_ is named after kPrinter and app_ after "Application's copy", so the device name after a
// merge shows which record it came from.
class Merge : public PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    SetDefaultSettings(printer_, kPrinter.c_str(), &working_);
    SetDefaultSettings(printer_, u"Application's copy", &app_);
  }
  PXLDEVMODE working_;
  PXLDEVMODE app_;
};

TEST_F(Merge, InvalidApplicationRecordChangesNothing) {
  using Change = void (*)(PXLDEVMODE&);
  // Each lambda spoils one header field of the application record (driver version, spec version,
  // size or driver extra), and each one alone must make the merge leave the working record
  // untouched.
  const Change stamps[] = {
      [](PXLDEVMODE& r) { r.dm.dmDriverVersion = 0x0A17; },
      [](PXLDEVMODE& r) { r.dm.dmSpecVersion = 0x0400; },
      [](PXLDEVMODE& r) { r.dm.dmSize = 156; },
      [](PXLDEVMODE& r) { r.dm.dmDriverExtra = 0; },
  };
  // The fixture's locale is "1","1", so if any locale refresh ran, the locale fields would differ
  // and memcmp would catch it.
  SetLocale("49", "0");  // not even the locale fields are refreshed
  for (Change stamp : stamps) {
    // Copies, orientation and scale are changed so that any part taken from the spoiled record
    // would show in w.
    PXLDEVMODE app = app_;
    app.dm.dmCopies = 5;
    app.dm.dmOrientation = 2;
    app.priv.wScale = 300;
    stamp(app);
    PXLDEVMODE w = working_;
    MergeSettings(printer_, kPrinter.c_str(), &w, &app.dm);
    // The whole record is compared byte for byte, private part included.
    EXPECT_EQ(0, std::memcmp(&w, &working_, sizeof w));
  }
  PXLDEVMODE w = working_;
  // A null application record is treated like a rejected one.
  MergeSettings(printer_, kPrinter.c_str(), &w, nullptr);
  EXPECT_EQ(0, std::memcmp(&w, &working_, sizeof w));
}

TEST_F(Merge, PublicFieldsFollowTheFieldBitsOfBoth) {
  // The YResolution bit is added to the application record only, not to the working one.
  app_.dm.dmPrintQuality = 300;
  app_.dm.dmYResolution = 300;
  app_.dm.dmColor = 1;
  app_.dm.dmDefaultSource = DMBIN_MANUAL;
  app_.dm.dmFields |= DM_YRESOLUTION;
  PXLDEVMODE w = working_;
  MergeSettings(printer_, kPrinter.c_str(), &w, &app_.dm);
  EXPECT_EQ(+w.dm.dmPrintQuality, 300);
  EXPECT_EQ(+w.dm.dmYResolution, 0);  // the working record does not carry it
  EXPECT_EQ(+w.dm.dmColor, 1);
  EXPECT_EQ(+w.dm.dmDefaultSource, DMBIN_MANUAL);
  // The application's extra bit is not added to the working record's fields.
  EXPECT_EQ(+w.dm.dmFields, PXL_DEFAULT_FIELDS);
  // The device name comes from the application record.
  EXPECT_EQ(std::u16string(w.dm.dmDeviceName), u"Application's copy");

  // Fields the application does not mark are not taken.
  w = working_;
  // Now both records mark YResolution, but the application marks nothing else, so only that field
  // may move.
  w.dm.dmFields |= DM_YRESOLUTION;
  app_.dm.dmFields = DM_YRESOLUTION;
  app_.dm.dmCopies = 7;
  app_.dm.dmPaperSize = DMPAPER_A3;
  MergeSettings(printer_, kPrinter.c_str(), &w, &app_.dm);
  EXPECT_EQ(+w.dm.dmYResolution, 300);
  // These are the working record's own defaults for the fixture locale, kept because the
  // application did not mark them.
  EXPECT_EQ(+w.dm.dmPrintQuality, DMRES_HIGH);
  EXPECT_EQ(+w.dm.dmCopies, 1);
  EXPECT_EQ(+w.dm.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(+w.dm.dmDefaultSource, DMBIN_AUTO);
}

TEST_F(Merge, CopiesOrientationAndDeviceName) {
  struct Case {
    SHORT copies, expectedCopies, orientation, expectedOrientation;
  } cases[] = {{5000, 999, 2, 2}, {1000, 999, 1, 1}, {999, 999, 3, 1}, {0, 0, 0, 1}, {42, 42, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    app_.dm.dmCopies = c.copies;
    app_.dm.dmOrientation = c.orientation;
    PXLDEVMODE w = working_;
    MergeSettings(printer_, kPrinter.c_str(), &w, &app_.dm);
    EXPECT_EQ(+w.dm.dmCopies, c.expectedCopies);
    EXPECT_EQ(+w.dm.dmOrientation, c.expectedOrientation);
  }
  // A device name without terminator is cut to 31 characters.
  for (WCHAR& ch : app_.dm.dmDeviceName) ch = u'n';
  PXLDEVMODE w = working_;
  MergeSettings(printer_, kPrinter.c_str(), &w, &app_.dm);
  EXPECT_EQ(std::u16string(w.dm.dmDeviceName), std::u16string(31, u'n'));
}

TEST_F(Merge, PrivatePartIsTakenWholeAndLocaleRefreshed) {
  // Every byte of the private part gets a distinct value (1, 2, 3 and so on, wrapping after 255),
  // so any byte not taken would show.
  for (std::size_t i = 0; i < sizeof app_.priv; ++i) reinterpret_cast<BYTE*>(&app_.priv)[i] = static_cast<BYTE>(i + 1);
  SetLocale("81", "0");
  PXLDEVMODE w = working_;
  MergeSettings(printer_, kPrinter.c_str(), &w, &app_.dm);
  // Only the bytes before bMetric are compared, because bMetric and the fields after it are
  // refreshed from the locale.
  EXPECT_EQ(0, std::memcmp(&w.priv, &app_.priv, offsetof(PXLPRIVATE, bMetric)));
  // With the second locale value "0", bMetric becomes 1.
  EXPECT_EQ(+w.priv.bMetric, 1u);
  EXPECT_EQ(+w.priv.dwCountry, 81u);
}

TEST_F(Merge, PaperSizeAndUserPapers) {
  // Id 276 is metric, 100.0 x 200.0 mm in tenths of a millimetre, and id 280 is in hundredths of
  // an inch, 8.50 x 11.00 in.
  StoreUserPapers({MakeUserPaper(276, "Postcard tall", 1, 1000, 2000),
                   MakeUserPaper(280, "Letter in inches", 0, 850, 1100)});
  const DWORD userFields = DM_PAPERWIDTH | DM_PAPERLENGTH;

  // UserPaper 280 of 8.50 x 11.00 in.
  app_.dm.dmPaperSize = 280;
  PXLDEVMODE w = working_;
  MergeSettings(printer_, kPrinter.c_str(), &w, &app_.dm);
  EXPECT_EQ(+w.dm.dmPaperSize, 280);
  // The inch sizes are converted to tenths of a millimetre: 850 x 254 / 100 = 2159 and 1100 x 254
  // / 100 = 2794.
  EXPECT_EQ(+w.dm.dmPaperWidth, 2159);
  EXPECT_EQ(+w.dm.dmPaperLength, 2794);
  EXPECT_EQ(+w.priv.wUserPaperMetric, 0);
  EXPECT_EQ(+w.priv.wUserPaperWidth, 850);
  EXPECT_EQ(+w.priv.wUserPaperLength, 1100);
  EXPECT_EQ(+w.dm.dmFields & userFields, userFields);

  // A metric UserPaper keeps its tenths of a millimetre.
  app_.dm.dmPaperSize = 276;
  // This merges into w, which still holds paper 280, so the size must be replaced and not kept.
  MergeSettings(printer_, kPrinter.c_str(), &w, &app_.dm);
  EXPECT_EQ(+w.dm.dmPaperWidth, 1000);
  EXPECT_EQ(+w.dm.dmPaperLength, 2000);
  EXPECT_EQ(+w.priv.wUserPaperMetric, 1);

  // A4 after a UserPaper removes the size bits.
  PXLDEVMODE withUser = w;
  app_.dm.dmPaperSize = DMPAPER_A4;
  MergeSettings(printer_, kPrinter.c_str(), &w, &app_.dm);
  EXPECT_EQ(+w.dm.dmPaperSize, DMPAPER_A4);
  // A standard paper clears both the width and the length bits.
  EXPECT_EQ(+w.dm.dmFields & userFields, 0u);
  EXPECT_EQ(+w.dm.dmFields, PXL_DEFAULT_FIELDS);

  // An unknown UserPaper id is kept without size; the rest stays as it was.
  w = withUser;
  app_.dm.dmPaperSize = 300;
  // The application's private part is set to w's, so the UserPaper fields of 276 come along
  // unchanged.
  app_.priv = w.priv;
  MergeSettings(printer_, kPrinter.c_str(), &w, &app_.dm);
  EXPECT_EQ(+w.dm.dmPaperSize, 300);
  // The width of 276 stays because no stored UserPaper 300 supplies a new one.
  EXPECT_EQ(+w.dm.dmPaperWidth, 1000);
  EXPECT_EQ(+w.dm.dmFields & userFields, userFields);

  // Without a handle the printer is opened by its name for its UserPapers.
  w = working_;
  app_.dm.dmPaperSize = 280;
  // With a null handle, only the name is there to reach the stored UserPapers.
  MergeSettings(nullptr, kPrinter.c_str(), &w, &app_.dm);
  EXPECT_EQ(+w.dm.dmPaperWidth, 2159);
}

}  // namespace
