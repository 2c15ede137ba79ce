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
#include <QtEndian>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Which characters a line may hold, as bits: a..z (either case), some signs,
// the kanji of the words and NUL. A line can only hold a word whose bits it
// has, so most lines are never searched for most words.
constexpr quint64 kLetter(char c) { return quint64(1) << (c - 'a'); }
constexpr quint64 kDigit2 = quint64(1) << 26;
constexpr quint64 kLess = quint64(1) << 27;
constexpr quint64 kSlash = quint64(1) << 28;
constexpr quint64 kEquals = quint64(1) << 29;
constexpr quint64 kUnderscore = quint64(1) << 30;
constexpr quint64 kAsciiBits = (quint64(1) << 31) - 1; // the letters and signs above
constexpr quint64 kTsugi = quint64(1) << 33;   // 次
constexpr quint64 kPage = quint64(1) << 34;    // 頁
constexpr quint64 kMei = quint64(1) << 35;     // 明
constexpr quint64 kNul = quint64(1) << 36;
// While a line is read: it holds one of the anchor letters (below).
constexpr quint64 kAnchorSeen = quint64(1) << 37;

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

// The anchor letters h, k, o and p: every word the parsers look for but
// "meisaivalue" and "</table" holds one, and the cells of a statement table
// hold none. The letters of a line without them are not told apart (all
// but the anchors may be there); those of the other lines are.
constexpr quint64 kAnchors = bitsOf("hkop");

inline bool isAnchor(char16_t c)
{
    c |= 0x20;
    return c == u'h' || c == u'k' || c == u'o' || c == u'p';
}

// The bits of each ASCII character.
struct CharTable {
    quint64 bits[128] = {};
    constexpr CharTable()
    {
        for (int c = 0x21; c < 128; ++c)
            bits[c] = bitsOf(char(c));
    }
};
constexpr CharTable kChars;

// Whether [b, e) holds an anchor letter. Reads up to eight characters
// behind e.
inline bool holdsAnchor(const char16_t* b, const char16_t* e)
{
#if defined(__SSE2__)
    for (; b < e; b += 8) {
        const __m128i lower = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), _mm_set1_epi16(0x20));
        const __m128i anchor = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(lower, _mm_set1_epi16('h')), _mm_cmpeq_epi16(lower, _mm_set1_epi16('k'))),
            _mm_or_si128(_mm_cmpeq_epi16(lower, _mm_set1_epi16('o')), _mm_cmpeq_epi16(lower, _mm_set1_epi16('p'))));
        unsigned at = unsigned(_mm_movemask_epi8(anchor));
        if (e - b < 8)
            at &= (1u << (2 * (e - b))) - 1;
        if (at)
            return true;
    }
    return false;
#else
    for (; b < e; ++b)
        if (*b < 0x80 && isAnchor(*b))
            return true;
    return false;
#endif
}

// The letters and signs of [p, e), as bits.
quint64 asciiBits(const char16_t* p, const char16_t* e)
{
    quint64 bits = 0;
    for (; p < e; ++p)
        bits |= kChars.bits[*p < 0x80 ? *p : 0];
    return bits;
}

inline quint64 bitsOfWide(char16_t c)
{
    switch (c) {
    case u'次': return kTsugi;
    case u'頁': return kPage;
    case u'明': return kMei;
    default: return 0;
    }
}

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

// The characters from DEL up that are only copied (kCopy), one bit each: a
// table small enough to stay near at hand.
const quint64* copiedCharacters()
{
    static const std::vector<quint64> copied = [] {
        const quint8* classes = characterClasses();
        std::vector<quint64> bits(0x10000 / 64, 0);
        for (int u = 0; u < 0x10000; ++u)
            if (classes[u] == kCopy)
                bits[size_t(u) / 64] |= quint64(1) << (u % 64);
        return bits;
    }();
    return copied.data();
}

// The first c in [p, e), or e. Reads up to eight characters behind e.
inline const char16_t* findChar(const char16_t* p, const char16_t* e, char16_t c)
{
#if defined(__SSE2__)
    for (; p < e; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_set1_epi16(short(c)))));
        if (mask != 0)
            return std::min(e, p + std::countr_zero(mask) / 2);
    }
    return e;
#else
    while (p < e && *p != c)
        ++p;
    return p;
#endif
}

// Four characters as one 64-bit value, the first in the low bits.
constexpr quint64 fourOf(const char (&s)[5])
{
    return quint64(quint8(s[0])) | quint64(quint8(s[1])) << 16 | quint64(quint8(s[2])) << 32
         | quint64(quint8(s[3])) << 48;
}

// The page is read in blocks of this many characters, one bit each in a
// BlockMask.
constexpr qsizetype kBlock = 64;
using BlockMask = quint64;
// What can be read behind a line at one go: eight characters.
constexpr qsizetype kTail = 8;
// Room kept free behind the text written so far: a block, and the line
// breaks its closing tags may add.
constexpr qsizetype kRoom = 4 * kBlock;

// What a block holds, one bit for each of its characters: those the
// normalisation acts on (a control character up to CR, NUL, TAB, LF and CR
// among them, "&" and ";"), those from DEL up, ">", "/" and the anchor
// letters.
struct BlockBits {
    BlockMask special = 0;
    BlockMask wide = 0;
    BlockMask greater = 0;
    BlockMask slash = 0;
    BlockMask anchors = 0;
};

// Copies the n characters at p (n at most kBlock) to `to`; their bits.
inline BlockBits copyTail(const char16_t* p, char16_t* to, qsizetype n)
{
    BlockBits bits;
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = p[k];
        to[k] = c;
        bits.special |= BlockMask(c < 0x0E || c == u'&' || c == u';') << k;
        bits.wide |= BlockMask(c >= 0x7F) << k;
        bits.greater |= BlockMask(c == u'>') << k;
        bits.slash |= BlockMask(c == u'/') << k;
        bits.anchors |= BlockMask(c < 0x80 && isAnchor(c)) << k;
    }
    return bits;
}

#if defined(__SSE2__)
// The bits of sixteen characters, a and b packed into bytes: one from 0x80
// to 0x7FFF becomes 0x7F, one from 0x8000 up a byte from 0x80 up.
inline BlockBits bitsOf16(__m128i a, __m128i b)
{
    const __m128i c = _mm_packs_epi16(a, b);
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(c, _mm_set1_epi8(0x0D)), c);
    const __m128i special = _mm_or_si128(
        control, _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('&')), _mm_cmpeq_epi8(c, _mm_set1_epi8(';'))));
    const __m128i wide = _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(0x7F)), _mm_cmplt_epi8(c, _mm_setzero_si128()));
    const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
    const __m128i anchor = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('h')), _mm_cmpeq_epi8(lower, _mm_set1_epi8('k'))),
        _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('o')), _mm_cmpeq_epi8(lower, _mm_set1_epi8('p'))));
    const auto mask = [](__m128i v) { return BlockMask(unsigned(_mm_movemask_epi8(v))); };
    return {mask(special), mask(wide), mask(_mm_cmpeq_epi8(c, _mm_set1_epi8('>'))),
            mask(_mm_cmpeq_epi8(c, _mm_set1_epi8('/'))), mask(anchor)};
}

