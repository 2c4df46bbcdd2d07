// What the application tests share: a shop folder of their own as the
// program folder, a fixed time zone and "today", and the scripted desktop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/brevan_app.h"
#include "platform/ui/scripted_desktop.h"
#include "platform/win32/ctime.h"
#include "platform/win32/files.h"
#include "tests/common/temp_folder.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Moscow", 1);
    tzset();
    SetProgramFolderOverride(folder.path().c_str());
  }
  void TearDown() override {
    SetProgramFolderOverride(nullptr);
    SetCurrentTimeOverride(nullptr);
  }

  // "Today" for the default period: local noon of that date.
  void SetToday(int year, int month, int day) {
    __time64_t now = CTime(year, month, day, 12, 0, 0).GetTime();
    SetCurrentTimeOverride(&now);
  }
  static __time64_t Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return CTime(year, month, day, hour, minute, second).GetTime();
  }

  TempFolder folder;
  ScriptedDesktop desktop;  // installed for the test's life
  CBrevanApp app;
};
