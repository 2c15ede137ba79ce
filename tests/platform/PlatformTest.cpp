#include "platform/Fakes.h"
#include "platform/BrowserEngine.h"
#include "platform/Platform.h"

#include "support/TestUtil.h"
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    // A second folder of the same name does not replace the first.
    QDir().mkpath(victim);
    EXPECT_TRUE(services.trash->moveToTrash(victim));
    EXPECT_TRUE(QFileInfo(tmp.path() + U("/share/Trash/files/old data.2")).isDir());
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

// A marker whose process has ended counts as free; one of a live process
// holds. An empty or foreign marker is left to "/AC".
TEST(Platform, InstanceMarkerOfAnEndedProcessIsFree)
{
    QTemporaryDir tmp;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", tmp.path().toLocal8Bit());
    const auto services = platform::linuxServices();
    auto& m = *services.instanceMarker;
    const QString file = tmp.path() + U("/tolvex/TOL-VEX%21.instance");
    QDir().mkpath(tmp.path() + U("/tolvex"));

    struct Case { const char* name; QByteArray body; bool held; };
    const Case cases[] = {
        {"live process", QByteArray::number(qint64(::getpid())), true},
        {"empty marker", QByteArray(), true},
        {"its number reused by a later process", QByteArray::number(qint64(::getpid())) + " 1", false},
        {"pid 0", "0", true},
        {"no such process", "2147483646 5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.body);
        f.close();
        EXPECT_EQ(m.exists(U("TOL-VEX!")), c.held);
        EXPECT_EQ(m.add(U("TOL-VEX!")), !c.held);
        QFile::remove(file);
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

// The suite's start prepared the engine as the program does: a scheduled
// run's standard error does not get the engine's start parameters.
TEST(Platform, BrowserEngineStartsQuietly)
{
    EXPECT_FALSE(QLoggingCategory("qt.webenginecontext").isInfoEnabled());
    EXPECT_TRUE(QLoggingCategory("qt.webenginecontext").isWarningEnabled());
}
