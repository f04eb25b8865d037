// Where the settings model meets the fetched settings blocks.
#pragma once

// Runs right after the fetched blocks have been read (ReadSettingsBlocks):
// rebuilds the machine configuration from the fetched block C and the
// option status record.
void OnSettingsBlocksFetched();

// The upload merge: encodes the settings model (and the machine name and
// number) into the fetched blocks before they are written.
void MergeSettingsIntoFetchedBlocks();

// Both steps belong to the settings model, which a program installs when it
// holds a settings document. Without it the configuration is not derived
// and the fetched blocks go back exactly as the machine sent them, as a
// transfer tool that only moves the directory wants. Null removes a step.
using SettingsStepFunction = void (*)();
void SetUploadMergeFunctions(SettingsStepFunction fetched, SettingsStepFunction merge);
