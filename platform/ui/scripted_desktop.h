// The desktop of the tests: it records every message box, save dialog,
// opened document and drawn text, and answers as the test told it. A modal
// dialog runs the next script the test queued, which drives the dialog
// through the model and ends it; a dialog without a script ends at once
// with IDCANCEL and is counted.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/desktop.h"
#include "platform/ui/gdi.h"

class ScriptedDesktop : public Desktop {
 public:
  struct Message {
    std::string text;
    std::string caption;
    UINT type;
  };
  struct DrawnText {
    HWND window;
    int x;
    int y;
    std::string text;
    LOGFONTA font;
    COLORREF color;
    int bkMode;
    HFONT fontHandle;  // the font selected, to see whether it still exists later
  };

  // Installs itself as the desktop; the destructor puts the console back.
  ScriptedDesktop();
  ~ScriptedDesktop() override;

  int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
  bool AskSavePath(HWND owner, const SaveFileRequest& request, std::string* path) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  bool OpenDocument(const std::string& target, std::string* why) override;
  void RunModal(HWND dialog) override;
  bool ConfirmOverwrite(HWND owner, const std::string& path) override;
  bool ReportProgress(long rowsWritten) override;
  void EndProgress() override { ++progressEnded; }
  void CursorChanged(HCURSOR cursor) override { cursors.push_back(cursor); }
  DeviceContext* PaintContext(HWND window) override;

  // Sends WM_PAINT to the window and gives the texts drawn meanwhile.
  std::vector<DrawnText> Paint(HWND window);

  std::vector<Message> messages;
  std::deque<int> messageAnswers;  // when empty: IDOK
  std::vector<SaveFileRequest> saveRequests;
  std::deque<std::optional<std::string>> saveAnswers;  // nullopt or none left: cancelled
  std::vector<std::string> overwriteQuestions;  // the paths asked about
  std::deque<bool> overwriteAnswers;            // when empty: replace
  std::vector<long> progress;                   // every notice, in order
  long cancelAtRows = -1;                       // answer "cancel" from this count on
  int progressEnded = 0;
  // Called at every message box and save dialog, before it is recorded:
  // lets a test see the state of the program at that moment.
  std::function<void()> onAsk;
  std::vector<std::string> openedDocuments;
  bool openSucceeds = true;
  std::string openFailure = "нет программы, которая открывает такие файлы";  // the reason when it fails
  int waitDepth = 0;
  int waitCursorShown = 0;  // how many times the busy cursor appeared
  std::vector<HCURSOR> cursors;
  std::deque<std::function<void(HWND)>> modalScripts;
  std::vector<HWND> modalDialogs;
  int unscriptedModals = 0;
  std::vector<DrawnText> drawn;
  struct DrawnIcon {
    HWND window;
    int x;
    int y;
    HICON icon;
  };
  std::vector<DrawnIcon> drawnIcons;
};
