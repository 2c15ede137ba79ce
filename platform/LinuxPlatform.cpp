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

// Marker files live in the user's runtime folder, which the session clears
// at log-off, so a marker left by a crash lasts until "/AC" or log-off.
class LinuxInstanceMarker : public InstanceMarker {
public:
    bool exists(const QString& name) override { return QFileInfo::exists(path(name)); }
    bool add(const QString& name) override
    {
        QDir().mkpath(folder());
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        f.write(QByteArray::number(qint64(QCoreApplication::applicationPid())));
        return true;
    }
    bool remove(const QString& name) override { return QFile::remove(path(name)); }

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
