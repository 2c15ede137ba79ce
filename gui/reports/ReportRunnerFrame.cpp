/*
 * Wraps a report runner in a widget with a printer combo kept in step with the platform's printers
 * and a progress dialog. It offers entry points that print, preview or save the runner's rows as
 * CSV. output picks one of these from a mode string. runGuarded and runAndSaveSettings wrap a
 * whole run, disabling buttons, showing errors and finishing the runner on failure. loadSettings
 * and saveSettings keep the printer and CSV folder between sessions.
 */
#include "gui/reports/ReportRunnerFrame.h"

#include "core/base/Clock.h"
#include "core/base/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/reports/runner/ReportCsv.h"
#include "core/settings/SettingsKeys.h"
#include "gui/reports/ReportPreview.h"
#include "gui/widgets/WindowLayout.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QScopedValueRollback>

ReportProgressWindow::ReportProgressWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_Progress"));
    // With CustomizeWindowHint and only a title hint, the progress window gets no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(300, 90);
    const auto label = [this](const char* name, int top) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setGeometry(0, top, 300, 20);
        return l;
    };
    Lb_Msg1 = label("Lb_Msg1", 5);
    Lb_Msg2 = label("Lb_Msg2", 30);
    Lb_Msg3 = label("Lb_Msg3", 60);
}

void ReportProgressWindow::showTitle(const QString& title)
{
    Lb_Msg1->setText(QStringLiteral("現在、[ %1 ] を処理中です。").arg(title));
    Lb_Msg2->setText(QStringLiteral("しばらくお待ち下さい。"));
    Lb_Msg3->clear();
    if (QWidget* top = parentWidget() ? parentWidget()->window() : nullptr)
        setFont(top->font());
    WindowLayout::CentreOnScreen(this);
    show();
    // Processing events lets the window paint before the caller continues with work that keeps the
    // event loop busy.
    QCoreApplication::processEvents();
}

ReportRunnerFrame::ReportRunnerFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFr_UPR2"));
    Cb_Printers = new QComboBox(this);
    Cb_Printers->setObjectName(QStringLiteral("Cb_Printers"));
    Cb_Printers->setFixedWidth(256);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Cb_Printers);
    connect(Cb_Printers, &QComboBox::activated, this, &ReportRunnerFrame::printerChosen);
    progress_ = new ReportProgressWindow(this);
    // The frame is the runner's progress sink. The destructor clears it, so the runner keeps no
    // pointer to a destroyed frame.
    runner_.setProgress(this);
}

ReportRunnerFrame::~ReportRunnerFrame()
{
    runner_.setProgress(nullptr);
}

QString ReportRunnerFrame::messageOf(const std::exception& e)
{
    // TvError and PrintError supply their own message. Any other exception falls back to what(),
    // read as UTF-8.
    if (const auto* tv = dynamic_cast<const TvError*>(&e))
        return tv->message();
    if (const auto* pe = dynamic_cast<const platform::PrintError*>(&e))
        return pe->message();
    return QString::fromUtf8(e.what());
}

