// The setup utility's texts, loaded by string id from its resource module.
#pragma once

#include "win/types.h"
#include "mfpsetup_ids.h"

// Chooses the resource module as the utility does at start-up: the language
// library KORDARIMO.DLL beside the executable when it exists and loads,
// otherwise the executable's own module. Then double-byte mode follows
// string 184 of the chosen module.
void SelectSetupResources();
// Uses `module` for the texts (tests, or a caller that chose it itself) and
// sets double-byte mode from it.
void SetSetupResources(HINSTANCE module);

// String `id` of the resource module; an empty text when it has none. The
// text stays valid for the whole run.
LPCSTR SetupText(UINT id);

// Shows string `textId` with the caption "Local Setup - RIMO" through the
// installed message box function; returns the answer.
int ShowSetupMessage(HWND owner, UINT textId, UINT type);
