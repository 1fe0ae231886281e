// Local date and time as file names and log lines carry them.
#pragma once
#include <ctime>
#include <string>

struct LocalTime {
  int year, month, day, hour, minute, second;
};

LocalTime localTimeNow();
LocalTime localTimeOf(std::time_t t);

// "20261213-143005": year, month, day, "-", hour, minute, second.
std::string fileDateStamp(const LocalTime& t);
// "[2026/12/13 14:30:05] "
std::string logLineStamp(const LocalTime& t);
