#include "core/fetch/PageParser.h"

#include "core/base/Clock.h"
#include "core/files/AtomicFile.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/text/HalfWidth.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <string>

namespace {

// Stands in for a text while other replacements run. A noncharacter: no
// Windows-31J byte sequence decodes to it, and pageText() turns any that a
// page might carry into "?".
constexpr QChar kMarker(char16_t(0xFFFF));

// How the service says that a search found nothing ("該当するご利用明細は
// ありません。").
constexpr char16_t kNoStatementNotice[] = u"明細はありません";

// The page as the code page sees it: characters it cannot hold become "?".
QString pageText(const QString& s)
{
    return SjisRepresentable(s);
}

// Lower case of ASCII letters only; other characters stay.
QString lowerAscii(QStringView s)
{
    QString out = s.toString();
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 0x20);
    return out;
}

// Lines split at CR LF, CR or LF; a break at the very end adds no line.
QStringList splitLines(const QString& s)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'\r' || c == u'\n') {
            out.append(s.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        out.append(s.mid(start));
    return out;
}

// Value part of the first comma-text value with that name (case ignored).
QString commaValue(const QStringList& values, const QString& name)
{
    for (const QString& v : values)
        if (CommaTextName(v).compare(name, Qt::CaseInsensitive) == 0)
            return CommaTextValue(v);
    return QString();
}

// A whole 32-bit integer: optional sign and decimal digits, nothing else.
bool readInt32(QStringView s, int* out)
{
    if (s.isEmpty() || s.size() > 20)
        return false;
    qsizetype i = 0;
    bool neg = false;
    if (s[0] == u'-' || s[0] == u'+') {
        neg = s[0] == u'-';
        i = 1;
    }
    if (i >= s.size())
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        if (v > qint64(2147483648LL))
            return false;
    }
    if (neg)
        v = -v;
    if (v > 2147483647LL || v < -2147483648LL)
        return false;
    *out = int(v);
    return true;
}

// Debug dump: Windows-31J, CR LF, overwriting. Failures are not reported.
void dumpLines(bool debugMode, const QString& folder, const char* fileName,
               const QStringList& lines)
{
    if (!debugMode)
        return;
    TryWriteFileAtomically(QDir(folder).filePath(QString::fromLatin1(fileName)), SjisLinesToFile(lines));
}

} // namespace

QString ReplaceOnePass(const QString& s, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty())
        return s;
    qsizetype i = s.indexOf(oldText);
    if (i < 0)
        return s;
    QString out;
    out.reserve(s.size() + (newText.size() > oldText.size() ? s.size() / 8 : 0));
    qsizetype pos = 0;
    while (i >= 0) {
        out += QStringView(s).mid(pos, i - pos);
        out += newText;
        pos = i + oldText.size();
        i = s.indexOf(oldText, pos);
    }
    out += QStringView(s).mid(pos);
    return out;
}

QString VehicleClassName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("普通車");
    case 2: return QStringLiteral("大型車");
    case 3: return QStringLiteral("特大車");
    case 4: return QStringLiteral("中型車");
    case 5: return QStringLiteral("軽自動車");
    default: return QString();
    }
}

QString VehicleClassName(const QString& code)
{
    int v = 0;
    return readInt32(code, &v) ? VehicleClassName(v) : QString();
}

QString CleanCellText(const QString& cellHtml)
{
    QString s = pageText(cellHtml);
    s = ReplaceOnePass(s, QStringLiteral("<BR>"), QString(kMarker));
    s = ReplaceOnePass(s, QStringLiteral("<br>"), QString(kMarker));
    s = DeleteBetween(s, QStringLiteral("<"), QStringLiteral(">"));
    s.remove(u',');
    s.replace(kMarker, u',');
    return s;
}

// ------------------------------------------------------------- the reading

