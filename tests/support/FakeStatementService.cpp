/*
 * Serves an imitation of a toll-statement web site over HTTP on 127.0.0.1. It offers a top page, a
 * login form, a menu, a criteria page, a search form and a paged monthly result table, and every
 * page carries a small script library whose functions post the page's form. handle parses each
 * request into a Request, attaches the user of the session cookie and appends it to the log, then
 * lets dispatch route on the nextfunc field. Sessions are keyed by a random cookie value, and
 * criteria are kept per user until stop. Member switches shape the pages, make chosen months fail,
 * or damage a result reply by cutting it, scrambling it, or redirecting it to a second socket
 * server that reads the request line and never answers.
 */
#include "support/FakeStatementService.h"

#include <QHostAddress>
#include <QMetaEnum>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>

namespace {

// Name of the session cookie: handle reads it, loginAttempt sets it and logout clears it.
const char* kCookie = "ETCSESSION";

// The site's own page scripts. Every link of the pages calls one of them;
// they post the page's form (or open an address) the way the site does.
const char* kPageScript = R"JS(
function tvForm() {
  var f = document.forms['mainForm'];
  if (!f) {
    f = document.createElement('form');
    f.name = 'mainForm';
    document.body.appendChild(f);
  }
  return f;
}
function submitPage(url) {
  var f = tvForm();
  f.method = 'post';
  f.action = url;
  f.submit();
}
function submitSave(url) { submitPage(url); }
function submitKensaku(url) { submitPage(url); }
function submitLogin(url) {
  var ids = ['risLoginId', 'risPassword'];
  for (var i = 0; i < ids.length; i++) {
    var e = document.getElementById(ids[i]);
    if (e) e.value = e.value || e.innerText;
  }
  submitPage(url);
}
function goPage(url) { location.href = url; }
function tvTick(name, on) {
  var boxes = document.getElementsByName(name);
  for (var i = 0; i < boxes.length; i++) boxes[i].checked = on;
}
function allSelected(name) { tvTick(name, true); }
function allUnSelected(name) { tvTick(name, false); }
)JS";

QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

QString page(const QString& title, const QString& body)
{
    // Every page gets the same head, the script library and the header div. Only the title is
    // escaped here, so callers must escape anything they put into body.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">\n<title>")
           + esc(title) + QStringLiteral("</title>\n<script>") + QString::fromUtf8(kPageScript)
           + QStringLiteral("</script>\n</head>\n<body>\n<div class=\"header\">ETC利用照会サービス</div>\n")
           + body + QStringLiteral("</body>\n</html>\n");
}

// An anchor that runs a page script, as the site writes them.
QString scriptLink(const QString& call, const QString& text)
{
    // The call is escaped because it sits inside an attribute: the '&' of a query such as
    // funccode=A&nextfunc=B becomes &amp;, which the browser turns back into '&' when it reads the
    // attribute.
    return QStringLiteral("<a href=\"javascript:void(0)\" onclick=\"%1\">%2</a>\n").arg(esc(call), esc(text));
}

// Form or query fields: '+' is a blank, the rest percent-encoded UTF-8.
QList<QPair<QString, QString>> parseFields(const QByteArray& data)
{
    QList<QPair<QString, QString>> out;
    // Empty parts from "&&" or a trailing '&' are skipped, and a part without '=' becomes a key
    // with an empty value. '+' is replaced before percent-decoding, so %2B still decodes to a
    // literal plus. For example, "a=1+2&&b" gives (a, "1 2") and (b, "").
    for (QByteArray part : data.split('&')) {
        if (part.isEmpty())
            continue;
        part.replace('+', ' ');
        const int eq = part.indexOf('=');
        const QByteArray k = eq < 0 ? part : part.left(eq);
        const QByteArray v = eq < 0 ? QByteArray() : part.mid(eq + 1);
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

QString amount(int v)
{
    // Commas are inserted from the right in steps of three, and the loop stops before index 0, so
    // 999 gets none and 1234567 becomes 1,234,567. The sign is put back afterwards: -1500 gives
    // -1,500.
    QString digits = QString::number(qAbs(v));
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

QString monthKey(const QDate& d)
{
    // Keys have a fixed width, so comparing them as strings orders them the same way as the months
    // they stand for; resultPage relies on this.
    return d.toString(QStringLiteral("yyyyMM"));
}

QString withoutBlanks(QString s)
{
    // Removes both ASCII spaces and the ideographic space U+3000. It is applied to the searched
    // number and to each row's number, so "品川 300" and "品川300" compare equal.
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x3000));
    return s;
}

QString options(const QStringList& values, const QStringList& texts, const QString& selected)
{
    QString out;
    // values and texts are paired by index, so texts needs at least as many entries as values.
    // Values are inserted without escaping, and only the option equal to selected is marked.
    for (int i = 0; i < values.size(); ++i)
        out += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                   .arg(values[i], values[i] == selected ? QStringLiteral(" selected") : QString(), esc(texts[i]));
    return out;
}

QString numberSelect(const QString& id, int first, int last, int width)
{
    QStringList v;
    // Values are zero-padded to width: first 1, last 12 and width 2 give 01 to 12.
    for (int n = first; n <= last; ++n)
        v << QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    // With nothing selected, a browser submits the first option unless a test changes it.
    return QStringLiteral("<select id=\"%1\" name=\"%1\">%2</select>").arg(id, options(v, v, QString()));
}

QString radio(const QString& name, const QString& value, bool checked, const QString& text)
{
    return QStringLiteral("<input type=\"radio\" name=\"%1\" value=\"%2\"%3>%4\n")
        .arg(name, value, checked ? QStringLiteral(" checked") : QString(), esc(text));
}

} // namespace

