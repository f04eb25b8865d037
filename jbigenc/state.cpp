// Module-wide state: static arrays, so that a call allocates nothing.
#include "state.h"

namespace jbigline {

JBIGCODER g_coder;
DWORD g_contexts[kContexts];
BYTE g_history[kHistorySlots][kSlotBytes];
BYTE g_staging[kStagingBytes];
OUTPUTSTATE g_output;
IMAGESTATE g_image;

}  // namespace jbigline
