#include "core/database/EngineCheck.h"
#include "core/reports/engine/ReportFonts.h"
#include "gui/fetch/FetchRun.h"
#include "gui/main/MainWindow.h"
#include "platform/BrowserEngine.h"
#include "platform/DesktopServices.h"
#include "platform/Termination.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    // A scheduled run (cron, a timer unit) has no display: an unattended
    // run then draws its windows off screen.
    bool unattended = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = QByteArray(argv[i]).toUpper();
        unattended = unattended || a == "/R" || a == "-R";
    }
    if (unattended && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::PrepareBrowserEngine();
    QApplication app(argc, argv);
    platform::UseDesktopServices();
    reports::InstallReportFontSubstitutes();
    platform::QuitOnTerminationSignals();
    // Before the first connection: a private engine beside the program.
    UsePrivateEngineIfInstalled(QCoreApplication::applicationDirPath());
    QStringList args = QCoreApplication::arguments();
    // The name the program was started under decides its identity, so a
    // link named tolvex_d starts in debug mode.
    const QString first = args.isEmpty() ? QString() : args.takeFirst();
    const QString exe = QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                  + QFileInfo(first).fileName()).absoluteFilePath();
    int status;
    {
        MainWindow w(args, first.isEmpty() ? QCoreApplication::applicationFilePath() : exe);
        InstallAcquisition(w);
        w.show();
        status = app.exec();
    }
    return status;
}
