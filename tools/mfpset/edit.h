// Showing and changing the settings model from the command line.
#pragma once

#include <cstdio>
#include <string>

#include "fields.h"

// The model as the pages see it: decoded from the stored blocks with the
// current region code and configuration, the machine's name and telephone
// from the machine information record.
void LoadCliModel(CliModel* model);

// Writes every page the configuration offers (or only `pageKey` when it is
// not empty) to `out`. Secrets are hidden unless `showSecrets`.
// Returns false when `pageKey` names no page.
bool ShowSettings(std::FILE* out, const CliModel& model, const std::string& pageKey, bool showSecrets);

// Parses `text` for element `index` of `field` and checks it as the page
// does. On success the model holds the new value and the result is empty;
// otherwise the result is the page's message and the model is unchanged.
std::string AssignField(const FieldSpec& field, int index, const std::string& text, CliModel* model);

// Encodes the records of `page` into the stored blocks, as the page's Apply
// does; the machine information page goes to the machine information
// record.
void ApplyPage(PageId page, const CliModel& model);

// After the pages were applied: whether element `index` of `field` holds in
// `stored` (the model read back from the blocks) what `intended` set. An
// empty text when it does, else the message that says it was not stored
// and why.
std::string NotStored(const FieldSpec& field, int index, const CliModel& intended, const CliModel& stored);
