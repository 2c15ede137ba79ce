// CSV values, comma text and the line scrambling of the road-master
// distribution file.
#include "core/text/CsvUtil.h"

#include "core/text/Sjis.h"
#include "core/text/Strings.h"

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');

// A character U+0001..U+0020: what comma text skips between values.
inline bool IsBlankOrCtl(QChar c) { return c.unicode() >= 0x01 && c.unicode() <= 0x20; }

} // namespace

QString CsvQuote(const QString& s)
{
    return kQuote + ReplaceAll(s, QStringLiteral("\""), QStringLiteral("~")) + kQuote;
}

QString CsvQuoteEntry(const QString& s)
{
    return CsvQuote(s);
}

QString CsvLine(const QStringList& values)
{
    QString out;
    for (const QString& v : values)
        out += CsvQuote(v) + kComma;
    return out;
}

QStringList CommaTextSplit(const QString& text, bool* unclosed)
{
    if (unclosed)
        *unclosed = false;
    // The text ends at its end or at its first NUL.
    const qsizetype nul = text.indexOf(QChar(0));
    const QString t = nul < 0 ? text : text.left(nul);
    const qsizetype n = t.size();

    QStringList out;
    qsizetype p = 0;
    while (p < n && IsBlankOrCtl(t[p]))
        ++p;
    while (p < n) {
        QString value;
        if (t[p] == kQuote) {
            // Quoted: up to the next quote that is not doubled; "" stands
            // for one quote; never closed takes the rest of the text.
            ++p;
            bool closed = false;
            while (p < n) {
                if (t[p] == kQuote) {
                    if (p + 1 < n && t[p + 1] == kQuote) {
                        value += kQuote;
                        p += 2;
                        continue;
                    }
                    ++p; // the closing quote
                    closed = true;
                    break;
                }
                value += t[p++];
            }
            if (!closed && unclosed)
                *unclosed = true;
        } else {
            // Unquoted: up to the next comma, blank or control character.
            const qsizetype start = p;
            while (p < n && t[p].unicode() > 0x20 && t[p] != kComma)
                ++p;
            value = t.mid(start, p - start);
        }
        out.append(value);
        while (p < n && IsBlankOrCtl(t[p]))
            ++p;
        if (p < n && t[p] == kComma) {
            if (p + 1 == n)
                out.append(QString()); // a comma at the very end
            ++p;
            while (p < n && IsBlankOrCtl(t[p]))
                ++p;
        }
    }
    return out;
}

QString CommaTextName(const QString& item)
{
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? item : item.left(eq);
}

QString CommaTextValue(const QString& item)
{
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : item.mid(eq + 1);
}

QString CsvField(const QString& line, int n)
{
    if (line.isEmpty() || n < 1)
        return QString();
    QString d = line;
    const bool hasQuote = d.contains(kQuote);
    const bool hasComma = d.contains(kComma);
    if (d.contains(QLatin1String("\",\""))) {
        // Quoted values whose outer quotes or final comma may be missing.
        if (!d.startsWith(kQuote))
            d.prepend(kQuote);
        if (!d.endsWith(kComma)) {
            if (!d.endsWith(kQuote))
                d += kQuote;
            d += kComma;
        }
    } else if (!hasQuote && !hasComma) {
        // One plain value.
        d = kQuote + d + kQuote + kComma;
    } else if (hasComma && !hasQuote) {
        // A plain line: quote every value so that blanks stay inside it.
        d = kQuote + QString(d).replace(kComma, QLatin1String("\",\""));
        if (!d.endsWith(kQuote))
            d += QLatin1String("\",");
        else
            d.chop(1); // the line ended with a comma
    }
    const QStringList fields = CommaTextSplit(d);
    if (fields.size() < n)
        return QString();
    return QString(fields[n - 1]).remove(kQuote);
}

QString CsvSplitFixed(const QString& s, int width)
{
    // Width below 1 is outside the interface; treated as 1 so that it ends.
    if (width < 1)
        width = 1;
    if (SjisByteLen(s) < width)
        return CsvQuote(s) + kComma;

    QString out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        // Whole characters while they fit in Width bytes.
        const qsizetype start = i;
        int bytes = 0;
        int nextWidth = 0;
        while (i < n) {
            qsizetype units = 1;
            int w;
            if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
                units = 2;
                w = 1; // written as one "?"
            } else {
                w = SjisCharWidth(s[i].unicode());
            }
            if (bytes + w > width) {
                nextWidth = w;
                break;
            }
            bytes += w;
            i += units;
        }
        QString piece = s.mid(start, i - start);
        if (i < n && bytes == 0) {
            // Width 1 and a double-byte character: take the whole character
            // so that the cut always moves on (the piece is 2 bytes).
            piece = s.mid(i, 1);
            ++i;
        } else if (i < n && bytes < width && nextWidth == 2) {
            // The byte at position Width is a lead byte: Width - 1 bytes and
            // a blank.
            piece += QLatin1Char(' ');
        }
        out += CsvQuote(piece) + kComma;
    }
    return out;
}

QString CutToBytes(const QString& s, int width)
{
    return CsvField(CsvSplitFixed(s, width), 1);
}

QByteArray ScrambleLine(const QByteArray& line)
{
    // Key 0x07: x ^ 0x07 is NUL only for BEL (0x07), LF only for CR and CR
    // only for LF. None of these three bytes occurs inside a line, so no
    // byte of a line (plain or scrambled) turns into NUL, CR or LF: the
    // scrambled line survives being cut at NUL and split at line ends.
    constexpr char kKey = 0x07;
    const qsizetype nul = line.indexOf('\0');
    QByteArray out = nul < 0 ? line : line.left(nul);
    for (char& b : out)
        b = char(b ^ kKey);
    return out;
}
