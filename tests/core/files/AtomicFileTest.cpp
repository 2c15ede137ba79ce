/*
 * Checks the atomic writer's whole-file replace and append, and its Try forms that return false
 * with an error text instead of throwing TvError. Faults come from InjectWriteFaultForTesting, set
 * for every file or for one path, and FaultGuard clears that global setting at scope end so no
 * case leaks into the next. After each failure the test checks three things: the exact message (a
 * fixed template with the path, a carriage return, then SystemErrorText of the errno), the old
 * bytes left unchanged, and no leftover temporary file in the folder.
 */
#include "core/base/Errors.h"
#include "core/files/AtomicFile.h"
#include "support/FileBytes.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the target is left in the folder: no temporary file stays behind.
QStringList entries(const QString& dir)
{
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would still
    // show; . and .. are left out, so an untouched folder lists just the target.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The destructor clears the fault even when an expectation fails, so the next loop pass or test
// starts without one.
struct FaultGuard {
    explicit FaultGuard(InjectedWriteFault f) { InjectWriteFaultForTesting(f); }
    ~FaultGuard() { InjectWriteFaultForTesting(std::nullopt); }
};

} // namespace

TEST(AtomicFile, ReplacesAndCreatesWholeFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tolvex.ini"));
    // Covers create, replace and truncate: the empty array must leave a zero-byte file, and the
    // listing afterwards still names it.
    WriteFileAtomically(path, "first\r\n");
    EXPECT_EQ(FileBytes(path), QByteArray("first\r\n"));
    WriteFileAtomically(path, "second\r\n");
    EXPECT_EQ(FileBytes(path), QByteArray("second\r\n"));
    WriteFileAtomically(path, QByteArray());
    EXPECT_EQ(FileBytes(path), QByteArray());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("tolvex.ini")});
}

// A file system that refuses bytes part way: the old file stays byte for
// byte, the caller hears of it, and nothing is left behind.
TEST(AtomicFile, RefusedBytesKeepTheOldFile)
{
    const QByteArray old = "[CONFIG]\r\nURL=http://x\r\n";
    // 100000 bytes, so every fault offset below falls inside the data; size - 1 makes the write
    // fail on its very last byte.
    const QByteArray big(100000, 'x');
    struct Case { const char* name; qint64 failAfter; int err; };
    const Case cases[] = {
        {"nothing written", 0, ENOSPC},
        {"part written", 4096, ENOSPC},
        {"one byte short", big.size() - 1, ENOSPC},
        {"quota", 10, EDQUOT},
        {"i/o error", 50000, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.csv"));
        PutFileBytes(path, old);
        // failAfter is how many bytes are accepted before the write reports err, for this loop
        // pass only.
        FaultGuard guard({c.failAfter, c.err});
        // The program's words naming the file, the system's reason after them.
        const QString told = U("ﾌｧｲﾙ %1 に書き込めませんでした。\r").arg(path) + SystemErrorText(c.err);
        // The shared formatter must give the hand-built text, and both Try forms below must fill
        // error with exactly that.
        EXPECT_EQ(FileWriteFailedText(path, SystemErrorText(c.err)), told);
        QString error;
        EXPECT_FALSE(TryWriteFileAtomically(path, big, &error));
        EXPECT_EQ(error, told);
        EXPECT_FALSE(TryAppendFileAtomically(path, big, &error));
        EXPECT_EQ(error, told);
        // An empty own text keeps the file template; a given one replaces it but still gets the
        // carriage return and the system reason after it.
        for (const QString& own : {QString(), U("書けません")}) {
            for (const bool append : {false, true}) {
                try {
                    append ? AppendFileAtomically(path, big, own) : WriteFileAtomically(path, big, own);
                    ADD_FAILURE() << "no error";
                } catch (const TvError& e) {
                    EXPECT_EQ(e.message(), own.isEmpty() ? told : own + U("\r") + SystemErrorText(c.err));
                }
            }
        }
        // Checked after all six failed attempts on the same file, so no attempt may leave a
        // partial write or a stray file behind.
        EXPECT_EQ(FileBytes(path), old);
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("a.csv")});
    }
}

