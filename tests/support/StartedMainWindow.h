// A main window brought up as the program does it, on a blank database,
// with every other window assembled beside it.
#pragma once

#include "core/settings/Ini.h"
#include "gui/main/MainWindow.h"
#include "platform/Fakes.h"
#include "program/ProgramAssembly.h"

#include "support/ModalWindow.h"
#include "support/StartFolders.h"
#include "support/TestUtil.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class StartedMainWindow : public ::testing::Test {
protected:
    platform::ScopedFakes fakes;
    QTemporaryDir tmp;
    std::unique_ptr<MainWindow> w;
    QString data; // the data folder

    void SetUp() override
    {
        SetProgramIniBaseName(QStringLiteral("tolvex"));
        const StartFolders folders(fakes, tmp.path());
        ASSERT_TRUE(folders.ready);
        data = folders.data;
        w = std::make_unique<MainWindow>(QStringList{QStringLiteral("/PDF")}, folders.bin + QStringLiteral("/tolvex"));
        AssembleProgram(*w);
        w->show();
        w->FormActivate();
        ASSERT_FALSE(w->EndRequested()) << fakes.notifier->texts().join(QStringLiteral(" | ")).toStdString();
    }
    void TearDown() override
    {
        w.reset();
        SetProgramIniBaseName(QString());
    }
};
