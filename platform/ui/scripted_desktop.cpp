/*
 * Stands in for the user: each call is noted in a public list, and the reply comes from the front
 * of a queue or, when that is empty, from a fixed default. Texts and icons arrive through the
 * contexts that PaintContext hands out, which write back into the desktop's own lists. Those
 * contexts hold a plain pointer to the desktop, so it has to outlive them.
 */
#include "platform/ui/scripted_desktop.h"

#include "platform/ui/window_object.h"

namespace {

class RecordingContext : public DeviceContext {
 public:
  RecordingContext(HWND window, ScriptedDesktop* desktop) : DeviceContext(window), m_desktop(desktop) {}
  void DrawTextAt(int x, int y, const std::string& text) override {
    // The font's description is copied beside its handle, so the record stays readable after the
    // font is deleted.
    m_desktop->drawn.push_back({window(), x, y, text, font()->logFont, textColor(), bkMode(), font()});
  }
  SIZE MeasureText(const std::string& text) override { return ModelTextExtent(font()->logFont, text); }
  void DrawIconAt(int x, int y, HICON icon) override { m_desktop->drawnIcons.push_back({window(), x, y, icon}); }

 private:
  ScriptedDesktop* m_desktop;
};

}  // namespace

ScriptedDesktop::ScriptedDesktop() { SetDesktop(this); }

ScriptedDesktop::~ScriptedDesktop() { SetDesktop(nullptr); }

int ScriptedDesktop::ShowMessage(HWND, const std::string& text, const std::string& caption, UINT type) {
  if (onAsk) onAsk();
  messages.push_back({text, caption, type});
  if (messageAnswers.empty()) return IDOK;
  int answer = messageAnswers.front();
  messageAnswers.pop_front();
  return answer;
}

bool ScriptedDesktop::AskSavePath(HWND, const SaveFileRequest& request, std::string* path) {
  if (onAsk) onAsk();
  saveRequests.push_back(request);
  if (saveAnswers.empty()) return false;
  // Copied before the pop, which destroys the queued element. A queued nullopt is used up too, so
  // it cancels just this one dialog.
  std::optional<std::string> answer = saveAnswers.front();
  saveAnswers.pop_front();
  if (!answer) return false;
  *path = *answer;
  return true;
}

bool ScriptedDesktop::ConfirmOverwrite(HWND, const std::string& path) {
  overwriteQuestions.push_back(path);
  if (overwriteAnswers.empty()) return true;
  bool answer = overwriteAnswers.front();
  overwriteAnswers.pop_front();
  return answer;
}

bool ScriptedDesktop::ReportProgress(long rowsWritten) {
  progress.push_back(rowsWritten);
  // A negative limit never cancels. With a limit of 100, a notice of 99 rows goes on and one of
  // 100 cancels.
  return cancelAtRows < 0 || rowsWritten < cancelAtRows;
}

void ScriptedDesktop::BeginWaitCursor() {
  // Counts only the step from depth 0 to 1: Begin, Begin, End, Begin shows the cursor once.
  if (waitDepth++ == 0) ++waitCursorShown;
}

void ScriptedDesktop::EndWaitCursor() {
  if (waitDepth > 0) --waitDepth;
}

bool ScriptedDesktop::OpenDocument(const std::string& target, std::string* why) {
  openedDocuments.push_back(target);
  if (!openSucceeds) *why = openFailure;
  return openSucceeds;
}

void ScriptedDesktop::RunModal(HWND dialog) {
  modalDialogs.push_back(dialog);
  if (modalScripts.empty()) {
    ++unscriptedModals;
    EndDialog(dialog, IDCANCEL);
    return;
  }
  // Taken off the queue before it runs, so a script that opens another modal dialog hands that one
  // the next script.
  std::function<void(HWND)> script = modalScripts.front();
  modalScripts.pop_front();
  script(dialog);
  // The script may have destroyed the dialog, so IsWindow has to be asked before modalEnded is
  // read.
  if (IsWindow(dialog) && !dialog->modalEnded) {
    ++unscriptedModals;
    EndDialog(dialog, IDCANCEL);
  }
}

DeviceContext* ScriptedDesktop::PaintContext(HWND window) { return new RecordingContext(window, this); }

std::vector<ScriptedDesktop::DrawnText> ScriptedDesktop::Paint(HWND window) {
  // An index, not an iterator, since painting may reallocate the vector. With 5 texts already
  // there and 2 drawn now, entries 5 and 6 are returned.
  size_t first = drawn.size();
  SendMessageA(window, WM_PAINT, 0, 0);
  return std::vector<DrawnText>(drawn.begin() + static_cast<long>(first), drawn.end());
}
