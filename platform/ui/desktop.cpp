/*
 * Holds the current desktop and supplies the behaviour a desktop inherits where it does not
 * override it. GetDesktop picks the installed desktop or the console one, and ShellExecuteA opens
 * documents through it, leaving the reason for a failure in a per-thread string.
 */
#include "platform/ui/desktop.h"

#include <string>

#include "platform/ui/console_desktop.h"
#include "platform/ui/gdi.h"

namespace {
Desktop* g_desktop = nullptr;
}

bool Desktop::ConfirmOverwrite(HWND owner, const std::string& path) {
  return ShowMessage(owner, path + " уже существует.\nВы хотите заменить его?", "Подтвердить сохранение в виде",
                     MB_YESNO | MB_ICONWARNING) == IDYES;
}

SIZE Desktop::DialogBaseUnits(const LOGFONTA& font) {
  // The 52 letters divided by 26 give twice the average width, which is then halved with rounding:
  // at 8 points 312 / 26 = 12 and (12 + 1) / 2 = 6.
  SIZE all = ModelTextExtent(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return SIZE{(all.cx / 26 + 1) / 2, all.cy};
}

DeviceContext* Desktop::ClientContext(HWND window) { return new MeasuringContext(window); }
void Desktop::ReleaseContext(DeviceContext* dc) { delete dc; }
DeviceContext* Desktop::PaintContext(HWND window) { return new MeasuringContext(window); }
void Desktop::EndPaintContext(DeviceContext* dc) { delete dc; }

Desktop& GetDesktop() {
  static ConsoleDesktop console;
  return g_desktop ? *g_desktop : console;
}

void SetDesktop(Desktop* desktop) { g_desktop = desktop; }

namespace {
thread_local std::string t_shellExecuteFailure;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
  t_shellExecuteFailure.clear();
  bool ok = false;
  if (!file || !*file) t_shellExecuteFailure = "не указан файл";
  else ok = GetDesktop().OpenDocument(file, &t_shellExecuteFailure);
  // OpenDocument may have written a reason even on success, and the string must be empty then.
  if (ok) t_shellExecuteFailure.clear();
  else if (t_shellExecuteFailure.empty()) t_shellExecuteFailure = "причина неизвестна";
  return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(ok ? 42 : SE_ERR_NOASSOC));
}

const std::string& ShellExecuteFailure() { return t_shellExecuteFailure; }
