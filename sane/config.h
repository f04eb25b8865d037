// The backend's configuration file, mfp.conf: where the machine may be and
// how the link is timed. It is looked up in the folders SANE front ends use
// for every backend's configuration.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

struct MfpConfig {
  DWORD baud = 38400;            // "speed 19200|38400"
  bool searchCom = true;         // "search-com yes|no": also look on COM1..COM4
  DWORD readTimeoutMs = 0;       // "read-timeout MS": 0 keeps the link's own limit
  DWORD startWaitMs = 2000;      // "start-wait MS": pause after the scan command
  std::vector<std::string> devices;  // absolute device paths, in file order
};

// The folders searched for configuration files: those of SANE_CONFIG_DIR
// (separated by ':'; a trailing ':' adds the system folder), else the
// system folder /etc/sane.d.
std::vector<std::string> ConfigFolders();

// Parses the text of mfp.conf into `config`. Unknown keywords and bad
// values are skipped; lines longer than 1024 bytes are skipped whole.
void ParseMfpConfig(const std::string& text, MfpConfig* config);

// Reads mfp.conf from the first configuration folder that has one; without
// one the defaults stay. Files larger than 64 KiB are not read.
void ReadMfpConfig(MfpConfig* config);
