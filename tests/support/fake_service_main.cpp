// The fake statement service on its own, with a demo login, for trying the
// program by hand: fake_statement_service [port] [--masked] [--short]
// [--pages N] [--hang] [--damage cut|garbled|held]. Prints the top page address and the login.
#include "support/FakeStatementService.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Builds the demo login with two cards and six passages dated relative to the current month, so a
// recent search period finds rows.
FakeStatementService::Account demoAccount()
{
    FakeStatementService::Account a;
    a.userId = QStringLiteral("demo01");
    a.password = QStringLiteral("demopass");
    a.note = QStringLiteral("デモ");
    a.cards = {{QStringLiteral("1111222233334444"), QString()}, {QStringLiteral("5555666677778888"), QString()}};

    // Rows in this month and the two before it, so that any recent period
    // finds some, over several months.
    const QDate today = QDate::currentDate();
    // In each entry, monthsBack and day place it, cardIndex picks one of the two cards above,
    // before and discount give the tolls, and cls gives the vehicle class.
    const struct {
        int monthsBack, day;
        const char *vehicle, *in, *out;
        int before, discount, cardIndex;
        const char* cls;
    } demo[] = {
        {0, 1, "品川500あ1234", "東京", "横浜町田", 1320, 0, 0, "1"},
        {0, 2, "品川500あ1234", "横浜町田", "東京", 1320, 400, 0, "1"},
        {0, 3, "練馬100か5678", "浦和", "川口", 520, 0, 1, "2"},
        {1, 10, "品川500あ1234", "東京", "御殿場", 2570, 770, 0, "1"},
        {1, 11, "練馬100か5678", "三郷", "加平", 410, 0, 1, "2"},
        {2, 20, "品川500あ1234", "大井", "川崎浮島", 930, 0, 0, "1"},
    };
    for (const auto& d : demo) {
        // Day 1 of the current month moved back monthsBack months, then day-1 days forward: {1,
        // 10, ...} lands on the tenth of last month. No day exceeds 20, so each stays within its
        // month.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-d.monthsBack);
        FakeStatementService::Row r;
        r.vehicleNo = QString::fromUtf8(d.vehicle);
        r.cardNumber = a.cards[d.cardIndex].number;
        r.entryDate = first.addDays(d.day - 1);
        r.entryTime = QTime(8, 30);
        r.entryGate = QString::fromUtf8(d.in);
        r.exitDate = r.entryDate;
        r.exitTime = QTime(9, 15);
        r.exitGate = QString::fromUtf8(d.out);
        r.tollBeforeDiscount = d.before;
        r.etcDiscount = d.discount;
        // The paid toll is the difference, e.g. 2570 - 770 = 1800; the note is set only on
        // discounted rows.
        r.tollPaid = d.before - d.discount;
        r.vehicleClass = QString::fromUtf8(d.cls);
        r.note = d.discount ? QStringLiteral("深夜割引") : QString();
        a.rows.append(r);
    }
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    FakeStatementService service;
    quint16 port = 0;
    const QStringList args = app.arguments().mid(1);
    // Arguments may come in any order. A numeric one sets the port, the last one winning. Anything
    // else, including "0" or a value-taking flag given without its value, prints the usage and
    // exits with 2.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--masked"))
            service.setMaskCardNumbers(true);
        else if (a == QLatin1String("--short"))
            service.setShortLayout(true);
        else if (a == QLatin1String("--hang"))
            service.setTopPageHangs(true);
        else if (a == QLatin1String("--card-links"))
            service.setCardLinks(true);
        else if (a == QLatin1String("--damage") && i + 1 < args.size()) {
            using D = FakeStatementService::Damage;
            const QHash<QString, D> kinds{{QStringLiteral("cut"), D::Cut},
                                          {QStringLiteral("garbled"), D::Garbled},
                                          {QStringLiteral("held"), D::Held}};
            // An unknown kind maps to D::None.
            service.setDamagedResults(kinds.value(args[++i], D::None));
        } else if (a == QLatin1String("--pages") && i + 1 < args.size())
            service.setRowsPerPage(args[++i].toInt());
        else if (a.toUShort() > 0)
            port = a.toUShort();
        else {
            err << "usage: fake_statement_service [port] [--masked] [--short] [--card-links] [--pages N] [--hang]"
                   " [--damage cut|garbled|held]\n";
            return 2;
        }
    }

    // The account is added before start, so it is known before any request arrives.
    service.addAccount(demoAccount());
    if (!service.start(port)) {
        err << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // The address is printed only once start has succeeded.
    out << "top page: " << service.topUrl() << "\n"
        << "login:    demo01 / demopass\n";
    out.flush();
    // For each request, prints the method, the path, its nextfunc value and, when present, the
    // user, all taken from the newest entry in the service's request list.
    QObject::connect(&service, &FakeStatementService::requestReceived, &app,
                     [&](const QString& method, const QString& path) {
                         const auto r = service.requests().constLast();
                         out << method << ' ' << path << " nextfunc=" << r.value(QStringLiteral("nextfunc"))
                             << (r.user.isEmpty() ? QString() : QStringLiteral(" user=") + r.user) << "\n";
                         out.flush();
                     });
    // The event loop serves requests until the process is stopped.
    return app.exec();
}
