#pragma once

#include <QString>
#include <QTime>

namespace toolkit {

// The time of day, behind an interface so that tests can set it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QTime currentTime() const = 0;
};

// The system's clock.
class SystemClock : public Clock {
 public:
  QTime currentTime() const override { return QTime::currentTime(); }
};

// Returns the one system clock of the program.
const Clock& systemClock();

// Writes a time as "hh:mm AM/PM": the hour on the 12-hour clock with two digits, a colon,
// the minutes with two digits, a space and AM or PM ("09:05 PM").
QString timeStamp(const QTime& time);

}  // namespace toolkit
