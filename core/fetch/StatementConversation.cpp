#include "core/fetch/StatementConversation.h"

#include "core/fetch/WebEngineBrowser.h"
#include "core/base/Clock.h"
#include "core/text/CsvUtil.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/Sjis.h"
#include "platform/Termination.h"
#include "core/files/AtomicFile.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QUrl>

namespace {

const QString kInit = QStringLiteral("初期処理中...");
const QString kLogin = QStringLiteral("ﾛｸﾞｲﾝ中...");
const QString kLoginRetry = QStringLiteral("ﾛｸﾞｲﾝ中(再試行=%1)...");
const QString kLogout = QStringLiteral("ﾛｸﾞｱｳﾄ中...");
const QString kCriteria = QStringLiteral("検索条件の変更中...");
const QString kSearch = QStringLiteral("ﾃﾞｰﾀ検索[取得]中...");

const QString kInterrupted = QStringLiteral("処理が中断されました。");

const QString kFuncLogin = QStringLiteral("1013000000");
const QString kFuncLogout = QStringLiteral("1021000000");
const QString kFuncCriteria = QStringLiteral("1014000000");
const QString kFuncCriteria2 = QStringLiteral("1033000000");

QString monthText(const QDate& d)
{
    return QStringLiteral("%1年 %2月").arg(d.year()).arg(d.month());
}

// By the rows' texts, locale-aware and letter case ignored: by vehicle,
// card, exit date and time, as each text begins with them.
void sortRows(FetchedUsageRows& rows)
{
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed {
        QString text;
        FetchedUsageRow row;
    };
    QList<Keyed> keyed;
    keyed.reserve(rows.size());
    for (FetchedUsageRow& r : rows)
        keyed.append({r.text(), std::move(r)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&c](const Keyed& a, const Keyed& b) { return c.compare(a.text, b.text) < 0; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        rows[i] = std::move(keyed[i].row);
}

} // namespace

StatementConversation::StatementConversation()
{
    BrowserFactory = [] { return std::make_unique<WebEngineBrowser>(); };
    TerminationRequested = [] { return platform::TerminationRequested(); };
}

StatementConversation::~StatementConversation() = default;

QString StatementConversation::LoginLine(const QString& userId, const QDate& d1, const QDate& d2)
{
    const QString f = QStringLiteral("yy/MM/dd");
    if (d1 == d2)
        return QStringLiteral("%1 : %2").arg(userId, d1.toString(f));
    return QStringLiteral("%1 : %2～%3").arg(userId, d1.toString(f), d2.toString(f));
}

void StatementConversation::Wait(int ms)
{
    if (Pause) {
        Pause(ms);
        ParsePending();
        return;
    }
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMin<qint64>(deadline.remainingTime(), 50)));
        ParsePending();
        if (!deadline.hasExpired())
            QThread::msleep(qMin<qint64>(deadline.remainingTime(), 10));
    } while (!deadline.hasExpired() && !InterruptRequested());
}

void StatementConversation::SetStatus(const QString& text)
{
    progress_->ShowStep(text);
    QCoreApplication::processEvents();
}

// A value outside the range leaves the gauge as it is.
void StatementConversation::SetGauge(int value)
{
    if (value < 0 || value > gaugeMaximum_)
        return;
    gaugeValue_ = value;
    progress_->ShowGauge(gaugeValue_, gaugeMaximum_);
}

void StatementConversation::SetGaugeRange(int maximum)
{
    gaugeMaximum_ = maximum;
    gaugeValue_ = qBound(0, gaugeValue_, maximum);
    progress_->ShowGauge(gaugeValue_, gaugeMaximum_);
}

// An ended program stops the run like a cancel, but no wait may hold it.
bool StatementConversation::InterruptRequested()
{
    if (!interrupted_ && TerminationRequested && TerminationRequested())
        interrupted_ = true;
    return interrupted_;
}

bool StatementConversation::CancelRequested()
{
    if (RunStatus == Status::AbortRequested)
        cancelled_ = true;
    return RunStatus == Status::AbortRequested || InterruptRequested();
}