// A block read in parts of eight characters.
struct BlockParts {
    __m128i part[kBlock / 8];
};

// Copies the kBlock characters at p to `to`; what was read.
inline BlockParts copyParts(const char16_t* p, char16_t* to)
{
    const __m128i* in = reinterpret_cast<const __m128i*>(p);
    __m128i* out = reinterpret_cast<__m128i*>(to);
    BlockParts read;
    for (int k = 0; k < kBlock / 8; ++k)
        read.part[k] = _mm_loadu_si128(in + k);
    for (int k = 0; k < kBlock / 8; ++k)
        _mm_storeu_si128(out + k, read.part[k]);
    return read;
}
#endif

// Copies the kBlock characters at p to `to`.
inline void copyPlain(const char16_t* p, char16_t* to)
{
#if defined(__SSE2__)
    copyParts(p, to);
#else
    std::memcpy(to, p, kBlock * sizeof(char16_t));
#endif
}

// Copies the kBlock characters at p to `to`; their bits.
inline BlockBits copyBlock(const char16_t* p, char16_t* to)
{
#if defined(__SSE2__)
    const BlockParts read = copyParts(p, to);
    BlockBits bits;
    for (int k = 0; k < kBlock / 16; ++k) {
        const BlockBits b = bitsOf16(read.part[2 * k], read.part[2 * k + 1]);
        bits.special |= b.special << 16 * k;
        bits.wide |= b.wide << 16 * k;
        bits.greater |= b.greater << 16 * k;
        bits.slash |= b.slash << 16 * k;
        bits.anchors |= b.anchors << 16 * k;
    }
    return bits;
#else
    return copyTail(p, to, kBlock);
#endif
}

// The "/" among the eight characters before p (those from `begin` on), one
// bit each, the first in the lowest.
inline quint32 slashesBefore(const char16_t* begin, const char16_t* p)
{
#if defined(__SSE2__)
    if (p - begin >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 8));
        const __m128i slash = _mm_cmpeq_epi16(v, _mm_set1_epi16('/'));
        return quint32(_mm_movemask_epi8(_mm_packs_epi16(slash, _mm_setzero_si128())));
    }
#endif
    quint32 bits = 0;
    for (qsizetype k = 0; k < 8; ++k)
        if (p - 8 + k >= begin && p[k - 8] == u'/')
            bits |= quint32(1) << k;
    return bits;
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

// Four characters of a word as one 64-bit value (the first in the low
// bits), with the bits that turn its letters to lower case.
struct Quad {
    quint64 value = 0;
    quint64 lower = 0;
};

constexpr Quad quad(const char* word)
{
    Quad q;
    for (int k = 0; k < 4; ++k) {
        q.value |= quint64(quint8(word[k])) << (16 * k);
        if (word[k] >= 'a' && word[k] <= 'z')
            q.lower |= quint64(0x20) << (16 * k);
    }
    return q;
}

// The four characters at p are those of q, letters in either case.
inline bool quadAt(const char16_t* p, Quad q)
{
    return (qFromLittleEndian<quint64>(p) | q.lower) == q.value;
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
// Reads up to eight characters behind e.
bool holds(const char16_t* b, const char16_t* e, const char* word, qsizetype n)
{
#if defined(__SSE2__)
    // Where the first two characters stand, eight places at a time; a letter
    // is folded to lower case by its 0x20 bit, which only its capital
    // shares with it.
    const auto fold = [](char c) { return char16_t(c >= 'a' && c <= 'z' ? 0x20 : 0); };
    const __m128i fold0 = _mm_set1_epi16(short(fold(word[0]))), fold1 = _mm_set1_epi16(short(fold(word[1])));
    const __m128i first = _mm_set1_epi16(short(word[0])), second = _mm_set1_epi16(short(word[1]));
    for (const char16_t* p = b; e - p >= n; p += 8) {
        const __m128i c0 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), fold0);
        const __m128i c1 = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), fold1);
        unsigned at = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(c0, first), _mm_cmpeq_epi16(c1, second))));
        // Only where the whole word fits.
        const qsizetype room = e - p - n + 1;
        if (room < 8)
            at &= (1u << (2 * room)) - 1;
        // Each place takes two bits.
        while (at) {
            const int k = std::countr_zero(at) / 2;
            if (wordAt(p + k, e, word, n))
                return true;
            at &= ~(3u << (2 * k));
        }
    }
    return false;
#else
    const char16_t first = char16_t(word[0]);
    const char16_t other = char16_t(first - u'a') < 26 ? char16_t(first - 0x20) : first;
    for (const char16_t* p = b; e - p >= n; ++p)
        if ((*p == first || *p == other) && wordAt(p, e, word, n))
            return true;
    return false;
#endif
}

// The closing tags that get a line break after them, by the letter before
// their ">" (at most one can end there): the whole tag in upper and in
// lower case, right-aligned in eight characters, and how many of those it
// takes.
struct ClosingTags {
    // By (letter | 0x20) - 'a', taken modulo 32; where no tag ends in that
    // letter, the ">" must be a NUL, which never matches.
    char16_t upper[32][8] = {};
    char16_t lower[32][8] = {};
    char16_t mask[32][8] = {};
    qsizetype size[32] = {};
    constexpr ClosingTags()
    {
        for (int last = 0; last < 32; ++last)
            mask[last][7] = 0xFFFF;
        for (const char* name : {"SPAN", "A", "LI", "DIV", "TD", "TR", "TBODY", "TABLE"}) {
            qsizetype n = 0;
            while (name[n])
                ++n;
            const int last = name[n - 1] - 'A';
            size[last] = n + 3;
            const qsizetype from = 8 - (n + 3);
            for (qsizetype k = 0; k < n + 3; ++k) {
                const char c = k == 0 ? '<' : k == 1 ? '/' : k == n + 2 ? '>' : name[k - 2];
                upper[last][from + k] = char16_t(c);
                lower[last][from + k] = char16_t(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
                mask[last][from + k] = 0xFFFF;
            }
        }
    }
};
constexpr ClosingTags kClosingTags;

#if defined(__SSE2__)
// The eight characters before `end` (a ">") end with one of the closing tags
// that get a line break after them, all in upper or all in lower case.
inline bool closingTagIn8(const char16_t* end)
{
    // Those of the cells and rows of a table first.
    const quint64 last4 = qFromLittleEndian<quint64>(end - 4);
    if (end[-5] == u'<'
        && (last4 == fourOf("/TD>") || last4 == fourOf("/td>") || last4 == fourOf("/TR>") || last4 == fourOf("/tr>")))
        return true;
    const unsigned last = unsigned((end[-2] | 0x20) - u'a') & 31;
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 8)),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(kClosingTags.mask[last])));
    const __m128i upper = _mm_cmpeq_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kClosingTags.upper[last])));
    const __m128i lower = _mm_cmpeq_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kClosingTags.lower[last])));
    return (_mm_movemask_epi8(upper) == 0xFFFF) | (_mm_movemask_epi8(lower) == 0xFFFF);
}
#endif

