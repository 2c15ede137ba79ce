// The fetch window: shows how far the statement-service conversation has
// come and offers to abort it.
#pragma once

#include "core/fetch/StatementConversation.h"

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QToolButton;

class StatementFetchWindow : public QWidget, public ConversationProgress {
    Q_OBJECT
public:
    explicit StatementFetchWindow(QWidget* parent = nullptr);
    ~StatementFetchWindow() override;

    // Controls.
    QLabel* Lb_MSG1 = nullptr;
    QLabel* Lb_MSG2 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QToolButton* Bt_Cancel = nullptr;

    // Runs when the user presses the abort button.
    std::function<void()> AbortRequested;
    void Bt_CancelClick();

    // Shown centred over the parent window, in front.
    void ShowCentred();

    void ShowLogin(const QString& line) override;
    void ShowStep(const QString& text) override;
    void ShowGauge(int value, int maximum) override;
    void Warn(const QString& text) override;
};
