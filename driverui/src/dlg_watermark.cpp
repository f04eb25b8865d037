// The watermark editor: the printer's watermarks, their font, angle,
// darkness and position.
#include "dlg_dialogs.h"
#include "user/dialog.h"

namespace pxlui {

INT_PTR ShowWatermarkEditor(HWND, PAGECONTEXT*) { return IDCANCEL; }

}  // namespace pxlui
