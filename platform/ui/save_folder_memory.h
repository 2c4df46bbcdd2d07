// The folder a save dialog starts in. As the Windows file dialog does, the
// desktop's save dialog remembers for this user the folder where a file
// was last saved and starts there the next time; the first time it starts
// in the user's documents folder (xdg-user-dir DOCUMENTS), else in the home
// folder. Never the working folder, never the shop folder.
//
// The program says where the folder is kept: a file of the user's own
// settings folder (the desktop does not know the program's folders).
// Until it does, nothing is kept.
#pragma once

#include <string>

// `file` keeps the folder; `makeFolder` makes the folder `file` lies in
// when it is missing (false when it cannot).
void SetSaveFolderMemory(const std::string& file, bool (*makeFolder)());

// The folder to start in: the one remembered while it still exists, else
// the documents folder, else home ("/" without a home).
std::string InitialSaveFolder();
// A file was saved in `folder`. A folder that cannot be kept is not an
// error: the next dialog starts where the first one did.
void RememberSaveFolder(const std::string& folder);
