/*
 * Tests the start-up database check and what is done with its result, using platform::ScopedFakes
 * to record engine lookups, service starts, dialog answers and shell actions. Each fixture makes a
 * temporary program folder and data folder and points a RunState at them. It also registers an
 * engine file and a client library, both created empty, with the engine at version 3.0.11.33637. A
 * test either runs DatabaseCheck::run and checks the DbCheckResult kind and text, or passes such a
 * result to HandleDatabaseCheck, whose return value says whether start-up goes on.
 */
#include "core/database/EngineCheck.h"
#include "core/settings/Ini.h"
#include "core/text/Sjis.h"
#include "platform/Fakes.h"

#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class EngineCheck : public ::testing::Test {
protected:
    // Declared first, so it is built before and destroyed after every other member; every check in
    // a test reads its engine, service, notifier and shell behaviour from it.
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    // Run settings given to every DatabaseCheck and HandleDatabaseCheck call; tests change single
    // fields of it before building the check.
    RunState s;
    QString exe, data;

    void SetUp() override
    {
        exe = tmp.path() + U("/bin");
        data = tmp.path() + U("/data");
        QDir().mkpath(exe);
        QDir().mkpath(data);
        s.ProductCode = U("TOLVEX");
        s.DisplayName = U("TOL-VEX!");
        s.SiteAddress = U("https://www.tolvex.jp/");
        s.ExeFolder = exe;
        s.DataFolder = data;
        s.DbUser = U("SYSDBA");
        s.DbPassword = U("plumtoast");
        // The engine and client paths must exist as files for the lookup to find them, so each is
        // created empty right after being registered.
        fakes.engine->systemEngine = exe + U("/sys/libEngine12.so");
        touch(fakes.engine->systemEngine);
        fakes.engine->client = exe + U("/sys/libfbclient.so.2");
        touch(fakes.engine->client);
        // CutEngineVersion shortens this to 3.0, the version the first test expects in the
        // diagnostics.
        fakes.engine->versions[fakes.engine->systemEngine] = U("3.0.11.33637");
    }
    void touch(const QString& p)
    {
        // Makes any missing parent folders, then opens for writing so an empty file exists; QFile
        // closes it when f goes out of scope.
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
    }
    // Places the blank database under the template name the check copies from on a first start;
    // ASSERT_TRUE in a void helper ends only this helper.
    void shipBlank() { ASSERT_TRUE(QFile::copy(QStringLiteral(TV_BLANK_DB), exe + U("/TOLVEXDT_BLANK.FDB"))); }
    // Reads a key from the DEBUG_FB section of the data folder's ini, where the check writes its
    // engine diagnostics; an absent key reads as empty.
    QString fb(const QString& key) { return IniReadString(U("DEBUG_FB"), key, QString(), data); }
};

} // namespace

TEST_F(EngineCheck, FirstStartCopiesTheBlankDatabaseAndConnects)
{
    // With the template present but no database in the data folder, the check copies the template
    // into place, and the missing .part file shows no temporary copy is left behind.
    shipBlank();
    // A stamp set before the copy is expected to be cleared afterwards, so the CREATE_ENTLIST step
    // counts as not done for the fresh file.
    IniWriteString(U("MODIFY"), U("CREATE_ENTLIST"), U("2020/01/01 00:00:00"), data);
    DatabaseCheck c(s, U("check1"));
    const DbCheckResult r = c.run();
    EXPECT_EQ(r.kind, DbCheckKind::Connected) << r.text.toStdString();
    EXPECT_TRUE(c.db.isOpen());
    EXPECT_TRUE(QFileInfo::exists(data + U("/TOLVEXDT.FDB")));
    EXPECT_FALSE(QFileInfo::exists(data + U("/TOLVEXDT.FDB.part")));
    EXPECT_EQ(c.databaseLabel, U("Database = ") + data + U("/TOLVEXDT.FDB"));
    EXPECT_TRUE(IniReadString(U("MODIFY"), U("CREATE_ENTLIST"), QString(), data).isEmpty());
    EXPECT_TRUE(fb(U("FOUND_GDS32_VER")).startsWith(U("3.0 date:")));
    EXPECT_TRUE(fb(U("FOUND1_GDS32")).startsWith(U("date:")));  // candidate 1 does not apply
    // Drops the test's handle on the connection before c is destroyed; the other tests do the
    // same.
    c.db = QSqlDatabase();
}

