// The fixture of the tests of the dialogs on a display: a shop folder of
// the test's own as the program's folder, the user's settings beside it,
// the one application object, and where screenshots go.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/brevan_app.h"
#include "platform/win32/files.h"
#include "tests/common/components.h"
#include "tests/ui/display.h"

// $BREVAN_SCREENSHOT_DIR, else the build folder.
inline std::string ScreenshotDir() {
  const char* dir = std::getenv("BREVAN_SCREENSHOT_DIR");
  return dir && *dir ? dir : BREVAN_TEST_BINARY_DIR;
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = TestDisplay();
    if (!desktop) {
      BREVAN_MISSING_COMPONENT("no display (DISPLAY unset); run under xvfb-run");
    }
    folder = std::filesystem::temp_directory_path() / ("brevan-gui-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "kesto.exe").put('x');
    std::ofstream(folder / "kesto.db");
    SetProgramFolderOverride(folder.c_str());
    // The user's settings (the save dialog's folder) stay in the test's folder.
    setenv("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
  }
  void TearDown() override {
    SetProgramFolderOverride(nullptr);
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  DisplayDriver* desktop = nullptr;
  std::filesystem::path folder;
  CBrevanApp app;  // the one application object; it registers the resources
};

