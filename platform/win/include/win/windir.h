// The folder that plays the Windows directory: every file the platform layer
// keeps on disk (profile files, registry store, printer store, installed
// files) lives under it.
#pragma once

#include <string>

namespace mfp {

// MFP_WINDIR when set, else $XDG_DATA_HOME/mfp/windows, else
// $HOME/.local/share/mfp/windows. Read afresh on every call so that tests can
// point each case at a fresh root.
std::string WindowsRoot();

// Creates a folder and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& path);

}  // namespace mfp
