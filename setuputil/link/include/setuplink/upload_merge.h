// Where the settings model meets the fetched settings blocks.
#pragma once

// Runs right after the fetched blocks have been read (ReadSettingsBlocks):
// the place to rebuild the machine configuration from the fetched block C
// and the option status record.
void OnSettingsBlocksFetched();

// The upload merge: encodes the settings model (and the machine name and
// number) into the fetched blocks before they are written. Until the
// settings model exists the fetched blocks go back as they were read.
void MergeSettingsIntoFetchedBlocks();
