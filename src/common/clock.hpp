// Where time comes from. Game code counts frames; only the pacer, the session time-outs and
// the logs read a clock, always through this interface so tests can drive time by hand.
#pragma once
#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds as a non-negative 31-bit count; take differences in signed 32-bit arithmetic.
  virtual int32_t millis() = 0;
  // Sleeps about ms milliseconds (a manual clock just advances).
  virtual void sleepMillis(int ms) = 0;
  // Seconds since the Unix epoch, for wall-clock stamps.
  virtual int64_t unixSeconds() = 0;
};

// The real clock: a monotonic millisecond count and real sleeps.
class SystemClock final : public Clock {
 public:
  int32_t millis() override;
  void sleepMillis(int ms) override;
  int64_t unixSeconds() override;
};

// A clock that only moves when told to; sleeping advances it by the time slept.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int32_t start = 1000) : now_(start) {}
  int32_t millis() override { return now_; }
  void sleepMillis(int ms) override { advance(ms); sleeps_ += 1; }
  int64_t unixSeconds() override { return unix_ + now_ / 1000; }
  // Wraps from 2^31 − 1 to 0 as the real clock does.
  void advance(int ms) { now_ = static_cast<int32_t>((static_cast<uint32_t>(now_) + static_cast<uint32_t>(ms)) & 0x7fffffffu); }
  void setUnixBase(int64_t s) { unix_ = s; }
  int sleeps() const { return sleeps_; }

 private:
  int32_t now_;
  int64_t unix_ = 1'800'000'000;
  int sleeps_ = 0;
};

// The process clock used by the programs; SystemClock unless a test installs another.
Clock& processClock();
void setProcessClock(Clock* clock);  // nullptr restores the system clock
