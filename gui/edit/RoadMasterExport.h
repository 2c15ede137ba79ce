// The road-master tab of the main window: the page refresh, the two filter
// combos over the roads and toll gates, and the maintenance page's buttons
// (distribution-file export, emptying the road masters, the site link).
#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class DbDataset;
class QPushButton;
class MainWindow;

// Writes the ".csv" and scrambled ".org" files of CORPMAS, ROADMAS and
// ICMAS into DATAFOLDER and a copy of each beside the executable. The old
// data-folder files of each table are deleted first; a table without rows
// gets no files. Returns the paths written, in order. Throws DbError or
// TvError; what was written before stays.
QStringList ExportRoadMasters(const QSqlDatabase& db, const QString& dataFolder, const QString& exeFolder);

// Empties CORPMAS, ROADMAS and ICMAS. Throws DbError.
void DeleteRoadMasters(const QSqlDatabase& db);

// The filter condition of a road or toll-gate filter combo text: "code=name"
// gives "COLUMN=:CODE" with CODE set, "(不明分)" the rows without a code,
// anything else no condition (empty).
QString RoadFilterCondition(const QString& comboText, const QString& column, QString* code);

// Restricts DATASET over TABLE to the rows matching CONDITION (all rows
// when empty).
// An open dataset is reopened on its first row; a closed one stays closed.
// False when a pending edit could not be written.
bool ApplyRoadFilter(DbDataset* dataset, const QString& table, const QString& condition,
                     const QString& code);

class RoadMasterTab : public QObject {
    Q_OBJECT
public:
    explicit RoadMasterTab(MainWindow& window);

    void Pg_RoadMChange();
    void Cb_CORPMASChange();
    void Cb_ROADMASChange();
    void Bt_MakeCSV_RDClick();
    void Bt_DeleteRDClick();
    void Lb_DoraPuraClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter(DbDataset* dataset, const QString& table, const QString& text, const QString& column);
    void done(const QPushButton* button);

    MainWindow& w_;
};
