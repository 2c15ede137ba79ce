// Driving a modal window from a widget test: the window opened by a click
// or a call is handed over while it waits, then closed.
#pragma once

#include "support/TestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs OPEN, which shows a modal window and waits on it; the window goes to
// SEEN and is then closed with its button CLOSE. Gives the name of the
// window seen, empty when none came within ten seconds.
inline QString RunModal(const std::function<void()>& open, const char* close,
                        const std::function<void(QWidget*)>& seen)
{
    QString name;
    QTimer poll;
    const QDeadlineTimer deadline(10000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (deadline.hasExpired())
                poll.stop();
            return;
        }
        poll.stop();
        name = modal->objectName();
        seen(modal);
        if (auto* b = modal->findChild<QAbstractButton*>(U(close)))
            b->click();
        if (modal->isVisible())
            modal->close();
    });
    poll.start(10);
    open();
    return name;
}

// Clicks BUTTON; see RunModal.
inline QString OpenModal(QAbstractButton* button, const char* close, const std::function<void(QWidget*)>& seen)
{
    return RunModal([button] { button->click(); }, close, seen);
}
