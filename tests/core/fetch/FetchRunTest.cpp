// The fetch run on a request, against a scripted statement site and a real
// database, seen through a host that records what the windows would show.
#include "core/base/Clock.h"
#include "core/fetch/FetchRun.h"
#include "core/files/AtomicFile.h"
#include "core/program/RunState.h"
#include "core/settings/Ini.h"
#include "platform/Fakes.h"
#include "platform/Termination.h"

#include "support/FakeStatementSite.h"
#include "support/UsageDb.h"
#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>

// The name comes from the executable's base name in capitals plus ".CSV". Only an unattended run
// appends dates: GET adds the first and last day, and NOW adds today. An empty mode and DEFAULT
// keep the plain name.
TEST(FetchRunCsv, FileNames)
{
    const QDate first(2024, 3, 1), last(2024, 3, 31), today(2024, 4, 5);
    struct Case { bool unattended; const char* mode; const char* name; } cases[] = {
        {false, "GET", "TOLVEX.CSV"},            // interactive runs never append
        {true, "", "TOLVEX.CSV"},
        {true, "DEFAULT", "TOLVEX.CSV"},
        {true, "GET", "TOLVEX_20240301_20240331.CSV"},
        {true, "NOW", "TOLVEX_20240405.CSV"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FetchCsvPath(U("/data/csv/"), U("/opt/tolvex/tolvex"), c.unattended, U(c.mode), first, last, today),
                  U("/data/csv/") + U(c.name))
            << c.mode;
    // ".exe" is dropped from the base name, and a folder given without a trailing slash still gets
    // one before the name.
    EXPECT_EQ(FetchCsvPath(U("/d"), U("/x/brenta.exe"), false, QString(), first, last, today), U("/d/BRENTA.CSV"));
}

namespace {

using namespace site;

// Implements both the run's host and the conversation progress, and returns itself from
// ConversationStarted. Every window call the run makes therefore ends up in these lists and
// counters, which the tests compare after Execute.
struct RecordingHost : FetchRunHost, ConversationProgress {
    QStringList messages;   // "I:", "W:" or "E:" and the text
    QStringList problems, statuses, steps;
    QList<int> stored;
    // busy adds one for each Busy(true) and subtracts one for each Busy(false), so 0 after a run
    // means every busy state was ended. The start and end counters show whether the windows were
    // closed.
    int busy = 0, conversations = 0, conversationsEnded = 0, storings = 0, storingsEnded = 0, newPairs = 0;

    void Message(Kind kind, const QString& text) override
    {
        messages << (kind == Kind::Information ? U("I:") : kind == Kind::Warning ? U("W:") : U("E:")) + text;
    }
    void ProblemShown(const QString& m) override { problems << m; }
    void Status(const QString& t) override { statuses << t; }
    void Busy(bool on) override { busy += on ? 1 : -1; }
    ConversationProgress& ConversationStarted(StatementConversation&) override
    {
        ++conversations;
        return *this;
    }
    void ConversationEnded() override { ++conversationsEnded; }
    UsageStore::Progress onStoredRow; // what the storing's progress does
    // Hands back onStoredRow, so a test can act while rows are still being stored.
    UsageStore::Progress StoringStarted(int) override
    {
        ++storings;
        return onStoredRow;
    }
    void StoringEnded() override { ++storingsEnded; }
    void NewPairsAdded() override { ++newPairs; }
    void Stored(int editAfter) override { stored << editAfter; }

    void ShowLogin(const QString&) override {}
    void ShowStep(const QString& t) override { steps << t; }
    void ShowGauge(int, int) override {}
    void Warn(const QString& t) override { messages << U("W:") + t; }
};

class FetchRuns : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    // The clock is fixed at 2024-04-05 09:00, which the status lines show as "4/05 9:00".
    Clock::Fixed clock{QDateTime(QDate(2024, 4, 5), QTime(9, 0))};
    QTemporaryDir tmp;
    UsageDb db;
    RunState s;
    RecordingHost host;
    FetchRun run{s, host};
    Site site;
    FetchRequest r;

    void SetUp() override
    {
        SetProgramIniBaseName(U("tolvex"));
        s.DataFolder = tmp.path() + U("/data");
        s.ExeFilePath = U("/opt/tolvex/tolvex");
        // All pauses and timeouts are cut so that the scripted site answers without waiting.
        s.PageStepPause = 0;
        QDir().mkpath(s.DataFolder);
        QDir().mkpath(tmp.path() + U("/csv"));
        run.Db = db.db;
        run.Conversation.Pause = [](int) {};
        run.Conversation.PageTimeout = 1200;
        run.Conversation.ScriptStartTimeout = 0;
        run.Conversation.LogoutPause = 0;
        // Each conversation gets a fresh fake browser from the same scripted site.
        run.Conversation.BrowserFactory = [this] { return site.make(); };
        // The result page "p1" holds one masked-card row priced 800, served when "submitKensaku"
        // is requested.
        site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800)},
                                          QString(), {})};
        site.routes.prepend({U("submitKensaku"), U("p1")});
        r.first = QDate(2024, 3, 1);
        r.last = QDate(2024, 3, 31);
        r.topUrl = U("https://svc.test/top");
        r.saveFolder = tmp.path() + U("/csv");
        r.store.inferRoads = false;
        // This value comes back through Stored, and only in runs with a window.
        r.editAfter = 2;
    }
    // Clears the ini base name, so later tests do not inherit "tolvex".
    void TearDown() override { SetProgramIniBaseName(QString()); }
    void addLogin(const char* user, const char* password)
    {
        // IDETM is made distinct for each insert from the current row count, zero-padded to two
        // digits: "10:00:00", then "10:00:01".
        db.exec(U("insert into EIDLIST (IDEDT,IDETM,IDUID,IDUPW,IDNOT) values (20240101,:T,:U,:P,'')"),
                {{U("T"), U("10:00:%1").arg(db.count("select count(*) from EIDLIST"), 2, 10, QLatin1Char('0'))},
                 {U("U"), U(user)}, {U("P"), U(password)}});
    }
    QString csvPath() const { return tmp.path() + U("/csv/TOLVEX.CSV"); }
};

} // namespace

