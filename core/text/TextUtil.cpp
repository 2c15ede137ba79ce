/*
 * Gathers general text helpers over QString: Windows-31J byte-aware search, cut and padding built
 * on Sjis.h, replacing and trimming, number reading, colour-name parsing, grid column widths, key
 * indexes, full-width to half-width folding and UTF-8 decoding. Searches stop at the first NUL.
 * The lookup tables are function-local statics, built on first use and only read afterwards. The
 * number readers report failure through their return value, except FloatToIntText, which throws
 * ConversionError.
 */
#include "core/text/TextUtil.h"

#include "core/base/Errors.h"
#include "core/text/Sjis.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <Qt>

#include <cmath>
#include <limits>

namespace {

constexpr QChar kZenSpace(0x3000);

// Covers U+0000 through the ASCII blank; TrimLeftCtl, TrimRightCtl and TrimBoth strip exactly
// these.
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
    // i is a UTF-16 index; SjisByteOffset turns it into bytes and the +1 makes it 1-based, so a
    // match at the start returns 1.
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
        // Example with "[" and "]" on "a[b]c[d": [b] is removed, and the last "[" has no end mark,
        // so "c[d" is appended from s as it is, giving "ac[d".
        for (;;) {
            const qsizetype a = text.indexOf(startMark, pos);
            const qsizetype b = a < 0 ? -1 : text.indexOf(endMark, a);
            if (b < 0)
                break;
            out += text.mid(pos, a - pos);
            pos = b + endMark.size();
        }
        out += QStringView(s).mid(pos);
        return out;
    }
    QString t = s;
    qsizetype from = 0;
    for (;;) {
        const qsizetype a = beforeNul(t).indexOf(startMark, from);
        if (a < 0)
            break;
        const qsizetype b = beforeNul(t).indexOf(endMark, a);
        if (b < 0)
            break;
        // Example with "<<" and ">>" on "x<<a>>y": a is 1 and b is 4, so five characters go and t
        // becomes "xy"; the next search restarts at max(0, 1 - 2 + 1) = 0.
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
        // end is the first NUL or else the length; a match that would run past it ends the pass,
        // and the rest, NUL included, is copied unchanged.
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
        // Example "aaa" with "aa" to "a": pass one gives "aa" and pass two gives "a", after which
        // the contains check stops the loop.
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
    // Both kinds of space are removed everywhere, then TrimBoth strips any other control
    // characters left at the ends.
    t.remove(kZenSpace);
    t.remove(QLatin1Char(' '));
    return TrimBoth(t);
}

