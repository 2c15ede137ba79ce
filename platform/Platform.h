// The operating-system services the program relies on, each behind a small
// interface with a Linux implementation and an in-memory fake for tests.
// Nothing outside this folder knows which operating system it runs on.
#pragma once

#include <QList>
#include <QMap>
#include <QPageSize>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

class QPainter;

namespace platform {

// A named per-user marker of a running instance. It goes when it is removed,
// when the user's session ends, or when the process that added it is gone.
class InstanceMarker {
public:
    virtual ~InstanceMarker() = default;
    virtual bool exists(const QString& name) = 0;
    // Adds the marker; false when it exists already or cannot be made. The
    // test and the addition are one step, so two starts cannot both win.
    virtual bool add(const QString& name) = 0;
    virtual bool remove(const QString& name) = 0;
    // Why the last add failed, when it was not a marker already there.
    virtual QString lastError() const { return QString(); }
};

class OsInfo {
public:
    virtual ~OsInfo() = default;
    // The major version in the numbering the program's rules use: 6 and above
    // is a system with a per-user documents folder for program data.
    virtual int majorVersion() = 0;
};

class UserFolders {
public:
    virtual ~UserFolders() = default;
    // The user's documents folder, or the empty text.
    virtual QString documentsFolder() = 0;
    virtual QString homeFolder() = 0;
};

class Shell {
public:
    virtual ~Shell() = default;
    // Opens a file, folder, web address or "mailto:" address with its
    // associated program; false when nothing could be started.
    virtual bool open(const QString& target) = 0;
    // Starts a program with its arguments.
    virtual bool start(const QString& program, const QStringList& args) = 0;
    // Shows a file selected in the file manager.
    virtual bool reveal(const QString& file) = 0;
    // Starts the program again with the given arguments.
    virtual bool restart(const QStringList& args) = 0;
};

class Trash {
public:
    virtual ~Trash() = default;
    // Moves a file or folder to the user's trash; false when it could not.
    virtual bool moveToTrash(const QString& path) = 0;
};

// Message boxes. In an unattended run the same texts go to the run log
// through the sink, and a question takes its default answer.
class Notifier {
public:
    enum class Kind { Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Notifier() = default;
    Answer show(Kind kind, const QString& text, Buttons buttons = Buttons::Ok,
                Answer defaultAnswer = Answer::Ok, const QString& caption = QString());
    void info(const QString& text) { show(Kind::Information, text); }
    void warning(const QString& text) { show(Kind::Warning, text); }
    void error(const QString& text) { show(Kind::Error, text); }
    bool confirm(const QString& text, bool defaultYes = false)
    {
        return show(Kind::Question, text, Buttons::YesNo,
                    defaultYes ? Answer::Yes : Answer::No) == Answer::Yes;
    }

    // A box even in an unattended run (the switch help is the one such box).
    Answer showDialog(Kind kind, const QString& text, Buttons buttons = Buttons::Ok,
                      Answer defaultAnswer = Answer::Ok, const QString& caption = QString())
    {
        return showBox(kind, text, buttons, defaultAnswer, caption);
    }

    // The title of boxes shown without a caption of their own: the program's.
    void setDefaultCaption(const QString& caption) { defaultCaption_ = caption; }
    const QString& defaultCaption() const { return defaultCaption_; }

    // While a sink is set (an unattended run), messages go to it instead.
    void setUnattendedSink(std::function<void(const QString&)> sink) { sink_ = std::move(sink); }
    bool unattended() const { return bool(sink_); }

protected:
    virtual Answer showBox(Kind kind, const QString& text, Buttons buttons,
                           Answer defaultAnswer, const QString& caption) = 0;

private:
    std::function<void(const QString&)> sink_;
    QString defaultCaption_;
};

// The database engine as installed on this machine: a system-wide engine
// library, server services, and the version the client library reports.
class DbEngine {
public:
    struct Service {
        QString name;
        bool running = false;
    };
    virtual ~DbEngine() = default;
    // The engine library of a system-wide install, empty when there is none.
    virtual QString systemEngineLibrary() = 0;
    // The client library the program connects through, empty when missing.
    virtual QString clientLibrary() = 0;
    // Firebird or InterBase server services known to the system.
    virtual QList<Service> services() = 0;
    // Starts a service and waits, at most timeoutMs, until it runs.
    virtual bool startService(const QString& name, int timeoutMs) = 0;
    // The engine version behind a library file ("3.0.11.33637"), empty when
    // it cannot be told.
    virtual QString libraryVersion(const QString& path) = 0;
};

// A printer failure: no printer, a job that cannot start or a page that
// cannot be sent. The message is for the user.
class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }
private:
    QString message_;
};

