// The text of a PDF as poppler's tools read it, for the report tests.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

inline QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Text compared after NFKC: the extractor returns some kanji as radicals.
inline QString Nfkc(const QString& s) { return s.normalized(QString::NormalizationForm_KC); }