namespace {

// Which characters a line holds, as bits: a..z (either case), some signs,
// the kanji of the words, NUL, and any character above the blank. Taking
// characters off again ("&nbsp;") leaves their bits: a line can only hold a
// word whose bits it has, so most lines are never searched for most words.
constexpr quint64 kLetter(char c) { return quint64(1) << (c - 'a'); }
constexpr quint64 kDigit2 = quint64(1) << 26;
constexpr quint64 kLess = quint64(1) << 27;
constexpr quint64 kSlash = quint64(1) << 28;
constexpr quint64 kEquals = quint64(1) << 29;
constexpr quint64 kUnderscore = quint64(1) << 30;
constexpr quint64 kAboveBlank = PageReading::kAboveBlankBit;
constexpr quint64 kTsugi = quint64(1) << 33;   // 次
constexpr quint64 kPage = quint64(1) << 34;    // 頁
constexpr quint64 kMei = quint64(1) << 35;     // 明
constexpr quint64 kNul = quint64(1) << 36;
// Not a character of a line: an ASCII character the normalisation acts on.
constexpr quint64 kSpecialAscii = quint64(1) << 39;

constexpr quint64 bitsOf(char c)
{
    if (c >= 'a' && c <= 'z')
        return kLetter(c);
    if (c >= 'A' && c <= 'Z')
        return kLetter(char(c + 32));
    switch (c) {
    case '2': return kDigit2;
    case '<': return kLess;
    case '/': return kSlash;
    case '=': return kEquals;
    case '_': return kUnderscore;
    default: return 0;
    }
}

constexpr quint64 bitsOf(const char* word)
{
    quint64 s = 0;
    for (; *word; ++word)
        s |= bitsOf(*word);
    return s;
}

inline quint64 bitsOfWide(char16_t c)
{
    switch (c) {
    case u'次': return kAboveBlank | kTsugi;
    case u'頁': return kAboveBlank | kPage;
    case u'明': return kAboveBlank | kMei;
    default: return kAboveBlank;
    }
}

// The bits of each ASCII character.
struct CharTable {
    quint64 bits[128] = {};
    constexpr CharTable()
    {
        bits[0] = kNul;
        for (int c = 0x21; c < 128; ++c)
            bits[c] = kAboveBlank | bitsOf(char(c));
        for (char c : {'&', ';', '\t', '\0', '>', '\r', '\n'})
            bits[int(c)] |= kSpecialAscii;
    }
};
constexpr CharTable kChars;

// What the normalisation does with each character above ASCII: most are
// copied as they are; those the code page cannot hold become "?";
// surrogates and the kanji of the words take the slow way.
enum : quint8 { kCopy = 0, kUnheld = 1, kSpecial = 2 };

const quint8* characterClasses()
{
    static const std::vector<quint8> classes = [] {
        std::vector<quint8> c(0x10000, kCopy);
        for (int u = 0x80; u < 0x10000; ++u)
            if (!SjisCanEncode(char16_t(u)))
                c[size_t(u)] = kUnheld;
        for (int u = 0xD800; u < 0xE000; ++u)
            c[size_t(u)] = kSpecial;
        for (char16_t u : {u'次', u'頁', u'明'})
            c[u] = kSpecial;
        return c;
    }();
    return classes.data();
}

// The text at p begins with the n characters of `word`, its ASCII letters
// in either case (the word is written in lower case).
inline bool wordAt(const char16_t* p, const char16_t* end, const char* word, qsizetype n)
{
    if (end - p < n)
        return false;
    for (qsizetype k = 0; k < n; ++k) {
        char16_t c = p[k];
        if (char16_t(c - u'A') < 26)
            c += 0x20;
        if (c != char16_t(word[k]))
            return false;
    }
    return true;
}

// The text at p is `word`, letter case as written.
template <qsizetype N>
inline bool exactAt(const char16_t* p, const char16_t* end, const char (&word)[N])
{
    constexpr qsizetype n = N - 1;
    if (end - p < n)
        return false;
    for (qsizetype k = 0; k < n; ++k)
        if (p[k] != char16_t(word[k]))
            return false;
    return true;
}

// Whether [b, e) holds the n characters of `word`, its ASCII letters in
// either case.
bool holds(const char16_t* b, const char16_t* e, const char* word, qsizetype n)
{
    const char16_t first = char16_t(word[0]);
    const char16_t other = char16_t(first - u'a') < 26 ? char16_t(first - 0x20) : first;
    for (const char16_t* p = b; e - p >= n; ++p)
        if ((*p == first || *p == other) && wordAt(p, e, word, n))
            return true;
    return false;
}

// The tail of the text written so far (which ends at `end`) is the closing
// tag `tag`, all in upper or all in lower case (`tag` is written in upper
// case).
template <qsizetype N>
inline bool closingTagBefore(const char16_t* begin, const char16_t* end, const char (&tag)[N])
{
    constexpr qsizetype n = N - 1;
    if (end - begin < n)
        return false;
    const char16_t* p = end - n;
    if (p[0] != u'<' || p[1] != u'/')
        return false;
    // The case of its first letter is the case of all.
    const char16_t lower = char16_t(p[2]) - char16_t(tag[2]) == 0x20 ? 0x20 : 0;
    for (qsizetype k = 2; k < n - 1; ++k)
        if (p[k] != char16_t(tag[k] + lower))
            return false;
    return true;
}

// Whether the text written so far ends with one of the closing tags that
// get a line break after them.
inline bool endsWithClosingTag(const char16_t* begin, const char16_t* end)
{
    // By the letter before ">": at most one tag can end there.
    if (end - begin < 4)
        return false;
    switch (end[-2] | 0x20) {
    case u'n': return closingTagBefore(begin, end, "</SPAN>");
    case u'a': return closingTagBefore(begin, end, "</A>");
    case u'i': return closingTagBefore(begin, end, "</LI>");
    case u'v': return closingTagBefore(begin, end, "</DIV>");
    case u'd': return closingTagBefore(begin, end, "</TD>");
    case u'r': return closingTagBefore(begin, end, "</TR>");
    case u'y': return closingTagBefore(begin, end, "</TBODY>");
    case u'e': return closingTagBefore(begin, end, "</TABLE>");
    default: return false;
    }
}

} // namespace

