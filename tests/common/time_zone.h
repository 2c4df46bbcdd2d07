// The process's time zone (TZ) for a test: each Use sets it, and the guard
// puts back the zone it found (set or unset) when it goes, however often
// the test changed it in between.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class TimeZoneGuard {
 public:
  TimeZoneGuard() {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old) m_old = old;
  }
  // Sets the zone at once ("Europe/Moscow").
  explicit TimeZoneGuard(const char* zone) : TimeZoneGuard() { Use(zone); }
  ~TimeZoneGuard() {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TimeZoneGuard(const TimeZoneGuard&) = delete;
  TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

  static void Use(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};
