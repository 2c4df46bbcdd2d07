// When a long run's progress is shown: not at all for a run that ends
// within about a second, then a few times a second however often the rows
// come. One clock reading a notice keeps a notice per row cheap.
#pragma once

#include <chrono>
#include <string>

class ProgressPace {
 public:
  // A notice of the run: true when it is to be shown now. The first notice
  // after Restart starts the run's clock.
  bool Due();
  // The run ended; the next notice starts another.
  void Restart() { m_running = false; }

  // Time since the run's first notice as "M:SS".
  std::string ElapsedText() const;

 private:
  bool m_running = false;
  bool m_shownOnce = false;
  std::chrono::steady_clock::time_point m_started;
  std::chrono::steady_clock::time_point m_lastShown;
};
