// The road-master tab of the main window: the page refresh, the two filter
// combos over the roads and toll gates, and the maintenance page's buttons
// (distribution-file export, emptying the road masters, the road-site
// collector, the site link).
#pragma once

#include <QObject>
#include <QString>

class DbDataset;
class MainWindow;
class QPushButton;

class RoadMasterTab : public QObject {
    Q_OBJECT
public:
    explicit RoadMasterTab(MainWindow& window);

    void Pg_RoadMChange();
    void Cb_CORPMASChange();
    void Cb_ROADMASChange();
    void Bt_MakeCSV_RDClick();
    void Bt_DeleteRDClick();
    void Bt_GetRdInfoClick();
    void Lb_DoraPuraClick();

    // Time each road-site request may take (tests shorten it).
    void SetRoadSiteTimeoutMs(int ms) { roadSiteTimeoutMs_ = ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Filter(DbDataset* dataset, const QString& table, const QString& text, const QString& column);
    void Done(const QPushButton* button);

    MainWindow& main_;
    int roadSiteTimeoutMs_;
    bool collecting_ = false;
};
