#include "platform/Fakes.h"
#include "platform/BrowserEngine.h"
#include "platform/Platform.h"

#include "support/TestUtil.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

TEST(Platform, InstanceMarkerIsAtomicAndPersistent)
{
    QTemporaryDir tmp;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", tmp.path().toLocal8Bit());
    const auto services = platform::linuxServices();
    auto& m = *services.instanceMarker;
    const QString name = U("TOL-VEX!");
    EXPECT_FALSE(m.exists(name));
    EXPECT_TRUE(m.add(name));
    EXPECT_FALSE(m.add(name)); // the second claim loses
    EXPECT_TRUE(m.exists(name));
    // The marker is a file of its own: it outlives the process that made it.
    EXPECT_TRUE(QFile::exists(tmp.path() + U("/tolvex/TOL-VEX%21.instance")));
    EXPECT_TRUE(m.remove(name));
    EXPECT_FALSE(m.exists(name));
    EXPECT_TRUE(m.add(U("a/b..c"))); // names never reach outside the folder
    EXPECT_TRUE(m.exists(U("a/b..c")));
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(Platform, TrashMovesAFolderAway)
{
    QTemporaryDir tmp;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (tmp.path() + U("/share")).toLocal8Bit());
    const QString victim = tmp.path() + U("/old data");
    QDir().mkpath(victim + U("/sub"));
    const auto services = platform::linuxServices();
    EXPECT_TRUE(services.trash->moveToTrash(victim));
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo(tmp.path() + U("/share/Trash/files/old data/sub")).isDir());
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + U("/share/Trash/info/old data.trashinfo")));
    // A second folder of the same name does not replace the first. A killed
    // move's leftover goes; a move under way in another process stays.
    const QString info = tmp.path() + U("/share/Trash/info/");
    const QString leftover = info + U(".old data.2.trashinfo.2147483646.x1.claim");
    const QString underWay = info + U(".old data.2.trashinfo.%1.x2.claim").arg(qint64(::getpid()));
    for (const QString& claim : {leftover, underWay}) {
        QFile f(claim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(victim);
    EXPECT_TRUE(services.trash->moveToTrash(victim));
    EXPECT_TRUE(QFileInfo(tmp.path() + U("/share/Trash/files/old data.2")).isDir());
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(underWay));
    EXPECT_FALSE(services.trash->moveToTrash(tmp.path() + U("/missing")));
    qputenv("XDG_DATA_HOME", saved);
}

TEST(Platform, NotifierRoutesToTheSinkInAnUnattendedRun)
{
    platform::FakeNotifier n;
    QStringList logged;
    n.setUnattendedSink([&](const QString& t) { logged << t; });
    EXPECT_TRUE(n.unattended());
    n.error(U("ｴﾗｰ"));
    // A question takes its default answer and still reaches the log.
    EXPECT_FALSE(n.confirm(U("続けますか？")));
    EXPECT_TRUE(n.confirm(U("続けますか？"), true));
    EXPECT_EQ(logged.size(), 3);
    EXPECT_TRUE(n.shown.isEmpty());
    // The switch help is a box all the same.
    n.showDialog(platform::Notifier::Kind::Information, U("help"));
    EXPECT_EQ(n.texts(), QStringList{U("help")});
    n.setUnattendedSink(nullptr);
    n.answers = {platform::Notifier::Answer::Yes};
    EXPECT_TRUE(n.confirm(U("q")));
}

TEST(Platform, EngineVersionComesFromTheClientLibrary)
{
    const auto services = platform::linuxServices();
    auto& engine = *services.dbEngine;
    ASSERT_FALSE(engine.clientLibrary().isEmpty()) << "the client library is installed with the program";
    const QString v = engine.libraryVersion(engine.systemEngineLibrary());
    EXPECT_TRUE(v.startsWith(U("3.0."))) << v.toStdString();
    EXPECT_FALSE(engine.systemEngineLibrary().isEmpty());
}

namespace {

// The Linux services with their markers in a folder of the test's own.
class InstanceMarkerFiles : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString name = U("TOL-VEX!");

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("XDG_RUNTIME_DIR", tmp.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", savedRuntime); }
    QString folder() const { return tmp.path() + U("/tolvex"); }
    QString file() const { return folder() + U("/TOL-VEX%21.instance"); }
    // Writes a marker as a leftover would be, AGE seconds old.
    void leave(const QString& path, const QByteArray& body, int age = 0)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(body), body.size());
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    }
    QStringList entries() const
    {
        QStringList all = QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        all.sort();
        return all;
    }
};

// The pid of a child that has ended but is not reaped yet (a zombie).
pid_t EndedUnreapedChild()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    siginfo_t info{};
    ::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT);
    return child;
}

} // namespace

