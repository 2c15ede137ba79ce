// Two real processes of the program and the single running instance.
#include "core/text/Sjis.h"

#include "support/TestUtil.h"
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The names made in a folder, in the order they appear: files created there
// and files moved or linked into it.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder)
        : fd_(::inotify_init1(IN_CLOEXEC))
    {
        if (fd_ >= 0
            && ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool valid() const { return fd_ >= 0; }

    // The next name made; empty when none came within MS.
    QString nextName(int ms)
    {
        while (pending_.isEmpty()) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                return QString();
            alignas(inotify_event) char buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0)
                return QString();
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->len > 0)
                    pending_ << QFile::decodeName(e->name);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return pending_.takeFirst();
    }

private:
    int fd_;
    QStringList pending_;
};

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

class TwoProcesses : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A scheduled fetch of one day.
    const QStringList unattended{QStringLiteral("/R"), QStringLiteral("/DR=20240101,20240101")};

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(runtimeDir());
        QDir().mkpath(home());
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Terms accepted, so that an unattended run goes all the way.
        QDir().mkpath(dataFolder());
        QFile ini(dataFolder() + QStringLiteral("/tolvex.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[CONFIG]\r\nANSWER=1\r\n");
    }
    QString home() const { return tmp.path() + QStringLiteral("/home"); }
    QString runtimeDir() const { return tmp.path() + QStringLiteral("/run"); }
    QString dataFolder() const { return home() + QStringLiteral("/Documents/TOLVEX"); }
    QString marker() const { return runtimeDir() + QStringLiteral("/tolvex/TOL-VEX%21.instance"); }

    void start(QProcess& p, const QStringList& args)
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(TOLVEX_EXE), args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // Waits on a condition with a deadline.
    template <class F> bool waitFor(F cond, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }
    QString runLog() const
    {
        QString all;
        for (const QString& f : QDir(dataFolder()).entryList({QStringLiteral("Exec*.log")})) {
            QFile file(dataFolder() + QLatin1Char('/') + f);
            if (file.open(QIODevice::ReadOnly))
                all += SjisDecode(file.readAll());
        }
        return all;
    }
    // A scheduled run after whatever went before: it gets past the instance
    // check and runs to its end (with no login registered there is nothing
    // to fetch).
    void expectTheNextRunStarts()
    {
        const qsizetype logged = runLog().size();
        QProcess next;
        start(next, unattended);
        ASSERT_TRUE(next.waitForFinished(30000));
        EXPECT_EQ(next.exitStatus(), QProcess::NormalExit);
        const QString log = runLog().mid(logged);
        EXPECT_FALSE(log.contains(U("①重複起動"))) << log.toStdString();
        EXPECT_TRUE(log.contains(U(",\"----- end -----\"\r\n"))) << log.toStdString();
    }
};

} // namespace

TEST_F(TwoProcesses, SecondStartIsRefusedAndWaitingStartFollows)
{
    QProcess first;
    start(first, {});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(marker()); })) << "first instance never claimed";

    QProcess second;
    start(second, unattended);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(runLog().contains(U("①重複起動"))) << runLog().toStdString();
    EXPECT_TRUE(QFile::exists(marker())) << "a refused start must leave the marker alone";

    QProcess third;
    start(third, QStringList{QStringLiteral("/W")} + unattended);
    EXPECT_FALSE(third.waitForFinished(1000)) << "a start with /W must wait for its predecessor";

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    ASSERT_TRUE(third.waitForFinished(30000));
    // It got past the instance check and ran to its end (with no login
    // registered there is nothing to fetch).
    EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runLog().count(U("①重複起動")), 1);
    EXPECT_TRUE(runLog().contains(U(",\"----- end -----\"\r\n")));
    EXPECT_FALSE(QFile::exists(marker())) << "the ended run releases its marker";
}

// "/AC" is for a run that hangs: its process lives on, so its marker holds
// until a start with "/AC" takes the instance over.
TEST_F(TwoProcesses, ClearSwitchTakesOverFromAHungRun)
{
    QProcess hung;
    start(hung, {});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(marker()); })) << "first instance never claimed";
    ::kill(pid_t(hung.processId()), SIGSTOP);

    QProcess refused;
    start(refused, {QStringLiteral("/R"), QStringLiteral("/DS=1")});
    ASSERT_TRUE(refused.waitForFinished(20000));
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(runLog().contains(U("①重複起動"))) << runLog().toStdString();

    QProcess cleared;
    start(cleared, {QStringLiteral("/AC"), QStringLiteral("/R"), QStringLiteral("/DS=1")});
    ASSERT_TRUE(cleared.waitForFinished(20000));
    EXPECT_EQ(cleared.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runLog().count(U("①重複起動")), 1);
    EXPECT_TRUE(runLog().contains(U(",\"----- end -----\"\r\n")));

    ::kill(pid_t(hung.processId()), SIGKILL);
    ASSERT_TRUE(hung.waitForFinished(20000));
}

