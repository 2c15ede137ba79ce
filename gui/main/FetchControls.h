// The main window's fetch controls: read once into the request of a fetch
// (and into the period and ranges other windows select by), and the period
// pickers kept to the period rule while the user picks.
#pragma once

#include "core/edit/UsageRecords.h"
#include "core/fetch/FetchRequest.h"

class MainWindowUi;
class QDateEdit;
class QObject;

// The period and ranges of the main tab: car and card numbers trimmed,
// groups and drivers as codes, notes as typed.
UsageSelection PeriodAndRangesOf(const MainWindowUi& w);
// The request the main window's controls ask for.
FetchRequest FetchRequestFromWindow(const MainWindowUi& w, bool exactCardGiven);
// The storing options of the settings panel.
UsageStoreOptions StoreOptionsFromWindow(const MainWindowUi& w);
// Keeps the two period pickers to the period rule while the user picks.
void GuardPeriodPickers(QDateEdit* first, QDateEdit* last, QObject* owner);