// A marker whose process has ended counts as free; one of a live process
// holds. A marker that names no process holds only while it could be a claim
// still being made; after that nothing but "/AC" would ever clear it.
TEST_F(InstanceMarkerFiles, AMarkerOfAnEndedProcessIsFree)
{
    const auto services = platform::linuxServices();
    auto& m = *services.instanceMarker;

    // What this process writes, so that the cases can change one field.
    ASSERT_TRUE(m.add(name));
    QFile own(file());
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = own.readAll().trimmed().split(' ');
    own.close();
    ASSERT_TRUE(m.remove(name));
    ASSERT_EQ(fields.size(), 3) << "pid, start time, boot";
    const QByteArray pid = fields[0];
    const QByteArray started = fields[1];
    const pid_t zombie = EndedUnreapedChild();

    struct Case { const char* name; QByteArray body; int age; bool held; };
    const Case cases[] = {
        {"this process", pid + ' ' + started + ' ' + fields[2], 0, true},
        {"this process, written long ago", pid + ' ' + started + ' ' + fields[2], 3600, true},
        {"a live process, number only", pid, 0, true},
        {"its number reused by a later process", pid + " 1", 0, false},
        {"written before another boot", pid + ' ' + started + " 00000000-0000-0000-0000-000000000000", 0, false},
        {"no such process", "2147483646 5", 0, false},
        {"a process that ended, not yet reaped", QByteArray::number(qint64(zombie)), 0, false},
        {"empty, just made", QByteArray(), 0, true},
        {"empty, a minute old", QByteArray(), 60, false},
        {"garbled, just made", "\x01\xff garbage", 0, true},
        {"garbled, a minute old", "\x01\xff garbage", 60, false},
        {"pid 0, just made", "0", 0, true},
        {"pid 0, a minute old", "0", 60, false},
        {"empty, dated an hour ahead (a clock set back)", QByteArray(), -3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leave(file(), c.body, c.age);
        EXPECT_EQ(m.exists(name), c.held);
        EXPECT_EQ(m.add(name), !c.held);
        QFile::remove(file());
    }
    ::waitpid(zombie, nullptr, 0);
}

// The leftovers of a claim killed half-way are cleared by the next claim and
// never count as a marker.
TEST_F(InstanceMarkerFiles, LeftoversOfAKilledClaimGoAndNeverCount)
{
    const auto services = platform::linuxServices();
    auto& m = *services.instanceMarker;
    const QString self = QString::number(qint64(::getpid()));
    // Under the claim's lock no other claim is under way: even one that names
    // a live process (its number since reused) is a leftover.
    leave(folder() + U("/.TOL-VEX%21.instance.2147483646.x1.claim"), "2147483646 5 ");
    leave(folder() + U("/.TOL-VEX%21.instance.") + self + U(".x2.claim"), "");
    leave(folder() + U("/.TOL-VEX%21.instance.x3.claim"), "", 60);
    leave(folder() + U("/.TOL-VEX%21.instance.2147483646.x4.claim.keep"), "");
    EXPECT_FALSE(m.exists(name));

    EXPECT_TRUE(m.add(name));
    EXPECT_EQ(entries(), (QStringList{U(".TOL-VEX%21.instance.2147483646.x4.claim.keep"),
                                      U(".TOL-VEX%21.lock"), U("TOL-VEX%21.instance")}));
    QFile marker(file());
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_TRUE(marker.readAll().startsWith(self.toLatin1() + ' '));
}

// Many starts at once that all find the same leftover: exactly one of them
// takes its place each time, since judging, clearing and claiming are one
// step among them.
TEST_F(InstanceMarkerFiles, StartsThatFindTheSameLeftoverHaveOneWinner)
{
    constexpr int kStarts = 8;
    std::vector<platform::Services> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(platform::linuxServices());
    // How long one claim over a leftover takes here: the starts are spread
    // over it, so that one start's judging meets another's claiming.
    leave(file(), "2147483646 5");
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(starts[0].instanceMarker->add(name));
    const auto claim = std::chrono::steady_clock::now() - before;
    ASSERT_TRUE(QFile::remove(file()));

    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        leave(file(), "2147483646 5");
        std::latch ready(kStarts);
        std::atomic<int> won{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kStarts; ++i)
            threads.emplace_back([&, i] {
                ready.arrive_and_wait();
                const auto until = std::chrono::steady_clock::now() + claim * ((i * 5 + round) % 16) / 8;
                while (std::chrono::steady_clock::now() < until) {
                }
                if (starts[size_t(i)].instanceMarker->add(name))
                    ++won;
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(won.load(), 1);
        EXPECT_TRUE(QFile::remove(file()));
    }
}

// The suite's start prepared the engine as the program does: a scheduled
// run's standard error does not get the engine's start parameters.
TEST(Platform, BrowserEngineStartsQuietly)
{
    EXPECT_FALSE(QLoggingCategory("qt.webenginecontext").isInfoEnabled());
    EXPECT_TRUE(QLoggingCategory("qt.webenginecontext").isWarningEnabled());
}
