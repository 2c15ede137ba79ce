/*
 * Builds the from/to range lists from the master tables. QueriesOf gives, for each list, one query
 * for the rows and, where codes are padded, one for the largest code. RangeListEntries pads each
 * code to the width of that largest code, appends the name when the query returns a second column,
 * and puts the form's leading entries first. RangeListTexts keeps only the shown text.
 */
#include "core/masters/RangeLists.h"

#include "core/database/Database.h"
#include "core/text/Sjis.h"
#include "core/text/Strings.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

// A single blank leads the list, and rows that trim to nothing are left out.
const RangeListForm kSelectionRanges{{QStringLiteral(" ")}, false, QLatin1Char(' ')};
// One empty leading entry, and blank rows are kept.
const RangeListForm kReportRanges{{QString()}, true, QLatin1Char(' ')};
// Two leading entries, and '=' goes between code and name so RoadFilterCondition can split the
// text at the first '='.
const RangeListForm kMasterFilters{{QString(), QStringLiteral("(不明分)")}, true, QLatin1Char('=')};

namespace {

// The SQL of one list. Only CAR, GRP and DRV have a width query, so only their codes are padded.
struct RangeSql {
    const char* widthSql; // empty: codes are not padded
    const char* listSql;
};

// Each list reads one master table in code order. UID, GRP, DRV, COP and ROD also select a name
// column, which is what makes their entries "code name".
RangeSql QueriesOf(RangeList which)
{
    using R = RangeList;
    switch (which) {
    case R::UID: return {"", "select IDUID,IDNOT from EIDLIST order by IDUID"};
    case R::CAR: return {"select max(CARNO) from ENTLIST", "select CARNO from ENTLIST group by CARNO order by CARNO"};
    case R::ETC: return {"", "select ETCCARD from ENTLIST group by ETCCARD order by ETCCARD"};
    case R::GRP: return {"select max(GROUPCD) from ENTGRUP", "select GROUPCD,GROUPNM from ENTGRUP order by GROUPCD"};
    case R::DRV: return {"select max(DRVERCD) from ENTDRVE", "select DRVERCD,DRVERNM from ENTDRVE order by DRVERCD"};
    case R::NOT: return {"", "select NOTE from ENTLIST group by NOTE order by NOTE"};
    case R::COP: return {"", "select CPCODE,CPNAME from CORPMAS order by CPCODE"};
    case R::ROD: return {"", "select RDCODE,RDNAME from ROADMAS order by RDCODE"};
    }
    // Reached only for a value outside the enum; the empty width query means no padding.
    return {"", ""};
}

// The characters of the integer part of the largest code (1 for none).
int CodeWidth(const QVariant& max)
{
    // A missing or null maximum counts as 0, so an empty table gives width 1.
    const double d = max.isValid() && !max.isNull() ? max.toDouble() : 0.0;
    // The fraction is dropped before counting and a minus sign counts as a character: 123.7 gives
    // "123", width 3; -45 gives width 3; 0 gives width 1.
    return int(QString::number(qint64(std::trunc(d))).size());
}

} // namespace

QList<RangeEntry> RangeListEntries(const QSqlDatabase& db, RangeList which, const RangeListForm& form)
{
    const RangeSql q = QueriesOf(which);
    // The width query is run only when there is one, so unpadded lists cost a single query.
    const bool padded = *q.widthSql != '\0';
    const int width = padded ? CodeWidth(DbScalar(db, QString::fromLatin1(q.widthSql))) : 0;
    QList<RangeEntry> out;
    for (const QString& l : form.leading)
        out.append({l, QString()});
    QSqlQuery rows = DbExec(db, QString::fromLatin1(q.listSql));
    // A second column in the result means the master has names.
    const bool named = rows.record().count() > 1;
    while (rows.next()) {
        const QString code = DbValueText(rows.value(0));
        // Padded to the width of the largest code, but never cut: a code
        // with decimals, or below zero, may be longer and must stay whole.
        QString text = padded ? UpperAscii(SjisPadLeft(code, width)) : code;
        // The name is added after any padding, so codes line up in a column.
        if (named)
            text += form.separator + DbValueText(rows.value(1));
        // The check covers code and name together: a row with a blank code but a name is kept.
        if (!form.keepBlankRows && TrimBoth(text).isEmpty())
            continue;
        out.append({text, code});
    }
    return out;
}

QStringList RangeListTexts(const QSqlDatabase& db, RangeList which, const RangeListForm& form)
{
    QStringList texts;
    for (const RangeEntry& e : RangeListEntries(db, which, form))
        texts << e.text;
    return texts;
}
