// The program's resources: dialog templates, strings and icons, registered
// by the program at start (its resource script) and looked up by id.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/windows_types.h"

enum class ControlClass { Static, Button, DateTimePicker };

struct DialogItemTemplate {
  int id;
  ControlClass controlClass;
  std::string text;  // for an SS_ICON static: the icon's resource id in decimal
  int x, y, cx, cy;  // dialog units
  DWORD style;       // WS_CHILD | WS_VISIBLE are added at creation
};

struct DialogTemplate {
  DWORD style;
  DWORD exStyle;
  int x, y, cx, cy;  // dialog units
  std::string caption;
  std::string fontFace;
  int pointSize;
  std::vector<DialogItemTemplate> items;  // in tab order
};

void RegisterDialogTemplate(UINT id, const DialogTemplate& dialog);
void RegisterStringResource(UINT id, const std::string& text);
// pixels: width * height values 0xAARRGGBB.
void RegisterIconResource(UINT id, int width, int height, const std::vector<uint32_t>& pixels);

const DialogTemplate* FindDialogTemplate(UINT id);
HICON FindIconResource(UINT id);

// The module handle of the program's resources (there is only one).
HINSTANCE AfxGetResourceHandle();
// Copies string `id` into the buffer (cut to size - 1 bytes); the length
// copied, 0 when there is no such string.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);
