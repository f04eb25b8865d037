/*
 * Holds the two optional hooks that the transfer code calls after fetching the settings blocks and
 * before writing them. A null hook makes its call do nothing.
 */
#include "setuplink/upload_merge.h"

namespace {

SettingsStepFunction g_fetched = nullptr;
SettingsStepFunction g_merge = nullptr;

}  // namespace

void SetUploadMergeFunctions(SettingsStepFunction fetched, SettingsStepFunction merge) {
  g_fetched = fetched;
  g_merge = merge;
}

void OnSettingsBlocksFetched() {
  if (g_fetched) g_fetched();
}

void MergeSettingsIntoFetchedBlocks() {
  if (g_merge) g_merge();
}
