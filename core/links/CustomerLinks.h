// The two customer links that bring the local card, group and driver lists
// into line with an outside database: CargoLineLink reads a CargoLine database
// on Firebird (tables CRMPF, BMMPF, SHMPF), OracleCardLink an Oracle database
// (tables M_CARD, M_KUMIAI) through Qt's QOCI driver.
//
// Each import refreshes one local table in one transaction: rows are marked
// as not seen, the outside rows insert or update, the still-marked rows are
// deleted. A failure rolls the whole table back and reaches the caller as
// DbError. An outside table without rows leaves the local table as it is.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// Called after a local table was refreshed ("ENTLIST", "ENTGRUP",
// "ENTDRVE"), so that the window can reload its dataset.
using TableRefreshed = std::function<void(const QString& table)>;

class CargoLineLink {
public:
    // Section "Original" defaults of UserID and Password.
    static const QString DefaultUserId;
    static const QString DefaultPassword;

    // LOCAL is the program's own database; the rest come from section
    // "Original" (RDBMS, DataBase, UserID, Password).
    CargoLineLink(QSqlDatabase local, QString rdbms, QString database, QString userId, QString password);
    ~CargoLineLink();
    CargoLineLink(const CargoLineLink&) = delete;
    CargoLineLink& operator=(const CargoLineLink&) = delete;

    void SetTableRefreshed(TableRefreshed callback) { refreshed_ = std::move(callback); }

    // True when the outside connection is open (an open one is re-used).
    // False with ErrorText() set when it cannot be opened; false with an
    // empty ErrorText() when RDBMS is neither empty nor "FB".
    bool Connect();
    QString ErrorText() const { return errorText_; }

    // Cards, then groups, then drivers. Throws DbError.
    void ImportAll();
    void ImportCards();
    void ImportGroups();
    void ImportDrivers();

    // Kind "ETC", "CAR", "GRP", "DRV" (outside values) and "CODE", "NAME"
    // (master values); any other kind leaves the value unchanged.
    static QString NormalizeOutsideValue(const QString& kind, const QString& value);
    static QString NormalizeMasterValue(const QString& kind, const QString& value);

    // Closes the outside connection.
    void Close();

    // Messages of the callers.
    static QString StartupFailureMessage(const QString& errorText);
    static QString FetchFailureMessage();

private:
    void importMaster(const QString& outsideSql, const QString& codeColumn, const QString& nameColumn,
                      const QString& table, const QString& codeField, const QString& nameField);

    QSqlDatabase local_;
    QString rdbms_, database_, userId_, password_;
    QString connectionName_;
    QString errorText_;
    TableRefreshed refreshed_;
};

class OracleCardLink {
public:
    // LOCAL is the program's own database; the rest come from section
    // "Original" (DataBase, UserID, Password; no defaults).
    OracleCardLink(QSqlDatabase local, QString database, QString userId, QString password);
    ~OracleCardLink();
    OracleCardLink(const OracleCardLink&) = delete;
    OracleCardLink& operator=(const OracleCardLink&) = delete;

    void SetTableRefreshed(TableRefreshed callback) { refreshed_ = std::move(callback); }

    // Closes and reopens the Oracle connection. False with ErrorText() set
    // when it cannot be opened, the missing QOCI driver included.
    bool Connect();
    QString ErrorText() const { return errorText_; }

    // Throw DbError; nothing is imported without a successful Connect().
    void ImportCards();
    void ImportGroups();

    // Kind "ETC", "CAR", "GRP" (outside values) and "CODE", "NAME".
    static QString NormalizeOutsideValue(const QString& kind, const QString& value);
    static QString NormalizeMasterValue(const QString& kind, const QString& value);

    void Close();

    static QString StartupFailureMessage(const QString& errorText);
    static QString FetchFailureMessage();

    // Tests: read the outside tables through an open connection of another
    // driver instead of Oracle.
    void UseOutsideConnectionForTest(const QSqlDatabase& outside) { testOutside_ = outside; }

private:
    QSqlDatabase outside() const;

    QSqlDatabase local_;
    QString database_, userId_, password_;
    QString connectionName_;
    QString errorText_;
    TableRefreshed refreshed_;
    QSqlDatabase testOutside_;
};

// The question both links ask at start-up.
QString CustomerLinkRefreshQuestion();