TEST_F(FetchRuns, ProblemsStopTheRunAndOnlyAWindowMovesToThem)
{
    addLogin("user01", "pw");
    // The save folder does not exist, so the request is refused before any conversation starts.
    r.saveFolder = tmp.path() + U("/none");
    for (bool unattended : {false, true}) {
        // The host is reset for each pass, so the second pass's lists hold only its own calls.
        host = {};
        s.UnattendedRun = unattended;
        EXPECT_EQ(run.Execute(r), 1);
        EXPECT_EQ(host.messages, QStringList{U("E:保存ﾌｫﾙﾀﾞが見つかりません。")});
        EXPECT_EQ(host.problems.size(), unattended ? 0 : 1);
        EXPECT_EQ(host.conversations, 0);
        EXPECT_EQ(s.RunCount, 0); // a refused request is no run
    }
}

TEST_F(FetchRuns, AFetchIsWrittenStoredCountedAndReported)
{
    // The password has a blank, a comma and a quote, and FetchLogins must hold it verbatim.
    addLogin("user01", "pw word,\"1");
    for (bool unattended : {false, true}) {
        SCOPED_TRACE(unattended);
        host = {};
        s.UnattendedRun = unattended;
        EXPECT_EQ(run.Execute(r), 0);
        EXPECT_EQ(host.messages, QStringList{U("I:取得完了、 取得ﾃﾞｰﾀ件数 1件")});
        EXPECT_EQ(host.statuses, QStringList{U("4/05 9:00 取得ﾃﾞｰﾀ件数 1件")});
        EXPECT_TRUE(QFile::exists(csvPath()));
        // Rows stored by this run carry the run's start time in GDATTIM, so each pass finds
        // exactly its own row.
        EXPECT_EQ(db.count("select count(*) from USEHIST where GDATTIM=:G", {{U("G"), s.FetchStartTime}}), 1);
        // The preview and the edit window follow only a run with a window.
        EXPECT_EQ(host.stored, unattended ? QList<int>{} : QList<int>{2});
        EXPECT_EQ(host.conversationsEnded, 1);
        EXPECT_EQ(host.storingsEnded, 1);
        EXPECT_EQ(host.busy, 0);
        // The logins stay in the run state, not in a control.
        EXPECT_EQ(s.FetchLogins, (QList<ServiceLogin>{{U("user01"), U("pw word,\"1"), U("")}}));
        EXPECT_TRUE(s.FetchedRows.isEmpty());
    }
    EXPECT_EQ(host.newPairs, 0); // the pair came with the first run
    EXPECT_EQ(s.RunCount, 2);
    // The run count is also written to COUNT in the CONFIG section of the data folder's ini.
    EXPECT_EQ(IniReadInteger(U("CONFIG"), U("COUNT"), 0, s.DataFolder), 2);
}

