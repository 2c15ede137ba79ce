// The allocation-flag filter the output and totals-table windows share:
// 全て or a choice of the named flags and 未処理.
#pragma once

#include <QStringList>

class QCheckBox;
class QRadioButton;

struct FlagFilter {
    QRadioButton* all = nullptr;     // Rb_FuriAll
    QRadioButton* chosen = nullptr;  // Rb_FuriSel
    QCheckBox* flags[3] = {};        // Ck_FLAG1 … Ck_FLAG3
    QCheckBox* unassigned = nullptr; // Ck_FLAGm
};

// A box for each named flag (CAPTIONS: the three flag names, trimmed),
// 未処理 beside any of them; with no flag named only 全て is left.
void ShowFlagFilter(const FlagFilter& f, const QStringList& captions);
// The boxes take part only when the choice is asked for.
void EnableFlagBoxes(const FlagFilter& f);
