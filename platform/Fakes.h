// In-memory stand-ins for the operating-system services, for tests.
#pragma once

#include "platform/Platform.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <deque>
#include <utility>

namespace platform {

class FakeInstanceMarker : public InstanceMarker {
public:
    QSet<QString> names;
    bool failAdd = false;
    bool exists(const QString& n) override { return names.contains(n); }
    bool add(const QString& n) override
    {
        if (failAdd || names.contains(n))
            return false;
        names.insert(n);
        return true;
    }
    bool remove(const QString& n) override { return names.remove(n); }
};

class FakeOsInfo : public OsInfo {
public:
    int major = 10;
    int majorVersion() override { return major; }
};

class FakeUserFolders : public UserFolders {
public:
    QString documents;
    QString home;
    QString documentsFolder() override { return documents; }
    QString homeFolder() override { return home; }
};

class FakeShell : public Shell {
public:
    QStringList opened, revealed;
    QList<std::pair<QString, QStringList>> started;
    QList<QStringList> restarts;
    bool result = true;
    bool open(const QString& t) override { opened << t; return result; }
    bool start(const QString& p, const QStringList& a) override { started.append({p, a}); return result; }
    bool reveal(const QString& f) override { revealed << f; return result; }
    bool restart(const QStringList& a) override { restarts << a; return result; }
};

class FakeTrash : public Trash {
public:
    QStringList trashed;
    bool result = true;
    bool moveToTrash(const QString& p) override { trashed << p; return result; }
};

class FakeNotifier : public Notifier {
public:
    struct Shown { Kind kind; QString text; Buttons buttons; };
    QList<Shown> shown;
    std::deque<Answer> answers; // scripted answers; the default when empty
    QStringList texts() const
    {
        QStringList l;
        for (const auto& s : shown)
            l << s.text;
        return l;
    }
protected:
    Answer showBox(Kind k, const QString& t, Buttons b, Answer def, const QString&) override
    {
        shown.append({k, t, b});
        if (answers.empty())
            return def;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

class FakeDbEngine : public DbEngine {
public:
    QString systemEngine;
    QString client = QStringLiteral("/usr/lib/libfbclient.so.2");
    QList<Service> serviceList;
    QStringList started;
    bool startSucceeds = true;
    QMap<QString, QString> versions; // path → version
    QString systemEngineLibrary() override { return systemEngine; }
    QString clientLibrary() override { return client; }
    QList<Service> services() override { return serviceList; }
    bool startService(const QString& name, int) override
    {
        started << name;
        if (!startSucceeds)
            return false;
        for (auto& s : serviceList)
            if (s.name == name)
                s.running = true;
        return true;
    }
    QString libraryVersion(const QString& path) override { return versions.value(path); }
};

class FakePrinters : public Printers {
public:
    QStringList list{QStringLiteral("PDF")};
    QStringList names() override { return list; }
    QString defaultName() override { return list.value(0); }
};

// Puts fakes in place for one scope and restores the services after.
class ScopedFakes {
public:
    std::shared_ptr<FakeInstanceMarker> marker = std::make_shared<FakeInstanceMarker>();
    std::shared_ptr<FakeOsInfo> os = std::make_shared<FakeOsInfo>();
    std::shared_ptr<FakeUserFolders> folders = std::make_shared<FakeUserFolders>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeTrash> trash = std::make_shared<FakeTrash>();
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<FakeDbEngine> engine = std::make_shared<FakeDbEngine>();
    std::shared_ptr<FakePrinters> printers = std::make_shared<FakePrinters>();

    ScopedFakes() : saved_(services())
    {
        services() = Services{marker, os, folders, shell, trash, notifier, engine, printers};
    }
    ~ScopedFakes() { services() = saved_; }
    ScopedFakes(const ScopedFakes&) = delete;
    ScopedFakes& operator=(const ScopedFakes&) = delete;

private:
    Services saved_;
};

} // namespace platform
