#include "gui/widgets/WindowLayout.h"

#include <QLayout>

namespace WindowLayout {

namespace {

void Apply(QLayout* layout, int margin)
{
    if (!layout)
        return;
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(Spacing);
}

} // namespace

void Outer(QLayout* layout) { Apply(layout, Margin); }
void Inner(QLayout* layout) { Apply(layout, PanelMargin); }
void Nested(QLayout* layout) { Apply(layout, 0); }

} // namespace WindowLayout
