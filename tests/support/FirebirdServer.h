// A Firebird server of the test's own: Debian's server binary started as a
// child process on a free loopback port, with its configuration, security
// database and lock files in a temporary folder, so that nothing depends on a
// system service and nothing is shared with another test. SYSDBA's password
// is the program's default one.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>

class FirebirdServer {
public:
    static constexpr const char* kServerBinary = "/usr/sbin/firebird";
    static constexpr const char* kIsql = "/usr/bin/isql-fb";
    // The engine's message file lies in the architecture's library folder.
    static QString messages()
    {
        for (const char* f : {"/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg",
                              "/usr/lib/aarch64-linux-gnu/firebird/3.0/firebird.msg"})
            if (QFileInfo::exists(QString::fromLatin1(f)))
                return QString::fromLatin1(f);
        return QString();
    }
    static constexpr const char* kPlugins = "/etc/firebird/3.0/plugins.conf";

    // Why no server can run here, or empty: only a missing package is a
    // reason; everything after that is a failure of start().
    static QString missing()
    {
        for (const char* f : {kServerBinary, kIsql})
            if (!QFileInfo::exists(QString::fromLatin1(f)))
                return QStringLiteral("%1 is missing: install firebird3.0-server (scripts/setup does)")
                    .arg(QString::fromLatin1(f));
        return messages().isEmpty() ? QStringLiteral("the engine's firebird.msg is missing: install firebird3.0-server-core")
                                    : QString();
    }

    ~FirebirdServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(10000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }

    // Ready to accept connections, or false with `error` set.
    bool start(QString* error)
    {
        const QString root = dir_.path();
        QDir().mkpath(root + QStringLiteral("/lock"));
        QDir().mkpath(root + QStringLiteral("/data"));
        port_ = freePort();
        if (!port_)
            return fail(error, QStringLiteral("no free port"));
        if (!write(QStringLiteral("firebird.conf"),
                   QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2/security3.fdb\nAuthServer = Srp\nUserManager = Srp\n"
                                  "ServerMode = Super\n")
                       .arg(port_)
                       .arg(root)
                       .toUtf8())
            || !write(QStringLiteral("databases.conf"), QByteArray())
            || !QFile::copy(QString::fromLatin1(kPlugins), root + QStringLiteral("/plugins.conf"))
            || !QFile::copy(messages(), root + QStringLiteral("/firebird.msg")))
            return fail(error, QStringLiteral("the configuration could not be written"));

        // The security database, made through the engine itself.
        const QString sec = root + QStringLiteral("/security3.fdb");
        QString out;
        if (!isql({QStringLiteral("-q")}, QStringLiteral("create database '%1' user SYSDBA;\nexit;\n").arg(sec), &out)
            || !isql({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), sec},
                     QStringLiteral("create user SYSDBA password 'plumtoast' using plugin Srp;\ncommit;\nexit;\n"), &out))
            return fail(error, QStringLiteral("the security database could not be made: ") + out);

        return launch(error);
    }

    // The server's process ends at once, as in a crash or a pulled plug of
    // its machine: its clients' connections break mid-work.
    void kill()
    {
        server_.kill();
        server_.waitForFinished(10000);
    }
    // The same server again, on its port, with its databases as they were.
    bool restart(QString* error)
    {
        kill();
        return launch(error);
    }

    quint16 port() const { return port_; }
    QString dataFolder() const { return dir_.path() + QStringLiteral("/data"); }
    // The connection string of a database file on this server.
    QString connectionString(const QString& file) const
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(file);
    }

private:
    bool launch(QString* error)
    {
        server_.setProcessEnvironment(environment());
        server_.setWorkingDirectory(dir_.path());
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // A test process that is killed takes its server along.
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        server_.start(QString::fromLatin1(kServerBinary), {});
        if (!server_.waitForStarted(10000))
            return fail(error, QStringLiteral("the server did not start: ") + server_.errorString());
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (server_.state() == QProcess::NotRunning)
                return fail(error, QStringLiteral("the server ended: ") + QString::fromLocal8Bit(server_.readAll()));
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), port_);
            if (probe.waitForConnected(200))
                return true;
            server_.waitForReadyRead(50);
        }
        return fail(error, QStringLiteral("the server did not listen on port %1").arg(port_));
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), dir_.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), dir_.path() + QStringLiteral("/lock"));
        env.insert(QStringLiteral("FIREBIRD_TMP"), dir_.path());
        env.remove(QStringLiteral("ISC_USER"));
        env.remove(QStringLiteral("ISC_PASSWORD"));
        return env;
    }
    bool write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir_.path() + QLatin1Char('/') + name);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    bool isql(const QStringList& args, const QString& input, QString* out)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromLatin1(kIsql), args);
        if (!p.waitForStarted(10000))
            return false;
        p.write(input.toUtf8());
        p.closeWriteChannel();
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
            return false;
        }
        *out = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && out->trimmed().isEmpty();
    }
    static quint16 freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }
    static bool fail(QString* error, const QString& text)
    {
        *error = text;
        return false;
    }

    QTemporaryDir dir_;
    QProcess server_;
    quint16 port_ = 0;
};
