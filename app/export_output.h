// Where `brevan export` puts its workbook.
#pragma once

#include <string>

// The file that --output names in the end, the one every message names,
// made absolute from the current folder: a folder (or a path ending in
// "/") gets the report's own file name `fileName` inside it, as cp puts a
// file into a folder, and a name without an extension gets ".xlsx", as the
// save dialog adds it, unless something stands at the path as given
// (/dev/stdout names a pipe, not a new "stdout.xlsx").
std::string FinalOutput(const std::string& output, const char* fileName);

// The folder the workbook at `output` will lie in once every link on the
// way is followed: the disk that is to take the workbook, where its data
// waits until it is saved.
std::string WorkbookFolder(const std::string& output);