// A run killed at any moment of its claim leaves nothing that keeps the next
// scheduled run from starting without "/AC". Each case kills the first run
// the moment the k-th name appears in the marker folder (the kill follows the
// folder's event at once, while the claim is still under way), up to the
// marker's own name.
TEST_F(TwoProcesses, KilledInstanceDoesNotLockOutTheNextRun)
{
    const QString folder = QFileInfo(marker()).absolutePath();
    const QString markerName = QFileInfo(marker()).fileName();

    // What a clean run leaves in the folder.
    QProcess clean;
    start(clean, unattended);
    ASSERT_TRUE(clean.waitForFinished(30000));
    const QStringList cleanFolder = folderEntries(folder);
    ASSERT_FALSE(cleanFolder.contains(markerName));

    bool markerReached = false;
    for (int k = 1; !markerReached && k <= 10; ++k) {
        SCOPED_TRACE(QStringLiteral("killed at name %1").arg(k).toStdString());
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner));
        FolderWatch watch(folder);
        ASSERT_TRUE(watch.valid());

        QProcess first;
        start(first, {});
        QString name;
        for (int seen = 0; seen < k && name != markerName; ++seen) {
            name = watch.nextName(20000);
            ASSERT_FALSE(name.isEmpty()) << "the first run made only " << seen << " names";
        }
        ::kill(pid_t(first.processId()), SIGKILL);
        ASSERT_TRUE(first.waitForFinished(20000));
        markerReached = name == markerName;
        if (markerReached) {
            ASSERT_TRUE(QFile::exists(marker())) << "a killed process cannot clean up";
        }

        ASSERT_NO_FATAL_FAILURE(expectTheNextRunStarts());
        EXPECT_EQ(folderEntries(folder), cleanFolder) << "the next run leaves what a clean run leaves";
    }
    EXPECT_TRUE(markerReached) << "the marker's name never appeared";
}

// An earlier version made its marker first and filled it after; one killed
// in between left an empty marker, which must not keep scheduled runs out.
TEST_F(TwoProcesses, AnEmptyMarkerOfAnEarlierVersionLocksNobodyOut)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(marker()).absolutePath()));
    QFile empty(marker());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    empty.close();

    ASSERT_NO_FATAL_FAILURE(expectTheNextRunStarts());
    EXPECT_FALSE(QFile::exists(marker()));
}

// Without a session's runtime folder the marker lives in a private folder
// of the temporary folder; one that another user made first is refused with
// a message instead of locking this user out in silence.
TEST_F(TwoProcesses, ForeignMarkerFolderIsRefusedWithAMessage)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder owned by another user needs root";
    const QString tmpDir = tmp.path() + QStringLiteral("/tmp");
    const QString foreign = tmpDir + QStringLiteral("/tolvex-%1").arg(::getuid());
    ASSERT_TRUE(QDir().mkpath(foreign));
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), tmpDir);

    QProcess refused;
    start(refused, unattended);
    ASSERT_TRUE(refused.waitForFinished(30000));
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(runLog().contains(U("他のユーザーのフォルダです"))) << runLog().toStdString();
}

// A signal at a step of the start-up, of a run with a window or an
// unattended one: the program ends there with 143, says so in the run log
// and releases its marker; the database stays usable for the next run.
TEST_F(TwoProcesses, ASignalDuringTheStartUpEnds143AndReleasesTheMarker)
{
    const QString db = dataFolder() + QStringLiteral("/TOLVEXDT.FDB");
    struct Case { const char* what; QStringList args; bool atDatabase; } cases[] = {
        {"a window, once the marker is taken", {}, false},
        {"a window, once the database is made", {}, true},
        {"unattended, once the database is made", unattended, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(db);
        const qsizetype logged = runLog().size();
        QProcess p;
        start(p, c.args);
        ASSERT_TRUE(waitFor([&] { return QFile::exists(c.atDatabase ? db : marker()); }));
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 143);
        const QString log = runLog().mid(logged);
        EXPECT_TRUE(log.contains(U(",\"処理が中断されました。\"\r\n"))) << log.toStdString();
        EXPECT_FALSE(log.contains(U("ｴﾗｰ"))) << log.toStdString();
        EXPECT_FALSE(QFile::exists(marker()));
    }

    QProcess next;
    start(next, unattended);
    ASSERT_TRUE(next.waitForFinished(30000));
    EXPECT_EQ(next.exitCode(), 1); // no login to fetch with
    EXPECT_TRUE(runLog().endsWith(U(",\"----- end -----\"\r\n"))) << runLog().toStdString();
    EXPECT_FALSE(runLog().contains(U("ｴﾗｰ"))) << runLog().toStdString();
}

namespace {

// True once the process catches SIGTERM (its handler is set).
bool CatchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

} // namespace

// A start with "/W" that waits for its predecessor ends on a signal at once,
// not after the wait, and leaves the running instance alone.
TEST_F(TwoProcesses, ASignalEndsTheWaitForAPredecessor)
{
    QProcess first;
    start(first, {});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(marker()); })) << "first instance never claimed";
    QProcess waiting;
    start(waiting, QStringList{QStringLiteral("/W")} + unattended);
    ASSERT_TRUE(waitFor([&] { return CatchesSigterm(waiting.processId()); }));
    ::kill(pid_t(waiting.processId()), SIGTERM);
    ASSERT_TRUE(waiting.waitForFinished(10000)) << "the wait goes on for minutes";
    EXPECT_EQ(waiting.exitCode(), 143);
    EXPECT_TRUE(runLog().contains(U(",\"処理が中断されました。\"\r\n"))) << runLog().toStdString();
    EXPECT_FALSE(runLog().contains(U("①重複起動"))) << runLog().toStdString();
    EXPECT_TRUE(QFile::exists(marker())) << "the running instance keeps its marker";

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 143);
    EXPECT_FALSE(QFile::exists(marker()));
}
