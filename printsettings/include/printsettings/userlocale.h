// The user's locale as the settings record uses it; read afresh on every call.
#pragma once

#include "win/types.h"

// LOCALE_ICOUNTRY as a decimal number; 1 when it cannot be read.
DWORD GetUserCountry();

// TRUE when LOCALE_IMEASURE is "0" (metric); FALSE when it cannot be read.
BOOL IsMetricLocale();