// The normalisation is done in one pass that gives the same text as its
// steps done one after the other on the whole page: the code page's view of
// the page; "&amp;" to "&" once (its result is not examined again); then,
// before the first NUL only (as ReplaceAll works), "&nbsp;" removed until
// none is left and "&lt;", "&gt;" to "[", "]"; then the tabs before that
// NUL removed; then the line breaks.
//
// Each of those steps but the first two only ever changes the end of the
// text written so far, so they run as the characters are written: "&nbsp;"
// is taken off the end when its ";" arrives, which leaves no "&nbsp;"
// anywhere (it cannot overlap itself); "&lt;" and "&gt;" are replaced when
// their ";" arrives. A dropped tab still separates what stood on its two
// sides for these three, so its place is remembered. A line break goes in
// after a closing tag when its ">" arrives. None of these can reach across
// a line break, so a line is final when its break comes: then the breaks
// before "onclick=" and "<input" go in (endLine).
PageReading::PageReading(const QString& bodyHtml)
{
    const qsizetype n = bodyHtml.size();
    const char16_t* src = reinterpret_cast<const char16_t*>(bodyHtml.constData());
    const quint8* classes = characterClasses();
    text_.resize(n + n / 8 + 16);
    char16_t* out = reinterpret_cast<char16_t*>(text_.data());
    qsizetype capacity = text_.size();
    lineCapacity_ = n / 16 + 16;
    lines_.reset(new Line[size_t(lineCapacity_)]);
    qsizetype o = 0;
    qsizetype lineStart = 0;
    quint64 characters = 0;  // of the line under way
    qsizetype firstGreater = -1; // on the line under way
    bool afterNul = false;   // a NUL was written: nothing more is replaced or removed
    QList<qsizetype> tabs;   // where tabs were dropped on the line under way

    qsizetype i = 0;
    while (i < n) {
        // At most three characters are written for one read: room for a
        // few dozen reads at least.
        if (capacity - o < 64) {
            text_.resize(capacity * 2);
            out = reinterpret_cast<char16_t*>(text_.data());
            capacity = text_.size();
        }
        // Most characters are only copied.
        const qsizetype plainEnd = std::min(n, i + (capacity - o - 8) / 3);
        char16_t c = 0;
        const char16_t* from = src + i;
        const char16_t* const fromEnd = src + plainEnd;
        char16_t* to = out + o;
        while (from < fromEnd) {
            c = *from;
            if (c < 0x80) {
                const quint64 bits = kChars.bits[c];
                if (bits & kSpecialAscii)
                    break;
                characters |= bits;
            } else {
                const quint8 k = classes[c];
                if (k == kSpecial)
                    break;
                if (k == kUnheld)
                    c = u'?';
                characters |= kAboveBlank;
            }
            *to++ = c;
            ++from;
        }
        i = from - src;
        o = to - out;
        if (i >= plainEnd)
            continue;
        ++i;
        if (c >= 0x80) {
            if (QChar::isSurrogate(c)) {
                // What the code page cannot hold (a surrogate pair is one
                // character) becomes "?".
                if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(src[i]))
                    ++i;
                c = u'?';
            }
            characters |= bitsOfWide(c);
            out[o++] = c;
            continue;
        }
        characters |= kChars.bits[c] & ~kSpecialAscii;
        bool lineEnds = false;
        switch (c) {
        case u'&':
            if (n - i >= 4 && src[i] == u'a' && src[i + 1] == u'm' && src[i + 2] == u'p' && src[i + 3] == u';')
                i += 4;
            out[o++] = c;
            break;
        case u';':
            out[o++] = c;
            if (afterNul)
                break;
            if (o - lineStart >= 6 && exactAt(out + o - 6, out + o, "&nbsp;")
                && (tabs.isEmpty() || tabs.last() <= o - 6)) {
                o -= 6;
            } else if (o - lineStart >= 4 && out[o - 4] == u'&' && out[o - 2] == u't'
                       && (out[o - 3] == u'l' || out[o - 3] == u'g')
                       && (tabs.isEmpty() || tabs.last() <= o - 4)) {
                out[o - 4] = out[o - 3] == u'l' ? u'[' : u']';
                o -= 3;
            }
            break;
        case u'\t':
            if (afterNul)
                out[o++] = c;
            else
                tabs.append(o);
            break;
        case u'\0':
            afterNul = true;
            out[o++] = c;
            break;
        case u'>':
            if (firstGreater < 0)
                firstGreater = o - lineStart;
            out[o++] = c;
            if (endsWithClosingTag(out + lineStart, out + o))
                lineEnds = true;
            break;
        case u'\r':
            lineEnds = true;
            break;
        case u'\n':
            // The LF of a CR LF ends no second line.
            if (o > 0 && out[o - 1] == u'\r') {
                out[o++] = c;
                lineStart = o;
            } else {
                lineEnds = true;
            }
            break;
        default:
            out[o++] = c;
            break;
        }
        if (lineEnds) {
            o = endLine(lineStart, o, characters, firstGreater);
            firstGreater = -1;
            out = reinterpret_cast<char16_t*>(text_.data());
            capacity = text_.size();
            characters = 0;
            if (!tabs.isEmpty())
                tabs.clear();
            // The break: CR LF after a closing tag, else the CR or LF read.
            if (c == u'>') {
                out[o++] = u'\r';
                out[o++] = u'\n';
            } else {
                out[o++] = c;
            }
            lineStart = o;
        }
    }
    if (lineStart < o)
        o = endLine(lineStart, o, characters, firstGreater);
    text_.truncate(o);
}

// The line [start, end) ends the text written so far. A line break goes
// before every "onclick=" and every "<input" or "<INPUT" in it (these
// cannot overlap), and each piece is a line. Returns the new end of the
// text.
qsizetype PageReading::endLine(qsizetype start, qsizetype end, quint64 characters, qsizetype firstGreater)
{
    QVarLengthArray<qsizetype, 8> breaks;
    constexpr quint64 onclick = bitsOf("onclick="), input = bitsOf("<input");
    if ((characters & onclick) == onclick || (characters & input) == input) {
        const char16_t* text = reinterpret_cast<const char16_t*>(text_.constData());
        for (qsizetype p = start; p < end; ++p) {
            const char16_t* at = text + p;
            if ((*at == u'o' && exactAt(at, text + end, "onclick="))
                || (*at == u'<' && (exactAt(at, text + end, "<input") || exactAt(at, text + end, "<INPUT"))))
                breaks.append(p);
        }
    }
    if (breaks.isEmpty()) {
        addLine(start, end - start, characters, firstGreater);
        return end;
    }
    const qsizetype added = 2 * breaks.size();
    if (text_.size() < end + added + 8)
        text_.resize(2 * (end + added + 8));
    char16_t* text = reinterpret_cast<char16_t*>(text_.data());
    // From the last piece to the first, each moved by the breaks before it.
    qsizetype pieceEnd = end;
    for (qsizetype k = breaks.size() - 1; k >= 0; --k) {
        const qsizetype shift = 2 * (k + 1);
        std::memmove(text + breaks[k] + shift, text + breaks[k], size_t(pieceEnd - breaks[k]) * sizeof(char16_t));
        text[breaks[k] + shift - 2] = u'\r';
        text[breaks[k] + shift - 1] = u'\n';
        pieceEnd = breaks[k];
    }
    // The pieces keep the line's characters: a superset is enough.
    addLine(start, breaks[0] - start, characters, -1);
    for (qsizetype k = 0; k < breaks.size(); ++k) {
        const qsizetype from = breaks[k] + 2 * (k + 1);
        const qsizetype to = k + 1 < breaks.size() ? breaks[k + 1] + 2 * (k + 1) : end + added;
        addLine(from, to - from, characters, -1);
    }
    return end + added;
}

