/*
 * Converts a time_t to local calendar fields with localtime_r and prints them in the two
 * fixed-width stamp layouts.
 */
#include "common/datestamp.hpp"

#include <cstdio>

LocalTime localTimeOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // struct tm counts years from 1900 and months from 0, hence the offsets: tm_year 126 and tm_mon
  // 11 give 2026 and 12.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalTime localTimeNow() { return localTimeOf(std::time(nullptr)); }

std::string fileDateStamp(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

std::string logLineStamp(const LocalTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "[%04d/%02d/%02d %02d:%02d:%02d] ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}
