/*
 * Reads and writes the program's INI file. The file is kept line by line as raw bytes with each
 * line's own line end, so unchanged lines are written back exactly as they were. Each line is
 * decoded as Shift-JIS only to classify it as a section header, a key or anything else. Every
 * public call loads the whole file and matches section and key names after trimming and ASCII
 * upper-casing. A write edits the loaded lines and replaces the file atomically, and only when
 * something changed. Reads that give the default try the key once more with "-" and "_" swapped.
 */
#include "core/settings/Ini.h"

#include "core/base/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace {

// Values longer than this are cut when read, on a Shift-JIS character boundary.
constexpr int kMaxValueBytes = 2047;

QString& baseNameOverride()
{
    // Empty means the executable's own base name is used.
    static QString name;
    return name;
}

inline bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    // Only these four characters count as blanks; line-end characters never reach here because
    // lines are split first.
    return u == ' ' || u == '\t' || u == '\v' || u == '\f';
}

QString trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

// One line of the file as it stands, with its own line end.
struct Line {
    enum Kind { Other, Section, Key };
    QByteArray raw;  // without the line end
    QByteArray term; // "\r\n", "\n", "\r" or "" (last line)
    Kind kind = Other;
    QString name;    // section or key name, trimmed, ASCII upper-cased
    QString value;   // key lines: the text after the first "="
};

struct IniFile {
    std::vector<Line> lines;
};

void classify(Line& line)
{
    const QString text = SjisDecode(line.raw);
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    // A header needs "[" as its first non-blank character and a "]" somewhere after it. A "[abc"
    // line without "]" goes on to be tested as a key line.
    if (i < text.size() && text[i] == QLatin1Char('[')) {
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (close > i) {
            line.kind = Line::Section;
            line.name = UpperAscii(trimBlanks(QStringView(text).mid(i + 1, close - i - 1)));
            return;
        }
    }
    // Only a ";" at the start marks a comment; a ";" later on a key line stays part of the value.
    if (i < text.size() && text[i] == QLatin1Char(';'))
        return; // comment
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    line.kind = Line::Key;
    line.name = UpperAscii(trimBlanks(QStringView(text).left(eq)));
    // The raw value keeps its blanks and quotes; readValue trims it when it is read.
    line.value = text.mid(eq + 1);
}

IniFile parse(const QByteArray& bytes)
{
    IniFile f;
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            Line l;
            l.raw = bytes.mid(start, i - start);
            // "\r\n" counts as one line end. "a\r\nb" gives "a" with "\r\n" and "b" with an empty
            // end. A trailing line end does not create an extra empty line.
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
                l.term = "\r\n";
                ++i;
            } else {
                l.term = QByteArray(1, c);
            }
            f.lines.push_back(std::move(l));
            start = i + 1;
        }
        ++i;
    }
    if (start < n) {
        Line l;
        l.raw = bytes.mid(start);
        f.lines.push_back(std::move(l));
    }
    for (Line& l : f.lines)
        classify(l);
    return f;
}

IniFile load(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so reads give their defaults and a write
    // creates the file from nothing.
    if (!file.open(QIODevice::ReadOnly))
        return IniFile();
    return parse(file.readAll());
}

QByteArray serialise(const IniFile& f)
{
    QByteArray out;
    for (const Line& l : f.lines) {
        out += l.raw;
        out += l.term;
    }
    return out;
}

void save(const QString& path, const IniFile& f)
{
    // The error text names the path when the atomic write fails.
    WriteFileAtomically(path, serialise(f), QStringLiteral("%1 に書き込めません").arg(path));
}

// The first section named `upperName` at or after line `from`: its header
// line and the end of its lines (the next header or the end of the file);
// header is -1 when there is none.
struct Range {
    qsizetype header = -1;
    qsizetype end = -1;
};

Range findSection(const IniFile& f, const QString& upperName, qsizetype from = 0)
{
    Range r;
    const qsizetype n = qsizetype(f.lines.size());
    for (qsizetype i = from; i < n; ++i) {
        if (f.lines[i].kind == Line::Section && f.lines[i].name == upperName) {
            r.header = i;
            // The section runs to the next header of any name. A later section with the same name
            // is found only by searching again from after this one.
            r.end = n;
            for (qsizetype j = i + 1; j < n; ++j) {
                if (f.lines[j].kind == Line::Section) {
                    r.end = j;
                    break;
                }
            }
            return r;
        }
    }
    return r;
}

qsizetype findKey(const IniFile& f, const Range& r, const QString& upperKey)
{
    if (r.header < 0)
        return -1;
    // Only the first matching key in the section is found, matching the first value a read sees.
    for (qsizetype i = r.header + 1; i < r.end; ++i)
        if (f.lines[i].kind == Line::Key && f.lines[i].name == upperKey)
            return i;
    return -1;
}

