// What the windows share, without a main window: plain values a test sets,
// over a database of its own. EndProgram records the statuses asked for.
#pragma once

#include "core/program/RunState.h"
#include "core/reports/design/BuiltInDesigns.h"
#include "gui/app/ProgramContext.h"

#include <QList>

class FakeProgramContext : public ProgramContext {
public:
    // Returned by reference from State, so the test and the code under test share one RunState.
    // The constructor presets its ProductCode.
    RunState state;
    // Returned by value from DbConnection, so whatever connection the test assigns here is the one
    // the code under test sees.
    QSqlDatabase db;
    QString caption = QStringLiteral("TOL-VEX!(v13.23)");
    std::array<QString, 3> flags;
    QString note = QStringLiteral("(汎用項目)");
    reports::TicketSender sender;
    QStringList designs = reports::BuiltInDesignLines();
    bool colouredRows = false;
    std::optional<reports::OutputLayout> fetchedListLayout;
    UsageSelection shown;
    QString settingsCsvFolder, fetchCsvFolder;
    // Each EndProgram status is appended in call order; nothing actually ends.
    QList<int> ended;

    FakeProgramContext() { state.ProductCode = QStringLiteral("TOLVEX"); }

    RunState& State() override { return state; }
    const RunState& State() const override { return state; }
    QSqlDatabase DbConnection() const override { return db; }
    // No customer link is ever provided, so code that reaches Link gets nullptr.
    CustomerLink* Link() const override { return nullptr; }
    void EndProgram(int status) override { ended << status; }
    QString Caption() const override { return caption; }
    std::array<QString, 3> FlagCaptions() const override { return flags; }
    QString NoteCaption() const override { return note; }
    reports::TicketSender SenderLines() const override { return sender; }
    QStringList DesignLines() const override { return designs; }
    bool ColouredRows() const override { return colouredRows; }
    std::optional<reports::OutputLayout> FetchedListLayout() const override { return fetchedListLayout; }
    // Returns the test's shown value, so a test sets the period and ranges a window reads.
    UsageSelection PeriodAndRanges() const override { return shown; }
    QString SettingsCsvFolder() const override { return settingsCsvFolder; }
    QString FetchCsvFolder() const override { return fetchCsvFolder; }
};
