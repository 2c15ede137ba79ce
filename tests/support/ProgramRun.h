// The program started as a process of its own, while this process goes on
// serving events (the fake statement service answers from its event loop).
#pragma once

#include "core/text/Sjis.h"
#include "support/FakeStatementService.h"
#include "support/RunLogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

// Starts the program with ARGS; false when it did not start.
inline bool StartProgram(QProcess& p, const QProcessEnvironment& env, const QStringList& args)
{
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(TOLVEX_EXE), args);
    return p.waitForStarted(10000);
}

// Waits for a started program while serving events: its exit status, -1
// when it did not end in two minutes (it is killed), -2 when it crashed.
inline int FinishProgram(QProcess& p)
{
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

// The exit status of a whole run; -1 when it did not start or end in time.
inline int RunProgram(const QProcessEnvironment& env, const QStringList& args)
{
    QProcess p;
    return StartProgram(p, env, args) ? FinishProgram(p) : -1;
}

// One toll passage of a day as the fake service lists it: in twenty minutes
// before `exit`, ordinary class, no discount.
inline FakeStatementService::Row TollPassage(const QString& car, const QString& card, const QDate& day,
                                             const QTime& exit, const QString& in, const QString& out, int toll)
{
    FakeStatementService::Row r;
    r.vehicleNo = car;
    r.cardNumber = card;
    r.entryDate = day;
    r.entryTime = exit.addSecs(-1200);
    r.entryGate = in;
    r.exitDate = day;
    r.exitTime = exit;
    r.exitGate = out;
    r.tollBeforeDiscount = toll;
    r.tollPaid = toll;
    r.vehicleClass = QStringLiteral("1");
    return r;
}

// The login "user01" (password "pw 1") with two cards and three passages in
// March 2024: two of car 1234 on the 1st, one of car 56 on the 3rd.
inline FakeStatementService::Account MarchAccount()
{
    FakeStatementService::Account a;
    a.userId = QStringLiteral("user01");
    a.password = QStringLiteral("pw 1");
    a.cards = {{QStringLiteral("1234567890125678"), QString()}, {QStringLiteral("9876543210984321"), QString()}};
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    a.rows << TollPassage(u("1234"), u("1234567890125678"), QDate(2024, 3, 1), QTime(9, 5), u("東京"), u("横浜青葉"), 1320)
           << TollPassage(u("1234"), u("1234567890125678"), QDate(2024, 3, 1), QTime(18, 30), u("横浜青葉"), u("東京"), 1320)
           << TollPassage(u("56"), u("9876543210984321"), QDate(2024, 3, 3), QTime(10, 0), u("浦和本線"), u("川口"), 620);
    return a;
}

// The login "user01" (password "pw 1") with CARDS cards and ROWS passages in
// March 2024, spread over the cards and days: a fetch whose storing takes a
// while.
inline FakeStatementService::Account ManyCardsAccount(int cards, int rows)
{
    FakeStatementService::Account a;
    a.userId = QStringLiteral("user01");
    a.password = QStringLiteral("pw 1");
    for (int c = 0; c < cards; ++c)
        a.cards << FakeStatementService::Card{QStringLiteral("4%1").arg(c, 15, 10, QLatin1Char('0')), QString()};
    for (int i = 0; i < rows; ++i) {
        const int c = i % cards, n = i / cards;
        a.rows << TollPassage(QString::number(100 + c), a.cards[c].number, QDate(2024, 3, 1 + n % 31),
                              QTime(6, 0).addSecs(60 * (n / 31)), QStringLiteral("東京"), QStringLiteral("横浜青葉"),
                              500 + i % 1000);
    }
    return a;
}