// Whether the line under way (from `begin`, ending at `end` with a ">") ends
// with one of the closing tags that get a line break after them, all in
// upper or all in lower case. `text` is where the text starts.
inline bool endsWithClosingTag(const char16_t* text, const char16_t* begin, const char16_t* end)
{
#if defined(__SSE2__)
    // A line starts after a line break, which no tag holds: the whole tag is
    // on the line when it matches.
    if (end - text >= 8)
        return closingTagIn8(end);
#endif
    if (end - begin < 4)
        return false;
    const char16_t last = char16_t((end[-2] | 0x20) - u'a');
    if (last >= 32 || kClosingTags.size[last] == 0 || end - begin < kClosingTags.size[last])
        return false;
    const qsizetype n = kClosingTags.size[last];
    const char16_t* p = end - n;
    const char16_t* upper = kClosingTags.upper[last] + 8 - n;
    const char16_t* lower = kClosingTags.lower[last] + 8 - n;
    // The case of its first letter is the case of all.
    const char16_t* tag = p[2] == upper[2] ? upper : lower;
    return std::equal(p, end, tag);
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
//
// The page is copied a block at a time, and only the characters that may
// change something are looked at one by one. Where a line break goes in,
// the rest of the block moves behind it; where an entity, a tab or a
// surrogate pair changes the length of the text, the next block starts
// after it.
PageReading::PageReading(const QString& bodyHtml)
{
    const qsizetype n = bodyHtml.size();
    const char16_t* const src = reinterpret_cast<const char16_t*>(bodyHtml.constData());
    const quint8* const classes = characterClasses();
    const quint64* const copied = copiedCharacters();
    text_.resize(n + n / 8 + kRoom);
    char16_t* out = reinterpret_cast<char16_t*>(text_.data());
    qsizetype capacity = text_.size();
    lineCapacity_ = n / 32 + 16;
    lines_.reset(new Line[size_t(lineCapacity_)]);
    anchorLines_.reserve(size_t(lineCapacity_ / 8));
    qsizetype i = 0;             // read up to here
    qsizetype o = 0;             // written up to here
    qsizetype lineStart = 0;     // where the line under way starts
    quint64 characters = 0;      // its kanji and NUL, and kAnchorSeen
    qsizetype firstGreater = -1; // its first ">", from its start
    qsizetype lastTab = -1;      // where the last tab dropped on it stood
    qsizetype lastDrop = -1;     // where the text ended when characters were last dropped
    bool afterNul = false;       // a NUL was written: nothing more is replaced or removed
    bool pageAsText = true;      // the page before i reads as the text before o

    // Ends the line under way at `end`; the new end of the text.
    const auto endLineAt = [&](qsizetype end) {
        if (end == lineStart)
            return end; // nothing to keep
        // The first ">" was looked for ahead, maybe past the line.
        end = endLine(lineStart, end, characters, firstGreater < end - lineStart ? firstGreater : -1);
        if (text_.size() != capacity) {
            out = reinterpret_cast<char16_t*>(text_.data());
            capacity = text_.size();
        }
        return end;
    };
    const auto startLine = [&](qsizetype at) {
        lineStart = at;
        characters = 0;
        firstGreater = -1;
        lastTab = -1;
    };

    while (i < n) {
        if (capacity - o < kRoom) {
            text_.resize(2 * capacity);
            out = reinterpret_cast<char16_t*>(text_.data());
            capacity = text_.size();
        }
        const char16_t* const s = src + i;
        const qsizetype size = std::min(n - i, kBlock);
        // s[k] is written at base + k.
        qsizetype base = o;
        const BlockBits bits = size == kBlock ? copyBlock(s, out + base) : copyTail(s, out + base, size);

        // What is looked at one by one: the special characters; those above
        // ASCII that the code page cannot hold, the surrogates and the kanji
        // of the words; and a ">" that may close a tag that gets a line
        // break: one with a "/" two to six characters before it in the page
        // ("</", a name of one to five letters), unless characters were
        // dropped on the line.
        BlockMask events = bits.special;
        for (BlockMask wide = bits.wide; wide; wide &= wide - 1) {
            const int k = std::countr_zero(wide);
            const char16_t c = s[k];
            // Its bit is the lowest of `wide`.
            events |= (copied[c / 64] >> (c % 64) & 1) ? 0 : wide & (0 - wide);
        }
        BlockMask closers = bits.greater;
        if (lastDrop <= lineStart) {
            const BlockMask slashes = bits.slash;
            const BlockMask before = slashesBefore(src, s);
            closers &= (slashes << 2 | slashes << 3 | slashes << 4 | slashes << 5 | slashes << 6)
                     | (before << 2 | before << 3 | before << 4 | before << 5 | before << 6) >> 8;
        }
        events |= closers;

        // The first ">" of the line under way from k on, when not known.
        int firstGreaterAt = -1; // where it was found in the block
        const auto findFirstGreater = [&](int k) {
            if (firstGreater >= 0 || k >= kBlock)
                return;
            const BlockMask later = bits.greater & (~BlockMask(0) << k);
            if (later) {
                firstGreaterAt = std::countr_zero(later);
                firstGreater = base + firstGreaterAt - lineStart;
            }
        };
        findFirstGreater(0);
        // The anchor letters not yet given to a line.
        BlockMask anchors = bits.anchors;
        // Those up to k go to the line under way.
        const auto takeAnchors = [&](int k) {
            const BlockMask upTo = (BlockMask(2) << k) - 1;
            if (anchors & upTo)
                characters |= kAnchorSeen;
            anchors &= ~upTo;
        };
        // The rest of the block, after k, goes to `to` on.
        const auto moveRest = [&](int k, qsizetype to) {
            if (i + k + 1 + kBlock <= n)
                copyPlain(s + k + 1, out + to);
            else
                std::memcpy(out + to, s + k + 1, size_t(size - k - 1) * sizeof(char16_t));
            base = to - (k + 1);
        };
        // Where reading goes on when the block ends early at k: the text
        // read and written.
        qsizetype readTo = -1, writtenTo = -1;
        int endedAt = kBlock;
        for (; events && readTo < 0; events &= events - 1) {
            const int k = std::countr_zero(events);
            const char16_t c = s[k];

            if (c >= 0x80) {
                const quint8 kind = classes[c];
                if (kind == kUnheld) {
                    out[base + k] = u'?';
                    continue;
                }
                if (!QChar::isSurrogate(c)) {
                    characters |= bitsOfWide(c);
                    continue;
                }
                // What the code page cannot hold (a surrogate pair is one
                // character) becomes "?".
                out[base + k] = u'?';
                if (QChar::isHighSurrogate(c) && i + k + 1 < n && QChar::isLowSurrogate(s[k + 1])) {
                    takeAnchors(k);
                    endedAt = k;
                    readTo = i + k + 2;
                    writtenTo = base + k + 1;
                }
                continue;
            }
            switch (c) {
            case u'>': {
                const qsizetype at = base + k;
                // Looked for in the page where the tag would be within the
                // block, or where the page before the block reads as the
                // text: it stands there as in the text, as nothing the
                // normalisation changes in a block is a tag's character (a
                // block ends early where characters are dropped) and a line
                // break ends a tag.
#if defined(__SSE2__)
                const bool closes = k >= 7 || (pageAsText && i + k >= 7)
                                        ? closingTagIn8(s + k + 1)
                                        : endsWithClosingTag(out, out + lineStart, out + at + 1);
#else
                const bool closes = endsWithClosingTag(out, out + lineStart, out + at + 1);
#endif
                if (!closes)
                    break;
                // A line break after the closing tag.
                takeAnchors(k);
                const qsizetype end = endLineAt(at + 1);
                out[end] = u'\r';
                out[end + 1] = u'\n';
                moveRest(k, end + 2);
                // A line break of the page's own right after it ends an
                // empty line.
                if (k + 1 < size && s[k + 1] == u'\n') {
                    events &= ~(BlockMask(2) << k);
                    startLine(end + 3);
                    findFirstGreater(k + 2);
                } else {
                    startLine(end + 2);
                    findFirstGreater(k + 1);
                }
                break;
            }
            case u'&':
                if (n - i - k > 4 && s[k + 1] == u'a' && s[k + 2] == u'm' && s[k + 3] == u'p' && s[k + 4] == u';') {
                    takeAnchors(k);
                    endedAt = k;
                    readTo = i + k + 5;
                    writtenTo = base + k + 1;
                }
                break;
            case u';': {
                if (afterNul)
                    break;
                const qsizetype end = base + k + 1;
                char16_t* const e = out + end;
                if (end - lineStart >= 6 && exactAt(e - 6, e, "&nbsp;") && lastTab <= end - 6) {
                    takeAnchors(k);
                    endedAt = k;
                    readTo = i + k + 1;
                    writtenTo = lastDrop = end - 6;
                } else if (end - lineStart >= 4 && e[-4] == u'&' && e[-2] == u't' && (e[-3] == u'l' || e[-3] == u'g')
                           && lastTab <= end - 4) {
                    e[-4] = e[-3] == u'l' ? u'[' : u']';
                    takeAnchors(k);
                    endedAt = k;
                    readTo = i + k + 1;
                    writtenTo = end - 3;
                }
                break;
            }
            case u'\t':
                if (afterNul)
                    break;
                takeAnchors(k);
                lastTab = base + k;
                endedAt = k;
                readTo = i + k + 1;
                writtenTo = lastDrop = base + k;
                break;
            case u'\0':
                afterNul = true;
                characters |= kNul;
                break;
            case u'\n':
                // The LF of a CR LF ends no second line.
                if (base + k > 0 && out[base + k - 1] == u'\r') {
                    takeAnchors(k);
                    startLine(base + k + 1);
                    findFirstGreater(k + 1);
                    break;
                }
                [[fallthrough]];
            case u'\r': {
                takeAnchors(k);
                const qsizetype at = base + k;
                const qsizetype end = endLineAt(at);
                if (end != at) {
                    // Line breaks went into the line.
                    out[end] = c;
                    moveRest(k, end + 1);
                }
                startLine(end + 1);
                findFirstGreater(k + 1);
                break;
            }
            default:
                // The other control characters.
                break;
            }
        }
        pageAsText = readTo < 0;
        if (readTo >= 0) {
            // A first ">" found beyond the end is found again.
            if (firstGreaterAt > endedAt)
                firstGreater = -1;
            i = readTo;
            o = writtenTo;
            continue;
        }
        if (anchors)
            characters |= kAnchorSeen;
        i += size;
        o = base + size;
    }
    if (lineStart < o)
        o = endLine(lineStart, o, characters, firstGreater < o - lineStart ? firstGreater : -1);
    // Behind the text, room that reads as NULs: a line can be read eight
    // characters at a time.
    if (text_.size() - o < kTail)
        text_.resize(o + kTail);
    std::fill_n(text_.data() + o, kTail, QChar(0));
    text_.truncate(o);
}

// The line [start, end) ends the text written so far; `characters` has
// kAnchorSeen when an anchor letter may be on it. Returns the new end of the
// text.
inline qsizetype PageReading::endLine(qsizetype start, qsizetype end, quint64 characters, qsizetype firstGreater)
{
    static_assert(kAnchors == kAnchorLetters && kNul == kNulBit);
    if (characters & kAnchorSeen)
        return splitLine(start, end, characters & ~kAnchorSeen, firstGreater);
    // Neither "onclick=" nor "<input" without an anchor letter. The letters
    // of a short line are told apart all the same: it costs little.
    const char16_t* text = reinterpret_cast<const char16_t*>(text_.constData());
    const quint64 letters = end - start <= 8 ? asciiBits(text + start, text + end) : kAsciiBits & ~kAnchors;
    addLine(start, end - start, characters | letters, firstGreater);
    return end;
}

// A line with an anchor letter: its letters are told apart, and a line
// break goes before every "onclick=" and every "<input" or "<INPUT" in it
// (these cannot overlap); each piece is a line.
qsizetype PageReading::splitLine(qsizetype start, qsizetype end, quint64 characters, qsizetype firstGreater)
{
    const char16_t* line = reinterpret_cast<const char16_t*>(text_.constData());
    // The remark cell of a statement row names its class "meisaivalue_biko"
    // before its first ">": letters that belong to no other word (no word
    // but "taisyoym" ends with the start of that name, and its "o" stands
    // before it). Such a line without other anchor letters is read as one
    // without any (and is longer than eight characters).
    const char16_t* const gt = line + start + firstGreater;
    if (firstGreater >= 0 && (cellClass(gt, firstGreater) & kBikoClass) && !holdsAnchor(line + start, gt - 16)
        && !holdsAnchor(gt + 1, line + end)) {
        addLine(start, end - start, characters | (kAsciiBits & ~kAnchors), firstGreater);
        return end;
    }
    characters |= asciiBits(line + start, line + end);

    QVarLengthArray<qsizetype, 8> breaks;
    constexpr quint64 onclick = bitsOf("onclick="), input = bitsOf("<input");
    if ((characters & onclick) == onclick || (characters & input) == input) {
        for (qsizetype p = start; p < end; ++p) {
            const char16_t* at = line + p;
            if ((*at == u'o' && exactAt(at, line + end, "onclick="))
                || (*at == u'<' && (exactAt(at, line + end, "<input") || exactAt(at, line + end, "<INPUT"))))
                breaks.append(p);
        }
    }
    if (breaks.isEmpty()) {
        addLine(start, end - start, characters, firstGreater);
        return end;
    }
    const qsizetype added = 2 * breaks.size();
    // Room for the rest of a chunk as well.
    if (text_.size() < end + added + kRoom)
        text_.resize(2 * (end + added + kRoom));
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

// The class that the characters before a line's first ">" (at gt, `before`
// characters from the line's start) name: kValueClass for "meisaivalue",
// kValueClass | kBikoClass for "meisaivalue_biko" (either case), else 0.
inline quint64 PageReading::cellClass(const char16_t* gt, qsizetype before)
{
    static constexpr Quad meis = quad("meis"), aiva = quad("aiva"), alue = quad("alue"), lue_ = quad("lue_"),
                          biko = quad("biko");
    if (before >= 11 && quadAt(gt - 4, alue) && quadAt(gt - 7, aiva) && quadAt(gt - 11, meis))
        return kValueClass;
    if (before >= 16 && quadAt(gt - 4, biko) && quadAt(gt - 8, lue_) && quadAt(gt - 12, aiva) && quadAt(gt - 16, meis))
        return kValueClass | kBikoClass;
    return 0;
}

// Keeps the line unless it holds only blanks and control characters.
inline void PageReading::addLine(qsizetype start, qsizetype size, quint64 characters, qsizetype firstGreater)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text_.constData()) + start;
    const char16_t* e = p + size;
    // Most lines end with more than a blank.
    if (size == 0 || e[-1] <= 0x20) {
        while (p < e && *p <= 0x20)
            ++p;
        if (p == e)
            return;
    }
    if (firstGreater >= 0 && firstGreater < (qsizetype(1) << (64 - kGreaterShift)) - 1) {
        characters |= quint64(firstGreater + 1) << kGreaterShift | cellClass(e - size + firstGreater, firstGreater);
    }
    if (lineCount_ == lineCapacity_) {
        std::unique_ptr<Line[]> more(new Line[size_t(2 * lineCapacity_)]);
        std::copy(lines_.get(), lines_.get() + lineCount_, more.get());
        lines_ = std::move(more);
        lineCapacity_ *= 2;
    }
    if (characters & kAnchorLetters)
        anchorLines_.push_back(lineCount_);
    lines_[lineCount_++] = {start, size, characters};
}


