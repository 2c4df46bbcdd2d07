// The shop folder of an installed program and the settings files that name
// it. The program's own folder (/usr/bin once installed) seldom is the shop
// program's folder, so an administrator names the shop folder once:
//
//   [General]
//   shop folder=/srv/shop
//
// in the user's ~/.config/brevan/brevan.ini or, for every user of the
// machine, in /etc/brevan/brevan.ini. --folder DIR on the command line
// comes before both; without any of them the program's folder is used.
#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// The shop folder that the settings name: "shop folder" in [General] of
// the user's file, else of the machine's; empty when neither names one.
// "~/" at the start stands for the home folder; any other relative folder
// is taken from the settings file's own folder. `settingsFile`, when given,
// receives the file that named it.
CString GetConfiguredShopFolder(CString* settingsFile = nullptr);

// TRUE when the program folder in use is not the one the settings name
// (nor, without one, the program's own): --folder gave it.
BOOL IsShopFolderGivenOnCommandLine();

// FALSE with the reason when a settings file that may name the shop folder
// (the user's or the machine's brevan.ini) is there but cannot be read:
// the shop folder it names, if any, cannot be known.
BOOL CheckShopFolderSettingsReadable(CString& error);

// The shop program's folder holds its program kesto.exe, its settings
// kesto.ini or its database kesto.db (a shop on this system may have no
// kesto.exe: it runs elsewhere and shares its folder).
BOOL IsShopProgramFolder(const CString& folder);