void StatementConversation::SaveDebugText(const QString& fileName, const QStringList& lines)
{
    if (!req_ || !req_->debugMode)
        return;
    // A debug aid: a dump that cannot be written is passed over.
    TryWriteFileAtomically(req_->dataFolder + QLatin1Char('/') + fileName, SjisLinesToFile(lines));
}

void StatementConversation::Execute(const ConversationRequest& request, FetchedUsageRows& rows,
                                    ConversationProgress& progress)
{
    req_ = &request;
    rows_ = &rows;
    progress_ = &progress;
    struct Done {
        StatementConversation* c;
        ~Done() { c->req_ = nullptr; c->rows_ = nullptr; c->progress_ = nullptr; }
    } done{this};
    RunFetch();
}

bool StatementConversation::WaitReady()
{
    if (!Browser)
        return false;
    int total = 0;
    while (Browser->busy() || Browser->readyState() < BrowserPort::Interactive) {
        if (InterruptRequested())
            return false;
        Wait(PollStep);
        total += PollStep;
        if (total > PageTimeout)
            break;
    }
    ParsePending();
    return total <= PageTimeout;
}

// A finished document is only noted here: the engine may report it from
// inside its own work. It is parsed from the conversation's waits, one
// document after the other, never one parse inside another.
void StatementConversation::DocumentComplete()
{
    parsePending_ = true;
}

void StatementConversation::ParsePending()
{
    if (parsing_)
        return;
    parsing_ = true;
    while (parsePending_) {
        parsePending_ = false;
        ParseQueued();
    }
    parsing_ = false;
}

void StatementConversation::ParseQueued()
{
    Parse.PageHtml.clear();
    if (!Browser)
        return;
    if (Browser->lastLoadFailed()) {
        pageFailed_ = true;
        ++parsedCount_;
        Parse.PageParsed = true;
        return;
    }
    if (!WaitReady())
        return;
    try {
        Parse.PageHtml = Browser->bodyOuterHtml();
    } catch (const BrowserError&) {
        pageFailed_ = true;
        ++parsedCount_;
        Parse.PageParsed = true;
        return;
    }
    ParsePage(Parse);
    ++parsedCount_;
}

bool StatementConversation::RunScript(const QString& code, bool wait)
{
    Parse.PageParsed = false;
    pageFailed_ = false;
    bool result = false;
    if (!WaitReady()) {
        QCoreApplication::processEvents();
        return false;
    }
    try {
        const int before = parsedCount_;
        Browser->runScript(code);
        if (wait) {
            // Until the page the script opened has been parsed; a script
            // that opens no page gives up soon, a page that never loads
            // after the page time-out.
            QDeadlineTimer start(ScriptStartTimeout);
            QDeadlineTimer limit(PageTimeout);
            bool started = false;
            while (true) {
                ParsePending();
                if (parsedCount_ != before)
                    break;
                if (Browser->busy())
                    started = true;
                if ((!started && start.hasExpired()) || limit.hasExpired() || InterruptRequested())
                    break;
                Wait(10);
            }
            result = parsedCount_ != before;
        } else {
            result = true;
        }
    } catch (const BrowserError&) {
        result = false;
    }
    QCoreApplication::processEvents();
    return result;
}

QString StatementConversation::LinkXDefault() const
{
    const QUrl top(req_->topUrl);
    QUrl u;
    u.setScheme(top.scheme());
    u.setHost(top.host());
    u.setPort(top.port());
    return u.toString() + QStringLiteral("/etc/R?funccode=1013000000&nextfunc=1013000000");
}

