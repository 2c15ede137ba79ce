/*
 * Keeps one process-wide replaceable time source: Now calls it when one is set, otherwise the
 * system clock, and SetFixed, SetSource and Reset swap it.
 */
#include "core/base/Clock.h"

namespace {
std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

namespace Clock {

QDateTime Now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

void SetFixed(const QDateTime& t)
{
    source() = [t] { return t; };
}

void SetSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

void Reset()
{
    source() = nullptr;
}

} // namespace Clock
