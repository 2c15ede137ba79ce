// The program started for real on a fresh data folder.
#include "core/text/Sjis.h"

#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class Startup : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString data() const { return tmp.path() + U("/home/Documents/TOLVEX"); }

    void SetUp() override
    {
        QDir().mkpath(tmp.path() + U("/run"));
        QDir().mkpath(data());
        env.insert(U("HOME"), tmp.path() + U("/home"));
        env.insert(U("XDG_RUNTIME_DIR"), tmp.path() + U("/run"));
        env.insert(U("XDG_CONFIG_HOME"), tmp.path() + U("/home/.config"));
        env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
    }
    int run(const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(TOLVEX_EXE), args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    QString file(const QString& name) const
    {
        QFile f(data() + U("/") + name);
        return f.open(QIODevice::ReadOnly) ? SjisDecode(f.readAll()) : QString();
    }
    QString runLog() const
    {
        QString all;
        for (const QString& f : QDir(data()).entryList({U("Exec*.log")}))
            all += file(f);
        return all;
    }
    void acceptTerms()
    {
        QFile f(data() + U("/tolvex.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[CONFIG]\r\nANSWER=1\r\n");
    }
};

} // namespace

TEST_F(Startup, AFreshDataFolderGetsItsDatabaseWithNoHandStep)
{
    acceptTerms();
    // As a scheduled job starts it: no display at all.
    env.remove(U("QT_QPA_PLATFORM"));
    env.remove(U("DISPLAY"));
    env.remove(U("WAYLAND_DISPLAY"));
    // Nothing to fetch yet, which the run says, but the database stands.
    EXPECT_EQ(run({U("/R"), U("/DS=1")}), 1) << runLog().toStdString();
    EXPECT_TRUE(runLog().contains(U("\"【登録型ｻｰﾋﾞｽ ID】の指定がありません。\"")));
    EXPECT_TRUE(QFileInfo::exists(data() + U("/TOLVEXDT.FDB")));
    const QString ini = file(U("tolvex.ini"));
    for (const char* step : {"CREATE_ENTLIST", "ADD_USEHIST_UMONTH", "FIRST_INPORT_IC-ROAD-CORP", "CREATE_EIDLIST",
                             "MAINTENANCE_20220310"})
        EXPECT_TRUE(ini.contains(U(step) + U("=20"))) << step;
    EXPECT_TRUE(runLog().contains(U(",\"----- end -----\"\r\n")));

    // A second start finds everything in place.
    EXPECT_EQ(run({U("/R"), U("/DS=1")}), 1) << runLog().toStdString();
    EXPECT_EQ(file(U("tolvex.ini")).count(U("CREATE_ENTLIST=")), 1);
}

TEST_F(Startup, UnattendedRunWithoutAcceptedTermsEndsWithALogLine)
{
    EXPECT_EQ(run({U("/R"), U("/DS=1")}), 1);
    EXPECT_TRUE(runLog().contains(U("\"利用規定に同意していません。\""))) << runLog().toStdString();
    EXPECT_FALSE(QFileInfo::exists(data() + U("/TOLVEXDT.FDB")));
}

// Without any display (a cron job): the switch help is printed and the run
// ends; a start that would wait for a person is refused at once.
TEST_F(Startup, WithoutADisplayNothingWaitsForAPerson)
{
    env.remove(U("DISPLAY"));
    env.remove(U("WAYLAND_DISPLAY"));
    env.remove(U("QT_QPA_PLATFORM"));
    struct Case { const char* name; QStringList args; int status; const char* out; const char* err; };
    const Case cases[] = {
        {"switch help", {U("/?")}, 0, "◆ﾊﾟﾗﾒｰﾀｰ情報◆", ""},
        {"switch help, other spelling", {U("-HELP")}, 0, "https://www.tolvex.jp/ をご覧下さい。", ""},
        {"interactive start", {}, 1, "", "画面がないため起動できません。"},
    };
    acceptTerms();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TOLVEX_EXE), c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.status);
        EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardOutput()).contains(U(c.out)));
        EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(U(c.err)));
    }
    // Drawn off screen on purpose, the help would wait behind an unseen box.
    {
        QProcessEnvironment offscreen = env;
        offscreen.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
        QProcess p;
        p.setProcessEnvironment(offscreen);
        p.start(QStringLiteral(TOLVEX_EXE), {U("/?")});
        ASSERT_TRUE(p.waitForFinished(30000)) << "the help waited for a person";
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardOutput()).contains(U("◆ﾊﾟﾗﾒｰﾀｰ情報◆")));
        // An unattended run without a valid period, drawn off screen, ends.
        QProcess r;
        r.setProcessEnvironment(offscreen);
        r.start(QStringLiteral(TOLVEX_EXE), {U("/R")});
        ASSERT_TRUE(r.waitForFinished(30000)) << "the run waited for a person";
        EXPECT_EQ(r.exitCode(), 1);
    }
    // An impossible period: the scheduled run ends by itself with a line in
    // the run log instead of waiting behind an invisible window.
    for (const char* period : {"/DR=20261345,20261212", "/DS=x"}) {
        SCOPED_TRACE(period);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TOLVEX_EXE), {U("/R"), U(period)});
        ASSERT_TRUE(p.waitForFinished(30000)) << "the run waited for a person";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(runLog().contains(U("自動実行の期間 (/DR または /DS) の指定が正しくありません。"))) << runLog().toStdString();
    }
}

// A configuration file that cannot be written: the run ends with status 1
// and a message, its marker is released, and the next run starts.
TEST_F(Startup, UnwritableConfigurationEndsTheRunAndReleasesTheMarker)
{
    acceptTerms();
    bool mounted = false;
    if (::geteuid() == 0) {
        // Root writes through file modes: a read-only file system refuses it.
        QDir().rename(data(), data() + U(".seed"));
        QDir().mkpath(data());
        mounted = QProcess::execute(U("mount"), {U("-t"), U("tmpfs"), U("-o"), U("size=4m"), U("tmpfs"), data()}) == 0;
        if (!mounted)
            GTEST_SKIP() << "no tmpfs mount here";
        QFile::copy(data() + U(".seed/tolvex.ini"), data() + U("/tolvex.ini"));
        ASSERT_EQ(QProcess::execute(U("mount"), {U("-o"), U("remount,ro"), data()}), 0);
    } else {
        QFile(data() + U("/tolvex.ini")).setPermissions(QFileDevice::ReadOwner);
        QFile(data()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TOLVEX_EXE), {U("/R"), U("/DS=1")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (mounted)
        QProcess::execute(U("umount"), {data()});
    else
        QFile(data()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.contains(U("tolvex.ini に書き込めません"))) << err.toStdString();
    EXPECT_TRUE(QDir(tmp.path() + U("/run/tolvex")).entryList(QDir::Files).isEmpty()) << "marker left behind";

    // Writable again: the next run is not refused.
    if (mounted) {
        QDir(data()).removeRecursively();
        QDir().rename(data() + U(".seed"), data());
    } else {
        QFile(data() + U("/tolvex.ini")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // (With no login registered it has nothing to fetch, but it runs.)
    EXPECT_GE(run({U("/R"), U("/DS=1")}), 0);
    EXPECT_FALSE(runLog().contains(U("①重複起動")));
    EXPECT_TRUE(runLog().contains(U(",\"----- end -----\"\r\n")));
}
