// The folders of a program about to start under a fake home, laid out so that
// the whole start-up runs in the test process: the data folder with the terms
// already accepted, and beside the program a blank database (the tests' copy,
// without forced writes) and a stand-in
// for the system's engine library.
#pragma once

#include "core/settings/Ini.h"
#include "platform/Fakes.h"

#include <QDir>
#include <QFile>
#include <QString>

struct StartFolders {
    QString data; // <root>/Documents/TOLVEX
    QString bin;  // <root>/bin, where the program lies
    bool ready = false;

    StartFolders(platform::ScopedFakes& fakes, const QString& root)
    {
        fakes.folders->home = root;
        fakes.folders->documents = root + QStringLiteral("/Documents");
        data = fakes.folders->documents + QStringLiteral("/TOLVEX");
        bin = root + QStringLiteral("/bin");
        QDir().mkpath(data);
        QDir().mkpath(bin);
        fakes.engine->systemEngine = bin + QStringLiteral("/libEngine12.so");
        QFile engine(fakes.engine->systemEngine);
        ready = QFile::copy(QStringLiteral(TV_TEST_BLANK_DB), bin + QStringLiteral("/TOLVEXDT_BLANK.FDB"))
            && engine.open(QIODevice::WriteOnly);
        IniWriteBool(QStringLiteral("CONFIG"), QStringLiteral("ANSWER"), true, data);
    }
};
