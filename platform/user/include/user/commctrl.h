// The common controls: everything an application includes to use them.
#pragma once

#include "user/commctrl_base.h"
#include "user/header.h"
#include "user/imagelist.h"
#include "user/ipaddress.h"
#include "user/listview.h"
#include "user/progress.h"
#include "user/prsht.h"
#include "user/statusbar.h"
#include "user/tabctrl.h"
#include "user/toolbar.h"
#include "user/tooltip.h"
#include "user/trackbar.h"
#include "user/treeview.h"
