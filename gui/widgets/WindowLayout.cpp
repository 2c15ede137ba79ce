/*
 * Sets margins and spacing on layouts from the shared constants, builds the year-and-month row,
 * and centres windows on their screen.
 */
#include "gui/widgets/WindowLayout.h"

#include "gui/widgets/DatePicker.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace WindowLayout {

namespace {

void Apply(QLayout* layout, int margin)
{
    // A null layout is ignored, so callers may pass a widget's layout() unchecked.
    if (!layout)
        return;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(Spacing);
}

} // namespace

void Outer(QLayout* layout) { Apply(layout, Margin); }
void Inner(QLayout* layout) { Apply(layout, PanelMargin); }
void Nested(QLayout* layout) { Apply(layout, 0); }

MonthRow MakeMonthRow(QWidget* parent, const QString& monthLabel)
{
    MonthRow m;
    m.year = new DatePartSpinBox(parent);
    m.year->setObjectName(QStringLiteral("Ed_Year"));
    m.year->setRange(2005, 2099);
    m.month = new DatePartSpinBox(parent);
    m.month->setObjectName(QStringLiteral("Ed_Month"));
    m.month->setRange(1, 12);
    // The row is made without a parent; it belongs to nothing until the caller adds it to a
    // layout.
    m.row = new QHBoxLayout;
    Nested(m.row);
    m.row->addWidget(m.year);
    m.row->addWidget(new QLabel(QStringLiteral("年"), parent));
    m.row->addWidget(m.month);
    m.row->addWidget(new QLabel(monthLabel, parent));
    m.row->addStretch();
    return m;
}

void CentreOnScreen(QWidget* window)
{
    // A window without a screen falls back to the primary one; if there is none, nothing moves.
    if (const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        window->move(s->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace WindowLayout
