// The backend through its SANE entry points, in this process, against the
// simulated machine: option descriptors and values, the parameters before
// the data, the page read out, cancel, the feeder and the failures.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "fixture.h"

extern "C" {
SANE_Status sane_mfp_init(SANE_Int* version_code, SANE_Auth_Callback authorize);
void sane_mfp_exit();
SANE_Status sane_mfp_get_devices(const SANE_Device*** device_list, SANE_Bool local_only);
SANE_Status sane_mfp_open(SANE_String_Const name, SANE_Handle* handle);
void sane_mfp_close(SANE_Handle handle);
const SANE_Option_Descriptor* sane_mfp_get_option_descriptor(SANE_Handle handle, SANE_Int option);
SANE_Status sane_mfp_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                                    SANE_Int* info);
SANE_Status sane_mfp_get_parameters(SANE_Handle handle, SANE_Parameters* params);
SANE_Status sane_mfp_start(SANE_Handle handle);
SANE_Status sane_mfp_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length);
void sane_mfp_cancel(SANE_Handle handle);
}

namespace {

using sanetest::Machine;
using sanetest::WriteFile;

class SaneApi : public sanetest::SaneTest {
 protected:
  void Init() {
    setenv("SANE_CONFIG_DIR", conf.c_str(), 1);
    SANE_Int version = 0;
    ASSERT_EQ(sane_mfp_init(&version, nullptr), SANE_STATUS_GOOD);
    EXPECT_EQ(SANE_VERSION_MAJOR(version), SANE_CURRENT_MAJOR);
    initialised = true;
  }
  void Open() {
    Init();
    ASSERT_EQ(sane_mfp_open(("mfp:" + device).c_str(), &handle), SANE_STATUS_GOOD);
  }
  void TearDown() override {
    if (handle) sane_mfp_close(handle);
    if (initialised) sane_mfp_exit();
    unsetenv("SANE_CONFIG_DIR");
    SaneTest::TearDown();
  }

  int Find(const char* name) {
    for (int i = 1;; ++i) {
      const SANE_Option_Descriptor* d = sane_mfp_get_option_descriptor(handle, i);
      if (!d) return -1;
      if (d->name && std::strcmp(d->name, name) == 0) return i;
    }
  }
  SANE_Status SetString(const char* name, const char* value, SANE_Int* info = nullptr) {
    char buffer[64] = {};
    std::strncpy(buffer, value, sizeof buffer - 1);
    return sane_mfp_control_option(handle, Find(name), SANE_ACTION_SET_VALUE, buffer, info);
  }
  SANE_Status SetWord(const char* name, SANE_Word value, SANE_Int* info = nullptr) {
    return sane_mfp_control_option(handle, Find(name), SANE_ACTION_SET_VALUE, &value, info);
  }
  SANE_Word GetWord(const char* name) {
    SANE_Word value = -12345;
    EXPECT_EQ(sane_mfp_control_option(handle, Find(name), SANE_ACTION_GET_VALUE, &value, nullptr),
              SANE_STATUS_GOOD);
    return value;
  }
  std::string GetString(const char* name) {
    char buffer[256] = {};
    EXPECT_EQ(sane_mfp_control_option(handle, Find(name), SANE_ACTION_GET_VALUE, buffer, nullptr),
              SANE_STATUS_GOOD);
    return buffer;
  }

  // Reads the page to its end in pieces of `piece` bytes; the status that
  // ended it is returned, the bytes kept in `page`.
  SANE_Status ReadPage(std::vector<SANE_Byte>* page, SANE_Int piece = 32768) {
    page->clear();
    std::vector<SANE_Byte> buffer(static_cast<size_t>(piece));
    for (;;) {
      SANE_Int n = -1;
      const SANE_Status status = sane_mfp_read(handle, buffer.data(), piece, &n);
      if (status != SANE_STATUS_GOOD) {
        EXPECT_EQ(n, 0);
        return status;
      }
      EXPECT_GT(n, 0);
      EXPECT_LE(n, piece);
      page->insert(page->end(), buffer.begin(), buffer.begin() + n);
    }
  }

