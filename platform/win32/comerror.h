// The error exception that carries a COM status, as thrown by
// _com_issue_error. Only the day-bound and date-text helpers raise it.
#pragma once

#include "platform/win32/types.h"

class _com_error {
 public:
  explicit _com_error(HRESULT hr) : m_hr(hr) {}
  HRESULT Error() const { return m_hr; }

 private:
  HRESULT m_hr;
};

[[noreturn]] inline void _com_issue_error(HRESULT hr) { throw _com_error(hr); }