TEST_F(FetchRuns, FailedLoginsAreListed)
{
    site.refusedUser = U("bad");
    const QString refused = U("・bad : ﾛｸﾞｲﾝできませんでした。ﾕｰｻﾞｰIDとﾊﾟｽﾜｰﾄﾞをご確認下さい。");
    addLogin("bad", "x");
    // With only a refused login the run fails with 1; after a good login is added, it finishes
    // with 2 and a warning that lists the refused login.
    EXPECT_EQ(run.Execute(r), 1);
    EXPECT_EQ(host.messages, QStringList{U("E:取得できませんでした。\r\r") + refused});

    host = {};
    addLogin("good", "pw");
    EXPECT_EQ(run.Execute(r), 2);
    EXPECT_EQ(host.messages,
              QStringList{U("W:取得完了、 取得ﾃﾞｰﾀ件数 1件\r\r次のﾛｸﾞｲﾝは取得できませんでした。\r") + refused});
}

TEST_F(FetchRuns, AnUnreachableServiceStoresNothingButCounts)
{
    addLogin("user01", "pw");
    // Removing the route to the top page makes the service unreachable.
    site.routes.removeIf([](const auto& route) { return route.second == U("top"); });
    // An empty file of the CSV's name is left from before; the run must remove it.
    QFile old(csvPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    EXPECT_EQ(run.Execute(r), 1);
    EXPECT_EQ(host.messages,
              QStringList{U("E:ｲﾝﾀｰﾈｯﾄ接続にｴﾗｰが発生しました。\r通常のｲﾝﾀｰﾈｯﾄ接続が可能な状態かどうかを確認して下さい。")});
    EXPECT_EQ(host.statuses, QStringList{U("4/05 9:00 ｲﾝﾀｰﾈｯﾄ接続ｴﾗｰ")});
    EXPECT_FALSE(QFile::exists(csvPath())); // no rows came: the old file of that name goes
    EXPECT_EQ(host.storings, 0);
    // The window said what it was doing before the first wait.
    ASSERT_FALSE(host.steps.isEmpty());
    EXPECT_EQ(host.steps.first(), U("初期処理中..."));
    // A run that reached for the service counts, unlike a refused request.
    EXPECT_EQ(s.RunCount, 1);
}

TEST_F(FetchRuns, NoLoginToFetchWith)
{
    addLogin("user01", "pw");
    // No EIDLIST row has this ID, so there is nothing to fetch with.
    r.loginId = U("nobody");
    EXPECT_EQ(run.Execute(r), 1);
    EXPECT_EQ(host.messages, QStringList{U("E:取得する【登録型ｻｰﾋﾞｽ ID】がありません。\r設定[IDﾘｽﾄ]をご確認下さい。")});
    EXPECT_EQ(host.statuses, QStringList{U("4/05 9:00 取得対象なし")});
    EXPECT_EQ(host.conversations, 0);
    EXPECT_EQ(host.busy, 0);
}

TEST_F(FetchRuns, AFailedStoringIsToldAndClosesItsWindow)
{
    addLogin("user01", "pw");
    // The check constraint rejects the one fetched row, priced 800, so storing fails and nothing
    // is inserted.
    db.exec(U("alter table USEHIST add constraint TEST_PRICE check (PRICE<>800)"));
    EXPECT_EQ(run.Execute(r), 1);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith(U("E:ｴﾗｰが発生しました。\r\r利用ﾃﾞｰﾀの登録に失敗しました。\r")))
        << host.messages[0].toStdString();
    EXPECT_EQ(host.statuses, QStringList{U("4/05 9:00 ｴﾗｰ")});
    EXPECT_EQ(host.storingsEnded, 1);
    EXPECT_EQ(host.busy, 0);
    EXPECT_TRUE(s.FetchedRows.isEmpty());
    EXPECT_EQ(db.count("select count(*) from USEHIST"), 0);
}