// The first field with that name wins, which lets query fields shadow body fields. A missing field
// and an empty field both give an empty string; has tells them apart.
QString FakeStatementService::Request::value(const QString& name) const
{
    for (const auto& f : fields)
        if (f.first == name)
            return f.second;
    return {};
}

// Collects every occurrence in arrival order, as repeated checkbox fields need.
QStringList FakeStatementService::Request::values(const QString& name) const
{
    QStringList out;
    for (const auto& f : fields)
        if (f.first == name)
            out << f.second;
    return out;
}

bool FakeStatementService::Request::has(const QString& name) const
{
    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
}

FakeStatementService::FakeStatementService(QObject* parent)
    : QObject(parent)
{
}

FakeStatementService::~FakeStatementService()
{
    // Stopping here aborts held sockets and closes both servers before the object goes away.
    stop();
}

bool FakeStatementService::start(quint16 port)
{
    // Calling stop first makes a restart drop old sessions, criteria and held sockets.
    stop();
    http_ = std::make_unique<QHttpServer>();
    auto handler = [this](const QHttpServerRequest& r) { return handle(r); };
    // Only these three paths reach handle, which serves the top page for anything other than
    // /etc/R.
    http_->route(QStringLiteral("/"), handler);
    http_->route(QStringLiteral("/etc/top"), handler);
    http_->route(QStringLiteral("/etc/R"), handler);
    // Requests to unknown paths are still logged, with method, path and query fields but no body
    // fields, before the 404 is sent.
    http_->setMissingHandler([this](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
        log(Request{QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(r.method()))).toUpper(),
                    r.url().path(), parseFields(r.url().query(QUrl::FullyEncoded).toUtf8()), QString()});
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    });
    // Port 0 lets the system choose a free port. A failed listen returns 0, which isListening
    // reports as not started.
    port_ = http_->listen(QHostAddress(QHostAddress::LocalHost), port);
    if (port_ == 0) {
        http_.reset();
        return false;
    }

    // The never-answering top page lives on a plain socket server, so that
    // its requests can be held without touching the real one.
    hangServer_ = new QTcpServer(this);
    connect(hangServer_, &QTcpServer::newConnection, this, &FakeStatementService::onHangConnection);
    if (!hangServer_->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        // If the second server cannot listen, the HTTP server is torn down as well, so port_ reads
        // 0 again.
        stop();
        return false;
    }
    return true;
}

void FakeStatementService::stop()
{
    // Held sockets are aborted before their server is deleted, because a socket from
    // nextPendingConnection is a child of the server that made it.
    for (const auto& s : std::as_const(held_))
        if (s)
            s->abort();
    held_.clear();
    delete hangServer_;
    hangServer_ = nullptr;
    http_.reset();
    port_ = 0;
    // Sessions and criteria are dropped, while accounts_ and the request log are kept.
    sessions_.clear();
    criteria_.clear();
}

bool FakeStatementService::isListening() const
{
    return port_ != 0;
}

quint16 FakeStatementService::port() const
{
    return port_;
}

QString FakeStatementService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString FakeStatementService::topUrl() const
{
    // With topHangs_ set, the first page load goes to the socket server that never answers, so the
    // browser's load never finishes.
    if (topHangs_ && hangServer_)
        return QStringLiteral("http://127.0.0.1:%1/etc/top").arg(hangServer_->serverPort());
    return baseUrl() + QStringLiteral("/etc/top");
}

QString FakeStatementService::loginUrl() const
{
    // The login address uses the login function code for both funccode and nextfunc.
    return baseUrl() + QStringLiteral("/etc/R?funccode=%1&nextfunc=%1").arg(QLatin1String(kFuncLogin));
}

void FakeStatementService::addAccount(const Account& account)
{
    accounts_.append(account);
}

void FakeStatementService::setAccounts(const QList<Account>& accounts)
{
    accounts_ = accounts;
}

// Matches nextfunc from the query or from the body. Requests without it, such as top-page loads
// and held follow-ups, are left out.
QList<FakeStatementService::Request> FakeStatementService::requestsFor(const QString& nextfunc) const
{
    QList<Request> out;
    for (const auto& r : log_)
        if (r.value(QStringLiteral("nextfunc")) == nextfunc)
            out.append(r);
    return out;
}

int FakeStatementService::heldRequests() const
{
    // Counts only sockets that are still connected and have sent a full request line; a connection
    // that sent nothing yet, or has closed, is not counted.
    return int(std::count_if(held_.begin(), held_.end(), [](const auto& s) {
        return s && s->state() == QAbstractSocket::ConnectedState && s->property("tvRequest").toBool();
    }));
}