TEST(AtomicFile, KeepsPermissionsAndFollowsLinks)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    PutFileBytes(real, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, link));
    // Writing through the link must change the file it points to, keep the link a link, and keep
    // the 0640 mode set above.
    WriteFileAtomically(link, "new");
    EXPECT_EQ(FileBytes(real), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, AppendAddsToTheEndOrCreates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Exec.log"));
    // The first append creates the missing file; the second adds after its bytes.
    AppendFileAtomically(path, "a\r\n");
    AppendFileAtomically(path, "b\r\n");
    EXPECT_EQ(FileBytes(path), QByteArray("a\r\nb\r\n"));
}

TEST(AtomicFile, UnwritableFolderIsReportedAndKeepsTheFile)
{
    // Root can create files in a folder without write permission, so the refusal could not be
    // seen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    PutFileBytes(path, "old");
    // 0500 keeps the folder readable but not writable, so nothing can be created next to the
    // target.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    EXPECT_FALSE(TryWriteFileAtomically(path, "new"));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    // Write permission is restored before any further check so QTemporaryDir can still delete the
    // folder.
    EXPECT_EQ(FileBytes(path), QByteArray("old"));
}

// A folder that cannot hold files, even for root: the path goes through a
// regular file. Nothing is made, and the message names the file.
TEST(AtomicFile, PathThroughAFileIsRefusedWithItsReason)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    PutFileBytes(file, "old");
    // A path below a regular file gives ENOTDIR regardless of privileges.
    const QString path = file + QStringLiteral("/a.csv");
    QString error;
    EXPECT_FALSE(TryWriteFileAtomically(path, "new", &error));
    EXPECT_EQ(error, U("ﾌｧｲﾙ %1 に書き込めませんでした。\r").arg(path) + SystemErrorText(ENOTDIR));
    EXPECT_FALSE(TryAppendFileAtomically(path, "new", &error));
    EXPECT_EQ(error, U("ﾌｧｲﾙ %1 に書き込めませんでした。\r").arg(path) + SystemErrorText(ENOTDIR));
    EXPECT_EQ(FileBytes(file), QByteArray("old"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("plain")});
}

// The fault of the tests can be kept to one file: the others are written.
TEST(AtomicFile, FaultForOneFileOnly)
{
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full.csv"));
    const QString other = dir.filePath(QStringLiteral("tolvex.ini"));
    // The second argument limits the fault to that path; clearing with std::nullopt and no path
    // removes it, so the same file then writes.
    InjectWriteFaultForTesting(InjectedWriteFault{0, ENOSPC}, full);
    EXPECT_FALSE(TryWriteFileAtomically(full, "x"));
    EXPECT_TRUE(TryWriteFileAtomically(other, "x"));
    InjectWriteFaultForTesting(std::nullopt);
    EXPECT_TRUE(TryWriteFileAtomically(full, "x"));
}

// A real full file system: a tiny tmpfs, where the machine lets the tests
// mount one (root in a sandbox that allows it).
TEST(AtomicFile, RealFullFileSystemKeepsTheOldFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    QTemporaryDir dir;
    const QString mnt = dir.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(mnt));
    QProcess mount;
    // A 64k tmpfs cannot hold the 200 KiB write below, so ENOSPC comes from the system with no
    // injection.
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mnt});
    // A timeout after 10 seconds or a nonzero exit skips the test instead of failing it.
    if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
        GTEST_SKIP() << "no tmpfs mount here";
    // Declared after dir, so its destructor unmounts before QTemporaryDir removes the mount point.
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {at}); }
    } unmount{mnt};

    const QString path = mnt + QStringLiteral("/tolvex.ini");
    const QByteArray old = "[CONFIG]\r\nRUNCOUNT=3\r\n";
    PutFileBytes(path, old);
    try {
        WriteFileAtomically(path, QByteArray(200 * 1024, 'x'));
        ADD_FAILURE() << "no error";
    } catch (const TvError& e) {
        EXPECT_EQ(e.message(), U("ﾌｧｲﾙ %1 に書き込めませんでした。\r").arg(path) + SystemErrorText(ENOSPC));
    }
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(entries(mnt), QStringList{QStringLiteral("tolvex.ini")});
    // What fits still goes through.
    WriteFileAtomically(path, "[CONFIG]\r\n");
    EXPECT_EQ(FileBytes(path), QByteArray("[CONFIG]\r\n"));
}
