// The two customer links that bring the local card, group and driver lists
// into line with an outside database, behind one interface: CargoLineLink reads a CargoLine database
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
#include <memory>

// Called after a local table was refreshed ("ENTLIST", "ENTGRUP",
// "ENTDRVE"), so that the window can reload its dataset.
using TableRefreshed = std::function<void(const QString& table)>;

// What both links offer: a connection to the outside database, the import
// of every list the link keeps, and the messages the callers show.
class CustomerLink {
public:
    virtual ~CustomerLink();
    CustomerLink(const CustomerLink&) = delete;
    CustomerLink& operator=(const CustomerLink&) = delete;

    void SetTableRefreshed(TableRefreshed callback) { refreshed_ = std::move(callback); }

    // True when the outside connection is open. False with ErrorText() set
    // when it cannot be opened.
    virtual bool Connect() = 0;
    QString ErrorText() const { return errorText_; }

    // Every list the link keeps, in order. Throws DbError.
    virtual void ImportAll() = 0;

    // Closes the outside connection.
    void Close();

    // The message when the connection failed at start-up (with ErrorText())
    // and before a fetch.
    QString StartupFailureMessage() const;
    QString FetchFailureMessage() const;

protected:
    // TITLE names the outside database in the messages.
    CustomerLink(QSqlDatabase local, const char* title);
    void TellTableRefreshed(const QString& table) const;

    QSqlDatabase local_;
    QString connectionName_;
    QString errorText_;

private:
    QString title_;
    TableRefreshed refreshed_;
};

// The link the configuration names by OPTIONID ("FJB": Oracle, "CGL":
// CargoLine) with the settings of section "Original" in DATAFOLDER; null for
// any other option.
std::unique_ptr<CustomerLink> MakeCustomerLink(const QString& optionId, const QSqlDatabase& local,
                                               const QString& dataFolder);

class CargoLineLink : public CustomerLink {
public:
    // Section "Original" defaults of UserID and Password.
    static const QString DefaultUserId;
    static const QString DefaultPassword;

    // LOCAL is the program's own database; the rest come from section
    // "Original" (keys RDBMS, DataBase, UserID, Password).
    CargoLineLink(QSqlDatabase local, QString rdbms, QString database, QString userId, QString password);

    // An open connection is re-used. False with an empty ErrorText() when
    // RDBMS is neither empty nor "FB".
    bool Connect() override;

    // Cards, then groups, then drivers. Throws DbError.
    void ImportAll() override;
    void ImportCards();
    void ImportGroups();
    void ImportDrivers();

    // `kind` "ETC", "CAR", "GRP", "DRV" (outside values) and "CODE", "NAME"
    // (master values); any other kind leaves the value unchanged.
    static QString NormalizeOutsideValue(const QString& kind, const QString& value);
    static QString NormalizeMasterValue(const QString& kind, const QString& value);

private:
    void ImportMaster(const QString& outsideSql, const QString& codeColumn, const QString& nameColumn,
                      const QString& table, const QString& codeField, const QString& nameField);

    QString rdbms_, database_, userId_, password_;
};

class OracleCardLink : public CustomerLink {
public:
    // LOCAL is the program's own database; the rest come from section
    // "Original" (keys DataBase, UserID, Password; no defaults).
    OracleCardLink(QSqlDatabase local, QString database, QString userId, QString password);

    // Closes and reopens the Oracle connection; the missing QOCI driver is
    // a failure too.
    bool Connect() override;

    // Cards, then groups. Throw DbError; nothing is imported without a
    // successful Connect().
    void ImportAll() override;
    void ImportCards();
    void ImportGroups();

    // `kind` "ETC", "CAR", "GRP" (outside values) and "CODE", "NAME".
    static QString NormalizeOutsideValue(const QString& kind, const QString& value);
    static QString NormalizeMasterValue(const QString& kind, const QString& value);

    // Tests: read the outside tables through an open connection of another
    // driver instead of Oracle.
    void UseOutsideConnectionForTest(const QSqlDatabase& outside) { testOutside_ = outside; }

private:
    QSqlDatabase Outside() const;

    QString database_, userId_, password_;
    QSqlDatabase testOutside_;
};

// The question both links ask at start-up.
QString CustomerLinkRefreshQuestion();
