// The billing window TFm_Waribiki: one calendar month's large-volume,
// high-frequency discount of every ETC card, printed, previewed or saved as
// CSV through the embedded report runner. It reads the usage history and
// writes nothing to the database.
#pragma once

#include <QDialog>
#include <QString>

class ProgramContext;
class QCheckBox;
class QPushButton;
class QSpinBox;
class ReportRunnerFrame;

class BillingWindow : public QDialog {
    Q_OBJECT
public:
    explicit BillingWindow(ProgramContext& main, QWidget* parent = nullptr);

    ReportRunnerFrame* Fr_UPR21 = nullptr;
    QSpinBox* Ed_Year = nullptr;
    QSpinBox* Ed_Month = nullptr;
    QCheckBox* Ck_ETCFmt = nullptr;
    QPushButton* Bt_PRN = nullptr;
    QPushButton* Bt_PRV = nullptr;
    QPushButton* Bt_CSV = nullptr;
    QPushButton* Bt_CLS = nullptr;

    // Loads the printer and CSV folder and shows the window modally; a
    // stored printer that says there is none ends the program instead.
    int Execute();

    // One run of the month shown: "PRN" prints, "PRV" previews, "CSV" saves.
    // Errors are shown, never thrown; the printer and CSV folder are
    // written back after every run.
    void RunBilling(const QString& mode);

private:
    void BuildUi();
    void FormCreate();
    void FormClose();
    void Bt_PRNClick(QObject* sender);
    void MakeReport(const QString& mode);

    ProgramContext& main_;
};
