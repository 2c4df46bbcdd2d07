// The wx desktop: message boxes, the save dialog, the wait cursor, opening
// documents and the progress window; modal dialogs and the model's display
// services through the view (wx_view.h).
#include "platform/ui/wx_desktop.h"

#include <wx/wx.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/uilocale.h>

#include <atomic>
#include <clocale>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/progress_pace.h"
#include "platform/ui/save_folder_memory.h"
#include "platform/ui/window_object.h"
#include "platform/ui/wx_drawing.h"
#include "platform/ui/wx_message_box.h"
#include "platform/ui/wx_progress.h"
#include "platform/ui/wx_view.h"
#include "platform/win32/file_replace.h"
#include "platform/win32/lasterror.h"

namespace {

const char kSaveTitle[] = "Сохранить как";

// Whether a file can be put at `path` (with the default extension that
// the name may still lack): its folder is there and takes a new file, the
// way the save will put it there. `why` says what stands in the way.
bool CanSaveAt(const std::string& path, const std::string& defaultExtension, std::string* why) {
  std::string target = path;
  size_t slash = target.rfind('/');
  if (!defaultExtension.empty() && target.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
    target += "." + defaultExtension;
  CFileReplacement probe;
  if (probe.Create(target, ExistingFile::Replace)) {
    probe.Abandon();
    return true;
  }
  *why = SystemErrorText(GetLastError());
  while (!why->empty() && why->back() == '.') why->pop_back();  // the message goes on after it
  return false;
}

// Delivers what is waiting: a closed view's deletion, paints, layout.
void DeliverPendingEvents() {
  while (wxTheApp->Pending()) wxTheApp->Dispatch();
  wxTheApp->ProcessPendingEvents();
  if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_ALL);
}

class WxDesktop : public Desktop {
 public:
  ~WxDesktop() override {
    CloseProgressWindow();
    SetDesktop(nullptr);
    wxEntryCleanup();
  }

  int ShowMessage(HWND, const std::string& text, const std::string& caption, UINT type) override {
    CloseProgressWindow();
    MessageBoxView box(ActiveView(), text, caption, type);
    return box.Ask();
  }

  bool AskSavePath(HWND, const SaveFileRequest& request, std::string* path) override {
    CloseProgressWindow();
    // "Text (*.x)|*.x||" as the framework writes filters; wx wants no
    // trailing empty pair.
    std::string filter = request.filter;
    while (!filter.empty() && filter.back() == '|') filter.pop_back();
    // A proposed name may carry its folder (the name asked about before);
    // else the dialog starts where this user last saved.
    std::string folder, name = request.fileName;
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      folder = slash == 0 ? "/" : name.substr(0, slash);
      name = name.substr(slash + 1);
    } else {
      folder = InitialSaveFolder();
    }
    // No wxFD_OVERWRITE_PROMPT: the toolkit would ask about the name as
    // typed, before the default extension is added. The question comes
    // once, about the final path, from ConfirmOverwrite.
    for (;;) {
      wxFileDialog dialog(ActiveView(), wxString::FromUTF8(kSaveTitle), FromUtf8(folder), FromUtf8(name),
                          filter.empty() ? wxString("*") : FromUtf8(filter), wxFD_SAVE);
      if (dialog.ShowModal() != wxID_OK) return false;
      *path = dialog.GetPath().utf8_string();
      folder = dialog.GetDirectory().utf8_string();
      name = dialog.GetFilename().utf8_string();
      // As the Windows save dialog does, a folder the file cannot go to is
      // told before the dialog is done with, and the person chooses again
      // there; a failure at the save itself is the run's message.
      std::string why;
      if (!CanSaveAt(*path, request.defaultExtension, &why)) {
        ShowMessage(nullptr, "Сохранить файл в папку «" + folder + "» нельзя: " + why + ".\nВыберите другую папку.",
                    kSaveTitle, MB_OK | MB_ICONWARNING);
        continue;
      }
      RememberSaveFolder(folder);
      return true;
    }
  }

