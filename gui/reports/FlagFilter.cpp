/*
 * Sets up the flag filter from the flag captions. Each empty caption hides its box and unchecks
 * it. With no caption at all, 全て is forced on, the choice radio is disabled and 未処理 is hidden.
 * EnableFlagBoxes then enables the visible boxes only while the choice radio is checked.
 */
#include "gui/reports/FlagFilter.h"

#include <QCheckBox>
#include <QRadioButton>

void ShowFlagFilter(const FlagFilter& f, const QStringList& captions)
{
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        const QString caption = captions.value(i);
        f.flags[i]->setText(caption);
        f.flags[i]->setHidden(caption.isEmpty());
        if (caption.isEmpty())
            f.flags[i]->setChecked(false);
        any = any || !caption.isEmpty();
    }
    f.unassigned->setHidden(!any);
    f.chosen->setEnabled(any);
    if (any) {
        f.chosen->setChecked(!f.all->isChecked());
    } else {
        f.unassigned->setChecked(false);
        f.all->setChecked(true);
    }
    EnableFlagBoxes(f);
}

void EnableFlagBoxes(const FlagFilter& f)
{
    for (QCheckBox* b : {f.flags[0], f.flags[1], f.flags[2], f.unassigned})
        if (!b->isHidden())
            b->setEnabled(f.chosen->isChecked());
}