void PageReading::addLine(qsizetype start, qsizetype size, quint64 characters, qsizetype firstGreater)
{
    if (firstGreater >= 0 && firstGreater < (qsizetype(1) << (64 - kGreaterShift)) - 1)
        characters |= quint64(firstGreater + 1) << kGreaterShift;
    // Whether a character above the blank is left, exactly: one taken off
    // again ("&nbsp;") left its bit.
    if (characters & kAboveBlank) {
        const char16_t* p = reinterpret_cast<const char16_t*>(text_.constData()) + start;
        const char16_t* e = p + size;
        while (p < e && *p <= 0x20)
            ++p;
        if (p == e)
            characters &= ~kAboveBlank;
    }
    if (lineCount_ == lineCapacity_) {
        std::unique_ptr<Line[]> more(new Line[size_t(2 * lineCapacity_)]);
        std::copy(lines_.get(), lines_.get() + lineCount_, more.get());
        lines_ = std::move(more);
        lineCapacity_ *= 2;
    }
    lines_[lineCount_++] = {start, size, characters};
}

bool PageReading::hasNul(qsizetype i) const
{
    return (lines_[i].characters & kNul) && line(i).contains(QChar(0));
}

namespace {

// A word of the parsers, ASCII in lower case, with its characters' bits.
struct WordSpec {
    const char* text;
    qsizetype size;
    quint64 bits;
};

constexpr WordSpec spec(const char* text)
{
    qsizetype n = 0;
    while (text[n])
        ++n;
    return {text, n, bitsOf(text)};
}

// In the order of PageReading::Word; the two kanji words are looked for
// apart.
constexpr WordSpec kWords[] = {
    spec("href="), spec("hyojicard"), spec("pageno"), spec(""), spec("taisyoym"), spec("javascript"),
    spec("onclick"), spec("gopage"), spec("submitpage"), spec("checkbox"), spec("ckb"), spec("normal2"),
    spec("<h2"), spec("meisaicaption"), spec("meisaivalue"), spec("meisaivalue_biko"), spec("</table"),
};

} // namespace

const quint64 PageReading::kWordBits[] = {
    kWords[0].bits,  kWords[1].bits,  kWords[2].bits,  kTsugi | kPage,   kWords[4].bits,  kWords[5].bits,
    kWords[6].bits,  kWords[7].bits,  kWords[8].bits,  kWords[9].bits,   kWords[10].bits, kWords[11].bits,
    kWords[12].bits, kWords[13].bits, kWords[14].bits, kWords[15].bits,  kWords[16].bits, kMei,
};

bool PageReading::holds(qsizetype i, Word word) const
{
    switch (word) {
    case Word::NextPage:
        return line(i).contains(QStringView(u"次頁"));
    case Word::NoStatements:
        return line(i).contains(QStringView(kNoStatementNotice));
    default:
        break;
    }
    const Line& l = lines_[i];
    const WordSpec& w = kWords[int(word)];
    const char16_t* b = reinterpret_cast<const char16_t*>(text_.constData()) + l.start;
    // A cell line says its class right before its first ">".
    if (word == Word::MeisaiValue || word == Word::MeisaiBiko) {
        const qsizetype gt = firstGreater(i);
        if (gt >= w.size && wordAt(b + gt - w.size, b + gt, w.text, w.size))
            return true;
    }
    return ::holds(b, b + l.size, w.text, w.size);
}

bool PageReading::errorPage() const
{
    constexpr quint64 bits = bitsOf("class=error");
    for (qsizetype i = 0; i < lineCount_; ++i) {
        const Line& l = lines_[i];
        if ((l.characters & bits) != bits)
            continue;
        const char16_t* b = reinterpret_cast<const char16_t*>(text_.constData()) + l.start;
        const char16_t* e = b + l.size;
        // class=error or class="error, letter case as written.
        for (const char16_t* p = b; e - p >= 11; ++p) {
            if (*p != u'c' || !exactAt(p, e, "class="))
                continue;
            const char16_t* v = p[6] == u'"' ? p + 7 : p + 6;
            if (exactAt(v, e, "error"))
                return true;
        }
    }
    return false;
}

QStringList PageReading::lines() const
{
    QStringList out;
    out.reserve(lineCount_);
    for (qsizetype i = 0; i < lineCount(); ++i)
        out.append(line(i).toString());
    return out;
}

// ------------------------------------------------------------------- links

