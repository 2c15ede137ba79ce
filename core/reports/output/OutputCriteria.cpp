/*
 * Turns the report screen's criteria into what the runner needs: a design id, a SQL query with its
 * where text, parameters, titles and sort keys, and a patched copy of the design lines. kFormats
 * is indexed by OutputFormat: format() picks the row, OutputDesignId adds the row's suffix to the
 * product code, and BuildReportQuery combines the row's keys or grouping with the fixed joins and
 * the range conditions. PatchOutputDesign then rewrites lists in the chosen design section for
 * flag totals and the Normal2 layout. The file also stores the chosen layout in the settings and
 * loads the range lists shown on the screen.
 */
#include "core/reports/output/OutputCriteria.h"

#include "core/reports/design/BuiltInDesigns.h"
#include "core/reports/design/DesignPatches.h"

#include "core/fetch/FetchRequest.h"
#include "core/masters/MasterTables.h"
#include "core/masters/RangeLists.h"
#include "core/reports/design/DesignIni.h"
#include "core/reports/runner/RunnerSql.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/CsvUtil.h"
#include "core/text/Strings.h"
#include "core/text/Utf8Text.h"

namespace reports {

namespace {

// The rows follow OutputFormat's order, and IsSummaryFormat treats every row from CarSum on as a
// summary, so a new row must go on the matching side. When the last column is not empty, it
// replaces the select columns in the group by and order by.
const OutputFormatInfo kFormats[kOutputFormatCount] = {
    {"Rb_FmtCar", "車両", "-C", "(車両№)", "CARNO,UDATE,UTIME", "", ""},
    {"Rb_FmtETC", "ETCｶｰﾄﾞ", "-E", "(ETCｶｰﾄﾞ№)", "ETCCARD,UDATE,UTIME", "", ""},
    {"Rb_FmtDRV", "ﾄﾞﾗｲﾊﾞｰ", "-R", "(ﾄﾞﾗｲﾊﾞｰ№)", "DRIVER,UDATE,UTIME", "", ""},
    {"Rb_FmtCarF", "車両(振分)", "-CF", "(車両№)", "CARNO,UDATE,UTIME", "", ""},
    {"Rb_FmtETCF", "ETCｶｰﾄﾞ(振分)", "-EF", "(ETCｶｰﾄﾞ№)", "ETCCARD,UDATE,UTIME", "", ""},
    {"Rb_FmtDRVF", "ﾄﾞﾗｲﾊﾞｰ(振分)", "-RF", "(ﾄﾞﾗｲﾊﾞｰ№)", "DRIVER,UDATE,UTIME", "", ""},
    {"Rb_FmtDatCar", "日付(車両)", "-DC", "(日付･車両№)", "UDATE,CARNO,UTIME", "", ""},
    {"Rb_FmtDatETC", "日付(ｶｰﾄﾞ)", "-DE", "(日付･ETCｶｰﾄﾞ№)", "UDATE,ETCCARD,UTIME", "", ""},
    {"Rb_FmtDatDRV", "日付(ﾄﾞﾗｲﾊﾞｰ)", "-DR", "(日付･ﾄﾞﾗｲﾊﾞｰ№)", "UDATE,DRIVER,UTIME", "", ""},
    {"Rb_FmtCarS", "車両", "-CS", "(車両№/集計)", "", "H.CARNO", ""},
    {"Rb_FmtETCS", "ETCｶｰﾄﾞ", "-ES", "(ETCｶｰﾄﾞ№/集計)", "", "H.ETCCARD", ""},
    {"Rb_FmtDRVS", "ﾄﾞﾗｲﾊﾞｰ", "-RS", "(ﾄﾞﾗｲﾊﾞｰ№/集計)", "", "H.DRIVER,R.DRVERNM", ""},
    {"Rb_FmtDateS", "日付", "-DS", "(日付/集計)", "", "H.UDATE", ""},
    {"Rb_FmtCorpS", "道路会社", "-PS", "(道路会社/集計)", "", "H.CORPCD,CP.CPNAME", ""},
    {"Rb_FmtCorpRS", "道路会社/道路名", "-PRS", "(道路会社-道路名/集計)", "CORPCD,CPNAME,ROADCD,RDNAME",
     "H.CORPCD,CP.CPNAME,H.ROADCD,RD.RDNAME", ""},
    {"Rb_FmtCorpES", "道路会社/ETCｶｰﾄﾞ", "-PES", "(道路会社-ETCｶｰﾄﾞ№/集計)", "CORPCD,CPNAME,ETCCARD",
     "H.CORPCD,CP.CPNAME,H.ETCCARD", ""},
    {"Rb_FmtETCPS", "ETCｶｰﾄﾞ/道路会社", "-EPS", "(ETCｶｰﾄﾞ№-道路会社/集計)", "ETCCARD,CORPCD,CPNAME",
     "H.ETCCARD,H.CORPCD,CP.CPNAME", ""},
    {"Rb_FmtMonthS", "月度", "-MS", "(月度/集計)", "", "H.UMONTH", "UMONTH"},
    {"Rb_FmtCarES", "車両/ETCｶｰﾄﾞ", "-CES", "(車両№-ETCｶｰﾄﾞ№/集計)", "", "H.CARNO,H.ETCCARD", ""},
    {"Rb_FmtETCCS", "ETCｶｰﾄﾞ/車両", "-ECS", "(ETCｶｰﾄﾞ№-車両№/集計)", "", "H.ETCCARD,H.CARNO", ""},
    {"Rb_FmtDRVCS", "ﾄﾞﾗｲﾊﾞｰ/車両", "-RCS", "(ﾄﾞﾗｲﾊﾞｰ№-車両№/集計)", "", "H.DRIVER,R.DRVERNM,H.CARNO", ""},
    {"Rb_FmtGrpCES", "車両/ETCｶｰﾄﾞ", "-GCES", "(車両№-ETCｶｰﾄﾞ№/ｸﾞﾙｰﾌﾟ集計)", "GROUPCD,GROUPNM,CARNO,ETCCARD",
     "G.GROUPCD,G.GROUPNM,H.CARNO,H.ETCCARD", ""},
    {"Rb_FmtGrpECS", "ETCｶｰﾄﾞ/車両", "-GECS", "(ETCｶｰﾄﾞ№-車両№/ｸﾞﾙｰﾌﾟ集計)", "GROUPCD,GROUPNM,ETCCARD,CARNO",
     "G.GROUPCD,G.GROUPNM,H.ETCCARD,H.CARNO", ""},
    {"Rb_FmtGrpDS", "日付", "-GDS", "(日付/ｸﾞﾙｰﾌﾟ集計)", "GROUPCD,GROUPNM,UDATE", "G.GROUPCD,G.GROUPNM,H.UDATE", ""},
    {"Rb_FmtGrpMS", "月度", "-GMS", "(月度/ｸﾞﾙｰﾌﾟ集計)", "GROUPCD,GROUPNM,UMONTH", "G.GROUPCD,G.GROUPNM,H.UMONTH", ""},
};

// The left joins keep every history row even when no list entry, group, driver, road or company
// matches. The trailing space keeps the where text that follows apart.
const QString kFromJoins = QStringLiteral(
    "from USEHIST H left join ENTLIST L on H.CARNO=L.CARNO and H.ETCCARD=L.ETCCARD "
    "left join ENTGRUP G on L.GROUPID=G.GROUPCD left join ENTDRVE R on H.DRIVER=R.DRVERCD "
    "left join ROADMAS RD on H.ROADCD=RD.RDCODE left join CORPMAS CP on H.CORPCD=CP.CPCODE ");

QStringList Keys(const char* keys)
{
    // An empty key string gives an empty list, so formats with no keys get no sort keys.
    return T(keys).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The code part of a combo box's text ("12 名前" gives "12").
QString ComboCode(const QString& text)
{
    return text.isEmpty() ? QString() : CsvField(MasterTables::ComboTextToCode(text), 1);
}

QString Ymd(const QDate& d)
{
    // An invalid date gives an empty string rather than a formatted one.
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// Rewrites the entries of KEY in every section SECTION of LINES.
void PatchList(QStringList& lines, const QString& section, const QString& key,
               const std::function<QString(const QString&)>& entry)
{
    // The section and key are matched case-insensitively, and every section with that name is
    // patched. Lines before the first header are never inside a section. A rewritten line loses
    // its leading white space, and each entry goes through DesignListEntry after the callback.
    const QString head = QLatin1Char('[') + section + QLatin1Char(']');
    bool inside = false;
    for (QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            inside = t.compare(head, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (!inside || eq < 0 || t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QStringList entries = CommaTextSplit(t.mid(eq + 1));
        for (QString& e : entries)
            e = DesignListEntry(entry(e));
        line = t.left(eq + 1) + entries.join(QLatin1Char(','));
    }
}

} // namespace

const OutputFormatInfo& FormatInfo(OutputFormat format)
{
    // Indexes kFormats directly by the enum's value.
    return kFormats[int(format)];
}

bool IsSummaryFormat(OutputFormat format)
{
    // Relies on every summary format coming at or after CarSum in OutputFormat.
    return int(format) >= int(OutputFormat::CarSum);
}

bool IsFlagFormat(OutputFormat format)
{
    return format == OutputFormat::CarFlag || format == OutputFormat::EtcFlag || format == OutputFormat::DriverFlag;
}

bool OutputCriteria::isDetail() const
{
    return layout != OutputLayout::Ticket && layout != OutputLayout::Summary;
}

OutputFormat OutputCriteria::format() const
{
    // A fetched list and a ticket always use the Car format, whatever format was chosen.
    if (fetchedList || layout == OutputLayout::Ticket)
        return OutputFormat::Car;
    return layout == OutputLayout::Summary ? summaryFormat : detailFormat;
}

bool OutputCriteria::flagShown(int n) const
{
    // Flags 0..2 are shown when their name is not blank. Flag 3 is the unprocessed choice, shown
    // when any of the first three is shown. Any other n gives false.
    if (n >= 0 && n < 3)
        return !flagNames[size_t(n)].trimmed().isEmpty();
    return n == 3 && (flagShown(0) || flagShown(1) || flagShown(2));
}

std::pair<QDate, QDate> DefaultOutputPeriod(const QDate& today)
{
    // Up to the 15th, the default is the previous whole month: 10 March gives 1 February to the
    // last day of February. From the 16th it is the current month.
    QDate first(today.year(), today.month(), 1);
    if (today.day() <= 15)
        first = first.addMonths(-1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}

QString PrintFormatSetting(OutputLayout layout)
{
    // Ticket and Summary store an empty value. That value reads back as Normal, so those two
    // layouts never survive a save and load.
    switch (layout) {
    case OutputLayout::Normal: return QStringLiteral("1");
    case OutputLayout::Extended: return QStringLiteral("0");
    case OutputLayout::Extended2: return QStringLiteral("2");
    case OutputLayout::Normal2: return QStringLiteral("3");
    case OutputLayout::Ticket:
    case OutputLayout::Summary: break;
    }
    return QString();
}

std::optional<OutputLayout> LayoutFromPrintFormatSetting(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("1"))
        return OutputLayout::Normal;
    if (text == QLatin1String("0"))
        return OutputLayout::Extended;
    if (text == QLatin1String("2"))
        return OutputLayout::Extended2;
    if (text == QLatin1String("3"))
        return OutputLayout::Normal2;
    return std::nullopt;
}

void SaveOutputLayout(const QString& dataFolder, OutputLayout layout)
{
    settings::kPrintFormat.write(dataFolder, PrintFormatSetting(layout));
}

std::optional<OutputLayout> LoadOutputLayout(const QString& dataFolder)
{
    return LayoutFromPrintFormatSetting(settings::kPrintFormat.read(dataFolder));
}

QStringList OutputDesignCopy(const QStringList& designLines, const QString& productCode, bool colouredRows)
{
    return PatchedDesignCopy(designLines, productCode, colouredRows);
}

// For product P with the Car format and the Extended layout, the result is P-CX if section
// REP_P-CX has ID P-CX, otherwise P-C.
QString OutputDesignId(const OutputCriteria& c, const QString& productCode, const QStringList& designLines)
{
    QString id = productCode;
    if (c.fetchedList)
        id += QStringLiteral("-C");
    else if (c.layout == OutputLayout::Ticket)
        id += QStringLiteral("-TC1");
    else
        id += T(FormatInfo(c.format()).suffix);
    QString candidate;
    if (c.layout == OutputLayout::Extended)
        candidate = id + QLatin1Char('X');
    else if (c.layout == OutputLayout::Extended2)
        candidate = id + QStringLiteral("X2");
    if (!candidate.isEmpty()
        && DesignIni(designLines).readString(QStringLiteral("REP_") + candidate, QStringLiteral("ID")) == candidate)
        return candidate;
    return id;
}

QList<std::pair<QString, QString>> SecondKeyChoices(const QStringList& designLines, const QString& designId)
{
    const DesignIni ini(designLines);
    const QString section = QStringLiteral("REP_") + designId;
    const QStringList titles = ini.readList(section, QStringLiteral("D_TiTle_Name"));
    const QStringList fields = ini.readList(section, QStringLiteral("D_Field_Name"));
    const QStringList words = ini.readList(section, QStringLiteral("D_Calc_Word"));
    QList<std::pair<QString, QString>> out;
    // The three lists are matched by index, and a missing entry reads as empty. Only columns with
    // both a title and a field and no calc word can be a second key.
    for (qsizetype i = 0; i < titles.size(); ++i)
        if (!titles[i].isEmpty() && !fields.value(i).isEmpty() && words.value(i).isEmpty())
            out.append({titles[i], fields.value(i)});
    return out;
}

// With fields CARNO,UDATE,UTIME and no second key, the keys get sequences 1, 2 and 3, and only
// CARNO gets a subtotal. A second key not among the fields is put in at sequence 2 with a
// subtotal, giving CARNO 1, second 2, UDATE 3, UTIME 4. A second key already among the fields
// keeps its place and gains a subtotal. A second key equal to the first key is dropped, and a page
// break can only be set on the first key.
OutputSortKeys MakeOutputSortKeys(const QStringList& keyFields, const QString& secondKey, bool pageBreak)
{
    OutputSortKeys out;
    if (keyFields.isEmpty())
        return out;
    QString second = secondKey;
    if (keyFields.first() == second)
        second.clear();
    // The fields of the keys in order, with their sequence and subtotal.
    struct Entry {
        QString field;
        int seq;
        bool subtotal;
    };
    QList<Entry> entries{{keyFields.first(), 1, true}};
    const qsizetype at = second.isEmpty() ? -1 : keyFields.indexOf(second);
    if (!second.isEmpty() && at < 0)
        entries.append({second, 2, true});
    for (qsizetype i = 1; i < keyFields.size(); ++i) {
        const int p = int(i) + 1;
        if (second.isEmpty())
            entries.append({keyFields[i], p, false});
        else if (at < 0 || i > at)
            entries.append({keyFields[i], p + 1, false}); // behind the second key
        else
            entries.append({keyFields[i], p, i == at});
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        out.sortKeys << MakeSortKey(e.field, QString::number(e.seq), int(i) + 1, e.subtotal, i == 0 && pageBreak);
        out.keyFields << e.field;
    }
    return out;
}

OutputQuery BuildReportQuery(const OutputCriteria& c)
{
    OutputQuery q;
    const bool summary = !c.fetchedList && c.layout == OutputLayout::Summary;
    const OutputFormatInfo& f = FormatInfo(c.format());
    q.title = summary ? QStringLiteral("ETC利用履歴集計表") : QStringLiteral("ETC利用履歴一覧表");

    // The dates are ordered only for the heading, which shows one date or a from-to period.
    const QDate d1 = std::min(c.date1, c.date2), d2 = std::max(c.date1, c.date2);
    const QString pattern = QStringLiteral("yyyy/MM/dd");
    q.comment1 = d1 == d2 ? QStringLiteral("日付:%1").arg(d1.toString(pattern))
                          : QStringLiteral("期間(%1 ～ %2)").arg(d1.toString(pattern), d2.toString(pattern));
    q.comment2 = c.layout == OutputLayout::Ticket && !c.fetchedList ? QStringLiteral("(御利用書)") : T(f.comment);
    // Only detail lists get the footer note that points to the service's explanation page.
    if (!summary)
        q.footerNote = QStringLiteral("※車種/備考の詳細は 【 ") + QString::fromLatin1(kDefaultServiceUrl)
                       + QStringLiteral("soukou_meisai_exp.html 】 をご覧願います。");

    QStringList conditions;
    QString secondKey;
    // A fetched list is filtered only by its fetch time. The ranges, flags, page break and second
    // key do not apply to it.
    if (c.fetchedList) {
        q.title += QStringLiteral("(取得ﾘｽﾄ)");
        q.comment2 = QStringLiteral("(車両№)");
        conditions << QStringLiteral("(GDATTIM=:GDATTIM) ");
        q.params.insert(QStringLiteral("GDATTIM"), c.fetchStart);
    } else {
        // Each range is checked as its condition is made: a number that is
        // none or a text longer than its column stops the run with a message
        // that names the range.
        conditions << MakeRangeCondition(QStringLiteral("H.UDATE"), QStringLiteral("N"), Ymd(c.date1), Ymd(c.date2))
                   << MakeRangeCondition(QStringLiteral("L.GROUPID"), QStringLiteral("N"), ComboCode(c.group.from),
                                         ComboCode(c.group.to))
                   << MakeRangeCondition(QStringLiteral("L.NOTE"), QStringLiteral("C"), c.note.from, c.note.to)
                   << MakeRangeCondition(QStringLiteral("H.CORPCD"), QStringLiteral("C"), ComboCode(c.corp.from),
                                         ComboCode(c.corp.to))
                   << MakeRangeCondition(QStringLiteral("H.ROADCD"), QStringLiteral("C"), ComboCode(c.road.from),
                                         ComboCode(c.road.to))
                   << MakeRangeCondition(QStringLiteral("H.CARNO"), QStringLiteral("N"), c.car.from.trimmed(),
                                         c.car.to.trimmed())
                   << MakeRangeCondition(QStringLiteral("H.ETCCARD"), QStringLiteral("C"), c.etc.from.trimmed(),
                                         c.etc.to.trimmed())
                   << MakeRangeCondition(QStringLiteral("H.DRIVER"), QStringLiteral("N"), ComboCode(c.driver.from),
                                         ComboCode(c.driver.to));
        if (c.selectFlags) {
            static const char* const terms[] = {"(FLAG1<>'')", "(FLAG2<>'')", "(FLAG3<>'')",
                                                "((FLAG1='') and (FLAG2='') and (FLAG3=''))"};
            QStringList chosen, names;
            for (int n = 0; n < 4; ++n)
                if (c.flagShown(n) && c.flagChecked[size_t(n)]) {
                    chosen << QString::fromLatin1(terms[n]);
                    names << (n < 3 ? c.flagNames[size_t(n)].trimmed() : QStringLiteral("未処理"));
                }
            // The chosen flag terms are joined with or. The closing parenthesis of comment2
            // becomes a separator followed by the flag names, so "(X)" with flags A and B becomes
            // "(X、 A/B)".
            if (!chosen.isEmpty()) {
                conditions << QLatin1Char('(') + chosen.join(QStringLiteral(" or ")) + QStringLiteral(") ");
                q.comment2.replace(QLatin1Char(')'), QStringLiteral("、 "));
                q.comment2 += names.join(QLatin1Char('/')) + QLatin1Char(')');
            }
        }
        // Only detail layouts use the chosen second key.
        if (c.isDetail())
            secondKey = c.secondKey;
    }
    q.whereText = MakeWhere(conditions);

    const QStringList keys = Keys(f.keys);
    const OutputSortKeys sk = MakeOutputSortKeys(keys, secondKey, c.pageBreak && !c.fetchedList);
    q.sortKeys = sk.sortKeys;
    q.keyFields = sk.keyFields;
    q.ticket = c.layout == OutputLayout::Ticket && !c.fetchedList;

    if (summary) {
        // For the month summary, H.UMONTH is selected while the group by and order by use UMONTH.
        // Every summary row sums PRICE and counts its rows as KAISUU.
        const QString groupBy = *f.groupBy ? T(f.groupBy) : T(f.groups);
        q.queryText = QStringLiteral("select ") + T(f.groups)
                      + QStringLiteral(",sum(PRICE) as PRICE,count(*) as KAISUU ") + kFromJoins + q.whereText
                      + QStringLiteral("group by ") + groupBy + QStringLiteral(" order by ") + groupBy;
        q.summary = true;
    } else {
        // Detail rows take every history column plus the group, driver, road and company names
        // from the joins.
        q.queryText = QStringLiteral("select H.*,G.GROUPCD,G.GROUPNM,R.DRVERCD,R.DRVERNM,RD.RDNAME,CP.CPNAME ")
                      + kFromJoins + q.whereText;
    }
    return q;
}

QStringList PatchOutputDesign(const QStringList& designLines, const QString& designId, const OutputCriteria& c)
{
    // The caller's lines are left unchanged; the patches go to a copy.
    QStringList lines = designLines;
    const QString section = QStringLiteral("REP_") + designId;
    if (c.flagTotals()) {
        // The marks in both digit widths map to flag names 0, 1 and 2 in turn (i % 3). The first
        // mark that changes a title wins, and titles without the mark are left as they are.
        static const char* const marks[] = {"振分区１", "振分区２", "振分区３", "振分区1", "振分区2", "振分区3"};
        PatchList(lines, section, QStringLiteral("D_TiTle_Name"), [&c](const QString& e) {
            if (!e.contains(QStringLiteral("振分")))
                return e;
            for (int i = 0; i < 6; ++i) {
                const QString changed = ReplaceAll(e, T(marks[i]), c.flagNames[size_t(i % 3)]);
                if (changed != e)
                    return changed;
            }
            return e;
        });
    }
    // Normal2 prints PRICEB in every column whose field is PRICE.
    if (c.layout == OutputLayout::Normal2)
        PatchList(lines, section, QStringLiteral("D_Field_Name"), [](const QString& e) {
            return e == QLatin1String("PRICE") ? QStringLiteral("PRICEB") : e;
        });
    return lines;
}

OutputRangeLists LoadOutputRangeLists(const QSqlDatabase& db)
{
    // Each of the seven range lists is read with the same kReportRanges setting.
    const auto list = [&db](RangeList which) { return RangeListTexts(db, which, kReportRanges); };
    OutputRangeLists l;
    l.cars = list(RangeList::CAR);
    l.cards = list(RangeList::ETC);
    l.groups = list(RangeList::GRP);
    l.drivers = list(RangeList::DRV);
    l.notes = list(RangeList::NOT);
    l.corps = list(RangeList::COP);
    l.roads = list(RangeList::ROD);
    return l;
}

} // namespace reports
