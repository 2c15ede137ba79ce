/*
 * Builds a fetch request from the command-line switches and the stored settings, checks it, and
 * reads the logins and card filter a fetch uses. FetchRequestFromSwitches first sets the default
 * period and then applies switch dates through the same first/last rules the period pickers use.
 * It then fills the ranges and copies what ReadFetchSettings read. FetchRequestProblem returns the
 * first problem's message, or empty when there is none, and FetchCsvPath names the output file.
 */
#include "core/fetch/FetchRequest.h"

#include "core/database/Database.h"
#include "core/files/Shell.h"
#include "core/program/RunState.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/text/SqlCondition.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// The days a period picker holds: a day outside is pulled to the nearest.
const QDate kEarliestDay(1752, 9, 14);
const QDate kLatestDay(9999, 12, 31);

QString number(qint64 v)
{
    return QString::number(v);
}

} // namespace

const char* const kDefaultServiceUrl = "https://www.etc-meisai.jp/";

FetchSettings ReadFetchSettings(const QString& dataFolder, bool pdfTab)
{
    using namespace settings;
    FetchSettings s;
    s.topUrl = kServiceUrl.read(dataFolder, QLatin1String(kDefaultServiceUrl));
    const QString docs = DocumentsFolder();
    s.saveFolder = kSaveFolder.read(dataFolder, docs);
    s.hyphenCar = kHyphenCar.read(dataFolder);
    s.hyphenCard = kHyphenCard.read(dataFolder);
    // The stored key says normal layout, so the extended layout is its negation.
    s.extendedLayout = !kNormalCsvLayout.read(dataFolder);
    s.store.defaultFlag = ReadDefaultFlag(dataFolder);
    s.editAfter = ReadEditAfterFetch(dataFolder);
    s.store.driversAfresh = kDriversAfresh.read(dataFolder);
    s.store.flagsAfresh = kFlagsAfresh.read(dataFolder);
    s.store.inferRoads = kInferRoads.read(dataFolder);
    // pdfGet and pdfFolder stay at their defaults unless the PDF tab is shown, and the folder is
    // read only when PDF fetching is on.
    if (pdfTab) {
        s.pdfGet = kPdfGet.read(dataFolder);
        if (s.pdfGet)
            s.pdfFolder = kPdfFolder.read(dataFolder, docs);
    }
    return s;
}

void FirstDayChanged(QDate& first, QDate& last, const QDate& today)
{
    // A first day after today is pulled back to today, and the last day is pushed up so that last
    // is never before first.
    if (first > today)
        first = today;
    if (last < first)
        last = first;
}

void LastDayChanged(QDate& first, QDate& last, const QDate& today)
{
    // The last day is capped at today and the first day follows it down, keeping first no later
    // than last.
    if (last > today)
        last = today;
    if (last < first)
        first = last;
}

void DefaultPeriod(QDate& first, QDate& last, const QDate& today)
{
    // first = today - 62 days and last = first + 62 days, so the default period ends today.
    first = today.addDays(-62);
    last = first.addDays(62);
}

FetchRequest FetchRequestFromSwitches(const RunState& s, const QDate& today, const RangeCodeOf& codeOf)
{
    const CommandLineOptions& o = s.Options;
    FetchRequest r;

    // The period as the pickers take it: an invalid day changes nothing.
    DefaultPeriod(r.first, r.last, today);
    using Rule = void (*)(QDate&, QDate&, const QDate&);
    // Each switch day is clamped to the picker range and skipped when unchanged; otherwise it is
    // stored and its picker rule runs, which may also move the other day.
    auto set = [&](QDate& day, const QDate& wanted, Rule changed) {
        if (!wanted.isValid())
            return;
        const QDate d = qBound(kEarliestDay, wanted, kLatestDay);
        if (d == day)
            return;
        day = d;
        changed(r.first, r.last, today);
    };
    // Absolute dates win over offsets; for example offsets -10 and 0 give first = today - 10 and
    // last = today.
    if (o.datesValid) {
        set(r.first, DateOf(YmdToDate(o.date1.toInt())), &FirstDayChanged);
        set(r.last, DateOf(YmdToDate(o.date2.toInt())), &LastDayChanged);
    } else if (o.offsetsValid) {
        set(r.first, today.addDays(o.offset1), &FirstDayChanged);
        set(r.last, today.addDays(o.offset2), &LastDayChanged);
    }

    // A bound given as zero or less stays open.
    auto bound = [](qint64 v) { return v > 0 ? number(v) : QString(); };
    // A positive code number is mapped through codeOf for its list, and zero or less leaves the
    // bound open.
    auto code = [&](FetchRangeList list, qint64 v) { return v > 0 ? codeOf(list, number(v)) : QString(); };
    // The exact switch pins car and card to one value each, and the car, card, driver and group
    // range switches are then ignored.
    if (o.exactValid) {
        r.car = {number(o.exactCar), number(o.exactCar)};
        r.card = {number(o.exactCard), number(o.exactCard)};
    } else {
        if (o.carSet)
            r.car = {bound(o.car1), bound(o.car2)};
        if (o.cardSet)
            r.card = {bound(o.card1), bound(o.card2)};
        if (o.drvSet)
            r.driver = {code(FetchRangeList::Driver, o.drv1), code(FetchRangeList::Driver, o.drv2)};
        if (o.grpSet)
            r.group = {code(FetchRangeList::Group, o.grp1), code(FetchRangeList::Group, o.grp2)};
    }
    if (!o.login.isEmpty())
        r.loginId = codeOf(FetchRangeList::Login, o.login);
    // The vehicle field holds four characters.
    r.vehicleNo = o.carNo.left(4);
    r.exactCardGiven = o.exactValid;

    // PDF settings apply only when the PDF tab is shown and no server database is in use.
    const FetchSettings f = ReadFetchSettings(s.DataFolder, o.showPdfTab && s.ServerDatabase.isEmpty());
    r.topUrl = f.topUrl;
    r.saveFolder = f.saveFolder;
    r.hyphenCar = f.hyphenCar;
    r.hyphenCard = f.hyphenCard;
    r.extendedLayout = f.extendedLayout;
    r.pdfWanted = f.pdfGet;
    r.pdfFolder = f.pdfFolder;
    r.editAfter = f.editAfter;
    r.store = f.store;
    return r;
}

