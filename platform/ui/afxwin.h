// The framework in one include, for the program's dialogs.
#pragma once

#include "platform/ui/afx_controls.h"
#include "platform/ui/afx_dialog.h"
#include "platform/ui/afx_file_dialog.h"
#include "platform/ui/afx_gdi.h"
#include "platform/ui/afx_menu.h"
#include "platform/ui/afx_msgmap.h"
#include "platform/ui/afx_winapp.h"
#include "platform/ui/afx_wnd.h"
#include "platform/ui/desktop.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_object.h"
