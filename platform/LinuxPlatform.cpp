#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

Notifier::Answer Notifier::show(Kind kind, const QString& text, Buttons buttons,
                                Answer defaultAnswer, const QString& caption)
{
    if (sink_) {
        sink_(text);
        return defaultAnswer;
    }
    return showBox(kind, text, buttons, defaultAnswer, caption);
}

namespace {

// How long a marker that names no process may still be a claim being made
// (an earlier version of the program made the file first and filled it
// after, within a moment). This version never leaves such a marker: an older
// one is what a run killed in the middle of that left behind, or a power cut
// before the file reached the disk, and it must not keep a scheduled run out.
constexpr qint64 kUnreadableMarkerGraceMs = 3000;

// A file being made that names a live process but is older than this was
// left by a process whose number has since been reused.
constexpr qint64 kClaimLeftoverMs = 3600 * 1000;

// How long a claim waits for another start's claim to finish.
constexpr int kClaimLockWaitMs = 5000;

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

qint64 ageMs(const struct stat& st)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 ms = (qint64(now.tv_sec) - qint64(st.st_mtim.tv_sec)) * 1000
        + (qint64(now.tv_nsec) - qint64(st.st_mtim.tv_nsec)) / 1000000;
    // A clock set back makes a file look younger than it is: its distance
    // from now counts, either way.
    return std::llabs(ms);
}

struct ProcessState {
    bool running = false;
    QByteArray startTime; // clock ticks since boot; empty when unknown
};

// Whether PID names a process that can still run, and when it started (the
// 22nd field of /proc/<pid>/stat). A process that has ended but is not yet
// reaped by its parent (a zombie) runs no more.
ProcessState processState(qint64 pid)
{
    ProcessState ps;
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return ps;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return ps;
    ps.running = true;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return ps;
    const QByteArray stat = f.readAll();
    // The command name may hold blanks and parentheses: fields follow the
    // last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return ps;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    const QByteArray state = fields.value(0);
    if (state == "Z" || state == "X")
        ps.running = false;
    else if (fields.size() > 19)
        ps.startTime = fields[19];
    return ps;
}

// This boot of the system: a marker written before a restart names a process
// number that now means nothing.
const QByteArray& bootId()
{
    static const QByteArray id = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }();
    return id;
}

// The target's name as the files being made for it carry it: shortened
// where the whole name and the claim's own parts would be longer than a
// file name may be.
QString claimStem(const QString& base)
{
    QString stem = base;
    while (QFile::encodeName(stem).size() > 180) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

// Files being made by placeWhole are named ".<name>.<pid>.<random>.claim"
// beside their target. One whose maker has ended is a leftover of a killed
// process and goes; every one does when the caller knows that no other claim
// of the name is under way.
void removeLeftoverClaims(const QString& dir, const QString& base, bool noneUnderWay)
{
    const QString prefix = QLatin1Char('.') + claimStem(base) + QLatin1Char('.');
    const QLatin1String suffix(".claim");
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names) {
        if (!n.startsWith(prefix) || !n.endsWith(suffix))
            continue;
        const QString middle = n.mid(prefix.size(), n.size() - prefix.size() - suffix.size());
        bool ok = false;
        const qint64 pid = middle.section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
        const QByteArray file = QFile::encodeName(dir + QLatin1Char('/') + n);
        struct stat st;
        if (::lstat(file.constData(), &st) != 0)
            continue;
        const bool makerGone = ok && pid != qint64(::getpid()) && !processState(pid).running;
        if (noneUnderWay || !ok || makerGone || ageMs(st) > kClaimLeftoverMs)
            ::unlink(file.constData());
    }
}

