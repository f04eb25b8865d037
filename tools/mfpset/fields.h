// The command line's view of the settings model: every field by name, with
// the page it belongs to, how it is shown and what the page accepts.
#pragma once

#include <cstddef>
#include <string>

#include "setupsettings/model.h"

// Everything the command line shows: the settings model and the counters.
struct CliModel {
  SettingsModel settings;
  TotalCounters counters;
};

enum PageId : int {
  kPageMachine,
  kPagePaper,
  kPageCopy1,
  kPageCopy2,
  kPageTx,
  kPageRx,
  kPageComm,
  kPageEmail1,
  kPageEmail2,
  kPageIfax,
  kPagePrinter,
  kPageScanner,
  kPageAdmin,     // the "Administrator Mode" and "Section Management" dialogs
  kPageCounters,  // "Total Counter", read only
  kPageInfo,      // the machine's name and telephone (machine information record)
  kPageCount
};

enum FieldKind : int {
  kFieldFlag,     // on / off
  kFieldChoice,   // one of a list of labels, stored as its index
  kFieldNumber,   // an unsigned number in a range
  kFieldText,     // a text of at most `max` characters
  kFieldAddress,  // an IPv4 address
};

enum FieldFlags : int {
  kFieldSecret = 1,    // never shown unless asked for
  kFieldReadOnly = 2,  // shown, never set
  kFieldMachineText = 4,  // kept in the machine's character code
};

struct FieldSpec;
// Extra check of a value the field's own rules accept; returns an empty
// text or the message that refuses it.
using FieldCheck = std::string (*)(const FieldSpec& field, int index, const char* text, const CliModel& model);

struct FieldSpec {
  PageId page;
  const char* name;     // page key and field, as typed on the command line
  const char* label;    // what the page calls it
  FieldKind kind;
  size_t offset;        // into CliModel
  int width;            // bytes of a number; buffer size of a text
  int count;            // elements of an array field (1 otherwise)
  int stride;           // bytes between elements
  int min, max;         // numbers: the range; texts: max is the length limit
  const char* labels;   // choices: labels separated by '|', or null
  unsigned labelsId;    // choices: string id of the first label when `labels` is null
  unsigned message;     // string id of the range message
  int flags;
  FieldCheck check;
};

// The whole table, in page order.
const FieldSpec* Fields(int* count);

// Page names (string table) and whether this machine's configuration offers
// the page.
const char* PageTitle(PageId page);
const char* PageKey(PageId page);
bool PageOffered(PageId page, const MachineConfiguration& config);

// Finds "page.field" or "page.field.N" (N from 1); `index` is the element.
const FieldSpec* FindField(const std::string& name, int* index);

// Raw access to a field's element in the model.
unsigned GetNumber(const FieldSpec& field, int index, const CliModel& model);
void SetNumber(const FieldSpec& field, int index, CliModel* model, unsigned value);
char* TextOf(const FieldSpec& field, int index, CliModel* model);
const char* TextOf(const FieldSpec& field, int index, const CliModel& model);

// The label of choice `value`, or an empty text when it has none.
std::string ChoiceLabel(const FieldSpec& field, unsigned value);
int ChoiceCount(const FieldSpec& field);

// Whether two access numbers name the same section number (empty never
// does).
bool SameAccessNumber(const char* a, const char* b);
// Answers Yes to "This Access No. is exist(ID%02d), Do you want overwrite
// it ?": the other section loses its number and its counter.
extern bool g_overwriteAccessNumbers;
