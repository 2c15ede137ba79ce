#include "platform/BrowserEngine.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QLoggingCategory>

#include <unistd.h>

namespace platform {

void PrepareBrowserEngine()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* f : {"--disable-gpu", "--disable-background-networking",
                          "--disable-component-update", "--no-first-run"}) {
        if (!flags.contains(f))
            flags += QByteArray(flags.isEmpty() ? "" : " ") + f;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine lists its start parameters on standard error at every
    // start: noise in a scheduled run's mail. QT_LOGGING_RULES still wins.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

} // namespace platform