namespace {

// The link text of one kept line, or empty.
QString linkText(QString line)
{
    line = ReplaceAll(line, QStringLiteral("src=\""), QStringLiteral("src_\""));

    // A script in an attribute: from after the first =" to its ");".
    QString t;
    const qsizetype p = line.indexOf(QLatin1String("=\""));
    if (p >= 0) {
        qsizetype q = line.indexOf(QLatin1String(");"));
        if (q <= p) {
            q = line.indexOf(QLatin1String(")\""));
            if (q <= p)
                q = -1;
        }
        if (q > p)
            t = line.mid(p + 2, q - p - 2) + QStringLiteral(");");
    }

    // An anchor with a class and an address.
    if (t.isEmpty() && line.contains(QLatin1String("href="))) {
        QString a = ReplaceOnePass(line, QStringLiteral(","), QString(kMarker));
        a = ReplaceAll(a, QStringLiteral("\""), QString());
        a = ReplaceAll(a, QStringLiteral("<"), QString());
        a = ReplaceAll(a, QStringLiteral(">"), QStringLiteral(","));
        QString cls, href;
        for (const QString& v : CommaTextSplit(a)) {
            const QString name = CommaTextName(v);
            const QString value = CommaTextValue(v);
            if (value.isEmpty())
                continue;
            if (name == QLatin1String("class"))
                cls = value;
            else if (name == QLatin1String("href"))
                href = value;
            if (!cls.isEmpty() && !href.isEmpty()) {
                t = QStringLiteral("LINK_") + cls + u'=' + href;
                t.replace(kMarker, u',');
                break;
            }
        }
    }
    return t;
}

void storeLink(NameValueList& map, const QString& line)
{
    QString v = line;
    v.replace(u'\'', u'"');

    if (v.contains(QLatin1String("LINK_"))) {
        // Without "=" the line names nothing: an empty name and value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            map.setValue(QString(), QString());
        else
            map.setValue(line.left(eq), line.mid(eq + 1));
        return;
    }
    if (v.contains(QLatin1String("allSelected")) && v.contains(QLatin1String("hyojiCard"))) {
        map.setValue(QStringLiteral("ALLCARD"), v);
        return;
    }
    if (v.contains(QLatin1String("allUnSelected")) && v.contains(QLatin1String("hyojiCard"))) {
        map.setValue(QStringLiteral("AOFCARD"), v);
        return;
    }
    static const struct { const char* word; const char* key; } simple[] = {
        {"chgSyaryo", "CSYARYO"},
        {"submitSave", "JSAVE"},
        {"submitKensaku", "KENSAKU"},
        {"pageNo=", "NEXT"},
    };
    for (const auto& r : simple) {
        if (v.contains(QLatin1String(r.word))) {
            map.setValue(QString::fromLatin1(r.key), v);
            return;
        }
    }
    const qsizetype ym = v.indexOf(QLatin1String("taisyoYM="));
    if (ym >= 0) {
        map.setValue(QStringLiteral("YM") + v.mid(ym + 9, 6), v);
        return;
    }
    if (!v.contains(QLatin1String("nextfunc="))) {
        if (v.contains(QLatin1String("selectKbn=ALLON")))
            map.setValue(QStringLiteral("ALLON"), v);
        else if (v.contains(QLatin1String("selectKbn=ALLOFF")))
            map.setValue(QStringLiteral("ALLOFF"), v);
        return;
    }
    QString w = v;
    for (QChar& c : w)
        if (c == u'?' || c == u'&' || c == u'"' || c == u'\'')
            c = u',';
    const QString code = commaValue(CommaTextSplit(w), QStringLiteral("nextfunc"));
    if (code.isEmpty())
        return;
    map.setValue(code, v);
    if (code == QLatin1String("1014000000"))
        map.setValue(QStringLiteral("CRITERIA"), v);
    else if (code == QLatin1String("1013000000"))
        map.setValue(QStringLiteral("LOGIN"), v);
    else if (code == QLatin1String("1021000000"))
        map.setValue(QStringLiteral("LOGOUT"), v);
}

} // namespace

void ParseLinks(const PageReading& page, NameValueList& linkMap, bool debugMode,
                const QString& dataFolder)
{
    using W = PageReading::Word;
    QStringList lines;
    for (qsizetype i = 0; i < page.lineCount(); ++i) {
        if (!page.hasContent(i))
            continue;
        bool keep;
        if (page.has(i, W::Href) || page.has(i, W::HyojiCard))
            keep = true;
        else if (page.has(i, W::PageNo))
            keep = page.has(i, W::NextPage);
        else
            keep = page.has(i, W::TaisyoYm) || page.has(i, W::JavaScript) || page.has(i, W::OnClick)
                || page.has(i, W::GoPage) || page.has(i, W::SubmitPage);
        if (keep) {
            const QString t = linkText(page.line(i).toString());
            if (!t.isEmpty())
                lines.append(t);
        }
    }

    if (!lines.isEmpty()) {
        // The step keys and the months are the page's own; the rest stays
        // for the whole login.
        for (const char* key : {"ALLCARD", "AOFCARD", "CSYARYO", "JSAVE", "KENSAKU", "NEXT"})
            linkMap.remove(QString::fromLatin1(key));
        linkMap.removeIf([](const QString& name, const QString&) {
            return name.startsWith(QLatin1String("YM"));
        });
        for (const QString& line : lines)
            storeLink(linkMap, line);
    }
    linkMap.sortLocaleAware();

    dumpLines(debugMode, dataFolder, "HTML_Func(ALL).txt", lines);
    dumpLines(debugMode, dataFolder, "HTML_Func(use).txt", linkMap.entries());
}

// ------------------------------------------------------------------- cards

