#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <cerrno>
#include <csignal>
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

// Marker files live in a folder of the user's own (the session's runtime
// folder, or a private folder in the temporary folder when a scheduler runs
// the program without a session). A marker names its process and that
// process's start time: when the process is gone (a crash, a kill) the
// marker counts as free, so a scheduled run never waits for a person.
class LinuxInstanceMarker : public InstanceMarker {
public:
    bool exists(const QString& name) override
    {
        const QString p = path(name);
        if (!QFileInfo::exists(p))
            return false;
        if (isStale(p)) {
            QFile::remove(p);
            return QFileInfo::exists(p);
        }
        return true;
    }
    bool add(const QString& name) override
    {
        error_.clear();
        const QString dir = folder();
        if (!ensurePrivateFolder(dir))
            return false;
        const QString p = path(name);
        if (QFileInfo::exists(p) && isStale(p))
            QFile::remove(p);
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        const qint64 pid = QCoreApplication::applicationPid();
        const QByteArray body = QByteArray::number(pid) + ' ' + startTime(pid) + '\n';
        if (f.write(body) != body.size() || !f.flush()) {
            f.close();
            QFile::remove(p);
            return false;
        }
        return true;
    }
    bool remove(const QString& name) override { return QFile::remove(path(name)); }
    QString lastError() const override { return error_; }

private:
    static QString folder()
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
            return runtime + QStringLiteral("/tolvex");
        return QDir::tempPath() + QStringLiteral("/tolvex-%1").arg(::getuid());
    }
    static QString path(const QString& name)
    {
        return folder() + QLatin1Char('/')
            + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral(".instance");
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

    // The start time of a process in clock ticks since boot, from the 22nd
    // field of /proc/<pid>/stat; empty when the process does not exist.
    static QByteArray startTime(qint64 pid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray stat = f.readAll();
        // The command name may hold blanks and parentheses: fields follow the
        // last ')'.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            return QByteArray();
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        return fields.size() > 19 ? fields[19] : QByteArray();
    }

    // A marker whose process has ended, or whose number now belongs to a
    // process started at another time.
    static bool isStale(const QString& markerPath)
    {
        QFile f(markerPath);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> parts = f.readAll().trimmed().split(' ');
        bool ok = false;
        const qint64 pid = parts.value(0).toLongLong(&ok);
        if (!ok || pid <= 0)
            return false; // not ours to judge: leave it to "/AC"
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return true;
        const QByteArray started = parts.value(1);
        if (started.isEmpty())
            return false;
        const QByteArray now = startTime(pid);
        return !now.isEmpty() && now != started;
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
            QFile info(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
            if (!info.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                continue;
            info.write("[Trash Info]\nPath=" + QUrl::toPercentEncoding(fi.absoluteFilePath(), "/")
                       + "\nDeletionDate="
                       + QDateTime::currentDateTime().toString(Qt::ISODate).toLatin1() + "\n");
            info.close();
            const QString target = trash + QStringLiteral("/files/") + name;
            if (QFileInfo::exists(target) || !QDir().rename(fi.absoluteFilePath(), target)) {
                info.remove();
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