QString FetchRequestProblem(const FetchRequest& r, const QSqlDatabase& db)
{
    const int cards = DbScalar(db, QStringLiteral("select count(*) from ENTLIST")).toInt();
    const int logins = DbScalar(db, QStringLiteral("select count(*) from EIDLIST")).toInt();
    // With no registered cards and no logins, only an exact card lets a fetch go ahead.
    if (cards == 0 && logins == 0 && !r.exactCardGiven)
        return QStringLiteral("【登録型ｻｰﾋﾞｽ ID】の指定がありません。");
    // The save folder must be non-blank after trimming and must be an existing directory.
    const QString save = r.saveFolder.trimmed();
    if (save.isEmpty())
        return QStringLiteral("保存ﾌｫﾙﾀﾞが指定されていません。");
    if (!QFileInfo(save).isDir())
        return QStringLiteral("保存ﾌｫﾙﾀﾞが見つかりません。");
    if (r.pdfWanted) {
        const QString pdf = r.pdfFolder.trimmed();
        if (pdf.isEmpty())
            return QStringLiteral("利用証明書(PDF)保存ﾌｫﾙﾀﾞが指定されていません。");
        if (!QFileInfo(pdf).isDir())
            return QStringLiteral("利用証明書(PDF)保存ﾌｫﾙﾀﾞが見つかりません。");
    }
    return QString();
}

QList<ServiceLogin> FetchLogins(const QSqlDatabase& db, const QString& loginId)
{
    QList<ServiceLogin> logins;
    // Rows come in IDEDT, IDETM order, and IDUID, IDUPW and IDNOT fill each ServiceLogin in that
    // order.
    QSqlQuery q = DbExec(db, QStringLiteral("select IDUID,IDUPW,IDNOT from EIDLIST ")
                                 + SqlWhereClause({SqlCondition(QStringLiteral("IDUID"), QStringLiteral("C"), loginId, loginId)})
                                 + QStringLiteral("order by IDEDT,IDETM"));
    while (q.next())
        logins << ServiceLogin{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return logins;
}

QStringList FetchCardFilter(const QSqlDatabase& db, const FetchRequest& r)
{
    QStringList cards;
    // A request without any bound gives an empty list, which means no card filter.
    if (!r.anyBound())
        return cards;
    const QString where = SqlWhereClause({
        SqlCondition(QStringLiteral("CARNO"), QStringLiteral("N"), r.car.from, r.car.to),
        SqlCondition(QStringLiteral("ETCCARD"), QStringLiteral("C"), r.card.from, r.card.to),
        SqlCondition(QStringLiteral("GROUPID"), QStringLiteral("N"), r.group.from, r.group.to),
        SqlCondition(QStringLiteral("DRVERID"), QStringLiteral("N"), r.driver.from, r.driver.to),
        SqlCondition(QStringLiteral("NOTE"), QStringLiteral("C"), r.note.from, r.note.to)});
    QSqlQuery q = DbExec(db, QStringLiteral("select ETCCARD from ENTLIST ") + where + QStringLiteral("group by ETCCARD"));
    while (q.next())
        cards << q.value(0).toString();
    // When bounds are given but no card matches, the single entry "dummy" keeps the list
    // non-empty, so it is not read as no filter.
    if (cards.isEmpty())
        cards << QStringLiteral("dummy");
    return cards;
}

QString FetchCsvPath(const QString& folder, const QString& exeFilePath, bool unattended, const QString& nameMode,
                     const QDate& first, const QDate& last, const QDate& today)
{
    QString name = QFileInfo(exeFilePath).completeBaseName();
    // Only unattended runs get a suffix: GET adds the first and last day, NOW adds today, and any
    // other mode adds nothing.
    if (unattended) {
        if (nameMode == QLatin1String("GET"))
            name += QLatin1Char('_') + first.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_')
                + last.toString(QStringLiteral("yyyyMMdd"));
        else if (nameMode == QLatin1String("NOW"))
            name += QLatin1Char('_') + today.toString(QStringLiteral("yyyyMMdd"));
    }
    // For example an exe named fetch with mode NOW gives FOLDER/FETCH_ followed by today as
    // yyyyMMdd and then .CSV, with the whole name upper-cased.
    return QDir::cleanPath(folder) + QLatin1Char('/') + name.toUpper() + QStringLiteral(".CSV");
}
