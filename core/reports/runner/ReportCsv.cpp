/*
 * Turns a runner's row buffer into CSV lines and bytes and works out where and under which name
 * the file is proposed. Only rows whose kind begins with "D" are written, after a heading line
 * taken from the design titles.
 */
#include "core/reports/runner/ReportCsv.h"

#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace reports {

QStringList ReportCsvLines(const ReportDesign& design, const QStringList& rows)
{
    QStringList lines;
    QStringList headings;
    // A column with an empty width gets no heading; the row values below are not filtered the same
    // way.
    for (int i = 0; i < design.titleNames.size(); ++i)
        if (!design.widths.value(i).isEmpty())
            headings << design.titleNames[i];
    if (!headings.isEmpty())
        lines << CsvLine(headings);
    for (const QString& row : rows) {
        QStringList f = CommaTextSplit(row);
        // Subtotal "S", total "T" and blank "N" rows are left out, as is an empty line.
        if (f.isEmpty() || !f[0].startsWith(QLatin1Char('D')))
            continue;
        // The kind field is dropped, so the data values line up with the headings.
        f.removeFirst();
        for (QString& v : f)
            v = v.trimmed();
        lines << CsvLine(f);
    }
    return lines;
}

QByteArray ReportCsvBytes(const ReportDesign& design, const QStringList& rows)
{
    return SjisLinesToFile(ReportCsvLines(design, rows));
}

QString CsvStartFolder(const QString& csvFolder, const QString& dataFolder, const QString& programFolder,
                       const QString& documents)
{
    QString f = csvFolder;
    if (f.isEmpty())
        f = QDir(dataFolder.isEmpty() ? programFolder : dataFolder).filePath(QStringLiteral("csv"));
    static const QRegularExpression driveRoot(QStringLiteral("^[A-Za-z]:\\\\$"));
    // The pattern matches only a drive letter, a colon and one backslash, so "D:\" becomes "D:"
    // while "D:\x" is kept.
    if (driveRoot.match(f).hasMatch())
        f = f.left(2);
    // Only a full path is made; a relative one would land in the working folder.
    if (!QFileInfo(f).isDir() && (!QDir::isAbsolutePath(f) || !QDir().mkpath(f) || !QFileInfo(f).isDir()))
        f = documents;
    return f;
}

QString ProposedCsvName(const QString& folder, const QString& title, const QDateTime& now)
{
    // The time is written as ten digits, year to minute, joined to the title by an underscore.
    return QDir(folder).filePath(title + QLatin1Char('_') + now.toString(QStringLiteral("yyMMddhhmm"))
                                 + QLatin1String(".csv"));
}

QString CsvNameWithExtension(const QString& name)
{
    // "list" becomes "list.csv"; a name that already has any suffix, such as "list.txt", is kept.
    return QFileInfo(name).suffix().isEmpty() ? name + QLatin1String(".csv") : name;
}

} // namespace reports