// Nothing is in either folder, so the first check stops at DatabaseMissing. Once the engine path
// is cleared, the second check reports EngineMissing even though the database is still missing, so
// the engine is tested first.
TEST_F(EngineCheck, MissingPiecesAreReported)
{
    {
        DatabaseCheck c(s, U("check2"));
        const DbCheckResult r = c.run();
        EXPECT_EQ(r.kind, DbCheckKind::DatabaseMissing);
        EXPECT_EQ(r.text, U("ﾃﾞｰﾀﾍﾞｰｽが見つかりません。"));
    }
    fakes.engine->systemEngine.clear();
    {
        DatabaseCheck c(s, U("check3"));
        const DbCheckResult r = c.run();
        EXPECT_EQ(r.kind, DbCheckKind::EngineMissing);
        EXPECT_EQ(r.text, EngineMissingText(s.SiteAddress));
        EXPECT_TRUE(r.text.contains(U("ﾃﾞｰﾀﾍﾞｰｽ")) && r.text.contains(U("ｲﾝｽﾄｰﾙ")));
    }
}

TEST_F(EngineCheck, ARefusedConnectionTriesStoppedServicesWithABound)
{
    // Not a database at all.
    QFile bad(data + U("/TOLVEXDT.FDB"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    // Two stopped services are listed and none can start. The expected started list holds only the
    // database service, so cups is never tried.
    fakes.engine->serviceList = {{U("firebird3.0"), false}, {U("cups"), false}};
    fakes.engine->startSucceeds = false;
    DatabaseCheck c(s, U("check4"));
    // Zero so the test does not pause between service attempts.
    c.servicePauseMs = 0;
    const DbCheckResult r = c.run();
    EXPECT_EQ(r.kind, DbCheckKind::ConnectFailed);
    // The text starts with the connect failure and a carriage return, followed by a line naming
    // the service that would not start.
    EXPECT_TRUE(r.text.startsWith(U("ﾃﾞｰﾀﾍﾞｰｽに接続出来ません。\r")));
    EXPECT_TRUE(r.text.contains(U("ﾃﾞｰﾀﾍﾞｰｽ･ｻｰﾋﾞｽ(firebird3.0)が起動しませんでした。")));
    EXPECT_EQ(fakes.engine->started, QStringList{U("firebird3.0")});
}

TEST_F(EngineCheck, AServerDatabaseIsOpenedAsItIs)
{
    shipBlank();
    const QString shared = tmp.path() + U("/shared.fdb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TV_BLANK_DB), shared));
    // Owner-only rights still let this process open the file.
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner);
    // A ServerDatabase path is opened directly: no copy is made into the data folder and
    // databaseLabel stays empty.
    s.ServerDatabase = shared;
    DatabaseCheck c(s, U("check5"));
    EXPECT_EQ(c.run().kind, DbCheckKind::Connected);
    EXPECT_TRUE(c.databaseLabel.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(data + U("/TOLVEXDT.FDB"))); // nothing copied
    c.db = QSqlDatabase();
}

TEST(EngineVersion, Cuts)
{
    // In these cases, versions with four parts keep the first two, while two- and three-part
    // versions, such as 10.0.1, come back unchanged and an empty string stays empty.
    struct Case { const char* in; const char* out; } cases[] = {
        {"1.5.2.4731", "1.5"}, {"2.1.7.18553", "2.1"}, {"3.0.11.33637", "3.0"},
        {"2.0", "2.0"}, {"1234.5.6", "1234.5.6"}, {"", ""}, {"10.0.1", "10.0.1"}, {"1.2", "1.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutEngineVersion(U(c.in)), U(c.out)) << c.in;
}

TEST_F(EngineCheck, OutdatedEnginesLeadToTheUpgradeInstructions)
{
    shipBlank();
    // Version 2.0 is below what the check accepts, so a question is shown and the queued notifier
    // answers decide what follows.
    fakes.engine->versions[fakes.engine->systemEngine] = U("2.0.5.13206");

    // No: the start-up goes on.
    fakes.notifier->answers = {platform::Notifier::Answer::No};
    {
        DatabaseCheck c(s, U("check6"));
        EXPECT_EQ(c.run().kind, DbCheckKind::Connected);
        ASSERT_EQ(fakes.notifier->shown.size(), 1);
        // The message names the version cut to 2.0 and the display name in brackets.
        EXPECT_TRUE(fakes.notifier->shown[0].text.startsWith(U("【TOL-VEX!】の仕様変更により、現ﾃﾞｰﾀﾍﾞｰｽ(ver 2.0)では動作しません。\r")));
        c.db = QSqlDatabase();
    }
    // Yes: instructions written and opened, the program ends.
    fakes.notifier->answers = {platform::Notifier::Answer::Yes};
    {
        DatabaseCheck c(s, U("check7"));
        const DbCheckResult r = c.run();
        EXPECT_EQ(r.kind, DbCheckKind::ProgramEnd);
        EXPECT_EQ(r.text, U("PGM-END"));
        QFile f(data + U("/Firebird_Version-up.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The instructions file is Shift-JIS with CRLF line ends and ends with a blank line.
        EXPECT_TRUE(bytes.startsWith(SjisEncode(U("【TOL-VEX!】データベースエンジン Firebird Version-UP 作業手順書\r\n\r\n"))));
        EXPECT_TRUE(bytes.endsWith("\r\n\r\n"));
        // After writing the file, the check opens it and reveals the uninstall batch file in the
        // program folder.
        EXPECT_EQ(fakes.shell->opened, QStringList{data + U("/Firebird_Version-up.txt")});
        EXPECT_EQ(fakes.shell->revealed, QStringList{exe + U("/Uninstall_Firebird_embed.bat")});
        c.db = QSqlDatabase();
    }
    // The switch off lets it pass; the diagnostics still show it.
    IniWriteString(U("CONFIG"), U("GDS32_NOCHECK"), U("1"), data);
    {
        DatabaseCheck c(s, U("check8"));
        EXPECT_EQ(c.run().kind, DbCheckKind::Connected);
        // With the check switched off, no question is asked, yet the diagnostics still record 2.0
        // and the file date.
        EXPECT_TRUE(fb(U("FOUND_GDS32_VER")).startsWith(U("2.0 date:")));
        c.db = QSqlDatabase();
    }
}

TEST_F(EngineCheck, UnattendedOutdatedEngineEndsWithALogLine)
{
    shipBlank();
    fakes.engine->versions[fakes.engine->systemEngine] = U("1.5.2.4731");
    // An unattended run shows no dialog: the notifier hands the single message, which names the
    // instructions path, to the sink, and the file itself is not written.
    s.UnattendedRun = true;
    QStringList logged;
    fakes.notifier->setUnattendedSink([&](const QString& m) { logged << m; });
    DatabaseCheck c(s, U("check9"));
    EXPECT_EQ(c.run().kind, DbCheckKind::ProgramEnd);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0], U("新しいﾃﾞｰﾀﾍﾞｰｽへの入替が必要です、手順書(") + data + U("/Firebird_Version-up.txt)を確認願います。"));
    EXPECT_FALSE(QFileInfo::exists(data + U("/Firebird_Version-up.txt")));
    c.db = QSqlDatabase();
}

TEST_F(EngineCheck, EmbeddedEngineIsUnpackedAndTheProgramRestarts)
{
    // The embedded-engine archive sits beside the blank test database and is copied into the
    // program folder under kEmbeddedArchiveName.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TV_BLANK_DB).replace(U("TOLVEXDT_BLANK.FDB"), U(kEmbeddedArchiveName)),
                            exe + U("/") + U(kEmbeddedArchiveName)));
    s.RestartParams = {U("/R"), U("/DIR=/a folder")};
    // Unpacking succeeds but false is returned, so this run stops: one restart is requested with
    // the original parameters plus /W, and no write-probe files remain in the folder.
    EXPECT_FALSE(HandleDatabaseCheck(s, {DbCheckKind::EngineMissing, EngineMissingText(s.SiteAddress)}));
    EXPECT_TRUE(QFileInfo::exists(exe + U("/firebird/plugins/libEngine12.so")));
    EXPECT_TRUE(QFileInfo::exists(exe + U("/firebird/firebird.conf")));
    EXPECT_TRUE(QFileInfo::exists(exe + U("/Uninstall_Firebird_embed.bat")));
    EXPECT_TRUE(QDir(exe).entryList({U(".tolvex-write-probe*")}, QDir::Hidden | QDir::Files).isEmpty());
    ASSERT_EQ(fakes.shell->restarts.size(), 1);
    EXPECT_EQ(fakes.shell->restarts[0], (QStringList{U("/R"), U("/DIR=/a folder"), U("/W")}));
    EXPECT_TRUE(fakes.notifier->texts().value(0).startsWith(U("ﾃﾞｰﾀﾍﾞｰｽ機能 Firebird(embed版) を導入しました。")));

    // The unpacked engine really serves: isql-fb through it alone.
    const QString isql = QStandardPaths::findExecutable(U("isql-fb"));
    ASSERT_FALSE(isql.isEmpty());
    QFile sql(tmp.path() + U("/c.sql"));
    ASSERT_TRUE(sql.open(QIODevice::WriteOnly));
    sql.write(QStringLiteral("CREATE DATABASE '%1/private.fdb' USER 'SYSDBA' PASSWORD 'plumtoast';\nCOMMIT;\n")
                  .arg(tmp.path()).toUtf8());
    sql.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD points isql-fb at the unpacked folder only, so creating a database proves the
    // unpacked engine and its configuration work; the wait is capped at 30 seconds.
    env.insert(U("FIREBIRD"), exe + U("/firebird"));
    p.setProcessEnvironment(env);
    p.start(isql, {U("-q"), U("-b"), U("-i"), sql.fileName()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + U("/private.fdb")));
}

TEST_F(EngineCheck, NoArchiveAndNoInstallerEndsWithAMessage)
{
    // With neither archive nor installer present, one message is shown and no restart is asked
    // for.
    EXPECT_FALSE(HandleDatabaseCheck(s, {DbCheckKind::EngineMissing, EngineMissingText(s.SiteAddress)}));
    EXPECT_TRUE(fakes.shell->restarts.isEmpty());
    ASSERT_EQ(fakes.notifier->shown.size(), 1);
    EXPECT_TRUE(fakes.notifier->shown[0].text.startsWith(U("ﾃﾞｰﾀﾍﾞｰｽ･ｲﾝｽﾄｰﾗが見つかりませんでした。\r")));

    // An unwritable program folder: the rights message.
    s.ExeFolder = tmp.path() + U("/no/such/folder");
    fakes.notifier->shown.clear();
    EXPECT_FALSE(HandleDatabaseCheck(s, {DbCheckKind::EngineMissing, QString()}));
    ASSERT_EQ(fakes.notifier->shown.size(), 1);
    EXPECT_TRUE(fakes.notifier->shown[0].text.startsWith(U("ﾕｰｻﾞｰｱｶｳﾝﾄ制御の確認を行いました。")));
}

TEST_F(EngineCheck, OtherFailuresEndWithTheErrorBox)
{
    // Any other kind is shown once, after the fixed interruption text and two carriage returns,
    // and returns false; Connected returns true.
    EXPECT_FALSE(HandleDatabaseCheck(s, {DbCheckKind::DatabaseMissing, U("ﾃﾞｰﾀﾍﾞｰｽが見つかりません。")}));
    EXPECT_EQ(fakes.notifier->texts(), QStringList{U("ｴﾗｰが発生しました。ﾌﾟﾛｸﾞﾗﾑは中断されます。\r\rﾃﾞｰﾀﾍﾞｰｽが見つかりません。")});
    EXPECT_TRUE(HandleDatabaseCheck(s, {DbCheckKind::Connected, QString()}));
}
