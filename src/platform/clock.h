#pragma once
// The local date and time of the phone.
namespace fc {

struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalDateTime LocalNow();  // advances with the virtual clock from the run's start time

}  // namespace fc
