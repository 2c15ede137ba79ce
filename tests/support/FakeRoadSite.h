// A road-information site on 127.0.0.1 for the road-site collector: a road
// list page and one page per road listing its toll gates. Pages are UTF-8
// with a byte-order mark, spread over lines and tabs like a real site's.
// A road's page may be left unanswered, and the whole site may be a socket
// that never answers.
#pragma once

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>
#include <vector>

class FakeRoadSite {
public:
    struct Road {
        QString code;
        QString name;
        QList<QPair<QString, QString>> gates;  // code, name
    };
    QList<Road> roads;
    QSet<QString> silentRoads;  // road codes whose page never answers
    QStringList extraListLinks; // more links on the list page

    bool start()
    {
        http_ = std::make_unique<QHttpServer>();
        http_->setMissingHandler([this](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
            serve(r, std::move(responder));
        });
        port_ = http_->listen(QHostAddress(QHostAddress::LocalHost), 0);
        return port_ != 0;
    }
    QString listUrl() const { return QStringLiteral("http://127.0.0.1:%1/dp/list?root=s").arg(port_); }

    // A site that takes connections and never says a word.
    bool startSilent()
    {
        silent_ = std::make_unique<QTcpServer>();
        QObject::connect(silent_.get(), &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = silent_->nextPendingConnection())
                held_.append(s);
        });
        return silent_->listen(QHostAddress(QHostAddress::LocalHost), 0);
    }
    QString silentUrl() const { return QStringLiteral("http://127.0.0.1:%1/dp/list?root=s").arg(silent_->serverPort()); }

private:
    static QByteArray page(const QString& body)
    {
        return QByteArray("\xEF\xBB\xBF") + (QStringLiteral("<html>\r\n<body>\n\t<ul>\n") + body
                                           + QStringLiteral("\t</ul>\r\n</body>\n</html>\n")).toUtf8();
    }
    static QString item(const QString& href, const QString& text)
    {
        return QStringLiteral("\t\t<li>  <a href=\"%1\">%2</a>\t</li>\r\n").arg(href, text);
    }

    void serve(const QHttpServerRequest& r, QHttpServerResponder&& responder)
    {
        const QString path = r.url().path();
        const QUrlQuery query(r.url());
        if (path == QLatin1String("/dp/list")) {
            QString body;
            for (const Road& road : std::as_const(roads))
                body += item(QStringLiteral("/dp/road?root=s&roadcd=") + road.code, road.name);
            for (const QString& l : std::as_const(extraListLinks))
                body += l;
            responder.write(page(body), "text/html; charset=utf-8");
            return;
        }
        if (path == QLatin1String("/dp/road")) {
            const QString code = query.queryItemValue(QStringLiteral("roadcd"));
            if (silentRoads.contains(code)) {
                waiting_.push_back(std::move(responder));
                return;
            }
            for (const Road& road : std::as_const(roads)) {
                if (road.code != code)
                    continue;
                QString body = item(QStringLiteral("/dp/list?root=s"), QStringLiteral("戻る"));
                for (const auto& g : road.gates)
                    body += item(QStringLiteral("/dp/ic?root=s&placecode=") + g.first, g.second);
                responder.write(page(body), "text/html; charset=utf-8");
                return;
            }
        }
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    }

    std::unique_ptr<QHttpServer> http_;
    quint16 port_ = 0;
    std::vector<QHttpServerResponder> waiting_;
    std::unique_ptr<QTcpServer> silent_;
    QList<QTcpSocket*> held_;
};