void StatementConversation::RunFetch()
{
    const ConversationRequest& r = *req_;
    cancelled_ = false;
    interrupted_ = false;
    Outcomes.clear();

    gaugeValue_ = 0;
    gaugeMaximum_ = r.gaugeMaximum;
    progress_->ShowGauge(gaugeValue_, gaugeMaximum_);
    progress_->ShowLogin(QString());
    // Said before the first wait: a slow service never leaves a blank window.
    SetStatus(kInit);
    rows_->clear();

    Parse.DebugMode = r.debugMode;
    Parse.DataFolder = r.dataFolder;
    cardFilterGiven_ = !r.cardFilter.isEmpty() || !r.cardFrom.trimmed().isEmpty() || !r.cardTo.trimmed().isEmpty();
    vehicleNo_ = r.vehicleNo.trimmed();
    RunStatus = Status::Running;

    if (Browser) {
        Browser.reset();
        Wait(100);
    }
    Browser = BrowserFactory();
    Browser->setDocumentCompleteHandler([this] { DocumentComplete(); });

    TopPageReached = false;
    Browser->navigate(QStringLiteral("about:blank"));
    if (WaitReady()) {
        Browser->navigate(r.topUrl);
        if (WaitReady() && !Browser->lastLoadFailed())
            TopPageReached = true;
    }
    if (!TopPageReached)
        return;

    for (const ServiceLogin& login : r.logins) {
        RunLogin(login);
        if (CancelRequested())
            break;
    }

    // Run end.
    sortRows(*rows_);
    SaveDebugText(QStringLiteral("FDatLst_v10.csv"), FetchedUsageTexts(*rows_));
    if (RunStatus == Status::AbortRequested) {
        cancelled_ = true;
        progress_->Warn(QStringLiteral("取得を中断します。\r\r※直前までに取得したデータは処理されます。"));
    }
    Browser.reset();
}

// One login: the page steps in the service's order. A step that fails or is
// cancelled has told the outcome and ends the login there; the logout
// follows only a login whose steps all went through.
void StatementConversation::RunLogin(const ServiceLogin& login)
{
    const ConversationRequest& r = *req_;
    login_ = LoginOutcome();
    login_.userId = login.userId.trimmed();
    password_ = login.password.trimmed();
    loginRows_.clear();
    if (login_.userId.isEmpty() || password_.isEmpty()) {
        login_.reason = QStringLiteral("ﾕｰｻﾞｰIDまたはﾊﾟｽﾜｰﾄﾞが登録されていません。");
        Outcomes.append(login_);
        return;
    }

    SetGaugeRange(50);
    SetGauge(0);
    progress_->ShowLogin(LoginLine(login_.userId, r.date1, r.date2));
    progress_->ShowStep(QString());
    QCoreApplication::processEvents();
    LoginUrl.clear();
    cardCheckFlag_.clear();

    if (!OpenTopPage() || !SignIn() || !OpenCriteria() || !SetCriteria() || !ResetCards() || !FillSearchForm()
        || !SearchAndCollect())
        return;
    rows_->append(loginRows_);
    login_.rows = int(loginRows_.size());
    LogOut();
    login_.ok = true;
    Outcomes.append(login_);
}

// A step that failed because the program is being ended says so.
bool StatementConversation::Fail(const QString& reason)
{
    login_.ok = false;
    login_.reason = InterruptRequested() ? kInterrupted : reason;
    Outcomes.append(login_);
    return false;
}

// The test that opens every step but the first and the last.
bool StatementConversation::StopsHere()
{
    if (!CancelRequested())
        return false;
    login_.reason = interrupted_ ? kInterrupted : QStringLiteral("中断しました。");
    Outcomes.append(login_);
    return true;
}

void StatementConversation::SaveDebugBody(const QString& prefix)
{
    if (!req_->debugMode)
        return;
    try {
        SaveDebugText(prefix + login_.userId + QStringLiteral(".html"), {Browser->bodyInnerHtml()});
    } catch (const BrowserError&) {
    }
}

// The top page, and on it the address of the login page.
bool StatementConversation::OpenTopPage()
{
    const ConversationRequest& r = *req_;
    SetGauge(0);
    SetStatus(kInit);
    bool ready = false;
    Browser->navigate(QStringLiteral("about:blank"));
    if (WaitReady()) {
        Browser->navigate(r.topUrl);
        ready = WaitReady() && !Browser->lastLoadFailed();
    }
    if (ready) {
        Wait(r.pageStepPause);
        LoginUrl = Parse.LinkMap.value(QStringLiteral("LINK_Registeredbtn"));
        if (LoginUrl.isEmpty()) {
            LoginUrl = settings::kLoginUrl.read(r.dataFolder, LinkXDefault());
            if (r.debugMode) {
                IniWriteString(settings::kDebug, Clock::Now().toString(QStringLiteral("yyyyMMdd_HHmmss")),
                               QStringLiteral("LOGIN_URL:%1").arg(LoginUrl), r.dataFolder);
            }
        }
    }
    if (!ready || LoginUrl.isEmpty())
        return Fail(QStringLiteral("ﾛｸﾞｲﾝ画面を開けませんでした。"));
    return true;
}

