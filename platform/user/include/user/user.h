// The window system stand-in: everything the system's windows and dialogs
// call, under the platform's names.
#pragma once

#include "gdi/gdi.h"
#include "user/commctrl.h"
#include "user/commdlg.h"
#include "user/controls.h"
#include "user/dialog.h"
#include "user/messages.h"
#include "user/msgbox.h"
#include "user/paint.h"
#include "user/window.h"
#include "user/menu.h"
#include "user/clipboard.h"
#include "user/cursor.h"
