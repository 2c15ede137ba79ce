#include "core/fetch/FetchRun.h"

#include "core/base/Clock.h"
#include "core/fetch/FetchCompletion.h"
#include "core/files/Folders.h"
#include "core/links/CustomerLinks.h"
#include "core/program/RunState.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/DateUtil.h"
#include "platform/Termination.h"

#include <QFile>
#include <QFileInfo>

namespace {

using Kind = FetchRunHost::Kind;

QString stamp()
{
    return Clock::Now().toString(QStringLiteral("M/dd H:mm"));
}

// Runs `end` however the scope is left.
template <class F> struct AtExit {
    F end;
    ~AtExit() { end(); }
};
template <class F> AtExit(F) -> AtExit<F>;

} // namespace

FetchRun::FetchRun(RunState& state, FetchRunHost& host)
    : state_(state), host_(host)
{
}

int FetchRun::Execute(const FetchRequest& request)
{
    try {
        return Run(request);
    } catch (const std::exception& e) {
        // Whatever failed, the user or the run log hears of it and a
        // scheduled job ends with an error status.
        const auto* tv = dynamic_cast<const TvError*>(&e);
        const QString what = tv ? tv->message() : QString::fromUtf8(e.what());
        try {
            Tell(Kind::Error, QStringLiteral("ｴﾗｰが発生しました。\r\r") + what);
            state_.FetchedRows.clear();
            host_.Status(stamp() + QStringLiteral(" ｴﾗｰ"));
        } catch (...) {
        }
        return 1;
    } catch (...) {
        return 1;
    }
}

bool FetchRun::Ending()
{
    return Conversation.Interrupted() || (Conversation.TerminationRequested && Conversation.TerminationRequested());
}

QString FetchRun::RefreshCustomerLinks()
{
    if (!Link)
        return QString();
    if (!Link->Connect())
        return Link->FetchFailureMessage();
    Link->ImportAll();
    return QString();
}

