// The run logs a program wrote into its data folder.
#pragma once

#include "core/text/Sjis.h"

#include <QDir>
#include <QFile>
#include <QString>

// Every run log of a data folder, decoded.
inline QString RunLogs(const QString& dataFolder)
{
    QString all;
    for (const QString& f : QDir(dataFolder).entryList({QStringLiteral("Exec*.log")})) {
        QFile file(dataFolder + QLatin1Char('/') + f);
        if (file.open(QIODevice::ReadOnly))
            all += SjisDecode(file.readAll());
    }
    return all;
}
