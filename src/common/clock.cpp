/*
 * The real clock over std::chrono, plus the process-wide clock pointer that processClock hands
 * out; setProcessClock swaps it, and a null pointer puts the system clock back.
 */
#include "common/clock.hpp"

#include <chrono>
#include <thread>

int32_t SystemClock::millis() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  // Masking to 31 bits keeps the count non-negative; it wraps to 0 after 2^31 − 1 ms, which
  // clockDiff allows for.
  return static_cast<int32_t>(ms & 0x7fffffff);
}

void SystemClock::sleepMillis(int ms) {
  // A zero or negative wait returns at once.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t SystemClock::unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {
SystemClock systemClock;
Clock* current = &systemClock;
}  // namespace

Clock& processClock() { return *current; }
void setProcessClock(Clock* clock) { current = clock ? clock : &systemClock; }