  // Scans one page and checks it has the size announced before the scan.
  void ScanOnePage(std::vector<SANE_Byte>* page) {
    SANE_Parameters before{};
    ASSERT_EQ(sane_mfp_get_parameters(handle, &before), SANE_STATUS_GOOD);
    ASSERT_EQ(sane_mfp_start(handle), SANE_STATUS_GOOD);
    SANE_Parameters during{};
    ASSERT_EQ(sane_mfp_get_parameters(handle, &during), SANE_STATUS_GOOD);
    EXPECT_EQ(std::memcmp(&before, &during, sizeof before), 0);
    ASSERT_EQ(ReadPage(page), SANE_STATUS_EOF);
    EXPECT_EQ(page->size(), static_cast<size_t>(before.bytes_per_line) * static_cast<size_t>(before.lines));
  }

  SANE_Handle handle = nullptr;
  bool initialised = false;
};

// Every descriptor is well formed, every value its constraint allows can be
// set and read back, and values outside it are brought inside or refused.
TEST_F(SaneApi, EveryOptionDescriptorAndValue) {
  StartMachine(Machine{});
  Open();
  const SANE_Option_Descriptor* count = sane_mfp_get_option_descriptor(handle, 0);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->type, SANE_TYPE_INT);
  SANE_Word total = 0;
  ASSERT_EQ(sane_mfp_control_option(handle, 0, SANE_ACTION_GET_VALUE, &total, nullptr), SANE_STATUS_GOOD);
  ASSERT_GT(total, 1);
  EXPECT_EQ(sane_mfp_get_option_descriptor(handle, total), nullptr);
  EXPECT_EQ(sane_mfp_get_option_descriptor(handle, -1), nullptr);
  SANE_Word dummy = 0;
  EXPECT_EQ(sane_mfp_control_option(handle, 0, SANE_ACTION_SET_VALUE, &dummy, nullptr), SANE_STATUS_INVAL);

