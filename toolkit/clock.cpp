/*
 * Gives one shared system clock and a 12-hour time format.
 */
#include "toolkit/clock.h"

namespace toolkit {

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

QString timeStamp(const QTime& time) {
  // Hours 0 and 12 both show as 12: 00:30 is 12:30 AM, and 13:05 is 01:05 PM.
  const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
  return QStringLiteral("%1:%2 %3")
      .arg(hour, 2, 10, QLatin1Char('0'))
      .arg(time.minute(), 2, 10, QLatin1Char('0'))
      .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace toolkit
