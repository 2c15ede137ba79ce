// The report runner as a report window embeds it: the printer box, the
// progress window, the preview and the CSV save. The run itself is the
// core's ReportRunner.
#pragma once

#include "core/reports/runner/ReportRunner.h"

#include <QDialog>
#include <QPointer>
#include <exception>
#include <QWidget>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class ReportPreview;

// The small window shown while a report is made.
class ReportProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportProgressWindow(QWidget* parent = nullptr);
    QLabel* Lb_Msg1 = nullptr;
    QLabel* Lb_Msg2 = nullptr;
    QLabel* Lb_Msg3 = nullptr;
    void showTitle(const QString& title);
};

class ReportRunnerFrame : public QWidget, private reports::ReportProgress {
    Q_OBJECT
public:
    explicit ReportRunnerFrame(QWidget* parent = nullptr);
    ~ReportRunnerFrame() override;

    QComboBox* Cb_Printers = nullptr;
    ReportProgressWindow* progressWindow() const { return progress_; }

    reports::ReportRunner& runner() { return runner_; }

    // Fills the printer box and selects NAME when it is installed.
    void loadPrinters(const QString& name);
    // Makes the printer of exactly that name current; false when none has it.
    bool selectPrinter(const QString& name);

    void prepareReport(const QString& designId, const QString& folder, const QStringList& designLines,
                       bool spoolDump);
    void printReport();
    // Shows the preview (modal); its closing ends the run.
    void previewReport();
    // Asks for a file and writes the report CSV; false when nothing was
    // written (no rows, cancelled, or the write failed and was reported).
    bool saveCsv();
    void finishReport();
    // The end of a walked run by the caller's mode: no rows tell the user
    // there is no data; "PRN" prints, "PRV" previews, "CSV" saves. The run
    // is finished in every case (a preview finishes when it closes).
    void output(const QString& mode);

    // The printer and CSV folder kept in the program's settings of FOLDER
    // ("CONFIG": "PRINTER", "CSV-SAVE"). A stored printer kNoPrinter is
    // told to the user and gives false: the caller then ends the program.
    static inline const QString kNoPrinter = QStringLiteral("@@NONE@@");
    bool loadSettings(const QString& folder);
    void saveSettings(const QString& folder);

    // Runs BODY with BUTTONS disabled; any error hides the progress window,
    // ends the run and is shown to the user. The buttons are enabled again
    // either way. False when BODY failed.
    bool runGuarded(const std::function<void()>& body, const QList<QWidget*>& buttons = {});
    static QString messageOf(const std::exception& e);
    // runGuarded, then the printer and CSV folder written back to FOLDER
    // whatever the run came to (also when it found nothing to print).
    bool runAndSaveSettings(const QString& folder, const std::function<void()>& body,
                            const QList<QWidget*>& buttons = {});

    // Seams for tests: the file the save dialog returns (empty: cancelled),
    // and a call once the preview is shown, inside its modal loop.
    std::function<QString(const QString& folder, const QString& proposed)> chooseCsvFile;
    std::function<void(ReportPreview&)> previewShown;

private:
    void showProgress(const QString& title) override;
    void hideProgress() override;
    void printerChosen(int index);

    reports::ReportRunner runner_;
    ReportProgressWindow* progress_ = nullptr;
    // The open preview, which owns the dialogs of the run meanwhile.
    QPointer<QWidget> dialogOwner_;
};

// The row every report window ends with: 印刷, ﾌﾟﾚﾋﾞｭｰ, CSV保存 and 閉じる
// (Bt_PRN, Bt_PRV, Bt_CSV, Bt_CLS), right-aligned; the window connects them.
struct ReportButtons {
    QPushButton* print = nullptr;
    QPushButton* preview = nullptr;
    QPushButton* csv = nullptr;
    QPushButton* close = nullptr;
    QHBoxLayout* row = nullptr;
};
ReportButtons MakeReportButtons(QWidget* owner);
