/*
 * Wraps the byte-counted Windows-31J length, search and cut helpers of Sjis.h, and adds replace,
 * delete-between, trimming, padding and filtering over QString. Every routine returns a new string
 * and never changes its argument. Searches stop at the first NUL (through beforeNul or an end
 * index), while DeleteBetween and ReplaceAll keep the text after that NUL in their results. The
 * space and padding routines further down are built on TrimBoth, UpperAscii and ReplaceAll, so a
 * change to those reaches them too.
 */
#include "core/text/Strings.h"

#include "core/text/Sjis.h"

namespace {

constexpr QChar kZenSpace(0x3000);

// Counts as control every code unit from U+0000 up to and including the ASCII blank; the three
// trims strip exactly these.
inline bool isCtl(QChar c) { return c.unicode() <= 0x20; }

// The text up to its first NUL: searches end there.
QStringView beforeNul(const QString& s)
{
    const qsizetype nul = s.indexOf(QChar(0));
    return nul < 0 ? QStringView(s) : QStringView(s).left(nul);
}

} // namespace

int StrByteLen(const QString& s)
{
    return SjisByteLen(s);
}

int StrFind(const QString& subStr, const QString& s)
{
    if (subStr.isEmpty() || s.isEmpty())
        return 0;
    // Working on characters, a match can never begin on a trail byte.
    const qsizetype i = beforeNul(s).indexOf(subStr);
    // i counts UTF-16 units, so SjisByteOffset turns it into a byte count and the +1 makes it
    // 1-based; a match at the very start gives 1.
    return i < 0 ? 0 : SjisByteOffset(s, i) + 1;
}

QString StrLeftN(const QString& s, int n)
{
    return SjisLeft(s, n);
}

QString StrRightN(const QString& s, int n)
{
    return SjisRight(s, n);
}

QString DeleteBetween(const QString& s, const QString& startMark, const QString& endMark)
{
    if (startMark.isEmpty() || endMark.isEmpty())
        return s;
    const QStringView text = beforeNul(s);
    if (startMark.size() == 1) {
        // One pass: a removal cannot make a new one-character start mark.
        QString out;
        out.reserve(s.size());
        qsizetype pos = 0;
        // Example with marks "[" and "]" on "a[b]c[d": the span [b] is dropped and pos becomes 4.
        // The second "[" has no closing mark, so the loop stops and "c[d" is appended unchanged,
        // giving "ac[d".
        for (;;) {
            const qsizetype a = text.indexOf(startMark, pos);
            const qsizetype b = a < 0 ? -1 : text.indexOf(endMark, a);
            if (b < 0)
                break;
            out += text.mid(pos, a - pos);
            pos = b + endMark.size();
        }
        // Appended from s rather than text, so anything after a NUL is kept as it was.
        out += QStringView(s).mid(pos);
        return out;
    }
    QString t = s;
    qsizetype from = 0;
    for (;;) {
        const qsizetype a = beforeNul(t).indexOf(startMark, from);
        if (a < 0)
            break;
        // The end mark is searched from the start mark's own position, so an end mark overlapping
        // the start mark counts.
        const qsizetype b = beforeNul(t).indexOf(endMark, a);
        if (b < 0)
            break;
        t.remove(a, b + endMark.size() - a);
        // A removal may join the text around it into a new start mark.
        from = qMax<qsizetype>(0, a - startMark.size() + 1);
    }
    return t;
}

QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty() || !s.contains(oldText))
        return s;
    // When New holds Old, every pass would grow the text: one pass only.
    // Otherwise repeat, bounded all the same.
    const bool onePass = newText.contains(oldText);
    const qsizetype maxPasses = onePass ? 1 : s.size() + 1;
    QString t = s;
    for (qsizetype pass = 0; pass < maxPasses; ++pass) {
        // A match must end at or before the first NUL; the text after it is copied unchanged by
        // the final append.
        const qsizetype end = [&] { const qsizetype n = t.indexOf(QChar(0)); return n < 0 ? t.size() : n; }();
        QString out;
        out.reserve(t.size());
        qsizetype pos = 0;
        bool changed = false;
        for (;;) {
            const qsizetype i = t.indexOf(oldText, pos);
            if (i < 0 || i + oldText.size() > end)
                break;
            out += QStringView(t).mid(pos, i - pos);
            out += newText;
            pos = i + oldText.size();
            changed = true;
        }
        if (!changed)
            break;
        out += QStringView(t).mid(pos);
        // Example "aaa" with "aa" to "a": the first pass gives "aa" and the second gives "a",
        // which no longer holds "aa", so the loop stops.
        t = out;
        if (!t.contains(oldText))
            break;
    }
    return t;
}

QString TrimBoth(const QString& s)
{
    return TrimLeftCtl(TrimRightCtl(s));
}

QString TrimLeftCtl(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && isCtl(s[i]))
        ++i;
    return s.mid(i);
}

QString TrimRightCtl(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && isCtl(s[n - 1]))
        --n;
    return s.left(n);
}

QString UpperAscii(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

QString RemoveAllSpaces(const QString& s)
{
    QString t = s;
    t.remove(kZenSpace);
    t.remove(QLatin1Char(' '));
    return TrimBoth(t);
}

QString TrimRightZen(const QString& s)
{
    if (!s.contains(QLatin1Char(' ')) && !s.contains(kZenSpace))
        return s;
    QString t = s;
    t.replace(kZenSpace, QLatin1String("  "));
    t = TrimRightCtl(t);
    return ReplaceAll(t, QStringLiteral("  "), QString(kZenSpace));
}

QString PadLeftChar(QChar ch, const QString& s, int width)
{
    return SjisPadLeft(s, width, ch);
}

namespace {
QString padLeftCut(const QString& s, int width, QChar fill)
{
    QString t = UpperAscii(SjisPadLeft(s, width, fill));
    if (width > 0)
        t = SjisFitRight(t, width, fill);
    return t;
}
} // namespace

QString PadLeftUpper(const QString& s, int width)
{
    return padLeftCut(s, width, QLatin1Char(' '));
}

QString PadLeftZero(const QString& s, int width)
{
    return padLeftCut(s, width, QLatin1Char('0'));
}

QString KeepNumeric(const QString& s, const QString& drop)
{
    QString out;
    out.reserve(s.size());
    // A digit given as Drop removes nothing.
    const bool hasDrop = drop.size() == 1 && !drop[0].isDigit();
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || u == '.' || u == '-') {
            if (hasDrop && c == drop[0])
                continue;
            out += c;
        }
    }
    return out;
}

QString KeepLetters(const QString& s, const QString& drop)
{
    QString out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) && !drop.contains(c))
            out += c;
    }
    return out;
}
