/*
 * Implements the two outside-database links and the helpers they share for normalising card, car,
 * group, driver and name values. MakeCustomerLink picks a link by option id. Connect must open the
 * outside connection before any import. Each import reads the outside rows and rewrites the local
 * ENTLIST, ENTGRUP or ENTDRVE table inside one DbTransaction: a marker is written to every local
 * row before the loop, rows seen outside overwrite it, and the rows still marked are deleted
 * afterwards. Every import then passes the table name to the refresh callback, also when the
 * outside query gave no rows.
 */
#include "core/links/CustomerLinks.h"

#include "core/base/Clock.h"
#include "core/database/Database.h"
#include "core/settings/SettingsKeys.h"
#include "core/text/CsvUtil.h"
#include "core/text/DateUtil.h"
#include "core/text/Numbers.h"
#include "core/text/Sjis.h"
#include "core/text/Utf8Text.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

#include <atomic>

namespace {

QString uniqueConnectionName(const char* prefix)
{
    // The counter gives every link its own connection name, such as "CargoLine-1", so two links
    // never share one QSqlDatabase connection; being atomic, it keeps the numbers distinct across
    // threads.
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(++counter);
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Last up to four digits, read across hyphens.
QString carDigits(const QString& value)
{
    QString out;
    for (qsizetype i = value.size() - 1; i >= 0; --i) {
        const QChar c = value.at(i);
        if (SjisCharWidth(c.unicode()) == 2)
            break;
        if (isAsciiDigit(c)) {
            out.prepend(c);
            if (out.size() == 4)
                break;
        } else if (c != QLatin1Char('-')) {
            break;
        }
    }
    return out;
}

// Codes are written with "-" for the decimal point.
QString codeDigits(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        if (isAsciiDigit(c))
            out += c;
        else if (c == QLatin1Char('-'))
            out += QLatin1Char('.');
    }
    return out;
}

// The local name columns hold 40 bytes in the program's file forms.
QString masterName(const QString& value)
{
    return SjisByteLen(value) > 40 ? CutToBytes(value, 40) : value;
}

QString normalizeOutside(const QString& kind, const QString& value, bool withDriver)
{
    if (kind == QLatin1String("CAR"))
        return carDigits(value);
    // DRV is normalised only when withDriver is set (CargoLine); ETC values are never changed
    // here.
    if (kind == QLatin1String("GRP") || (withDriver && kind == QLatin1String("DRV")))
        return codeDigits(value);
    return value;
}

QString normalizeMaster(const QString& kind, const QString& value)
{
    if (kind == QLatin1String("CODE"))
        return codeDigits(value);
    if (kind == QLatin1String("NAME"))
        return masterName(value);
    return value;
}

QString text(const QSqlQuery& q, const QString& column) { return q.value(column).toString(); }

int carNumber(const QString& car)
{
    bool ok = false;
    const int n = car.toInt(&ok);
    // A car text that does not parse as an int is stored as 0.
    return ok ? n : 0;
}

QDate cutOffDate(int years, int months, int days)
{
    // The amounts are forced negative, so the date always lies in the past: cutOffDate(0, 3, 0) is
    // three months before today.
    return DateOf(DateAddYmd(-qAbs(years), -qAbs(months), -qAbs(days), ToDateTime(Clock::Today())));
}

const QString kEmpty = QStringLiteral("");

// A group or driver list: marked by an empty name, swept when still empty.
// False when the outside query gave no row (the table is left alone).
bool refreshMaster(const QSqlDatabase& local, const QSqlDatabase& outside, const QString& outsideSql,
                   const QVariantMap& outsideParams, const QString& codeColumn, const QString& nameColumn,
                   const QString& table, const QString& codeField, const QString& nameField)
{
    QSqlQuery q = DbExec(outside, outsideSql, outsideParams);
    // Returning before the transaction starts leaves the local table untouched when the outside
    // has no rows.
    if (!q.next())
        return false;
    const QString nameParam = nameField;
    const QString codeParam = codeField;
    DbTransaction tx(local);
    // Every name is blanked first. Rows whose code appears again receive a name, so the rows still
    // blank at the end are those the outside no longer lists.
    DbExec(local, QStringLiteral("update %1 set %2=:%2").arg(table, nameField), {{nameParam, kEmpty}});
    const QString lookup = QStringLiteral("select %2 from %1 where %2=:%2").arg(table, codeField);
    const QString insert = QStringLiteral("insert into %1 (%2,%3) values (:%2,:%3)").arg(table, codeField, nameField);
    const QString update = QStringLiteral("update %1 set %3=:%3 where %2=:%2").arg(table, codeField, nameField);
    do {
        const QString raw = text(q, codeColumn);
        const QString code = normalizeMaster(QStringLiteral("CODE"), raw);
        QString name = normalizeMaster(QStringLiteral("NAME"), text(q, nameColumn));
        // A blank name becomes the raw code in brackets, for example "(12)". Names therefore never
        // stay empty, so a seen row cannot be caught by the final sweep.
        if (name.trimmed().isEmpty())
            name = QLatin1Char('(') + raw + QLatin1Char(')');
        // A code without digits is never stored.
        if (code.isEmpty())
            continue;
        // Codes are stored as numbers, so "12-5" is written as 12.5.
        const QVariantMap p{{codeParam, StrToFloatDefEx(code, 0)}, {nameParam, name}};
        // A look-up keyed on the numeric code chooses between update and insert.
        const bool found = DbExec(local, lookup, {{codeParam, p.value(codeParam)}}).next();
        DbExec(local, found ? update : insert, p);
    } while (q.next());
    DbExec(local, QStringLiteral("delete from %1 where %2=:%2").arg(table, nameField), {{nameParam, kEmpty}});
    // The commit comes only after the sweep; an exception thrown earlier never reaches it.
    tx.commit();
    return true;
}

void closeConnection(const QString& name)
{
    if (QSqlDatabase::contains(name))
        CloseFirebird(name); // closes and removes a connection of any driver
}

const char* const kQuestion =
    "取得ﾘｽﾄ/ｸﾞﾙｰﾌﾟﾘｽﾄ を最新ﾃﾞｰﾀにしますか？\r\r※取得実行にも最新ﾃﾞｰﾀへの置換は実行されます。";
const char* const kFailure = "ﾃﾞｰﾀﾍﾞｰｽへの接続が正しく行われませんでした。";
const char* const kFailureMore = "\r再度設定情報をご確認願います。\r\r---\r";

} // namespace

