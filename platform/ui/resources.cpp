/*
 * Keeps the program's dialogs, strings and icons in one registry, created on first use. The
 * Register functions fill its maps by id, and the Find functions and LoadStringA read them, so
 * registration must come before lookup.
 */
#include "platform/ui/resources.h"

#include <cstring>
#include <map>
#include <memory>

#include "platform/ui/gdi.h"

namespace {

struct Registry {
  std::map<UINT, DialogTemplate> dialogs;
  std::map<UINT, std::string> strings;
  std::map<UINT, std::unique_ptr<IconObject>> icons;
};

Registry& Resources() {
  static Registry registry;
  return registry;
}

}  // namespace

// Registering an id again overwrites the entry in place: a pointer from FindDialogTemplate stays
// valid but then shows the new template.
void RegisterDialogTemplate(UINT id, const DialogTemplate& dialog) { Resources().dialogs[id] = dialog; }

void RegisterStringResource(UINT id, const std::string& text) { Resources().strings[id] = text; }

void RegisterIconResource(UINT id, int width, int height, const std::vector<uint32_t>& pixels) {
  auto& slot = Resources().icons[id];
  if (!slot) slot = std::make_unique<IconObject>();  // a handle stays valid once given out
  slot->width = width;
  slot->height = height;
  slot->pixels = pixels;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
  auto it = Resources().dialogs.find(id);
  return it == Resources().dialogs.end() ? nullptr : &it->second;
}

HICON FindIconResource(UINT id) {
  auto it = Resources().icons.find(id);
  return it == Resources().icons.end() ? nullptr : it->second.get();
}

HINSTANCE AfxGetResourceHandle() {
  // Only the address matters, as a non-null handle that stays the same.
  static char module;
  return &module;
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  auto it = Resources().strings.find(id);
  if (it == Resources().strings.end()) {
    buffer[0] = '\0';
    return 0;
  }
  // One byte is left for the terminator: with size 5, an 8-byte string is cut to 4 bytes and 4 is
  // returned.
  size_t n = it->second.size() < static_cast<size_t>(size - 1) ? it->second.size() : static_cast<size_t>(size - 1);
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
