// The program's application object: no exception crosses the event loop.
#pragma once

#include <QApplication>
#include <functional>

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    // Called with the message of an exception that reached the event loop;
    // the default shows it and ends the program with status 1.
    std::function<void(const QString&)> onEscapedError;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows MESSAGE (the run log in an unattended run, standard error when
    // nothing else can take it) and ends the event loop with status 1.
    static void reportAndExit(const QString& message);
};