QString CustomerLinkRefreshQuestion() { return T(kQuestion); }

// ---- both links ----------------------------------------------------------------

CustomerLink::CustomerLink(QSqlDatabase local, const char* title)
    : local_(std::move(local)), connectionName_(uniqueConnectionName(title)), title_(QString::fromLatin1(title))
{
}

CustomerLink::~CustomerLink() { Close(); }

// Does nothing when no connection of this name is registered, so it can follow a failed Connect or
// none.
void CustomerLink::Close() { closeConnection(connectionName_); }

void CustomerLink::TellTableRefreshed(const QString& table) const
{
    if (refreshed_)
        refreshed_(table);
}

QString CustomerLink::StartupFailureMessage() const
{
    // Adds the error text that the last Connect saved.
    return FetchFailureMessage() + T(kFailureMore) + errorText_;
}

QString CustomerLink::FetchFailureMessage() const
{
    return T("【") + title_ + T("】") + T(kFailure);
}

std::unique_ptr<CustomerLink> MakeCustomerLink(const QString& optionId, const QSqlDatabase& local,
                                               const QString& dataFolder)
{
    using namespace settings;
    // The settings are read from dataFolder each time a link is made. CargoLine falls back to its
    // default user id and password; Oracle has no defaults.
    if (optionId == QLatin1String("FJB"))
        return std::make_unique<OracleCardLink>(local, kLinkDatabase.read(dataFolder), kLinkUserId.read(dataFolder),
                                                kLinkPassword.read(dataFolder));
    if (optionId == QLatin1String("CGL"))
        return std::make_unique<CargoLineLink>(local, kLinkRdbms.read(dataFolder), kLinkDatabase.read(dataFolder),
                                               kLinkUserId.read(dataFolder, CargoLineLink::DefaultUserId),
                                               kLinkPassword.read(dataFolder, CargoLineLink::DefaultPassword));
    return nullptr;
}