namespace {

// A word of the parsers, ASCII in lower case, with its characters' bits.
struct SoughtWord {
    const char* text;
    qsizetype size;
    quint64 bits;
};

constexpr SoughtWord sought(const char* text)
{
    qsizetype n = 0;
    while (text[n])
        ++n;
    return {text, n, bitsOf(text)};
}

// In the order of PageReading::Word; the two kanji words are looked for
// apart.
constexpr SoughtWord kWords[] = {
    sought("href="), sought("hyojicard"), sought("pageno"), sought(""), sought("taisyoym"), sought("javascript"),
    sought("onclick"), sought("gopage"), sought("submitpage"), sought("checkbox"), sought("ckb"), sought("normal2"),
    sought("<h2"), sought("meisaicaption"), sought("meisaivalue"), sought("meisaivalue_biko"), sought("</table"),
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
    const SoughtWord& w = kWords[int(word)];
    const char16_t* b = reinterpret_cast<const char16_t*>(text_.constData()) + l.start;
    return ::holds(b, b + l.size, w.text, w.size);
}

bool PageReading::errorPage() const
{
    // It holds an anchor letter.
    constexpr quint64 bits = bitsOf("class=error");
    for (const qsizetype i : anchorLines_) {
        const Line& l = lines_[i];
        if ((l.characters & bits) != bits)
            continue;
        const char16_t* b = reinterpret_cast<const char16_t*>(text_.constData()) + l.start;
        const char16_t* e = b + l.size;
        // class=error or class="error, letter case as written.
        for (const char16_t* p = b; e - p >= 11; ++p) {
            p = findChar(p, e, u'c');
            if (e - p < 11)
                break;
            if (!exactAt(p, e, "class="))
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
    return splitLines(text_);
}

// ------------------------------------------------------------------- links

namespace {

// Where the ASCII word first stands in s (letter case as written), or -1.
template <qsizetype N>
qsizetype indexOfWord(QStringView s, const char (&word)[N])
{
    constexpr qsizetype n = N - 1;
    const char16_t* const b = s.utf16();
    const char16_t* const e = b + s.size();
#if defined(__SSE2__)
    if constexpr (n >= 2) {
        // Where the first two characters stand, eight places at a time,
        // while that reads within the text.
        const __m128i first = _mm_set1_epi16(short(word[0])), second = _mm_set1_epi16(short(word[1]));
        const char16_t* p = b;
        for (; e - p >= n + 8; p += 8) {
            const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            unsigned at = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(c0, first), _mm_cmpeq_epi16(c1, second))));
            // Each place takes two bits.
            while (at) {
                const int k = std::countr_zero(at) / 2;
                if (std::equal(word + 2, word + n, p + k + 2))
                    return p + k - b;
                at &= ~(3u << (2 * k));
            }
        }
        for (; e - p >= n; ++p)
            if (std::equal(word, word + n, p))
                return p - b;
        return -1;
    }
#endif
    for (const char16_t* p = b; e - p >= n; ++p) {
        if (*p != char16_t(word[0]))
            continue;
        qsizetype k = 1;
        while (k < n && p[k] == char16_t(word[k]))
            ++k;
        if (k == n)
            return p - b;
    }
    return -1;
}

template <qsizetype N>
bool holdsWord(QStringView s, const char (&word)[N])
{
    return indexOfWord(s, word) >= 0;
}

// The link text of one kept line, or empty.
QString linkText(QString line)
{
    if (holdsWord(line, "src=\""))
        line = ReplaceAll(line, QStringLiteral("src=\""), QStringLiteral("src_\""));

    // A script in an attribute: from after the first =" to its ");".
    QString t;
    const qsizetype p = indexOfWord(line, "=\"");
    if (p >= 0) {
        qsizetype q = indexOfWord(line, ");");
        if (q <= p) {
            q = indexOfWord(line, ")\"");
            if (q <= p)
                q = -1;
        }
        if (q > p)
            t = line.mid(p + 2, q - p - 2) + QStringLiteral(");");
    }

    // An anchor with a class and an address (no class without a "c").
    if (t.isEmpty() && line.contains(QLatin1Char('c')) && holdsWord(line, "href=")) {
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

    if (holdsWord(v, "LINK_")) {
        // Without "=" the line names nothing: an empty name and value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            map.setValue(QString(), QString());
        else
            map.setValue(line.left(eq), line.mid(eq + 1));
        return;
    }
    if (holdsWord(v, "allSelected") && holdsWord(v, "hyojiCard")) {
        map.setValue(QStringLiteral("ALLCARD"), v);
        return;
    }
    if (holdsWord(v, "allUnSelected") && holdsWord(v, "hyojiCard")) {
        map.setValue(QStringLiteral("AOFCARD"), v);
        return;
    }
    const char* key = holdsWord(v, "chgSyaryo")       ? "CSYARYO"
                    : holdsWord(v, "submitSave")      ? "JSAVE"
                    : holdsWord(v, "submitKensaku")   ? "KENSAKU"
                    : holdsWord(v, "pageNo=")         ? "NEXT"
                                                      : nullptr;
    if (key) {
        map.setValue(QString::fromLatin1(key), v);
        return;
    }
    const qsizetype ym = indexOfWord(v, "taisyoYM=");
    if (ym >= 0) {
        map.setValue(QStringLiteral("YM") + v.mid(ym + 9, 6), v);
        return;
    }
    if (!holdsWord(v, "nextfunc=")) {
        if (holdsWord(v, "selectKbn=ALLON"))
            map.setValue(QStringLiteral("ALLON"), v);
        else if (holdsWord(v, "selectKbn=ALLOFF"))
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
    // Each word below but NextPage, which goes with PageNo, holds an anchor
    // letter.
    for (qsizetype k = 0; k < page.anchorLineCount(); ++k) {
        const qsizetype i = page.anchorLine(k);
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
        QStringList kept;
        kept.reserve(linkMap.size());
        for (const QString& entry : linkMap.entries()) {
            const qsizetype eq = entry.indexOf(u'=');
            const QStringView name = eq < 0 ? QStringView(entry) : QStringView(entry).left(eq);
            bool pageKey = name.startsWith(QLatin1String("YM"));
            for (const char* key : {"ALLCARD", "AOFCARD", "CSYARYO", "JSAVE", "KENSAKU", "NEXT"})
                pageKey = pageKey || name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
            if (!pageKey)
                kept.append(entry);
        }
        if (kept.size() != linkMap.size())
            linkMap = NameValueList(kept);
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
    // hyojicard holds an anchor letter.
    for (qsizetype k = page.anchorLineCount() - 1; k >= 0; --k) {
        const qsizetype i = page.anchorLine(k);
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


// "<BR>" or "<br>" at p (before e).
inline bool lineBreakTagAt(const char16_t* p, const char16_t* e)
{
    if (e - p < 4)
        return false;
    const quint64 v = qFromLittleEndian<quint64>(p);
    return v == fourOf("<BR>") || v == fourOf("<br>");
}

// The first of [p, e) that is "<", a comma, a blank, a double quote or a
// control character, or e; those before it are copied to `to`. Reads and
// writes up to eight characters behind e.
inline const char16_t* findCellSpecial(const char16_t* p, const char16_t* e, char16_t* to)
{
#if defined(__SSE2__)
    for (; p < e; p += 8, to += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
        const __m128i look = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('<')), _mm_cmpeq_epi16(v, _mm_set1_epi16(','))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(' ')), _mm_cmpeq_epi16(v, _mm_set1_epi16('"'))),
                         _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFFE0))), _mm_setzero_si128())));
        const unsigned mask = unsigned(_mm_movemask_epi8(look));
        if (mask != 0)
            return std::min(e, p + std::countr_zero(mask) / 2);
    }
    return e;
