// The desktop's side of the operating-system layer: message boxes and the
// printers of the printing system (CUPS). Kept apart because both need Qt
// Widgets, which the core never links.
#include "platform/DesktopServices.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>

namespace platform {
namespace {

// Shows the platform's notices as modal Qt message boxes, or writes them to standard error when
// the running application is no GUI application.
class QtNotifier : public Notifier {
protected:
    Answer showBox(Kind kind, const QString& text, Buttons buttons, Answer def,
                   const QString& caption) override
    {
        // Carriage returns, alone or before a line feed, become line feeds so Windows-style text
        // breaks lines the same way in the box and on the console.
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            std::fprintf(stderr, "%s\n", shown.toLocal8Bit().constData());
            // Without a GUI the default answer stands for the user's, so a console run does not
            // wait for input.
            return def;
        }
        QMessageBox box;
        switch (kind) {
        case Kind::Information: box.setIcon(QMessageBox::Information); break;
        case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
        case Kind::Error: box.setIcon(QMessageBox::Critical); break;
        case Kind::Question: box.setIcon(QMessageBox::Question); break;
        }
        // An empty caption falls back to the default caption, and an empty default to the
        // application's name.
        QString title = caption.isEmpty() ? defaultCaption() : caption;
        if (title.isEmpty())
            title = QCoreApplication::applicationName();
        box.setWindowTitle(title);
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
        // The default is marked only if it is among the box's buttons; asking Yes or No with a
        // default of Ok leaves the box without an explicit default.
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

// A document on a printer of the printing system, drawn on the whole sheet.
class PrinterJob : public PrintJob {
public:
    // Opens the job at once: an unknown printer or a failed start throws PrintError, so a
    // constructed job starts with an active painter. Full page and zero margins make painter
    // coordinates start at the sheet's corner, at the printer's high resolution.
    PrinterJob(const QString& printerName, const PaperSetup& setup, const QString& title)
        : printer_(QPrinter::HighResolution)
    {
        printer_.setPrinterName(printerName);
        if (!printer_.isValid())
            throw PrintError(QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 が見つかりません。").arg(printerName));
        printer_.setFullPage(true);
        printer_.setDocName(title);
        printer_.setPageSize(QPageSize(PageSizeId(setup.size)));
        printer_.setPageOrientation(setup.orientation == PaperOrientation::Landscape
                                        ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        if (!painter_.begin(&printer_) || printer_.printerState() == QPrinter::Error)
            throw PrintError(QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 で印刷を開始できません。").arg(printerName));
    }
    // A job destroyed before finish() is aborted rather than sent, for example when drawing
    // throws.
    ~PrinterJob() override
    {
        if (painter_.isActive())
            abort();
    }
    QPainter& painter() override { return painter_; }
    // Dots per inch for turning sizes on paper into painter units.
    int dpiX() const override { return printer_.logicalDpiX(); }
    int dpiY() const override { return printer_.logicalDpiY(); }
    void newPage() override
    {
        if (!printer_.newPage())
            throw PrintError(QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 へ印刷できません。").arg(printer_.printerName()));
    }
    // Ending the painter sends the job; a failure here or an error state is reported as
    // PrintError.
    void finish() override
    {
        if (!painter_.end() || printer_.printerState() == QPrinter::Error)
            throw PrintError(QStringLiteral("ﾌﾟﾘﾝﾀｰ %1 へ印刷できません。").arg(printer_.printerName()));
    }
    // Cancels the job on the printer, then ends the painter if it is still drawing, so the
    // destructor finds it inactive afterwards.
    void abort() override
    {
        printer_.abort();
        if (painter_.isActive())
            painter_.end();
    }

private:
    QPrinter printer_;
    QPainter painter_;
};

// The printers of the printing system (CUPS).
class CupsPrinters : public Printers {
public:
    QStringList names() override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultName() override { return QPrinterInfo::defaultPrinterName(); }
    std::unique_ptr<PrintJob> startJob(const QString& title) override
    {
        // An empty current printer name means there is nothing to print on.
        const QString name = currentName();
        if (name.isEmpty())
            throw PrintError(QStringLiteral("ﾌﾟﾘﾝﾀｰが見つかりません。"));
        return std::make_unique<PrinterJob>(name, paperSetup(name), title);
    }

protected:
    // Takes the printer's default page size if it is one of the five sizes listed; otherwise the
    // setup keeps its initial size.
    PaperSetup defaultPaperSetup(const QString& printer) override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        PaperSetup setup;
        for (PaperSize size : {PaperSize::A4, PaperSize::B4, PaperSize::B5, PaperSize::A3, PaperSize::A5})
            if (info.defaultPageSize().id() == PageSizeId(size))
                setup.size = size;
        return setup;
    }
};

} // namespace

void UseDesktopServices()
{
    // The program speaks Japanese whatever the machine's locale: Qt's own
    // texts (message-box buttons, file dialogs) come from its translations.
    static QTranslator* qtTexts = nullptr;
    // Loaded once per process and only after the application object exists; an earlier call leaves
    // the pointer null so a later one tries again. The translator is parented to the application,
    // which deletes it.
    if (!qtTexts && QCoreApplication::instance()) {
        qtTexts = new QTranslator(QCoreApplication::instance());
        if (qtTexts->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtTexts);
        else
            std::fprintf(stderr, "Qt's Japanese translations (qtbase_ja.qm) are missing\n");
    }
    // Each call replaces both services with new instances.
    services().notifier = std::make_shared<QtNotifier>();
    services().printers = std::make_shared<CupsPrinters>();
}

} // namespace platform