void ParseCards(const PageReading& page, NameValueList& cardMap, bool debugMode,
                const QString& dataFolder)
{
    using W = PageReading::Word;
    bool first = true;
    for (qsizetype i = page.lineCount() - 1; i >= 0; --i) {
        if (!page.has(i, W::HyojiCard) || !page.has(i, W::CheckBox) || !page.has(i, W::Ckb)
            || !page.has(i, W::Normal2))
            continue;
        QString l = lowerAscii(page.line(i));
        // The text after the normal2 element becomes the value of "normal2".
        l = ReplaceAll(l, QStringLiteral("=normal2>"), QStringLiteral(" normal2="));
        l = ReplaceAll(l, QStringLiteral("<"), QStringLiteral(" "));
        l = ReplaceAll(l, QStringLiteral(">"), QStringLiteral(" "));
        const QStringList values = CommaTextSplit(l);
        const QString label = commaValue(values, QStringLiteral("normal2"));
        QString value = commaValue(values, QStringLiteral("value"));
        if (StrByteLen(value) <= 10)
            value = label;
        if (label.isEmpty() || value.isEmpty())
            continue;
        if (first) {
            cardMap.clear();
            first = false;
        }
        cardMap.setValue(label, StrRightN(value, StrByteLen(label)));
    }
    dumpLines(debugMode, dataFolder, "HTML_ETCCARD.txt", cardMap.entries());
}

// ------------------------------------------------------------------- rows

namespace {

// A line of the normalised page that holds more than closing tags: an
// element opened, or text. Closing tags alone are what a browser adds to a
// document cut off on the way.
bool hasOwnContent(const QString& lowerLine)
{
    QString rest = lowerLine;
    static const QRegularExpression closing(QStringLiteral("</[a-z0-9]+\\s*>"));
    rest.remove(closing);
    return !TrimBoth(rest).isEmpty();
}

// "<BR>" or "<br>" at i.
inline bool lineBreakTagAt(QStringView s, qsizetype i)
{
    if (s.size() - i < 4 || s[i] != u'<' || s[i + 3] != u'>')
        return false;
    const char16_t b = s[i + 1].unicode(), r = s[i + 2].unicode();
    return (b == u'B' && r == u'R') || (b == u'b' && r == u'r');
}

// The raw record under way: the cells, each CleanCellText of its line
// (already in the code page's view) with its blanks removed and a comma
// after it, and where its commas stand.
class RawRecord {
public:
    // Adds the cell of the line; `hasNul`: the line holds a NUL (tags are
    // only looked for before it); `firstGreater`: where its first ">"
    // stands (-1: not known).
    void addCell(QStringView line, bool hasNul, qsizetype firstGreater)
    {
        const qsizetype n = line.size();
        // Never longer than the line and its comma.
        if (qsizetype(text_.size()) < size_ + n + 1)
            text_.resize(size_t(2 * (size_ + n + 1)));
        char16_t* out = text_.data();
        qsizetype o = size_;
        const qsizetype nul = hasNul ? line.indexOf(QChar(0)) : n;
        const char16_t* s = line.utf16();
        bool special = false;
        bool tags = true; // a "<" without a ">" after it ends the removal of tags
        qsizetype i = 0;
        // A line that opens with a tag (not a line break) drops it up to its
        // first ">", as no line-break tag can end before that.
        if (firstGreater > 0 && firstGreater < nul && s[0] == u'<' && !lineBreakTagAt(line, 0)
            && !(firstGreater >= 3 && lineBreakTagAt(line, firstGreater - 3)))
            i = firstGreater + 1;
        while (i < n) {
            const char16_t c = s[i];
            if (c == u'<') {
                if (lineBreakTagAt(line, i)) {
                    commas_.append(o);
                    out[o++] = u',';
                    i += 4;
                    continue;
                }
                if (tags && i < nul) {
                    // The tag runs to the first ">" that does not close a
                    // line-break tag (those became value separators first).
                    qsizetype j = i + 1;
                    for (;; ++j) {
                        while (j < nul && s[j] != u'>')
                            ++j;
                        if (j >= nul || j < 3 || !lineBreakTagAt(line, j - 3))
                            break;
                    }
                    if (j < nul) {
                        i = j + 1;
                        continue;
                    }
                    tags = false;
                }
            }
            ++i;
            if (c == u',' || c == u' ')
                continue;
            // Comma text reads these its own way.
            special |= (c < 0x20) | (c == u'"');
            out[o++] = c;
        }
        commas_.append(o);
        out[o++] = u',';
        size_ = o;
        special_ = special_ || special;
    }

    bool isEmpty() const { return size_ == 0; }
    QStringView text() const { return QStringView(text_.data(), size_); }
    // Holds a double quote or a character below the blank.
    bool special() const { return special_; }
    // Value k of the plain record (k from 0).
    QStringView value(qsizetype k) const
    {
        if (k >= commas_.size())
            return QStringView();
        const qsizetype from = k == 0 ? 0 : commas_[k - 1] + 1;
        return QStringView(text_.data() + from, commas_[k] - from);
    }
    void clear()
    {
        size_ = 0;
        special_ = false;
        commas_.clear();
    }

private:
    std::vector<char16_t> text_ = std::vector<char16_t>(1024);
    qsizetype size_ = 0;
    bool special_ = false;
    QVarLengthArray<qsizetype, 32> commas_;
};

// The characters that ZenToHan changes.
const std::bitset<0x10000>& zenHanDomain()
{
    static const std::bitset<0x10000> domain = [] {
        QString all(0x10000, Qt::Uninitialized);
        for (int c = 0; c < 0x10000; ++c)
            all[c] = QChar(char16_t(c));
        const QString han = ZenToHan(all);
        std::bitset<0x10000> d;
        for (int c = 0; c < 0x10000; ++c)
            if (han[c] != all[c])
                d.set(size_t(c));
        return d;
    }();
    return domain;
}

QString noQuotes(QString s)
{
    // As the program's CSV form writes a double quote.
    if (s.contains(u'"'))
        s.replace(u'"', u'~');
    return s;
}

// The raw fields of one record, numbered as the row table counts them.
class RawFields {
public:
    RawFields(const RawRecord& record, bool shortLayout)
        : shortLayout_(shortLayout), special_(record.special())
    {
        if (special_) {
            // Comma text reads quotes, control characters and a NUL its
            // own way.
            owned_ = CommaTextSplit(u',' + record.text().toString() + QString(17, u','));
            for (qsizetype k = 0; k < kCount && k < owned_.size(); ++k)
                values_[k] = owned_[k];
            return;
        }
        // Plain values between commas; the first, before the record, is
        // empty.
        for (qsizetype k = 1; k < kCount; ++k)
            values_[k] = record.value(k - 1);
    }

