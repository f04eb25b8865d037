#include "setuplink/upload_merge.h"

// The settings model is not part of the program yet: the machine
// configuration is not derived, and the merge leaves the fetched blocks
// exactly as the machine sent them, so an upload writes back the machine's
// own settings unchanged.

void OnSettingsBlocksFetched() {}

void MergeSettingsIntoFetchedBlocks() {}
