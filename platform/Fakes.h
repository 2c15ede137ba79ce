// In-memory stand-ins for the operating-system services, for tests.
#pragma once

#include "platform/Platform.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <deque>
#include <utility>

namespace platform {

// Acts as the instance marker: `add` refuses a name already in `names`, so a second claim of the
// same name fails while the first stands.
class FakeInstanceMarker : public InstanceMarker {
public:
    QSet<QString> names;
    // When set, every `add` fails and leaves `names` unchanged.
    bool failAdd = false;
    bool exists(const QString& n) override { return names.contains(n); }
    bool add(const QString& n) override
    {
        if (failAdd || names.contains(n))
            return false;
        names.insert(n);
        return true;
    }
    // True only when the name was in the set; removing an absent name returns false.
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
    // The value all four calls return; each call is recorded first, so a failing call still shows
    // up in its list.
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
    // Consumed front first, one per box shown; once the queue runs out, each box returns the
    // caller's default answer.
    std::deque<Answer> answers; // scripted answers; the default when empty
    QStringList texts() const
    {
        QStringList l;
        for (const auto& s : shown)
            l << s.text;
        return l;
    }
protected:
    // `Notifier::show` hands the text to a sink when one is set and never reaches this method, so
    // `shown` then stays empty.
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
    // When false, the name is still added to `started` but no service is marked running.
    bool startSucceeds = true;
    QMap<QString, QString> versions; // path → version
    QString systemEngineLibrary() override { return systemEngine; }
    QString clientLibrary() override { return client; }
    QList<Service> services() override { return serviceList; }
    // The timeout is ignored; every listed service with that name is marked running.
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
    // An unknown path gives an empty string.
    QString libraryVersion(const QString& path) override { return versions.value(path); }
};

// A job that draws nowhere and records what the engine asked of it.
class FakePrintJob : public PrintJob {
public:
    // Held by `FakePrinters` and passed to every job it starts, so events pile up across jobs and
    // a setting changed here applies to the next job made.
    struct Shared {
        QStringList events;       // "start:<title>", "page", "finish", "abort"
        int dpiX = 96, dpiY = 96;
        QPoint offset;
        bool failNewPage = false, failFinish = false;
    };
    // The image's resolution is set from the shared dpi so that the painter's device reports it
    // too: 96 dpi gives 96 / 0.0254 ≈ 3779.5, rounded to 3780 dots per metre.
    explicit FakePrintJob(std::shared_ptr<Shared> shared) : shared_(std::move(shared))
    {
        image_ = QImage(1, 1, QImage::Format_RGB32);
        image_.setDotsPerMeterX(qRound(shared_->dpiX / 0.0254));
        image_.setDotsPerMeterY(qRound(shared_->dpiY / 0.0254));
        // The painter works on a 1×1 image, so anything drawn is discarded.
        painter_.begin(&image_);
    }
    QPainter& painter() override { return painter_; }
    int dpiX() const override { return shared_->dpiX; }
    int dpiY() const override { return shared_->dpiY; }
    QPoint printableOffset() const override { return shared_->offset; }
    void newPage() override
    {
        // Throws before recording, so a failed page leaves no "page" event.
        if (shared_->failNewPage)
            throw PrintError(QStringLiteral("page failed"));
        shared_->events << QStringLiteral("page");
    }
    void finish() override
    {
        if (shared_->failFinish)
            throw PrintError(QStringLiteral("finish failed"));
        shared_->events << QStringLiteral("finish");
    }
    void abort() override { shared_->events << QStringLiteral("abort"); }

private:
    std::shared_ptr<Shared> shared_;
    QImage image_;
    // Declared after `image_`, so it is destroyed first and never outlives the image it paints on.
    QPainter painter_;
};

class FakePrinters : public Printers {
public:
    // One printer by default; `defaultName` is the first entry, or empty once the list is cleared.
    QStringList list{QStringLiteral("PDF")};
    QStringList log; // "reset:<name>", "paper:<name>:<size>:<orientation>"
    bool failPaper = false;
    bool failStart = false;
    std::shared_ptr<FakePrintJob::Shared> job = std::make_shared<FakePrintJob::Shared>();
    QStringList names() override { return list; }
    QString defaultName() override { return list.value(0); }
    // On `failPaper`, returns false before logging or storing; otherwise logs size and orientation
    // as their integer values, then stores through the base class.
    bool setPaperSetup(const QString& printer, const PaperSetup& s) override
    {
        if (failPaper)
            return false;
        log << QStringLiteral("paper:%1:%2:%3").arg(printer).arg(int(s.size)).arg(int(s.orientation));
        return Printers::setPaperSetup(printer, s);
    }
    void resetPaperSetup(const QString& printer) override
    {
        log << QStringLiteral("reset:") + printer;
        Printers::resetPaperSetup(printer);
    }
    std::unique_ptr<PrintJob> startJob(const QString& title) override
    {
        // A clear list counts as having no printer: nothing is recorded and the caller gets a
        // `PrintError`.
        if (failStart || list.isEmpty())
            throw PrintError(QStringLiteral("start failed"));
        job->events << QStringLiteral("start:") + title;
        return std::make_unique<FakePrintJob>(job);
    }
};

// Puts fakes in place for one scope and restores the services after.
class ScopedFakes {
public:
    // Public, and the same objects are placed in `services()`, so a test may set up or inspect a
    // fake at any time while the scope lasts.
    std::shared_ptr<FakeInstanceMarker> marker = std::make_shared<FakeInstanceMarker>();
    std::shared_ptr<FakeOsInfo> os = std::make_shared<FakeOsInfo>();
    std::shared_ptr<FakeUserFolders> folders = std::make_shared<FakeUserFolders>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeTrash> trash = std::make_shared<FakeTrash>();
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<FakeDbEngine> engine = std::make_shared<FakeDbEngine>();
    std::shared_ptr<FakePrinters> printers = std::make_shared<FakePrinters>();

    // The fake members are made first (they are declared before `saved_`), then the current
    // services are saved, and only then replaced.
    ScopedFakes() : saved_(services())
    {
        services() = Services{marker, os, folders, shell, trash, notifier, engine, printers};
    }
    ~ScopedFakes() { services() = saved_; }
    // Copying is forbidden so that only one object restores the saved services when the scope
    // ends.
    ScopedFakes(const ScopedFakes&) = delete;
    ScopedFakes& operator=(const ScopedFakes&) = delete;

private:
    Services saved_;
};

} // namespace platform
