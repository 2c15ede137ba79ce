// A main window on a usage database, as the windows that edit fetched rows
// find it: the last fetch at fetchTime, the clock two days later.
#pragma once

#include "core/base/Clock.h"
#include "core/settings/Ini.h"
#include "gui/main/MainWindow.h"
#include "platform/Fakes.h"

#include "UsageDb.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class UsageWindowTest : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    UsageDb udb;
    std::unique_ptr<MainWindow> main;
    const QDateTime fetchTime{QDate(2024, 5, 10), QTime(9, 30, 15)};
    Clock::Fixed clock{QDateTime(QDate(2024, 5, 12), QTime(8, 0))};

    void SetUp() override
    {
        fakes.folders->home = tmp.path();
        fakes.folders->documents = tmp.path() + U("/Documents");
        QDir().mkpath(fakes.folders->documents);
        SetProgramIniBaseName(U("tolvex"));
        main = std::make_unique<MainWindow>(QStringList{}, tmp.path() + U("/bin/tolvex"));
        main->DbConnection = udb.db;
        main->RS().FetchStartTime = fetchTime;
    }
    void TearDown() override { SetProgramIniBaseName(QString()); }
};
