#include "platform/Platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinterInfo>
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

class QtNotifier : public Notifier {
protected:
    Answer showBox(Kind kind, const QString& text, Buttons buttons, Answer def,
                   const QString& caption) override
    {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%s\n", shown.toLocal8Bit().constData());
            return def;
        }
        QMessageBox box;
        switch (kind) {
        case Kind::Information: box.setIcon(QMessageBox::Information); break;
        case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
        case Kind::Error: box.setIcon(QMessageBox::Critical); break;
        case Kind::Question: box.setIcon(QMessageBox::Question); break;
        }
        box.setWindowTitle(caption.isEmpty() ? QCoreApplication::applicationName() : caption);
        box.setText(shown);
        QMessageBox::StandardButtons sb;
        switch (buttons) {
        case Buttons::Ok: sb = QMessageBox::Ok; break;
        case Buttons::OkCancel: sb = QMessageBox::Ok | QMessageBox::Cancel; break;
        case Buttons::YesNo: sb = QMessageBox::Yes | QMessageBox::No; break;
        case Buttons::YesNoCancel: sb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        }
        box.setStandardButtons(sb);
        auto toButton = [](Answer a) {
            switch (a) {
            case Answer::Ok: return QMessageBox::Ok;
            case Answer::Cancel: return QMessageBox::Cancel;
            case Answer::Yes: return QMessageBox::Yes;
            case Answer::No: return QMessageBox::No;
            }
            return QMessageBox::Ok;
        };
        if (sb & toButton(def))
            box.setDefaultButton(toButton(def));
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        default: break;
        }
        // Closed without a button: the safe answer.
        return buttons == Buttons::Ok ? Answer::Ok
             : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
};

// The printers of the printing system (CUPS).
class CupsPrinters : public Printers {
public:
    QStringList names() override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultName() override { return QPrinterInfo::defaultPrinterName(); }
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
        std::make_shared<QtNotifier>(),
        linuxDbEngine(),
        std::make_shared<CupsPrinters>(),
    };
}

Services& services()
{
    static Services s = linuxServices();
    return s;
}

} // namespace platform
