// mfp.conf and the configuration folders: what is taken, what is skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "config.h"

namespace {

// Lines are parsed in order, so a later line with a value out of range or not allowed ('speed
// 9600', 'read-timeout 5', an overflowing start-wait, 'search-com maybe') leaves the earlier value
// in place. Comments after '#', CR before LF and surrounding blanks are stripped.
TEST(SaneConf, KeywordsDevicesAndDamage) {
  MfpConfig c;
  ParseMfpConfig(
      "# comment\n"
      "speed 19200   # trailing comment\n"
      "search-com no\r\n"
      "read-timeout 150\n"
      "start-wait 0\n"
      "  /dev/ttyUSB0  \n"
      "/tmp/mfp machine\n"
      "relative/path\n"
      "speed 9600\n"            // not a speed of the machine
      "read-timeout 5\n"        // below its range
      "start-wait 99999999999\n"
      "search-com maybe\n"
      "unknown 1\n"
      "/dev/" + std::string(2000, 'x') + "\n"  // too long: skipped whole
      "/dev/last",              // no final newline
      &c);
  EXPECT_EQ(c.baud, 19200u);
  EXPECT_FALSE(c.searchCom);
  EXPECT_EQ(c.readTimeoutMs, 150u);
  EXPECT_EQ(c.startWaitMs, 0u);
  // Device lines keep inner spaces. The relative path, the unknown keyword and the 2000-character
  // line are not taken, and the last line counts without a final newline.
  EXPECT_EQ(c.devices, (std::vector<std::string>{"/dev/ttyUSB0", "/tmp/mfp machine", "/dev/last"}));

  MfpConfig defaults;
  // An empty text leaves every field at its default.
  ParseMfpConfig("", &defaults);
  EXPECT_EQ(defaults.baud, 38400u);
  EXPECT_TRUE(defaults.searchCom);
  EXPECT_EQ(defaults.startWaitMs, 2000u);
  EXPECT_TRUE(defaults.devices.empty());
}

TEST(SaneConf, ConfigFolders) {
  struct Case {
    const char* variable;  // null: unset
    std::vector<std::string> folders;
  };
  // Empty entries from '::' are skipped, and a trailing ':' appends the default folder after the
  // listed ones.
  const Case cases[] = {
      {nullptr, {"/etc/sane.d"}},
      {"/a", {"/a"}},
      {"/a:/b", {"/a", "/b"}},
      {"/a::/b:", {"/a", "/b", "/etc/sane.d"}},
  };
  for (const Case& c : cases) {
    // Overwrite is set to 1 so that each case replaces the previous one's value.
    if (c.variable) setenv("SANE_CONFIG_DIR", c.variable, 1);
    else unsetenv("SANE_CONFIG_DIR");
    EXPECT_EQ(ConfigFolders(), c.folders) << (c.variable ? c.variable : "(unset)");
  }
  // Unset after the loop so later tests see the default again.
  unsetenv("SANE_CONFIG_DIR");
}

}  // namespace