// Puts a new file PATH in place holding BYTES, whole or not at all: the
// bytes go to a file of their own beside it first, and only then is that
// file linked under PATH, which fails when the name is taken. 0, or the
// system's error (EEXIST: PATH exists already). NONEUNDERWAY: the caller
// holds a lock that no other claim of PATH gets past.
int placeWhole(const QString& path, const QByteArray& bytes, bool noneUnderWay = false)
{
    const QFileInfo target(path);
    const QString dir = target.absolutePath();
    removeLeftoverClaims(dir, target.fileName(), noneUnderWay);
    const QByteArray claim = QFile::encodeName(
        QStringLiteral("%1/.%2.%3.%4.claim")
            .arg(dir, claimStem(target.fileName()))
            .arg(qint64(::getpid()))
            .arg(QRandomGenerator::global()->generate(), 0, 36));
    const int fd = ::open(claim.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    int err = 0;
    for (qsizetype done = 0; done < bytes.size() && err == 0;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            err = EIO;
        else if (errno != EINTR)
            err = errno;
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::link(claim.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        err = errno;
    ::unlink(claim.constData());
    return err;
}

// Holds a per-name lock while a start judges, clears and claims a marker, so
// that two starts that both find a leftover cannot both take its place (the
// later one would remove the marker the earlier one has just put there).
// The system drops the lock of a process that dies.
class ClaimLock {
public:
    explicit ClaimLock(const QString& path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        QDeadlineTimer deadline(kClaimLockWaitMs);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || deadline.hasExpired()) {
                error_ = errno == EWOULDBLOCK ? ETIMEDOUT : errno;
                return;
            }
            QThread::usleep(1000);
        }
        held_ = true;
    }
    ~ClaimLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

    bool held() const { return held_; }
    // Another start holds the lock for longer than any claim takes (a
    // stopped process).
    bool busy() const { return error_ == ETIMEDOUT; }

private:
    int fd_ = -1;
    int error_ = 0;
    bool held_ = false;
};

// Marker files live in a folder of the user's own (the session's runtime
// folder, or a private folder in the temporary folder when a scheduler runs
// the program without a session). A marker names its process, that
// process's start time and the boot: when the process is gone (a crash, a
// kill) the marker counts as free, so a scheduled run never waits for a
// person. A marker appears whole or not at all.
class LinuxInstanceMarker : public InstanceMarker {
public:
    bool exists(const QString& name) override
    {
        const QString p = path(name);
        const Marker found = judge(p);
        if (found != Marker::Stale)
            return found == Marker::Held;
        ClaimLock lock(lockPath(name));
        if (lock.busy())
            return true;
        // Judged again under the lock: another start may have put its own
        // marker there since.
        if (judge(p) == Marker::Stale)
            QFile::remove(p);
        return QFileInfo::exists(p);
    }
    bool add(const QString& name) override
    {
        error_.clear();
        const QString dir = folder();
        if (!ensurePrivateFolder(dir))
            return false;
        // A file system without locks still gets the claim, only without the
        // guard between two starts that find the same leftover.
        ClaimLock lock(lockPath(name));
        if (lock.busy()) {
            error_ = QStringLiteral("他の起動処理が %1 を使用中です。").arg(dir);
            return false;
        }
        const QString p = path(name);
        if (judge(p) == Marker::Stale)
            QFile::remove(p);
        const qint64 pid = QCoreApplication::applicationPid();
        QByteArray body = QByteArray::number(pid);
        const QByteArray started = processState(pid).startTime;
        if (!started.isEmpty()) {
            body += ' ' + started;
            if (!bootId().isEmpty())
                body += ' ' + bootId();
        }
        const int err = placeWhole(p, body + '\n', lock.held());
        if (err != 0 && err != EEXIST)
            error_ = QStringLiteral("%1 を作成できません。").arg(p) + QLatin1Char('\r') + errnoText(err);
        return err == 0;
    }
    bool remove(const QString& name) override { return QFile::remove(path(name)); }
    QString lastError() const override { return error_; }

private:
    enum class Marker { None, Held, Stale };

    static QString folder()
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
            return runtime + QStringLiteral("/tolvex");
        return QDir::tempPath() + QStringLiteral("/tolvex-%1").arg(::getuid());
    }
    static QString encoded(const QString& name)
    {
        return QString::fromLatin1(QUrl::toPercentEncoding(name));
    }
    static QString path(const QString& name)
    {
        return folder() + QLatin1Char('/') + encoded(name) + QStringLiteral(".instance");
    }
    static QString lockPath(const QString& name)
    {
        return folder() + QStringLiteral("/.") + encoded(name) + QStringLiteral(".lock");
    }

    // The folder exists, is a real folder (not a link), belongs to this user
    // and only this user may write in it; anything else could let another
    // local user hold the marker and lock this user out.
    bool ensurePrivateFolder(const QString& dir)
    {
        const QByteArray d = QFile::encodeName(dir);
        if (::mkdir(d.constData(), 0700) != 0 && errno != EEXIST) {
            error_ = QStringLiteral("%1 を作成できません。").arg(dir);
            return false;
        }
        struct stat st;
        if (::lstat(d.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error_ = QStringLiteral("%1 はフォルダではありません。").arg(dir);
            return false;
        }
        if (st.st_uid != ::getuid()) {
            error_ = QStringLiteral("%1 は他のユーザーのフォルダです。").arg(dir);
            return false;
        }
        if ((st.st_mode & 0077) != 0 && ::chmod(d.constData(), 0700) != 0) {
            error_ = QStringLiteral("%1 の権限を変更できません。").arg(dir);
            return false;
        }
        return true;
    }

    // Stale: its process has ended, its number now belongs to a process
    // started at another time or before another boot, or it names no
    // process and is older than a claim in progress can be.
    static Marker judge(const QString& markerPath)
    {
        const int fd = ::open(QFile::encodeName(markerPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return errno == ENOENT ? Marker::None : Marker::Held; // not ours to judge: left to "/AC"
        struct stat st;
        char buf[256];
        ssize_t n = -1;
        if (::fstat(fd, &st) == 0) {
            do {
                n = ::read(fd, buf, sizeof buf);
            } while (n < 0 && errno == EINTR);
        }
        ::close(fd);
        if (n < 0)
            return Marker::Held;
        const QList<QByteArray> parts = QByteArray(buf, n).simplified().split(' ');
        bool ok = false;
        const qint64 pid = parts.value(0).toLongLong(&ok);
        if (!ok || pid <= 0)
            return ageMs(st) > kUnreadableMarkerGraceMs ? Marker::Stale : Marker::Held;
        const QByteArray boot = parts.value(2);
        if (!boot.isEmpty() && !bootId().isEmpty() && boot != bootId())
            return Marker::Stale;
        const ProcessState ps = processState(pid);
        if (!ps.running)
            return Marker::Stale;
        const QByteArray started = parts.value(1);
        return !started.isEmpty() && !ps.startTime.isEmpty() && started != ps.startTime ? Marker::Stale
                                                                                       : Marker::Held;
    }

    QString error_;
};

class LinuxOsInfo : public OsInfo {
public:
    int majorVersion() override { return 10; }
};

class LinuxUserFolders : public UserFolders {
public:
    QString documentsFolder() override
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    QString homeFolder() override { return QDir::homePath(); }
};

class LinuxShell : public Shell {
public:
    bool open(const QString& target) override
    {
        QUrl url;
        if (QFileInfo::exists(target))
            url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
        else
            url = QUrl::fromUserInput(target);
        return url.isValid() && QDesktopServices::openUrl(url);
    }
    bool start(const QString& program, const QStringList& args) override
    {
        return QProcess::startDetached(program, args);
    }
    bool reveal(const QString& file) override
    {
        const QFileInfo fi(file);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absolutePath()));
    }
    bool restart(const QStringList& args) override
    {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
    }
};

// The freedesktop.org trash of the user. Written here rather than taken from
// QFile::moveToTrash, which in this Qt falls back to the current folder when
// the trash folder does not exist yet. A move that cannot be a rename (another
// file system) fails: nothing is ever deleted for good.
class LinuxTrash : public Trash {
public:
    bool moveToTrash(const QString& path) override
    {
        const QFileInfo fi(path);
        if (!fi.exists() && !fi.isSymLink())
            return false;
        QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
            dataHome = QDir::homePath() + QStringLiteral("/.local/share");
        const QString trash = dataHome + QStringLiteral("/Trash");
        if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
            return false;
        const QString base = fi.fileName();
        for (int n = 1; n < 10000; ++n) {
            const QString name = n == 1 ? base : QStringLiteral("%1.%2").arg(base).arg(n);
            // The info file reserves the name; it appears whole, so a file
            // manager never reads a half-written one.
            const QString info = trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
            const int err = placeWhole(info, "[Trash Info]\nPath="
                                                 + QUrl::toPercentEncoding(fi.absoluteFilePath(), "/")
                                                 + "\nDeletionDate="
                                                 + QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1()
                                                 + "\n");
            if (err == EEXIST)
                continue;
            if (err != 0)
                return false;
            const QString target = trash + QStringLiteral("/files/") + name;
            if (QFileInfo::exists(target) || !QDir().rename(fi.absoluteFilePath(), target)) {
                QFile::remove(info);
                if (QFileInfo::exists(target))
                    continue;
                return false;
            }
            return true;
        }
        return false;
    }
};

// Without a desktop the messages go to standard error and take their
// default answer; the windows' program puts message boxes in its place.
class StderrNotifier : public Notifier {
protected:
    Answer showBox(Kind, const QString& text, Buttons, Answer def, const QString&) override
    {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fprintf(stderr, "%s\n", shown.toLocal8Bit().constData());
        return def;
    }
};

// Printers are known only where the printing system is linked in.
class NoPrinters : public Printers {
public:
    QStringList names() override { return {}; }
    QString defaultName() override { return {}; }
};

} // namespace