  void BeginWaitCursor() override { wxBeginBusyCursor(); }
  void EndWaitCursor() override {
    if (wxIsBusy()) wxEndBusyCursor();
  }
  // xdg-open is watched for a while (an opener that keeps running has
  // started the application); meanwhile the windows are drawn and timers
  // run, and what is typed or clicked waits until the outcome is known.
  bool OpenDocument(const std::string& target, std::string* why) override {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) return OpenWithDefaultProgram(target, why);
    std::atomic<bool> done{false};
    bool opened = false;
    std::string reason;
    std::thread watcher([&]() {
      opened = OpenWithDefaultProgram(target, &reason);
      done = true;
      wxWakeUpIdle();
    });
    while (!done) {
      loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER);
      if (!done) wxMilliSleep(10);
    }
    watcher.join();
    if (!opened) *why = reason;
    return opened;
  }

  // Called once a row: between the few updates a second it only reads the
  // clock. At an update the toolkit takes the events waiting, the click on
  // Cancel among them.
  bool ReportProgress(long rowsWritten) override {
    if (m_pace.Due()) {
      if (!m_progress) m_progress = new ProgressWindow(ActiveView());
      m_progress->ShowProgress(rowsWritten, m_pace.ElapsedText());
      if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
      }
    }
    if (m_progress && m_progress->CancelAsked()) m_cancelAsked = true;
    return !m_cancelAsked;
  }

  void EndProgress() override {
    CloseProgressWindow();
    m_pace.Restart();
    m_cancelAsked = false;
  }

  void RunModal(HWND dialog) override {
    DialogView* view = new DialogView(dialog);
    m_views.push_back(view);
    view->RunModal();
    m_views.pop_back();
    view->Destroy();
    DeliverPendingEvents();
  }

  void EndModal(HWND dialog) override {
    if (auto* view = static_cast<DialogView*>(dialog->view)) {
      if (view->IsModal()) view->EndModal(static_cast<int>(dialog->modalResult));
    }
  }

  void WindowChanged(HWND window) override {
    if (DialogView* view = DialogViewOf(window)) view->Update(window);
  }

  void WindowDestroyed(HWND window) override {
    if (window->windowClass != WindowClass::Dialog) window->view = nullptr;
  }

  void CursorChanged(HCURSOR cursor) override {
    HWND hover = GetHoverWindow();
    if (!hover || !hover->view || !cursor) return;
    wxStockCursor stock = cursor->cursorId == 32649 ? wxCURSOR_HAND
                          : cursor->cursorId == 32514 ? wxCURSOR_WAIT
                                                      : wxCURSOR_ARROW;
    static_cast<wxWindow*>(hover->view)->SetCursor(wxCursor(stock));
  }

  SIZE DialogBaseUnits(const LOGFONTA& font) override {
    wxScreenDC dc;
    dc.SetFont(FontFor(font));
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &w, &h);
    return SIZE{(w / 26 + 1) / 2, h};
  }

  DeviceContext* ClientContext(HWND window) override { return new ScreenContext(window); }
  void ReleaseContext(DeviceContext* dc) override { delete dc; }

  DeviceContext* PaintContext(HWND window) override {
    if (DeviceContext* painting = ViewPaintContext(window)) return painting;
    return new ScreenContext(window);  // painted outside a paint event: measured only
  }
  void EndPaintContext(DeviceContext* dc) override {
    if (!IsViewPaintContext(dc)) delete dc;  // the view's own ends with its paint event
  }

 private:
  wxWindow* ActiveView() { return m_views.empty() ? nullptr : m_views.back(); }

  // A question or a message of the run takes the place of the progress
  // window; the run's cancel stays asked until EndProgress.
  void CloseProgressWindow() {
    if (!m_progress) return;
    if (m_progress->CancelAsked()) m_cancelAsked = true;
    m_progress->Finish();
    m_progress = nullptr;
  }

  std::vector<DialogView*> m_views;
  ProgressPace m_pace;
  ProgressWindow* m_progress = nullptr;  // destroys itself in Finish
  bool m_cancelAsked = false;
};

class BrevanWxApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

std::unique_ptr<DisplayDesktop> CreateWxDesktop(int argc, char** argv, std::string* error) {
  wxApp::SetInstance(new BrevanWxApp());
  int wxArgc = argc;
  if (!wxEntryStart(wxArgc, argv)) {
    if (error) *error = "не удалось открыть дисплей (задан ли DISPLAY?)";
    return nullptr;
  }
  // Dates and texts of the controls follow the person's locale, which
  // UseDefault takes for every category. Numbers and characters stay as the
  // process-wide settings made them at program entry (a point, UTF-8): the
  // two categories are put back as they were found, whatever they were.
  const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
  const std::string characters = std::setlocale(LC_CTYPE, nullptr);
  wxUILocale::UseDefault();
  std::setlocale(LC_NUMERIC, numeric.c_str());
  std::setlocale(LC_CTYPE, characters.c_str());
  if (!wxTheApp->CallOnInit()) {
    wxEntryCleanup();
    if (error) *error = "cannot start the user interface";
    return nullptr;
  }
  auto desktop = std::make_unique<WxDesktop>();
  SetDesktop(desktop.get());
  return desktop;
}