// ---- CargoLine ---------------------------------------------------------------

const QString CargoLineLink::DefaultUserId = QStringLiteral("SYSDBA");
const QString CargoLineLink::DefaultPassword = QStringLiteral("plumtoast");

CargoLineLink::CargoLineLink(QSqlDatabase local, QString rdbms, QString database, QString userId, QString password)
    : CustomerLink(std::move(local), "CargoLine"), rdbms_(std::move(rdbms)), database_(std::move(database)),
      userId_(std::move(userId)), password_(std::move(password))
{
}

bool CargoLineLink::Connect()
{
    errorText_.clear();
    // An empty RDBMS is treated as Firebird. Any other value fails with ErrorText() left empty.
    if (!rdbms_.isEmpty() && rdbms_ != QLatin1String("FB"))
        return false;
    // An already open connection is reused rather than opened again.
    if (QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen())
        return true;
    try {
        OpenFirebird(connectionName_, database_, userId_, password_);
    } catch (const DbError& e) {
        errorText_ = e.message();
        return false;
    }
    return true;
}

void CargoLineLink::ImportAll()
{
    ImportCards();
    ImportGroups();
    ImportDrivers();
}

void CargoLineLink::ImportCards()
{
    // Passing false fetches the connection without opening it, so it relies on an earlier
    // successful Connect.
    const QSqlDatabase outside = QSqlDatabase::database(connectionName_, false);
    // The cut-off is three months before today, in the form DateToYmd gives.
    const QVariantMap limit{{QStringLiteral("DLimit"), DateToYmd(cutOffDate(0, 3, 0))}};
    QSqlQuery q = DbExec(outside,
                         QStringLiteral("select * from CRMPF where (CRDY2=0) or (CRDY2>:DLimit) order by CRCOD"),
                         limit);
    if (q.next()) {
        // A code can never be this value, so it marks the rows not seen.
        const double mark = -PiValue(10);
        QStringList cardColumns{QStringLiteral("CRETC")};
        // CRET2 is read only when the outside table has that column, so one outside row can give
        // two local rows.
        if (q.record().indexOf(QStringLiteral("CRET2")) >= 0)
            cardColumns << QStringLiteral("CRET2");
        DbTransaction tx(local_);
        // Both ids of every local row are set to the mark. Rows written in the loop get real ids.
        DbExec(local_, QStringLiteral("update ENTLIST set GROUPID=:GROUPID,DRVERID=:DRVERID"),
               {{QStringLiteral("GROUPID"), mark}, {QStringLiteral("DRVERID"), mark}});
        do {
            const QString car = NormalizeOutsideValue(QStringLiteral("CAR"), text(q, QStringLiteral("CRNM4")));
            const QString group = NormalizeOutsideValue(QStringLiteral("GRP"), text(q, QStringLiteral("CRBMN")));
            const QString driver = NormalizeOutsideValue(QStringLiteral("DRV"), text(q, QStringLiteral("CRMAN")));
            for (const QString& column : cardColumns) {
                const QString card = NormalizeOutsideValue(QStringLiteral("ETC"), text(q, column));
                // A row without a card or without car digits is skipped; a matching local row
                // keeps the mark and is deleted at the end.
                if (card.isEmpty() || car.isEmpty())
                    continue;
                // The key is the pair of car number and card, so one card on two cars gives two
                // rows.
                const QVariantMap key{{QStringLiteral("CARNO"), carNumber(car)},
                                      {QStringLiteral("ETCCARD"), card}};
                QVariantMap p = key;
                p.insert(QStringLiteral("GROUPID"), StrToFloatDefEx(group, 0));
                p.insert(QStringLiteral("DRVERID"), StrToFloatDefEx(driver, 0));
                const bool found = DbExec(local_,
                                          QStringLiteral("select CARNO,ETCCARD from ENTLIST "
                                                         "where (CARNO=:CARNO) and (ETCCARD=:ETCCARD)"),
                                          key).next();
                DbExec(local_,
                       found ? QStringLiteral("update ENTLIST set GROUPID=:GROUPID,DRVERID=:DRVERID "
                                              "where (CARNO=:CARNO) and (ETCCARD=:ETCCARD)")
                             : QStringLiteral("insert into ENTLIST (ETCCARD,CARNO,GROUPID,DRVERID) "
                                              "values (:ETCCARD,:CARNO,:GROUPID,:DRVERID)"),
                       p);
            }
        } while (q.next());
        // Only rows where both ids still hold the mark are deleted.
        DbExec(local_, QStringLiteral("delete from ENTLIST where (GROUPID=:GROUPID) and (DRVERID=:DRVERID)"),
               {{QStringLiteral("GROUPID"), mark}, {QStringLiteral("DRVERID"), mark}});
        tx.commit();
    }
    // Called even when the query gave no rows and nothing changed.
    TellTableRefreshed(QStringLiteral("ENTLIST"));
}