    // Raw field k (0..17). The short layout lacks the three further
    // amounts (fields 10 to 12, "0" each) and the remark (16, empty).
    QStringView operator[](int k) const
    {
        if (!shortLayout_)
            return values_[k];
        if (k < 10)
            return values_[k];
        if (k <= 12)
            return u"0";
        if (k <= 15)
            return values_[k - 3];
        if (k == 16)
            return QStringView();
        return values_[k - 4];
    }
    // Values may hold what a plain record cannot: blanks, control
    // characters, double quotes.
    bool special() const { return special_; }

private:
    static constexpr qsizetype kCount = 18;
    QStringView values_[kCount];
    QStringList owned_;
    bool shortLayout_;
    bool special_;
};

// The values of the raw fields made into the row's values.
class RowValues {
public:
    explicit RowValues(const NameValueList& cardMap) : cardMap_(cardMap), thisYear_(Clock::Today().year()) {}

    // A raw date field as "yyyy/mm/dd"; false when it is no valid date
    // (the text is then kept as it was).
    bool date(QStringView raw, QString* out)
    {
        if (plainDate(raw)) {
            *out = raw.toString();
            return true;
        }
        QString d = raw.toString();
        const bool ok = !d.isEmpty() && NormalizeDateInput(d);
        *out = ok ? d : raw.toString();
        return ok;
    }

    QString time(QStringView raw)
    {
        char16_t t[5];
        if (plainTime(raw, t))
            return QStringView(t, 5).toString();
        QString n = raw.toString();
        if (!n.isEmpty() && NormalizeTimeInput(n))
            return n;
        return raw.toString();
    }

    // ZenToHan, then TrimRightZen.
    QString text(QStringView raw, bool special)
    {
        if (special)
            return TrimRightZen(ZenToHan(raw.toString()));
        // No blanks or control characters here: TrimRightZen only drops
        // trailing full-width blanks.
        const std::bitset<0x10000>& zen = zenHanDomain();
        for (QChar c : raw) {
            if (zen.test(c.unicode())) {
                // The same toll gate comes again and again.
                if (raw == lastZen_)
                    return lastHan_;
                QString t = ZenToHan(raw.toString());
                while (t.endsWith(QChar(0x3000)))
                    t.chop(1);
                // A full-width double quote became a plain one.
                lastZen_ = raw.toString();
                lastHan_ = noQuotes(t);
                return lastHan_;
            }
        }
        while (raw.endsWith(QChar(0x3000)))
            raw.chop(1);
        return raw.toString();
    }

    // KeepNumeric, read as an integer (0 when it is none), in decimal.
    QString amount(QStringView raw)
    {
        char16_t kept[24];
        qsizetype n = 0;
        for (QChar ch : raw) {
            const char16_t c = ch.unicode();
            if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-') {
                if (n == 21)
                    return QStringLiteral("0"); // longer than any integer
                kept[n++] = c;
            }
        }
        int v = 0;
        if (!readInt32(QStringView(kept, n), &v) || v == 0)
            return QStringLiteral("0");
        // In decimal, with a minus when negative.
        char16_t digits[12];
        qsizetype at = 12;
        qint64 rest = v < 0 ? -qint64(v) : v;
        while (rest > 0) {
            digits[--at] = char16_t(u'0' + rest % 10);
            rest /= 10;
        }
        if (v < 0)
            digits[--at] = u'-';
        return QStringView(digits + at, 12 - at).toString();
    }

    // The card number behind a label of the card map, else the label.
    QString card(QStringView label)
    {
        if (cardMap_.isEmpty())
            return label.toString();
        if (!looked_ || label != lastLabel_) {
            looked_ = true;
            lastLabel_ = label.toString();
            const int i = cardMap_.indexOfName(lastLabel_);
            // A card number of the card map may hold a double quote.
            lastCard_ = i < 0 ? lastLabel_ : noQuotes(cardMap_.valueAt(i));
        }
        return lastCard_;
    }

private:
    // "yyyy/mm/dd" of a real date within a hundred years of this one, which
    // NormalizeDateInput gives back as it is.
    bool plainDate(QStringView d) const
    {
        if (d.size() != 10 || d[4] != u'/' || d[7] != u'/')
            return false;
        int v[3] = {0, 0, 0};
        const int from[3] = {0, 5, 8}, to[3] = {4, 7, 10};
        for (int k = 0; k < 3; ++k) {
            for (int i = from[k]; i < to[k]; ++i) {
                const char16_t c = d[i].unicode();
                if (c < u'0' || c > u'9')
                    return false;
                v[k] = v[k] * 10 + (c - u'0');
            }
        }
        // A year written with two leading zeros goes through the century
        // window.
        if (v[0] < 100)
            return false;
        return QDate::isValid(v[0], v[1], v[2]) && v[0] >= thisYear_ - 100 && v[0] <= thisYear_ + 100;
    }

