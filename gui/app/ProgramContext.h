// What the windows share: the program's run state, its database connection
// and customer link, and the values of the main window that the other
// windows print, filter and save by. A window asks at the moment it needs a
// value, so it gets what the main window shows then; it never reaches into
// another window's controls. The main window implements it; tests give a
// window a simple one of their own.
#pragma once

#include "core/edit/UsageRecords.h"
#include "core/reports/output/OutputCriteria.h"
#include "core/reports/ticket/TicketLayout.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class CustomerLink;
class RunState;

class ProgramContext {
public:
    virtual ~ProgramContext() = default;

    // ---- the program's state and objects ------------------------------------------
    // The run state: identity, folders, switches, settings and the last fetch.
    virtual RunState& State() = 0;
    virtual const RunState& State() const = 0;
    // The database; invalid until the start-up has opened it.
    virtual QSqlDatabase DbConnection() const = 0;
    // The customer link the settings name, or null.
    virtual CustomerLink* Link() const = 0;
    // Ends the program once control is back in the event loop, with the
    // main window's own end (settings written, marker released).
    virtual void EndProgram(int status) = 0;

    // ---- what the main window shows -------------------------------------------------
    // Its caption; the other windows' captions start with it.
    virtual QString Caption() const = 0;
    // The names of the three allocation flags, as typed.
    virtual std::array<QString, 3> FlagCaptions() const = 0;
    // The caption of the free note.
    virtual QString NoteCaption() const = 0;
    // The user's address lines and name.
    virtual reports::TicketSender SenderLines() const = 0;
    // The built-in report designs, one line each.
    virtual QStringList DesignLines() const = 0;
    // The line option "coloured rows" rather than underlined rows.
    virtual bool ColouredRows() const = 0;
    // The detail print format of the preview after a fetch; none when no
    // format is chosen.
    virtual std::optional<reports::OutputLayout> FetchedListLayout() const = 0;
    // The period and ranges of the main tab, read as a fetch reads them:
    // car and card numbers trimmed, groups and drivers as codes, notes as
    // typed.
    virtual UsageSelection PeriodAndRanges() const = 0;
    // The fetch CSV folder as the settings tab shows it, and as the last
    // fetch (or the settings load) took it from there.
    virtual QString SettingsCsvFolder() const = 0;
    virtual QString FetchCsvFolder() const = 0;
};
