/*
 * Asks the X server about windows, each public call over a connection of its own that it closes
 * before returning. The lookups by title share one path: TopLevelWindowsTitled walks the root's
 * direct children and filters them by what ReadProperty gives for name and process id. The callers
 * then count the matches, focus the last one or read its hints. WindowManagerRunning skips the
 * walk and reads one property of the root.
 */
#include "tests/ui/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

// The property's bytes, or false when the window has none of that type.
bool ReadProperty(Display* x, Window window, Atom property, Atom type, std::string* value) {
  Atom actualType = 0;
  int format = 0;
  unsigned long items = 0, rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, property, 0, 1024, False, type, &actualType, &format, &items, &rest, &data) !=
          Success ||
      !data) {
    return false;
  }
  // Xlib hands out format 32 items as longs, so where a long has 8 bytes, five items take 40 bytes
  // and not 20.
  size_t bytes = format == 32 ? items * sizeof(long) : items * static_cast<unsigned long>(format / 8);
  value->assign(reinterpret_cast<char*>(data), bytes);
  XFree(data);
  // For a property of another type Xlib returns the actual type with empty data, which still has
  // to be freed; value is then left empty.
  return actualType == type;
}

// The mapped top-level windows of process `pid` with the title.
std::vector<Window> TopLevelWindowsTitled(Display* x, const std::string& title, pid_t pid) {
  Atom netWmName = XInternAtom(x, "_NET_WM_NAME", False);
  Atom netWmPid = XInternAtom(x, "_NET_WM_PID", False);
  Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<Window> found;
  // XQueryTree lists children from the bottom of the stack to the top and found keeps that order,
  // so found.back() is the uppermost match.
  if (XQueryTree(x, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      std::string name, pidBytes;
      XWindowAttributes attributes;
      // Giving the focus to a window that is not viewable is an X error, so
      // FocusTopLevelWindowTitled relies on this filter.
      if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      if (!ReadProperty(x, children[i], netWmName, utf8, &name) || name != title) continue;
      if (!ReadProperty(x, children[i], netWmPid, XA_CARDINAL, &pidBytes) || pidBytes.size() < sizeof(long)) continue;
      if (static_cast<pid_t>(*reinterpret_cast<const long*>(pidBytes.data())) == pid) found.push_back(children[i]);
    }
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

int CountTopLevelWindowsTitled(const std::string& title, pid_t pid) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return -1;
  int found = static_cast<int>(TopLevelWindowsTitled(x, title, pid).size());
  XCloseDisplay(x);
  return found;
}

bool FocusTopLevelWindowTitled(const std::string& title, pid_t pid) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  std::vector<Window> found = TopLevelWindowsTitled(x, title, pid);
  if (!found.empty()) {
    XRaiseWindow(x, found.back());
    XSetInputFocus(x, found.back(), RevertToParent, CurrentTime);
    XSync(x, False);
  }
  XCloseDisplay(x);
  return !found.empty();
}

bool ReadFrameHints(const std::string& title, pid_t pid, FrameHints* hints) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  std::vector<Window> found = TopLevelWindowsTitled(x, title, pid);
  bool read = false;
  if (!found.empty()) {
    Atom motif = XInternAtom(x, "_MOTIF_WM_HINTS", False);
    std::string bytes;
    // flags, functions, decorations, input mode, status: five longs.
    if (ReadProperty(x, found.back(), motif, motif, &bytes) && bytes.size() >= 3 * sizeof(long)) {
      const long* fields = reinterpret_cast<const long*>(bytes.data());
      // Flags of 2 set decorationsGiven alone. Both value fields are copied either way, so a
      // caller has to look at these two first.
      hints->functionsGiven = fields[0] & 1;
      hints->decorationsGiven = fields[0] & 2;
      hints->functions = static_cast<unsigned long>(fields[1]);
      hints->decorations = static_cast<unsigned long>(fields[2]);
      read = true;
    }
    Atom type = XInternAtom(x, "_NET_WM_WINDOW_TYPE", False);
    std::string typeBytes;
    // Only the first atom of the list is taken. windowType may be filled even when the result is
    // false, as that tells of the Motif hints alone.
    if (ReadProperty(x, found.back(), type, XA_ATOM, &typeBytes) && typeBytes.size() >= sizeof(long)) {
      char* name = XGetAtomName(x, static_cast<Atom>(*reinterpret_cast<const long*>(typeBytes.data())));
      if (name) {
        hints->windowType = name;
        XFree(name);
      }
    }
  }
  XCloseDisplay(x);
  return read;
}

bool WindowManagerRunning() {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  std::string value;
  bool running = ReadProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW,
                              &value) &&
                 !value.empty();
  XCloseDisplay(x);
  return running;
}
