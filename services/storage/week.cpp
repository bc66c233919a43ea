#include "services/storage/store.h"

namespace ruvo::storage {

int64_t WeekStart(int64_t unixSeconds) {
  constexpr int64_t kDay = 86400;
  int64_t days = unixSeconds / kDay;
  if (unixSeconds % kDay < 0) --days;  // floor, for times before 1970
  // 1970-01-01 was a Thursday: three days after a Monday.
  int64_t sinceMonday = (days + 3) % 7;
  if (sinceMonday < 0) sinceMonday += 7;
  return (days - sinceMonday) * kDay;
}

}  // namespace ruvo::storage
