// The program's "now". Everything that asks for today's date or the time
// asks here, so that tests can fix the clock.
#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

namespace Clock {

// Local date and time.
QDateTime Now();
QDate Today();

// Tests: fix the clock at t, or let it follow a function; Reset goes back to
// the system clock.
void SetFixed(const QDateTime& t);
void SetSource(std::function<QDateTime()> source);
void Reset();

// Fixes the clock for one scope.
class Fixed {
public:
    explicit Fixed(const QDateTime& t) { SetFixed(t); }
    explicit Fixed(const QDate& d) { SetFixed(QDateTime(d, QTime(12, 0))); }
    ~Fixed() { Reset(); }
    Fixed(const Fixed&) = delete;
    Fixed& operator=(const Fixed&) = delete;
};

} // namespace Clock
