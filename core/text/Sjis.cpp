/*
 * Converts text to and from Windows-31J and measures, cuts and pads it in those bytes. A table of
 * every BMP unit's code, built once from Qt's converter on first use, drives encoding and every
 * width, so SjisEncode, SjisByteLen and the cutting helpers agree on one byte, two bytes, or "?"
 * for what the code page lacks. Decoding copies ASCII bytes directly and hands runs of whole
 * high-byte characters to the converter. charAt counts a surrogate pair as one byte, the single
 * "?" SjisEncode writes for it.
 */
#include "core/text/Sjis.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <array>
#include <memory>

namespace {

constexpr quint16 kNone = 0xFFFF;

// Every BMP character's Windows-31J code (one or two bytes), kNone when the
// code page cannot hold it. Built once from the converter so that duplicate
// codes (NEC and IBM extensions) are chosen exactly as the converter does.
struct EncodeTable {
    std::array<quint16, 0x10000> code{};
    EncodeTable()
    {
        code.fill(kNone);
        QStringEncoder probe("windows-31j");
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QChar ch(static_cast<char16_t>(c));
            QStringEncoder enc("windows-31j");
            const QByteArray b = enc.encode(QStringView(&ch, 1));
            if (enc.hasError())
                continue;
            if (b.size() == 1) {
                code[c] = static_cast<unsigned char>(b[0]);
            } else if (b.size() == 2) {
                // Lead byte high: bytes 0x82 0xA0 give 0x82A0, which SjisEncode splits back with v
                // >> 8 and v & 0xFF.
                const quint16 v = quint16((static_cast<unsigned char>(b[0]) << 8)
                                          | static_cast<unsigned char>(b[1]));
                if (v != 0xFCFC) // the converter's substitution: not held
                    code[c] = v;
            }
        }
        Q_UNUSED(probe);
    }
};

const EncodeTable& table()
{
    // Initialized once on the first call, even with concurrent callers; the 64K two-byte entries
    // live on the heap.
    static const auto t = std::make_unique<EncodeTable>();
    return *t;
}

} // namespace

bool SjisCanEncode(char16_t c)
{
    return table().code[c] != kNone;
}

int SjisCharWidth(char16_t c)
{
    // A unit with no code counts 1 because SjisEncode writes it as "?"; single-byte codes above
    // 0x7F count 1, double-byte codes 2.
    if (c < 0x80)
        return 1;
    const quint16 v = table().code[c];
    return (v == kNone || v < 0x100) ? 1 : 2;
}

QByteArray SjisEncode(const QString& s)
{
    const auto& t = table();
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        const quint16 v = t.code[c];
        if (v == kNone) {
            // A surrogate pair is one character: one "?" for the pair.
            if (ch.isLowSurrogate() && !out.isEmpty() && out.endsWith('?'))
                continue;
            out.append('?');
        } else if (v < 0x100) {
            out.append(char(v));
        } else {
            out.append(char(v >> 8));
            out.append(char(v & 0xFF));
        }
    }
    return out;
}

namespace {
// The second byte of a double-byte code.
bool IsTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
} // namespace

QString SjisDecode(const char* b, qsizetype n)
{
    // Bytes below 0x80 read as the same codes, as SjisEncode writes them:
    // the converter would swap 0x1A, 0x1C and 0x7F. The rest goes through
    // the converter a run of whole characters at a time, and its stand-in
    // for bytes that form no character (SUB) becomes U+FFFD.
    const auto* u = reinterpret_cast<const unsigned char*>(b);
    // One decoder serves every run; since each run ends on a whole character, no partial byte is
    // left pending between calls.
    QStringDecoder dec("windows-31j");
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        if (u[i] < 0x80) {
            out.append(QChar(char16_t(u[i++])));
            continue;
        }
        qsizetype end = i;
        // A non-lead high byte takes one byte, a lead byte followed by a trail byte takes two (the
        // trail may be below 0x80); a lead byte with no valid trail ends the run.
        while (end < n && u[end] >= 0x80) {
            if (!SjisIsLeadByte(u[end]))
                ++end;
            else if (end + 1 < n && IsTrailByte(u[end + 1]))
                end += 2;
            else
                break;
        }
        // Example: 0x81 0x20 stops the run at once, 0x81 becomes U+FFFD and 0x20 is read next as a
        // space.
        if (end == i) { // a lead byte without its second byte
            out.append(QChar::ReplacementCharacter);
            ++i;
            continue;
        }
        const qsizetype from = out.size();
        out += dec.decode(QByteArrayView(b + i, end - i));
        // Only the characters this run added are scanned, so a 0x1A byte copied earlier on the
        // ASCII path stays 0x1A.
        for (qsizetype k = from; k < out.size(); ++k)
            if (out[k] == QChar(0x1A))
                out[k] = QChar::ReplacementCharacter;
        i = end;
    }
    return out;
}