#else
    for (; p < e; ++p, ++to) {
        const char16_t c = *p;
        if (c == u'<' || c == u',' || c == u' ' || c == u'"' || c < 0x20)
            return p;
        *to = c;
    }
    return e;
#endif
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
        // Never longer than the line and its comma; eight more are written
        // at a time.
        if (qsizetype(text_.size()) < size_ + n + 1 + kTail)
            text_.resize(size_t(2 * (size_ + n + 1 + kTail)));
        char16_t* const begin = text_.data();
        char16_t* out = begin + size_;
        const char16_t* const s = reinterpret_cast<const char16_t*>(line.data());
        const char16_t* const e = s + n;
        const char16_t* const nul = hasNul ? s + line.indexOf(QChar(0)) : e;
        bool special = false;
        bool tags = true; // a "<" without a ">" after it ends the removal of tags
        const char16_t* p = s;
        // A line that opens with a tag (not a line break) drops it up to its
        // first ">", as no line-break tag can end before that. (A line that
        // opens with one has its first ">" right after its "R".)
        if (firstGreater > 0 && s + firstGreater < nul && s[0] == u'<'
            && !((s[firstGreater - 1] | 0x20) == u'r' && firstGreater >= 3 && lineBreakTagAt(s + firstGreater - 3, e)))
            p = s + firstGreater + 1;
        // Most cell lines end with "</TD>", a tag that goes unless the cell
        // ends with text read as such: it is looked at last.
        const bool closed = !hasNul && n >= 5 && e[-5] == u'<'
                         && (qFromLittleEndian<quint64>(e - 4) == fourOf("/TD>")
                             || qFromLittleEndian<quint64>(e - 4) == fourOf("/td>"));
        const char16_t* end = closed ? e - 5 : e;
        for (;;) {
            if (p >= end) {
                if (end == e || (p == end && tags))
                    break;
                end = e;
                continue;
            }
            // Eight at a time up to the first that is not only copied.
            const char16_t* const look = findCellSpecial(p, end, out);
            out += look - p;
            p = look;
            if (p == end)
                continue;
            const char16_t c = *p;
            if (c == u'<') {
                if (lineBreakTagAt(p, e)) {
                    commas_.append(out - begin);
                    *out++ = u',';
                    p += 4;
                    continue;
                }
                if (tags && p < nul) {
                    // The tag runs to the first ">" that does not close a
                    // line-break tag (those became value separators first).
                    const char16_t* q = p + 1;
                    for (;; ++q) {
                        q = findChar(q, nul, u'>');
                        if (q >= nul || q - s < 3 || !lineBreakTagAt(q - 3, e))
                            break;
                    }
                    if (q < nul) {
                        p = q + 1;
                        continue;
                    }
                    tags = false;
                }
            }
            ++p;
            // Commas and blanks are dropped; comma text reads the others
            // (control characters, double quotes) its own way.
            if (c == u',' || c == u' ')
                continue;
            special = special || c != u'<';
            *out++ = c;
        }
        commas_.append(out - begin);
        *out++ = u',';
        size_ = out - begin;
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