  std::set<std::string> names;
  for (int i = 1; i < total; ++i) {
    const SANE_Option_Descriptor* d = sane_mfp_get_option_descriptor(handle, i);
    ASSERT_NE(d, nullptr) << i;
    ASSERT_NE(d->name, nullptr);
    ASSERT_NE(d->title, nullptr);
    ASSERT_NE(d->desc, nullptr);
    SCOPED_TRACE(std::string("option ") + d->title);
    if (d->type == SANE_TYPE_GROUP) {
      SANE_Word value = 0;
      EXPECT_EQ(sane_mfp_control_option(handle, i, SANE_ACTION_GET_VALUE, &value, nullptr), SANE_STATUS_INVAL);
      continue;
    }
    // Names are lower-case letters, digits and dashes, unique.
    ASSERT_TRUE(std::islower(static_cast<unsigned char>(d->name[0])));
    for (const char* c = d->name; *c; ++c)
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(*c)) || std::isdigit(static_cast<unsigned char>(*c)) ||
                  *c == '-');
    EXPECT_TRUE(names.insert(d->name).second);
    EXPECT_TRUE(SANE_OPTION_IS_ACTIVE(d->cap));
    EXPECT_TRUE(d->cap & SANE_CAP_SOFT_DETECT);
    EXPECT_FALSE(d->cap & SANE_CAP_AUTOMATIC);
    EXPECT_TRUE(SANE_OPTION_IS_SETTABLE(d->cap));

    std::vector<char> value(static_cast<size_t>(d->size) + 8, 0);
    ASSERT_EQ(sane_mfp_control_option(handle, i, SANE_ACTION_GET_VALUE, value.data(), nullptr), SANE_STATUS_GOOD);
    EXPECT_EQ(sane_mfp_control_option(handle, i, SANE_ACTION_SET_AUTO, nullptr, nullptr), SANE_STATUS_INVAL);
    if (d->type == SANE_TYPE_STRING) {
      ASSERT_EQ(d->constraint_type, SANE_CONSTRAINT_STRING_LIST);
      EXPECT_LT(std::strlen(value.data()), static_cast<size_t>(d->size));
      for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) {
        ASSERT_LT(std::strlen(*s), static_cast<size_t>(d->size)) << *s;
        std::vector<char> set(static_cast<size_t>(d->size), 0);
        std::strcpy(set.data(), *s);
        SANE_Int info = -1;
        EXPECT_EQ(sane_mfp_control_option(handle, i, SANE_ACTION_SET_VALUE, set.data(), &info), SANE_STATUS_GOOD);
        EXPECT_FALSE(info & SANE_INFO_INEXACT);
        std::vector<char> back(static_cast<size_t>(d->size), 0);
        sane_mfp_control_option(handle, i, SANE_ACTION_GET_VALUE, back.data(), nullptr);
        EXPECT_STREQ(back.data(), *s);
      }
      char wrong[] = "no such value";
      EXPECT_EQ(sane_mfp_control_option(handle, i, SANE_ACTION_SET_VALUE, wrong, nullptr), SANE_STATUS_INVAL);
    } else {
      ASSERT_TRUE(d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED);
      ASSERT_EQ(d->size, static_cast<SANE_Int>(sizeof(SANE_Word)));
      std::vector<SANE_Word> allowed;
      SANE_Word below = 0, above = 0;
      if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = d->constraint.word_list;
        ASSERT_GT(list[0], 0);
        allowed.assign(list + 1, list + 1 + list[0]);
        below = list[1] - 1000;
        above = list[list[0]] + 1000;
      } else {
        ASSERT_EQ(d->constraint_type, SANE_CONSTRAINT_RANGE);
        const SANE_Range& r = *d->constraint.range;
        ASSERT_LE(r.min, r.max);
        allowed = {r.min, r.max};
        below = r.min - 1;
        above = r.max + 1;
      }
      const SANE_Word initial = *reinterpret_cast<SANE_Word*>(value.data());
      bool initialAllowed = d->constraint_type == SANE_CONSTRAINT_RANGE
                                ? initial >= allowed.front() && initial <= allowed.back()
                                : std::find(allowed.begin(), allowed.end(), initial) != allowed.end();
      EXPECT_TRUE(initialAllowed) << initial;
      // The scan area's corner picks a paper and reports its edge; the other
      // values come back as set.
      const bool corner = std::strcmp(d->name, SANE_NAME_SCAN_BR_X) == 0 ||
                          std::strcmp(d->name, SANE_NAME_SCAN_BR_Y) == 0;
      for (SANE_Word w : allowed) {
        SANE_Word set = w;
        SANE_Int info = -1;
        EXPECT_EQ(sane_mfp_control_option(handle, i, SANE_ACTION_SET_VALUE, &set, &info), SANE_STATUS_GOOD);
        SANE_Word back = 0;
        sane_mfp_control_option(handle, i, SANE_ACTION_GET_VALUE, &back, nullptr);
        EXPECT_EQ(back, set);
        if (!corner) {
          EXPECT_EQ(set, w);
          EXPECT_FALSE(info & SANE_INFO_INEXACT);
        }
      }
      for (SANE_Word outside : {below, above}) {
        SANE_Word set = outside;
        SANE_Int info = 0;
        EXPECT_EQ(sane_mfp_control_option(handle, i, SANE_ACTION_SET_VALUE, &set, &info), SANE_STATUS_GOOD);
        EXPECT_TRUE(info & SANE_INFO_INEXACT) << outside;
        EXPECT_NE(set, outside);
        EXPECT_TRUE(set >= *std::min_element(allowed.begin(), allowed.end()) &&
                    set <= *std::max_element(allowed.begin(), allowed.end()));
      }
    }
  }
  for (const char* name : {SANE_NAME_SCAN_MODE, SANE_NAME_SCAN_RESOLUTION, SANE_NAME_SCAN_SOURCE, "paper-size",
                           SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_BR_Y, SANE_NAME_BRIGHTNESS, "speed"})
    EXPECT_TRUE(names.count(name)) << name;
}