// The login page filled in and sent, up to five attempts; a failed attempt
// logs out first when the page offers it. Whether the service took the
// login shows at the next step.
bool StatementConversation::SignIn()
{
    SetGauge(10);
    SetStatus(kLogin);
    if (StopsHere())
        return false;
    Parse.SearchMode.clear();
    Parse.LinkMap.clear();
    Parse.PageRows.clear();
    Parse.CardMap.clear();
    bool loggedIn = false;
    for (int attempt = 1; attempt <= 5 && !loggedIn && !InterruptRequested(); ++attempt) {
        if (attempt > 1)
            SetStatus(kLoginRetry.arg(attempt));
        try {
            Browser->navigate(LoginUrl);
            if (WaitReady() && !Browser->lastLoadFailed()) {
                Browser->setInnerTextById(QStringLiteral("risLoginId"), login_.userId);
                Browser->setInnerTextById(QStringLiteral("risPassword"), password_);
                if (Parse.LinkMap.contains(kFuncLogin))
                    RunScript(Parse.LinkMap.value(kFuncLogin), true);
                loggedIn = true;
            }
        } catch (const BrowserError&) {
            loggedIn = false;
        }
        if (!loggedIn && Parse.LinkMap.contains(kFuncLogout)) {
            SetStatus(kLogout);
            for (int i = 0; i < 3; ++i)
                Wait(LogoutPause);
            RunScript(Parse.LinkMap.value(kFuncLogout), true);
            for (int i = 0; i < 3; ++i)
                Wait(LogoutPause);
        }
    }
    if (!loggedIn)
        return Fail(QStringLiteral("ﾛｸﾞｲﾝ画面に入力できませんでした。"));
    return true;
}

// The page of the search criteria. A refused login has no link to it.
bool StatementConversation::OpenCriteria()
{
    SetGauge(20);
    SetStatus(kCriteria);
    if (StopsHere())
        return false;
    QString criteria = Parse.LinkMap.value(kFuncCriteria);
    if (criteria.isEmpty())
        criteria = Parse.LinkMap.value(kFuncCriteria2);
    if (criteria.isEmpty())
        return Fail(QStringLiteral("ﾛｸﾞｲﾝできませんでした。ﾕｰｻﾞｰIDとﾊﾟｽﾜｰﾄﾞをご確認下さい。"));
    RunScript(criteria, true);
    return true;
}

// The criteria: by vehicle when one is given, else by card; a display
// choice on the page selects the short row layout. A page that does not
// become ready is passed over, its saving too.
bool StatementConversation::SetCriteria()
{
    if (StopsHere())
        return false;
    if (!WaitReady())
        return true;
    Parse.SearchMode.clear();
    try {
        const auto inputs = Browser->elementsByTag(QStringLiteral("input"));
        for (int i = 0; i < inputs.size(); ++i) {
            const auto& e = inputs[i];
            if (e.type != QLatin1String("radio"))
                continue;
            if (e.name == QLatin1String("sokoKbn")) {
                if ((e.value == QLatin1String("0") && vehicleNo_.isEmpty())
                    || (e.value == QLatin1String("1") && !vehicleNo_.isEmpty()))
                    Browser->setAttributeByTag(QStringLiteral("input"), i, QStringLiteral("checked"), QStringLiteral("True"));
            } else if (e.name == QLatin1String("hyojiKbn")) {
                Parse.SearchMode = QStringLiteral("C");
                break;
            }
        }
    } catch (const BrowserError&) {
    }
    return SaveCriteria();
}

// The criteria saved: the service then shows the search form.
bool StatementConversation::SaveCriteria()
{
    if (StopsHere())
        return false;
    const QString save = Parse.LinkMap.value(QStringLiteral("JSAVE"));
    if (save.isEmpty())
        return Fail(QStringLiteral("検索条件を保存できませんでした。"));
    RunScript(save, true);
    SaveDebugBody(QStringLiteral("aaa1_"));
    return true;
}

