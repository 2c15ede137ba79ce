// Helpers shared by the tests: readable failure output for Qt types.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstring>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "hex:" << b.toHex(' ').toStdString(); }
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << ',' << p.y(); }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << 'x' << s.height(); }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[';
    for (const auto& s : l) { PrintTo(s, os); *os << ','; }
    *os << ']';
}
QT_END_NAMESPACE

// UTF-8 source text as QString.
inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The system's text for an error number, as messages give it after their
// own words.
inline QString SystemErrorText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Lets the windows' layouts take their new sizes: each nested layout asks
// its parent's in an event of its own.
inline void SettleLayouts()
{
    for (int depth = 0; depth < 12; ++depth)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}