// The paper, the scan area and the resolution agree with each other and
// with the picture's size.
TEST_F(SaneApi, PaperAreaAndResolutionGiveThePictureSize) {
  StartMachine(Machine{});
  Open();
  SANE_Int info = 0;
  ASSERT_EQ(SetString("paper-size", "A5L", &info), SANE_STATUS_GOOD);
  EXPECT_TRUE(info & SANE_INFO_RELOAD_OPTIONS);
  EXPECT_TRUE(info & SANE_INFO_RELOAD_PARAMS);
  EXPECT_NEAR(SANE_UNFIX(GetWord(SANE_NAME_SCAN_BR_X)), 147.8, 0.1);
  EXPECT_NEAR(SANE_UNFIX(GetWord(SANE_NAME_SCAN_BR_Y)), 209.8, 0.1);

  // An area of 210 x 297 mm is A4 lengthwise; 216 x 356 mm is Legal.
  ASSERT_EQ(SetWord(SANE_NAME_SCAN_BR_X, SANE_FIX(210.0)), SANE_STATUS_GOOD);
  ASSERT_EQ(SetWord(SANE_NAME_SCAN_BR_Y, SANE_FIX(297.0)), SANE_STATUS_GOOD);
  EXPECT_EQ(GetString("paper-size"), "A4L");
  ASSERT_EQ(SetWord(SANE_NAME_SCAN_BR_Y, SANE_FIX(356.0)), SANE_STATUS_GOOD);
  EXPECT_EQ(GetString("paper-size"), "Legal L");

  struct Case {
    const char* paper;
    SANE_Word resolution;
    SANE_Int pixels, lines;
  };
  const Case cases[] = {
      {"A4L", 200, 1652, 2340},    // 8.26 x 11.70 inches
      {"A4L", 100, 1652, 2340},    // 100 lines per inch, each given twice
      {"Letter L", 300, 2550, 3300},
      {"A5C", 200, 1652, 1164},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paper) + " " + std::to_string(c.resolution));
    ASSERT_EQ(SetString("paper-size", c.paper), SANE_STATUS_GOOD);
    ASSERT_EQ(SetWord(SANE_NAME_SCAN_RESOLUTION, c.resolution), SANE_STATUS_GOOD);
    SANE_Parameters p{};
    ASSERT_EQ(sane_mfp_get_parameters(handle, &p), SANE_STATUS_GOOD);
    EXPECT_EQ(p.format, SANE_FRAME_GRAY);
    EXPECT_EQ(p.depth, 1);
    EXPECT_TRUE(p.last_frame);
    EXPECT_EQ(p.pixels_per_line, c.pixels);
    EXPECT_EQ(p.lines, c.lines);
    EXPECT_EQ(p.bytes_per_line, (c.pixels + 7) / 8);
  }
}

// Pages scanned at each resolution have the announced size, read in any
// piece size; the picture is not blank and its padding bits are clear.
TEST_F(SaneApi, PagesReadOutWithTheAnnouncedSize) {
  StartMachine(Machine{});
  Open();
  for (SANE_Word resolution : {100, 200, 300}) {
    SCOPED_TRACE(resolution);
    ASSERT_EQ(SetWord(SANE_NAME_SCAN_RESOLUTION, resolution), SANE_STATUS_GOOD);
    std::vector<SANE_Byte> page;
    ScanOnePage(&page);
    SANE_Parameters p{};
    sane_mfp_get_parameters(handle, &p);
    size_t black = 0;
    for (SANE_Byte b : page) black += b != 0;
    EXPECT_GT(black, 0u);
    const int spare = p.bytes_per_line * 8 - p.pixels_per_line;
    if (spare > 0) {
      for (SANE_Int y = 0; y < p.lines; ++y)
        ASSERT_EQ(page[static_cast<size_t>(y * p.bytes_per_line + p.bytes_per_line - 1)] & ((1 << spare) - 1), 0);
    }
    SANE_Byte byte = 0;
    SANE_Int n = 0;
    EXPECT_EQ(sane_mfp_read(handle, &byte, 1, &n), SANE_STATUS_EOF);
    sane_mfp_cancel(handle);
  }
  // The same page read a few bytes at a time is the same page.
  std::vector<SANE_Byte> whole, pieces;
  ScanOnePage(&whole);
  sane_mfp_cancel(handle);
  ASSERT_EQ(sane_mfp_start(handle), SANE_STATUS_GOOD);
  ASSERT_EQ(ReadPage(&pieces, 37), SANE_STATUS_EOF);
  EXPECT_EQ(pieces, whole);
  sane_mfp_cancel(handle);
}