// With a card filter, every card box cleared first; the search form ticks
// them all again. Never fails.
bool StatementConversation::ResetCards()
{
    if (StopsHere())
        return false;
    if (cardFilterGiven_ && Parse.LinkMap.contains(QStringLiteral("AOFCARD"))) {
        RunScript(Parse.LinkMap.value(QStringLiteral("AOFCARD")), false);
        SaveDebugBody(QStringLiteral("aaa1-1_"));
    }
    return true;
}

// The search form: vehicle, display choices, every card box and the
// period. A page that does not become ready is passed over.
bool StatementConversation::FillSearchForm()
{
    const ConversationRequest& r = *req_;
    if (StopsHere())
        return false;
    if (!WaitReady())
        return true;
    bool stepFailed = false;
    try {
        const auto inputs = Browser->elementsByTag(QStringLiteral("input"));
        const QString in = QStringLiteral("input");
        for (int i = 0; i < inputs.size(); ++i) {
            const auto& e = inputs[i];
            if (e.type == QLatin1String("text") && e.name == QLatin1String("sharyoNo")) {
                Browser->setAttributeByTag(in, i, QStringLiteral("value"), vehicleNo_);
            } else if (e.type == QLatin1String("radio") && e.name == QLatin1String("sokoKbn")) {
                if (e.value == QLatin1String("0") && vehicleNo_.isEmpty())
                    Browser->setAttributeByTag(in, i, QStringLiteral("checked"), QStringLiteral("True"));
            } else if (e.type == QLatin1String("radio") && e.name == QLatin1String("hyojiKbn")) {
                if (e.value == QLatin1String("0"))
                    Browser->setAttributeByTag(in, i, QStringLiteral("checked"), QStringLiteral("True"));
            } else if (e.type == QLatin1String("checkbox") && e.name == QLatin1String("hyojiCard")) {
                if (cardCheckFlag_.isEmpty())
                    cardCheckFlag_ = {QStringLiteral("hyojiCard=0")};
                Browser->setAttributeByTag(in, i, QStringLiteral("checked"), QStringLiteral("True"));
                cardCheckFlag_ = {QStringLiteral("hyojiCard=1")};
            }
        }
    } catch (const BrowserError&) {
    }
    QList<QPair<QString, QString>> selects = {
        {QStringLiteral("kuguriDay"), QStringLiteral("0")},
        {QStringLiteral("hyojiCnt"), QStringLiteral("100")},
        {QStringLiteral("fromYYYY"), r.date1.toString(QStringLiteral("yyyy"))},
        {QStringLiteral("fromMM"), r.date1.toString(QStringLiteral("MM"))},
        {QStringLiteral("fromDD"), r.date1.toString(QStringLiteral("dd"))},
        {QStringLiteral("toYYYY"), r.date2.toString(QStringLiteral("yyyy"))},
        {QStringLiteral("toMM"), r.date2.toString(QStringLiteral("MM"))},
        {QStringLiteral("toDD"), r.date2.toString(QStringLiteral("dd"))},
    };
    if (Parse.SearchMode == QLatin1String("C"))
        selects.removeAt(1);
    for (const auto& [id, wanted] : selects) {
        try {
            const QStringList options = Browser->selectOptionValues(id);
            const int idx = options.indexOf(wanted);
            if (idx >= 0)
                Browser->setOptionAttribute(id, idx, QStringLiteral("selected"), QStringLiteral("selected"));
        } catch (const BrowserError&) {
            stepFailed = true;
        }
    }
    if (!WaitReady())
        stepFailed = true;
    if (stepFailed)
        return Fail(QStringLiteral("検索画面に入力できませんでした。"));
    SaveDebugBody(QStringLiteral("aaa2_"));
    return true;
}

