#include "core/fetch/PageParser.h"

#include "core/files/AtomicFile.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/text/Sjis.h"
#include "core/text/TextUtil.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>

namespace {

// Stands in for a text while other replacements run. A noncharacter: no
// Windows-31J byte sequence decodes to it, and pageText() turns any that a
// page might carry into "?".
constexpr QChar kMarker(char16_t(0xFFFF));

const QString kCrLf = QStringLiteral("\r\n");

// How the service says that a search found nothing ("該当するご利用明細は
// ありません。").
const QString kNoStatementNotice = QStringLiteral("明細はありません");

// The page as the code page sees it: characters it cannot hold become "?".
QString pageText(const QString& s)
{
    return SjisRepresentable(s);
}

// Lower case of ASCII letters only; other characters stay.
QString lowerAscii(const QString& s)
{
    QString out = s;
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

bool containsAny(const QString& s, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (s.contains(QLatin1String(w)))
            return true;
    return false;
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
bool readInt32(const QString& s, int* out)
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

QString amountText(const QString& s)
{
    int v = 0;
    if (!readInt32(KeepNumeric(s), &v))
        v = 0;
    return KeepNumeric(QString::number(v));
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

void ParsePage(PageParseState& st)
{
    st.PageParsed = false;
    st.ErrorPage = false;
    st.StatementComplete = false;
    dumpLines(st.DebugMode, st.DataFolder, "HTML_source(1befor).txt", splitLines(st.PageHtml));

    QString s = pageText(st.PageHtml);
    // One level of "&amp;" only: "&amp;amp;" stays "&amp;".
    s = ReplaceOnePass(s, QStringLiteral("&amp;"), QStringLiteral("&"));
    s = ReplaceAll(s, QStringLiteral("&nbsp;"), QString());
    s = ReplaceAll(s, QStringLiteral("&lt;"), QStringLiteral("["));
    s = ReplaceAll(s, QStringLiteral("&gt;"), QStringLiteral("]"));
    s = ReplaceAll(s, QStringLiteral("\t"), QString());

    s = ReplaceOnePass(s, QStringLiteral("onclick="), kCrLf + QStringLiteral("onclick="));
    // One cell, row, link ... per line. Only all-lower and all-upper tags.
    for (const char* tag : {"</SPAN>", "</A>", "</LI>", "</DIV>", "</TD>", "</TR>", "</TBODY>",
                            "</TABLE>"}) {
        const QString upper = QString::fromLatin1(tag);
        const QString lower = lowerAscii(upper);
        s = ReplaceOnePass(s, lower, lower + kCrLf);
        s = ReplaceOnePass(s, upper, upper + kCrLf);
    }
    s = ReplaceOnePass(s, QStringLiteral("<input"), kCrLf + QStringLiteral("<input"));
    s = ReplaceOnePass(s, QStringLiteral("<INPUT"), kCrLf + QStringLiteral("<INPUT"));

    st.PageHtml = s;
    dumpLines(st.DebugMode, st.DataFolder, "HTML_source(2after).txt", splitLines(s));

    st.ErrorPage = s.contains(QLatin1String("class=\"error")) || s.contains(QLatin1String("class=error"));

    ParseLinks(s, st.LinkMap, st.DebugMode, st.DataFolder);
    if (!st.ErrorPage) {
        ParseCards(s, st.CardMap, st.DebugMode, st.DataFolder);
        ParseStatementRows(s, st);
    }
    st.PageParsed = true;
}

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

void ParseLinks(const QString& html, NameValueList& linkMap, bool debugMode,
                const QString& dataFolder)
{
    QStringList lines;
    for (const QString& line : splitLines(pageText(html))) {
        const QString l = lowerAscii(line);
        if (TrimBoth(l).isEmpty())
            continue;
        bool keep;
        if (l.contains(QLatin1String("href=")) || l.contains(QLatin1String("hyojicard")))
            keep = true;
        else if (l.contains(QLatin1String("pageno")))
            keep = l.contains(QStringLiteral("次頁"));
        else
            keep = containsAny(l, {"taisyoym", "javascript", "onclick", "gopage", "submitpage"});
        if (keep) {
            const QString t = linkText(line);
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

void ParseCards(const QString& html, NameValueList& cardMap, bool debugMode,
                const QString& dataFolder)
{
    const QStringList lines = splitLines(pageText(html));
    bool first = true;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString l = lowerAscii(lines.at(i));
        if (!l.contains(QLatin1String("hyojicard")) || !l.contains(QLatin1String("checkbox"))
            || !l.contains(QLatin1String("ckb")) || !l.contains(QLatin1String("normal2")))
            continue;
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

} // namespace

void ParseStatementRows(const QString& html, PageParseState& st)
{
    st.PageRows.clear();
    st.StatementComplete = false;

    QStringList records;
    QStringList pending;
    // Whether the page arrived whole: a browser closes the elements of a
    // document cut off on the way, so only what follows the statement
    // table (its closing tag, then anything of the page's own: a tag that
    // opens an element, or text) shows that it ended where the service
    // ended it.
    bool notice = false;
    bool tableClosed = false;
    bool contentAfterTable = false;
    for (const QString& line : splitLines(pageText(html))) {
        const QString l = lowerAscii(line);
        if (line.contains(kNoStatementNotice))
            notice = true;
        if (TrimBoth(l).isEmpty() || l.contains(QLatin1String("<h2"))
            || l.contains(QLatin1String("meisaicaption")) || !l.contains(QLatin1String("meisaivalue"))) {
            if (tableClosed && !contentAfterTable && hasOwnContent(l))
                contentAfterTable = true;
            if (l.contains(QLatin1String("</table")) && (!records.isEmpty() || !pending.isEmpty()))
                tableClosed = true;
            continue;
        }
        tableClosed = false;
        contentAfterTable = false;
        pending.append(CleanCellText(line));
        if (l.contains(QLatin1String("meisaivalue_biko"))) {
            QString rec;
            for (const QString& cell : pending) {
                QString c = cell;
                c.remove(u' ');
                rec += c;
                rec += u',';
            }
            records.append(rec);
            pending.clear();
        }
    }
    dumpLines(st.DebugMode, st.DataFolder, "HTML_Text_1.txt", records);
    st.StatementComplete = records.isEmpty() ? notice && pending.isEmpty()
                                             : pending.isEmpty() && tableClosed && contentAfterTable;

    FetchedUsageRows rows;
    for (const QString& rec : records) {
        QStringList f = CommaTextSplit(u',' + rec + QString(17, u','));
        // An open double quote or a NUL can end the comma text early.
        while (f.size() < 18)
            f.append(QString());
        if (st.SearchMode == QLatin1String("C")) {
            // The short layout lacks the three further amounts and the remark.
            f.insert(10, QStringLiteral("0"));
            f.insert(11, QStringLiteral("0"));
            f.insert(12, QStringLiteral("0"));
            f.insert(16, QString());
        }

        bool exitDateValid = false;
        for (int i : {1, 4}) {
            QString d = f[i];
            const bool ok = !d.isEmpty() && NormalizeDateInput(d);
            if (ok)
                f[i] = d;
            if (i == 4)
                exitDateValid = ok;
        }
        for (int i : {2, 5}) {
            QString t = f[i];
            if (!t.isEmpty() && NormalizeTimeInput(t))
                f[i] = t;
        }
        for (int i : {3, 6, 16, 17})
            f[i] = TrimRightZen(ZenToHan(f[i]));
        for (int i = 7; i <= 12; ++i)
            f[i] = amountText(f[i]);
        if (st.CardMap.contains(f[15]))
            f[15] = st.CardMap.value(f[15]);

        if (!exitDateValid)
            continue;
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17})
            f[i].replace(u'"', u'~');
        rows.append({f[14], f[15], f[4], f[5], f[3], f[6], f[9], f[13], VehicleClassName(f[13]), QString(), f[1],
                     f[2], f[7], f[8], f[17], f[16]});
    }
    st.PageRows = rows;
    dumpLines(st.DebugMode, st.DataFolder, "HTML_Text_2.txt", FetchedUsageTexts(rows));
}