QString FakeStatementService::maskedNumber(const QString& number)
{
    // Numbers of eight characters or fewer are shown in full. A 16-digit number keeps its first
    // and last four digits with eight asterisks between them.
    if (number.size() <= 8)
        return number;
    return number.left(4) + QString(number.size() - 8, QLatin1Char('*')) + number.right(4);
}

QString FakeStatementService::cardBoxValue(int index, const QString& number)
{
    // The 1-based index is padded to four digits and followed by the number: index 0 and number
    // 1234 give 00011234. dispatch recomputes these values to tell which cards were ticked.
    return QStringLiteral("%1%2").arg(index + 1, 4, 10, QLatin1Char('0')).arg(number);
}

void FakeStatementService::log(Request req)
{
    // method and path are copied before req is moved into the log, so the signal can still carry
    // them.
    const QString method = req.method, path = req.path;
    log_.append(std::move(req));
    emit requestReceived(method, path);
}

void FakeStatementService::onHangConnection()
{
    // Drains every pending connection. Each socket is kept in held_ and never written to.
    while (QTcpSocket* s = hangServer_->nextPendingConnection()) {
        held_.append(s);
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            // Log the request line once; the answer never comes.
            QByteArray buffer = s->property("tvBuffer").toByteArray() + s->readAll();
            if (s->property("tvRequest").toBool())
                return;
            const int eol = buffer.indexOf("\r\n");
            if (eol < 0) {
                s->setProperty("tvBuffer", buffer);
                return;
            }
            s->setProperty("tvRequest", true);
            // A line such as "GET /etc/R?held=1 HTTP/1.1" gives method GET, path /etc/R and the
            // field held=1. On a short line, value() yields empty parts instead of failing.
            const QList<QByteArray> parts = buffer.left(eol).split(' ');
            const QUrl url(QString::fromLatin1(parts.value(1)));
            log(Request{QString::fromLatin1(parts.value(0)), url.path(),
                        parseFields(url.query(QUrl::FullyEncoded).toUtf8()), QString()});
        });
    }
}

QHttpServerResponse FakeStatementService::handle(const QHttpServerRequest& request)
{
    Request req;
    // The method is the upper-cased enum key, for example Post becomes "POST", which is what
    // dispatch compares against.
    req.method = QString::fromLatin1(
                     QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method())))
                     .toUpper();
    req.path = request.url().path();
    req.fields = parseFields(request.url().query(QUrl::FullyEncoded).toUtf8());
    // Body fields are appended after query fields. Because Request::value returns the first match,
    // a nextfunc in a script's URL wins over one in the posted form.
    if (request.method() == QHttpServerRequest::Method::Post)
        req.fields += parseFields(request.body());

    QString sessionId;
    for (const auto& h : request.headers()) {
        if (h.first.compare("cookie", Qt::CaseInsensitive) != 0)
            continue;
        // If the session cookie appears more than once, the last one wins. Without it, sessionId
        // stays empty, which matches no session because only loginAttempt inserts sessions, under
        // random hex ids.
        for (const QByteArray& c : h.second.split(';')) {
            const QByteArray t = c.trimmed();
            if (t.startsWith(QByteArray(kCookie) + '='))
                sessionId = QString::fromLatin1(t.mid(int(qstrlen(kCookie)) + 1));
        }
    }
    if (sessions_.contains(sessionId))
        req.user = sessions_.value(sessionId).user;
    // The request is logged before it is dispatched, so rejected and held requests appear in the
    // log as well.
    log(req);

    Reply reply;
    if (req.path == QLatin1String("/etc/R"))
        reply = dispatch(req, sessionId);
    else
        reply.html = topPage().toUtf8();

    // The follow-up request to the socket server is logged by onHangConnection and then hangs,
    // which is what heldRequests counts.
    if (reply.held && hangServer_) {
        // The browser follows the redirect to a server that never answers.
        QHttpServerResponse moved(QHttpServerResponse::StatusCode::Found);
        moved.addHeader(QByteArrayLiteral("Location"),
                        QStringLiteral("http://127.0.0.1:%1/etc/R?held=1").arg(hangServer_->serverPort()).toLatin1());
        return moved;
    }
    // Every HTML reply is marked no-store, and the reply's own headers, such as Set-Cookie, are
    // added after it.
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=UTF-8"), reply.html);
    response.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    for (const auto& h : std::as_const(reply.headers))
        response.addHeader(h.first, h.second);
    return response;
}

