/*
 * Routes every event through notify, which catches any exception thrown out of Qt's dispatch,
 * turns it into a message and returns false. The message goes to onEscapedError, whose default,
 * reportAndExit, shows it and ends the loop with status 1.
 */
#include "gui/app/Application.h"

#include "core/base/Errors.h"
#include "platform/Platform.h"

#include <QTimer>

#include <cstdio>
#include <exception>

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), onEscapedError(&Application::reportAndExit)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // An exception unwinding through Qt's event dispatch would end the
    // process without a word and leave the instance marker behind.
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const TvError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("不明なエラー");
    }
    if (onEscapedError)
        onEscapedError(message);
    return false;
}

void Application::reportAndExit(const QString& message)
{
    // reporting stops a second report from starting while the first is still being shown; the
    // nested call still reaches exit(1).
    static bool reporting = false;
    if (!reporting) {
        reporting = true;
        const QString text = ProgramStopMessage(message);
        try {
            platform::notifier().error(text);
        } catch (...) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        }
        reporting = false;
    }
    QCoreApplication::exit(1);
}