enum class PaperSize { A4, B4, B5, A3, A5 }; // B sizes are JIS
enum class PaperOrientation { Portrait, Landscape };

// The page size of a paper in Qt's terms.
QPageSize::PageSizeId PageSizeId(PaperSize size);

struct PaperSetup {
    PaperSize size = PaperSize::A4;
    PaperOrientation orientation = PaperOrientation::Portrait;
    bool operator==(const PaperSetup&) const = default;
};

// One document on a printer, started by Printers::startJob. The painter
// covers the whole sheet: (0, 0) is the paper's corner.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual QPainter& painter() = 0;
    virtual int dpiX() const = 0; // logical dots per inch of the device
    virtual int dpiY() const = 0;
    // The unprintable left and top edge in device pixels, where the painter's
    // origin is not the paper's corner (0 for a full-page device).
    virtual QPoint printableOffset() const { return {}; }
    // Ends the sheet and starts the next; throws PrintError.
    virtual void newPage() = 0;
    // Ends the document and hands it to the printer; throws PrintError.
    virtual void finish() = 0;
    // Drops the document; never throws.
    virtual void abort() = 0;
};

// The installed printers, the process-wide current printer and the paper
// settings kept for each printer (size and orientation).
class Printers {
public:
    virtual ~Printers() = default;
    virtual QStringList names() = 0;
    virtual QString defaultName() = 0;

    // The current printer: the one chosen last, else the default one.
    QString currentName();
    // Makes the named printer current; false (nothing changes) when no
    // installed printer has that name.
    bool setCurrent(const QString& name);
    // Position of the current printer in names(), -1 when there is none.
    int currentIndex();

    // The paper settings a printer's jobs use.
    PaperSetup paperSetup(const QString& printer);
    // False when the printer's settings cannot be changed.
    virtual bool setPaperSetup(const QString& printer, const PaperSetup& setup);
    // Back to the printer's own defaults.
    virtual void resetPaperSetup(const QString& printer);

    // Starts a job named TITLE on the current printer with its paper
    // settings. Throws PrintError when there is no printer or the job cannot
    // start; never returns null.
    virtual std::unique_ptr<PrintJob> startJob(const QString& title);

protected:
    virtual PaperSetup defaultPaperSetup(const QString&) { return {}; }

private:
    QString current_;
    QMap<QString, PaperSetup> setups_;
};

// The services in use. Production implementations are made on first use;
// tests put fakes in their place.
struct Services {
    std::shared_ptr<InstanceMarker> instanceMarker;
    std::shared_ptr<OsInfo> osInfo;
    std::shared_ptr<UserFolders> userFolders;
    std::shared_ptr<Shell> shell;
    std::shared_ptr<Trash> trash;
    std::shared_ptr<Notifier> notifier;
    std::shared_ptr<DbEngine> dbEngine;
    std::shared_ptr<Printers> printers;
};

Services& services();
inline InstanceMarker& instanceMarker() { return *services().instanceMarker; }
inline OsInfo& osInfo() { return *services().osInfo; }
inline UserFolders& userFolders() { return *services().userFolders; }
inline Shell& shell() { return *services().shell; }
inline Trash& trash() { return *services().trash; }
inline Notifier& notifier() { return *services().notifier; }
inline DbEngine& dbEngine() { return *services().dbEngine; }
inline Printers& printers() { return *services().printers; }

// The production set.
Services linuxServices();

} // namespace platform