void ReportRunnerFrame::loadPrinters(const QString& name)
{
    platform::Printers& printers = platform::printers();
    const QSignalBlocker block(Cb_Printers);
    Cb_Printers->clear();
    Cb_Printers->addItems(printers.names());
    // A saved name is used only when the platform accepts it as current. Otherwise the combo shows
    // the index the platform reports as current.
    if (!name.isEmpty() && printers.setCurrent(name)) {
        Cb_Printers->setCurrentIndex(Cb_Printers->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else {
        Cb_Printers->setCurrentIndex(printers.currentIndex());
    }
    // The frame is at least 256 pixels wide and grows with the combo's size hint.
    setFixedSize(Cb_Printers->sizeHint().expandedTo(QSize(256, 0)));
    setVisible(true);
}

bool ReportRunnerFrame::selectPrinter(const QString& name)
{
    return !name.isEmpty() && platform::printers().setCurrent(name);
}

void ReportRunnerFrame::printerChosen(int index)
{
    platform::Printers& printers = platform::printers();
    // An out-of-range index yields an empty name. Either way, the combo is reset to the platform's
    // current printer, so the two agree even when setCurrent refuses.
    printers.setCurrent(printers.names().value(index));
    const QSignalBlocker block(Cb_Printers);
    Cb_Printers->setCurrentIndex(printers.currentIndex());
}

void ReportRunnerFrame::showProgress(const QString& title)
{
    progress_->showTitle(title);
}

void ReportRunnerFrame::hideProgress()
{
    if (progress_->isVisible())
        progress_->hide();
}

void ReportRunnerFrame::prepareReport(const QString& designId, const QString& folder, const QStringList& designLines,
                                      bool spoolDump)
{
    runner_.prepareReport(designId, folder, designLines, spoolDump);
}

void ReportRunnerFrame::printReport()
{
    runner_.printReport();
}

void ReportRunnerFrame::previewReport()
{
    // With no rows, no preview opens and the run ends at once.
    if (runner_.rows.isEmpty()) {
        // Nothing to show: the run still ends here.
        finishReport();
        return;
    }
    runner_.preparePreview();
    ReportPreview preview(*this, window());
    preview.setWindowState(Qt::WindowMaximized);
    {
        // What the preview opens (the progress window, the file dialog)
        // belongs to it: shown, it brings up the preview alone, not the
        // windows behind it.
        const QScopedValueRollback<QPointer<QWidget>> owner(dialogOwner_, &preview);
        // The progress window lives under the preview only while exec runs. The guard reparents it
        // back even if exec throws.
        progress_->setParent(&preview, progress_->windowFlags());
        const auto giveBack = qScopeGuard([this] { progress_->setParent(this, progress_->windowFlags()); });
        preview.exec();
    }
    finishReport();
}

bool ReportRunnerFrame::saveCsv()
{
    // Deleted pages are dropped first, and if no rows remain nothing is saved.
    runner_.dropDeletedPages();
    if (runner_.rows.isEmpty())
        return false;
    runner_.hideProgress();
    const QString programFolder = QCoreApplication::applicationDirPath();
    // With no remembered folder, the csv folder under the runner's folder (or the program folder
    // when that is empty) is remembered. For example, /data gives /data/csv.
    if (runner_.csvFolder.isEmpty())
        runner_.csvFolder = QDir(runner_.folder().isEmpty() ? programFolder : runner_.folder())
                                .filePath(QStringLiteral("csv"));
    const QString folder = reports::CsvStartFolder(runner_.csvFolder, runner_.folder(), programFolder,
                                                   platform::userFolders().documentsFolder());
    const QString proposed = reports::ProposedCsvName(folder, runner_.design().title, Clock::Now());
    // The dialog's own overwrite prompt is off because the check below asks instead, on the name
    // with its extension added.
    const QString chosen = chooseCsvFile
        ? chooseCsvFile(folder, proposed)
        : QFileDialog::getSaveFileName(dialogOwner_ ? dialogOwner_.data() : window(), QString(), proposed,
                                       QStringLiteral("CSV形式ﾌｧｲﾙ (*.CSV *.csv);;全てのﾌｧｲﾙ (*)"), nullptr,
                                       QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return false;
    const QString name = reports::CsvNameWithExtension(chosen);
    if (QFileInfo::exists(name)
        && !platform::notifier().confirm(QStringLiteral("ファイル %1 は既に存在します。上書きしますか？").arg(name)))
        return false;
    QString error;
    // On failure the error is shown and the remembered folder is left unchanged.
    if (!TryWriteFileAtomically(name, reports::ReportCsvBytes(runner_.design(), runner_.rows), &error)) {
        platform::notifier().error(error);
        return false;
    }
    platform::notifier().info(QStringLiteral("ファイル名 %1 で保存されました。").arg(name));
    // On success the saved file's folder is remembered for the next save.
    runner_.csvFolder = QFileInfo(name).absolutePath();
    return true;
}

void ReportRunnerFrame::finishReport()
{
    runner_.finishReport();
}

void ReportRunnerFrame::output(const QString& mode)
{
    // PRN outranks PRV, so "PRV" previews while "PRNPRV" prints.
    const bool preview = !mode.contains(QLatin1String("PRN")) && mode.contains(QLatin1String("PRV"));
    // A non-empty no-data message stops all output and is shown as a warning.
    if (const QString noData = runner_.noDataMessage(); !noData.isEmpty())
        platform::notifier().warning(noData);
    else if (mode.contains(QLatin1String("PRN")))
        printReport();
    else if (preview)
        previewReport();
    else if (mode.contains(QLatin1String("CSV")))
        saveCsv();
    hideProgress();
    // The preview path calls finishReport itself, so after it finishReport runs again only while
    // the runner is still running. Other modes always finish here.
    if (!preview || runner_.running())
        finishReport();
}

bool ReportRunnerFrame::loadSettings(const QString& folder)
{
    const QString printer = settings::kPrinter.read(folder);
    loadPrinters(printer);
    // The printer list is loaded first. A kNoPrinter setting then returns false before the CSV
    // folder is read.
    if (printer == kNoPrinter) {
        platform::notifier().error(QStringLiteral("ﾌﾟﾘﾝﾀｰが存在しません。ﾌﾟﾛｸﾞﾗﾑを終了します。"));
        return false;
    }
    runner_.csvFolder = settings::kReportCsvFolder.read(folder);
    return true;
}

void ReportRunnerFrame::saveSettings(const QString& folder)
{
    settings::kPrinter.write(folder, Cb_Printers->currentText());
    settings::kReportCsvFolder.write(folder, runner_.csvFolder);
}

bool ReportRunnerFrame::runAndSaveSettings(const QString& folder, const std::function<void()>& body,
                                           const QList<QWidget*>& buttons)
{
    // Settings are saved even when the body failed. A save error is shown and turns the result
    // false.
    const bool ran = runGuarded(body, buttons);
    try {
        saveSettings(folder);
    } catch (const std::exception& e) {
        platform::notifier().error(messageOf(e));
        return false;
    }
    return ran;
}

bool ReportRunnerFrame::runGuarded(const std::function<void()>& body, const QList<QWidget*>& buttons)
{
    // Nothing may start twice while a run is under way.
    struct Disabled {
        const QList<QWidget*>& list;
        explicit Disabled(const QList<QWidget*>& l) : list(l) { for (QWidget* w : list) w->setEnabled(false); }
        ~Disabled() { for (QWidget* w : list) w->setEnabled(true); }
    } disabled(buttons);
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        // After a failed body, the progress window is hidden and the runner is finished, so the
        // next run starts from a finished state.
        hideProgress();
        try {
            runner_.finishReport();
        } catch (const std::exception&) {
            // The run is over either way; the first error is the one to tell.
        }
        platform::notifier().error(messageOf(e));
    }
    return false;
}

ReportButtons MakeReportButtons(QWidget* owner)
{
    ReportButtons b;
    b.row = new QHBoxLayout;
    // The leading stretch pushes the four buttons to the right end of the row.
    b.row->addStretch();
    const auto button = [&](const char* name, const char* caption) {
        auto* p = new QPushButton(QString::fromUtf8(caption), owner);
        p->setObjectName(QLatin1String(name));
        // With autoDefault off, a focused button does not become the default button, so Enter does
        // not press it.
        p->setAutoDefault(false);
        b.row->addWidget(p);
        return p;
    };
    b.print = button("Bt_PRN", "印刷");
    b.preview = button("Bt_PRV", "ﾌﾟﾚﾋﾞｭｰ");
    b.csv = button("Bt_CSV", "CSV保存");
    b.close = button("Bt_CLS", "閉じる");
    return b;
}
