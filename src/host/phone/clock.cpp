// The local date and time of the phone (platform/clock.h) on the virtual clock.
// Stands in for the phone's wall clock: the run's start time (a host setting) plus the virtual
// time elapsed, so every run of a script sees the same times. Limits: no time zones or daylight
// saving changes; whole seconds. Depends on the running Host.
#include "platform/clock.h"

#include <chrono>
#include <cmath>

#include "host/loop/host.h"

namespace fc {

namespace {

using namespace std::chrono;

// Out-of-range fields of the start (a 13th month, a 32nd day, 75 seconds) carry over.
sys_seconds toTimePoint(const LocalDateTime& t) {
  year_month month = year{t.year} / January + months{t.month - 1};
  return sys_days{month / 1} + days{t.day - 1} + hours{t.hour} + minutes{t.minute} + seconds{t.second};
}

LocalDateTime fromTimePoint(sys_seconds point) {
  auto day = floor<days>(point);
  year_month_day date{day};
  hh_mm_ss time{point - day};
  return {int(date.year()),          int(unsigned(date.month())), int(unsigned(date.day())),
          int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count())};
}

}  // namespace

LocalDateTime LocalNow() {
  auto& host = host::Host::current();
  auto elapsed = seconds{static_cast<long long>(std::floor(host.time()))};
  return fromTimePoint(toTimePoint(host.config().clockStart) + elapsed);
}

}  // namespace fc
