// Everything of the Windows base layer in one include.
#pragma once

#include "platform/win32/codepage.h"
#include "platform/win32/collections.h"
#include "platform/win32/comerror.h"
#include "platform/win32/cstring.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/localtime.h"
#include "platform/win32/types.h"
#include "platform/win32/versioninfo.h"
