// The UserPaper editor: custom paper sizes of the printer.
#include "dlg_dialogs.h"
#include "user/dialog.h"

namespace pxlui {

INT_PTR ShowUserPaperEditor(HWND, PAGECONTEXT*) { return IDCANCEL; }

}  // namespace pxlui