FakeStatementService::Reply FakeStatementService::dispatch(const Request& req, const QString& sessionId)
{
    const QString next = req.value(QStringLiteral("nextfunc"));
    // Login is handled before the session lookup, so it works without a cookie.
    if (next == QLatin1String(kFuncLogin)) {
        // A GET, or a POST without risLoginId, shows an empty login form without an error.
        if (req.method == QLatin1String("POST") && req.has(QStringLiteral("risLoginId")))
            return loginAttempt(req);
        return Reply{loginPage(QString()).toUtf8(), {}};
    }

    auto it = sessions_.find(sessionId);
    // A session whose account has since been removed is treated the same as a missing or expired
    // session.
    const Account* acc = it == sessions_.end() ? nullptr : account(it->user);
    if (!acc)
        return Reply{errorPage(QStringLiteral("セッションの有効期限が切れました。再度ログインしてください。"), false).toUtf8(), {}};
    Session& s = *it;
    // operator[] creates default criteria the first time a user gets here. They are shared by
    // every session of that user and survive logout.
    Criteria& crit = criteria_[acc->userId];

    if (next == QLatin1String(kFuncLogout)) {
        // The iterator is invalid after erase, so nothing below may use s. The cookie is cleared
        // with Max-Age=0.
        sessions_.erase(it);
        return Reply{logoutPage().toUtf8(),
                     {{QByteArrayLiteral("Set-Cookie"), QByteArray(kCookie) + "=; Path=/; Max-Age=0"}}};
    }
    if (next == QLatin1String(kFuncCriteria))
        return Reply{criteriaPage(crit).toUtf8(), {}};
    if (next == QLatin1String(kFuncSearchForm)) {
        // Choices are copied only when they are posted, so the radios chosen on the criteria page
        // carry over to the search form.
        if (req.has(QStringLiteral("sokoKbn")))
            crit.sokoKbn = req.value(QStringLiteral("sokoKbn"));
        if (req.has(QStringLiteral("hyojiKbn")))
            crit.hyojiKbn = req.value(QStringLiteral("hyojiKbn"));
        return Reply{searchFormPage(crit, *acc).toUtf8(), {}};
    }
    // Any other nextfunc, including an empty one, gets an error page that still offers logout.
    if (next != QLatin1String(kFuncResult))
        return Reply{errorPage(QStringLiteral("不正な操作が行われました。"), true).toUtf8(), {}};

    // fromYYYY marks a new search from the form. Without it, month and page links reuse the search
    // saved in the session.
    if (req.has(QStringLiteral("fromYYYY"))) {
        // A new search from the search form.
        auto day = [&](const char* prefix) {
            const QString p = QLatin1String(prefix);
            // Missing fields convert to 0 and impossible days such as 2024-02-31 give invalid
            // dates; both lead to the period error below.
            return QDate(req.value(p + QStringLiteral("YYYY")).toInt(), req.value(p + QStringLiteral("MM")).toInt(),
                         req.value(p + QStringLiteral("DD")).toInt());
        };
        Search search;
        search.from = day("from");
        search.to = day("to");
        if (!search.from.isValid() || !search.to.isValid() || search.from > search.to)
            return Reply{errorPage(QStringLiteral("検索期間の指定に誤りがあります。"), true).toUtf8(), {}};

        if (req.has(QStringLiteral("sokoKbn")))
            crit.sokoKbn = req.value(QStringLiteral("sokoKbn"));
        const QString vehicle = withoutBlanks(req.value(QStringLiteral("sharyoNo")));
        // sokoKbn "1" requires a vehicle number, while any value other than "0", even an empty
        // one, filters by whatever number was given.
        if (crit.sokoKbn == QLatin1String("1") && vehicle.isEmpty())
            return Reply{errorPage(QStringLiteral("車両番号を入力してください。"), true).toUtf8(), {}};
        if (crit.sokoKbn != QLatin1String("0"))
            search.vehicleNo = vehicle;

        const QStringList ticked = req.values(QStringLiteral("hyojiCard"));
        // A tick counts only if it equals the box value recomputed for that card's index and
        // number. The ticked list is saved even when empty, so the form comes back unticked after
        // the error.
        for (int i = 0; i < acc->cards.size(); ++i)
            if (ticked.contains(cardBoxValue(i, acc->cards[i].number)))
                search.cards << acc->cards[i].number;
        crit.tickedCards = search.cards;
        if (search.cards.isEmpty())
            return Reply{errorPage(QStringLiteral("ETCカードを選択してください。"), true).toUtf8(), {}};

        // The page size is rowsPerPage_ unless a positive hyojiCnt asks for fewer: asked 100 with
        // rowsPerPage_ 50 gives 50, and 0 or a missing field gives 50.
        search.pageSize = rowsPerPage_;
        const int asked = req.value(QStringLiteral("hyojiCnt")).toInt();
        if (asked > 0)
            search.pageSize = std::min(asked, rowsPerPage_);
        s.search = search;
        s.searched = true;
        // A new search opens on the last month of its period, at page 1.
        return resultPage(s, *acc, monthKey(search.to), 1);
    }

    if (!s.searched)
        return Reply{errorPage(QStringLiteral("検索条件を指定してください。"), true).toUtf8(), {}};
    QString month = req.value(QStringLiteral("taisyoYM"));
    if (month.isEmpty())
        month = monthKey(s.search.to);
    // A missing or non-numeric pageNo, or one below 1, becomes page 1.
    const int pageNo = std::max(1, req.value(QStringLiteral("pageNo")).toInt());
    return resultPage(s, *acc, month, pageNo);
}

