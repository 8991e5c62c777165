#pragma once

#include "toolkit/clock.h"

namespace testsupport {

// A clock that shows whatever time the test sets.
class FixedClock : public toolkit::Clock {
 public:
  QTime currentTime() const override { return time; }
  QTime time = QTime(21, 5);
};

}  // namespace testsupport