// A page cancelled as it starts stops after the next frame, not at the end
// of the page, and the next scan gets the whole page.
TEST_F(SaneApi, CancelStopsAtTheNextFrameAndThePortStaysUsable) {
  Machine machine;
  machine.scanner.frameSize = 256;
  machine.keepLog = true;
  StartMachine(machine);
  Open();
  auto acks = [&] {
    int n = 0;
    for (const SimRequest& r : SimTakeLog(sim))
      if (r.bytes.size() > 4 && r.bytes[3] == 0x09 && r.bytes[4] == 0xFE) ++n;
    return n;
  };
  std::vector<SANE_Byte> full;
  ScanOnePage(&full);
  sane_mfp_cancel(handle);
  const int fullAcks = acks();
  ASSERT_GT(fullAcks, 4);

  ASSERT_EQ(sane_mfp_start(handle), SANE_STATUS_GOOD);
  sane_mfp_cancel(handle);
  std::vector<SANE_Byte> page;
  EXPECT_EQ(ReadPage(&page), SANE_STATUS_CANCELLED);
  EXPECT_TRUE(page.empty());
  EXPECT_LE(acks(), 2);

  std::vector<SANE_Byte> again;
  ScanOnePage(&again);
  EXPECT_EQ(again, full);
}

// Feeder pages until the feeder is empty, then SANE_STATUS_NO_DOCS; the
// flatbed gives one page per batch.
TEST_F(SaneApi, FeederEndsWithNoDocuments) {
  Machine machine;
  machine.feeder = true;
  StartMachine(machine);
  Open();
  ASSERT_EQ(SetString(SANE_NAME_SCAN_SOURCE, "ADF"), SANE_STATUS_GOOD);
  std::vector<SANE_Byte> first, second;
  ScanOnePage(&first);
  ScanOnePage(&second);
  EXPECT_EQ(first, second);
  SetStatus(false, false);
  EXPECT_EQ(sane_mfp_start(handle), SANE_STATUS_NO_DOCS);
  sane_mfp_cancel(handle);
  EXPECT_EQ(sane_mfp_start(handle), SANE_STATUS_NO_DOCS);

  // The flatbed scans whatever the feeder holds, once per batch.
  ASSERT_EQ(SetString(SANE_NAME_SCAN_SOURCE, "Flatbed"), SANE_STATUS_GOOD);
  std::vector<SANE_Byte> flat;
  ScanOnePage(&flat);
  EXPECT_EQ(sane_mfp_start(handle), SANE_STATUS_NO_DOCS);
  sane_mfp_cancel(handle);
  ScanOnePage(&flat);
  sane_mfp_cancel(handle);
}

// A jam, a silent machine and a refused or failed page each give their
// status, and once the machine is well again the same handle scans.
TEST_F(SaneApi, MachineFailuresGiveTheirStatusAndThePortStaysUsable) {
  Machine machine;
  machine.jam = true;
  machine.scanner.frameSize = 256;
  StartMachine(machine);
  Open();
  EXPECT_EQ(sane_mfp_start(handle), SANE_STATUS_JAMMED);
  SetStatus(false, false);
  std::vector<SANE_Byte> page;
  ScanOnePage(&page);
  sane_mfp_cancel(handle);

  SimFault silence;
  silence.kind = kFaultSilence;
  SimSetFaults(sim, {silence});
  EXPECT_EQ(sane_mfp_start(handle), SANE_STATUS_IO_ERROR);
  SimSetFaults(sim, {});
  ScanOnePage(&page);
  sane_mfp_cancel(handle);

  // The machine falls silent in the middle of the page.
  SimFault midPage;
  midPage.kind = kFaultSilence;
  midPage.command = 0x09;
  midPage.nth = 3;
  SimSetFaults(sim, {midPage});
  ASSERT_EQ(sane_mfp_start(handle), SANE_STATUS_GOOD);
  EXPECT_EQ(ReadPage(&page), SANE_STATUS_IO_ERROR);
  SimSetFaults(sim, {});
  ScanOnePage(&page);
  sane_mfp_cancel(handle);
}

