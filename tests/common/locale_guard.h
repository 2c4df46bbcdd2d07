// The process locale of a test: set for the guard's life, then put back.
#pragma once

#include <clocale>
#include <string>

class LocaleGuard {
 public:
  // Sets every category to `name` ("ru_RU.UTF-8"); ok() says whether the
  // locale exists.
  explicit LocaleGuard(const char* name) : m_before(std::setlocale(LC_ALL, nullptr)) {
    m_ok = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleGuard() { std::setlocale(LC_ALL, m_before.c_str()); }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

  bool ok() const { return m_ok; }

 private:
  std::string m_before;
  bool m_ok = false;
};