// The search, its result pages and those of the other months. Part of a
// login's statement would replace whole stored days with a part of them:
// unless every page was read, none of the login's rows is passed on.
bool StatementConversation::SearchAndCollect()
{
    const ConversationRequest& r = *req_;
    SetGauge(30);
    SetStatus(kSearch);
    if (StopsHere())
        return false;
    Parse.PageRows.clear();
    loginRows_.clear();
    if (cardCheckFlag_.contains(QStringLiteral("hyojiCard=0")))
        return Fail(QStringLiteral("ETCｶｰﾄﾞを選択できませんでした。"));
    const QString dataDump = QStringLiteral("TOLVEX_DATA_%1.txt").arg(login_.userId);
    const QString search = Parse.LinkMap.value(QStringLiteral("KENSAKU"));
    if (search.isEmpty()) {
        SaveDebugText(dataDump, {});
        return Fail(QStringLiteral("検索できませんでした。"));
    }
    SetStatus(kSearch + monthText(r.date2));
    QString failure;
    bool pagesOk = RunScript(search, true) && !pageFailed_ && !Parse.ErrorPage;
    if (!pagesOk)
        failure = QStringLiteral("検索結果のﾍﾟｰｼﾞを取得できませんでした。");
    if (pagesOk)
        pagesOk = CollectPages(loginRows_, &failure) && WalkMonths(&failure);
    SaveDebugText(dataDump, FetchedUsageTexts(loginRows_));
    if (!pagesOk)
        return Fail(failure);
    return true;
}

// The other months the result offers, newest first, each with its pages.
bool StatementConversation::WalkMonths(QString* failure)
{
    QStringList months;
    for (const QString& name : Parse.LinkMap.names())
        if (name.startsWith(QLatin1String("YM")))
            months << name;
    if (months.isEmpty())
        return true;
    const int n = int(months.size());
    const int room = gaugeMaximum_ - gaugeValue_;
    const int share = room / (n + 1);
    const int rest = room - n * share;
    if (rest > 0)
        SetGauge(gaugeValue_ + rest);
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(months.begin(), months.end(), [&c](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
    // The scripts as the map held them after the search pages.
    QStringList scripts;
    for (const QString& m : months)
        scripts << Parse.LinkMap.value(m);
    for (int i = n - 1; i >= 0; --i) {
        if (scripts[i].isEmpty())
            continue;
        const QDate month(months[i].mid(2, 4).toInt(), months[i].mid(6, 2).toInt(), 1);
        if (month.isValid())
            SetStatus(kSearch + monthText(month));
        SetGauge(gaugeValue_ + share);
        QCoreApplication::processEvents();
        Parse.PageRows.clear();
        if (!RunScript(scripts[i], true) || pageFailed_ || Parse.ErrorPage) {
            *failure = QStringLiteral("%1の明細を取得できませんでした。").arg(month.isValid() ? monthText(month) : months[i]);
            return false;
        }
        if (!CollectPages(loginRows_, failure))
            return false;
    }
    return true;
}

// The logout, when the page offers it.
void StatementConversation::LogOut()
{
    if (!Parse.LinkMap.contains(kFuncLogout))
        return;
    SetStatus(kLogout);
    RunScript(Parse.LinkMap.value(kFuncLogout), true);
    for (int i = 0; i < 3; ++i)
        Wait(LogoutPause);
}

bool StatementConversation::CollectPages(FetchedUsageRows& loginRows, QString* failure)
{
    for (int pages = 0;; ++pages) {
        // A page cut off or garbled on the way holds part of its rows, or
        // none, and maybe no next-page link: the login is not read whole.
        if (!Parse.StatementComplete) {
            *failure = QStringLiteral("明細ﾍﾟｰｼﾞを正しく読めませんでした。");
            return false;
        }
        loginRows.append(Parse.PageRows);
        const QString next = Parse.LinkMap.value(QStringLiteral("NEXT"));
        if (next.isEmpty())
            return true;
        if (pages >= MaxPagesPerCollection) {
            *failure = QStringLiteral("明細のﾍﾟｰｼﾞ数が上限(%1)を超えました。").arg(MaxPagesPerCollection);
            return false;
        }
        Parse.PageRows.clear();
        if (!RunScript(next, true) || pageFailed_ || Parse.ErrorPage) {
            *failure = QStringLiteral("次ﾍﾟｰｼﾞを取得できませんでした。");
            return false;
        }
    }
}