QString TrimRightZen(const QString& s)
{
    if (!s.contains(QLatin1Char(' ')) && !s.contains(kZenSpace))
        return s;
    QString t = s;
    // Full-width spaces become blank pairs so that TrimRightCtl removes trailing ones. ReplaceAll
    // then turns each pair of blanks, including pairs that were ASCII in s, into one full-width
    // space.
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
    // Pads first, then upper-cases ASCII letters, those of s included. Only for a positive width
    // is the result passed through SjisFitRight with the same fill; a width of zero or below
    // leaves the padded text uncut.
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

bool TryReadFloat(const QString& s, double* out)
{
    // Accepts an optional sign, then digits with an optional point or a point followed by digits,
    // then an optional exponent, with U+0000..U+0020 allowed around. " 1.5e3 " reads 1500; "1."
    // and ".5" read; "." and "1,000" do not.
    static const QRegularExpression re(
        QStringLiteral("^[\\x00-\\x20]*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)[\\x00-\\x20]*$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    // A value that overflows to infinity is refused like text that does not read; *out is written
    // only on success and may be null.
    if (!ok || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

double StrToFloatDefEx(const QString& s, double def)
{
    if (TrimBoth(s).isEmpty())
        return def;
    double v;
    if (TryReadFloat(s, &v))
        return v;
    // Fallback: only digits, the point and the minus are kept, so "1,234kg" becomes "1234" and
    // reads 1234, while "1-2" still fails and gives def.
    if (TryReadFloat(TrimBoth(KeepNumeric(s)), &v))
        return v;
    return def;
}

bool ReadInt32(const QString& s, int* out, bool skipBlanks)
{
    qsizetype i = 0;
    if (skipBlanks)
        while (i < s.size() && s[i] == u' ')
            ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        neg = s[i++] == u'-';
    // A lone sign, or a string of blanks only, is no number.
    if (i >= s.size())
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
        v = v * 10 + (s[i].unicode() - u'0');
        // The running value is kept in 64 bits and refused once it is above INT_MAX, so the
        // magnitude never exceeds 2147483647 for either sign. *out is left untouched on every
        // false return.
        if (v > std::numeric_limits<int>::max())
            return false;
    }
    *out = int(neg ? -v : v);
    return true;
}

int FloatToIntText(double x)
{
    // Truncates toward zero before the range check: 2.9 gives 2 and -2.9 gives -2. NaN and
    // infinities fail isfinite and throw, with the value written at 17 significant digits.
    const double t = std::trunc(x);
    if (!std::isfinite(t) || t < double(std::numeric_limits<qint32>::min())
        || t > double(std::numeric_limits<qint32>::max()))
        throw ConversionError(IntErrorText(QString::number(x, 'g', 17)));
    return static_cast<int>(t);
}

double PiValue(int n)
{
    static const QString digits = QStringLiteral("14159265358979323846");
    if (n <= 0)
        return 3.0;
    // Takes the first n digits after the point from the string, at most 20: n = 2 gives 3 + 0.14 =
    // 3.14, and n of zero or less gives 3.
    return 3.0 + (QStringLiteral("0.") + digits.left(qMin(n, 20))).toDouble();
}

namespace {

// Colour names a setting may hold, as $00BBGGRR values. The system
// colours take the values of a standard light desktop.
const QHash<QString, unsigned>& colourTable()
{
    static const QHash<QString, unsigned> t = {
        {QStringLiteral("clblack"), 0x000000}, {QStringLiteral("clmaroon"), 0x000080},
        {QStringLiteral("clgreen"), 0x008000}, {QStringLiteral("clolive"), 0x008080},
        {QStringLiteral("clnavy"), 0x800000}, {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x808000}, {QStringLiteral("clgray"), 0x808080},
        {QStringLiteral("clsilver"), 0xC0C0C0}, {QStringLiteral("clred"), 0x0000FF},
        {QStringLiteral("cllime"), 0x00FF00}, {QStringLiteral("clyellow"), 0x00FFFF},
        {QStringLiteral("clblue"), 0xFF0000}, {QStringLiteral("clfuchsia"), 0xFF00FF},
        {QStringLiteral("claqua"), 0xFFFF00}, {QStringLiteral("clltgray"), 0xC0C0C0},
        {QStringLiteral("cldkgray"), 0x808080}, {QStringLiteral("clwhite"), 0xFFFFFF},
        {QStringLiteral("clmoneygreen"), 0xC0DCC0}, {QStringLiteral("clskyblue"), 0xF0CAA6},
        {QStringLiteral("clcream"), 0xF0FBFF}, {QStringLiteral("clmedgray"), 0xA4A0A0},
        {QStringLiteral("clnone"), 0x1FFFFFFF}, {QStringLiteral("cldefault"), 0x20000000},
        {QStringLiteral("clscrollbar"), 0xC8C8C8}, {QStringLiteral("clbackground"), 0x000000},
        {QStringLiteral("clactivecaption"), 0xD1B499}, {QStringLiteral("clinactivecaption"), 0xDBCDBF},
        {QStringLiteral("clmenu"), 0xF0F0F0}, {QStringLiteral("clwindow"), 0xFFFFFF},
        {QStringLiteral("clwindowframe"), 0x646464}, {QStringLiteral("clmenutext"), 0x000000},
        {QStringLiteral("clwindowtext"), 0x000000}, {QStringLiteral("clcaptiontext"), 0x000000},
        {QStringLiteral("clactiveborder"), 0xB4B4B4}, {QStringLiteral("clinactiveborder"), 0xFCF7F4},
        {QStringLiteral("clappworkspace"), 0xABABAB}, {QStringLiteral("clhighlight"), 0xFF9933},
        {QStringLiteral("clhighlighttext"), 0xFFFFFF}, {QStringLiteral("clbtnface"), 0xF0F0F0},
        {QStringLiteral("clbtnshadow"), 0xA0A0A0}, {QStringLiteral("clgraytext"), 0x6D6D6D},
        {QStringLiteral("clbtntext"), 0x000000}, {QStringLiteral("clinactivecaptiontext"), 0x000000},
        {QStringLiteral("clbtnhighlight"), 0xFFFFFF}, {QStringLiteral("cl3ddkshadow"), 0x696969},
        {QStringLiteral("cl3dlight"), 0xE3E3E3}, {QStringLiteral("clinfotext"), 0x000000},
        {QStringLiteral("clinfobk"), 0xE1FFFF}, {QStringLiteral("clhotlight"), 0xCC6600},
        {QStringLiteral("clgradientactivecaption"), 0xEAD1B9},
        {QStringLiteral("clgradientinactivecaption"), 0xF2E4D7},
        {QStringLiteral("clmenuhighlight"), 0xFF9933}, {QStringLiteral("clmenubar"), 0xF0F0F0},
    };
    return t;
}

} // namespace

bool ParseColorName(const QString& name, unsigned* rgb)
{
    const QString n = TrimBoth(name);
    if (n.isEmpty())
        return false;
    // Names match after trimming and lower-casing, since every key is lower case: " clWindow "
    // finds "clwindow".
    const auto it = colourTable().constFind(n.toLower());
    if (it != colourTable().cend()) {
        if (rgb)
            *rgb = it.value();
        return true;
    }
    bool ok = false;
    qint64 v;
    // A leading $ or 0x (in any case) means hexadecimal, anything else decimal. Values from the
    // smallest 32-bit signed value up to 0xFFFFFFFF are accepted, and a negative one is stored
    // through the unsigned cast. "$00DBDBDB" gives 0xDBDBDB.
    if (n.startsWith(QLatin1Char('$')))
        v = n.mid(1).toLongLong(&ok, 16);
    else if (n.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = n.mid(2).toLongLong(&ok, 16);
    else
        v = n.toLongLong(&ok, 10);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > 0xFFFFFFFFLL)
        return false;
    if (rgb)
        *rgb = static_cast<unsigned>(v);
    return true;
}

QString CheckColorName(const QString& name, const QString& def)
{
    return ParseColorName(name, nullptr) ? name : def;
}

int CalcColumnWidth(int chars, int fontSize)
{
    // Under five characters one extra character is allowed for. Example: 3 characters give (3 + 1)
    // * 10 = 40, factor 98 makes it 39, and at 9 points 39 * 76 / 100 = 29. Font sizes not listed
    // keep the unscaled width, and integer division truncates at each step.
    const int base = chars < 5 ? (chars + 1) * 10 : chars * 10;
    int factor;
    if (chars > 40)
        factor = 86;
    else if (chars >= 15)
        factor = 88;
    else if (chars >= 8)
        factor = 94;
    else
        factor = 98;
    int width = base * factor / 100;
    switch (fontSize) {
    case 8: width = width * 70 / 100; break;
    case 9: width = width * 76 / 100; break;
    case 10: width = width * 88 / 100; break;
    case 14: width = width * 125 / 100; break;
    case 16: width = width * 130 / 100; break;
    case 18: width = width * 140 / 100; break;
    default: break;
    }
    return width;
}

int KeyToIndex(int key)
{
    // F1 to F24 map to 1 to 24, so Key_F3 gives 3; the other indexes are fixed values, and any key
    // not listed gives -1.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return key - Qt::Key_F1 + 1;
    switch (key) {
    case Qt::Key_Escape: return 50;
    case Qt::Key_PageUp: return 51;
    case Qt::Key_PageDown: return 52;
    case Qt::Key_Home: return 53;
    case Qt::Key_End: return 54;
    case Qt::Key_Shift: return 60;
    case Qt::Key_Control: return 61;
    case Qt::Key_Left: return 71;
    case Qt::Key_Up: return 72;
    case Qt::Key_Right: return 73;
    case Qt::Key_Down: return 74;
    case Qt::Key_Insert: return 91;
    case Qt::Key_Delete: return 92;
    default: return -1;
    }
}

namespace {

// Full-width characters and their half-width forms, given as code-page
// bytes so that each maps exactly as the code page decodes it.
const QHash<char16_t, char16_t>& zenHanTable()
{
    // Built once on the first call. Each pair of code-page codes is decoded through SjisDecode and
    // kept only when both sides decode to exactly one character, so every entry maps one UTF-16
    // unit to one. A key added twice keeps the last value, since QHash::insert replaces.
    static const QHash<char16_t, char16_t> t = [] {
        QHash<char16_t, char16_t> m;
        auto add = [&m](int zen, int han) {
            const char z[2] = {char(zen >> 8), char(zen & 0xFF)};
            const char h[1] = {char(han)};
            const QString zs = SjisDecode(z, 2);
            const QString hs = SjisDecode(h, 1);
            if (zs.size() == 1 && hs.size() == 1)
                m.insert(zs[0].unicode(), hs[0].unicode());
        };
        // Consecutive codes from each starting code map in order onto 0 to 9, A to Z and a to z.
        for (int i = 0; i < 10; ++i)
            add(0x824F + i, '0' + i);
        for (int i = 0; i < 26; ++i) {
            add(0x8260 + i, 'A' + i);
            add(0x8281 + i, 'a' + i);
        }
        for (int dash : {0x815B, 0x815D, 0x817C, 0x815C})
            add(dash, '-');
        const int symbols[][2] = {
            {0x8149, 0x21}, {0x8148, 0x3F}, {0x8194, 0x23}, {0x8190, 0x24},
            {0x8193, 0x25}, {0x8195, 0x26}, {0x818F, 0x5C}, {0x8169, 0x28},
            {0x816A, 0x29}, {0x816D, 0x5B}, {0x816E, 0x5D}, {0x8183, 0x3C},
            {0x8184, 0x3E}, {0x815E, 0x2F}, {0x8196, 0x2A}, {0x817C, 0x2D},
            {0x817B, 0x2B}, {0x8181, 0x3D}, {0x8147, 0x3B}, {0x8146, 0x3A},
            {0x8143, 0x2C}, {0x8144, 0x2E}, {0x8160, 0x7E}, {0x814F, 0x5E},
            {0x8168, 0x22}, {0x8162, 0x7C}, {0x8151, 0x5F}, {0x8145, 0xA5},
        };
        for (const auto& p : symbols)
            add(p[0], p[1]);
        return m;
    }();
    return t;
}

} // namespace

QString ZenToHan(const QString& s)
{
    const auto& t = zenHanTable();
    QString out;
    out.reserve(s.size());
    // Character by character: a carriage return is copied alone and the
    // character after it is converted like any other.
    for (QChar c : s) {
        const auto it = t.constFind(c.unicode());
        out += it == t.cend() ? c : QChar(it.value());
    }
    return out;
}

QString Utf8ToAnsiStr(const QByteArray& utf8)
{
    QStringDecoder dec(QStringDecoder::Utf8);
    QString s = dec.decode(utf8);
    // The decoded text is cut at its first NUL before SjisRepresentable sees it.
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    return SjisRepresentable(s);
}

QString Utf8BomToAnsi(const QByteArray& utf8)
{
    // Only a leading three-byte mark is removed; a mark elsewhere stays in the bytes passed to
    // Utf8ToAnsiStr.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return Utf8ToAnsiStr(utf8.mid(3));
    return Utf8ToAnsiStr(utf8);
}
