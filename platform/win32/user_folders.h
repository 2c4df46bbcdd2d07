// The folders of the account the program runs as: its home and the folder
// of the program's own settings, with one rule each for every part of the
// program that needs them.
#pragma once

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// The account's home folder: $HOME when it is an absolute path, else the
// folder the account database gives the user. Empty when neither names one
// (never the working folder, which may be the shop's).
CString GetHomeFolder();

// The folder for data that the program keeps for a while (a workbook's
// rows before it is saved) when nobody names one: the home folder, else
// /tmp. Never the working folder, which may be the shop's.
CString GetDefaultWorkFolder();

// This user's folder of the program's settings: $XDG_CONFIG_HOME/brevan
// when that variable holds an absolute path (a relative one is ignored, as
// the base directory rules say), else ~/.config/brevan. Empty when no home
// folder is known. No trailing slash.
CString GetUserSettingsFolder();

// The folder of the settings that hold for every user of the machine:
// /etc/brevan.
CString GetMachineSettingsFolder();

// Makes the user's settings folder, and the folders above it that are
// missing (readable by the user alone), unless it is there. FALSE with the
// last error set when it cannot.
BOOL MakeUserSettingsFolder();
