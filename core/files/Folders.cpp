/*
 * Folder utilities built on QDir and QFileInfo: choosing a data folder from a fallback chain,
 * listing the files that match a mask under a folder tree, and turning a browser colour setting
 * into a colour value. ListFilesRecursive first collects every folder that is not a symbolic link,
 * breadth-first. It then enumerates each folder a second time and filters the files through
 * NormaliseFileMask and FileMaskMatches. The wildcard work itself is done by globMatch.
 * BrowserColorToColor relies on strToInt, which throws ConversionError on any malformed part.
 */
#include "core/files/Folders.h"

#include "core/base/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <deque>

namespace {

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// A candidate of the chain: the folder exists or can be made.
bool usableOrCreated(const QString& folder)
{
    if (isFolder(folder))
        return true;
    QDir().mkpath(folder); // errors ignored: the test below decides
    return isFolder(folder);
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

inline char16_t foldAscii(char16_t c)
{
    // Only a-z are folded, so non-ASCII letters must match exactly.
    return (c >= 'a' && c <= 'z') ? char16_t(c - 'a' + 'A') : c;
}

// "*" and "?" wildcard match, ASCII case ignored.
bool globMatch(QStringView pattern, QStringView name)
{
    // Greedy matching with one backtrack point: starP and starN remember the last star and where
    // in the name it began; on a mismatch the star absorbs one more character. Example: "*.TXT"
    // against "a.b.txt" first matches "." at index 1, fails at "b", retries from index 2 and 3,
    // and succeeds from the "." at 3.
    qsizetype p = 0, n = 0;
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size()
                   && (pattern[p] == QLatin1Char('?')
                       || foldAscii(pattern[p].unicode()) == foldAscii(name[n].unicode()))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// The entries of one folder by name, hidden and system ones included; false
// when the folder cannot be read.
bool enumerate(const QString& folder, QFileInfoList* entries)
{
    const QFileInfo info(folder);
    // A directory must be both readable and executable to be listed; any failure here makes the
    // caller set its error flag.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    QDir dir(folder);
    if (!dir.exists())
        return false;
    *entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                     | QDir::NoDotAndDotDot,
                                 QDir::Name);
    return true;
}

// Strict decimal integer: leading blanks, an optional
// sign, digits and nothing after them, within 32 bits.
int strToInt(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Only spaces count as leading blanks; a tab fails as a non-digit.
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // A lone sign, an empty text or an all-blank text is an error, not zero.
    if (i >= n)
        throw ConversionError(IntErrorText(s));
    qint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < '0' || c > '9')
            throw ConversionError(IntErrorText(s));
        v = v * 10 + (c - '0');
        // The limit 2147483648 lets "-2147483648" through and stops growth early, so v cannot
        // overflow; the positive bound is checked after the sign is applied.
        if (v > 2147483648LL)
            throw ConversionError(IntErrorText(s));
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        throw ConversionError(IntErrorText(s));
    return int(v);
}

} // namespace

QString SelectDataFolder(const QString& folder1, const QString& folder2, const QString& folder3)
{
    if (!folder1.isEmpty()) {
        if (usableOrCreated(folder1))
            return folder1;
        if (!folder2.isEmpty()) {
            if (usableOrCreated(folder2))
                return folder2;
            if (isFolder(folder3))
                return folder3;
        }
    }
    return QDir::homePath();
}

QString NormaliseFileMask(const QString& mask)
{
    if (mask.isEmpty())
        return QStringLiteral("*.*");
    // Examples: "txt" becomes "*.txt", ".txt" becomes "*.txt", and "a?.log" stays as it is.
    if (mask.startsWith(QLatin1String("*.")))
        return mask;
    if (mask.startsWith(QLatin1Char('.')))
        return QLatin1Char('*') + mask;
    if (!mask.contains(QLatin1Char('.')))
        return QStringLiteral("*.") + mask;
    return mask;
}

bool FileMaskMatches(const QString& mask, const QString& name)
{
    if (globMatch(mask, name))
        return true;
    // A trailing ".*" also matches a name without extension.
    if (mask.endsWith(QLatin1String(".*")))
        return globMatch(QStringView(mask).chopped(2), name);
    return false;
}

int ListFilesRecursive(const QString& folder, const QString& mask, QStringList& list, bool* error)
{
    // The list and the flag are reset first, so they are also in a known state after a -1 return.
    list.clear();
    if (error)
        *error = false;
    if (!isFolder(folder))
        return -1;

    // The folders, breadth-first; never through a symbolic link.
    QStringList folders{folder};
    // folders records every directory in visit order, and queue holds those not yet scanned.
    // Because symlinked directories are skipped, a link loop cannot make the queue grow without
    // end.
    std::deque<QString> queue{folder};
    while (!queue.empty()) {
        const QString entry = queue.front();
        queue.pop_front();
        QFileInfoList entries;
        if (!enumerate(entry, &entries)) {
            if (error)
                *error = true;
            continue;
        }
        for (const QFileInfo& fi : entries) {
            if (fi.isDir() && !fi.isSymLink()) {
                const QString sub = joinPath(entry, fi.fileName());
                queue.push_back(sub);
                folders << sub;
            }
        }
    }

    // Then the files of each folder that match the mask.
    const QString m = NormaliseFileMask(mask);
    for (const QString& f : folders) {
        QFileInfoList entries;
        if (!enumerate(f, &entries)) {
            if (error)
                *error = true;
            continue;
        }
        for (const QFileInfo& fi : entries) {
            // Only real directories are skipped, so a link to a directory goes on to the mask
            // test.
            if (fi.isDir() && !fi.isSymLink())
                continue;
            if (FileMaskMatches(m, fi.fileName()))
                list << joinPath(f, fi.fileName());
        }
    }
    return int(list.size());
}

quint32 BrowserColorToColor(const QString& text)
{
    // Any letter yields the bare flag instead of an exception.
    if (text.isEmpty())
        return kBareColorFlag;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            return kBareColorFlag;
    }
    const qsizetype c1 = text.indexOf(QLatin1Char(','));
    // Only the first two commas split the text; a third comma stays in the blue part and makes
    // strToInt throw.
    const qsizetype c2 = c1 < 0 ? -1 : text.indexOf(QLatin1Char(','), c1 + 1);
    if (c2 < 0)
        return kBareColorFlag;
    const int red = strToInt(text.left(c1));
    const int green = strToInt(text.mid(c1 + 1, c2 - c1 - 1));
    const int blue = strToInt(text.mid(c2 + 1));
    // Example: "0,0,255" gives 0x02000000 + 255 * 65536 = 0x02FF0000. Negative parts are accepted
    // and wrap through the 64-bit sum before the mask to 32 bits.
    const qint64 v = qint64(kBareColorFlag) + red + qint64(green) * 256 + qint64(blue) * 65536;
    return quint32(quint64(v) & 0xFFFFFFFFu);
}
