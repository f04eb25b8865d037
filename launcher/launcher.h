// The CD setup launcher: a language screen, then picture menus that start
// the CD's setup programs, install the scanner source and the setup utility
// by copying and expanding their files, and open the PDF manuals.
//
// The launcher reads everything from one CD folder (the folder the program
// was started from on the original medium): the English resource library
// "english.dll", the language folders "English" and "Chinese" with their
// setup programs and files, and the manuals. Names on the CD are matched
// without regard to case, as on the medium's own file system.
#pragma once

#include <string>

#include "layout.h"
#include "user/user.h"

namespace cdmenu {

// ---- Program (screens.cpp) --------------------------------------------------------

// Registers the language screen's window class, reads the screen size and
// creates the language screen as a modeless dialog. `instance` holds the
// launcher's templates, strings and pictures; `cdFolder` is the CD folder.
// Answers the language screen, or NULL when it cannot be created.
HWND StartLauncher(HINSTANCE instance, const std::string& cdFolder);

// StartLauncher, then the message loop until the language screen ends the
// program. Answers the exit code of the quit message, or 1 when the
// language screen cannot be created.
int RunLauncher(HINSTANCE instance, const std::string& cdFolder);

// What the program holds, for front ends and tests.
Language CurrentLanguage();
int LitButton();           // the button lit under the mouse; 0 for none
bool QuitPosted();         // the language screen has ended the program
bool EnglishAvailable();   // "english.dll" was loaded from the CD folder
HWND WaitingScreen();      // the screen hidden while a setup program runs; NULL when none

// The screens' timers: the hover lighting, and the wait for a setup
// program's window.
inline constexpr UINT_PTR kHoverTimer = 1;
inline constexpr UINT_PTR kWaitTimer = 2;

// ---- Actions (actions.cpp) ----------------------------------------------------------

// The file or folder a relative Windows-style name stands for in the CD
// folder, each part matched without regard to case; parts that match
// nothing are kept as given.
std::string CdPath(const std::string& relative);

// Opens manual `stringId` (1, 3..15) of the chosen language with the
// desktop, or else with the registered Acrobat Reader; tells the user when
// the manual or a reader is missing.
void OpenManual(HWND screen, int stringId);

enum class SetupProgram { kHostDriver, kPclDriver, kAcrobat };

// Starts a setup program of the CD in the chosen language, hides `screen`
// and shows it again once the program's window has come and gone. Nothing
// happens when the program is not on the CD; answers whether it started.
bool RunSetup(HWND screen, SetupProgram program);

// One tick of the wait for a setup program's window (the screen's 1-second
// timer): shows the screen again once the window has appeared and gone.
void OnWaitTick(HWND screen);

// A program started from the CD runs in a process of its own, whose windows
// this platform's FindWindow does not see. Such a program holds the named
// mutex of this name while its window with `title` is open, and the wait
// for the window asks for either.
std::u16string WindowSignalName(const std::u16string& title);

// Installs the scanner's TWAIN data source or the setup utility from the
// chosen language's folder, and tells the user how it went. Answers whether
// every file was copied.
bool InstallTwain(HWND screen);
bool InstallSetupUtility(HWND screen);

// The program's folder the launcher was started with, the English library
// and the language, as the actions need them.
const std::string& CdFolder();
HINSTANCE ProgramInstance();

}  // namespace cdmenu
