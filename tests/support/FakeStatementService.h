// A stand-in for the ETC usage-statement web service, served on 127.0.0.1
// for the tests: top page, login, search criteria, search form, result pages
// by month and page, logout. The pages carry the element ids, input names,
// classes and page scripts the fetch relies on; their scripts post forms
// like the real site, so a real browser can walk them.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QTcpServer;
class QTcpSocket;

class FakeStatementService : public QObject {
    Q_OBJECT
public:
    // Function codes of the service's pages ("nextfunc" of a request).
    static constexpr const char* kFuncLogin = "1013000000";
    static constexpr const char* kFuncCriteria = "1014000000";
    static constexpr const char* kFuncSearchForm = "1015000000";
    static constexpr const char* kFuncResult = "1016000000";
    static constexpr const char* kFuncLogout = "1021000000";

    struct Card {
        QString number;  // the full card number
        QString label;   // as the page shows it; empty: the number, masked after setMaskCardNumbers(true)
    };

    // One toll passage of a statement.
    struct Row {
        QString vehicleNo;
        QString cardNumber;
        QDate entryDate;  // invalid: the cell stays empty
        QTime entryTime;
        QString entryGate;
        QDate exitDate;
        QTime exitTime;
        QString exitGate;
        int tollBeforeDiscount = 0;
        int etcDiscount = 0;
        int tollPaid = 0;
        // Three more amounts that only the full layout shows.
        std::array<int, 3> otherAmounts{};
        QString vehicleClass;  // code as shown, "1" to "5"
        QString remark;        // full layout only
        QString note;          // note explanation, the record's closing cell
    };

    struct Account {
        QString userId;
        QString password;  // any other password is refused
        QString note;
        QList<Card> cards;
        QList<Row> rows;
    };

    // One request as it reached the service.
    struct Request {
        QString method;  // "GET", "POST"
        QString path;
        QList<QPair<QString, QString>> fields;  // query items, then form fields
        QString user;    // user of the session the request carried, or empty

        QString value(const QString& name) const;  // first value, or empty
        QStringList values(const QString& name) const;
        bool has(const QString& name) const;
    };

    explicit FakeStatementService(QObject* parent = nullptr);
    ~FakeStatementService() override;

    // Listens on 127.0.0.1 only; port 0 takes an ephemeral port.
    bool start(quint16 port = 0);
    // Closes every connection, held ones included.
    void stop();
    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const;   // http://127.0.0.1:<port>
    // The top page; the never-answering one after setTopPageHangs(true).
    QString topUrl() const;
    QString loginUrl() const;

    void addAccount(const Account& account);
    void setAccounts(const QList<Account>& accounts);
    const QList<Account>& accounts() const { return accounts_; }

    // Variants.
    // Largest number of rows on one result page; a posted "hyojiCnt" that is
    // smaller wins. More rows than this in a month give next-page links.
    void setRowsPerPage(int rows) { rowsPerPage_ = rows > 0 ? rows : 1; }
    int rowsPerPage() const { return rowsPerPage_; }
    // Card labels as "1234********5678" instead of the full number.
    void setMaskCardNumbers(bool on) { maskCards_ = on; }
    // Months ("yyyymm") whose result page is an error page.
    void setErrorMonths(const QStringList& months) { errorMonths_ = months; }
    // The short layout: the criteria page offers "hyojiKbn", the search form
    // has no "hyojiCnt", and rows lack the three other amounts and the remark.
    void setShortLayout(bool on) { shortLayout_ = on; }
    // The search form offers the all-cards on and off links.
    void setCardLinks(bool on) { cardLinks_ = on; }
    // topUrl() answers never: the request is held until stop().
    void setTopPageHangs(bool on) { topHangs_ = on; }
    // Result pages that come back damaged though whole at the HTTP level:
    // Cut ends the page inside its statement table, after `share` of the
    // table's bytes (of the page's, when it has no table); Garbled scrambles
    // every byte of the body; Held never answers (the request is held until
    // stop()). Only the pages of that user (empty: every user) and that page
    // number of each month (0: every page).
    enum class Damage { None, Cut, Garbled, Held };
    void setDamagedResults(Damage damage, const QString& userId = QString(), int pageNo = 0, double share = 0.5)
    {
        damage_ = {damage, userId, pageNo, share};
    }

    QList<Request> requests() const { return log_; }
    // The requests for one page ("nextfunc"), in order.
    QList<Request> requestsFor(const QString& nextfunc) const;
    void clearRequests() { log_.clear(); }
    // Requests that are held without an answer right now.
    int heldRequests() const;
    // Signed-in sessions right now.
    int sessionCount() const { return int(sessions_.size()); }

    // Masked form of a card number: first four and last four digits.
    static QString maskedNumber(const QString& number);
    // The value of a card's check box; its right-hand part is the number.
    static QString cardBoxValue(int index, const QString& number);

signals:
    // Every request, after it was logged (held ones included).
    void requestReceived(const QString& method, const QString& path);

private:
    struct Search {
        QDate from;
        QDate to;
        QString vehicleNo;  // empty: every vehicle
        QStringList cards;  // card numbers ticked
        int pageSize = 100;
    };
    // What the site remembers of a user between logins.
    struct Criteria {
        QString sokoKbn = QStringLiteral("0");
        QString hyojiKbn = QStringLiteral("1");
        QStringList tickedCards;  // numbers ticked at the last search
    };
    struct Session {
        QString user;
        bool searched = false;
        Search search;
    };
    struct Reply {
        QByteArray html;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool held = false;  // no answer: sent on to the never-answering server
    };
    struct Damaged {
        Damage damage = Damage::None;
        QString user;
        int pageNo = 0;
        double share = 0.5;
    };

    QHttpServerResponse handle(const QHttpServerRequest& request);
    Reply dispatch(const Request& req, const QString& sessionId);
    Reply loginAttempt(const Request& req);
    Reply resultPage(Session& s, const Account& account, const QString& month, int pageNo);
    Reply damaged(Reply reply, const QString& user, int pageNo) const;

    QString topPage() const;
    QString loginPage(const QString& error) const;
    QString menuPage(const Account& account) const;
    QString criteriaPage(const Criteria& c) const;
    QString searchFormPage(const Criteria& c, const Account& account) const;
    QString errorPage(const QString& message, bool signedIn) const;
    QString logoutPage() const;
    QString rowHtml(const Row& row, const Account& account) const;
    QString cardLabel(const Account& account, const QString& number) const;
    const Account* account(const QString& userId) const;
    QString script(const QString& function, const QString& nextfunc,
                   const QString& extra = QString()) const;

    void onHangConnection();
    void log(Request req);

    std::unique_ptr<QHttpServer> http_;
    quint16 port_ = 0;
    QTcpServer* hangServer_ = nullptr;
    QList<QPointer<QTcpSocket>> held_;

    QList<Account> accounts_;
    QHash<QString, Session> sessions_;  // by cookie value
    QHash<QString, Criteria> criteria_; // by user
    QList<Request> log_;
    int rowsPerPage_ = 100;
    bool maskCards_ = false;
    QStringList errorMonths_;
    bool shortLayout_ = false;
    bool cardLinks_ = false;
    bool topHangs_ = false;
    Damaged damage_;
};