    // "h:mm" or "hh:mm" of a valid time, in NormalizeTimeInput's form.
    static bool plainTime(QStringView t, char16_t* out)
    {
        const qsizetype n = t.size();
        if ((n != 4 && n != 5) || t[n - 3] != u':')
            return false;
        int h = 0, m = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (i == n - 3)
                continue;
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            (i < n - 3 ? h : m) = (i < n - 3 ? h : m) * 10 + (c - u'0');
        }
        if (h > 24 || m > 59)
            return false;
        out[0] = h < 10 ? u' ' : char16_t(u'0' + h / 10);
        out[1] = char16_t(u'0' + h % 10);
        out[2] = u':';
        out[3] = char16_t(u'0' + m / 10);
        out[4] = char16_t(u'0' + m % 10);
        return true;
    }

    const NameValueList& cardMap_;
    const int thisYear_;
    bool looked_ = false;
    QString lastLabel_, lastCard_;
    QString lastZen_, lastHan_;
};

} // namespace

void ParseStatementRows(const PageReading& page, PageParseState& st)
{
    using W = PageReading::Word;
    st.PageRows.clear();
    st.StatementComplete = false;

    RowValues values(st.CardMap);
    const bool shortLayout = st.SearchMode == QLatin1String("C");
    QStringList records;    // the raw records, for the debug dump
    qsizetype recordCount = 0;
    RawRecord record;       // the cells pending
    FetchedUsageRows rows;
    rows.reserve(128);
    // Whether the page arrived whole: a browser closes the elements of a
    // document cut off on the way, so only what follows the statement
    // table (its closing tag, then anything of the page's own: a tag that
    // opens an element, or text) shows that it ended where the service
    // ended it.
    bool notice = false;
    bool tableClosed = false;
    bool contentAfterTable = false;
    for (qsizetype i = 0; i < page.lineCount(); ++i) {
        // Nothing of a line without content counts here.
        if (!page.hasContent(i))
            continue;
        if (page.has(i, W::NoStatements))
            notice = true;
        if (!page.has(i, W::MeisaiValue) || page.has(i, W::Heading2) || page.has(i, W::MeisaiCaption)) {
            if (tableClosed && !contentAfterTable && hasOwnContent(lowerAscii(page.line(i))))
                contentAfterTable = true;
            if ((recordCount > 0 || !record.isEmpty()) && page.has(i, W::TableEnd))
                tableClosed = true;
            continue;
        }
        tableClosed = false;
        contentAfterTable = false;
        record.addCell(page.line(i), page.hasNul(i), page.firstGreater(i));
        if (!page.has(i, W::MeisaiBiko))
            continue;

        ++recordCount;
        if (st.DebugMode)
            records.append(record.text().toString());
        const RawFields f(record, shortLayout);
        QString exitDate;
        // Only a row with a valid exit date is made.
        if (values.date(f[4], &exitDate)) {
            FetchedUsageRow& row = rows.emplaceBack();
            row.exitDate = exitDate;
            row.vehicleNo = f[14].toString();
            row.cardNo = values.card(f[15]);
            row.exitTime = values.time(f[5]);
            row.entryGate = values.text(f[3], f.special());
            row.exitGate = values.text(f[6], f.special());
            row.tollPaid = values.amount(f[9]);
            row.classCode = f[13].toString();
            int code = 0;
            if (readInt32(f[13], &code))
                row.className = VehicleClassName(code);
            values.date(f[1], &row.entryDate);
            row.entryTime = values.time(f[2]);
            row.tollBeforeDiscount = values.amount(f[7]);
            row.etcDiscount = values.amount(f[8]);
            row.noteExplanation = values.text(f[17], f.special());
            row.remark = values.text(f[16], f.special());
            // A double quote of the page reads as "~", as the program's CSV
            // form has it.
            if (f.special())
                for (QString FetchedUsageRow::*v : kFetchedUsageValues)
                    row.*v = noQuotes(std::move(row.*v));
        }
        record.clear();
    }
    st.StatementComplete = recordCount == 0 ? notice && record.isEmpty()
                                            : record.isEmpty() && tableClosed && contentAfterTable;
    st.PageRows = rows;
    if (st.DebugMode) {
        dumpLines(true, st.DataFolder, "HTML_Text_1.txt", records);
        dumpLines(true, st.DataFolder, "HTML_Text_2.txt", FetchedUsageTexts(rows));
    }
}

// ------------------------------------------------------------------- page

void ParsePage(PageParseState& st)
{
    st.PageParsed = false;
    st.ErrorPage = false;
    st.StatementComplete = false;
    if (st.DebugMode)
        dumpLines(true, st.DataFolder, "HTML_source(1befor).txt", splitLines(st.PageHtml));

    const PageReading page(st.PageHtml);
    st.PageHtml = page.text();
    if (st.DebugMode)
        dumpLines(true, st.DataFolder, "HTML_source(2after).txt", page.lines());
    st.ErrorPage = page.errorPage();

    ParseLinks(page, st.LinkMap, st.DebugMode, st.DataFolder);
    if (!st.ErrorPage) {
        ParseCards(page, st.CardMap, st.DebugMode, st.DataFolder);
        ParseStatementRows(page, st);
    }
    st.PageParsed = true;
}