// A run that the session ends stores the logins read whole, says that it
// was interrupted (not that the service could not be reached) and fails.
TEST_F(FetchRuns, AnInterruptedRunStoresOnlyWholeLoginsAndFails)
{
    addLogin("first", "pw");
    addLogin("second", "pw");
    bool ending = false;
    // The run stops once ending turns true.
    run.Conversation.TerminationRequested = [&ending] { return ending; };
    // The second login's result has a next page that the service holds.
    site.pages[U("p1of2")] = {resultPage({row(U("2024/03/03"), U("10:00"), U("1234********5678"), U("品川 1"), 900)},
                                         U("2"), {})};
    // The router is wrapped so that only login "second" gets the two-page result. The script hook
    // sets ending when the second page is asked for, so the run ends partway through the second
    // login.
    run.Conversation.BrowserFactory = [this, &ending] {
        auto b = site.make();
        auto* fake = static_cast<FakeBrowser*>(b.get());
        auto route = fake->router;
        fake->router = [this, route](const QString& what) -> std::optional<QString> {
            if (site.lastUser == U("second") && what.contains(U("submitKensaku")))
                return U("p1of2");
            return route(what);
        };
        fake->alsoBeforeScript([&ending](const QString& code) {
            if (code.contains(U("pageNo=2")))
                ending = true;
        });
        return b;
    };
    EXPECT_EQ(run.Execute(r), platform::kTerminatedStatus);
    EXPECT_EQ(host.messages, QStringList{U("E:処理が中断されました。 取得ﾃﾞｰﾀ件数 1件\r\r次のﾛｸﾞｲﾝは取得できませんでした。\r"
                                           "・second : 処理が中断されました。")});
    // Only the first login's row is stored, because the second login did not finish.
    EXPECT_EQ(db.count("select count(*) from USEHIST"), 1);

    // Ended while the top page loads.
    host = {};
    // Ending is already set, and the top page is unreachable, so the run is ended before any row
    // comes.
    ending = true;
    site.routes.removeIf([](const auto& route) { return route.second == U("top"); });
    EXPECT_EQ(run.Execute(r), platform::kTerminatedStatus);
    EXPECT_EQ(host.messages, QStringList{U("E:処理が中断されました。 取得ﾃﾞｰﾀ件数 0件")});
    EXPECT_EQ(host.storings, 0);
}

// A full disk under the CSV: the run names the file and the system's
// reason, keeps the CSV of the last run and stores nothing.
TEST_F(FetchRuns, AFullDiskKeepsTheLastCsvAndSaysWhichFile)
{
    addLogin("user01", "pw");
    const QByteArray last = "\"last run\",\r\n";
    {
        QFile f(csvPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(last);
    }
    // The fault is injected only for the CSV path and is removed straight after the run, so other
    // tests write normally.
    InjectWriteFaultForTesting(InjectedWriteFault{0, ENOSPC}, csvPath());
    const int status = run.Execute(r);
    InjectWriteFaultForTesting(std::nullopt);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(host.messages, QStringList{U("E:ｴﾗｰが発生しました。\r\rCSVﾌｧｲﾙを作成できませんでした。\r") + csvPath()
                                         + U("\r") + SystemErrorText(ENOSPC)});
    QFile kept(csvPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old file must keep its exact bytes, because the failed write may not touch it.
    EXPECT_EQ(kept.readAll(), last);
    EXPECT_EQ(db.count("select count(*) from USEHIST"), 0);
}

// A card-filter range that cannot select anything stops the run before
// any page is asked for, with the message that names the range.
TEST_F(FetchRuns, ACardFilterRangeLongerThanItsColumnStopsTheRun)
{
    addLogin("user01", "pw");
    // The range is 20000 characters, and the message asks for 32 characters or fewer.
    r.note = {QString(20000, QChar(0x3042)), QString()};
    EXPECT_EQ(run.Execute(r), 1);
    EXPECT_EQ(host.messages,
              QStringList{U("E:ｴﾗｰが発生しました。\r\r汎用項目の指定が正しくありません。\n32文字以内で指定して下さい。")});
    EXPECT_EQ(host.conversations, 0);
    EXPECT_EQ(host.busy, 0);
    EXPECT_EQ(db.count("select count(*) from USEHIST"), 0);
}

// Ended while the rows are stored: the storing finishes, the run says that
// it was interrupted, and no preview or edit window follows.
TEST_F(FetchRuns, EndedWhileStoringKeepsTheStoreAndShowsNothingMore)
{
    addLogin("user01", "pw");
    site.pages[U("p1")] = {resultPage({row(U("2024/03/02"), U("10:00"), U("1234********5678"), U("品川 1"), 800),
                                       row(U("2024/03/02"), U("18:00"), U("1234********5678"), U("品川 1"), 900)},
                                      QString(), {})};
    bool ending = false;
    run.Conversation.TerminationRequested = [&ending] { return ending; };
    // The first stored row sets ending, yet both rows must still be stored before the run reports
    // that it was interrupted.
    host.onStoredRow = [&ending](int, const QString&, int) { ending = true; };
    EXPECT_EQ(run.Execute(r), platform::kTerminatedStatus);
    EXPECT_EQ(host.messages, QStringList{U("E:処理が中断されました。 取得ﾃﾞｰﾀ件数 2件")});
    EXPECT_EQ(db.count("select count(*) from USEHIST"), 2);
    EXPECT_EQ(host.storingsEnded, 1);
    EXPECT_TRUE(host.stored.isEmpty());
    EXPECT_TRUE(s.FetchedRows.isEmpty());
}
