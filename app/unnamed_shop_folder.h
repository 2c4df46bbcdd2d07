// An installed program lives in /usr/bin, away from the shop program. Run
// with nothing naming the shop folder, it tells the person how to name one
// (brevan.ini or --folder) instead of which shop file it could not find.
// The command line's export and the dialog's start-up warning use the one
// rule below.
#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// Whether the command line named a shop folder (--folder DIR).
enum class FolderOption { Given, NotGiven };

// TRUE when neither the command line nor a settings file
// (GetConfiguredShopFolder) names the shop folder and the program's own
// folder holds none of the shop program's files (kesto.exe, kesto.ini,
// kesto.db).
BOOL IsShopFolderUnnamed(FolderOption folderOption);

// Whether `folder` is one where the system keeps installed programs
// (/usr/bin, /usr/local/bin, /bin, /usr/games, anything under /opt or
// /snap), rather than a folder the program was saved into.
BOOL IsInstalledProgramFolder(const CString& folder);

// How to name the shop folder, in Russian: the folder that was looked at,
// the user's and the machine's settings files with the line to write in
// them, and `command` (say "brevan" or "brevan export sales") with
// --folder.
CString HowToNameTheShopFolder(const CString& command);