int FetchRun::Run(const FetchRequest& r)
{
    RunState& s = state_;

    // The customer links refresh the lists first; then the first problem
    // of the request speaks.
    s.FetchLogins.clear();
    s.FetchCardFilter.clear();
    QString msg = RefreshCustomerLinks();
    if (msg.isEmpty())
        msg = FetchRequestProblem(r, Db);
    if (!msg.isEmpty()) {
        Tell(Kind::Error, msg);
        if (!s.UnattendedRun)
            host_.ProblemShown(msg);
        return 1;
    }

    host_.Busy(true);
    AtExit idle{[this] { host_.Busy(false); }};
    s.FetchStartTime = WholeSeconds(Clock::Now());
    s.FetchLogins = FetchLogins(Db, r.loginId);
    s.FetchCardFilter = FetchCardFilter(Db, r);
    const QList<ServiceLogin>& logins = s.FetchLogins;
    const QStringList& cardFilter = s.FetchCardFilter;
    if (logins.isEmpty()) {
        // Nothing to fetch must not read as a finished fetch.
        Tell(Kind::Error, QStringLiteral("取得する【登録型ｻｰﾋﾞｽ ID】がありません。\r設定[IDﾘｽﾄ]をご確認下さい。"));
        host_.Status(stamp() + QStringLiteral(" 取得対象なし"));
        return 1;
    }

    s.FetchedRows.clear();
    s.FetchErrorMessages.clear();
    s.FetchErrorDetails.clear();
    const int days = DateDiffDays(ToDateTime(r.last), ToDateTime(r.first));
    QString folder = r.saveFolder;
    if (s.UnattendedRun && !s.UnattendedCsvFolder.isEmpty())
        folder = s.UnattendedCsvFolder;
    if (!folder.isEmpty())
        folder = SelectDataFolder(folder, s.DataFolder + QStringLiteral("/CSV"), s.DataFolder);
    const QString csvPath = FetchCsvPath(folder, s.ExeFilePath, s.UnattendedRun, s.CsvNameMode, r.first, r.last,
                                         Clock::Today());

    // The conversation.
    ConversationRequest talk;
    talk.topUrl = r.topUrl;
    talk.logins = logins;
    talk.cardFilter = cardFilter;
    talk.cardFrom = r.card.from;
    talk.cardTo = r.card.to;
    talk.vehicleNo = r.vehicleNo;
    talk.date1 = r.first;
    talk.date2 = r.last;
    talk.pageStepPause = s.PageStepPause;
    talk.debugMode = s.DebugMode;
    talk.dataFolder = s.DataFolder;
    talk.gaugeMaximum = (days + 1) * int(logins.size());
    {
        ConversationProgress& progress = host_.ConversationStarted(Conversation);
        AtExit hide{[this] { host_.ConversationEnded(); }};
        Conversation.Execute(talk, s.FetchedRows, progress);
    }
    const bool reached = Conversation.TopPageReached;
    int n = int(s.FetchedRows.size());
    if (!reached) {
        s.FetchedRows.clear();
        n = 0;
    }

    // Completion, CSV, storing, preview. The CSV of an earlier run of the
    // same name goes: it is replaced whole, or removed when nothing came.
    if (n == 0 && QFileInfo::exists(csvPath))
        QFile::remove(csvPath);
    if (n >= 1) {
        CompleteFetchedRows(s.FetchedRows, cardFilter, Db);
        WriteFetchCsv(csvPath, s.FetchedRows, r.extendedLayout, r.hyphenCar, r.hyphenCard);
        {
            UsageStore::Progress progress = host_.StoringStarted(int(s.FetchedRows.size()));
            AtExit hide{[this] { host_.StoringEnded(); }};
            UsageStore store(Db);
            const UsageStoreResult stored =
                store.store(s.FetchedRows, s.FetchStartTime, DateToYmd(r.first), r.store, progress);
            if (!stored.newPairs.isEmpty())
                host_.NewPairsAdded();
        }
        // A signal during the work above ends the run here: what was read
        // whole is stored, and no preview or edit window follows.
        if (!s.UnattendedRun && !Ending())
            host_.Stored(r.editAfter);
    }

    const bool ending = Ending();
    if (!reached && !ending)
        Tell(Kind::Error, QStringLiteral("ｲﾝﾀｰﾈｯﾄ接続にｴﾗｰが発生しました。\r通常のｲﾝﾀｰﾈｯﾄ接続が可能な状態かどうかを確認して下さい。"));
    if (s.RunCount < 100000000) {
        ++s.RunCount;
        settings::WriteRunCount(s.DataFolder, s.RunCount);
    }
    s.FetchedRows.clear();

    // The result, with every login that failed.
    if (!reached && !ending) {
        host_.Status(stamp() + QStringLiteral(" ｲﾝﾀｰﾈｯﾄ接続ｴﾗｰ"));
        return 1;
    }
    QStringList failed;
    for (const LoginOutcome& o : Conversation.Outcomes)
        if (!o.ok)
            failed << QStringLiteral("・%1 : %2").arg(o.userId, o.reason);
    const QString count = QStringLiteral(" 取得ﾃﾞｰﾀ件数 %1件").arg(n);
    host_.Status(stamp() + QLatin1Char(' ') + count.trimmed());
    if (ending) {
        // The program is being ended: the logins that were read whole are
        // stored, the one under way is not, and no run reads as complete.
        QString text = QStringLiteral("処理が中断されました。") + count;
        if (!failed.isEmpty())
            text += QStringLiteral("\r\r次のﾛｸﾞｲﾝは取得できませんでした。\r") + failed.join(QLatin1Char('\r'));
        Tell(Kind::Error, text);
        return platform::kTerminatedStatus;
    }
    if (Conversation.Cancelled() && failed.isEmpty()) {
        Tell(Kind::Information, QStringLiteral("取得を中断しました。") + count);
        return 1;
    }
    if (failed.isEmpty()) {
        Tell(Kind::Information, QStringLiteral("取得完了、") + count);
        return 0;
    }
    if (failed.size() == Conversation.Outcomes.size()) {
        Tell(Kind::Error, QStringLiteral("取得できませんでした。\r\r") + failed.join(QLatin1Char('\r')));
        return 1;
    }
    Tell(Kind::Warning, QStringLiteral("取得完了、") + count + QStringLiteral("\r\r次のﾛｸﾞｲﾝは取得できませんでした。\r")
                            + failed.join(QLatin1Char('\r')));
    return 2;
}
