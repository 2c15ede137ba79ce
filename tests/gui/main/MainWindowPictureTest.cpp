// The main window as a user first sees it, drawn with the program's fonts;
// the picture goes to screenshots/ for the README.
#include "core/reports/engine/ReportFonts.h"
#include "core/settings/Ini.h"
#include "program/ProgramAssembly.h"
#include "gui/main/MainWindow.h"
#include "platform/Fakes.h"

#include "support/StartFolders.h"
#include "support/TestUtil.h"
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MainWindowPicture, DrawnAfterTheStartUp)
{
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    SetProgramIniBaseName(U("tolvex"));
    reports::InstallReportFontSubstitutes();
    const StartFolders folders(fakes, tmp.path());
    ASSERT_TRUE(folders.ready);
    {
        MainWindow w({}, folders.bin + U("/tolvex"));
        AssembleProgram(w);
        w.show();
        w.FormActivate();
        ASSERT_FALSE(w.EndRequested());
        w.Pg_Main->setCurrentIndex(0);
        const QString folder = QDir::currentPath() + U("/screenshots");
        QDir().mkpath(folder);
        const QImage picture = w.grab().toImage();
        EXPECT_GT(picture.width(), 300);
        EXPECT_TRUE(picture.save(folder + U("/main-window.png")));
    }
    SetProgramIniBaseName(QString());
}