// Whether the n characters at a and b are the same.
inline bool sameText(const char16_t* a, const char16_t* b, qsizetype n)
{
    qsizetype k = 0;
    for (; k + 4 <= n; k += 4)
        if (qFromUnaligned<quint64>(a + k) != qFromUnaligned<quint64>(b + k))
            return false;
    for (; k < n; ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

// Where a value of the page's rows stands: in that field of that row.
struct PlacedValue {
    qsizetype row = -1;
    QString FetchedUsageRow::*field = nullptr;
};

// The values of a page's rows by the raw text each was made from and the
// way it was made, so that the rows share the values they repeat (cards,
// vehicles, gates, dates, amounts) and each is made once: where a value
// was first placed is noted by its text.
class ValueCache {
public:
    enum Kind : quint8 { Plain, Date, Text, Amount };

    // Where the value made that way from the text stands, or null. A place()
    // that follows is for the same text.
    const PlacedValue* find(Kind kind, QStringView text)
    {
        const qsizetype n = text.size();
        const char16_t* const p = text.utf16();
        quint64 h = quint64(n) << 8 | kind;
        if (n >= 4) {
            // The first and the last four characters.
            h ^= qFromUnaligned<quint64>(p) * 0x9E3779B97F4A7C15ull;
            h ^= qFromUnaligned<quint64>(p + n - 4) * 0xC2B2AE3D27D4EB4Full;
        } else {
            for (qsizetype k = 0; k < n; ++k)
                h = (h ^ p[k]) * 0x100000001B3ull;
        }
        hash_ = quint32(h >> 32) ^ quint32(h);
        for (quint32 at = hash_ & mask_;; at = (at + 1) & mask_) {
            const Slot& s = slots_[at];
            if (s.size < 0) {
                free_ = at;
                return nullptr;
            }
            if (s.hash == hash_ && s.kind == kind && s.size == n && sameText(p, keys_.data() + s.key, n))
                return &s.where;
        }
    }

    // Notes where the value of the text that find() did not find stands.
    void place(Kind kind, QStringView text, PlacedValue where)
    {
        if (2 * (count_ + 1) > qsizetype(slots_.size())) {
            grow();
            for (free_ = hash_ & mask_; slots_[free_].size >= 0; free_ = (free_ + 1) & mask_) {
            }
        }
        Slot& s = slots_[free_];
        s.hash = hash_;
        s.kind = kind;
        s.size = text.size();
        s.key = qsizetype(keys_.size());
        keys_.insert(keys_.end(), text.utf16(), text.utf16() + text.size());
        s.where = where;
        ++count_;
    }

private:
    struct Slot {
        quint32 hash = 0;
        Kind kind = Plain;
        qsizetype size = -1; // -1: free
        qsizetype key = 0;   // where its text is in keys_
        PlacedValue where;
    };

    void grow()
    {
        std::vector<Slot> old(2 * slots_.size());
        old.swap(slots_);
        mask_ = quint32(slots_.size() - 1);
        for (const Slot& s : old) {
            if (s.size < 0)
                continue;
            quint32 at = s.hash & mask_;
            while (slots_[at].size >= 0)
                at = (at + 1) & mask_;
            slots_[at] = s;
        }
    }

    std::vector<Slot> slots_ = std::vector<Slot>(256);
    quint32 mask_ = 255;
    qsizetype count_ = 0;
    std::vector<char16_t> keys_ = [] {
        std::vector<char16_t> k;
        k.reserve(4096);
        return k;
    }();
    quint32 hash_ = 0; // of the text of the last find()
    quint32 free_ = 0; // where it was not found
};

// The raw text a field was last made from and the row that holds the value:
// the rows of a statement repeat most values from one row to the next.
class LastValue {
public:
    // The value was made from that text (not empty: an empty text may be
    // null or not).
    bool isFrom(QStringView raw) const
    {
        return raw.size() == size_ && size_ > 0 && sameText(raw.utf16(), raw_, size_);
    }
    void note(QStringView raw, qsizetype row)
    {
        if (raw.size() > kLongest) {
            size_ = -1;
            return;
        }
        std::copy(raw.utf16(), raw.utf16() + raw.size(), raw_);
        size_ = raw.size();
        row_ = row;
    }
    qsizetype row() const { return row_; }

private:
    static constexpr qsizetype kLongest = 32;
    char16_t raw_[kLongest];
    qsizetype size_ = -1;
    qsizetype row_ = -1;
};

// Every time NormalizeTimeInput gives, " 0:00" to "24:59", each followed by
// a NUL as a string's data is.
struct TimeTexts {
    char16_t text[25 * 60][6] = {};
    constexpr TimeTexts()
    {
        for (int h = 0; h < 25; ++h)
            for (int m = 0; m < 60; ++m) {
                char16_t* t = text[h * 60 + m];
                t[0] = h < 10 ? u' ' : char16_t(u'0' + h / 10);
                t[1] = char16_t(u'0' + h % 10);
                t[2] = u':';
                t[3] = char16_t(u'0' + m / 10);
                t[4] = char16_t(u'0' + m % 10);
            }
    }
};
constexpr TimeTexts kTimes;

// The values of the raw fields made into the fields of the last row, shared
// with the rows before where they came before. The values of a special
// record (see RawFields) are made afresh and shared with none.
class RowValues {
public:
    enum Field { ExitDate, EntryDate, ExitTime, EntryTime, EntryGate, ExitGate, Explanation, Remark,
                 Paid, Before, Discount, Vehicle, Class, Card, kFields };

    RowValues(const NameValueList& cardMap, FetchedUsageRows& rows)
        : cardMap_(cardMap), rows_(rows), thisYear_(Clock::Today().year())
    {
    }

    // The values that follow go to the last row.
    void startRow()
    {
        rowIndex_ = rows_.size() - 1;
        row_ = &rows_.last();
    }

    // A value kept as the page has it.
    void plain(Field field, QStringView raw, bool special)
    {
        if (raw.isEmpty() && !special) {
            row_->*kMember[field] = emptyOrNull(raw);
            return;
        }
        place(field, ValueCache::Plain, raw, special, [](QStringView v) { return v.toString(); });
    }

    // A raw date field as "yyyy/mm/dd"; false when it is no valid date (the
    // text is then kept as it was).
    bool date(Field field, QStringView raw, bool special)
    {
        QString& to = row_->*kMember[field];
        LastValue& last = last_[field];
        const qsizetype row = rowIndex_;
        if (!special && last.isFrom(raw)) {
            to = QString(rows_.constData()[last.row()].*kMember[field]);
            return true;
        }
        if (raw.size() == 10) {
            if (const PlacedValue* placed = special ? nullptr : cache_.find(ValueCache::Date, raw)) {
                to = QString(rows_.constData()[placed->row].*placed->field);
                last.note(raw, row);
                return true;
            }
            if (plainDate(raw)) {
                to = raw.toString();
                if (!special) {
                    cache_.place(ValueCache::Date, raw, {row, kMember[field]});
                    last.note(raw, row);
                }
                return true;
            }
        }
        QString d = raw.toString();
        const bool ok = !d.isEmpty() && NormalizeDateInput(d);
        to = ok ? d : raw.toString();
        return ok;
    }

    // A plain time is one of the day's: its text comes from a table made
    // once, which every row shares without copying.
    void time(Field field, QStringView raw)
    {
        QString& to = row_->*kMember[field];
        if (const char16_t* t = plainTime(raw)) {
            to = QString::fromRawData(reinterpret_cast<const QChar*>(t), 5);
        } else {
            to = raw.toString();
            if (to.isEmpty() || !NormalizeTimeInput(to))
                to = raw.toString();
        }
    }

    // ZenToHan, then TrimRightZen.
    void text(Field field, QStringView raw, bool special)
    {
        if (raw.isEmpty() && !special) {
            row_->*kMember[field] = emptyOrNull(raw);
            return;
        }
        if (special) {
            row_->*kMember[field] = TrimRightZen(ZenToHan(raw.toString()));
            return;
        }
        place(field, ValueCache::Text, raw, false, [](QStringView v) {
            // No blanks or control characters here: TrimRightZen only
            // drops trailing full-width blanks.
            const std::bitset<0x10000>& zen = zenHanDomain();
            if (std::none_of(v.begin(), v.end(), [&](QChar c) { return zen.test(c.unicode()); })) {
                while (v.endsWith(QChar(0x3000)))
                    v.chop(1);
                return v.toString();
            }
            QString t = ZenToHan(v.toString());
            while (t.endsWith(QChar(0x3000)))
                t.chop(1);
            // A full-width double quote became a plain one.
            return noQuotes(t);
        });
    }

    // KeepNumeric, read as an integer (0 when it is none), in decimal.
    void amount(Field field, QStringView raw, bool special)
    {
        place(field, ValueCache::Amount, raw, special, decimal);
    }

    // The card number behind a label of the card map, else the label.
    void card(QStringView label, bool special)
    {
        if (cardMap_.isEmpty()) {
            plain(Card, label, special);
            return;
        }
        if (!looked_ || label != lastLabel_) {
            looked_ = true;
            lastLabel_ = label.toString();
            lastCard_ = cardOf(lastLabel_);
        }
        row_->cardNo = QString(lastCard_);
    }

private:
    static constexpr QString FetchedUsageRow::*kMember[kFields] = {
        &FetchedUsageRow::exitDate,  &FetchedUsageRow::entryDate,       &FetchedUsageRow::exitTime,
        &FetchedUsageRow::entryTime, &FetchedUsageRow::entryGate,       &FetchedUsageRow::exitGate,
        &FetchedUsageRow::noteExplanation, &FetchedUsageRow::remark,    &FetchedUsageRow::tollPaid,
        &FetchedUsageRow::tollBeforeDiscount, &FetchedUsageRow::etcDiscount, &FetchedUsageRow::vehicleNo,
        &FetchedUsageRow::classCode, &FetchedUsageRow::cardNo,
    };

    // The field set to make(raw), or to the same value where a row before
    // has it: the last row first for the fields that mostly stay the same
    // from row to row (kept for them), then any.
    template <class Make>
    void place(Field field, ValueCache::Kind kind, QStringView raw, bool special, Make make)
    {
        QString& to = row_->*kMember[field];
        if (special || raw.isEmpty()) {
            to = make(raw);
            return;
        }
        constexpr unsigned kLastKept = 1u << Vehicle | 1u << Class | 1u << Card;
        LastValue& last = last_[field];
        const bool keepLast = kLastKept >> field & 1;
        if (keepLast && last.isFrom(raw)) {
            to = QString(rows_.constData()[last.row()].*kMember[field]);
            return;
        }
        if (const PlacedValue* placed = cache_.find(kind, raw)) {
            to = QString(rows_.constData()[placed->row].*placed->field);
        } else {
            to = make(raw);
            cache_.place(kind, raw, {rowIndex_, kMember[field]});
        }
        if (keepLast)
            last.note(raw, rowIndex_);
    }

    // The card number of the card map behind the label, else the label. A
    // page names a few cards, each in many rows: they are looked up once.
    QString cardOf(const QString& label)
    {
        if (!label.isEmpty())
            for (const auto& [known, card] : cards_)
                if (known == label)
                    return card;
        const int i = cardMap_.indexOfName(label);
        // A card number of the card map may hold a double quote.
        QString card = i < 0 ? label : noQuotes(cardMap_.valueAt(i));
        if (!label.isEmpty())
            cards_.append({label, card});
        return card;
    }

    // An empty text as a string: null when it is null. Most remarks are
    // empty; the empty string is shared without a count.
    static QString emptyOrNull(QStringView raw)
    {
        static const QString empty(reinterpret_cast<const QChar*>(u""), 0);
        return raw.isNull() ? QString() : empty;
    }

    static QString decimal(QStringView raw)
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

    // "h:mm" or "hh:mm" of a valid time: its text in NormalizeTimeInput's
    // form, or null.
    static const char16_t* plainTime(QStringView t)
    {
        const qsizetype n = t.size();
        if ((n != 4 && n != 5) || t[n - 3] != u':')
            return nullptr;
        int h = 0, m = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (i == n - 3)
                continue;
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return nullptr;
            (i < n - 3 ? h : m) = (i < n - 3 ? h : m) * 10 + (c - u'0');
        }
        if (h > 24 || m > 59)
            return nullptr;
        return kTimes.text[h * 60 + m];
    }

    const NameValueList& cardMap_;
    FetchedUsageRows& rows_;
    FetchedUsageRow* row_ = nullptr; // the last row
    qsizetype rowIndex_ = -1;
    const int thisYear_;
    bool looked_ = false;
    QString lastLabel_, lastCard_;
    QList<std::pair<QString, QString>> cards_; // label, card number
    ValueCache cache_;
    LastValue last_[kFields];
};

} // namespace