FakeStatementService::Reply FakeStatementService::loginAttempt(const Request& req)
{
    // The login id is trimmed, but the password must match exactly.
    const Account* acc = account(req.value(QStringLiteral("risLoginId")).trimmed());
    if (!acc || acc->password != req.value(QStringLiteral("risPassword")))
        return Reply{loginPage(QStringLiteral("ログインIDまたはパスワードに誤りがあります。")).toUtf8(), {}};

    // The two random 64-bit values are written in hex without padding, so the length of the id
    // varies.
    const QString id = QString::number(QRandomGenerator::global()->generate64(), 16)
                       + QString::number(QRandomGenerator::global()->generate64(), 16);
    Session s;
    s.user = acc->userId;
    sessions_.insert(id, s);
    // Each login adds a new session, and older sessions of the same user stay valid.
    return Reply{menuPage(*acc).toUtf8(),
                 {{QByteArrayLiteral("Set-Cookie"), QByteArray(kCookie) + '=' + id.toLatin1() + "; Path=/; HttpOnly"}}};
}

const FakeStatementService::Account* FakeStatementService::account(const QString& userId) const
{
    // With duplicate ids, the first account in the list wins.
    for (const auto& a : accounts_)
        if (a.userId == userId)
            return &a;
    return nullptr;
}

QString FakeStatementService::script(const QString& function, const QString& nextfunc, const QString& extra) const
{
    // funccode repeats nextfunc. For example, goPage with X and "&pageNo=2" gives
    // goPage('/etc/R?funccode=X&nextfunc=X&pageNo=2');
    return QStringLiteral("%1('/etc/R?funccode=%2&nextfunc=%2%3');").arg(function, nextfunc, extra);
}

QString FakeStatementService::cardLabel(const Account& account, const QString& number) const
{
    // A card's own label beats its number. A number is masked only when there is no label and
    // maskCards_ is set.
    for (const auto& c : account.cards)
        if (c.number == number && !c.label.isEmpty())
            return c.label;
    return maskCards_ ? maskedNumber(number) : number;
}

QString FakeStatementService::topPage() const
{
    // The login address is escaped because its '&' goes into an href.
    return page(QStringLiteral("ETC利用照会サービス"),
                QStringLiteral("<div class=\"topMenu\">\n"
                               "<p>ETCカードのご利用明細を照会できます。</p>\n"
                               "<a class=\"Registeredbtn\" href=\"%1\">登録済みの方（ログイン）</a>\n"
                               "</div>\n")
                    .arg(esc(loginUrl())));
}

QString FakeStatementService::loginPage(const QString& error) const
{
    QString body = QStringLiteral("<h2>ログイン</h2>\n");
    if (!error.isEmpty())
        body += QStringLiteral("<div class=\"error\">%1</div>\n").arg(esc(error));
    body += QStringLiteral(
        "<form name=\"mainForm\" method=\"post\" action=\"/etc/R\">\n"
        "<table class=\"login\">\n"
        "<tr><th>ログインID</th><td><input type=\"text\" id=\"risLoginId\" name=\"risLoginId\" value=\"\" maxlength=\"20\"></td></tr>\n"
        "<tr><th>パスワード</th><td><input type=\"password\" id=\"risPassword\" name=\"risPassword\" value=\"\" maxlength=\"20\"></td></tr>\n"
        "</table>\n"
        "</form>\n");
    body += scriptLink(script(QStringLiteral("submitLogin"), QLatin1String(kFuncLogin)), QStringLiteral("ログイン"));
    return page(QStringLiteral("ログイン"), body);
}

namespace {
QString logoutLink(const QString& here)
{
    // funccode names the page the link sits on and nextfunc is logout, which dispatch ends without
    // looking at funccode.
    return scriptLink(QStringLiteral("submitPage('/etc/R?funccode=%1&nextfunc=%2');")
                          .arg(here, QLatin1String(FakeStatementService::kFuncLogout)),
                      QStringLiteral("ログアウト"));
}
} // namespace

QString FakeStatementService::menuPage(const Account& account) const
{
    const QString here = QLatin1String(kFuncLogin);
    QString body = QStringLiteral("<div class=\"userInfo\">%1　様</div>\n<ul class=\"menu\">\n<li>")
                       .arg(esc(account.userId));
    body += scriptLink(QStringLiteral("submitPage('/etc/R?funccode=%1&nextfunc=%2');")
                           .arg(here, QLatin1String(kFuncCriteria)),
                       QStringLiteral("利用明細の検索条件の変更"));
    body += QStringLiteral("</li>\n</ul>\n");
    body += logoutLink(here);
    return page(QStringLiteral("メニュー"), body);
}

