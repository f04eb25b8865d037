// Placeholder until this control's declarations land.
#pragma once

#include "user/commctrl_base.h"
