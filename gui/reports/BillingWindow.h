// The billing window TFm_Waribiki: one calendar month's large-volume,
// high-frequency discount of every ETC card, printed, previewed or saved as
// CSV through the embedded report runner. It reads the usage history and
// writes nothing to the database.
#pragma once

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class MainWindow;
class QCheckBox;
class QPushButton;
class QSpinBox;
class ReportRunnerFrame;

class BillingWindow : public QDialog {
    Q_OBJECT
public:
    // What the window takes from the main window, asked at each use.
    struct Context {
        std::function<QSqlDatabase()> db;
        std::function<QString()> dataFolder;
        std::function<QString()> productCode;
        std::function<QStringList()> designLines;
        // Detail rows in alternating colours rather than underlined.
        std::function<bool()> colouredRows = [] { return false; };
        // Ends the program (a stored printer that says there is none).
        std::function<void(int status)> endProgram = [](int) {};
    };

    explicit BillingWindow(Context context, QWidget* parent = nullptr);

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
    void buildUi();
    void FormCreate();
    void FormClose();
    void Bt_PRNClick(QObject* sender);
    void makeReport(const QString& mode);

    Context context_;
};

// Makes the main window's billing window, hidden, and lets its billing
// button open it.
void InstallBillingWindow(MainWindow& main);
