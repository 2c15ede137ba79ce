// A main window over a usage database with every table, as the tests of the
// usage-record edit windows need it; the last fetch started at fetchTime.
#pragma once

#include "gui/main/MainWindow.h"
#include "gui/widgets/DataGrid.h"
#include "core/settings/Ini.h"
#include "platform/Fakes.h"

#include "support/UsageDb.h"
#include "support/TestUtil.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class EditWindowFixture : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    UsageDb udb;
    std::unique_ptr<MainWindow> main;
    const QDateTime fetchTime{QDate(2024, 5, 10), QTime(9, 30, 15)};

    void SetUp() override
    {
        fakes.folders->home = tmp.path();
        fakes.folders->documents = tmp.path() + U("/Documents");
        QDir().mkpath(fakes.folders->documents);
        SetProgramIniBaseName(U("tolvex"));
        main = std::make_unique<MainWindow>(QStringList{}, tmp.path() + U("/bin/tolvex"));
        main->SetDbConnection(udb.db);
        main->State().FetchStartTime = fetchTime;
    }
    void TearDown() override { SetProgramIniBaseName(QString()); }

    // Opens the editor of a grid cell that picks from a list; null when the
    // cell edits otherwise. ITEMS gets the list's entries.
    static QComboBox* openCellList(DataGrid* grid, const QModelIndex& cell, QStringList* items)
    {
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* list = grid->viewport()->findChild<QComboBox*>();
        items->clear();
        for (int i = 0; list && i < list->count(); ++i)
            *items << list->itemText(i);
        return list;
    }
};