// The value as read: trimmed, without enclosing quotes, at most 2,047 bytes.
QString readValue(const QString& raw)
{
    QString v = trimBlanks(raw);
    if (v.size() >= 2) {
        const QChar q = v.front();
        // Quotes are stripped once, only when the same quote character both opens and closes:
        // "\"abc\"" gives abc, but "'abc\"" is kept whole.
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
            v = v.mid(1, v.size() - 2);
    }
    return SjisLeft(v, kMaxValueBytes);
}

std::optional<QString> lookup(const IniFile& f, const QString& section, const QString& key)
{
    // Names are trimmed and upper-cased just as classify stored them, which is what makes the
    // match ignore ASCII case.
    const Range r = findSection(f, UpperAscii(trimBlanks(section)));
    const qsizetype k = findKey(f, r, UpperAscii(trimBlanks(key)));
    if (k < 0)
        return std::nullopt;
    return readValue(f.lines[k].value);
}

// The other form of a key: "-" made "_" when it holds a "-", else "_" made
// "-" when it holds a "_", else none.
std::optional<QString> otherForm(const QString& key)
{
    // Only one direction is tried: "A-B_C" becomes "A_B_C", never "A-B-C".
    if (key.contains(QLatin1Char('-'))) {
        QString k = key;
        return k.replace(QLatin1Char('-'), QLatin1Char('_'));
    }
    if (key.contains(QLatin1Char('_'))) {
        QString k = key;
        return k.replace(QLatin1Char('_'), QLatin1Char('-'));
    }
    return std::nullopt;
}

QString readString(const IniFile& f, const QString& section, const QString& key, const QString& def)
{
    return lookup(f, section, key).value_or(def);
}

int readInteger(const IniFile& f, const QString& section, const QString& key, int def)
{
    const std::optional<QString> v = lookup(f, section, key);
    int n;
    // A value that is not a valid integer reads as the default, the same as a missing key.
    if (v && IniParseInteger(*v, &n))
        return n;
    return def;
}

// The text written for a value: up to its first line break.
QByteArray valueBytes(const QString& value)
{
    qsizetype cut = value.size();
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A value is cut at its first line break, so a written value can never add lines: "a\nb"
        // is stored as "a".
        if (value[i] == QLatin1Char('\r') || value[i] == QLatin1Char('\n')) {
            cut = i;
            break;
        }
    }
    return SjisEncode(value.left(cut));
}

Line newLine(const QByteArray& raw)
{
    Line l;
    l.raw = raw;
    l.term = "\r\n";
    // New lines are classified straight away, so later calls in the same writeValues batch find
    // them.
    classify(l);
    return l;
}

// Inserts lines at position `at`, giving the line before them a line end
// when it has none.
void insertLines(IniFile& f, qsizetype at, const std::vector<Line>& add)
{
    // Without this, the inserted text would be joined onto a last line that had no line end.
    if (at > 0 && f.lines[at - 1].term.isEmpty())
        f.lines[at - 1].term = "\r\n";
    f.lines.insert(f.lines.begin() + at, add.begin(), add.end());
}

// Sets one value in the loaded file; false when it was there already.
bool applyValue(IniFile& f, const QString& section, const QString& key, const QString& value)
{
    const QByteArray v = valueBytes(value);
    const Range r = findSection(f, UpperAscii(trimBlanks(section)));
    const qsizetype k = findKey(f, r, UpperAscii(trimBlanks(key)));
    if (k >= 0) {
        // Keep the line up to the value: the key as it stands, "=" and the
        // blanks after it.
        Line& l = f.lines[k];
        // The byte comparison below sees only what follows "=" and its blanks. An identical value
        // reports no change, and the file is then not rewritten.
        qsizetype p = l.raw.indexOf('=') + 1;
        while (p < l.raw.size() && (l.raw[p] == ' ' || l.raw[p] == '\t'))
            ++p;
        if (l.raw.mid(p) == v)
            return false;
        l.raw = l.raw.left(p) + v;
        // The value is derived from the first "=" again, as classify does, so it stays consistent
        // with a fresh parse.
        l.value = SjisDecode(l.raw.mid(l.raw.indexOf('=') + 1));
    } else if (r.header >= 0) {
        qsizetype at = r.header + 1;
        // A new key goes after the section's last key line, or right after the header when it has
        // none. Comments and blank lines that end the section stay after it.
        for (qsizetype i = r.header + 1; i < r.end; ++i)
            if (f.lines[i].kind == Line::Key)
                at = i + 1;
        insertLines(f, at, {newLine(SjisEncode(key) + '=' + v)});
    } else {
        // A missing section is appended at the end of the file, with the section and key names as
        // the caller wrote them.
        insertLines(f, qsizetype(f.lines.size()),
                    {newLine('[' + SjisEncode(section) + ']'),
                     newLine(SjisEncode(key) + '=' + v)});
    }
    return true;
}

// The file is replaced only when a value changed: every write is a whole,
// flushed replacement, so unchanged settings cost nothing.
void writeValues(const QString& section, const QList<QPair<QString, QString>>& values, const QString& folder)
{
    const QString path = ProgramIniPath(folder);
    IniFile f = load(path);
    bool changed = false;
    for (const auto& [key, value] : values)
        changed = applyValue(f, section, key, value) || changed;
    if (changed)
        save(path, f);
}