void CargoLineLink::ImportMaster(const QString& outsideSql, const QString& codeColumn, const QString& nameColumn,
                             const QString& table, const QString& codeField, const QString& nameField)
{
    // The result is ignored: when the outside table is empty, the local table simply stays as it
    // is.
    refreshMaster(local_, QSqlDatabase::database(connectionName_, false), outsideSql, {}, codeColumn,
                  nameColumn, table, codeField, nameField);
    TellTableRefreshed(table);
}

void CargoLineLink::ImportGroups()
{
    ImportMaster(QStringLiteral("select * from BMMPF order by BMCOD"), QStringLiteral("BMCOD"),
                 QStringLiteral("BMNM1"), QStringLiteral("ENTGRUP"), QStringLiteral("GROUPCD"),
                 QStringLiteral("GROUPNM"));
}

void CargoLineLink::ImportDrivers()
{
    ImportMaster(QStringLiteral("select * from SHMPF order by SHCOD"), QStringLiteral("SHCOD"),
                 QStringLiteral("SHNM1"), QStringLiteral("ENTDRVE"), QStringLiteral("DRVERCD"),
                 QStringLiteral("DRVERNM"));
}

QString CargoLineLink::NormalizeOutsideValue(const QString& kind, const QString& value)
{
    return normalizeOutside(kind, value, true);
}

QString CargoLineLink::NormalizeMasterValue(const QString& kind, const QString& value)
{
    return normalizeMaster(kind, value);
}


// ---- Oracle ------------------------------------------------------------------

OracleCardLink::OracleCardLink(QSqlDatabase local, QString database, QString userId, QString password)
    : CustomerLink(std::move(local), "Oracle"), database_(std::move(database)), userId_(std::move(userId)),
      password_(std::move(password))
{
}

bool OracleCardLink::Connect()
{
    errorText_.clear();
    // Any earlier connection of this name is removed first, so addDatabase below starts from a
    // clean entry.
    Close();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) {
        errorText_ = T("Oracle のデータベースドライバ (QOCI) がインストールされていません。");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QOCI"), connectionName_);
    db.setDatabaseName(database_);
    db.setUserName(userId_);
    db.setPassword(password_);
    db.setConnectOptions(QStringLiteral("OCI_ATTR_PREFETCH_ROWS=20"));
    if (!db.open()) {
        errorText_ = DbErrorText(db.lastError());
        if (errorText_.isEmpty())
            errorText_ = T("Oracle のデータベースに接続できません。");
        // The local handle is dropped before Close, so no copy of the connection is still held
        // while Close removes it.
        db = QSqlDatabase();
        Close();
        return false;
    }
    return true;
}

QSqlDatabase OracleCardLink::Outside() const
{
    // An open test connection takes precedence over the Oracle one.
    if (testOutside_.isOpen())
        return testOutside_;
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isOpen())
        throw DbError(T("Oracle のデータベースに接続されていません。"));
    return db;
}

