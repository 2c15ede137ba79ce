/*
 * Shows the progress of a fetch in a small fixed-size window with two message lines, a gauge and a
 * cancel button, all placed at fixed positions. The run drives it through ShowLogin, ShowStep and
 * ShowGauge. The cancel button calls AbortRequested, which the code starting a conversation sets.
 */
#include "gui/fetch/StatementFetchWindow.h"

#include "platform/Platform.h"

#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

// A dialog window with a title bar whose customise hint leaves out the close button, so the user
// stops a fetch with the cancel button.
StatementFetchWindow::StatementFetchWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TFm_WebGet"));
    setFixedSize(253, 116);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    setFont(f);
    Lb_MSG1 = new QLabel(this);
    Lb_MSG1->setObjectName(QStringLiteral("Lb_MSG1"));
    Lb_MSG1->setGeometry(8, 8, 241, 12);
    Lb_MSG1->setAlignment(Qt::AlignCenter);
    Lb_MSG2 = new QLabel(this);
    Lb_MSG2->setObjectName(QStringLiteral("Lb_MSG2"));
    Lb_MSG2->setGeometry(8, 32, 241, 12);
    Lb_MSG2->setAlignment(Qt::AlignCenter);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(36, 54, 185, 21);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Bt_Cancel = new QToolButton(this);
    Bt_Cancel->setObjectName(QStringLiteral("Bt_Cancel"));
    Bt_Cancel->setGeometry(91, 82, 75, 25);
    Bt_Cancel->setText(QStringLiteral("中断"));
    Bt_Cancel->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    Bt_Cancel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button keeps the arrow cursor while the rest of the window shows the wait cursor.
    Bt_Cancel->setCursor(Qt::ArrowCursor);
    setCursor(Qt::WaitCursor);
    connect(Bt_Cancel, &QToolButton::clicked, this, &StatementFetchWindow::Bt_CancelClick);
}

StatementFetchWindow::~StatementFetchWindow() = default;

void StatementFetchWindow::Bt_CancelClick()
{
    // With no handler set, a click does nothing.
    if (AbortRequested)
        AbortRequested();
}

void StatementFetchWindow::ShowCentred()
{
    // Centred over the parent; a window without a parent is shown where it is.
    if (QWidget* main = parentWidget())
        move(main->x() + (main->width() - width()) / 2, main->y() + (main->height() - height()) / 2);
    show();
    raise();
    activateWindow();
}

void StatementFetchWindow::ShowLogin(const QString& line)
{
    Lb_MSG1->setText(line);
}

void StatementFetchWindow::ShowStep(const QString& text)
{
    Lb_MSG2->setText(text);
}

void StatementFetchWindow::ShowGauge(int value, int maximum)
{
    // The range is set on every call: ShowGauge(3, 12) shows a quarter.
    Gauge1->setRange(0, maximum);
    Gauge1->setValue(value);
}

void StatementFetchWindow::Warn(const QString& text)
{
    platform::notifier().warning(text);
}
