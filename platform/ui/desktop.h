// The desktop: the one seam between the program and the person at the
// screen. Everything that asks the person something (message boxes, the
// save dialog), the wait cursor, opening a file or address with its default
// application, and showing a modal dialog go through it; so do the few
// display services the model needs (text metrics, painting, redraw).
//
// Three desktops exist: the wxWidgets desktop (wx_desktop.h), the console
// desktop of the command-line mode (console_desktop.h) and the scripted
// desktop of the tests (scripted_desktop.h). The console desktop is in place
// until the program installs another.
#pragma once

#include <string>

#include "platform/ui/windows_types.h"

struct SaveFileRequest {
  std::string defaultExtension;  // without the dot; added when the name has none
  std::string fileName;          // proposed name
  std::string filter;            // "Description|*.ext|...|" as the framework writes it
  bool overwritePrompt = false;  // ask before replacing an existing file
  // Shown again because the person declined to replace the file that
  // fileName names; a desktop without a person to ask cancels instead.
  bool askedAgain = false;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // A message box; returns the button chosen (IDOK, IDYES, ...).
  virtual int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
  // The save dialog: true with the chosen full path, false when cancelled.
  virtual bool AskSavePath(HWND owner, const SaveFileRequest& request, std::string* path) = 0;
  // Nested: the cursor is busy from the first Begin to the matching End.
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // Opens a file or web address with its default application; false, with
  // the reason in `why` (a Russian phrase), when it could not be opened.
  virtual bool OpenDocument(const std::string& target, std::string* why) = 0;

  // The save dialog's question before an existing file is replaced, asked
  // about the very path that will be used (the default extension already
  // added). true: replace it; false: the save dialog asks again, or is
  // cancelled where no person can answer.
  virtual bool ConfirmOverwrite(HWND owner, const std::string& path);

  // A long run tells how far it is: `rowsWritten` rows so far. The answer
  // is false when the person asked to cancel the run. EndProgress comes once
  // after the last notice of a run, however it ended.
  virtual bool ReportProgress(long rowsWritten) {
    (void)rowsWritten;
    return true;
  }
  virtual void EndProgress() {}

  // Shows the dialog window modally until EndDialog ends it. The model
  // has created the window and run its initialisation.
  virtual void RunModal(HWND dialog) = 0;
  // EndDialog was called for a dialog that RunModal shows.
  virtual void EndModal(HWND dialog) { (void)dialog; }
  // A window's text, font, style, value or icon changed: show it again.
  virtual void WindowChanged(HWND window) { (void)window; }
  // A window is being destroyed; the view lets go of it.
  virtual void WindowDestroyed(HWND window) { (void)window; }
  virtual void CursorChanged(HCURSOR cursor) { (void)cursor; }

  // Dialog base units (average character width, line height) of a font.
  virtual SIZE DialogBaseUnits(const LOGFONTA& font);
  // A context for measuring text in a window; released with ReleaseContext.
  virtual DeviceContext* ClientContext(HWND window);
  virtual void ReleaseContext(DeviceContext* dc);
  // The context that WM_PAINT of the window draws into; the model's own
  // measuring context when no view is painting it.
  virtual DeviceContext* PaintContext(HWND window);
  virtual void EndPaintContext(DeviceContext* dc);
};

Desktop& GetDesktop();
// Installs a desktop (not owned); null puts the console desktop back.
void SetDesktop(Desktop* desktop);

// Starts `program` with the argument, without a shell and with its output
// and errors thrown away, and watches it for up to `watchMilliseconds`:
// 0 when it ended well or still runs then (it is left to run, adopted by
// init, so no zombie is left), 127 when it could not be started, else the
// status it ended with.
int StartWatchedProgram(const std::string& program, const std::string& argument, int watchMilliseconds);
// Starts `program` without watching it; false when it could not be started.
bool StartDetachedProgram(const std::string& program, const std::string& argument);

// Opens a file or web address with its default program. On Linux that is
// xdg-open, started without a shell: a target that starts with "-" goes
// as "./" + target, the same file, so that it cannot be taken for one of
// xdg-open's options, and xdg-open's own messages are not shown. On
// Windows it is ShellExecuteW. False, with the reason in `why`, when there
// is no display, no xdg-open, or it says that it could not open the target.
bool OpenWithDefaultProgram(const std::string& target, std::string* why);

// Opens `file` with its default application through the desktop; a value
// above 32 on success, as the shell answers (SE_ERR_NOASSOC, 31, otherwise).
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);
// Why the last ShellExecuteA of this thread failed (a Russian phrase);
// empty after one that succeeded.
const std::string& ShellExecuteFailure();
#define SE_ERR_NOASSOC 31