QString SjisDecode(const QByteArray& b)
{
    return SjisDecode(b.constData(), b.size());
}

int SjisByteLen(const QString& s)
{
    int n = 0;
    for (QChar ch : s) {
        if (ch.isLowSurrogate())
            continue;
        n += SjisCharWidth(ch.unicode());
    }
    return n;
}

QString SjisRepresentable(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        // A lone surrogate falls to the next branch, where SjisCanEncode fails, so it gives "?" as
        // well.
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.append(QLatin1Char('?'));
            ++i;
        } else if (ch.unicode() >= 0x80 && !SjisCanEncode(ch.unicode())) {
            out.append(QLatin1Char('?'));
        } else {
            out.append(ch);
        }
    }
    return out;
}

namespace {
// Width of the character starting at index i and the UTF-16 units it takes.
inline int charAt(const QString& s, qsizetype i, int* units)
{
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        *units = 2;
        return 1;
    }
    *units = 1;
    return SjisCharWidth(s[i].unicode());
}
} // namespace

qsizetype SjisIndexOfByte(const QString& s, int byteOffset)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        int units;
        const int w = charAt(s, i, &units);
        // Example for "aあb" (widths 1, 2, 1): offsets 1 and 2 give index 1, offset 3 gives 2.
        if (bytes + w > byteOffset)
            return i;
        bytes += w;
        i += units;
    }
    return s.size();
}

int SjisByteOffset(const QString& s, qsizetype index)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < index && i < s.size()) {
        int units;
        bytes += charAt(s, i, &units);
        i += units;
    }
    return bytes;
}

QString SjisLeft(const QString& s, int nBytes)
{
    if (nBytes <= 0)
        return QString();
    int bytes = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        int units;
        const int w = charAt(s, i, &units);
        // Example: "aあ" with nBytes 2 gives "a", since あ would need bytes 2 and 3.
        if (bytes + w > nBytes)
            break;
        bytes += w;
        i += units;
    }
    return s.left(i);
}

QString SjisRight(const QString& s, int nBytes)
{
    if (nBytes <= 0)
        return QString();
    const int total = SjisByteLen(s);
    if (total <= nBytes)
        return s;
    // Skip whole characters until the rest fits.
    int skip = total - nBytes;
    qsizetype i = 0;
    // skip goes below zero when a double-byte character straddles the cut: "あb" with nBytes 2
    // drops あ and returns "b", one byte, which SjisFitRight pads back to 2.
    while (i < s.size() && skip > 0) {
        int units;
        skip -= charAt(s, i, &units);
        i += units;
    }
    return s.mid(i);
}

QString SjisMid(const QString& s, int fromByte, int nBytes)
{
    QString out;
    int bytes = 0;
    qsizetype i = 0;
    // A character is kept when its first byte falls in range, so "aあ" from 0 with nBytes 2 returns
    // both characters, 3 bytes.
    while (i < s.size() && bytes < fromByte + nBytes) {
        int units;
        const int w = charAt(s, i, &units);
        if (bytes >= fromByte)
            out += s.mid(i, units);
        bytes += w;
        i += units;
    }
    return out;
}

QString SjisPadLeft(const QString& s, int width, QChar fill)
{
    const int n = SjisByteLen(s);
    if (n >= width)
        return s;
    return QString(width - n, fill) + s;
}

QString SjisPadRight(const QString& s, int width, QChar fill)
{
    const int n = SjisByteLen(s);
    if (n >= width)
        return s;
    return s + QString(width - n, fill);
}

QString SjisFitRight(const QString& s, int width, QChar fill)
{
    if (width <= 0)
        return QString();
    // Cut first, then pad: the fill makes up the byte lost when a straddling double-byte character
    // was dropped.
    return SjisPadLeft(SjisRight(s, width), width, fill);
}

QString SjisFitLeft(const QString& s, int width, QChar fill)
{
    if (width <= 0)
        return QString();
    return SjisPadRight(SjisLeft(s, width), width, fill);
}

QByteArray SjisLinesToFile(const QStringList& lines, bool finalLineEnd)
{
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += SjisEncode(lines[i]);
        // Without finalLineEnd only the last line's CR LF is left out; an empty list gives an
        // empty file.
        if (finalLineEnd || i + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

QStringList SjisFileToLines(const QByteArray& file)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = file.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = file[i];
        if (c == '\r' || c == '\n') {
            lines << SjisDecode(file.constData() + start, i - start);
            // CR LF counts as one break; "\n\r" is two, the second ending an empty line.
            if (c == '\r' && i + 1 < n && file[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // A break at the very end leaves start == n, so no empty last line is added.
    if (start < n)
        lines << SjisDecode(file.constData() + start, n - start);
    return lines;
}
