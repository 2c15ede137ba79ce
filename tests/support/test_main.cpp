// Test entry point: an application on the offscreen platform, then
// GoogleTest. Tests of the core run without Qt Widgets, under a
// QGuiApplication; tests of the windows get a QApplication with message boxes
// and the printing system's printers.
#include "platform/BrowserEngine.h"

#ifdef TV_TEST_WIDGETS
#include "platform/DesktopServices.h"
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::PrepareBrowserEngine();
    TestApplication app(argc, argv);
#ifdef TV_TEST_WIDGETS
    platform::UseDesktopServices();
#endif
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
