// The database engine on Linux: the engine plugin of a system install, the
// systemd units of a Firebird server, and the client library's own version.
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QDeadlineTimer>

#include <dlfcn.h>

namespace platform {

namespace {

// Tried in order; the first path that exists is the engine library, and none found gives an empty
// string.
const char* kEngineCandidates[] = {
    "/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so",
    "/usr/lib/aarch64-linux-gnu/firebird/3.0/plugins/libEngine12.so",
    "/usr/lib/firebird/3.0/plugins/libEngine12.so",
    "/opt/firebird/plugins/libEngine12.so",
};

const char* kClientCandidates[] = {
    "/usr/lib/x86_64-linux-gnu/libfbclient.so.2",
    "/usr/lib/aarch64-linux-gnu/libfbclient.so.2",
    "/usr/lib/libfbclient.so.2",
    "/opt/firebird/lib/libfbclient.so.2",
};

// Looks at every numeric entry of /proc and compares the process name, trimmed of its newline,
// exactly against `names`; a process whose name cannot be read is skipped.
bool processRuns(const QStringList& names)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        pid.toInt(&numeric);
        if (!numeric)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (comm.open(QIODevice::ReadOnly) && names.contains(QString::fromLocal8Bit(comm.readAll()).trimmed()))
            return true;
    }
    return false;
}

class LinuxDbEngine : public DbEngine {
public:
    QString systemEngineLibrary() override
    {
        for (const char* c : kEngineCandidates)
            if (QFileInfo::exists(QString::fromLatin1(c)))
                return QString::fromLatin1(c);
        return QString();
    }

    QString clientLibrary() override
    {
        for (const char* c : kClientCandidates)
            if (QFileInfo::exists(QString::fromLatin1(c)))
                return QString::fromLatin1(c);
        return QString();
    }

    // Lists each unit whose file name contains "firebird" or "interbase" in any case, from three
    // folders; a name already found in an earlier folder is not added again.
    QList<Service> services() override
    {
        QList<Service> out;
        // One answer for every unit: whether any known server process runs, not whether that
        // unit's own server does.
        const bool serverRuns = processRuns({QStringLiteral("firebird"), QStringLiteral("fbguard"),
                                             QStringLiteral("fbserver"), QStringLiteral("ibserver")});
        for (const char* dir : {"/etc/systemd/system", "/lib/systemd/system", "/usr/lib/systemd/system"}) {
            for (const QString& unit : QDir(QString::fromLatin1(dir)).entryList({QStringLiteral("*.service")}, QDir::Files)) {
                const QString lower = unit.toLower();
                if (!lower.contains(QLatin1String("firebird")) && !lower.contains(QLatin1String("interbase")))
                    continue;
                // Drops ".service" (8 characters): "firebird3.0.service" becomes "firebird3.0".
                const QString name = unit.chopped(8);
                bool seen = false;
                for (const auto& s : out)
                    seen = seen || s.name == name;
                if (!seen)
                    out.append(Service{name, serverRuns});
            }
        }
        return out;
    }

    bool startService(const QString& name, int timeoutMs) override
    {
        const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
        if (systemctl.isEmpty())
            return false;
        QProcess p;
        // The timeout is spent twice, once on systemctl and once on the polling after it, so a
        // call can last about twice `timeoutMs`.
        p.start(systemctl, {QStringLiteral("start"), name + QStringLiteral(".service")});
        // Waiting is bounded: a service that never starts must not hold the program.
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            // Waits briefly after the kill so the process ends before `p` goes out of scope.
            p.waitForFinished(1000);
            return false;
        }
        QDeadlineTimer deadline(timeoutMs);
        // Polls every 200 ms until the unit reports running; because running means any server
        // process, another server already up also counts as success.
        while (!deadline.hasExpired()) {
            for (const auto& s : services())
                if (s.name == name && s.running)
                    return true;
            QThread::msleep(200);
        }
        return false;
    }

    QString libraryVersion(const QString& path) override
    {
        Q_UNUSED(path); // the engine and its client library come as one release
        const QString client = clientLibrary();
        if (client.isEmpty())
            return QString();
        // Loaded with RTLD_LOCAL so its symbols stay out of the global namespace, and closed again
        // once the text has been read.
        void* lib = ::dlopen(QFile::encodeName(client).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return QString();
        using VersionFn = void (*)(char*);
        auto text = reinterpret_cast<VersionFn>(::dlsym(lib, "isc_get_client_version"));
        QString version;
        if (text) {
            // "LI-V6.3.11.33637 Firebird 3.0": the product version follows the
            // name; release and build are the last two numbers after "V".
            char buf[256] = {};
            // The function writes its text into the caller's buffer, which starts zeroed so the
            // text always ends in a terminator.
            text(buf);
            const QString t = QString::fromLatin1(buf);
            const auto product = QRegularExpression(QStringLiteral("Firebird (\\d+)\\.(\\d+)")).match(t);
            if (product.hasMatch()) {
                // For the example text this gives "3.0", and then "3.0.11.33637" once the build
                // numbers are added.
                version = product.captured(1) + QLatin1Char('.') + product.captured(2);
                const auto build = QRegularExpression(QStringLiteral("V\\d+\\.\\d+\\.(\\d+)\\.(\\d+)")).match(t);
                // Without a build match the version stays as product only ("3.0"); without a
                // product match it stays empty even if the build numbers are present.
                if (build.hasMatch())
                    version += QStringLiteral(".%1.%2").arg(build.captured(1), build.captured(2));
            }
        }
        ::dlclose(lib);
        // Empty when there is no client library, it fails to load, it lacks the function, or its
        // text names no "Firebird x.y".
        return version;
    }
};

} // namespace

std::shared_ptr<DbEngine> linuxDbEngine()
{
    // Each call makes a new engine; it keeps no state between calls.
    return std::make_shared<LinuxDbEngine>();
}

} // namespace platform
