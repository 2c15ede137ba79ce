// The schema steps of the local database: nineteen named steps that bring a
// database of any earlier layout (the blank file included) to the current
// one. Each step runs once and is recorded in section "MODIFY" of the
// configuration file in the data folder; the road-master load looks for
// distribution files at every start.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class DiscountNameList;

// What the road-master load did with one table's ".ORG" file.
struct RoadMasterLoadResult {
    QString table;
    QString file;       // the path found
    bool loaded = false; // the table now holds the file's rows (or the file had no line)
    int rows = 0;
    QString error;      // why the file was left in place; empty when loaded
};

class SchemaUpgrader {
public:
    SchemaUpgrader(QSqlDatabase db, QString dataFolder, QString exeFolder, QString productCode,
             DiscountNameList& discountNames);

    // Runs the steps not yet recorded (and the road-master load) in order.
    // Does nothing when the connection is not open. A failing statement
    // that is not one of the few whose failure is expected throws DbError
    // with its step unrecorded and no later step run; a configuration file
    // that cannot be written throws TvError. The caller shows the busy
    // cursor meanwhile.
    void UpgradeDatabase();

    bool IsSchemaStepDone(const QString& stepName) const;
    void MarkSchemaStepDone(const QString& stepName) const;

    // The user tables of the connection, bare names in the engine's order;
    // empty when the connection is not open.
    QStringList GetUserTableNames() const;

    // The step names in their running order.
    static const QStringList& SchemaStepNames();

    // The outcome of the last road-master load, one entry per file found.
    const QList<RoadMasterLoadResult>& RoadMasterResults() const { return roadResults_; }

private:
    struct TableDef;

    void RunStep(const QString& name);
    void TableStep(const TableDef& def);
    void ImportCardList();
    void AddUmonth();
    void AddNoteColumns();
    void WidenEtcCard();
    void AddDriverId();
    void AddFlags();
    void AddEntListNote();
    void AddRoadColumns();
    void LoadRoadMasters();
    RoadMasterLoadResult LoadRoadMaster(const QString& table, const QString& path);
    void AddGdattimIndex();
    void RemoveShortCards();

    bool ColumnExists(const QString& table, const QString& column) const;
    bool IndexExists(const QString& index) const;
    // Adds `column` to USEHIST when missing; true when it was added now.
    bool AddUsehistColumn(const QString& column, const QString& type);
    // Gives the rows still without a value the column's start value, so
    // that a step cut short between its alter and its fill completes when
    // it runs again.
    void FillUsehistColumn(const QString& column, const QString& type);
    void FillNoteNames();
    void ExecIgnoringFailure(const QString& sql);

    QSqlDatabase db_;
    QString dataFolder_;
    QString exeFolder_;
    QString productCode_;
    DiscountNameList& discountNames_;
    QList<RoadMasterLoadResult> roadResults_;
};
