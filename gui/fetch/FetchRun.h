// The fetch run behind the main window's fetch button: checks the inputs,
// builds the logins and the card filter, lets the fetch window collect the
// rows, completes them, writes the fetch CSV, stores them and reports.
#pragma once

#include "gui/fetch/StatementFetchWindow.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class MainWindow;
class StoreProgressWindow;

class FetchRun : public QObject {
    Q_OBJECT
public:
    explicit FetchRun(MainWindow& main);
    ~FetchRun() override;

    // One whole run; returns 0 when everything was fetched and stored.
    int Bt_ExecClick();

    // The fetch CSV path of a run (the file's folder must exist).
    static QString FetchCsvPath(const QString& folder, const QString& exeFilePath, bool unattended,
                                const QString& nameMode, const QDate& first, const QDate& last,
                                const QDate& today);

    // The period pickers never pass today and never cross.
    void Dt_Date1Change();
    void Dt_Date2Change();

    StatementFetchWindow* WebGet = nullptr;
    StoreProgressWindow* DtaCnv = nullptr;

    // After a stored fetch (interactive only): the preview and edit windows.
    std::function<void()> PreviewHook;
    std::function<void(int)> MaintenanceHook; // 1 drivers/flags, 2 roads

private:
    // The message of a step: run log when unattended, else a box.
    void Message(const QString& text, bool error);
    int Run();

    MainWindow& m_;
};

// Creates the fetch and registration windows and plugs the run into the
// main window.
void InstallAcquisition(MainWindow& main);