void ParseStatementRows(const PageReading& page, PageParseState& st)
{
    using W = PageReading::Word;
    st.PageRows.clear();
    st.StatementComplete = false;

    const bool shortLayout = st.SearchMode == QLatin1String("C");
    QStringList records;    // the raw records, for the debug dump
    qsizetype recordCount = 0;
    RawRecord record;       // the cells pending
    FetchedUsageRows rows;
    rows.reserve(128);
    RowValues values(st.CardMap, rows);
    // Whether the page arrived whole: a browser closes the elements of a
    // document cut off on the way, so only what follows the statement
    // table (its closing tag, then anything of the page's own: a tag that
    // opens an element, or text) shows that it ended where the service
    // ended it.
    bool notice = false;
    bool tableClosed = false;
    bool contentAfterTable = false;
    for (qsizetype i = 0; i < page.lineCount(); ++i) {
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
        const bool special = f.special();
        using V = RowValues;
        rows.emplaceBack();
        values.startRow();
        // Only a row with a valid exit date is made.
        if (!values.date(V::ExitDate, f[4], special)) {
            rows.removeLast();
        } else {
            values.plain(V::Vehicle, f[14], special);
            values.card(f[15], special);
            values.time(V::ExitTime, f[5]);
            values.text(V::EntryGate, f[3], special);
            values.text(V::ExitGate, f[6], special);
            values.amount(V::Paid, f[9], special);
            values.plain(V::Class, f[13], special);
            FetchedUsageRow& row = rows.last();
            int code = 0;
            if (readInt32(f[13], &code))
                row.className = VehicleClassName(code);
            values.date(V::EntryDate, f[1], special);
            values.time(V::EntryTime, f[2]);
            values.amount(V::Before, f[7], special);
            values.amount(V::Discount, f[8], special);
            values.text(V::Explanation, f[17], special);
            values.text(V::Remark, f[16], special);
            // A double quote of the page reads as "~", as the program's CSV
            // form has it.
            if (special)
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