void writeValue(const QString& section, const QString& key, const QString& value,
                const QString& folder)
{
    writeValues(section, {{key, value}}, folder);
}

} // namespace

void SetProgramIniBaseName(const QString& baseName)
{
    baseNameOverride() = baseName;
}

QString ProgramIniPath(const QString& folder)
{
    QString dir = folder;
    // A folder that is empty or not an existing directory falls back to the executable's
    // directory. Folder D with base name B gives "D/B.ini".
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QCoreApplication::applicationDirPath();
    QString base = baseNameOverride();
    if (base.isEmpty())
        base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + base + QStringLiteral(".ini");
}

bool IniParseInteger(const QString& text, int* value)
{
    const qsizetype n = text.size();
    // The hexadecimal form needs at least one digit after "0x". A bare "0x" takes the decimal path
    // and fails at the "x".
    if (n > 2 && text[0] == QLatin1Char('0')
        && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
        quint64 v = 0;
        for (qsizetype i = 2; i < n; ++i) {
            const char16_t c = text[i].unicode();
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            v = v * 16 + quint64(digit);
            // Up to 32 bits are accepted and read as signed, so "0xFFFFFFFF" gives -1.
            if (v > 0xFFFFFFFFull)
                return false;
        }
        *value = int(quint32(v));
        return true;
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // A bare sign, or empty text, is not a number.
    if (i >= n)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // The loop allows up to 2147483648 so that "-2147483648" parses; the check after the sign
        // rejects that size when it is positive. Blanks anywhere fail the parse, and *VALUE is
        // left untouched on failure.
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return false;
    *value = int(v);
    return true;
}

QString IniReadString(const QString& section, const QString& key, const QString& def,
                      const QString& folder)
{
    const IniFile f = load(ProgramIniPath(folder));
    const QString v = readString(f, section, key, def);
    // A stored value equal to the default also triggers the second lookup: key "A-B" missing or
    // holding the default reads "A_B".
    if (v != def)
        return v;
    const std::optional<QString> other = otherForm(key);
    return other ? readString(f, section, *other, def) : v;
}

int IniReadInteger(const QString& section, const QString& key, int def, const QString& folder)
{
    const IniFile f = load(ProgramIniPath(folder));
    const int v = readInteger(f, section, key, def);
    if (v != def)
        return v;
    const std::optional<QString> other = otherForm(key);
    return other ? readInteger(f, section, *other, def) : v;
}

bool IniReadBool(const QString& section, const QString& key, bool def, const QString& folder)
{
    const IniFile f = load(ProgramIniPath(folder));
    // Any non-zero integer reads as true; text that is not a number gives the default.
    const bool v = readInteger(f, section, key, def ? 1 : 0) != 0;
    if (v != def)
        return v;
    const std::optional<QString> other = otherForm(key);
    return other ? readInteger(f, section, *other, def ? 1 : 0) != 0 : v;
}

void IniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& folder)
{
    writeValue(section, key, value, folder);
}

void IniWriteInteger(const QString& section, const QString& key, int value, const QString& folder)
{
    writeValue(section, key, QString::number(value), folder);
}

void IniWriteBool(const QString& section, const QString& key, bool value, const QString& folder)
{
    writeValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), folder);
}

void IniWriteStrings(const QString& section, const QList<QPair<QString, QString>>& values, const QString& folder)
{
    writeValues(section, values, folder);
}

void IniEraseSection(const QString& section, const QString& folder)
{
    const QString path = ProgramIniPath(folder);
    IniFile f = load(path);
    const QString name = UpperAscii(trimBlanks(section));
    bool changed = false;
    // Every section with this name is removed, from its header up to the next header, comments
    // included. The search restarts at the same index because the following lines have moved up.
    for (Range r = findSection(f, name); r.header >= 0; r = findSection(f, name, r.header)) {
        f.lines.erase(f.lines.begin() + r.header, f.lines.begin() + r.end);
        changed = true;
    }
    if (changed)
        save(path, f);
}

void IniDeleteKey(const QString& section, const QString& key, const QString& folder)
{
    const QString path = ProgramIniPath(folder);
    IniFile f = load(path);
    const QString name = UpperAscii(trimBlanks(section));
    const QString upperKey = UpperAscii(trimBlanks(key));
    bool changed = false;
    for (Range r = findSection(f, name); r.header >= 0; r = findSection(f, name, r.end)) {
        // Going backward keeps the indices not yet visited valid while lines are erased. Lowering
        // r.end makes the next search start right after this section's new end.
        for (qsizetype i = r.end - 1; i > r.header; --i) {
            if (f.lines[i].kind == Line::Key && f.lines[i].name == upperKey) {
                f.lines.erase(f.lines.begin() + i);
                --r.end;
                changed = true;
            }
        }
    }
    if (changed)
        save(path, f);
}