QString FakeStatementService::criteriaPage(const Criteria& s) const
{
    QString body = QStringLiteral("<h2>検索条件の変更</h2>\n<form name=\"mainForm\" method=\"post\" action=\"/etc/R\">\n"
                                  "<div class=\"item\">検索対象\n");
    body += radio(QStringLiteral("sokoKbn"), QStringLiteral("0"), s.sokoKbn == QLatin1String("0"), QStringLiteral("全ての車両"));
    body += radio(QStringLiteral("sokoKbn"), QStringLiteral("1"), s.sokoKbn == QLatin1String("1"), QStringLiteral("車両番号を指定"));
    body += QStringLiteral("</div>\n");
    // The display-format radios appear only in the short layout. The detailed option is
    // preselected unless the criteria hold "0".
    if (shortLayout_) {
        body += QStringLiteral("<div class=\"item\">表示形式\n");
        body += radio(QStringLiteral("hyojiKbn"), QStringLiteral("0"), s.hyojiKbn == QLatin1String("0"), QStringLiteral("簡易表示"));
        body += radio(QStringLiteral("hyojiKbn"), QStringLiteral("1"), s.hyojiKbn != QLatin1String("0"), QStringLiteral("詳細表示"));
        body += QStringLiteral("</div>\n");
    }
    body += QStringLiteral("</form>\n");
    // Posts the radio choices to the search form, where dispatch copies them into the criteria.
    body += scriptLink(QStringLiteral("submitSave('/etc/R?funccode=%1&nextfunc=%2');")
                           .arg(QLatin1String(kFuncCriteria), QLatin1String(kFuncSearchForm)),
                       QStringLiteral("設定して検索画面へ"));
    body += logoutLink(QLatin1String(kFuncCriteria));
    return page(QStringLiteral("検索条件の変更"), body);
}

