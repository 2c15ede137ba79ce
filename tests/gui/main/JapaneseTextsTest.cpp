// Window titles are the program's own.
#include "core/settings/Ini.h"
#include "gui/main/MainWindow.h"
#include "platform/Fakes.h"
#include "platform/Platform.h"

#include "support/TestUtil.h"
#include <QDialog>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The window title is the program's caption and nothing more: Qt would add
// its display name to every title if one were set.
TEST(JapaneseTexts, TitlesAreTheProgramsOwn)
{
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    SetProgramIniBaseName(U("tolvex"));
    fakes.folders->home = tmp.path();
    fakes.folders->documents = tmp.path() + U("/Documents");
    {
        MainWindow w({}, tmp.path() + U("/bin/tolvex"));
        w.State().FirstActivation = false;
        EXPECT_EQ(w.windowTitle(), U("TOL-VEX!(v13.23)"));
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        EXPECT_EQ(platform::notifier().defaultCaption(), U("TOL-VEX!"));
        QDialog* import = nullptr;
        for (QDialog* d : w.findChildren<QDialog*>())
            if (d->windowTitle().endsWith(U(" = ｲﾝﾎﾟｰﾄ")))
                import = d;
        ASSERT_NE(import, nullptr);
        EXPECT_EQ(import->windowTitle(), U("TOL-VEX!(v13.23) = ｲﾝﾎﾟｰﾄ"));
    }
    SetProgramIniBaseName(QString());
}
