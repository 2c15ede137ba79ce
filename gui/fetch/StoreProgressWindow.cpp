/*
 * Shows how far a storing run has come, as two labels over a progress bar in a fixed 360×110
 * dialog. Reset sizes the bar to the row count and clears the labels. ShowProgress then updates
 * them once per row. Progress wraps ShowProgress as the callback UsageStore::Store calls, so Reset
 * should come first, or the bar keeps the 0..100 range set at creation.
 */
#include "gui/fetch/StoreProgressWindow.h"

#include "core/text/Mask.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

StoreProgressWindow::StoreProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    FormCreate();
}

StoreProgressWindow::~StoreProgressWindow() = default;

void StoreProgressWindow::FormCreate()
{
    setObjectName(QStringLiteral("TFm_DtaCnv"));
    Lb_MSG1 = new QLabel(this);
    Lb_MSG2 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    Lb_MSG1->setObjectName(QStringLiteral("Lb_MSG1"));
    Lb_MSG2->setObjectName(QStringLiteral("Lb_MSG2"));
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lb_MSG1);
    layout->addWidget(Lb_MSG2);
    layout->addWidget(ProgressBar1);
    setFixedSize(360, 110);
}

void StoreProgressWindow::Reset(int rows)
{
    ProgressBar1->setRange(0, rows);
    ProgressBar1->setValue(0);
    Lb_MSG1->clear();
    Lb_MSG2->clear();
}

void StoreProgressWindow::ShowProgress(int counter, const QString& vehicleText, int udate)
{
    // The value is capped at the maximum because QProgressBar ignores out-of-range values; a
    // counter past the rows given to Reset then shows a full bar instead of a stale one.
    ProgressBar1->setValue(qMin(counter, ProgressBar1->maximum()));
    Lb_MSG1->setText(vehicleText + QStringLiteral(" : ") + FormatByMask(QStringLiteral("yyyy/mm/dd"), udate));
    Lb_MSG2->setText(QStringLiteral("%1/ %2").arg(counter).arg(ProgressBar1->maximum()));
    // Events are processed only on every tenth row and on the last, so the window repaints without
    // an event pass per row; with 25 rows this happens at 10, 20 and 25.
    if (counter % 10 == 0 || counter == ProgressBar1->maximum())
        QApplication::processEvents();
}

UsageStore::Progress StoreProgressWindow::Progress()
{
    // The callback captures this, so it must not be called after the window is gone.
    return [this](int counter, const QString& vehicle, int udate) { ShowProgress(counter, vehicle, udate); };
}
