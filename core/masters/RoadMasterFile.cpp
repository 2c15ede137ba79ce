/*
 * Turns road-master rows into the lines and bytes of the distribution files, and reads a scrambled
 * file back. RoadMasterLines makes the CSV lines. RoadMasterPlainFile and RoadMasterScrambledFile
 * turn those same lines into the two file forms. RoadMasterReadScrambled reverses the scrambled
 * form line by line.
 */
#include "core/masters/RoadMasterFile.h"

#include "core/text/CsvUtil.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

const QStringList& RoadMasterTables()
{
    // A function-local static, built once on first use; the order is export order.
    static const QStringList tables{QStringLiteral("CORPMAS"), QStringLiteral("ROADMAS"),
                                    QStringLiteral("ICMAS")};
    return tables;
}

QStringList RoadMasterLines(const QStringList& header, const QList<QStringList>& rows)
{
    QStringList lines;
    // Header names are not trimmed; only row values are.
    lines << CsvLine(header);
    for (const QStringList& row : rows) {
        QStringList values;
        values.reserve(row.size());
        for (const QString& v : row)
            values << TrimBoth(v);
        lines << CsvLine(values);
    }
    return lines;
}

QByteArray RoadMasterPlainFile(const QStringList& lines)
{
    return SjisLinesToFile(lines);
}

QByteArray RoadMasterScrambledFile(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        // Each line is encoded, then scrambled on its own. CR LF is appended after scrambling, so
        // the reader can find line ends in plain bytes.
        out += ScrambleLine(SjisEncode(line));
        out += "\r\n";
    }
    return out;
}

QStringList RoadMasterReadScrambled(const QByteArray& file)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < file.size()) {
        qsizetype end = file.indexOf('\n', start);
        if (end < 0)
            end = file.size();
        QByteArray line = file.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << SjisDecode(ScrambleLine(line));
        // Skips the LF. For "A\r\nB" this gives "A" from the first pass and "B" from the second.
        start = end + 1;
    }
    return lines;
}
