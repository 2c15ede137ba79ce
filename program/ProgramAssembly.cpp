/*
 * Builds the windows beside the main window, parents each to it and keeps it hidden, then binds
 * the main window's button callbacks to their Execute methods. The fetch runner reports status,
 * problems and new cards to the main window through its hooks, and after a stored fetch it opens
 * the preview and an edit window. The lambdas hold raw pointers, which stay valid while main,
 * their owner, lives.
 */
#include "program/ProgramAssembly.h"

#include "core/program/RunState.h"
#include "gui/edit/DriverFlagEditor.h"
#include "gui/edit/HistoryPurgeDialog.h"
#include "gui/edit/RoadCodeEditor.h"
#include "gui/fetch/FetchRunUi.h"
#include "gui/main/MainWindow.h"
#include "gui/main/RoadMasterTab.h"
#include "gui/reports/BillingWindow.h"
#include "gui/reports/OutputWindow.h"
#include "gui/reports/TotalsTableWindow.h"

void AssembleProgram(MainWindow& main)
{
    MainWindow* m = &main;
    MainWindowBehaviour& buttons = main.Behaviour();

    // The fetch and the main window's side of it.
    auto* run = new FetchRunUi(main, main);
    // The main window gets two callables: one runs a request through the runner, the other cancels
    // it.
    main.SetFetchRun([run](const FetchRequest& request) { return run->Execute(request); }, [run] { run->Cancel(); });
    run->StatusHook = [m](const QString& text) { m->StatusText(text); };
    run->ProblemHook = [m](const QString& message) { m->ShowFetchProblem(message); };
    run->NewPairsHook = [m] { m->FetchAddedCards(); };

    new RoadMasterTab(main);

    // The connection and the CSV folder are passed as callables, so they are read from the main
    // window each time the dialog needs them.
    auto* purge = new HistoryPurgeDialog([m] { return m->DbConnection(); }, [m] { return m->FetchCsvFolder(); },
                                         main.State().DataFolder, &main);
    purge->setWindowTitle(main.windowTitle() + QStringLiteral(" = ﾃﾞｰﾀ削除"));
    purge->hide();
    buttons.openDelete = [purge] { purge->Execute(); };

    // Made at its first opening, when the start-up has settled the data folder.
    buttons.openOutput2 = [m, totals = static_cast<TotalsTableWindow*>(nullptr)]() mutable {
        if (!totals) {
            totals = new TotalsTableWindow(*m, m);
            totals->setWindowTitle(m->windowTitle() + QStringLiteral(" = ﾃﾞｰﾀ抽出(集計表)"));
        }
        totals->Execute();
    };

    auto* roads = new RoadCodeEditor(main, &main);
    roads->hide();
    buttons.openMaintTr2 = [roads](const QString& mode) { roads->Execute(mode); };
    auto* drivers = new DriverFlagEditor(main, &main);
    drivers->hide();
    buttons.openMaintTrn = [drivers](const QString& mode) { drivers->Execute(mode); };
    auto* output = new OutputWindow(main, &main);
    output->hide();
    buttons.openOutput = [output] { output->Execute(); };

    auto* billing = new BillingWindow(main, &main);
    billing->setWindowTitle(main.windowTitle() + QStringLiteral(" = 請求額算出"));
    billing->hide();
    buttons.openWaribiki = [billing] { billing->Execute(); };

    // After a stored fetch: its rows in the preview, then the edit window
    // the settings ask for.
    run->PreviewHook = [output, m] {
        // An unattended run shows no preview.
        if (!m->State().UnattendedRun)
            output->RunReport(QStringLiteral("PRV-GETLIST"));
    };
    // 1 opens the driver editor, 2 the road editor, and any other value opens nothing.
    run->MaintenanceHook = [roads, drivers](int which) {
        if (which == 1)
            drivers->Execute(QStringLiteral("GETMAINT"));
        else if (which == 2)
            roads->Execute(QStringLiteral("GETMAINT"));
    };
}