void OracleCardLink::ImportAll()
{
    ImportCards();
    ImportGroups();
}

void OracleCardLink::ImportCards()
{
    // Here the cut-off is bound as a date, unlike the DateToYmd form the CargoLine query uses.
    const QVariantMap limit{{QStringLiteral("DLimit"), cutOffDate(0, 3, 0)}};
    QSqlQuery q = DbExec(Outside(),
                         QStringLiteral("select C.CARD_NO,C.CARD_NO_OLD,C.TOUROKU_NO,K.K_CODE from M_CARD C "
                                        "left join M_KUMIAI K on C.KUMI_CODE=K.KUMI_CODE "
                                        "where (C.HAISIBI is null) or (C.HAISIBI>:DLimit) "
                                        "order by C.CARD_NO,C.CARD_NO_OLD"),
                         limit);
    if (q.next()) {
        DbTransaction tx(local_);
        // Zeroing the car and the group marks every row; the final sweep deletes the rows where
        // both are still 0.
        DbExec(local_, QStringLiteral("update ENTLIST set CARNO=0,GROUPID=0"));
        do {
            const QString card = NormalizeOutsideValue(
                QStringLiteral("ETC"), text(q, QStringLiteral("CARD_NO")) + text(q, QStringLiteral("CARD_NO_OLD")));
            const QString car = NormalizeOutsideValue(QStringLiteral("CAR"), text(q, QStringLiteral("TOUROKU_NO")));
            const QString group = NormalizeOutsideValue(QStringLiteral("GRP"), text(q, QStringLiteral("K_CODE")));
            if (card.isEmpty() || car.isEmpty())
                continue;
            const QVariantMap p{{QStringLiteral("ETCCARD"), card},
                                {QStringLiteral("CARNO"), carNumber(car)},
                                {QStringLiteral("GROUPID"), StrToFloatDefEx(group, 0)}};
            // Here the key is the card alone, so each card keeps one row and its car and group are
            // overwritten.
            const bool found = DbExec(local_, QStringLiteral("select ETCCARD from ENTLIST where ETCCARD=:ETCCARD"),
                                      {{QStringLiteral("ETCCARD"), card}}).next();
            DbExec(local_,
                   found ? QStringLiteral("update ENTLIST set CARNO=:CARNO,GROUPID=:GROUPID where ETCCARD=:ETCCARD")
                         : QStringLiteral("insert into ENTLIST (ETCCARD,CARNO,GROUPID) values (:ETCCARD,:CARNO,:GROUPID)"),
                   p);
        } while (q.next());
        DbExec(local_, QStringLiteral("delete from ENTLIST where CARNO=0 and GROUPID=0"));
        tx.commit();
    }
    TellTableRefreshed(QStringLiteral("ENTLIST"));
}

void OracleCardLink::ImportGroups()
{
    // Groups use a longer window: rows with a null DATAI_BI, or one later than one year and six
    // months ago, are read.
    const QVariantMap limit{{QStringLiteral("DLimit"), cutOffDate(1, 6, 0)}};
    refreshMaster(local_, Outside(),
                  QStringLiteral("select K_CODE,MEI_S from M_KUMIAI where (DATAI_BI is null) or (DATAI_BI>:DLimit) "
                                 "order by K_CODE"),
                  limit, QStringLiteral("K_CODE"), QStringLiteral("MEI_S"), QStringLiteral("ENTGRUP"),
                  QStringLiteral("GROUPCD"), QStringLiteral("GROUPNM"));
    TellTableRefreshed(QStringLiteral("ENTGRUP"));
}

QString OracleCardLink::NormalizeOutsideValue(const QString& kind, const QString& value)
{
    // With withDriver false, DRV values pass through unchanged for Oracle.
    return normalizeOutside(kind, value, false);
}

QString OracleCardLink::NormalizeMasterValue(const QString& kind, const QString& value)
{
    return normalizeMaster(kind, value);
}