QPageSize::PageSizeId PageSizeId(PaperSize size)
{
    switch (size) {
    case PaperSize::A4: return QPageSize::A4;
    case PaperSize::B4: return QPageSize::JisB4;
    case PaperSize::B5: return QPageSize::JisB5;
    case PaperSize::A3: return QPageSize::A3;
    case PaperSize::A5: return QPageSize::A5;
    }
    return QPageSize::A4;
}

QString Printers::currentName()
{
    const QStringList all = names();
    if (!current_.isEmpty() && all.contains(current_))
        return current_;
    const QString def = defaultName();
    if (all.contains(def))
        return def;
    return all.value(0);
}

bool Printers::setCurrent(const QString& name)
{
    if (name.isEmpty() || !names().contains(name))
        return false;
    current_ = name;
    return true;
}

int Printers::currentIndex()
{
    const QString name = currentName();
    return name.isEmpty() ? -1 : int(names().indexOf(name));
}

PaperSetup Printers::paperSetup(const QString& printer)
{
    const auto it = setups_.constFind(printer);
    return it != setups_.cend() ? *it : defaultPaperSetup(printer);
}

bool Printers::setPaperSetup(const QString& printer, const PaperSetup& setup)
{
    if (printer.isEmpty())
        return false;
    setups_[printer] = setup;
    return true;
}

void Printers::resetPaperSetup(const QString& printer)
{
    setups_.remove(printer);
}

std::unique_ptr<PrintJob> Printers::startJob(const QString&)
{
    throw PrintError(QStringLiteral("ﾌﾟﾘﾝﾀｰが見つかりません。"));
}

std::shared_ptr<DbEngine> linuxDbEngine();

Services linuxServices()
{
    return Services{
        std::make_shared<LinuxInstanceMarker>(),
        std::make_shared<LinuxOsInfo>(),
        std::make_shared<LinuxUserFolders>(),
        std::make_shared<LinuxShell>(),
        std::make_shared<LinuxTrash>(),
        std::make_shared<StderrNotifier>(),
        linuxDbEngine(),
        std::make_shared<NoPrinters>(),
    };
}

Services& services()
{
    static Services s = linuxServices();
    return s;
}

} // namespace platform
