// What the application tests share: a shop folder of their own as the
// program folder, a settings folder of the user's of their own, a fixed time
// zone and "today", and the scripted desktop.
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
#include "tests/common/time_zone.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TimeZoneGuard::Use("Europe/Moscow");
    SetProgramFolderOverride(folder.path().c_str());
    // What the user's settings folder gets never reaches the real one.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("BREVAN_TEST_SYSTEM_SETTINGS", config.Path("machine.ini").c_str(), 1);
  }
  void TearDown() override {
    SetProgramFolderOverride(nullptr);
    SetCurrentTimeOverride(nullptr);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("BREVAN_TEST_SYSTEM_SETTINGS");
  }

  // "Today" for the default period: local noon of that date.
  void SetToday(int year, int month, int day) {
    __time64_t now = CTime(year, month, day, 12, 0, 0).GetTime();
    SetCurrentTimeOverride(&now);
  }
  static __time64_t Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return CTime(year, month, day, hour, minute, second).GetTime();
  }

  // Europe/Moscow for the test (TimeZoneGuard::Use changes it), the zone found
  // before it afterwards.
  TimeZoneGuard zone;
  TempFolder folder;
  TempFolder config;  // $XDG_CONFIG_HOME: the user's settings are in config/brevan
  ScriptedDesktop desktop;  // installed for the test's life
  CBrevanApp app;
};