// The machine's error codes for a refused scan and for a page that ended
// badly.
TEST_F(SaneApi, MachineErrorCodesMapToStatuses) {
  struct Case {
    int refuse;
    int end;
    SANE_Status status;
  };
  const Case cases[] = {
      {1, 0, SANE_STATUS_JAMMED},  {5, 0, SANE_STATUS_DEVICE_BUSY}, {4, 0, SANE_STATUS_IO_ERROR},
      {-1, 1, SANE_STATUS_JAMMED}, {-1, 3, SANE_STATUS_CANCELLED},  {-1, 2, SANE_STATUS_IO_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.refuse) + " " + std::to_string(c.end));
    Machine machine;
    machine.scanner.refuseCode = c.refuse;
    machine.scanner.endCode = static_cast<BYTE>(c.end);
    StartMachine(machine);
    Open();
    ASSERT_EQ(sane_mfp_start(handle), SANE_STATUS_GOOD);
    std::vector<SANE_Byte> page;
    EXPECT_EQ(ReadPage(&page), c.status);
    // Nothing is left locked: the next start reaches the machine again.
    EXPECT_EQ(sane_mfp_start(handle), SANE_STATUS_GOOD);
    sane_mfp_cancel(handle);
    EXPECT_EQ(ReadPage(&page), SANE_STATUS_CANCELLED);
    sane_mfp_close(handle);
    handle = nullptr;
    sane_mfp_exit();
    initialised = false;
    SimDestroy(sim);
    sim = nullptr;
  }
}

// Device names: a wrong path is refused and leaves nothing open; the listed
// device is the configured one; a second open is busy.
TEST_F(SaneApi, DeviceNamesAndTheDeviceList) {
  StartMachine(Machine{});
  Init();
  SANE_Handle h = nullptr;
  EXPECT_EQ(sane_mfp_open("mfp:/nonexistent/tty", &h), SANE_STATUS_INVAL);
  EXPECT_EQ(sane_mfp_open("relative/path", &h), SANE_STATUS_INVAL);
  EXPECT_EQ(h, nullptr);

  const SANE_Device** list = nullptr;
  ASSERT_EQ(sane_mfp_get_devices(&list, SANE_FALSE), SANE_STATUS_GOOD);
  ASSERT_NE(list[0], nullptr);
  EXPECT_EQ(list[0]->name, device);
  EXPECT_EQ(list[1], nullptr);

  ASSERT_EQ(sane_mfp_open("", &handle), SANE_STATUS_GOOD);  // the first device found
  EXPECT_EQ(sane_mfp_open(device.c_str(), &h), SANE_STATUS_DEVICE_BUSY);
  std::vector<SANE_Byte> page;
  ScanOnePage(&page);
  sane_mfp_cancel(handle);
}

// With the COM ports searched, the machine is listed under the port that
// plays it, every time the list is asked for, and opens by that name.
TEST_F(SaneApi, ComPortSearch) {
  StartMachine(Machine{});
  WriteFile(conf + "/mfp.conf", "search-com yes\nread-timeout 100\nstart-wait 30\n");
  for (int n = 1; n <= 4; ++n)
    setenv(("MFP_COM" + std::to_string(n)).c_str(), n == 3 ? device.c_str() : "/nonexistent", 1);
  Init();
  for (int round = 0; round < 2; ++round) {
    const SANE_Device** list = nullptr;
    ASSERT_EQ(sane_mfp_get_devices(&list, SANE_FALSE), SANE_STATUS_GOOD);
    ASSERT_NE(list[0], nullptr);
    EXPECT_STREQ(list[0]->name, "COM3");
    EXPECT_EQ(list[1], nullptr);
  }
  ASSERT_EQ(sane_mfp_open("mfp:COM3", &handle), SANE_STATUS_GOOD);
  std::vector<SANE_Byte> page;
  ScanOnePage(&page);
  sane_mfp_cancel(handle);
  sane_mfp_close(handle);
  handle = nullptr;
  sane_mfp_exit();
  initialised = false;
  // The backend leaves the process's port variables as it found them.
  EXPECT_STREQ(std::getenv("MFP_COM1"), "/nonexistent");
  for (int n = 1; n <= 4; ++n) unsetenv(("MFP_COM" + std::to_string(n)).c_str());
}

}  // namespace
