/*
 * Thins out the notices of a long run by time. Due starts the clock on the first notice, and
 * Restart makes the next notice the first again.
 */
#include "platform/ui/progress_pace.h"

#include <cstdio>

namespace {

constexpr std::chrono::milliseconds kDelay(1000);
constexpr std::chrono::milliseconds kInterval(250);

}  // namespace

bool ProgressPace::Due() {
  auto now = std::chrono::steady_clock::now();
  if (!m_running) {
    m_running = true;
    m_shownOnce = false;
    m_started = now;
  }
  // Notices at 0, 990, 1000, 1200 and 1250 ms are shown at 1000 and 1250 only.
  if (now - m_started < kDelay) return false;
  if (m_shownOnce && now - m_lastShown < kInterval) return false;
  m_shownOnce = true;
  m_lastShown = now;
  return true;
}

std::string ProgressPace::ElapsedText() const {
  long seconds =
      m_running ? static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::steady_clock::now() - m_started)
                                        .count())
                : 0;
  char text[32];
  // Minutes are not folded into hours: 3661 seconds give "61:01".
  std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  return text;
}
