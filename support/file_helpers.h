#pragma once

#include "platform/win32/types.h"

// TRUE when a file or folder of exactly that path exists.
BOOL FileExists(const char* path);

// Appends text to a file, creating it when missing. Every text but the
// file's first is preceded by CR LF; nothing follows the last one. FALSE on
// any failure, without a message.
BOOL AppendTextToFile(const char* path, const char* text);
