#include "core/database/EngineCheck.h"
#include "core/program/ProgramStart.h"
#include "core/base/Errors.h"
#include "gui/app/Application.h"
#include "core/reports/engine/ReportFonts.h"
#include "gui/main/MainWindow.h"
#include "platform/BrowserEngine.h"
#include "program/ProgramAssembly.h"
#include "platform/DesktopServices.h"
#include "platform/Termination.h"

#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    // Before any thread or connection: a signal only marks the request.
    platform::CatchTerminationSignals();
    // A scheduled run (cron, a timer unit) has no display: an unattended
    // run then draws its windows off screen, the switch help goes to
    // standard output, and a run that would wait for a person is refused.
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    const EarlySwitches early = ScanEarlySwitches(rawArgs);
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    // Drawn off screen on purpose: a box would wait for nobody as well.
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    const bool unseen = noDisplay || platformName.startsWith("offscreen") || platformName.startsWith("minimal");
    if (unseen && early.help) {
        RunState identity;
        ResolveIdentity(identity, QString::fromLocal8Bit(argv[0]));
        QString text = SwitchHelpText(identity.SiteAddress);
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        std::fputs("\n", stdout);
        return 0;
    }
    if (noDisplay) {
        if (!early.unattended) {
            std::fputs(QStringLiteral("画面がないため起動できません。自動実行には /R と期間 (/DR または /DS) を指定してください。\n")
                           .toLocal8Bit().constData(), stderr);
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Nobody sees the windows: nothing may wait for a person.
    SetHeadless(unseen);
    platform::PrepareBrowserEngine();
    Application app(argc, argv);
    platform::UseDesktopServices();
    reports::InstallReportFontSubstitutes();
    // Before the first connection: a private engine beside the program.
    UsePrivateEngineIfInstalled(QCoreApplication::applicationDirPath());
    platform::QuitOnTerminationSignals();
    QStringList args = QCoreApplication::arguments();
    // The name the program was started under decides its identity, so a
    // link named tolvex_d starts in debug mode.
    const QString first = args.isEmpty() ? QString() : args.takeFirst();
    const QString exe = QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                  + QFileInfo(first).fileName()).absoluteFilePath();
    int status = 1;
    try {
        MainWindow w(args, first.isEmpty() ? QCoreApplication::applicationFilePath() : exe);
        AssembleProgram(w);
        w.show();
        status = app.exec();
        // The window's own end decides, also over a signal that came after it.
        if (w.EndRequested())
            status = w.ExitStatus();
        else if (platform::TerminationRequested())
            status = platform::kTerminatedStatus;
    } catch (const std::exception& e) {
        // Failed before the event loop ran (or while the window closed).
        const QString m = dynamic_cast<const TvError*>(&e) ? static_cast<const TvError&>(e).message()
                                                           : QString::fromUtf8(e.what());
        Application::reportAndExit(m);
        status = 1;
    }
    // Every connection is closed: the engine goes now, in order, and not
    // from the exit handlers.
    platform::ShutDownDatabaseEngine();
    return status;
}