QString FakeStatementService::searchFormPage(const Criteria& s, const Account& account) const
{
    const QString here = QLatin1String(kFuncSearchForm);
    QString body = QStringLiteral("<h2>利用明細の検索</h2>\n<form name=\"mainForm\" method=\"post\" action=\"/etc/R\">\n");
    body += QStringLiteral("<div class=\"item\">車両番号 <input type=\"text\" name=\"sharyoNo\" value=\"\" maxlength=\"20\"></div>\n");
    body += QStringLiteral("<div class=\"item\">\n");
    body += radio(QStringLiteral("sokoKbn"), QStringLiteral("0"), s.sokoKbn == QLatin1String("0"), QStringLiteral("全ての車両"));
    body += radio(QStringLiteral("sokoKbn"), QStringLiteral("1"), s.sokoKbn == QLatin1String("1"), QStringLiteral("車両番号を指定"));
    body += QStringLiteral("</div>\n<div class=\"item\">\n");
    // These radios are fixed to card order, independent of the saved criteria, and dispatch never
    // reads them when searching.
    body += radio(QStringLiteral("hyojiKbn"), QStringLiteral("0"), false, QStringLiteral("通行日順"));
    body += radio(QStringLiteral("hyojiKbn"), QStringLiteral("1"), true, QStringLiteral("カード順"));
    body += QStringLiteral("</div>\n<div class=\"cards\">\n");
    if (cardLinks_) {
        body += scriptLink(QStringLiteral("allSelected('hyojiCard');"), QStringLiteral("全て選択"));
        body += scriptLink(QStringLiteral("allUnSelected('hyojiCard');"), QStringLiteral("全て解除"));
    }
    // One line per card: the box, then its label, so that the label can be
    // read back beside the box's value.
    for (int i = 0; i < account.cards.size(); ++i) {
        const QString number = account.cards[i].number;
        // Boxes come back ticked from the criteria's tickedCards, so the last search's choice
        // returns.
        body += QStringLiteral("<input type=\"checkbox\" class=\"ckb\" name=\"hyojiCard\" value=\"%1\"%2>"
                               "<span class=\"normal2\">%3</span><br>\n")
                    .arg(esc(cardBoxValue(i, number)),
                         s.tickedCards.contains(number) ? QStringLiteral(" checked") : QString(),
                         esc(cardLabel(account, number)));
    }
    body += QStringLiteral("</div>\n<div class=\"item\">\n");
    body += QStringLiteral("<select id=\"kuguriDay\" name=\"kuguriDay\">%1</select>\n")
                .arg(options({QStringLiteral("0"), QStringLiteral("1")},
                             {QStringLiteral("利用年月日"), QStringLiteral("請求年月")}, QStringLiteral("1")));

    // Years run from 2000 to the later of 2040 and next year, widened to cover every row's exit
    // year: a row that exits in 1998 moves the start to 1998.
    int firstYear = 2000, lastYear = std::max(2040, QDate::currentDate().year() + 1);
    for (const auto& r : account.rows) {
        if (r.exitDate.isValid()) {
            firstYear = std::min(firstYear, r.exitDate.year());
            lastYear = std::max(lastYear, r.exitDate.year());
        }
    }
    // Day selects offer 31 for every month, so impossible dates can reach the validity check in
    // dispatch.
    for (const char* side : {"from", "to"}) {
        const QString p = QLatin1String(side);
        body += numberSelect(p + QStringLiteral("YYYY"), firstYear, lastYear, 4) + QStringLiteral("年\n");
        body += numberSelect(p + QStringLiteral("MM"), 1, 12, 2) + QStringLiteral("月\n");
        body += numberSelect(p + QStringLiteral("DD"), 1, 31, 2) + QStringLiteral("日\n");
        if (p == QLatin1String("from"))
            body += QStringLiteral("～\n");
    }
    body += QStringLiteral("</div>\n");
    // The row-count select exists only in the long layout, so short-layout searches always use
    // rowsPerPage_.
    if (!shortLayout_) {
        body += QStringLiteral("<div class=\"item\">表示件数 <select id=\"hyojiCnt\" name=\"hyojiCnt\">%1</select></div>\n")
                    .arg(options({QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100")},
                                 {QStringLiteral("20件"), QStringLiteral("50件"), QStringLiteral("100件")},
                                 QStringLiteral("20")));
    }
    body += QStringLiteral("</form>\n");
    body += scriptLink(QStringLiteral("submitKensaku('/etc/R?funccode=%1&nextfunc=%2');")
                           .arg(here, QLatin1String(kFuncResult)),
                       QStringLiteral("検索"));
    body += logoutLink(here);
    return page(QStringLiteral("利用明細の検索"), body);
}

QString FakeStatementService::rowHtml(const Row& r, const Account& account) const
{
    auto cell = [](const QString& text, const char* cls = "meisaiValue") {
        return QStringLiteral("<td class=\"%1\">%2</td>\n").arg(QLatin1String(cls), text);
    };
    // An invalid date or time leaves that half blank but keeps the <br> between them.
    auto when = [](const QDate& d, const QTime& t) {
        return esc(d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString()) + QStringLiteral("<br>")
               + esc(t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString());
    };
    QString out = QStringLiteral("<tr>\n");
    out += cell(when(r.entryDate, r.entryTime));
    out += cell(esc(r.entryGate));
    out += cell(when(r.exitDate, r.exitTime));
    out += cell(esc(r.exitGate));
    out += cell(amount(r.tollBeforeDiscount));
    out += cell(amount(r.etcDiscount));
    out += cell(amount(r.tollPaid));
    // The extra amount cells, like the remark cell below, appear only in the long layout, where
    // the matching headers are written.
    if (!shortLayout_)
        for (int a : r.otherAmounts)
            out += cell(amount(a));
    out += cell(esc(r.vehicleClass));
    out += cell(esc(r.vehicleNo));
    out += cell(esc(cardLabel(account, r.cardNumber)));
    if (!shortLayout_)
        out += cell(esc(r.remark));
    out += cell(esc(r.note), "meisaiValue_biko");
    out += QStringLiteral("</tr>\n");
    return out;
}

FakeStatementService::Reply FakeStatementService::resultPage(Session& s, const Account& account,
                                                             const QString& month, int pageNo)
{
    const Search& q = s.search;
    // The month key plus "01" must parse as a date, so a malformed taisyoYM is rejected here.
    const QDate monthDay = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    // yyyyMM keys compare as strings. For a period from 2024-01-15 to 2024-03-10, 202404 is
    // refused while 202401 is allowed.
    if (!monthDay.isValid() || month < monthKey(q.from) || month > monthKey(q.to))
        return Reply{errorPage(QStringLiteral("指定された年月の明細は照会できません。"), true).toUtf8(), {}};
    // Failing months are checked only after the range check, so a month outside the period still
    // gets the range error.
    if (errorMonths_.contains(month))
        return Reply{errorPage(QStringLiteral("ただいま明細を表示できません。しばらくしてから再度お試しください。"), true).toUtf8(), {}};

    QList<const Row*> rows;
    for (const auto& r : account.rows) {
        // A row counts only if its exit date is valid, inside the period and in the shown month,
        // its card is ticked, and its blank-free vehicle number matches when one was given.
        // Account order is kept.
        if (!r.exitDate.isValid() || r.exitDate < q.from || r.exitDate > q.to || monthKey(r.exitDate) != month)
            continue;
        if (!q.cards.contains(r.cardNumber))
            continue;
        if (!q.vehicleNo.isEmpty() && withoutBlanks(r.vehicleNo) != q.vehicleNo)
            continue;
        rows.append(&r);
    }
    // Ceiling division with at least one page: 45 rows at 20 per page give 3 pages, and 0 rows
    // give 1.
    const int pages = std::max<int>(1, int((rows.size() + q.pageSize - 1) / q.pageSize));
    const QString here = QLatin1String(kFuncResult);

    QString body = QStringLiteral("<h2>ご利用明細</h2>\n<div class=\"cond\">検索期間：%1～%2</div>\n"
                                  "<div class=\"monthTitle\">%3 ご利用分</div>\n")
                       .arg(q.from.toString(QStringLiteral("yyyy/MM/dd")), q.to.toString(QStringLiteral("yyyy/MM/dd")),
                            monthDay.toString(QStringLiteral("yyyy年MM月")));
    // The other months of the period, newest first.
    body += QStringLiteral("<div class=\"monthNavi\">\n");
    // Walks from the first day of the last month back to the first day of the first month, linking
    // every month except the one shown.
    for (QDate m = QDate(q.to.year(), q.to.month(), 1); m >= QDate(q.from.year(), q.from.month(), 1); m = m.addMonths(-1)) {
        if (monthKey(m) == month)
            continue;
        body += scriptLink(script(QStringLiteral("goPage"), here, QStringLiteral("&taisyoYM=") + monthKey(m)),
                           m.toString(QStringLiteral("yyyy年MM月")));
    }
    body += QStringLiteral("</div>\n");

    // A page past the end shows the no-data message. The pager still reads, for example, 5/3 and
    // offers only the previous link.
    const auto first = qsizetype(pageNo - 1) * q.pageSize;
    if (first >= rows.size()) {
        body += QStringLiteral("<div class=\"message\">該当するご利用明細はありません。</div>\n");
    } else {
        body += QStringLiteral("<table class=\"meisaiTable\">\n<tr>\n"
                               "<th class=\"meisaiCaption\">入口日時</th><th class=\"meisaiCaption\">入口料金所</th>\n"
                               "<th class=\"meisaiCaption\">出口日時</th><th class=\"meisaiCaption\">出口料金所</th>\n"
                               "<th class=\"meisaiCaption\">割引前料金</th><th class=\"meisaiCaption\">ETC割引額</th>\n"
                               "<th class=\"meisaiCaption\">通行料金</th>\n");
        if (!shortLayout_)
            body += QStringLiteral("<th class=\"meisaiCaption\">後納料金</th><th class=\"meisaiCaption\">マイレージ</th>"
                                   "<th class=\"meisaiCaption\">その他</th>\n");
        body += QStringLiteral("<th class=\"meisaiCaption\">車種</th><th class=\"meisaiCaption\">車両番号</th>"
                               "<th class=\"meisaiCaption\">ETCカード番号</th>\n");
        if (!shortLayout_)
            body += QStringLiteral("<th class=\"meisaiCaption\">備考</th>\n");
        body += QStringLiteral("<th class=\"meisaiCaption\">割引等の説明</th>\n</tr>\n");
        // Writes the slice from first to first + pageSize, clipped to the number of rows.
        for (qsizetype i = first; i < std::min<qsizetype>(rows.size(), first + q.pageSize); ++i)
            body += rowHtml(*rows[i], account);
        body += QStringLiteral("</table>\n");
    }

    body += QStringLiteral("<div class=\"pager\">\n");
    const QString monthArg = QStringLiteral("&taisyoYM=") + month;
    if (pageNo > 1)
        body += scriptLink(script(QStringLiteral("goPage"), here, monthArg + QStringLiteral("&pageNo=%1").arg(pageNo - 1)),
                           QStringLiteral("前頁"));
    body += QStringLiteral("<span class=\"pageCount\">%1/%2</span>\n").arg(pageNo).arg(pages);
    if (pageNo < pages)
        body += scriptLink(script(QStringLiteral("goPage"), here, monthArg + QStringLiteral("&pageNo=%1").arg(pageNo + 1)),
                           QStringLiteral("次頁"));
    body += QStringLiteral("</div>\n");
    body += logoutLink(here);
    // Damage is applied to the finished page, so the link and table positions it looks for are
    // already there.
    return damaged(Reply{page(QStringLiteral("ご利用明細"), body).toUtf8(), {}}, account.userId, pageNo);
}

FakeStatementService::Reply FakeStatementService::damaged(Reply reply, const QString& user, int pageNo) const
{
    const Damaged& d = damage_;
    // Damage applies only when a kind is set, its user is empty or matches, and its page is 0 or
    // matches.
    if (d.damage == Damage::None || (!d.user.isEmpty() && d.user != user) || (d.pageNo != 0 && d.pageNo != pageNo))
        return reply;
    QByteArray& html = reply.html;
    switch (d.damage) {
    case Damage::Cut: {
        // Keeps everything before the table plus a share of the table span: with the table at
        // 1000, </table> at 3000 and share 0.5, the reply is cut to 2000 bytes. Without a table,
        // the share is taken of the whole page.
        qsizetype from = html.indexOf("<table");
        qsizetype to = html.indexOf("</table>");
        if (from < 0 || to < 0) {
            from = 0;
            to = html.size();
        }
        html.truncate(from + qsizetype(double(to - from) * std::clamp(d.share, 0.0, 1.0)));
        break;
    }
    case Damage::Garbled: {
        const qsizetype body = html.indexOf("<body>");
        // Every byte above 0x20 from <body> on is XORed, UTF-8 lead and trail bytes included,
        // while spaces and line breaks stay where they were.
        for (qsizetype i = body < 0 ? 0 : body; i < html.size(); ++i)
            if (uchar(html[i]) > 0x20)
                html[i] = char(uchar(html[i]) ^ 0x55);
        break;
    }
    case Damage::Held:
        // handle acts on this flag only when the socket server exists.
        reply.held = true;
        break;
    case Damage::None:
        break;
    }
    return reply;
}

QString FakeStatementService::errorPage(const QString& message, bool signedIn) const
{
    QString body = QStringLiteral("<h2>エラー</h2>\n<div class=\"error\">%1</div>\n").arg(esc(message));
    // Signed-in errors offer logout, and the others link back to the top page.
    if (signedIn)
        body += logoutLink(QLatin1String(kFuncLogout));
    else
        body += QStringLiteral("<a href=\"/etc/top\">トップページへ</a>\n");
    return page(QStringLiteral("エラー"), body);
}

QString FakeStatementService::logoutPage() const
{
    // Reached only after the session has been erased and the cookie cleared by dispatch.
    return page(QStringLiteral("ログアウト"),
                QStringLiteral("<h2>ログアウト</h2>\n<p>ログアウトしました。</p>\n<a href=\"/etc/top\">トップページへ</a>\n"));
}
